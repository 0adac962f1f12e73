// Option time lines of source 0: requests and pages, live points from
// quotes, aggregation by period, and callbacks made without the store's
// locks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "HisTemplates.h"
#include "LateCalls.h"
#include "TimeLines.h"

namespace marketfeed {
namespace {

using korvane::TTimeLinePoint;
using namespace histest;
using namespace std::chrono_literals;

struct LineRecorder : korvane::IVHisQuoteSpi {
  std::vector<std::pair<std::int32_t, std::int32_t>> lines;  // (kind, id)
  std::function<void()> inside;
  void OnTimeLine(const char*, std::int32_t kind, std::int32_t id) override {
    if (inside) inside();
    lines.emplace_back(kind, id);
  }
};

struct TimeLinesTest : ::testing::Test {
  struct Sent {
    std::int32_t id;
    std::vector<std::uint8_t> body;
  };
  std::vector<Sent> sent;
  std::unique_ptr<korvane::TTimeTemplate> tmpl = DayTemplate();
  TTimeLines lines{{[this](std::uint16_t command, std::int32_t id, const std::uint8_t* body) {
                      EXPECT_EQ(command, kTimeLineRequest);
                      sent.push_back({id, std::vector<std::uint8_t>(body, body + 72)});
                      return true;
                    },
                    [](const std::string&) { return std::string("cu2405C70000"); },
                    [](const std::string&) { return 10.0; },
                    {}},
                   100000};
  static constexpr const char* kOption = "SHFE|O|CU|2405C70000";

  void Points(std::int32_t id, char kind, int n, std::uint32_t firstIndex) {
    std::vector<std::uint8_t> body(kTimeLinePointsAt + 72 * n, 0);
    body[51] = static_cast<std::uint8_t>(kind);
    for (int i = 0; i < n; ++i) {
      TTimeLinePoint p{};
      p.Index = firstIndex - static_cast<std::uint32_t>(i);  // newest first
      p.TradeDate = 20240301;
      p.DateTimeStamp = 20240301 * kDateScale + tmpl->Minutes[p.Index].End;
      p.OptionValue = 1.5;
      std::memcpy(body.data() + kTimeLinePointsAt + 72 * i, &p, 72);
    }
    lines.OnPoints(id, body.data(), body.size(), 72, static_cast<std::uint16_t>(n));
  }
  void End(std::int32_t id, char kind, bool more) {
    std::uint8_t body[72] = {};
    body[55] = static_cast<std::uint8_t>(kind);
    body[0] = 0x7F;  // marks the answer's own body
    lines.OnPageEnd(id, body, sizeof body, more);
  }
};

TEST_F(TimeLinesTest, RequestsAndPages) {
  LineRecorder r;
  std::int32_t id = 0, again = 0;
  ASSERT_EQ(lines.Subscribe(kOption, 'M', 5, 3, tmpl.get(), &r, &id), 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(sent[0].body.data() + 4), "cu2405C70000");
  EXPECT_EQ(sent[0].body[55], 'M');
  // A second subscription while the request runs: same id, nothing sent.
  ASSERT_EQ(lines.Subscribe(kOption, 'M', 5, 3, tmpl.get(), &r, &again), 1);
  EXPECT_EQ(again, id);
  EXPECT_EQ(sent.size(), 1u);
  Points(id, 'M', 10, 20);
  End(id, 'M', true);  // more pages: the answer's body goes back as it came
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].body[0], 0x7F);
  End(id, 'M', false);  // 10 of 15 wanted: on from the oldest point
  ASSERT_EQ(sent.size(), 3u);
  std::uint64_t oldest;
  std::memcpy(&oldest, sent[2].body.data() + 64, 8);
  EXPECT_EQ(oldest, 20240301 * kDateScale + tmpl->Minutes[11].End);
  EXPECT_TRUE(r.lines.empty());
  Points(id, 'M', 5, 10);
  End(id, 'M', false);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], std::make_pair(std::int32_t{'M'}, id));
  EXPECT_EQ(lines.SeriesSize(kOption, 'M'), 15u);
  TTimeLinePoint out[20];
  ASSERT_EQ(lines.GetTimeLine(kOption, 'M', 1, 0, out, 20), 15);
  EXPECT_DOUBLE_EQ(out[0].OptionValue, 15);  // the price factor applied
  EXPECT_EQ(lines.Subscribe(kOption, 'M', 5, 3, tmpl.get(), &r, &again), 2);
  // An empty page: exhausted, told all the same.
  ASSERT_EQ(lines.Subscribe(kOption, 'D', 0, 3, tmpl.get(), &r, &id), 1);
  End(id, 'D', false);
  EXPECT_EQ(lines.SeriesRequestId(kOption, 'D'), -1);
  EXPECT_EQ(r.lines.size(), 2u);
}

TEST(TimeLineAggregate, PeriodFiveOverTwelveMinutesGivesThree) {
  auto t = DayTemplate();
  std::deque<TTimeLinePoint> series;
  for (std::uint32_t i = 0; i < 12; ++i) {
    TTimeLinePoint p{};
    p.Index = i;
    p.TradeDate = 20240301;
    p.DateTimeStamp = 20240301 * kDateScale + t->Minutes[i].End;
    p.OptionValue = i;
    series.push_back(p);
  }
  TTimeLinePoint out[10];
  ASSERT_EQ(AggregatePoints(t.get(), series, 'M', 5, 0, out, 10), 3);
  EXPECT_EQ(+out[0].Index, 14u);
  EXPECT_DOUBLE_EQ(+out[0].OptionValue, 11);  // the group's newest point
  EXPECT_EQ(+out[0].DateTimeStamp, At(20240301, 91500));
  EXPECT_EQ(+out[2].Index, 4u);
  EXPECT_EQ(+out[2].DateTimeStamp, At(20240301, 90500));
  ASSERT_EQ(AggregatePoints(t.get(), series, 'M', 5, 0, out, 2), 2);
  // An upper bound passes newer points over.
  ASSERT_EQ(AggregatePoints(t.get(), series, 'M', 1, At(20240301, 90500), out, 10), 5);
}

TEST(TimeLineAggregate, WeeksSplitFridayFromMonday) {
  std::deque<TTimeLinePoint> series;
  for (std::uint32_t d : {20240301u, 20240304u, 20240305u}) {
    TTimeLinePoint p{};
    p.TradeDate = d;
    p.DateTimeStamp = d * kDateScale;
    series.push_back(p);
  }
  TTimeLinePoint out[4];
  ASSERT_EQ(AggregatePoints(nullptr, series, 'D', 7, 0, out, 4), 2);
  EXPECT_EQ(+out[0].TradeDate, 20240305u);
  EXPECT_EQ(+out[1].TradeDate, 20240301u);
  ASSERT_EQ(AggregatePoints(nullptr, series, 'D', 30, 0, out, 4), 1);
  EXPECT_EQ(+out[0].DateTimeStamp, 20240300ull * kDateScale);
}

TEST_F(TimeLinesTest, LiveQuotesFoldIntoPoints) {
  LineRecorder r;
  std::int32_t id = 0;
  for (char k : {'T', 'M', 'D'}) {
    lines.Subscribe(kOption, k, 1, 5, tmpl.get(), &r, &id);
    End(id, k, false);  // nothing held: live updates build the series
  }
  r.lines.clear();
  auto quote = [&](std::uint32_t time, double value) {
    lines.OnQuote(kOption, At(20240304, time), 5, Snap().Price(korvane::kFieldLast, 1).Price(30, value).Price(31, 0.2).s);
  };
  quote(90010, 1.0);
  quote(90040, 1.2);
  quote(90110, 1.4);
  EXPECT_EQ(lines.SeriesSize(kOption, 'T'), 1u);
  EXPECT_EQ(lines.SeriesSize(kOption, 'M'), 2u);
  EXPECT_EQ(lines.SeriesSize(kOption, 'D'), 1u);
  TTimeLinePoint out[4];
  ASSERT_EQ(lines.GetTimeLine(kOption, 'T', 0, 0, out, 4), 1);
  EXPECT_EQ(+out[0].Index, 3u);  // three quotes folded in
  EXPECT_DOUBLE_EQ(+out[0].OptionValue, 1.4);
  ASSERT_EQ(lines.GetTimeLine(kOption, 'M', 1, 0, out, 4), 2);
  EXPECT_DOUBLE_EQ(+out[1].OptionValue, 1.2);
  EXPECT_EQ(+out[1].DateTimeStamp, At(20240304, 90100));
  EXPECT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0].first, 0);
}

TEST_F(TimeLinesTest, CallbacksRunWithoutTheStoresLocks) {
  LineRecorder r;
  std::int32_t id = 0;
  lines.Subscribe(kOption, 'M', 1, 5, tmpl.get(), &r, &id);
  bool returned = false;
  std::thread worker;
  r.inside = [&] {
    std::promise<void> p;
    auto f = p.get_future();
    worker = std::thread([&] {
      LineRecorder x;
      std::int32_t xid = 0;
      lines.Subscribe("SHFE|O|CU|2405P70000", 'M', 1, 5, tmpl.get(), &x, &xid);
      TTimeLinePoint out[2];
      lines.GetTimeLine(kOption, 'M', 1, 0, out, 2);
      lines.Unsubscribe("SHFE|O|CU|2405P70000", &x);
      p.set_value();
    });
    returned = f.wait_for(10s) == std::future_status::ready;
  };
  End(id, 'M', false);
  worker.join();
  EXPECT_TRUE(returned);
}

// Live quotes keep calling the subscribers from another thread; each round
// a subscriber unsubscribes while a pass that copied it runs, and is freed
// at once: no call may reach it after its unsubscription returned.
TEST_F(TimeLinesTest, ASubscriberFreedRightAfterUnsubscribingIsNotCalledAgain) {
  LineRecorder keeper;
  std::int32_t id = 0;
  lines.Subscribe(kOption, 'M', 1, 5, tmpl.get(), &keeper, &id);
  End(id, 'M', false);
  LateCalls calls;
  keeper.inside = [&] { calls.HoldPass(); };
  std::atomic<bool> stop{false};
  std::thread storm([&] {
    for (std::uint64_t volume = 5; !stop; ++volume) {
      lines.OnQuote(kOption, At(20240304, 90010), volume,
                    Snap().Price(korvane::kFieldLast, 1).Price(30, 1.0).Price(31, 0.2).s);
      std::this_thread::sleep_for(100us);
    }
  });
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(calls.Round(
        [&](LateCalls::Freed* spi) {
          std::int32_t again = 0;
          lines.Subscribe(kOption, 'M', 1, 5, tmpl.get(), spi, &again);
        },
        [&](LateCalls::Freed* spi) { lines.Unsubscribe(kOption, spi); }))
        << round;
  }
  stop = true;
  storm.join();
  EXPECT_EQ(calls.Late(), 0);
  keeper.inside = nullptr;
}

}  // namespace
}  // namespace marketfeed
