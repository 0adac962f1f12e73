// The chart's records and stores, its horizontal coordinate model and the
// trade-line tables built from ClientLink's page records.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BarAxis.h"
#include "BoardContext.h"
#include "BoardFixture.h"
#include "QuoteSettings.h"
#include "SeriesData.h"
#include "TradeLines.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/QuoteBoardApi.h"

namespace boardtest {
namespace {

using korvane::CltHisQuoteData;
using quoteboard::BarAxis;
using quoteboard::CSeriesData;

// Checks byte layouts, bar lookups, axis positions and line limits against worked numbers. The
// record tests dump structs through a helper that writes two lowercase hex digits per byte in
// memory order, so expected numbers read low byte first. The axis tests share a fixture: a bar
// store and a contract are attached to one axis, then each test sets bars, plot width and settings
// before it calls the layout or lookup under test. The trade-line tests build raw records at fixed
// byte offsets and pass them to the table builders.
std::string Hex(const void* data, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  const auto* b = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  return out;
}

// The whole-struct dump also proves there is no padding: 4 + 8 + 20 bytes, with the double
// directly at offset 4. A compiler-aligned struct would move it to 8 and fail here.
TEST(ChartRecords, SeriesItemAndSignalHaveTheirExchangeBytes) {
  korvane::SeriesItem item{};
  item.Reserved0 = 7;
  item.Value = 1.5;
  std::memcpy(item.Text, "AB", 2);
  EXPECT_EQ(Hex(&item, sizeof(item)),
            "07000000"            // reserved
            "000000000000f83f"    // 1.5
            "4142000000000000000000000000000000000000");
  korvane::QuaSignalItem signal{};
  signal.BarIndex = 3;
  std::strcpy(signal.ContractNo, "SHFE|F|CU|2309");
  signal.Direction = 'B';
  signal.Offset = 'O';
  signal.Price = 68000;
  signal.Qty = 2;
  const std::string hex = Hex(&signal, sizeof(signal));
  // 246 digits are 123 bytes. The size is asserted first because every position below is twice a
  // byte offset, for example 105 x 2 = 210 for the direction, and a short string would make substr
  // throw.
  ASSERT_EQ(hex.size(), 246u);
  EXPECT_EQ(hex.substr(0, 8), "03000000");
  EXPECT_EQ(hex.substr(8, 28), Hex("SHFE|F|CU|2309", 14));
  EXPECT_EQ(hex.substr(210, 4), "424f");              // 'B' 'O' at 105
  EXPECT_EQ(hex.substr(214, 16), "00000000009af040");  // 68000.0 at 107
  EXPECT_EQ(hex.substr(230, 16), "0200000000000000");  // qty at 115
}

// An index past the end gives the last item, so a store of three bars answers 5 and the largest
// unsigned value with bar 2. Only an empty store gives a zeroed item.
TEST(ChartRecords, StoreLookupsAndReplacement) {
  CSeriesData<korvane::SeriesItem> empty;
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(empty.GetAt(0).Value, 0.0);  // zeros, not NaN
  EXPECT_FALSE(std::isnan(empty.GetAt(5).Value));

  CSeriesData<CltHisQuoteData> store;
  std::vector<CltHisQuoteData> bars(5);
  for (std::size_t i = 0; i < bars.size(); ++i) bars[i].Index = std::uint32_t(i);
  store.SetData(bars.data(), 3, false);
  EXPECT_EQ(store.GetAt(5).Index, 2u);
  EXPECT_EQ(store.GetAt(unsigned(-1)).Index, 2u);
  EXPECT_EQ(store.GetAt(1).Index, 1u);
  for (int count : {0, -4}) {
    // Refilled on each pass so that a zero or negative count has to empty a store that held three
    // bars, not one that was empty already.
    store.SetData(bars.data(), 3, false);
    store.SetData(bars.data(), count, false);
    EXPECT_EQ(store.GetCount(), 0) << count;
  }
  const struct {
    int count;
    std::vector<std::uint32_t> expected;
  } reversed[] = {{1, {0}}, {4, {3, 2, 1, 0}}, {5, {4, 3, 2, 1, 0}}};
  // Odd and even counts are both covered, since a reversal by swapping treats the middle item
  // differently. Only the first count bars take part: 4 gives 3, 2, 1, 0 and leaves bar 4 out.
  for (const auto& row : reversed) {
    store.SetData(bars.data(), row.count, true);
    std::vector<std::uint32_t> got;
    for (int i = 0; i < store.GetCount(); ++i) got.push_back(store.GetAt(unsigned(i)).Index);
    EXPECT_EQ(got, row.expected) << row.count;
  }
}

// ---- BarAxis -------------------------------------------------------------------

class PeriodOwner final : public quoteboard::BarAxisOwner {
 public:
  // The tests read these defaults back through the axis: the bar-count callback is expected to
  // receive 'M'.
  char kind = 'M';
  int value = 1;
  char AxisPeriodKind() override { return kind; }
  int AxisPeriodValue() override { return value; }
  bool AxisNatural() override { return false; }
};

std::vector<CltHisQuoteData> MinuteBars(int n) {
  std::vector<CltHisQuoteData> bars(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    bars[std::size_t(i)].Index = std::uint32_t(i);
    bars[std::size_t(i)].TradeDate = 20230601;
    // Date and time share one decimal number, yyyymmdd followed by hhmmssmmm, so a step of 100000
    // is one minute and bar 4 is 20230601090400000. The ULL factors keep the product in 64 bits.
    // Stamps rise strictly with the index.
    bars[std::size_t(i)].DateTimeStamp = 20230601ULL * 1000000000ULL + std::uint64_t(90000000 + i * 100000);
  }
  return bars;
}

class BarAxisTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    axis_.SetContract(cu_);
    axis_.SetBarStore(&store_);
  }
  void TearDown() override {
    // The settings are shared by the whole process, so a right gap chosen in one test would
    // otherwise shift the layouts of the next.
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
  }
  void Bars(int n) {
    // The bars stay in a member so that tests can compare results with the stamps they loaded.
    bars_ = MinuteBars(n);
    store_.SetData(bars_.data(), n, false);
  }
  void Plot(float width) {
    // Elements 0 and 2 are the left and right edges; with the left at 0, the right edge equals the
    // plot width.
    axis_.band[0] = 0;
    axis_.band[2] = width;
  }
  void RightPixelSetting(int value) {
    // Starts from the current block because the setter takes a whole one; the other settings keep
    // their values. The value passed is a choice number, not pixels: 4 means a gap of 50.
    korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
    block.Base.RightPixelValue = static_cast<std::int8_t>(value);
    quoteboard::SetQuoteSettings(&block);
  }
  const korvane::TContractEntry* cu_ = nullptr;
  PeriodOwner owner_;
  // Takes the address of owner_, which is declared above it and is therefore constructed first.
  BarAxis axis_{&owner_};
  CSeriesData<CltHisQuoteData> store_;
  std::vector<CltHisQuoteData> bars_;
};

// A bar takes zoom + 1 pixels, so zoom 5 gives 6. With 500 bars, 91 fit and the first shown is 499
// - 90 = 409. Label 0 belongs to the newest bar, at half a bar width plus its offset plus 1; at
// width 1 the half rounds down to 0, giving 0 + 9 + 1 = 10.
TEST_F(BarAxisTest, BarLayoutPlacesTheNewestBarAndItsLabels) {
  RightPixelSetting(4);  // 50 pixels
  const struct {
    int bars, zoom;
    float plot;
    int first, last, firstLabelPos;
  } rows[] = {
      {1, 5, 600, 0, 0, 4},          // one bar: label at 6 / 2 + 0 + 1
      {500, 5, 600, 409, 499, 544},  // (600 - 50) / 6 = 91 fit; 3 + 90 x 6 + 1
      {10, 0, 600, 0, 9, 10},        // width 1
  };
  for (const auto& r : rows) {
    Bars(r.bars);
    axis_.zoomLevel = r.zoom;
    Plot(r.plot);
    axis_.Relayout(true);
    EXPECT_EQ(axis_.firstBar, r.first) << r.bars;
    EXPECT_EQ(axis_.lastBar, r.last) << r.bars;
    EXPECT_EQ(axis_.cursorBar, r.last) << r.bars;
    EXPECT_EQ(axis_.timeLabels[0].pos, r.firstLabelPos) << r.bars;
    EXPECT_EQ(axis_.timeLabels[0].time, bars_.back().DateTimeStamp) << r.bars;
  }
}

TEST_F(BarAxisTest, NoBarsChangesNothingAndTimesAreZero) {
  Plot(600);
  // A marker value: layout without bars must leave it alone. It also shows that indexes are
  // relative to the first visible bar, as the lookup below returns -1 less 3.
  axis_.firstBar = 3;
  axis_.Relayout(true);
  EXPECT_EQ(axis_.firstBar, 3);
  EXPECT_EQ(axis_.FirstVisibleTime(), 0u);
  EXPECT_EQ(axis_.LastVisibleTime(), 0u);
  // Starts as true so that the check below proves the lookup writes the flag even when there are
  // no bars.
  bool inData = true;
  EXPECT_EQ(axis_.TimeToIndex(20230601093000000ULL, &inData, false), -1 - 3);
  EXPECT_FALSE(inData);
}

TEST_F(BarAxisTest, CapacityAndGaps) {
  Plot(4);  // narrower than a bar plus the gap
  EXPECT_EQ(axis_.VisibleCapacity(), 1);
  const int gaps[] = {5, 10, 20, 30, 50, 70, 100, 150, 200};
  for (int setting = 0; setting <= 8; ++setting) {
    RightPixelSetting(setting);
    EXPECT_EQ(axis_.RightGap(), gaps[setting]) << setting;
  }
  // Choices outside 0 to 8 fall back to 50 pixels, the same gap as choice 4, on both the negative
  // and the high side.
  for (int setting : {-3, 9, 100}) {
    RightPixelSetting(setting);
    EXPECT_EQ(axis_.RightGap(), 50) << setting;
  }
  RightPixelSetting(0);
  Plot(605);
  EXPECT_EQ(axis_.VisibleCapacity(), 100);  // (605 - 5) / 6
}

TEST_F(BarAxisTest, TimeToIndexInsideAndPastTheBars) {
  Bars(10);
  Plot(600);
  axis_.Relayout(true);
  bool inData = false;
  EXPECT_EQ(axis_.TimeToIndex(bars_[4].DateTimeStamp, &inData, false), 4);
  EXPECT_TRUE(inData);
  // One millisecond before bar 4 lies between bars 3 and 4, and the later one is taken.
  EXPECT_EQ(axis_.TimeToIndex(bars_[4].DateTimeStamp - 1, &inData, false), 4);  // first not earlier
  std::string askedCode;
  std::uint64_t askedFrom = 0;
  // Beyond the newest bar the axis asks the link how many bars lie between that bar's stamp and
  // the wanted time. The stub answers 3, so the result is 9 + 3 = 12 and the time counts as
  // outside the data.
  link_.SetCountBars([&](const std::string& code, char kind, std::uint32_t, std::uint64_t from, std::uint64_t,
                         bool) {
    askedCode = code;
    askedFrom = from;
    EXPECT_EQ(kind, 'M');
    return 3;
  });
  EXPECT_EQ(axis_.TimeToIndex(20230601150000000ULL, &inData, false), 9 + 3);
  EXPECT_FALSE(inData);
  EXPECT_EQ(askedCode, "SHFE|F|CU|2309");
  EXPECT_EQ(askedFrom, bars_.back().DateTimeStamp);
}

// The mark counts trading minutes from the start of the session, while the time is hhmmssmmm
// without a date. Kind '0' opens a trading stretch and '1' closes it.
korvane::TTimeSegment Point(std::int16_t minute, std::uint32_t time, char kind) {
  korvane::TTimeSegment s{};
  s.Mark = minute;
  s.Start = time;
  s.Day = kind;
  return s;
}

TEST_F(BarAxisTest, SessionsCrossingMidnightHoldTheNight) {
  // 21:00 to 02:30 is 330 minutes. The close is the smaller number, so a plain start-to-end
  // comparison would reject both 23:00 and 01:00; the rows also probe 03:00 and one second before
  // the open.
  link_.SetSessions("SHFE|F|CU", {Point(0, 210000000, '0'), Point(330, 23000000, '1')}, 330);
  const struct {
    std::uint32_t time;
    bool trading;
  } rows[] = {{230000000, true}, {10000000, true}, {30000000, false}, {205959000, false}};
  for (const auto& r : rows) EXPECT_EQ(axis_.IsTradingTime(r.time), r.trading) << r.time;
}

TEST_F(BarAxisTest, OneDaySessionLabelsMergeTouchingPoints) {
  // 09:00-10:15, 10:30-11:30 (at one minute offset with 10:15), 13:30-15:00.
  link_.SetSessions("SHFE|F|CU", {Point(0, 90000000, '0'), Point(75, 101500000, '1'), Point(75, 103000000, '0'),
                                  Point(135, 113000000, '1'), Point(135, 133000000, '0'), Point(225, 150000000, '1')},
                    225);
  Bars(225);
  Plot(450);
  // Kind 'D' with one day takes labels from the session points instead of the bars, so label times
  // carry no date. A close and the next open with the same mark share one label: six points give
  // four labels, and the break at minute 75 lands on pixel 150.
  axis_.kind = 'D';
  axis_.days = 1;
  axis_.Relayout(true);
  EXPECT_EQ(axis_.timeLabels[0].time, 90000000u);
  EXPECT_EQ(axis_.timeLabels[0].dashedLine, 0);
  EXPECT_EQ(axis_.timeLabels[1].time, 101500000u);
  EXPECT_EQ(axis_.timeLabels[1].time2, 103000000u);
  EXPECT_EQ(axis_.timeLabels[1].pos, 75 * 450 / 225);
  EXPECT_EQ(axis_.timeLabels[2].time2, 133000000u);
  EXPECT_EQ(axis_.timeLabels[3].time, 150000000u);
  EXPECT_EQ(axis_.timeLabels[3].dashedLine, 0);
  EXPECT_EQ(axis_.timeLabels[4].shown, 0);
}

TEST_F(BarAxisTest, KeysAndZoomNeedAContract) {
  char key[64] = {};
  ASSERT_TRUE(axis_.MakeKey(key, sizeof(key), 5, 'M'));
  EXPECT_STREQ(key, "SHFE|F|CU|2309_5_M");
  // The spread contract's text replaces that of the ordinary contract in the key, though the
  // latter is still set.
  axis_.SetSpreadContract("DCE|F|M|2309");
  ASSERT_TRUE(axis_.MakeKey(key, sizeof(key), 5, 'M'));
  EXPECT_STREQ(key, "DCE|F|M|2309_5_M");
  BarAxis bare(&owner_);
  // Cleared first, so the check after the failed call shows that nothing was written to the
  // buffer.
  key[0] = 0;
  EXPECT_FALSE(bare.MakeKey(key, sizeof(key), 1, 'D'));
  EXPECT_EQ(key[0], 0);
  EXPECT_FALSE(bare.ZoomIn());
  axis_.SetContract(cu_);
  // 23 is the highest zoom level and 0 the lowest; a refused step returns false. Kind 'D' refuses
  // zooming in even at level 1, where there is room.
  axis_.zoomLevel = 23;
  EXPECT_FALSE(axis_.ZoomIn());
  axis_.zoomLevel = 0;
  EXPECT_FALSE(axis_.ZoomOut());
  EXPECT_TRUE(axis_.ZoomIn());
  EXPECT_EQ(axis_.zoomLevel, 1);
  axis_.kind = 'D';
  EXPECT_FALSE(axis_.ZoomIn());
}

// ---- Trade lines -----------------------------------------------------------------

std::vector<std::uint8_t> Stop(std::uint32_t order, std::uint32_t flags, double first, double second) {
  // Zero-filled, so bytes not written below are 0. The prices sit at 12 and 20, which are not
  // multiples of 8, hence the copies by memcpy.
  std::vector<std::uint8_t> r(quoteboard::kStopRecordSize, 0);
  std::memcpy(r.data(), &order, 4);
  std::memcpy(r.data() + 4, &flags, 4);
  std::memcpy(r.data() + 12, &first, 8);
  std::memcpy(r.data() + 20, &second, 8);
  return r;
}

// Flag 0x10 selects the second price and 0x01 the first; both give two lines, the second with side
// 1, and neither gives none.
TEST(ChartTradeLines, StopSidesAndTheTablesLimit) {
  const struct {
    std::uint32_t flags;
    std::size_t lines;
  } sides[] = {{0x11, 2}, {0x10, 1}, {0x01, 1}, {0, 0}};
  for (const auto& row : sides) {
    std::vector<std::uint8_t> stop = Stop(9, row.flags, 100.5, 90.5);
    korvane::TPageItemSlot slot{};
    const double price = 95;
    const std::uint32_t one = 1;
    std::memcpy(slot.Item + 145, &price, 8);
    // The item holds its number of stop records at byte 165 and its price at 145; the price
    // reappears in each stop line checked. The slot only points at the stop bytes, so they must
    // outlive the call.
    std::memcpy(slot.Item + 165, &one, 4);
    slot.SubRecords = stop.data();
    std::vector<quoteboard::PositionLine> positions;
    std::vector<quoteboard::StopLine> stops;
    EXPECT_FALSE(quoteboard::BuildPositionLines(&slot, 1, positions, stops));
    ASSERT_EQ(stops.size(), row.lines) << row.flags;
    if (row.flags == 0x10) EXPECT_EQ(stops[0].price, 90.5);
    if (row.flags == 0x11) EXPECT_EQ(stops[1].side, 1);
    if (!stops.empty()) EXPECT_EQ(stops[0].positionPrice, 95);
  }
  // 200 positions of three stops each keep 128 lines of each kind.
  std::vector<std::vector<std::uint8_t>> records;
  std::vector<std::uint8_t> three;
  for (int i = 0; i < 3; ++i) {
    std::vector<std::uint8_t> s = Stop(std::uint32_t(i), 0x01, 1, 0);
    // Several stops of one position lie back to back in a single buffer, and all 200 slots below
    // point at this same one.
    three.insert(three.end(), s.begin(), s.end());
  }
  std::vector<korvane::TPageItemSlot> slots(200);
  const std::uint32_t count = 3;
  for (auto& slot : slots) {
    std::memcpy(slot.Item + 165, &count, 4);
    slot.SubRecords = three.data();
  }
  std::vector<quoteboard::PositionLine> positions;
  std::vector<quoteboard::StopLine> stops;
  // Returns true when lines were left out. The two limits count separately: stops reach 128 within
  // the 43rd position, yet positions go on to 128 of their own.
  EXPECT_TRUE(quoteboard::BuildPositionLines(slots.data(), 200, positions, stops));
  EXPECT_EQ(positions.size(), 128u);
  EXPECT_EQ(stops.size(), 128u);
  std::vector<korvane::TChartMark> marks(300);
  std::vector<quoteboard::ConditionLine> conditions;
  EXPECT_TRUE(quoteboard::BuildConditionLines(marks.data(), 300, conditions));
  EXPECT_EQ(conditions.size(), 128u);
}

}  // namespace
}  // namespace boardtest
