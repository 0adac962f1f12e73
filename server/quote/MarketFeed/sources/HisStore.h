// The history store of quote source 0: K-line entries per contract key,
// their subscribers, the paged history requests (2836) and their answers
// (2834 records, 2833 end of page) on the history link, the live updates
// from quotes, and the aggregating reads.
//
// Locks: the subscription lock guards the subscriber table, the
// history-data lock the entries and the request-id map; the subscription
// lock is never taken while the data lock is held. Requests are sent and
// subscribers called after both have been released (subscriber lists
// copied under the subscription lock), so a subscriber may subscribe,
// unsubscribe or read from inside its callback. The unsubscribing calls
// return after the calls other threads are making to that subscriber have
// ended, so a subscriber may be freed once it has unsubscribed.
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CallsInFlight.h"
#include "HisBars.h"
#include "korvane/VornApi.h"

namespace marketfeed {

inline constexpr std::uint16_t kHisRequest = 2836;
inline constexpr std::uint16_t kHisRecords = 2834;
inline constexpr std::uint16_t kHisRangeRecords = 2838;
inline constexpr std::uint16_t kHisPageEnd = 2833;
inline constexpr std::uint16_t kHisRangePageEnd = 2837;
inline constexpr int kHisRequestSize = 72;
inline constexpr int kHisRecordsHead = 52;  // char[51] key, kind char

// The 72-byte body of a history request.
struct HisRequestBody {
  std::uint32_t wanted = 0;
  std::string code;
  char kind = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  void Write(std::uint8_t* out72) const;
  static bool Read(const std::uint8_t* body, std::size_t length, HisRequestBody* out);
};

class THisStore {
 public:
  struct Hooks {
    // Sends a request body (72 bytes) under a request id; false when it did
    // not go out.
    std::function<bool(std::uint16_t command, std::int32_t requestId, const std::uint8_t* body)> send;
    // The contract's server code (the key when not given).
    std::function<std::string(const std::string& key)> serverCode;
    // Another code to ask under when the server has nothing for a contract;
    // empty: none.
    std::function<std::string(const std::string& key)> alternativeCode;
    // The contract's quote snapshot, for the day-bar refresh at the end of a
    // day-bar request; false without one.
    std::function<bool(const std::string& key, korvane::TQuoteSnapshot* out)> snapshot;
    // Received bars of an answer whose key differs from the series key (the
    // price transformation; `range`: bars of a time range); may be empty.
    std::function<void(const std::string& key, const std::string& answerKey, korvane::CltHisQuoteData* bars,
                       std::size_t n, bool range)>
        transform;
    TemplateForDate templateForDate;
    std::function<std::time_t()> now;  // the clock of ZCE's five-year day window
  };
  // What the caller knows of a contract after its commodity check.
  struct Contract {
    const korvane::TTimeTemplate* tmpl = nullptr;
    bool domestic = false;
    int preOpenPeriods = 0;  // pre-open periods of the trading template
  };

  THisStore(Hooks hooks, std::int64_t klineMax);
  THisStore(const THisStore&) = delete;
  THisStore& operator=(const THisStore&) = delete;

  std::int64_t KLineMax() const { return klineMax_; }

  // 0 unknown kind, 1 request in progress (id written), 2 data complete,
  // 3 busy (noWait and the subscription lock is held elsewhere).
  std::int32_t Subscribe(const std::string& key, char kind, std::int32_t slice, std::int32_t count,
                         const Contract& contract, korvane::IVHisQuoteSpi* spi, std::int32_t* requestId,
                         bool noWait);
  std::int32_t SubscribeFrom(const std::string& key, char kind, std::uint64_t start, const Contract& contract,
                             korvane::IVHisQuoteSpi* spi, std::int32_t* requestId, bool noWait);
  // True when the entry was dropped with its last subscriber (the caller
  // then unsubscribes the contract's quotes).
  bool Unsubscribe(const std::string& key, korvane::IVHisQuoteSpi* spi);
  // Asks the series again from scratch (for a spread formula, the series of
  // each held leg); 1 and the (last) id when a request went out, 0
  // otherwise.
  std::int32_t RequestHisData(const std::string& key, char kind, std::int32_t* requestId);
  // The history relogon: every 'D', 'M' and 'T' series with a wanted count
  // is asked again.
  void Relogon();

  std::int32_t GetHisQuote(const std::string& key, char kind, std::int32_t slice, std::int32_t skip,
                           korvane::CltHisQuoteData* out, std::int32_t max, bool calendar);
  std::int32_t GetHisQuoteFrom(const std::string& key, char kind, std::uint64_t start, std::uint64_t end,
                               std::int32_t slice, korvane::CltHisQuoteData* out, std::int32_t max, bool calendar);
  // Aggregated bars at or after the date-time.
  std::int32_t CountHisQuote(const std::string& key, char kind, std::int32_t slice, std::uint64_t dateTime);

  // Bars of a time range (always minutes; a domestic contract also asks
  // its opening-auction bars): 0, 1 (id written) or 2 as Subscribe. The
  // subscribers hear OnHisQuoteFrom with the caller's start.
  std::int32_t SubscribeRange(const std::string& key, std::uint64_t start, std::uint64_t end, const Contract& contract,
                              korvane::IVHisQuoteSpi* spi, std::int32_t* requestId);
  // Drops the registration and the range's entries (both kinds).
  std::int32_t UnsubscribeRange(const std::string& key, std::uint64_t start, std::uint64_t end,
                                korvane::IVHisQuoteSpi* spi);
  std::int32_t GetHisQuoteRange(const std::string& key, std::uint64_t start, std::uint64_t end, std::int32_t slice,
                                korvane::CltHisQuoteData* out, std::int32_t max);
  static std::string RangeKey(const std::string& key, char kind, std::uint64_t start, std::uint64_t end);

  // A spread of up to four legs: each leg is subscribed as a single
  // contract with the same subscriber ('B' as 'M'); the results combine to 2 when every leg is
  // complete, else 3 for a busy leg and 1 for any other. When a leg's
  // request completes the spread's subscribers hear OnHisQuote with the
  // spread key. Reads compose the spread's bars from the legs' bars.
  struct Spread {
    std::string key;
    std::string legs[4];
    std::int32_t legCount = 0;
    std::uint64_t ratios[4] = {1, 1, 1, 1};
    SpreadFormula formula;
    const korvane::TTimeTemplate* tmpl = nullptr;  // the spread's template
    Contract legContracts[4];
  };
  std::int32_t SubscribeSpread(const Spread& spread, char kind, std::int32_t slice, std::int32_t count,
                               korvane::IVHisQuoteSpi* spi, std::int32_t* requestId, bool noWait);
  void UnsubscribeSpread(const Spread& spread, korvane::IVHisQuoteSpi* spi);
  std::int32_t GetSpreadHisQuote(const Spread& spread, char kind, std::int32_t slice, std::int32_t skip,
                                 korvane::CltHisQuoteData* out, std::int32_t max, bool calendar);

  // Answers on the history link (the body after the packet header).
  void OnBars(std::int32_t requestId, const std::uint8_t* body, std::size_t length, std::uint16_t recordSize,
              std::uint16_t count);
  void OnPageEnd(std::int32_t requestId, const std::uint8_t* body, std::size_t length);

  // A live quote of a contract: its date-time, total volume and snapshot.
  void OnQuote(const std::string& key, std::uint64_t t, std::uint64_t volume, const korvane::TQuoteSnapshot& s);

  // Test access.
  bool HasEntry(const std::string& key);
  std::size_t SeriesSize(const std::string& key, char kind);
  std::int32_t SeriesRequestId(const std::string& key, char kind);

 private:
  struct Send {
    std::int32_t requestId;
    HisRequestBody body;
  };
  struct Notice {
    Notice(std::string k, char c, std::int32_t id) : key(std::move(k)), kind(c), requestId(id) {}
    std::string key;
    char kind;
    std::int32_t requestId;
    bool range = false;  // OnHisQuoteFrom to the range subscribers of `key` (a range key)
    std::string contract;
    std::uint64_t start = 0, end = 0;
  };
  struct RangeEntry {
    std::string key;  // the contract key
    const korvane::TTimeTemplate* tmpl = nullptr;
    char kind = 'M';
    std::uint64_t callerStart = 0, start = 0, end = 0;
    THisSeries series;
  };
  void OnKLinePageEndLocked(std::int32_t requestId, char kind, std::vector<Send>* sends, std::vector<Notice>* notices);
  bool OnRangePageEndLocked(std::int32_t requestId, std::vector<Send>* sends, std::vector<Notice>* notices);

  std::int32_t NextId() { return ++nextId_; }
  TKLineEntry* FindLocked(const std::string& key);
  TKLineEntry* MakeLocked(const std::string& key, const Contract& contract);
  // Builds the request of a series (start 0, end the oldest held, number
  // wanted - held) under a new or the running id.
  Send RequestLocked(TKLineEntry& e, char kind, THisSeries& s, std::int32_t id, std::uint32_t number);
  // The series-level part of Subscribe under the data lock.
  std::int32_t WantLocked(TKLineEntry& e, char kind, std::int64_t wanted, std::int32_t* requestId,
                          std::vector<Send>* sends);
  std::int32_t ReadLocked(TKLineEntry& e, char kind, std::int32_t slice, std::int32_t skip, std::uint64_t lower,
                          std::uint64_t upper, korvane::CltHisQuoteData* out, std::int32_t max, bool calendar);
  // direct: the subscriber asked for the key itself (not as a spread leg).
  bool AddSubscriber(const std::string& key, korvane::IVHisQuoteSpi* spi, bool noWait, bool* busy,
                     bool direct = true);
  std::int32_t SubscribeKey(const std::string& key, char kind, std::int32_t slice, std::int32_t count,
                            const Contract& contract, korvane::IVHisQuoteSpi* spi, std::int32_t* requestId,
                            bool noWait, bool direct);
  // Drops the subscriber's pair of a key unless it still holds the key
  // directly or through one of its spreads; true when the entry went with
  // its last subscriber.
  bool Release(const std::string& key, korvane::IVHisQuoteSpi* spi);
  std::int32_t RequestOne(const std::string& key, char kind, std::int32_t* requestId);
  void Flush(std::vector<Send>& sends, std::vector<Notice>& notices);

  Hooks hooks_;
  std::int64_t klineMax_;
  std::atomic<std::int32_t> nextId_{1};

  std::mutex subMutex_;  // the subscription lock
  std::multimap<std::string, korvane::IVHisQuoteSpi*> subscribers_;
  // The keys each subscriber asked for itself (under the subscription lock).
  std::set<std::pair<std::string, korvane::IVHisQuoteSpi*>> direct_;
  CallsInFlight calls_;  // the threads calling subscribers

  std::mutex dataMutex_;  // the history-data lock
  std::map<std::string, std::unique_ptr<TKLineEntry>> entries_;
  std::map<std::int32_t, TKLineEntry*> byId_;
  std::multimap<std::string, korvane::IVHisQuoteSpi*> rangeSubscribers_;  // under the subscription lock
  // Leg key -> (subscriber, spread key), under the subscription lock.
  std::multimap<std::string, std::pair<korvane::IVHisQuoteSpi*, std::string>> spreadSubscribers_;
  // The legs' bars of a spread read, made once, used under the data lock.
  std::unique_ptr<korvane::CltHisQuoteData[]> legBuffers_[4];
  std::map<std::string, std::unique_ptr<RangeEntry>> ranges_;
  std::map<std::int32_t, RangeEntry*> rangeById_;
};

}  // namespace marketfeed
