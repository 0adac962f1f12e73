// QuoteHub's review operations (30-39) and replay events against the shared
// fake ReplayFeed, the pages on the shared MarketFeed fake.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FakeReplayFeed.h"
#include "HubFixture.h"

namespace quotehub {
namespace {

using korvane::CltHisQuoteData;
using korvane::TReviewOrder;
using korvane::TReviewTrade;

template <class T>
T V(T value) {
  return value;
}

// Bars newest first as ReplayFeed holds them: list index i has stamp 1000 + i
// and is bar number count - 1 - i.
std::vector<CltHisQuoteData> Bars(int count) {
  std::vector<CltHisQuoteData> bars(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::memset(&bars[static_cast<std::size_t>(i)], 0, sizeof(CltHisQuoteData));
    bars[static_cast<std::size_t>(i)].Index = static_cast<std::uint32_t>(count - 1 - i);
    bars[static_cast<std::size_t>(i)].TradeDate = 20240301;
    bars[static_cast<std::size_t>(i)].DateTimeStamp = 1000 + static_cast<std::uint64_t>(i);
    bars[static_cast<std::size_t>(i)].Close = 100 + (count - 1 - i);
  }
  return bars;
}

class Review : public HubFixture {
 protected:
  void SetUp() override {
    HubFixture::SetUp();
    hub_->SetReviewApi(&review_);
    // A chart page "C" on the copper minute bars, attached to the replay.
    hub_->CreatePage('K', "C");
    hub_->SubscribeKLine(kCu, 'M', 1, 100, 0, "C", false, 0, 0, false);
    ASSERT_TRUE(hub_->StartReview("C", "", false));
  }
  // A replayed bar, numbered from the oldest, reported on this thread.
  void Replayed(std::uint32_t index) {
    CltHisQuoteData bar{};
    bar.Index = index;
    bar.TradeDate = 20240301;
    bar.DateTimeStamp = 20240301090000000ull + index * 60000;
    bar.Close = 100 + index;
    review_.Fire(2, &bar);
  }
  template <class T>
  std::vector<T> Of(std::map<std::string, std::vector<T>>& records) {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    return records["C"];
  }

  korvane::testing::FakeReplayFeed review_;
};

TEST_F(Review, WithoutReplayFeedTheOperationsRefuseAndReadNothing) {
  hub_->SetReviewApi(nullptr);
  EXPECT_FALSE(hub_->PrepareReview(20240301, 0));
  EXPECT_FALSE(hub_->SetReviewParams(10, 1, 0.5));
  EXPECT_FALSE(hub_->StartReplay());
  EXPECT_FALSE(hub_->PauseReview());
  EXPECT_EQ(hub_->ReviewOrder(100, 1, 0, '0'), '0');
  EXPECT_EQ(hub_->GetReviewBarCount(), 0);
  EXPECT_EQ(hub_->ReviewJumpTo(1, true), 0u);
  std::uint8_t stat[korvane::kReviewStatSize];
  std::memset(stat, 0xAB, sizeof stat);
  EXPECT_TRUE(hub_->GetReviewStat(stat));
  EXPECT_EQ(stat[0], 0);
  EXPECT_EQ(stat[sizeof stat - 1], 0);
  EXPECT_TRUE(hub_->StopReview());
  EXPECT_TRUE(review_.Calls("Prepare").empty());
  EXPECT_TRUE(review_.Calls("SimOrder").empty());
}

TEST_F(Review, PrepareAsksForTheChartsContractFromTheStartOfTheDay) {
  struct Case {
    bool tick;
    char kind;
    std::int32_t slice;
  };
  for (const Case c : {Case{false, 'M', 1}, Case{true, 'T', 0}}) {
    ASSERT_TRUE(hub_->StartReview("C", "PANEL", c.tick));
    ASSERT_TRUE(hub_->PrepareReview(20240301, 0));
    const korvane::TReviewRequest request = review_.LastRequest();
    EXPECT_STREQ(request.Contract, kCu);
    EXPECT_EQ(request.Kind, c.kind) << c.tick;
    EXPECT_EQ(V(request.Slice), c.slice) << c.tick;
    // No session times are known for copper: the day's own start.
    EXPECT_EQ(V(request.Start), 20240301000000000ull) << c.tick;
  }
  // The replay's pages were emptied in MarketFeed's replay store too.
  ASSERT_TRUE(control_->Sync());
  EXPECT_FALSE(control_->Calls("ClearReplay").empty());

  // A review whose chart page does not exist prepares nothing.
  ASSERT_TRUE(hub_->StartReview("NOPAGE", "", false));
  const auto before = review_.Calls("Prepare").size();
  EXPECT_FALSE(hub_->PrepareReview(20240301, 0));
  EXPECT_FALSE(hub_->SetReviewParams(10, 1, 0.5));
  EXPECT_EQ(review_.Calls("Prepare").size(), before);
}

TEST_F(Review, ParametersCarryStepAndCommission) {
  ASSERT_TRUE(hub_->SetReviewParams(250, 2, 0.0001));
  const korvane::TReviewParams params = review_.LastParams();
  EXPECT_EQ(V(params.StepMs), 250);
  EXPECT_EQ(params.CommissionType, 2);
  EXPECT_DOUBLE_EQ(V(params.CommissionRate), 0.0001);
  EXPECT_GT(V(params.Multiplier), 0);
}

TEST_F(Review, AnOrderGoesOnTheLastReplayedBarAndItsResultIsTheAnswer) {
  review_.SetBars(Bars(5));
  review_.SetTrades({TReviewTrade{0, 4, '0', '0', 100, 1}, TReviewTrade{4, 0, '1', '1', 104, 1}});
  Replayed(0);
  Replayed(1);
  Replayed(2);  // three bars replayed: the last is bar 2
  struct Case {
    std::int32_t result;
    char type;
    char answer;
    std::uint32_t passedType;
  };
  for (const Case c : {Case{0, '0', '0', 0}, Case{0, '1', '0', 1}, Case{0, '2', '0', 2}, Case{0, '3', '0', 3},
                       Case{0, 'x', '0', 0}, Case{1, '2', '1', 2}, Case{2, '0', '2', 0}, Case{3, '1', '3', 1}}) {
    review_.SetOrderResult(c.result);
    const auto trades = review_.Calls("GetTrades").size();
    EXPECT_EQ(hub_->ReviewOrder(101.5, 2, 2, c.type), c.answer) << c.type << " " << c.result;
    const auto orders = review_.Calls("SimOrder");
    ASSERT_FALSE(orders.empty());
    EXPECT_EQ(orders.back(), "SimOrder 101.5 2 2 2 " + std::to_string(c.passedType));
    // Only a placed order pushes the trade points, from the bars not yet replayed.
    const auto now = review_.Calls("GetTrades");
    if (c.result == 0) {
      ASSERT_EQ(now.size(), trades + 1);
      EXPECT_EQ(now.back(), "GetTrades 2");
    } else {
      EXPECT_EQ(now.size(), trades);
    }
  }
  const auto pushed = Of(spi_.reviewTrades);
  ASSERT_FALSE(pushed.empty());
  ASSERT_EQ(pushed.back().size(), 1u);  // bar 4 lies beyond 5 - 2
  EXPECT_EQ(V(pushed.back()[0].Bar), 0);
}

TEST_F(Review, AJumpQueryReadsTheBarAtCountLessPosition) {
  EXPECT_EQ(hub_->ReviewJumpTo(2, true), 0u);  // no bars
  review_.SetBars(Bars(5));
  struct Case {
    std::int32_t position;
    std::uint64_t stamp;
  };
  for (const Case c : {Case{-1, 1004}, Case{0, 1004}, Case{1, 1004}, Case{2, 1003}, Case{4, 1001}, Case{5, 1000},
                       Case{9, 1000}})
    EXPECT_EQ(hub_->ReviewJumpTo(c.position, true), c.stamp) << c.position;
  EXPECT_TRUE(review_.Calls("JumpTo").empty());
}

TEST_F(Review, AJumpMovesTheReplayAndReloadsBarsOrdersAndTradePoints) {
  review_.SetBars(Bars(5));
  review_.SetOrders({TReviewOrder{1, '0', '0', 100, 1000, 20240301, 0, 0, 1, 0},
                     TReviewOrder{2, '1', '1', 102, 1002, 20240301, 2, 2, 0, 0}});
  review_.SetTrades({TReviewTrade{0, 4, '0', '0', 100, 1}, TReviewTrade{2, 2, '1', '1', 102, 1}});
  EXPECT_EQ(hub_->ReviewJumpTo(3, false), 0u);
  EXPECT_EQ(review_.Calls("JumpTo"), std::vector<std::string>{"JumpTo 2"});
  // The chart shows the three bars replayed by then, oldest first.
  EXPECT_EQ(review_.Calls("GetBars").back(), "GetBars 2 3");
  const auto klines = Of(spi_.klines);
  ASSERT_FALSE(klines.empty());
  const auto& shown = klines.back().bars;
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown.front().Index, 0u);
  EXPECT_EQ(shown.back().Index, 2u);
  // The orders go out emptied, then whole.
  const auto orders = Of(spi_.reviewOrders);
  ASSERT_GE(orders.size(), 2u);
  EXPECT_EQ(orders[orders.size() - 2].size(), 0u);
  EXPECT_EQ(orders.back().size(), 2u);
  EXPECT_EQ(review_.Calls("GetTrades").back(), "GetTrades 3");
  // An order then goes on bar 2, the newest shown.
  review_.SetOrderResult(1);
  hub_->ReviewOrder(100, 1, 2, '0');
  EXPECT_EQ(review_.Calls("SimOrder").back(), "SimOrder 100 1 2 2 0");
}

TEST_F(Review, ReplayEventsReachTheChartAndTheClient) {
  Replayed(0);
  Replayed(1);
  const double profit = 12.5;
  review_.Fire(4, &profit);
  const TReviewOrder order{7, '0', '0', 101, 1001, 20240301, 1, 0, 1, 0};
  review_.Fire(3, &order);
  review_.Fire(5, nullptr);
  review_.Fire(0, nullptr);
  review_.Fire(2, nullptr);  // no bar: nothing
  review_.Fire(99, nullptr);

  EXPECT_EQ(Of(spi_.reviewStates), (std::vector<std::int32_t>{1, 2, -1, 0}));
  EXPECT_EQ(Of(spi_.reviewProfits), std::vector<double>{12.5});
  const auto orders = Of(spi_.reviewOrders);
  ASSERT_EQ(orders.size(), 1u);
  ASSERT_EQ(orders[0].size(), 1u);
  EXPECT_EQ(V(orders[0][0].FillId), 7);
  // Each replayed bar appended to the chart.
  const auto klines = Of(spi_.klines);
  ASSERT_GE(klines.size(), 2u);
  EXPECT_TRUE(klines.back().appended);
  ASSERT_FALSE(klines.back().bars.empty());
  EXPECT_EQ(klines.back().bars.back().Index, 1u);
  EXPECT_EQ(klines.back().bars.back().Close, 101);
}

// The client subscribing the replay's chart again gets the bars replayed so
// far and the trade points read from the bars not yet replayed (5 - 3),
// which ends them at bar 3: the point on bar 4 stays out.
TEST_F(Review, ResubscribingTheReplayChartReadsTradePointsFromTheBarsNotYetReplayed) {
  review_.SetBars(Bars(5));
  review_.SetTrades({TReviewTrade{0, 4, '0', '0', 100, 1}, TReviewTrade{4, 0, '1', '1', 104, 1}});
  Replayed(0);
  Replayed(1);
  Replayed(2);
  hub_->SubscribeKLine(kCu, 'M', 1, 100, 0, "C", false, 0, 0, false);
  const auto calls = review_.Calls("GetTrades");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "GetTrades 2");
  const auto pushed = Of(spi_.reviewTrades);
  ASSERT_FALSE(pushed.empty());
  ASSERT_EQ(pushed.back().size(), 1u);
  EXPECT_EQ(V(pushed.back()[0].Bar), 0);
  const auto klines = Of(spi_.klines);
  ASSERT_FALSE(klines.empty());
  EXPECT_EQ(klines.back().bars.size(), 3u);
}

TEST_F(Review, StartingAFinishedReplayEmptiesItsPagesFirst) {
  Replayed(0);
  ASSERT_TRUE(hub_->StartReplay());
  ASSERT_TRUE(control_->Sync());
  const auto cleared = control_->Calls("ClearReplay").size();
  review_.Fire(1, nullptr);  // finished
  ASSERT_TRUE(hub_->StartReplay());
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(control_->Calls("ClearReplay").size(), cleared + 1);
  const auto klines = Of(spi_.klines);
  ASSERT_FALSE(klines.empty());
  EXPECT_TRUE(klines.back().bars.empty());
  EXPECT_EQ(review_.Calls("Start").size(), 2u);
  review_.SetStartResult(0);
  EXPECT_FALSE(hub_->StartReplay());
}

// Stop waits for the replay thread, whose events take the hub's locks: it is
// called with none of them held, so it returns within its bound while bar
// events, quotes and page requests run at once.
TEST_F(Review, StopReturnsUnderAStormOfReplayEventsQuotesAndPageRequests) {
  Page({4, 112}, {kCu, kAl});
  review_.StartStorm();
  ASSERT_TRUE(spi_.Wait([&] { return spi_.reviewStates["C"].size() > 200; }));

  std::atomic<bool> done{false};
  std::thread pages([&] {
    std::vector<TGridCell> cells(64 * 64);
    for (int i = 0; !done; ++i) {
      hub_->RefreshPage("P", cells.data(), 64, 64);
      const std::string key = "K" + std::to_string(i % 4);
      hub_->CreatePage('K', key.c_str());
      hub_->SubscribeKLine(kAl, 'M', 1, 10, 0, key.c_str(), false, 0, 0, false);
      hub_->UnsubscribeKLine(kAl, key.c_str());
      hub_->FreePage('K', key.c_str());
      hub_->GetReviewBarCount();
    }
  });
  std::thread quotes([&] {
    for (int i = 0; i < 200 && !done; ++i) control_->Send("quote " + std::string(kCu) + " 4=" + std::to_string(100 + i % 7));
  });
  ASSERT_TRUE(spi_.Wait([&] { return spi_.notices.size() > 20; }));

  EXPECT_TRUE(hub_->StopReview());
  done = true;
  quotes.join();
  pages.join();
  EXPECT_FALSE(review_.StopTimedOut());
  EXPECT_TRUE(review_.Calls("stop timed out").empty());
  EXPECT_EQ(review_.Calls("Stop").size(), 1u);
}

}  // namespace
}  // namespace quotehub
