// Trading-time templates and the trading times of self-defined spreads.
#include "QuoteBookFixture.h"

namespace {

using namespace mftest;

TEST(TimeTemplates, SessionsExpandIntoMinutesAndOpeningPoints) {
  marketfeed::TTimeTemplates t;
  std::vector<std::string> logs;
  t.log = [&](const std::string& line) { logs.push_back(line); };
  const auto records = TemplateRecords({
      {"DAY", 90000000, '3', '0'}, {"DAY", 101500000, '4', '0'}, {"DAY", 103000000, '3', '0'}, {"DAY", 113000000, '5', '0'},
      {"NIGHT", 210000000, '3', '0'}, {"NIGHT", 23000000, '5', '1'},
      {"BOTH", 210000000, '3', '0'}, {"BOTH", 230000000, '4', '0'}, {"BOTH", 90000000, '3', '1'}, {"BOTH", 101500000, '5', '1'},
      {"CLOCK", 0, '3', '0'}, {"CLOCK", marketfeed::kEndOfDay, '5', '0'},
      {"BAD", 250000000, '3', '0'}, {"BAD", 96000000, '3', '0'},
  });
  ASSERT_TRUE(t.OnTemplates(records.data(), records.size(), 14, 17));
  EXPECT_EQ(logs.size(), 2u);  // 25:00 and 09:60 are no times of day
  std::vector<std::uint8_t> rel;
  for (const auto& [code, number] : std::vector<std::pair<std::string, std::string>>{
           {"SHFE|F|CU", "DAY"}, {"ZCE|F|SR", "BOTH"}, {"DCE|F|M", "BOTH"}, {"INE|F|SC", "NIGHT"}, {"SHFE|F|ZZ", "CLOCK"},
           {"NYMEX|F|CL", "DAY"}}) {
    const auto r = Relation(code, number);
    rel.insert(rel.end(), r.begin(), r.end());
  }
  ASSERT_TRUE(t.OnCommodityTemplates(rel.data(), rel.size(), 6, 32));
  const auto dated = Relation("SHFE|F|CU", "NIGHT", 20240101, 20240107);
  ASSERT_TRUE(t.OnTempTemplates(dated.data(), dated.size(), 1, 40));
  EXPECT_EQ(t.MinuteCount("SHFE|F|CU", 20240102), 0);  // nothing expanded before the history link is ready
  t.Build();
  struct Case {
    const char* code;
    std::uint32_t date;
    int minutes;
  } cases[] = {
      {"SHFE|F|CU", 20240110, 136},  // 135 minutes and the 09:00 opening point
      {"NYMEX|F|CL", 20240110, 135},  // no opening points abroad
      {"ZCE|F|SR", 20240110, 120 + 75 + 1},  // two opening points count once on ZCE
      {"DCE|F|M", 20240110, 120 + 75 + 2},
      {"SHFE|F|CU", 20240101, 330},  // the dated template, its first and last day inside
      {"SHFE|F|CU", 20240107, 330},
      {"SHFE|F|ZZ", 20240110, 1440 + 0},
      {"NO|F|SUCH", 20240110, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(t.MinuteCount(c.code, c.date), c.minutes) << c.code << " " << c.date;
  // Night minutes run into the next day.
  const korvane::TTimeSlot* m = t.Minute("SHFE|F|CU", 329, 20240103);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::uint32_t{m->Begin}, 22900000u);
  EXPECT_EQ(m->DayFlag, '1');
  EXPECT_EQ(t.Minute("SHFE|F|CU", 179, 20240103)->DayFlag, '0');
  // Position 0 is the opening point, then the minutes.
  EXPECT_EQ(t.Minute("SHFE|F|CU", 0, 20240110)->Kind, '2');
  EXPECT_EQ(std::uint32_t{t.Minute("SHFE|F|CU", 1, 20240110)->Begin}, 90000000u);
  EXPECT_EQ(t.Minute("SHFE|F|CU", 136, 20240110), nullptr);
  EXPECT_EQ(t.Minute("SHFE|F|CU", -1, 20240110), nullptr);
  EXPECT_EQ(t.Session("SHFE|F|CU", -1, 20240110), nullptr);
  EXPECT_EQ(t.SessionCount("SHFE|F|CU", 20240110), 4);
  // Session marks: first minute of a period, one past its last.
  EXPECT_EQ(std::uint16_t{t.Session("SHFE|F|CU", 2, 20240110)->Link}, 75);
  EXPECT_EQ(std::uint16_t{t.Session("SHFE|F|CU", 3, 20240110)->Link}, 135);
  // A reply whose records run past its end is refused whole.
  EXPECT_FALSE(t.OnTemplates(records.data(), 16, 1, 17));
  EXPECT_EQ(t.RecordCount(), 12);
}

TEST(SpreadTimes, TheMinutesEveryLegTradesInTheFirstLegsOrder) {
  marketfeed::TSpreadTimes times;
  {
    marketfeed::TTimeTemplates unexpanded;  // relations in, not yet expanded
    const auto records = TemplateRecords({{"M", 90000000, '3', '0'}, {"M", 101500000, '5', '0'}});
    ASSERT_TRUE(unexpanded.OnTemplates(records.data(), records.size(), 2, 17));
    const auto rel = Relation("DCE|F|M", "M");
    ASSERT_TRUE(unexpanded.OnCommodityTemplates(rel.data(), rel.size(), 1, 32));
    EXPECT_FALSE(times.Build("S", {"DCE|F|M"}, unexpanded));
    EXPECT_EQ(times.SessionCount("S"), 0);
  }
  marketfeed::TTimeTemplates templates;
  LoadSpreadTemplates(&templates);
  ASSERT_TRUE(times.Build("S", {"DCE|F|M", "ZCE|F|SR"}, templates));
  ASSERT_EQ(times.SessionCount("S"), 3);
  const std::uint16_t expected[3][2] = {{21 * 60, 22 * 60}, {9 * 60, 10 * 60 + 15}, {10 * 60 + 30, 11 * 60 + 30}};
  for (int i = 0; i < 3; ++i) {
    const std::uint16_t* session = times.Session("S", i);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session[0], expected[i][0]) << i;
    EXPECT_EQ(session[1], expected[i][1]) << i;
  }
  EXPECT_EQ(times.Session("S", 3), nullptr);
  EXPECT_EQ(times.Session("S", -1), nullptr);
  struct Case {
    int minute, period;
  } cases[] = {{21 * 60, 0},      {22 * 60, -1}, {9 * 60 + 30, 1}, {10 * 60 + 20, -1},
               {11 * 60 + 29, 2}, {1440, -1},    {1441, -1}};
  for (const Case& c : cases) EXPECT_EQ(times.PeriodOf("S", c.minute), c.period) << c.minute;
  // A refresh keeps the entry in place (handed-out sessions stay readable);
  // a leg without a template leaves no trading time.
  const std::uint16_t* kept = times.Session("S", 0);
  ASSERT_TRUE(times.Build("S", {"ZCE|F|SR", "DCE|F|M"}, templates));
  EXPECT_EQ(times.Session("S", 0), kept);
  EXPECT_EQ(kept[0], 9 * 60);  // now in SR's order
  EXPECT_FALSE(times.Build("S", {"DCE|F|M", "NYMEX|F|CL"}, templates));
  EXPECT_EQ(times.SessionCount("S"), 0);
  EXPECT_EQ(times.PeriodOf("S", 9 * 60 + 30), -1);
}

TEST(TimeTemplates, ACompanionTradesByTheTemplateOfTheSpreadItMirrors) {
  marketfeed::TTimeTemplates t;
  const auto records = TemplateRecords({{"DAY", 90000000, '3', '0'}, {"DAY", 101500000, '4', '0'},
                                        {"DAY", 103000000, '3', '0'}, {"DAY", 113000000, '5', '0'}});
  ASSERT_TRUE(t.OnTemplates(records.data(), records.size(), 4, 17));
  const auto rel = Relation("DCE|S|A", "DAY");
  ASSERT_TRUE(t.OnCommodityTemplates(rel.data(), rel.size(), 1, 32));
  t.Build();
  EXPECT_EQ(t.MinuteCount("SPD|S|A-A", 20240110), 0);
  t.AddCompanion("SPD|S|A-A", "DCE|S|A");
  // DCE is domestic: the 09:00 opening point counts, as for the mirrored spread.
  EXPECT_EQ(t.MinuteCount("SPD|S|A-A", 20240110), 136);
  EXPECT_EQ(t.SessionCount("SPD|S|A-A", 20240110), 4);
  ASSERT_NE(t.Minute("SPD|S|A-A", 1, 20240110), nullptr);
  EXPECT_EQ(t.Minute("SPD|S|A-A", 1, 20240110)->Begin, 90000000u);
  const void* out[4] = {};
  ASSERT_EQ(t.CommodityRecords("", out, 4, true), 2);
  EXPECT_STREQ(static_cast<const char*>(out[1]), "SPD|S|A-A");
  EXPECT_STREQ(static_cast<const char*>(out[1]) + 21, "DAY");
}

}  // namespace
