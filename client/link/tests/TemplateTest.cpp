// Trading-time templates: loading, the template in force on a date, the
// boundary flags and the expansion into trading minutes.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "RefTestRecords.h"
#include "refdata/TimeTemplates.h"

using namespace korvane;
using clientlink::TTimeTemplates;

namespace {

TTimeTemplateRecord Seg(const char* no, std::uint32_t time, char kind, char day = '0') {
  TTimeTemplateRecord r{};
  reftest::Put(r.TemplateNo, no);
  r.Time = time;
  r.Kind = kind;
  r.Day = day;
  return r;
}

TCommodityTimeRecord Rel(const char* commodity, const char* no) {
  TCommodityTimeRecord r{};
  reftest::Put(r.CommodityNo, commodity);
  reftest::Put(r.TemplateNo, no);
  return r;
}

TCommodityTempTimeRecord Temp(const char* commodity, const char* no, std::uint32_t first, std::uint32_t last) {
  TCommodityTempTimeRecord r{};
  reftest::Put(r.CommodityNo, commodity);
  reftest::Put(r.TemplateNo, no);
  r.FirstDate = first;
  r.LastDate = last;
  return r;
}

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TTimeTemplateRecord segs[] = {
        Seg("DAY", 90000000, '3'), Seg("DAY", 101500000, '4'), Seg("DAY", 103000000, '3'),
        Seg("DAY", 113000000, '5'),
        Seg("NIGHT", 210000000, '3', '0'), Seg("NIGHT", 23000000, '5', '1'),
        Seg("BOTH", 210000000, '3', '0'), Seg("BOTH", 230000000, '5', '0'), Seg("BOTH", 90000000, '3', '1'),
        Seg("BOTH", 101500000, '5', '1'),
        Seg("ODD", 133000000, '3'), Seg("ODD", 150000000, '5'),
    };
    EXPECT_EQ(tt.AddTemplateRecords(segs, int(std::size(segs))), 4);
    const TCommodityTimeRecord rels[] = {Rel("DCE|F|M", "DAY"),   Rel("XXX|F|M", "DAY"), Rel("SHFE|F|AU", "NIGHT"),
                                         Rel("ZCE|F|SR", "BOTH"), Rel("DCE|F|Y", "BOTH"), Rel("DCE|F|M", "NIGHT"),
                                         Rel("DCE|F|A", "NONE")};
    EXPECT_EQ(tt.AddCommodityRecords(rels, int(std::size(rels))), 5);
  }
  TTimeTemplates tt;
};

TEST_F(TemplateTest, DayTemplateExpandsIntoMinutesWithOneOpeningPoint) {
  // 09:00-10:14 and 10:30-11:29: 75 + 60 minutes, one opening point at 09:00.
  EXPECT_EQ(tt.GetTradingMinuteCount("DCE|F|M", 20260105), 136);
  EXPECT_EQ(tt.GetTradingMinuteCount("XXX|F|M", 20260105), 135);  // not a domestic exchange
  int flag = -1;
  const TTimeSegment* open = tt.GetTimeSegment("DCE|F|M", 0, 20260105, &flag);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Mark, 0);
  EXPECT_EQ(tt.GetTimeSegment("DCE|F|M", 1, 20260105, &flag)->Mark, 75);  // after 10:14
  EXPECT_EQ(tt.GetTimeSegment("DCE|F|M", 2, 20260105, &flag)->Mark, 75);
  EXPECT_EQ(tt.GetTimeSegment("DCE|F|M", 3, 20260105, &flag)->Mark, 135);
}

TEST_F(TemplateTest, NightPeriodCrossesMidnightWithTheNextDay) {
  EXPECT_EQ(tt.GetTradingMinuteCount("SHFE|F|AU", 20260105), 5 * 60 + 30 + 1);
  int flag;
  // The closing segment's mark is the count after the 02:29 entry.
  EXPECT_EQ(tt.GetTimeSegment("SHFE|F|AU", 1, 20260105, &flag)->Mark, 330);
  EXPECT_EQ(tt.GetTimeSegment("SHFE|F|AU", 0, 20260105, &flag)->Kind, '3');
}

TEST_F(TemplateTest, ZceCountsOneOfTwoOpeningPoints) {
  // 21:00-22:59 and 09:00-10:14: 120 + 75 minutes, openings at 21:00 and 09:00.
  EXPECT_EQ(tt.GetTradingMinuteCount("ZCE|F|SR", 20260105), 196);
  EXPECT_EQ(tt.GetTradingMinuteCount("DCE|F|Y", 20260105), 197);
}

TEST_F(TemplateTest, BoundaryFlagsAfterExpansionOnly) {
  int flag = -1;
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(tt.GetTimeSegment("DCE|F|Y", std::int16_t(i), 20260105, &flag), nullptr);
    EXPECT_EQ(flag, 0) << "before expansion, index " << i;
  }
  tt.GetTradingMinuteCount("DCE|F|Y", 20260105);
  struct {
    const char* code;
    int index;
    int flag;
  } cases[] = {{"DCE|F|Y", 0, 0}, {"DCE|F|Y", 1, 1}, {"DCE|F|Y", 2, 1}, {"DCE|F|Y", 3, 2},
               {"ZCE|F|SR", 3, 1}, {"ZCE|F|SR", 1, 1}};
  for (const auto& c : cases) {
    ASSERT_NE(tt.GetTimeSegment(c.code, std::int16_t(c.index), 20260105, &flag), nullptr);
    EXPECT_EQ(flag, c.flag) << c.code << " " << c.index;
  }
  EXPECT_EQ(tt.GetTimeSegment("DCE|F|Y", -1, 20260105, &flag), nullptr);
  EXPECT_EQ(tt.GetTimeSegment("DCE|F|Y", 4, 20260105, &flag), nullptr);
  EXPECT_EQ(tt.GetTimeSegment("DCE|F|NONE", 0, 20260105, &flag), nullptr);
}

TEST_F(TemplateTest, TemporaryRelationWinsInsideItsRangeOnly) {
  const TCommodityTempTimeRecord temp[] = {Temp("DCE|F|M", "ODD", 20260101, 20260110), Temp("DCE|F|Q", "ODD", 1, 2),
                                           Temp("DCE|F|M", "NONE", 0, 99999999)};
  EXPECT_EQ(tt.AddTemporaryRecords(temp, 3), 2);
  EXPECT_EQ(tt.GetTimeSegmentCount("DCE|F|M", 20260101), 2);
  EXPECT_EQ(tt.GetTimeSegmentCount("DCE|F|M", 20260110), 2);
  EXPECT_EQ(tt.GetTimeSegmentCount("DCE|F|M", 20260111), 4);
  EXPECT_EQ(tt.GetTimeSegmentCount("DCE|F|M", 20251231), 4);
  EXPECT_EQ(tt.GetTimeSegmentCount("DCE|F|Q", 20260101), 0);
  // The temporary template gives no flags, and 13:30 adds no opening point.
  EXPECT_EQ(tt.GetTradingMinuteCount("DCE|F|M", 20260105), 90);
  int flag = -1;
  tt.GetTimeSegment("DCE|F|M", 1, 20260105, &flag);
  EXPECT_EQ(flag, 0);
  TTimeSegment out[16];
  EXPECT_EQ(tt.GetTradingTimes("DCE|F|M", out), 4);  // always the regular template
  EXPECT_EQ(out[3].Start, 113000000u);
  EXPECT_EQ(tt.GetTradingTimes("DCE|F|NONE", out), 0);
}

TEST(TemplateLoadTest, KeepsSixteenSegmentsAndTheFirstRelation) {
  TTimeTemplates tt;
  std::vector<TTimeTemplateRecord> segs;
  for (int i = 0; i < 17; ++i) segs.push_back(Seg("T", std::uint32_t(90000000 + i * 100000), i % 2 ? '4' : '3'));
  tt.AddTemplateRecords(segs.data(), int(segs.size()));
  const TTimeTemplateRecord other = Seg("U", 130000000, '3');
  tt.AddTemplateRecords(&other, 1);
  const TCommodityTimeRecord rels[] = {Rel("DCE|F|M", "T"), Rel("DCE|F|M", "U")};
  tt.AddCommodityRecords(rels, 2);
  EXPECT_EQ(tt.GetTimeSegmentCount("DCE|F|M", 1), 16);
  // Eight one-minute periods.
  EXPECT_EQ(tt.GetTradingMinuteCount("DCE|F|M", 1), 8 + 1);
}

TEST(TemplateLoadTest, BadTimesEndThePeriodInsteadOfIndexingOutOfRange) {
  TTimeTemplates tt;
  const TTimeTemplateRecord segs[] = {Seg("T", 990000000, '3'), Seg("T", 4000000000u, '5', '9')};
  tt.AddTemplateRecords(segs, 2);
  const TCommodityTimeRecord rel = Rel("DCE|F|M", "T");
  tt.AddCommodityRecords(&rel, 1);
  EXPECT_EQ(tt.GetTradingMinuteCount("DCE|F|M", 1), 0);
}

// Sessions that close at 24:00 (240000000): the round-the-clock session and
// an evening one. The close's mark is the count after 23:59 (an axis places
// its 24:00 label there), and no minute of the next day joins the period.
TEST(TemplateLoadTest, ACloseAtTwentyFourHundredEndsThePeriodAtMidnight) {
  const struct {
    const char* name;
    std::uint32_t open;
    char openDay, closeDay;
    int minutes;
  } cases[] = {{"round the clock", 0, '1', '1', 1440}, {"evening", 210000000, '0', '0', 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTimeTemplates tt;
    const TTimeTemplateRecord segs[] = {Seg("T", c.open, '3', c.openDay), Seg("T", 240000000, '5', c.closeDay)};
    tt.AddTemplateRecords(segs, 2);
    const TCommodityTimeRecord rel = Rel("XXX|F|CU", "T");  // no opening points
    tt.AddCommodityRecords(&rel, 1);
    EXPECT_EQ(tt.GetTradingMinuteCount("XXX|F|CU", 1), c.minutes);
    int flag;
    EXPECT_EQ(tt.GetTimeSegment("XXX|F|CU", 0, 1, &flag)->Mark, 0);
    EXPECT_EQ(tt.GetTimeSegment("XXX|F|CU", 1, 1, &flag)->Mark, c.minutes);
  }
}

TEST(TemplateLoadTest, ConcurrentFirstUseExpandsOnce) {
  TTimeTemplates tt;
  const TTimeTemplateRecord segs[] = {Seg("T", 90000000, '3'), Seg("T", 150000000, '5')};
  tt.AddTemplateRecords(segs, 2);
  const TCommodityTimeRecord rel = Rel("DCE|F|M", "T");
  tt.AddCommodityRecords(&rel, 1);
  std::vector<std::thread> threads;
  std::vector<int> results(8);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { results[std::size_t(i)] = tt.GetTradingMinuteCount("DCE|F|M", 1); });
  for (auto& t : threads) t.join();
  for (int r : results) EXPECT_EQ(r, 361);
}

}  // namespace
