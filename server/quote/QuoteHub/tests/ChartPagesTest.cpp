// Chart pages of QuoteHub on the shared MarketFeed fake: minute bars of
// SHFE|F|CU|2405 held by the fake, merged as MarketFeed reports them.
#include <algorithm>
#include <thread>

#include "HubFixture.h"

namespace quotehub {
namespace {

class ChartPages : public HubFixture {
 protected:
  void SetUp() override {
    HubFixture::SetUp();
    for (int i = 1; i <= 3; ++i) AddBar(i, 20240410090000000ull + i * 100000ull, 100 + i);
    ASSERT_TRUE(control_->Sync());
  }
  void AddBar(int index, std::uint64_t stamp, double close, char kind = 'M') {
    ASSERT_TRUE(control_->Send(std::string("bar ") + kCu + " " + kind + " i=" + std::to_string(index) +
                               " t=" + std::to_string(stamp) + " c=" + std::to_string(close)));
  }
  void Chart(const char* key, char kind = 'M', bool tickRange = false) {
    hub_->CreatePage('K', key);
    hub_->SubscribeKLine(kCu, static_cast<std::uint8_t>(kind), 1, 100, 0, key, tickRange, 0, 0, false);
  }
  std::size_t KLines(const std::string& key) {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    return spi_.klines[key].size();
  }
  Recorder::KLinePush LastKLine(const std::string& key) {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    return spi_.klines[key].back();
  }
};

TEST_F(ChartPages, HeldBarsAreLoadedAndPushedOldestFirstThenTheSnapshot) {
  Chart("K1");
  ASSERT_EQ(KLines("K1"), 1u);
  const auto push = LastKLine("K1");
  EXPECT_FALSE(push.appended);
  ASSERT_EQ(push.bars.size(), 3u);
  EXPECT_EQ(push.bars.front().Index, 1u);
  EXPECT_EQ(push.bars.back().Close, 103);
  std::lock_guard<std::mutex> lock(spi_.mutex);
  ASSERT_EQ(spi_.snapshots["K1"].size(), 1u);
  const korvane::TChartSnapshot& snapshot = spi_.snapshots["K1"].back();
  double last = 0;
  std::memcpy(&last, snapshot.Last.Value, 8);
  EXPECT_EQ(last, 100);
  EXPECT_EQ(static_cast<std::uint32_t>(snapshot.NewestBar.Index), 3u);
  std::vector<korvane::CltHisQuoteData> out(10);
  EXPECT_EQ(hub_->GetKLineBars("K1", 0, out.data(), 10), 3);
  EXPECT_EQ(hub_->GetKLineBars("K1", 0, out.data(), 2), 2);
  EXPECT_EQ(hub_->GetKLineBars("none", 0, out.data(), 10), 0);
}

// The newest bar MarketFeed reports (kind 0) against the page's newest,
// index 3 at 09:03.
TEST_F(ChartPages, TheNewestReportedBarIsAppendedReplacesOrIsDropped) {
  Chart("K1");
  struct Case {
    const char* what;
    int index;
    std::uint64_t stamp;
    double close;
    std::size_t bars;
    double lastClose;
  };
  const Case cases[] = {
      {"same time and number: replaces", 3, 20240410090300000ull, 113, 3, 113},
      {"same time, smaller number: dropped", 2, 20240410090300000ull, 90, 3, 113},
      {"older: dropped", 4, 20240410090200000ull, 91, 3, 113},
      {"newer: appended", 4, 20240410090400000ull, 104, 4, 104},
  };
  for (const Case& c : cases) {
    AddBar(c.index, c.stamp, c.close);
    Run(std::string("history ") + kCu + " 0");
    const auto push = LastKLine("K1");
    EXPECT_TRUE(push.appended) << c.what;
    EXPECT_EQ(push.bars.size(), c.bars) << c.what;
    EXPECT_EQ(push.bars.back().Close, c.lastClose) << c.what;
  }
}

// MarketFeed is read with no lock of the hub held: a new bar it reports
// while a load of the page reads (here right after the load's first read,
// before the load stores) is not undone by the load's older bars.
TEST_F(ChartPages, ABarReportedWhileALoadReadsStaysOnThePage) {
  hub_->CreatePage('K', "K1");
  Run(std::string("onread ") + kCu + " M 1 bar " + kCu + " M i=4 t=20240410090400000 c=104;history " + kCu + " 0");
  hub_->SubscribeKLine(kCu, 'M', 1, 100, 0, "K1", false, 0, 0, false);
  ASSERT_TRUE(control_->Sync());
  ASSERT_TRUE(control_->Calls("error").empty());
  const auto push = LastKLine("K1");
  ASSERT_EQ(push.bars.size(), 4u);
  EXPECT_EQ(push.bars.back().Close, 104);
  std::vector<korvane::CltHisQuoteData> out(10);
  EXPECT_EQ(hub_->GetKLineBars("K1", 0, out.data(), 10), 4);
}

// A contract MarketFeed has no quote of yet when the page loads: the quote
// that comes afterwards, trading nothing (no bar moves), brings the page its
// snapshot, whether the load was done by then or still reading.
TEST_F(ChartPages, AQuoteAfterTheBarsBringsThePageItsSnapshot) {
  struct Case {
    const char* what;
    const char* contract;
    bool whileLoading;
  };
  const Case cases[] = {{"after the load", "SHFE|F|CU|2409", false}, {"while the load reads", "SHFE|F|CU|2412", true}};
  for (const Case& c : cases) {
    const std::string no = c.contract;
    Run("contract SHFE|F|CU " + no);
    Run("unquoted " + no);
    Run("bar " + no + " M i=1 t=20240410090100000 c=101");
    const std::string quote = "quote " + no + " 4=105 1=100";
    // The load's second read (the newest bar) comes after its snapshot read.
    if (c.whileLoading) Run("onread " + no + " M 2 " + quote);
    hub_->CreatePage('K', no.c_str());
    hub_->SubscribeKLine(no.c_str(), 'M', 1, 100, 0, no.c_str(), false, 0, 0, false);
    ASSERT_TRUE(control_->Sync());
    if (!c.whileLoading) {
      {
        std::lock_guard<std::mutex> lock(spi_.mutex);
        ASSERT_FALSE(spi_.snapshots[no].empty()) << c.what;
        EXPECT_EQ(spi_.snapshots[no].back().Last.Set, 0) << c.what;
      }
      Run(quote);
    }
    std::lock_guard<std::mutex> lock(spi_.mutex);
    ASSERT_FALSE(spi_.snapshots[no].empty()) << c.what;
    double last = 0;
    std::memcpy(&last, spi_.snapshots[no].back().Last.Value, 8);
    EXPECT_EQ(last, 105) << c.what;
    ASSERT_FALSE(spi_.klines[no].empty()) << c.what;
    EXPECT_EQ(spi_.klines[no].back().bars.size(), 1u) << c.what;
  }
  EXPECT_TRUE(control_->Calls("error").empty());
}

// Each K-line pair holds a counted quote subscription of its contract (the
// snapshot's way to a page loaded before the quote), released with the pair.
TEST_F(ChartPages, AChartsQuoteSubscriptionGoesWithItsLastPair) {
  const auto quoteCalls = [&](const char* verb) {
    std::size_t n = 0;
    for (const std::string& line : control_->Calls(verb))
      if (line.find(kCu) != std::string::npos) ++n;
    return n;
  };
  Chart("K1");
  Chart("K2");
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(quoteCalls("SubscribeQuote"), 1u);
  hub_->UnsubscribeKLine(kCu, "K1");
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(quoteCalls("UnsubscribeQuote"), 0u);
  hub_->UnsubscribeKLine(kCu, "K2");
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(quoteCalls("UnsubscribeQuote"), 1u);
}

// Which arrivals reload a page: its own kind, or M and B for a tick range.
TEST_F(ChartPages, APageReloadsOnItsOwnKindAndATickRangeOnMinutesAndRanges) {
  Chart("MIN", 'M');
  Chart("RANGE", 'M', true);
  struct Case {
    const char* kind;
    bool minutePage, rangePage;
  };
  const Case cases[] = {{"M", true, true}, {"B", false, true}, {"D", false, false}, {"T", false, false}};
  for (const Case& c : cases) {
    const std::size_t minutes = KLines("MIN"), ranges = KLines("RANGE");
    Run(std::string("history ") + kCu + " " + c.kind);
    EXPECT_EQ(KLines("MIN") > minutes, c.minutePage) << c.kind;
    EXPECT_EQ(KLines("RANGE") > ranges, c.rangePage) << c.kind;
  }
}

TEST_F(ChartPages, AContractOnTwoPagesIsReleasedAtMarketFeedWithItsLastPair) {
  Chart("K1");
  Chart("K2");
  EXPECT_FALSE(hub_->UnsubscribeKLine(kCu, "K1"));
  ASSERT_TRUE(control_->Sync());
  EXPECT_TRUE(control_->Calls("UnsubscribeHisQuote").empty());
  std::vector<korvane::CltHisQuoteData> out(10);
  EXPECT_EQ(hub_->GetKLineBars("K1", 0, out.data(), 10), 0);  // emptied
  EXPECT_TRUE(hub_->UnsubscribeKLine(kCu, "K2"));
  EXPECT_FALSE(hub_->UnsubscribeKLine(kCu, "K2"));  // no such pair any more
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(control_->Calls("UnsubscribeHisQuote").size(), 1u);
  EXPECT_EQ(control_->Calls("ClearReplay").size(), 2u);
}

TEST_F(ChartPages, HistoryFromAStartPointCountsWhatMarketFeedHolds) {
  EXPECT_EQ(hub_->GetHisQuoteFrom("K1", 0, 0), -1);
  EXPECT_FALSE(hub_->SubscribeHisQuoteFrom("K1", 20240410, 0));
  Chart("K1");
  EXPECT_EQ(hub_->GetHisQuoteFrom("K1", 20240410090200000ll, 0), 2);
  EXPECT_TRUE(hub_->SubscribeHisQuoteFrom("K1", 20240410, 0));
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(control_->Calls("SubscribeHisQuoteFrom").back(),
            std::string("SubscribeHisQuoteFrom ") + kCu + " M 20240410000000000 0");
  EXPECT_TRUE(hub_->RequestHisData("SHFE|F|CU|2405", 3));
}

// A contract MarketFeed does not list takes its window from its sessions:
// pairs of u16 minutes of the day, from the first session's start (09:00)
// to the last one's end (15:00).
TEST_F(ChartPages, ATickRangeOfAnUnlistedContractRunsFromItsFirstSessionToItsLast) {
  Run("session SHFE|F|XX|2405 540 690");
  Run("session SHFE|F|XX|2405 810 900");
  hub_->CreatePage('K', "R");
  EXPECT_TRUE(hub_->SubscribeDealTicks("SHFE|F|XX|2405", 20240410, 0, 50, "R"));
  ASSERT_TRUE(control_->Sync());
  // The end travels as its date and its time of day.
  EXPECT_EQ(control_->Calls("SubscribeHisQuoteEx"),
            std::vector<std::string>{"SubscribeHisQuoteEx SHFE|F|XX|2405 B 20240410090000000 20240410 150000000"});
  EXPECT_TRUE(hub_->UnsubscribeDealTicks("SHFE|F|XX|2405", "R"));
  EXPECT_FALSE(hub_->UnsubscribeDealTicks("SHFE|F|XX|2405", "R"));
}

// A page in day mode (the subscription's range flag; value1 the number of
// days) shows the minute series of its last trading days: here two of the
// three held (the fake has no trading-time template, so each day's bars are
// shown as they came), numbered from 0, the days and the newest real bar in
// the snapshot. The daily bars are subscribed before the first assembly.
TEST_F(ChartPages, ADayModePageShowsItsLastTradingDaysNumberedFromTheFirst) {
  auto dayBar = [&](std::uint32_t day, int minute, double close) {
    Run(std::string("bar ") + kCu + " B i=" + std::to_string(100 + minute) + " d=" + std::to_string(day) +
        " t=" + std::to_string(std::uint64_t{day} * 1000000000ull + 90000000ull + minute * 100000ull) +
        " c=" + std::to_string(close));
  };
  dayBar(20240227, 1, 1);
  dayBar(20240228, 1, 2);
  dayBar(20240228, 2, 3);
  dayBar(20240229, 1, 4);
  dayBar(20240229, 2, 5);
  hub_->CreatePage('K', "D1");
  hub_->SubscribeKLine(kCu, 'M', 1, 100, 0, "D1", true, 2, 0, false);
  ASSERT_TRUE(control_->Sync());
  const auto calls = control_->Lines();
  const auto daily = std::find(calls.begin(), calls.end(), std::string("SubscribeHisQuote ") + kCu + " D 1 1200 0");
  const auto minutes = std::find(calls.begin(), calls.end(), std::string("GetHisQuote ") + kCu + " B 0 100");
  ASSERT_NE(daily, calls.end());
  ASSERT_NE(minutes, calls.end());
  EXPECT_LT(daily - calls.begin(), minutes - calls.begin());
  ASSERT_EQ(KLines("D1"), 1u);
  auto push = LastKLine("D1");
  ASSERT_EQ(push.bars.size(), 4u);
  EXPECT_EQ(push.bars.front().TradeDate, 20240228u);
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(push.bars[i].Index, i);
    EXPECT_EQ(push.bars[i].Close, 2 + i);
  }
  {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    const korvane::TChartSnapshot& snapshot = spi_.snapshots["D1"].back();
    EXPECT_EQ(std::int32_t{snapshot.TradingDays[0]}, 20240229);
    EXPECT_EQ(std::int32_t{snapshot.TradingDays[1]}, 20240228);
    EXPECT_EQ(std::int32_t{snapshot.TradingDays[2]}, 0);
    EXPECT_EQ(std::int32_t{snapshot.Current}, 3);
  }
  // The newest minute reported again: the page at its newest bar is
  // assembled afresh with it.
  dayBar(20240229, 2, 9);
  Run(std::string("history ") + kCu + " 0");
  push = LastKLine("D1");
  ASSERT_EQ(push.bars.size(), 5u);
  EXPECT_EQ(push.bars.back().Close, 9);

  // A snapshot of the next day before its first trade: the series ends with
  // that day, and the day before it is the second.
  ASSERT_TRUE(control_->Send(std::string("quote ") + kCu + " 4=101 t=20240301085500000"));
  ASSERT_TRUE(control_->Sync());
  hub_->SubscribeKLine(kCu, 'M', 1, 100, 0, "D1", true, 2, 0, false);
  push = LastKLine("D1");
  EXPECT_EQ(push.bars.front().TradeDate, 20240229u);
  std::lock_guard<std::mutex> lock(spi_.mutex);
  EXPECT_EQ(std::int32_t{spi_.snapshots["D1"].back().TradingDays[0]}, 20240301);
  EXPECT_EQ(std::int32_t{spi_.snapshots["D1"].back().TradingDays[1]}, 20240229);
}

// A derived series of a day-mode page is subscribed by count like the page
// and shown over the page's trading days only.
TEST_F(ChartPages, ADerivedSeriesOfADayModePageCoversThePagesDays) {
  auto dayBar = [&](const char* contract, std::uint32_t day, int minute, double close) {
    Run(std::string("bar ") + contract + " B d=" + std::to_string(day) +
        " t=" + std::to_string(std::uint64_t{day} * 1000000000ull + 90000000ull + minute * 100000ull) +
        " c=" + std::to_string(close));
  };
  dayBar(kCu, 20240228, 1, 1);
  dayBar(kCu, 20240229, 1, 2);
  dayBar(kAl, 20240227, 1, 50);  // before the page's two days
  dayBar(kAl, 20240228, 1, 51);
  dayBar(kAl, 20240229, 1, 52);
  hub_->CreatePage('K', "D1");
  hub_->SubscribeKLine(kCu, 'M', 1, 100, 0, "D1", true, 2, 0, false);
  ASSERT_TRUE(hub_->AddKLineSeries(kAl, 3, 0, 0, 0, 0, "D1"));
  ASSERT_TRUE(control_->Sync());
  EXPECT_FALSE(control_->Calls(std::string("SubscribeHisQuote ") + kAl + " B 1 100 0").empty());
  std::lock_guard<std::mutex> lock(spi_.mutex);
  const auto& pushes = spi_.klines["D1"];
  const auto series = std::find_if(pushes.rbegin(), pushes.rend(), [](const auto& p) { return p.series == 3; });
  ASSERT_NE(series, pushes.rend());
  ASSERT_EQ(series->bars.size(), 2u);
  EXPECT_EQ(series->bars[0].Close, 51);
  EXPECT_EQ(series->bars[1].Close, 52);
  EXPECT_EQ(series->bars[1].Index, 1u);
}

// A tick range reads its window: bars after its end or before its start are
// not shown.
TEST_F(ChartPages, ATickRangeShowsTheBarsOfItsWindow) {
  Run("session SHFE|F|XX|2405 540 690");
  for (const char* stamp : {"20240410085900000", "20240410090100000", "20240410113000000", "20240410113100000"})
    Run(std::string("bar SHFE|F|XX|2405 B t=") + stamp);
  hub_->CreatePage('K', "R");
  EXPECT_TRUE(hub_->SubscribeDealTicks("SHFE|F|XX|2405", 20240410, 0, 50, "R"));
  Run("history SHFE|F|XX|2405 B");
  ASSERT_GE(KLines("R"), 1u);
  const auto push = LastKLine("R");
  ASSERT_EQ(push.bars.size(), 2u);
  EXPECT_EQ(push.bars[0].DateTimeStamp, 20240410090100000u);
  EXPECT_EQ(push.bars[1].DateTimeStamp, 20240410113000000u);
}

// With crossfire, every MarketFeed history call first has the fake's thread
// report bars of the contract (holding its lock), which makes the hub reload
// the chart under its chart lock; a hub holding that lock across a history
// call stalls it, which the fake traces.
TEST_F(ChartPages, HistoryCallsAreNeverMadeUnderALockTheirCallbacksNeed) {
  Chart("K1");
  std::vector<korvane::CltHisQuoteData> out(10);
  const auto errors = UnderCrossfire("M", kCu, {
      [&] { hub_->SubscribeKLine(kCu, 'M', 1, 100, 0, "K1", false, 0, 0, false); },
      [&] { hub_->GetHisQuoteFrom("K1", 0, 0); },
      [&] { hub_->SubscribeHisQuoteFrom("K1", 20240410, 0); },
      [&] { hub_->GetKLineBars("K1", 0, out.data(), 10); },
      [&] { hub_->UnsubscribeKLine(kCu, "K1"); },
  });
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_FALSE(control_->Calls("ClearReplay").empty());
}

}  // namespace
}  // namespace quotehub

namespace quotehub {
namespace {

// Without ReplayFeed the review operations answer their neutral results and
// the statistic stays cleared.
TEST_F(ChartPages, WithoutReplayFeedTheReviewOperationsAnswerNeutrally) {
  Chart("K1");
  EXPECT_TRUE(hub_->StartReview("K1", "P1", false));
  EXPECT_FALSE(hub_->PrepareReview(20240410, 0));
  EXPECT_FALSE(hub_->SetReviewParams(100, 1, 0.5));
  EXPECT_FALSE(hub_->StartReplay());
  EXPECT_FALSE(hub_->PauseReview());
  EXPECT_EQ(hub_->ReviewOrder(100, 1, 1, '0'), '0');
  EXPECT_EQ(hub_->GetReviewBarCount(), 0);
  EXPECT_EQ(hub_->ReviewJumpTo(1, true), 0u);
  std::vector<std::uint8_t> stat(korvane::kReviewStatSize, 0x55);
  EXPECT_TRUE(hub_->GetReviewStat(stat.data()));
  EXPECT_EQ(stat, std::vector<std::uint8_t>(korvane::kReviewStatSize, 0));
  // The attached page left live data: a bar report no longer reloads it.
  const std::size_t pushes = KLines("K1");
  Run(std::string("history ") + kCu + " M");
  EXPECT_EQ(KLines("K1"), pushes);
  EXPECT_TRUE(hub_->StopReview());
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(control_->Calls("UnsubscribeHisQuote").size(), 1u);
}

// A page scrolled back past the oldest bar (offset 1 or more) that gets
// fewer bars than its limit (value2) moves its offset towards the newest bar
// by the difference, never below 0, and reads again; the snapshot's Current
// is the offset used. Three bars are held.
TEST_F(ChartPages, AScrolledBackPageShowsAtLeastItsLimit) {
  struct Case {
    std::int32_t offset, limit;
    std::size_t bars;
    std::int32_t current;
  };
  int page = 0;
  for (const Case c : {Case{2, 3, 3, 0}, Case{2, 2, 2, 1}, Case{2, 9, 3, 0}, Case{2, 0, 1, 2}, Case{0, 5, 3, 0},
                       Case{5, 2, 0, 5}}) {
    const std::string key = "L" + std::to_string(page++);
    hub_->CreatePage('K', key.c_str());
    hub_->SubscribeKLine(kCu, 'M', 1, 100, c.offset, key.c_str(), false, 0, c.limit, false);
    const std::string what = "offset " + std::to_string(c.offset) + " limit " + std::to_string(c.limit);
    ASSERT_EQ(KLines(key), 1u) << what;
    const auto push = LastKLine(key);
    EXPECT_EQ(push.bars.size(), c.bars) << what;
    // The offset passes over the newest bars (numbered 1 to 3).
    if (!push.bars.empty()) {
      EXPECT_EQ(push.bars.back().Index, static_cast<std::uint32_t>(3 - c.current)) << what;
    }
    std::lock_guard<std::mutex> lock(spi_.mutex);
    ASSERT_FALSE(spi_.snapshots[key].empty()) << what;
    EXPECT_EQ(std::int32_t{spi_.snapshots[key].back().Current}, c.current) << what;
  }
}

// A page loaded from a start point keeps its range fixed and opens Limit
// bars before the range's end: MarketFeed counts the bars up to the newest
// one read and the page's offset (the snapshot's Current) is that count
// less Limit, never below 0. Three bars are held, 09:01 to 09:03.
TEST_F(ChartPages, AStartPointPageOpensLimitBarsBeforeTheEndOfItsRange) {
  Run("hisanswer held");
  struct Case {
    std::int32_t limit;
    std::int32_t start;  // a date
    std::size_t bars;
    std::int32_t current;
  };
  int page = 0;
  for (const Case c : {Case{1, 20240410, 3, 2}, Case{3, 20240410, 3, 0}, Case{9, 20240410, 3, 0},
                       Case{0, 20240410, 3, 3}, Case{-1, 20240410, 3, 3}, Case{1, 20240411, 0, 0}}) {
    const std::string key = "F" + std::to_string(page++);
    const std::string what = key + " limit " + std::to_string(c.limit) + " from " + std::to_string(c.start);
    hub_->CreatePage('K', key.c_str());
    hub_->SubscribeKLine(kCu, 'M', 1, 100, 0, key.c_str(), false, 0, c.limit, false);
    const auto counted = control_->Calls("CountHisQuoteEx").size();
    ASSERT_TRUE(hub_->SubscribeHisQuoteFrom(key.c_str(), c.start, 0)) << what;
    ASSERT_EQ(KLines(key), 2u) << what;
    EXPECT_EQ(LastKLine(key).bars.size(), c.bars) << what;
    const auto calls = control_->Calls("CountHisQuoteEx");
    if (c.bars == 0) {
      EXPECT_EQ(calls.size(), counted) << what;  // nothing came: nothing to count
    } else {
      ASSERT_EQ(calls.size(), counted + 1) << what;
      EXPECT_EQ(calls.back(), std::string("CountHisQuoteEx ") + kCu + " M 1 20240410090300000") << what;
    }
    std::lock_guard<std::mutex> lock(spi_.mutex);
    ASSERT_FALSE(spi_.snapshots[key].empty()) << what;
    EXPECT_EQ(std::int32_t{spi_.snapshots[key].back().Current}, c.current) << what;
  }

  // The range stays the client's: a series added later keeps its own start
  // rather than taking the page's oldest bar (09:01), also after a new bar.
  AddBar(4, 20240410090400000ull, 104);
  Run(std::string("history ") + kCu + " 0");
  Run(std::string("bar ") + kAl + " M i=1 t=20240410090200000 c=51");
  const std::uint64_t from = 20240410090200000ull;
  const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(from));
  const auto high = static_cast<std::int32_t>(from >> 32);
  const auto before = control_->Calls("SubscribeHisQuoteFrom").size();
  ASSERT_TRUE(hub_->AddKLineSeries(kAl, 5, low, high, 0, 0, "F0"));
  const auto calls = control_->Calls("SubscribeHisQuoteFrom");
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back(), std::string("SubscribeHisQuoteFrom ") + kAl + " M 20240410090200000 0");
}

// A derived series: aluminium's minute bars shown on the copper page, each
// at the copper bar of its time and numbered like it; those without one are
// left out. Held bars come at once, later ones when MarketFeed reports them.
TEST_F(ChartPages, ADerivedSeriesIsAlignedWithThePagesBars) {
  Chart("K1");
  auto series = [&](std::int32_t id) {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    std::vector<Recorder::KLinePush> out;
    for (const auto& push : spi_.klines["K1"])
      if (push.series == id) out.push_back(push);
    return out;
  };
  auto alBar = [&](int index, std::uint64_t stamp, double close) {
    Run(std::string("bar ") + kAl + " M i=" + std::to_string(index) + " t=" + std::to_string(stamp) +
        " c=" + std::to_string(close));
  };
  // Copper bars 1-3 at 09:01, 09:02, 09:03; aluminium at 09:00, 09:01 and 09:03.
  alBar(0, 20240410090000000ull, 50);
  alBar(7, 20240410090100000ull, 51);
  alBar(8, 20240410090300000ull, 53);
  Run("hisanswer held");
  ASSERT_TRUE(hub_->AddKLineSeries(kAl, 5, 0, 0, 0, 0, "K1"));
  const auto calls = control_->Calls("SubscribeHisQuoteFrom");
  ASSERT_EQ(calls.size(), 1u);
  // Over the page's range, from its oldest bar.
  EXPECT_EQ(calls[0], std::string("SubscribeHisQuoteFrom ") + kAl + " M 20240410090100000 0");
  auto pushed = series(5);
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_FALSE(pushed[0].appended);
  ASSERT_EQ(pushed[0].bars.size(), 2u);
  EXPECT_EQ(pushed[0].bars[0].Index, 1u);
  EXPECT_EQ(pushed[0].bars[0].Close, 51);
  EXPECT_EQ(pushed[0].bars[1].Index, 3u);
  EXPECT_EQ(pushed[0].bars[1].Close, 53);

  // A copper bar at 09:04 moves the range; aluminium's bar there then comes
  // with the history report of aluminium.
  AddBar(4, 20240410090400000ull, 104);
  Run(std::string("history ") + kCu + " 0");
  Run("hisanswer later");
  ASSERT_TRUE(hub_->AddKLineSeries(kAl, 5, 0, 0, 0, 0, "K1"));  // the same id: replaced, subscribed again
  alBar(9, 20240410090400000ull, 54);
  Run("hisquote");
  pushed = series(5);
  ASSERT_EQ(pushed.size(), 2u);
  ASSERT_EQ(pushed[1].bars.size(), 3u);
  EXPECT_EQ(pushed[1].bars[2].Index, 4u);
  EXPECT_EQ(pushed[1].bars[2].Close, 54);
  // The page's own pushes carry series 0.
  EXPECT_FALSE(series(0).empty());
  EXPECT_TRUE(hub_->AddKLineSeries(kAl, 6, 0, 0, 0, 0, "no such page"));

  // A series numbered 0 would reach the client as the page's own bars
  // (aluminium's in place of copper's): refused, nothing subscribed or pushed.
  const auto subscribed = control_->Calls("SubscribeHisQuoteFrom").size();
  const auto own = series(0).size();
  EXPECT_FALSE(hub_->AddKLineSeries(kAl, 0, 0, 0, 0, 0, "K1"));
  EXPECT_EQ(control_->Calls("SubscribeHisQuoteFrom").size(), subscribed);
  ASSERT_EQ(series(0).size(), own);
  for (const auto& push : series(0))
    for (const auto& bar : push.bars) EXPECT_GT(bar.Close, 100) << "an aluminium bar among the page's own";
}

}  // namespace
}  // namespace quotehub
