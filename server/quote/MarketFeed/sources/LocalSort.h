// The local sort of quote source 0: a sort by change ('5') or change rate
// ('6') against a reference price the quote server does not sort by (the
// previous close or the opening price) is made here from our own quotes.
// The sort subscribes every key for its own quote subscriber (after
// dropping the previous sort's keys) and waits for the first quote of each
// key nobody quoted before; when they have all arrived, or after the
// give-up time, the rows (key and the 8-byte value of the field, the
// largest value first, keys without the value last) go to the sort book
// under the request's id and the function callbacks hear OnSortRsp.
//
// Locks: the operation lock (one start or completion at a time) is taken
// before the quote book's; the sort lock is taken inside the quote book's
// push (this object's quote callback) and never held while anything else is
// called. `done` is called with no lock of ours held.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SortBook.h"
#include "korvane/VornApi.h"

namespace marketfeed {

class TLocalSort final : private korvane::IVQuoteDataSpi {
 public:
  struct Hooks {
    // Whether the quote server already sends the key's quotes (a first
    // quote of it will not come).
    std::function<bool(const std::string& key)> quoted;
    std::function<std::int32_t(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi)> subscribe;
    std::function<std::int32_t(korvane::IVQuoteDataSpi* spi)> unsubscribeAll;
    std::function<bool(const std::string& key, korvane::TQuoteSnapshot* out)> snapshot;
    std::function<void(std::int32_t requestId)> done;
    // A line for the log (a callback that threw on the give-up thread).
    std::function<void(const std::string& line)> log;
  };
  TLocalSort(TSortBook& book, Hooks hooks, std::chrono::milliseconds giveUp = std::chrono::seconds(3));
  ~TLocalSort();
  TLocalSort(const TLocalSort&) = delete;
  TLocalSort& operator=(const TLocalSort&) = delete;

  // Starts a sort of n keys by field '5' or '6' (the id written out): n
  // while first quotes are awaited (OnSortRsp follows), 0 when no key had
  // to be asked of the server (the rows are there at once, nothing is
  // notified) or for no keys.
  std::int32_t Start(const char (*keys)[101], std::int32_t n, char field, std::int32_t* requestId);
  // Completes the outstanding sort: with useLocalValues the rows are made
  // and the sort's subscriptions dropped (the result is the number of codes
  // released); with notify `done` follows. 0 without an outstanding sort.
  std::int32_t Complete(bool useLocalValues, bool notify) { return CompleteId(0, useLocalValues, notify); }
  std::int32_t Outstanding();
  korvane::IVQuoteDataSpi* Subscriber() { return this; }

 private:
  // The first quotes of the awaited keys.
  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;
  // expected 0: whatever sort is outstanding; else only that one.
  std::int32_t CompleteId(std::int32_t expected, bool useLocalValues, bool notify);
  void Run();

  TSortBook& book_;
  Hooks hooks_;
  std::chrono::milliseconds giveUp_;
  std::mutex opMutex_;  // the operation lock
  std::mutex mutex_;    // the sort lock: the fields below
  std::condition_variable cv_;
  std::int32_t id_ = 0;
  char field_ = 0;
  std::vector<std::string> codes_;  // request order, each once
  std::set<std::string> pending_;
  bool complete_ = false;
  bool stop_ = false;
  std::chrono::steady_clock::time_point deadline_{};
  std::thread worker_;  // started with the first sort
};

}  // namespace marketfeed
