// The click panels' contract data records against a MarketFeed that is
// driven step by step: the record a tag is left with after its contract's
// first quote came while its subscription's own record was being read, and
// the order of the records a tag is pushed.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ContractDataFeed.h"
#include "ShellFakeStubs.h"

namespace {

constexpr const char* kCopper = "SHFE|F|CU|2310";

void SetPrice(korvane::TQuoteSnapshot& s, int id, double value) {
  s.Fields[id].Set = 1;
  std::memcpy(s.Fields[id].Value, &value, 8);
}

// MarketFeed holding one contract. Its first quote either is there already
// or comes when a subscriber reads the snapshot: stored first, then told to
// the subscriber from MarketFeed's own thread, after the reader found none.
class StepFeed : public korvane::stubs::IVornApiStub {
 public:
  enum class FirstQuote { Held, WhileRead };
  explicit StepFeed(FirstQuote first) : first_(first) {
    std::strcpy(contract_.ContractNo, kCopper);
    if (first_ == FirstQuote::Held) Quote(68010, 68000, 68020);
  }
  void SetTarget(standin::ContractDataFeed* target) { target_ = target; }
  // A quote stored as MarketFeed stores one, then told to the subscriber.
  void QuoteAndTell(double last, double bid, double ask) {
    Quote(last, bid, ask);
    target_->OnQuote(&contract_, nullptr);
  }
  std::int32_t SubscribeQuote(const char (*)[101], std::int32_t, korvane::IVQuoteDataSpi*) override { return 0; }
  std::int32_t GetSnapshot(const char* key, korvane::TQuoteSnapshot* out) override {
    if (key == nullptr || std::strcmp(key, kCopper) != 0) return 0;
    std::unique_lock<std::mutex> lock(mutex_);
    const bool had = quoted_;
    if (had) *out = snapshot_;
    lock.unlock();
    if (!had && first_ == FirstQuote::WhileRead) {
      first_ = FirstQuote::Held;
      std::thread marketFeed([&] { QuoteAndTell(68010, 68000, 68020); });
      marketFeed.join();
    }
    return had ? 1 : 0;
  }

 private:
  void Quote(double last, double bid, double ask) {
    std::lock_guard<std::mutex> lock(mutex_);
    SetPrice(snapshot_, 4, last);
    SetPrice(snapshot_, 17, bid);
    SetPrice(snapshot_, 19, ask);
    quoted_ = true;
    contract_.Snapshot = &snapshot_;
  }
  FirstQuote first_;
  standin::ContractDataFeed* target_ = nullptr;
  std::mutex mutex_;
  bool quoted_ = false;
  korvane::TQuoteSnapshot snapshot_{};
  korvane::TContract contract_{};
};

korvane::TContractDataKey Key(const char* tag) {
  korvane::TContractDataKey key{};
  std::strcpy(key.Tag, tag);
  std::strcpy(key.ContractNo, kCopper);
  return key;
}

// A subscription's record comes at once; a contract's first quote that
// comes while that record is read (and so lacks it) leaves the tag with the
// quote's record, never with the older one pushed after it; later quotes
// follow in their order.
TEST(ContractDataFeed, ATagIsLeftWithItsContractsNewestQuote) {
  struct Case {
    const char* name;
    StepFeed::FirstQuote first;
  };
  const Case cases[] = {
      {"the quote already held", StepFeed::FirstQuote::Held},
      {"the first quote while the subscription's record is read", StepFeed::FirstQuote::WhileRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepFeed market(c.first);
    std::mutex mutex;
    std::vector<korvane::TContractData> pushed;
    standin::ContractDataFeed feed([&] { return &market; }, nullptr, [&](const korvane::TContractData& d) {
      std::lock_guard<std::mutex> lock(mutex);
      pushed.push_back(d);
    });
    market.SetTarget(&feed);
    feed.Subscribe(Key("ct1"));
    ASSERT_FALSE(pushed.empty());
    const korvane::TContractData now = pushed.back();
    EXPECT_EQ(std::string(now.Key.Tag), "ct1");
    const int askPresent = now.Ask.Present;  // packed records: read by value
    const double ask = now.Ask.Value, bid = now.Bid.Value;
    ASSERT_EQ(askPresent, 1) << "the panel's buy button would have no price";
    EXPECT_EQ(ask, 68020);
    EXPECT_EQ(bid, 68000);
    for (const korvane::TContractData& d : pushed) {
      const int lastPresent = d.Last.Present;
      EXPECT_EQ(lastPresent, 1) << "no record without the quote";
    }

    market.QuoteAndTell(68030, 68020, 68040);
    const korvane::TContractData next = pushed.back();
    const int nextPresent = next.Last.Present;
    const double nextLast = next.Last.Value;
    ASSERT_EQ(nextPresent, 1);
    EXPECT_EQ(nextLast, 68030);
  }
}

}  // namespace
