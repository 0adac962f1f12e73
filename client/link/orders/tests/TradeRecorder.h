// A subscriber of both trade categories (ISwtTradeSpi and IClientTradeSpi)
// that records every call as a line of text with a copy of its records, and
// waits for calls without sleeping.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>

namespace clientlink::test {

struct TradeCall {
  std::string what;  // "order 2 seq 7 last 1" ...
  std::vector<std::uint8_t> records;  // the bytes handed over (count x size)
  bool nullRecords = false;
};

class TradeRecorder : public korvane::ISwtTradeSpi, public korvane::IClientTradeSpi {
 public:
  // ISwtTradeSpi
  void OnOrder(const void* r, std::uint16_t n, std::uint32_t seq, bool last) override { List("order", r, n, 959, seq, last); }
  void OnOrderInsert(std::uint32_t result, std::uint32_t seq, std::uint32_t value) override {
    Add({"insert " + std::to_string(result) + " seq " + std::to_string(seq) + " error " +
         std::to_string(static_cast<std::int32_t>(value))});
  }
  void OnMatch(const void* r, std::uint16_t n, std::uint32_t seq, bool last) override { List("match", r, n, 477, seq, last); }
  void OnPosition(const void* r, std::uint16_t n, std::uint32_t seq, bool last) override {
    List("position", r, n, 457, seq, last);
  }
  void OnExchangeState(const void* r, std::uint16_t n, std::uint32_t seq, bool last) override {
    List("state", r, n, 96, seq, last);
  }
  void OnMoney(const void* r, std::uint16_t n, std::uint32_t seq, bool last) override { List("money", r, n, 460, seq, last); }
  void OnCalcParam(const void* r, std::uint16_t n, std::uint32_t seq, bool last) override {
    List("calc", r, n, 276, seq, last);
  }
  // IClientTradeSpi
  void OnTrade30B0(const void* r, std::uint32_t seq) override {
    std::int32_t length;
    std::memcpy(&length, static_cast<const char*>(r) + 202, 4);
    Add(Copy("t30B0 seq " + std::to_string(seq), r, 207 + static_cast<std::size_t>(length)));
  }
  void OnExchangeState(const void* r, std::uint16_t n, std::uint32_t seq) override {
    Add(Copy("cstate " + std::to_string(n) + " seq " + std::to_string(seq), r, 96u * n));
  }
  void OnTrade30D0(const void* r, std::uint16_t n, std::uint32_t seq) override {
    Add(Copy("t30D0 " + std::to_string(n) + " seq " + std::to_string(seq), r, 244u * n));
  }
  void OnMoney(const void* r) override { Add(Copy("cmoney", r, 460)); }
  void OnTradeNtf3181(const void* r) override { Add(Copy("n3181", r, 247)); }
  void OnTrade3196(const void* r, std::uint16_t n, std::uint32_t seq, bool last) override {
    List("t3196", r, n, 210, seq, last);
  }
  void OnTradeEvent(std::uint8_t kind, const void* r) override {
    static const std::size_t kSizes[7] = {0, 0, 248, 272, 195, 244, 248};
    Add(Copy("event " + std::to_string(kind), r, kind < 7 ? kSizes[kind] : 0));
  }

  std::vector<TradeCall> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const TradeCall& c : Calls()) lines.push_back(c.what);
    return lines;
  }
  // Waits until at least n calls have been recorded.
  bool WaitForCount(std::size_t n, int timeoutMs = 20000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return calls_.size() >= n; });
  }
  // Waits until a call whose text starts with `prefix` has been recorded.
  bool WaitFor(const std::string& prefix, int timeoutMs = 20000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (const TradeCall& c : calls_)
        if (c.what.rfind(prefix, 0) == 0) return true;
      return false;
    });
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  static TradeCall Copy(std::string what, const void* r, std::size_t size) {
    TradeCall c{std::move(what), {}, r == nullptr};
    if (r) c.records.assign(static_cast<const std::uint8_t*>(r), static_cast<const std::uint8_t*>(r) + size);
    return c;
  }
  void List(const char* name, const void* r, std::uint16_t n, std::size_t size, std::uint32_t seq, bool last) {
    Add(Copy(std::string(name) + " " + std::to_string(n) + " seq " + std::to_string(seq) + " last " +
                 std::to_string(last ? 1 : 0),
             r, size * n));
  }
  void Add(TradeCall call) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(std::move(call));
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TradeCall> calls_;
};

}  // namespace clientlink::test
