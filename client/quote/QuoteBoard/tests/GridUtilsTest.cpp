// The grid utilities: bounded copies and texts, contract rules over the
// ClientLink fake, drawing-tool tables, weekday stepping and geometry, each
// edge case a row of a table.
#include <cmath>
#include <cstring>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "GridUtils.h"

namespace boardtest {
namespace {

using namespace quoteboard;

// Calls the grid helper functions with literal inputs and compares exact results, mostly through
// local tables that hold one edge case per row. The fixture sets three language texts before
// Start, and the amount rows expect two of them as unit letters. Cases about contracts, quote
// rights and options first register keys in link_, then pass the fake's interface, the returned
// entries or plain keys. Loops stream the input of the current row, so a failure names the row it
// came from.
class GridUtilsTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    lang_.texts[114] = L"W";
    lang_.texts[115] = L"Y";
    lang_.texts[116] = L"T";
    Start();
  }
};

TEST_F(GridUtilsTest, CopiesStayInsideTheirBuffers) {
  // The array starts without a terminating zero, so the comparison relies on the copy to write
  // one. The size counts that zero: of "ABCDE" three letters fit into four bytes.
  char four[4] = {'x', 'x', 'x', 'x'};
  SafeStrCopy(four, 4, "ABCDE");
  EXPECT_STREQ(four, "ABC");
  wchar_t three[3];
  EXPECT_TRUE(quoteboard::Utf8ToWideBuf("12345", three, 3));
  EXPECT_STREQ(three, L"12");
  EXPECT_FALSE(quoteboard::Utf8ToWideBuf("1", three, 0));
  // A source longer than the 101-byte buffer is cut, not copied past it.
  char key[101];
  const std::string longKey(300, 'K');
  StrCopy101(key, longKey.c_str());
  EXPECT_EQ(std::strlen(key), 100u);
  // A cut UTF-8 text never ends in half a character.
  char narrow[4];
  // The second character takes three UTF-8 bytes. After the letter a and the terminating zero two
  // bytes are left, so the whole character is dropped.
  EXPECT_TRUE(WideToUtf8Buf(L"a\u4e2d", narrow, 4));
  EXPECT_STREQ(narrow, "a");
}

TEST_F(GridUtilsTest, TextsOfNumbers) {
  struct Trim {
    const wchar_t *in, *out;
  } trims[] = {{L"1.2300", L"1.23"}, {L"5.000", L"5"}, {L"100", L"100"}, {L"0.0", L"0"}, {L"12.500", L"12.5"}};
  for (const Trim& t : trims) {
    // Trimming works in place, so each literal is first copied into a writable buffer. "100" keeps
    // its zeros because it has no decimal point, while "5.000" loses the point too.
    wchar_t text[16];
    std::wcscpy(text, t.in);
    TrimTrailingZerosW(text);
    EXPECT_STREQ(text, t.out) << t.in;
  }
  // The position counts decimals from 1: 0.0025 gives 3. Whole numbers give 0, and so do 0.0000001
  // and magnitudes far beyond any integer type.
  struct Decimal {
    double value;
    int position;
  } decimals[] = {{0.5, 1}, {0.25, 1}, {0.05, 2}, {0.0025, 3}, {2.0, 0}, {0.0000001, 0}, {1e300, 0}, {-1e308, 0}};
  for (const Decimal& d : decimals) EXPECT_EQ(FirstNonZeroDecimal(d.value), d.position) << d.value;
  wchar_t out[21];
  FormatDecimalW(3.14159, 2, out);
  EXPECT_STREQ(out, L"3.14");
  FormatDecimalW(1e300, 6, out);  // far past 20 characters: cut, never past the buffer
  EXPECT_EQ(std::wcslen(out), 20u);
  // Empty fields at the start and in the middle are kept, but a trailing separator adds none, and
  // an empty text gives an empty list rather than one empty field.
  const std::vector<std::wstring> split = SplitWString(L"a;b;;c", L';');
  EXPECT_EQ(split, (std::vector<std::wstring>{L"a", L"b", L"", L"c"}));
  EXPECT_EQ(SplitWString(L"a;b;", L';'), (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(SplitWString(L";a", L';'), (std::vector<std::wstring>{L"", L"a"}));
  EXPECT_TRUE(SplitWString(L"", L';').empty());
}

TEST_F(GridUtilsTest, AmountsSwitchUnitsAtTheirThresholds) {
  // The threshold itself still prints in full: 100000 stays as it is, and 100001 becomes 10W,
  // divided by 10,000 without decimals. 250000000 is divided by 100,000,000 and keeps two
  // decimals.
  struct Row {
    double value;
    const wchar_t* text;
  } rows[] = {{99999, L"99999"}, {100000, L"100000"}, {100001, L"10W"}, {250000000, L"2.50Y"}};
  for (const Row& r : rows) {
    wchar_t out[32];
    FormatAmountW(out, 32, r.value);
    EXPECT_STREQ(out, r.text) << r.value;
  }
}

TEST_F(GridUtilsTest, ContractRules) {
  link_.AddCommodity("ZCE|F|SR", "SR");
  link_.AddContract("ZCE|F|SR|105");
  link_.AddContract("ZCE|F|SR|109");
  link_.SetVirtual("ZCE|Z|SR|MAIN", "ZCE|F|SR|105");
  link_.AddCommodity("ZCE|Z|SR", "SR index");
  link_.AddContract("ZCE|Z|SR|INDEX");
  link_.AddCommodity("DCE|s|SP", "spread");
  link_.AddContract("DCE|s|SP|M2105-M2109");
  korvane::IClientLink* link = link_.Api();
  char out[101] = "untouched";
  EXPECT_EQ(CheckMainContract(link, "ZCE|F|SR|105", out), 1);
  EXPECT_STREQ(out, "ZCE|F|SR|105");
  EXPECT_EQ(CheckMainContract(link, "ZCE|F|SR|109", out), 0);
  EXPECT_STREQ(out, "ZCE|F|SR|105");
  EXPECT_EQ(CheckMainContract(link, "ZCE|Z|SR|INDEX", out), 0);
  EXPECT_EQ(CheckMainContract(nullptr, "ZCE|F|SR|105", out), 0);

  char option[51];
  // The type becomes O in each row. INDEX turns into 105, the contract SetVirtual made the main
  // one; SUMO, with no main contract registered for its product, turns into MAIN.
  struct Key {
    const char *in, *out;
  } keys[] = {{"ZCE|Z|SR|INDEX", "ZCE|O|SR|105"}, {"DCE|F|M|2105", "DCE|O|M|2105"}, {"SHFE|Z|CU|SUMO", "SHFE|O|CU|MAIN"}};
  for (const Key& k : keys) {
    EXPECT_TRUE(ToOptionKey(k.in, option)) << k.in;
    EXPECT_STREQ(option, k.out) << k.in;
  }
  const std::string tooLong = "ZCE|F|SR|" + std::string(45, '9');  // 54 characters: no key
  EXPECT_FALSE(ToOptionKey(tooLong.c_str(), option));
  EXPECT_STREQ(option, "");

  // Exchange and type are ignored, and product and contract must both match. A key lacking those
  // two parts does not even match itself.
  struct Body {
    const char *a, *b;
    bool same;
  } bodies[] = {{"ZCE|F|AP|605", "SHFE|Z|AP|605", true}, {"ZCE|F|AP|605", "ZCE|F|AP|606", false}, {"ZCE|F", "ZCE|F", false}};
  for (const Body& b : bodies) EXPECT_EQ(SameContractBody(b.a, b.b), b.same) << b.a << " " << b.b;
  EXPECT_FALSE(IsChinaFuturesExchange("SSE"));
  EXPECT_TRUE(IsChinaFuturesExchange("SGE"));
  EXPECT_FALSE(IsChinaFuturesExchange("SGEX"));
  EXPECT_TRUE(IsInCommodityList({{"DCE", {"DCE|F|M"}}}, "DCE", "SHFE|Z|M"));
  EXPECT_FALSE(IsInCommodityList({{"DCE", {}}}, "DCE", "DCE|F|M"));
  EXPECT_EQ(GetContractMarkChar(2), wchar_t(0xE744));
  EXPECT_EQ(GetContractMarkChar(1), wchar_t(0xE743));
  char strike[11];
  EXPECT_TRUE(ExtractStrikeText("ZCE|O|SR|105C5000", strike));
  EXPECT_STREQ(strike, "5000");
  EXPECT_TRUE(ExtractStrikeText("ZCE|O|SR|105P5000", strike));
  EXPECT_STREQ(strike, "5000");
}

TEST_F(GridUtilsTest, QuoteRightsAndOptions) {
  link_.AddCommodity("SHFE|F|AU", "AU");
  const korvane::TContractEntry* gold = link_.AddContract("SHFE|F|AU|2112");
  const korvane::TContractEntry* copper = link_.AddContract("SHFE|F|CU|2112");
  link_.SetOutsideQuoteRights("SHFE|F|AU");
  link_.AddSeries("SHFE|O|CU|2112", "SHFE|O|CU");
  EXPECT_TRUE(IsDelayedCommodity(gold));
  EXPECT_FALSE(IsDelayedCommodity(copper));
  EXPECT_FALSE(IsDelayedCommodity(nullptr));
  EXPECT_TRUE(HasOptions(copper));
  EXPECT_FALSE(HasOptions(gold));
}

TEST_F(GridUtilsTest, PeriodsAndDrawingTools) {
  // Lengths without an id of their own fall back to one id per kind: T 7 gives 198, M 45 gives 199
  // and D 2 gives 200. The fixed flag matters too, as D 1 gives 231 with it and 200 without.
  struct Period {
    char kind;
    unsigned length;
    bool fixed;
    int id;
  } periods[] = {{'T', 0, false, 203}, {'T', 15, false, 213}, {'T', 7, false, 198}, {'M', 240, false, 228},
                 {'M', 120, true, 201},  {'M', 45, false, 199}, {'D', 1, true, 231},   {'D', 1, false, 200},
                 {'D', 365, true, 234},  {'D', 2, true, 200}};
  for (const Period& p : periods) EXPECT_EQ(GetPeriodId(p.kind, p.length, p.fixed), p.id) << p.kind << p.length;
  EXPECT_EQ(GetToolOrder(23), 3);
  EXPECT_EQ(GetToolOrder(22), 33);
  EXPECT_EQ(GetToolOrder(99), 0);
  EXPECT_EQ(GetTypeIconChar(8), wchar_t(0xE738));
  EXPECT_EQ(GetTypeIconChar(22), wchar_t(0));
  EXPECT_EQ(GetTypeIconChar(34), wchar_t(0));
}

TEST_F(GridUtilsTest, Weekdays) {
  EXPECT_EQ(DayOfWeek(2024, 1, 1), 0);
  struct Step {
    // Steps pass over weekends alone. 12 March 2021 is a Friday, so the next date is the 15th; 1
    // March 2020 is a Sunday, whose previous weekday is Friday 28 February.
    int date, next, prev;
  } steps[] = {{20210312, 20210315, 20210311}, {20211231, 20220103, 20211230}, {20240301, 20240304, 20240229},
               {20200301, 20200302, 20200228}, {20210301, 20210302, 20210226}};
  for (const Step& s : steps) {
    EXPECT_EQ(NextWeekday(s.date), s.next) << s.date;
    EXPECT_EQ(PrevWeekday(s.date), s.prev) << s.date;
  }
}

TEST_F(GridUtilsTest, Geometry) {
  // On a level line a distance of 4 hits and 5 misses. With extend set, a point past b hits while
  // one between a and b does not. On the diagonal, (50,60) is about 7.07 away and still hits;
  // (50,61), about 7.78, misses.
  struct Hit {
    D2D_POINT_2F p, a, b;
    bool extend, hit;
  } lines[] = {
      {{25, 104}, {0, 100}, {50, 100}, false, true}, {{25, 105}, {0, 100}, {50, 100}, false, false},
      {{60, 100}, {0, 100}, {50, 100}, false, false}, {{60, 100}, {0, 100}, {50, 100}, true, true},
      {{25, 101}, {0, 100}, {50, 100}, true, false},  {{50, 60}, {0, 0}, {100, 100}, false, true},
      {{50, 61}, {0, 0}, {100, 100}, false, false},
  };
  for (const Hit& h : lines) EXPECT_EQ(HitTestLine(h.p, h.a, h.b, h.extend), h.hit) << h.p.x << "," << h.p.y;
  const D2D_RECT_F square{0, 0, 100, 100};
  EXPECT_TRUE(HitTestEllipseOutline({50, 3}, square, true));
  EXPECT_FALSE(HitTestEllipseOutline({50, 97}, square, true));
  EXPECT_TRUE(HitTestEllipseOutline({50, 97}, square, false));
  EXPECT_TRUE(HitTestEllipseOutline({85, 15}, square, true));
  EXPECT_FALSE(HitTestEllipseOutline({30, 20}, {0, 10, 100, 11}, true));  // a zero half axis
  // Both line points coincide, so there is no direction to project on, and the answer is the point
  // itself.
  const D2D_POINT_2F foot = FootOfPerpendicular({10, 10}, {10, 10}, {40, 50});
  EXPECT_EQ(foot.x, 10);
  EXPECT_EQ(foot.y, 10);
  const D2D_POINT_2F onX = FootOfPerpendicular({0, 0}, {100, 0}, {30.7f, 50});
  EXPECT_EQ(onX.x, 30);
  EXPECT_EQ(PointLineDistance({0, 10}, {0, 0}, {10, 10}), 7);
  const D2D_RECT_F r{0, 0, 10, 10};
  EXPECT_FALSE(PtInRectStrict(&r, 0, 5));
  EXPECT_FALSE(PtInRectStrict(&r, 10, 5));
  EXPECT_TRUE(PtInRectStrict(&r, 1, 5));
}

TEST_F(GridUtilsTest, LinearRegression) {
  // The means are 2 and 4, the products of deviations sum to 4 and the squares of x to 2, so the
  // slope is 2 and the intercept 0. The fitted values deviate by -2, 0 and 2, which gives a
  // regression sum of 8.
  const double line[3][2] = {{1, 2}, {2, 4}, {3, 6}};
  double a = -1, b = -1;
  RegressionStats stats{};
  ASSERT_EQ(quoteboard::LinearRegression(line, 3, &a, &b, &stats), 0);
  EXPECT_DOUBLE_EQ(b, 2);
  EXPECT_DOUBLE_EQ(a, 0);
  EXPECT_DOUBLE_EQ(stats.regressionSum, 8);
  EXPECT_DOUBLE_EQ(stats.residualSum, 0);
  EXPECT_DOUBLE_EQ(stats.residualMean, 0);
  const double vertical[2][2] = {{5, 1}, {5, 9}};
  EXPECT_EQ(quoteboard::LinearRegression(vertical, 2, &a, &b, &stats), -1);
  // Two points leave no degrees of freedom for the residual mean, which must come out as 0 and not
  // as 0 divided by 0.
  const double two[2][2] = {{0, 1}, {1, 3}};
  ASSERT_EQ(quoteboard::LinearRegression(two, 2, &a, &b, &stats), 0);
  EXPECT_TRUE(std::isfinite(stats.residualMean));
  EXPECT_EQ(stats.residualMean, 0);
  EXPECT_EQ(quoteboard::LinearRegression(line, 0, &a, &b, &stats), -1);
}

}  // namespace
}  // namespace boardtest
