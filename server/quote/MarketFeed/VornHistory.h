// The history side of quote source 0 joined to its links: the K-line store,
// the option time lines and the server sort book, the commodity check and
// template lookup a subscription needs, the answers of the history link
// (2834/2838 bars, 2833/2837 page ends, 2850 points, 2849 point page ends)
// and of the quote link (2881 sorted rows), and the live quotes that keep
// the series current (this object subscribes the contracts whose history
// it keeps for its own quote callback).
//
// No lock of this object is held while it calls the store, the time lines,
// the sort book or the quote book; each of them calls its subscribers after
// releasing its own locks.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "BaseData.h"
#include "HisStore.h"
#include "KeptContracts.h"
#include "LocalSort.h"
#include "RealtimeQuotes.h"
#include "ReplayStore.h"
#include "SortBook.h"
#include "Subordinate.h"
#include "TimeLines.h"
#include "TimeTemplates.h"
#include "korvane/VornApi.h"

namespace marketfeed {

inline constexpr std::uint16_t kCmdHisBars = 2834;
inline constexpr std::uint16_t kCmdHisRangeBars = 2838;
inline constexpr std::uint16_t kCmdHisPageEnd = 2833;
inline constexpr std::uint16_t kCmdHisRangePageEnd = 2837;
inline constexpr std::uint16_t kCmdTimeLinePoints = 2850;
inline constexpr std::uint16_t kCmdTimeLinePageEnd = 2849;
inline constexpr std::uint16_t kCmdSortAnswer = 2881;

class TVornHistory final : private korvane::IVQuoteDataSpi {
 public:
  struct Hooks {
    // Sends a 72-byte request body on the history link under the request id
    // (the header's offset 18); false when it did not go out.
    std::function<bool(std::uint16_t command, std::int32_t requestId, const std::uint8_t* body72)> sendHistory;
    // Sends a whole packet (header and body) on the quote link.
    std::function<bool(const std::vector<std::uint8_t>& packet)> sendQuote;
    // Whether both links are up and the history link is ready.
    std::function<bool()> linksReady;
    // A server sort is complete: the function callbacks hear OnSortRsp.
    std::function<void(std::int32_t requestId)> sortDone;
    std::function<void(const std::string&)> log;
    // The history server's code of a contract key (the key when not given).
    std::function<std::string(const std::string& key)> serverCode;
    // The price factor of a contract's mapped commodity; false when none.
    std::function<bool(const std::string& key, double* factor)> priceFactor;
  };
  TVornHistory(TBaseStore& store, TTimeTemplates& templates, TQuoteBook& quotes, Hooks hooks,
               std::int64_t klineMax);
  ~TVornHistory();
  TVornHistory(const TVornHistory&) = delete;
  TVornHistory& operator=(const TVornHistory&) = delete;

  // The operations of the facade (the slot arguments already unpacked).
  std::int32_t SubscribeHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t count,
                                 std::int32_t* requestId, korvane::IVHisQuoteSpi* spi, bool noWait);
  std::int32_t SubscribeHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::int32_t* requestId,
                                     korvane::IVHisQuoteSpi* spi, bool noWait);
  std::int32_t UnsubscribeHisQuote(const char* key, korvane::IVHisQuoteSpi* spi);
  std::int32_t GetHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t skip,
                           korvane::CltHisQuoteData* out, std::int32_t max, bool calendar);
  std::int32_t GetHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t end,
                               std::int32_t slice, korvane::CltHisQuoteData* out, std::int32_t max, bool calendar);
  std::int32_t RequestHisData(const char* key, char kind, std::int32_t* requestId);
  std::int32_t CountHisQuote(const char* key, char kind, std::int32_t slice, std::uint64_t dateTime);
  std::int32_t SubscribeRange(const char* key, std::uint64_t start, std::uint64_t end, std::int32_t* requestId,
                              korvane::IVHisQuoteSpi* spi);
  std::int32_t UnsubscribeRange(const char* key, std::uint64_t start, std::uint64_t end,
                                korvane::IVHisQuoteSpi* spi);
  std::int32_t GetHisQuoteRange(const char* key, std::uint64_t start, std::uint64_t end, std::int32_t slice,
                                korvane::CltHisQuoteData* out, std::int32_t max);
  std::int32_t SubscribeTimeLine(const char* key, char kind, std::int32_t slice, std::int32_t count,
                                 std::int32_t* requestId, korvane::IVHisQuoteSpi* spi);
  std::int32_t UnsubscribeTimeLine(const char* key, korvane::IVHisQuoteSpi* spi);
  std::int32_t GetTimeLine(const char* key, char kind, std::int32_t slice, std::uint64_t upper,
                           korvane::TTimeLinePoint* out, std::int32_t max);
  std::int32_t RequestSort(const char (*keys)[101], std::int32_t n, char field, std::int32_t* requestId);
  std::int32_t GetSortCount(std::int32_t requestId);
  std::int32_t GetSortRows(std::int32_t requestId, const char* fromKey, korvane::TSortRow* out, std::int32_t max);
  // The replay store (a review replay's contract fed record by record).
  std::int32_t FeedReplayData(const char* key, const void* record, char kind, std::int32_t slice, std::int32_t skip,
                              bool returnData);
  std::int32_t GetReplayData(const char* key, char kind, std::int32_t slice, std::int32_t skip,
                             korvane::CltHisQuoteData* out, std::int32_t max);
  std::int32_t ClearReplay();

  // The history relogon: every series with a wanted count is asked again.
  void Relogon();
  // A history-link packet (frame head included) of one of the history
  // answers; false for any other command.
  bool OnHistoryPacket(std::uint16_t command, const std::uint8_t* frame, std::size_t length);
  // A quote-link packet of the sort answer; false for any other command.
  bool OnQuotePacket(std::uint16_t command, const std::uint8_t* frame, std::size_t length);

  // Test access.
  THisStore& Store() { return *store_; }
  TReplayStore& Replay() { return *replay_; }
  TLocalSort& LocalSort() { return *local_; }

 private:
  // IVQuoteDataSpi: the live quotes of the contracts whose history is kept.
  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;

  // The commodity check: the contract's commodity (the key up to its third
  // '|') must be known; its template and whether its exchange is domestic.
  bool Check(const std::string& key, THisStore::Contract* out, const korvane::TCommodity** commodity = nullptr);
  // This object's quote subscription of a contract, held while the K-line
  // or the time-line side (the set given) keeps its history.
  void Follow(const std::string& key, std::set<std::string>* side);
  void Unfollow(const std::string& key, std::set<std::string>* side);
  bool NeededLocked(const std::string& key) const;
  void Resubscribe(const std::string& key, bool subscribe);
  // Bars the server gave under another code: scaled by the contract's
  // factor and turned by its commodity's mark (K-line bars only with the
  // history price switch on).
  void Transform(const std::string& key, korvane::CltHisQuoteData* bars, std::size_t n, bool range);

  TBaseStore& base_;
  TTimeTemplates& templates_;
  TQuoteBook& quotes_;
  Hooks hooks_;
  std::unique_ptr<THisStore> store_;
  std::unique_ptr<TTimeLines> lines_;
  std::unique_ptr<TSortBook> sorts_;
  std::unique_ptr<TLocalSort> local_;  // after sorts_: it keeps its rows there
  std::unique_ptr<TReplayStore> replay_;
  std::mutex followMutex_;  // the two key sets
  std::set<std::string> klineKeys_, lineKeys_;
  std::map<std::string, int> rangeKeys_;  // contract -> range subscriptions held
};

// The contract key's text: at most 100 characters of a char[101].
std::string HistoryKey(const char* key);
// The commodity part of a contract key (up to its third '|'); empty when
// the key has fewer parts.
std::string CommodityOfKey(const std::string& key);

}  // namespace marketfeed
