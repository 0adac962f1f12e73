// Option time lines of quote source 0: per option contract three series of
// TTimeLinePoint (the server's option analytics, snapshot fields 30 to 36):
// 'T' one point per trade date with the newest quote, 'M' one per minute
// slot, 'D' one per trade date. Requests 2848 on the history link, answers
// 2850 (points) and 2849 (end of a page), updates from live quotes, and the
// aggregation by period when they are read.
//
// Locks: the subscription lock over the subscribers, the time-line lock
// over the entries, never nested; requests are sent and subscribers called
// after both have been released. Unsubscribing waits for the calls other
// threads are making to that subscriber, so it may be freed once it returns.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CallsInFlight.h"
#include "HisBars.h"
#include "korvane/VornApi.h"

namespace marketfeed {

inline constexpr std::uint16_t kTimeLineRequest = 2848;
inline constexpr std::uint16_t kTimeLinePageEnd = 2849;
inline constexpr std::uint16_t kTimeLinePoints = 2850;
inline constexpr int kTimeLinePointsAt = 52;

// Aggregates the newest points of a series by period into out (out[0] the
// newest); points after a non-zero upper stamp are passed over. The number
// written.
std::int32_t AggregatePoints(const korvane::TTimeTemplate* tmpl, const std::deque<korvane::TTimeLinePoint>& series,
                             char kind, std::int32_t period, std::uint64_t upper, korvane::TTimeLinePoint* out,
                             std::int32_t max);

class TTimeLines {
 public:
  struct Hooks {
    // Sends a 72-byte request body under the request id.
    std::function<bool(std::uint16_t command, std::int32_t requestId, const std::uint8_t* body)> send;
    std::function<std::string(const std::string& key)> serverCode;
    // The price factor of a contract's theoretical prices (1 when none).
    std::function<double(const std::string& key)> priceFactor;
    // Request ids shared with the history store; the own counter when empty.
    std::function<std::int32_t()> nextId;
  };
  TTimeLines(Hooks hooks, std::int64_t klineMax) : hooks_(std::move(hooks)), klineMax_(klineMax) {}

  // The caller has checked that the key is an option with a template.
  // 1 request in progress (id written), 2 complete or exhausted.
  std::int32_t Subscribe(const std::string& key, char kind, std::int32_t period, std::int32_t count,
                         const korvane::TTimeTemplate* tmpl, korvane::IVHisQuoteSpi* spi, std::int32_t* requestId);
  // True when the entry went with its last subscriber. Returns after the
  // calls other threads are making to the subscriber have ended.
  bool Unsubscribe(const std::string& key, korvane::IVHisQuoteSpi* spi);
  std::int32_t GetTimeLine(const std::string& key, char kind, std::int32_t period, std::uint64_t upper,
                           korvane::TTimeLinePoint* out, std::int32_t max);

  void OnPoints(std::int32_t requestId, const std::uint8_t* body, std::size_t length, std::uint16_t recordSize,
                std::uint16_t count);
  // The end of a page; `more` when the header's flag says more pages follow.
  void OnPageEnd(std::int32_t requestId, const std::uint8_t* body, std::size_t length, bool more);
  void OnQuote(const std::string& key, std::uint64_t t, std::uint64_t volume, const korvane::TQuoteSnapshot& s);

  std::size_t SeriesSize(const std::string& key, char kind);
  std::int32_t SeriesRequestId(const std::string& key, char kind);

 private:
  struct Series {
    std::deque<korvane::TTimeLinePoint> points;
    std::int32_t requestId = 0;
    std::int64_t pageCount = 0;
    std::int64_t wanted = 0;
    std::string keyText;
  };
  struct Entry {
    std::string key;
    const korvane::TTimeTemplate* tmpl = nullptr;
    Series t, m, d;
    Series& Of(char kind) { return kind == 'T' ? t : kind == 'D' ? d : m; }
  };
  struct Send {
    std::int32_t id;
    std::vector<std::uint8_t> body;
  };
  struct Notice {
    std::string key;
    std::int32_t kind;
    std::int32_t id;
  };
  std::int32_t NextId() { return hooks_.nextId ? hooks_.nextId() : ++counter_; }
  Send RequestLocked(Entry& e, char kind, Series& s, std::int32_t id);
  void Flush(std::vector<Send>& sends, std::vector<Notice>& notices);
  bool Release(const std::string& key, korvane::IVHisQuoteSpi* spi);

  Hooks hooks_;
  std::int64_t klineMax_;
  std::atomic<std::int32_t> counter_{1};
  std::mutex subMutex_;
  std::multimap<std::string, korvane::IVHisQuoteSpi*> subscribers_;
  CallsInFlight calls_;  // the threads calling subscribers
  std::mutex lineMutex_;
  std::map<std::string, std::unique_ptr<Entry>> entries_;
  std::map<std::int32_t, Entry*> byId_;
};

}  // namespace marketfeed
