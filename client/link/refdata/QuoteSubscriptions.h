// Real-time and history quote subscribers (ISwtQuoteSpi) per contract code,
// the subscribe and unsubscribe frames they lead to, and the routing of the
// server's quote and history answers to them. Subscribers are called without
// any lock of ours, from a snapshot, so a callback may subscribe or
// unsubscribe; an unsubscription waits until calls to that subscriber running
// on other threads have ended, so none reaches it after it returned (a thread
// itself waiting in an unsubscription is not waited for, so two callbacks that
// unsubscribe each other's subscriber do not wait for each other forever).
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "korvane/ClientLinkApi.h"

namespace clientlink {

// Writes one request frame of kind `kind`, id `id` on reply pipe 3 with the
// given body and record layout under `sequence`; returns the write result.
using TQuoteSend = std::function<int(char kind, std::uint16_t id, const void* body, std::uint32_t bodySize,
                                     std::uint16_t recordSize, std::uint16_t recordCount, std::uint32_t sequence)>;

inline constexpr int kCodesPerFrame = 300;
inline constexpr std::uint32_t kCodeSize = 101;
inline constexpr std::uint32_t kQuoteRecordSize = 1574;   // 0x1034, 0x1038
inline constexpr std::uint32_t kQuotePushSize = 1578;     // 0x1039 (at least)
inline constexpr std::uint32_t kHisPrefixSize = 106;      // code, period kind, i32
inline constexpr std::uint32_t kBarSize = 96;
inline constexpr std::uint32_t kHisRequestSize = 119;

class TQuoteSubscriptions {
 public:
  TQuoteSubscriptions(TQuoteSend send, std::function<std::uint32_t()> nextSequence,
                      std::function<bool(std::string_view)> isContract);

  int QrySnapshots(const char* codes, int n, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence);  // 194
  int UnsubscribeQuote(const char* codes, int n, korvane::ISwtQuoteSpi* spi);                       // 195
  int QryHisQuote(const void* request119, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence);     // 196
  int UnsubscribeHisQuote(const char* code, korvane::ISwtQuoteSpi* spi);                            // 197
  int UnsubscribeAllQuotes(korvane::ISwtQuoteSpi* spi);                                             // 208

  // Answers and pushes; each record/body was checked against the frame.
  void RouteQuote(const void* record, std::uint32_t sequence);  // a record of 0x1034 (padded), 0x1038, 0x1039
  void RouteHisQuote(const char* code, const void* bars, std::uint16_t n, std::uint32_t sequence, bool last);

  int RealtimeCount(std::string_view code);
  int HistoryCount(std::string_view code);

 private:
  using TTable = std::map<std::string, std::set<korvane::ISwtQuoteSpi*>, std::less<>>;
  // Sends the codes 300 to a frame under one sequence; the number sent, or
  // the first negative write result.
  int SendCodes(std::uint16_t id, const std::vector<std::string>& codes, std::uint32_t sequence);
  // Calls call(spi) for each subscriber of the code, from a snapshot taken
  // under lock_, skipping those removed meanwhile; lock_ is not held during
  // a call.
  template <typename Call>
  void Deliver(TTable& table, std::string_view code, Call call);
  // With lock_ held (through `held`): waits until no other thread is inside
  // a call to spi, except threads waiting here themselves.
  void WaitForCalls(std::unique_lock<std::mutex>& held, korvane::ISwtQuoteSpi* spi);

  struct TCall {
    std::thread::id thread;
    korvane::ISwtQuoteSpi* spi;  // the subscriber being called now, or null
  };

  TQuoteSend send_;
  std::function<std::uint32_t()> nextSequence_;
  std::function<bool(std::string_view)> isContract_;
  std::mutex lock_;  // guards realtime_, history_, calls_ and removers_; never held during a call
  std::condition_variable callsChanged_;
  TTable realtime_;
  TTable history_;
  std::vector<TCall> calls_;                 // one per delivery running, innermost last
  std::vector<std::thread::id> removers_;    // threads waiting in WaitForCalls
};

}  // namespace clientlink
