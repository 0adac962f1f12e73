// Helpers of the hub part's tests: a category-2 subscriber that records
// every call (with a copy of what it was given) and waits on them without
// sleeping, and the push frames of the quote hub as ServiceHost builds them.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>

#include "LinkTestSupport.h"

namespace clientlink::test {

struct HubCall {
  std::string name;
  std::string key;
  std::string text;
  std::uint32_t n = 0;
  bool flag = false;
  bool gathered = false;
  std::int64_t value = 0;
  std::uint64_t a = 0, b = 0;
  std::uint32_t sequence = 0;
  Bytes data;                     // the items or record handed over
  std::vector<Bytes> subRecords;  // OnPageItems: each slot's sub-records
};

class RecordingHubSpi : public korvane::IQuoteDataCenterSpi {
 public:
  void OnGridRows(const char* key, const void* rows, std::uint32_t n) override {
    Add({.name = "GridRows", .key = key, .n = n, .data = Copy(rows, n * 109)});
  }
  void OnGridCells(const char* key, const void* cells, std::uint32_t n, bool redraw) override {
    Add({.name = "GridCells", .key = key, .n = n, .flag = redraw, .data = Copy(cells, n * 16)});
  }
  void OnOptionCells(const char* key, const void* cells, std::uint32_t n, bool flag) override {
    Add({.name = "OptionCells", .key = key, .n = n, .flag = flag, .data = Copy(cells, n * 16)});
  }
  void OnOptionPageInfo(const char* key, const void* record) override {
    Add({.name = "OptionPageInfo", .key = key, .data = Copy(record, 133)});
  }
  void OnOptionRows(const char* key, const void* rows, std::uint32_t n) override {
    Add({.name = "OptionRows", .key = key, .n = n, .data = Copy(rows, n * 108)});
  }
  void OnKLine(const char* key, std::int32_t value, bool flag, const void* bars, std::uint32_t n) override {
    Add({.name = "KLine", .key = key, .n = n, .flag = flag, .value = value, .data = Copy(bars, std::size_t(n) * 96)});
  }
  void OnKLineSnapshot(const char* key, const void* record) override {
    Add({.name = "KLineSnapshot", .key = key, .data = Copy(record, 223)});
  }
  void OnDealStat(const char* key, const void* record) override {
    Add({.name = "DealStat", .key = key, .data = Copy(record, 3421)});
  }
  void OnDealTicks(const char* key, const void* ticks, std::uint32_t n, bool gathered, bool flag,
                   std::int32_t value) override {
    Add({.name = "DealTicks", .key = key, .n = n, .flag = flag, .gathered = gathered, .value = value,
         .data = Copy(ticks, std::size_t(n) * 28)});
  }
  void OnPageNotice(std::uint8_t code, const char* key, const char* text) override {
    Add({.name = "PageNotice", .key = key, .text = text, .value = code});
  }
  void OnPageItems(const char* key, const void* items, std::uint32_t n) override {
    HubCall c{.name = "PageItems", .key = key, .n = n};
    const auto* slots = static_cast<const korvane::TPageItemSlot*>(items);
    for (std::uint32_t i = 0; i < n; ++i) {
      c.data.insert(c.data.end(), slots[i].Item, slots[i].Item + 169);
      std::uint32_t subs;
      std::memcpy(&subs, slots[i].Item + 165, 4);
      c.subRecords.push_back(Copy(slots[i].SubRecords, slots[i].SubRecords ? std::size_t(subs) * 29 : 0));
    }
    Add(std::move(c));
  }
  void OnPageData501B(const char* key, const void* records, std::uint32_t n) override {
    Add({.name = "PageData501B", .key = key, .n = n, .data = Copy(records, n * 21)});
  }
  void OnTimeLine(const char* key, bool flag, const void* points, std::uint32_t n) override {
    Add({.name = "TimeLine", .key = key, .n = n, .flag = flag, .data = Copy(points, std::size_t(n) * 72)});
  }
  void OnHubData5507(const char* key, const void* items, std::uint32_t n) override {
    Add({.name = "HubData5507", .key = key, .n = n, .data = Copy(items, std::size_t(n) * 40)});
  }
  void OnHubData5508(const char* key, const void* record) override {
    Add({.name = "HubData5508", .key = key, .data = Copy(record, 145)});
  }
  void OnHisQuoteFromRsp(const char* key, std::uint64_t a, std::uint64_t b, std::int32_t result,
                         std::uint32_t sequence) override {
    Add({.name = "HisQuoteFromRsp", .key = key, .value = result, .a = a, .b = b, .sequence = sequence});
  }
  void OnReviewTrades(const char* key, const void* records, std::uint32_t n) override {
    Add({.name = "ReviewTrades", .key = key, .n = n, .data = Copy(records, n * 26)});
  }
  void OnReviewOrders(const char* key, const void* records, std::uint32_t n) override {
    Add({.name = "ReviewOrders", .key = key, .n = n, .data = Copy(records, n * 54)});
  }
  void OnReviewState(const char* key, std::uint32_t state) override {
    Add({.name = "ReviewState", .key = key, .value = state});
  }
  void OnReviewNtf5B23(const char* key, double value) override {
    HubCall c{.name = "ReviewNtf5B23", .key = key};
    c.data = Copy(&value, 8);
    Add(std::move(c));
  }
  void OnReviewStat(const char* key, const void* record) override {
    Add({.name = "ReviewStat", .key = key, .data = Copy(record, 144)});
  }
  void OnReviewBarCount(const char* key, std::uint32_t count) override {
    Add({.name = "ReviewBarCount", .key = key, .value = count});
  }
  void OnReviewOrderRsp(const char* key, std::uint8_t result) override {
    Add({.name = "ReviewOrderRsp", .key = key, .value = result});
  }
  void OnReviewRsp5B13(const char* key, std::uint32_t a, std::uint64_t b) override {
    Add({.name = "ReviewRsp5B13", .key = key, .a = a, .b = b});
  }

  std::vector<HubCall> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // Waits until at least `count` calls have been recorded.
  bool WaitForCalls(std::size_t count, int timeoutMs = kWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return calls_.size() >= count; });
  }
  // Waits for the first call named `name` and returns it (empty name: none came).
  HubCall WaitFor(const std::string& name, int timeoutMs = kWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    HubCall found;
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (const HubCall& c : calls_) {
        if (c.name == name) {
          found = c;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  static Bytes Copy(const void* p, std::size_t n) {
    if (!p || n == 0) return {};
    const auto* b = static_cast<const std::uint8_t*>(p);
    return Bytes(b, b + n);
  }
  void Add(HubCall call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<HubCall> calls_;
};

// Little-endian bytes of a value, appended.
template <class T>
void Put(Bytes& b, T value) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
  b.insert(b.end(), p, p + sizeof value);
}

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// n items of `size` bytes; item i begins with the u32 first + i.
inline Bytes Items(std::uint32_t n, std::uint32_t size, std::uint32_t first = 0) {
  Bytes b(std::size_t(n) * size, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t v = first + i;
    std::memcpy(b.data() + std::size_t(i) * size, &v, 4);
  }
  return b;
}

// The first u32 of item i.
inline std::uint32_t ItemTag(const Bytes& items, std::uint32_t size, std::uint32_t i) {
  std::uint32_t v;
  std::memcpy(&v, items.data() + std::size_t(i) * size, 4);
  return v;
}

}  // namespace clientlink::test
