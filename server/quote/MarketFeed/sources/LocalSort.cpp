/*
 * Ranks a set of keys by net change or change rate from local quotes and hands the rows to the
 * sort book under a request id. Start notes which keys still lack a first quote and subscribes;
 * OnQuote strikes them off, and the worker in Run calls CompleteId once none are left or the
 * deadline has passed. A non-zero id_ marks an outstanding sort until CompleteId clears it. Start
 * and CompleteId exclude each other through opMutex_, so neither sees the other's work half done.
 */
#include "LocalSort.h"

#include <exception>
#include <algorithm>
#include <cstring>

#include "FixedText.h"

namespace marketfeed {

using korvane::text::FixedText;
using korvane::TSortRow;

namespace {

std::string KeyOf(const char* key) { return FixedText(key, 100); }

}  // namespace

TLocalSort::TLocalSort(TSortBook& book, Hooks hooks, std::chrono::milliseconds giveUp)
    : book_(book), hooks_(std::move(hooks)), giveUp_(giveUp) {}

TLocalSort::~TLocalSort() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the worker cannot test stop_, miss the change and go to sleep after
    // the notify.
    stop_ = true;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::int32_t TLocalSort::Outstanding() {
  std::lock_guard<std::mutex> lock(mutex_);
  return id_;
}

std::int32_t TLocalSort::Start(const char (*keys)[101], std::int32_t n, char field, std::int32_t* requestId) {
  if (keys == nullptr || n <= 0) return 0;
  std::int32_t subscribed = 0;
  {
    std::lock_guard<std::mutex> op(opMutex_);
    const std::int32_t id = book_.NewRequest(field);
    if (requestId != nullptr) *requestId = id;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      id_ = id;
      field_ = field;
      codes_.clear();
      pending_.clear();
      complete_ = false;
    }
    // The previous sort's keys go; their quotes no longer count.
    if (hooks_.unsubscribeAll) hooks_.unsubscribeAll(this);
    std::vector<std::string> codes;
    std::set<std::string> seen, pending;
    for (std::int32_t i = 0; i < n; ++i) {
      std::string key = KeyOf(keys[i]);
      // Empty and repeated keys are dropped: A, B, A gives the codes A, B. The subscribe hook and
      // the return value still use the caller's own array and n.
      if (key.empty() || !seen.insert(key).second) continue;
      if (!hooks_.quoted || !hooks_.quoted(key)) pending.insert(key);
      codes.push_back(std::move(key));
    }
    {
      // Set before subscribing: a first quote may arrive while it runs.
      std::lock_guard<std::mutex> lock(mutex_);
      codes_ = codes;
      pending_ = std::move(pending);
      deadline_ = std::chrono::steady_clock::now() + giveUp_;
    }
    subscribed = hooks_.subscribe ? hooks_.subscribe(keys, n, this) : 0;
    if (subscribed != 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (pending_.empty()) complete_ = true;
      if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }
  }
  if (subscribed != 0) {
    cv_.notify_all();
    return n;
  }
  // Nothing new to wait for: the rows are there at once; the caller hears
  // of them from the result.
  CompleteId(0, true, false);
  return 0;
}

void TLocalSort::OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) {
  if (contract == nullptr || change == nullptr) return;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // erase gives 0 for a key that is not awaited or has had its first quote already, so later
    // quotes end here. Only the last awaited key wakes the worker.
    if (id_ == 0 || pending_.erase(KeyOf(contract->ContractNo)) == 0) return;
    if (pending_.empty()) complete_ = wake = true;
  }
  if (wake) cv_.notify_all();
}

std::int32_t TLocalSort::CompleteId(std::int32_t expected, bool useLocalValues, bool notify) {
  std::int32_t id = 0, result = 0;
  {
    std::lock_guard<std::mutex> op(opMutex_);
    std::vector<std::string> codes;
    char field = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The worker passes the id it saw before unlocking. If another Start has replaced that sort
      // meanwhile, the ids differ and the newer sort is left alone.
      if (id_ == 0 || (expected != 0 && id_ != expected)) return 0;
      id = id_;
      codes = codes_;
      field = field_;
    }
    if (useLocalValues) {
      const int valueField = field == '5' ? korvane::kFieldNetChange : korvane::kFieldChangeRate;
      struct Ranked {
        TSortRow row;
        bool valued;
        double value;
      };
      std::vector<Ranked> ranked;
      for (const std::string& code : codes) {
        korvane::TQuoteSnapshot s;
        // A key without a snapshot gets no row at all, while one whose snapshot merely lacks the
        // field keeps its row and ranks last.
        if (!hooks_.snapshot || !hooks_.snapshot(code, &s)) continue;
        Ranked r{};
        std::memcpy(r.row.ContractNo, code.data(), std::min<std::size_t>(code.size(), 100));
        const korvane::TQuoteField& f = s.Fields[valueField];
        if (f.Set != 0) {
          std::memcpy(r.row.Value, f.Value, 8);
          std::memcpy(&r.value, f.Value, 8);
          r.valued = r.value == r.value;  // a NaN ranks with the unvalued
        }
        ranked.push_back(r);
      }
      // Values 2, none, 5 rank as 5, 2, none. Stability keeps request order among equal values and
      // among rows without one.
      std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.valued != b.valued) return a.valued;
        return a.valued && a.value > b.value;
      });
      std::vector<TSortRow> rows;
      rows.reserve(ranked.size());
      for (const Ranked& r : ranked) rows.push_back(r.row);
      book_.AddRows(id, rows);
      if (hooks_.unsubscribeAll) result = hooks_.unsubscribeAll(this);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (id_ == id) {
      id_ = 0;
      codes_.clear();
      pending_.clear();
      complete_ = false;
    }
  }
  // id_ is already cleared and opMutex_ released, so the callback can call Start again without a
  // deadlock.
  if (notify && hooks_.done) hooks_.done(id);
  return result;
}

void TLocalSort::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (id_ == 0) {
      cv_.wait(lock);
      continue;
    }
    if (!complete_ && std::chrono::steady_clock::now() < deadline_) {
      // Both waits return to the head of the loop, so a spurious wake-up just tests the state
      // again.
      cv_.wait_until(lock, deadline_);
      continue;
    }
    const std::int32_t id = id_;
    lock.unlock();
    // A subscriber's exception ends this answer, never the thread.
    try {
      CompleteId(id, true, true);
    } catch (const std::exception& e) {
      if (hooks_.log) hooks_.log(std::string("local sort ") + std::to_string(id) + " failed: " + e.what());
    } catch (...) {
      if (hooks_.log) hooks_.log("local sort " + std::to_string(id) + " failed");
    }
    lock.lock();
  }
}

}  // namespace marketfeed
