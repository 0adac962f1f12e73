// The trade lines on a daily chart painted into an image: the hit rows and
// their split between close lines, hints for lines out of the shown range,
// the labels' side, the quant chart; picking and dragging on the ClientLink
// and AutoOrder fakes (suspend, re-price, resume, spread operations, the
// cancel mode, alerts, positions), the records handed to AutoOrder, the
// lines' right-click menu, and the range statistics and zoom box.
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "BaseFrame.h"
#include "BoardFixture.h"
#include "ChartArea.h"
#include "ChartBars.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "ChartSkin.h"
#include "ChartSpiStubs.h"
#include "DrawToolsHolder.h"
#include "DrawToolsHolderTestAccess.h"
#include "FakeAutoOrder.h"
#include "FakeFuncPanels.h"
#include "HisTLineFrm.h"
#include "KLineContract.h"
#include "KLineControl.h"
#include "KLineControlTestAccess.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "TestForms.h"
#include "korvane/vorn/VCMenu.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace boardtest {
namespace {

namespace gfx = platform::gfx;
using korvane::CltHisQuoteData;
using quoteboard::ChartTextRecord;
using quoteboard::ConditionLine;
using quoteboard::KLineControl;
using quoteboard::PositionLine;
using quoteboard::QChartControl;
using quoteboard::StopLine;
using quoteboard::TradeLineTables;

// The price is normally taken from RowPrice, so the line lands on a known row. The default
// quantity of 2 is what the right-click test later expects the price dialog to open with.
ConditionLine Cond(std::int32_t no, double price, bool movable, std::int32_t qty = 2) {
  ConditionLine l;
  l.orderNo = no;
  l.price = price;
  l.quantity = qty;
  l.direction = 'B';
  l.movable = movable;
  return l;
}

// The user goes to byte 0 of the data block and the sign to byte 21, each at most 20 bytes with
// strncpy filling the rest with zeros. The direction is stored twice, as a field and in the last
// data byte. The block must keep this layout, because the record of a dragged position is checked
// at the same offsets.
PositionLine Pos(double price, std::uint32_t qty, char direction, const char* user, const char* sign, char kind) {
  PositionLine l;
  l.price = price;
  l.quantity = qty;
  l.direction = direction;
  std::strncpy(reinterpret_cast<char*>(l.data), user, 20);
  std::strncpy(reinterpret_cast<char*>(l.data + 21), sign, 20);
  l.data[quoteboard::kPositionDataSize - 1] = static_cast<std::uint8_t>(direction);
  l.kind = static_cast<std::uint8_t>(kind);
  return l;
}

// `position` is an index into the positions table of the same TradeLineTables, and -1 stands for
// no position there. Two stops with one order number and sides 0 and 1 are the two legs of one
// order, as in the dragged-stop test.
StopLine Stop(std::uint32_t no, double price, int side, int position, std::uint32_t qty, double positionPrice) {
  StopLine l;
  l.orderNo = no;
  l.price = price;
  l.side = side;
  l.positionIndex = position;
  l.quantity = qty;
  l.positionPrice = positionPrice;
  return l;
}

// Reads a field out of a packed request or record. The copy is needed because fields sit at
// unaligned offsets, such as a double at byte 4, which could not be read through a cast pointer.
// The caller makes sure that offset + sizeof(T) lies within the bytes, usually by asserting the
// size first.
template <class T>
T At(const std::string& bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// Drives a real chart control against fakes. A test builds a chart with Daily, hands it line
// tables with Lines, sends mouse or menu events, and then reads what the fakes recorded. Lines are
// placed by row rather than by price, so presses can be aimed exactly.
class TradeLinesTest : public BoardTest {
 protected:
  // The base fixture and Start come first, since the contracts, rights and settings below are put
  // into what they set up. cu_ is the contract a chart gets by default; spread_ has two legs and
  // switches the chart to the spread operations.
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5, 1);
    link_.AddContract("DCE|S|A|2305", 's');
    spread_ = link_.AddContract("DCE|S|A|2305|2309");
    link_.SetFunctionRights(2);
    // Alert lines are switched on for the whole fixture, because several tests expect alert rows
    // and labels.
    Settings([](korvane::TBaseQuoteCfg& b) { b.bShowPriceAlertLine = 1; });
    quoteboard::Context().autoOrder = autoOrder_.Api();
    // The hook captures this fixture and records each text the chart draws, with its rectangle. It
    // must be taken out in TearDown, or a later paint would write into a destroyed texts_.
    quoteboard::SetChartTextHook([this](const ChartTextRecord& r) { texts_.push_back(r); });
  }
  // The order matters: the hook goes first so nothing painted during the teardown is recorded, the
  // history window is freed before the charts, and the globals are put back last, because they
  // outlive the test and would leak into the next one.
  void TearDown() override {
    quoteboard::SetChartTextHook(nullptr);
    quoteboard::HisTLineFrm::Free();
    // The last painted image is kept only for a failed test, under the test's own name, so the
    // lines can be looked at afterwards.
    if (HasFailure() && target_)
      target_->SavePng(folder_ + "/../lines-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                       ".png");
    quoteboard::Context().autoOrder = nullptr;
    // The control is reached through its facade, so it has to be deleted before the facade is
    // given back to the factory.
    for (auto* c : charts_) {
      delete c->GetCtrl();
      factory_->FreeChartCtrl(c);
    }
    Pump();
    quoteboard::DrawToolsHolderTestAccess::Reset();
    quoteboard::Charts() = quoteboard::ChartGlobals{};
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
  }
  // A daily chart of `contract` holding n bars, with a last price (or none).
  KLineControl* Daily(int n, const korvane::TContractEntry* contract = nullptr, bool quant = false, int h = 400,
                      bool withLast = true) {
    // The facade is noted in charts_ at once, so TearDown releases it even when an assertion ends
    // the test early.
    auto* facade = static_cast<QChartControl*>(factory_->CreateChartCtrl(quant ? 1 : 0));
    charts_.push_back(facade);
    facade->SetSpi(&spi_);
    // A width of 660 leaves 600 pixels for the drawing pane and 60 beside it, a figure the zoom
    // box test relies on.
    facade->SetRect(0, 0, 660, static_cast<float>(h));
    facade->SetContract(contract ? contract : cu_, 'D', 1, 'K', false, true, false, 1);
    // The page key names the page that this contract and period subscribe to. It can be asked for
    // only after SetContract, and the pushed bars and snapshot must carry it to reach this chart.
    char key[21] = {};
    facade->GetPageKey(key);
    const std::vector<CltHisQuoteData> bars = CycleDailyBars(n, 20220101);
    korvane::TChartSnapshot snapshot{};
    // Value holds the raw bytes of a double and counts only with Set at 1. The price 68040 is the
    // reference price that later tests look for in requests and records. Without it the snapshot
    // stays zeroed.
    if (withLast) {
      const double last = 68040;
      snapshot.Last.Set = 1;
      std::memcpy(snapshot.Last.Value, &last, 8);
    }
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
      s->OnKLine(key, 0, false, bars.data(), static_cast<std::uint32_t>(bars.size()));
      s->OnKLineSnapshot(key, &snapshot);
    });
    Pump();
    KLineControl* chart = facade->chart();
    Paint(chart);
    return chart;
  }
  // Paints into a fresh image of the control's own size. texts_ is emptied first, so it describes
  // the latest paint alone, and pointers got from FindText before this call are no longer valid.
  void Paint(KLineControl* chart) {
    float w = 0, h = 0;
    chart->GetSize(w, h);
    target_ = gfx::RenderTarget::CreateImageTarget(static_cast<int>(w), static_cast<int>(h));
    target_->BeginDraw();
    texts_.clear();
    chart->PaintTo(target_.get(), true);
    target_->EndDraw();
  }
  // The value the chart reads at row y of the main pane.
  static double PriceAt(KLineControl* chart, int y) { return chart->Area(0)->YToValue(y, false); }
  // A price whose line the chart paints at row y.
  static double RowPrice(KLineControl* chart, int y) {
    const ChartArea& main = *chart->Area(0);
    // Halfway between two rows, a rounding error in either direction still truncates to row y. If
    // row 100 reads 68000 and row 101 reads 67990, the price 67995 maps to about 100.5 and so to
    // row 100. Where the mapping does not come back to y, the row's own value is used instead.
    const double between = (main.YToValue(y, false) + main.YToValue(y + 1, false)) / 2;
    return static_cast<int>(main.ValueToY(between, false)) == y ? between : main.YToValue(y, false);
  }
  // The middle row leaves room for the offsets the tests use, up to 110 rows up or down on a
  // 400-pixel chart.
  static int MidY(KLineControl* chart) {
    const D2D_RECT_F& r = chart->Area(0)->rcDraw;
    return static_cast<int>((r.top + r.bottom) / 2);
  }
  static int MidX(KLineControl* chart) {
    const D2D_RECT_F& r = chart->Area(0)->rcDraw;
    return static_cast<int>((r.left + r.right) / 2);
  }
  // Lines put on the chart, painted: the rows are built.
  void Lines(KLineControl* chart, TradeLineTables tables) {
    // The tables go straight into the chart, past the holder that normally supplies them. The
    // paint is what gives each line its row y and fills the hit rows, so pressing before it would
    // find nothing.
    quoteboard::KLineControlTestAccess::SetTradeLines(*chart, std::move(tables));
    Paint(chart);
  }
  // The operation names in the order they were sent. Tests compare the whole list, so an extra or
  // missing call fails as well as a wrong order.
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    for (const auto& c : link_.TableCalls()) out.push_back(c.op);
    return out;
  }
  const fakes::FakeClientLink::TableCall* Action(const std::string& op) const {
    // TableCalls is kept in a member so that the returned pointer outlives this function. The next
    // call of Action overwrites the copy, so a pointer from an earlier call must not be used after
    // it. The first call with the name is returned, or null.
    calls_ = link_.TableCalls();
    for (const auto& c : calls_)
      if (c.op == op) return &c;
    return nullptr;
  }
  const ChartTextRecord* FindText(const std::wstring& text) const {
    // The text must match completely, and the first match wins. In these tests a numbered text
    // shows up as # and its number, so two joined texts read like #1513#154.
    for (const auto& r : texts_)
      if (r.text == text) return &r;
    return nullptr;
  }
  // Changes a copy of the whole settings block and writes it back, so the settings a test does not
  // mention keep their values.
  void Settings(const std::function<void(korvane::TBaseQuoteCfg&)>& change) {
    korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
    change(block.Base);
    quoteboard::SetQuoteSettings(&block);
  }
  std::vector<unsigned> MenuIds(KLineControl* chart) const {
    std::vector<unsigned> ids;
    // Without a menu the list is empty, which then fails the comparison instead of crashing the
    // test.
    VCMenu* m = chart->mainMenu();
    for (unsigned i = 0; m && i < m->GetCount(); ++i) ids.push_back(m->GetMenuId(static_cast<int>(i)));
    return ids;
  }

  quoteboard::QuoteBoardFactory factoryObject_;
  // The tests go through the factory's interface, as the host program would, while the object
  // itself lives in the fixture.
  korvane::IQuoteBoardFactoryApi* factory_ = &factoryObject_;
  const korvane::TContractEntry* cu_ = nullptr;
  const korvane::TContractEntry* spread_ = nullptr;
  korvane::stubs::QChartSpiStub spi_;
  fakes::FakeAutoOrder autoOrder_;
  std::vector<QChartControl*> charts_;
  std::unique_ptr<gfx::RenderTarget> target_;
  std::vector<ChartTextRecord> texts_;
  // Storage behind the pointers that Action returns; mutable because Action is const.
  mutable std::vector<fakes::FakeClientLink::TableCall> calls_;
};

// ---- Painting and the hit rows --------------------------------------------------------------

TEST_F(TradeLinesTest, RowsBetweenTwoCloseLinesSplitNearTheMiddleTiesToTheEarlier) {
  KLineControl* chart = Daily(60);
  const int y = MidY(chart);
  // An odd and an even gap are needed. With 5 there is no middle row: row 2 is 2 and 3 away and
  // goes to the first line, row 3 goes to the second. With 4, row 2 is 2 away from both, the tie
  // that must go to the first.
  for (int gap : {5, 4}) {
    TradeLineTables t;
    t.conditions = {Cond(1, RowPrice(chart, y), true), Cond(2, RowPrice(chart, y + gap), true)};
    Lines(chart, t);
    const int y1 = chart->tradeLines().conditions[0].y, y2 = chart->tradeLines().conditions[1].y;
    // The rows are checked first, because the expectations below count distances from them and
    // would mislead if a price had landed one row off.
    ASSERT_EQ(y1, y);
    ASSERT_EQ(y2, y + gap);
    const auto& rows = chart->tradeRows();
    // Outside the pair nothing competes, so each line still owns the row 8 pixels beyond it.
    EXPECT_EQ(rows.Owner(quoteboard::kRowCondition, y1 - 8), 0) << gap;
    EXPECT_EQ(rows.Owner(quoteboard::kRowCondition, y2 + 8), 1) << gap;
    for (int r = y1; r <= y2; ++r) {
      // The nearer line owns the row; at equal distance the earlier one.
      const int expected = (r - y1) <= (y2 - r) ? 0 : 1;
      EXPECT_EQ(rows.Owner(quoteboard::kRowCondition, r), expected) << "gap " << gap << " row " << r - y1;
    }
    // The weight falls with the distance, from 9 on the line's own row to 7 two rows away. It is
    // what later decides between lines of different kinds on one row.
    EXPECT_EQ(rows.Weight(quoteboard::kRowCondition, y1), 9);
    EXPECT_EQ(rows.Weight(quoteboard::kRowCondition, y1 + 2), gap == 5 ? 7 : 7);
  }
}

// One line of each kind is put above the top of the pane. Each must set its own flag and its own
// hint, and none may claim a hit row, or a press near the edge would pick a line that is not
// visible.
TEST_F(TradeLinesTest, LinesOutsideTheShownRangeRaiseTheirHintsAndOwnNoRows) {
  KLineControl* chart = Daily(60);
  const D2D_RECT_F draw = chart->Area(0)->rcDraw;
  // 1000 above the value of the top row is out of range, and the stop and the condition order lie
  // higher still.
  const double above = PriceAt(chart, static_cast<int>(draw.top)) + 1000;
  TradeLineTables t;
  t.positions = {Pos(above, 3, 'B', "u1", "s1", 'T')};
  t.stops = {Stop(7, above + 50, 0, 0, 3, above)};
  t.conditions = {Cond(5, above + 80, true)};
  Lines(chart, t);
  EXPECT_TRUE(chart->positionsOutOfRange());
  EXPECT_TRUE(chart->stopsOutOfRange());
  EXPECT_TRUE(chart->conditionsOutOfRange());
  for (const wchar_t* hint : {L"#317", L"#318", L"#155"}) EXPECT_NE(FindText(hint), nullptr) << hint;
  // An owner of -1 means that no line holds the row. The scan covers the full height, since a line
  // clamped to the first or last row would otherwise go unnoticed.
  for (int r = 0; r < chart->tradeRows().rows; ++r)
    for (int kind : {quoteboard::kRowCondition, quoteboard::kRowPosition, quoteboard::kRowStop})
      ASSERT_EQ(chart->tradeRows().Owner(kind, r), -1) << kind << " " << r;
  EXPECT_EQ(FindText(L"#1513#154"), nullptr) << "no label for a line out of range";
}

// The hint of positions out of range stays clear of the cursor's figures
// column: off the value axis beside it, and right of the column where the
// column lies over the pane (no value axis). Its whole text is drawn there.
TEST_F(TradeLinesTest, TheOutOfRangeHintKeepsClearOfTheFiguresColumn) {
  const std::uint32_t ink = quoteboard::ChartColour(quoteboard::ChartRole::kLabelText);
  // Text is drawn with smoothed edges, so a pixel counts as ink when red, green and blue are each
  // within 40 of the label colour. The top byte is ignored.
  const auto near = [&](std::uint32_t px) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((px >> shift) & 0xFF) - int((ink >> shift) & 0xFF)) > 40) return false;
    return true;
  };
  // The hint's pixels in its row band from column x0 to the pane's right.
  const auto hintInk = [&](KLineControl* chart, const ChartTextRecord& hint, int x0) {
    const D2D_RECT_F& draw = chart->Area(0)->rcDraw;
    // Eighteen rows around the middle of the hint's rectangle hold the text line. Taking the start
    // column as a parameter allows two counts to be compared to see whether ink lies left of a
    // given column.
    const int mid = static_cast<int>((hint.rect.top + hint.rect.bottom) / 2);
    int n = 0;
    for (int y = mid - 9; y < mid + 9; ++y)
      for (int x = x0; x < static_cast<int>(draw.right); ++x) n += near(target_->ReadPixel(x, y)) ? 1 : 0;
    return n;
  };
  // The ink count of the hint drawn with the value axis. The pass without an axis compares against
  // it, so the pass with the axis has to run first.
  int alone = 0;
  for (bool axis : {true, false}) {
    SCOPED_TRACE(axis ? "value axis" : "no value axis");
    KLineControl* chart = Daily(60);
    quoteboard::KLineControlTestAccess::SetShowAxes(*chart, axis, true);
    chart->Layout();
    const D2D_RECT_F draw = chart->Area(0)->rcDraw;
    TradeLineTables t;
    t.positions = {Pos(PriceAt(chart, static_cast<int>(draw.top)) + 1000, 3, 'B', "u1", "s1", 'T')};
    Lines(chart, t);
    const ChartTextRecord* hint = FindText(L"#317");
    ASSERT_NE(hint, nullptr);
    const int left = static_cast<int>(draw.left);
    if (axis) {
      alone = hintInk(chart, *hint, left);
      ASSERT_GT(alone, 20) << "the hint is drawn";
      // The difference of the two counts is the ink in the first four columns of the pane, and it
      // must be zero.
      EXPECT_EQ(hintInk(chart, *hint, left) - hintInk(chart, *hint, left + 4), 0) << "nothing touches the axis";
      if (std::getenv("QUOTEBOARD_TEST_PICTURES")) target_->SavePng(folder_ + "/../lines-hint-axis.png");
      continue;
    }
    // The cursor shown: its figures column covers the pane's left edge.
    quoteboard::KLineControlTestAccess::SetCross(*chart, true, MidX(chart), MidY(chart));
    // The cross was set directly and not by a mouse move, so the bar it stands on is set here too.
    chart->Area(0)->axis()->cursorBar = chart->Area(0)->axis()->lastBar;
    Lines(chart, t);
    hint = FindText(L"#317");
    ASSERT_NE(hint, nullptr);
    const int column = left + static_cast<int>(quoteboard::kInfoPanelWidth);
    // If the column covered part of the hint, or the text were cut, fewer ink pixels would remain
    // right of the column than were counted with the axis.
    EXPECT_GE(hintInk(chart, *hint, column), alone) << "the whole hint right of the column";
    if (std::getenv("QUOTEBOARD_TEST_PICTURES")) target_->SavePng(folder_ + "/../lines-hint-column.png");
  }
}

// The side of the value axis decides both places: position labels fill the axis column, and the
// alert's label goes to the opposite edge of the pane so the two do not meet.
TEST_F(TradeLinesTest, LabelsSitOnTheValueAxisSideAndAlertsOnTheOther) {
  for (bool right : {true, false}) {
    // The setting is changed before the chart is made, so the chart is laid out with it from the
    // start.
    Settings([&](korvane::TBaseQuoteCfg& b) { b.cKlineYAxis = right ? 1 : 0; });
    KLineControl* chart = Daily(60);
    const int y = MidY(chart);
    // The alert lies 60 rows above the position, far enough for each to own its own rows.
    autoOrder_.SetPriceAlert(fakes::FakeAutoOrder::Alert("SHFE|F|CU|2309", {RowPrice(chart, y - 60)}, true));
    TradeLineTables t;
    t.positions = {Pos(RowPrice(chart, y), 3, 'B', "u1", "s1", 'T')};
    Lines(chart, t);
    const ChartArea& main = *chart->Area(0);
    const D2D_RECT_F column = right ? main.rcRightAxis : main.rcLeftAxis;
    const ChartTextRecord* label = FindText(L"#1513#154");
    ASSERT_NE(label, nullptr) << right;
    EXPECT_EQ(label->rect.left, column.left) << right;
    EXPECT_EQ(label->rect.right, column.right) << right;
    const ChartTextRecord* alert = FindText(L"#451");
    ASSERT_NE(alert, nullptr) << right;
    if (right) {
      // The alert's label is inset 10 pixels from the pane's edge; with the axis on the left the
      // same inset is measured from the right edge.
      EXPECT_EQ(alert->rect.left, main.rcPane.left + 10);
    } else {
      EXPECT_EQ(alert->rect.right, main.rcPane.right - 10);
    }
    EXPECT_TRUE(chart->tradeRows().AlertAt(y - 60)) << right;
  }
}

// A quant chart must still build the hit rows although it draws no labels, so the row's owner and
// the missing text are checked together.
TEST_F(TradeLinesTest, AQuantChartRebuildsTheRowsAndDrawsNothing) {
  KLineControl* chart = Daily(60, nullptr, true);
  const int y = MidY(chart);
  TradeLineTables t;
  t.positions = {Pos(RowPrice(chart, y), 3, 'B', "u1", "s1", 'T')};
  Lines(chart, t);
  // With an empty value range no price can be turned into a row, so there is nothing to check.
  if (chart->Area(0)->mainAxis.Empty()) GTEST_SKIP() << "the quant chart paints no range without its strategy";
  EXPECT_EQ(chart->tradeRows().Owner(quoteboard::kRowPosition, y), 0);
  EXPECT_EQ(FindText(L"#1513#154"), nullptr);
}

// The row tables must be sized from the control and not from a fixed height; otherwise a line low
// on a tall chart would be visible but could not be picked.
TEST_F(TradeLinesTest, RowsFollowTheControlsHeight) {
  // A line near the bottom of a 1,400-pixel chart is picked at row 1300.
  KLineControl* chart = Daily(60, nullptr, false, 1400);
  ASSERT_EQ(chart->tradeRows().rows, 1400);
  const int y = 1300;
  // The row has to lie inside the main pane, or the press would miss the line for a reason this
  // test is not about.
  ASSERT_LT(y, chart->Area(0)->rcDraw.bottom);
  TradeLineTables t;
  t.conditions = {Cond(11, RowPrice(chart, y), true)};
  Lines(chart, t);
  ASSERT_EQ(chart->tradeLines().conditions[0].y, y);
  chart->OnMouseDown(1, MidX(chart), y);
  EXPECT_EQ(chart->dragConditionId(), 11u);
  // The order is suspended on the press itself, before any movement. Nothing else has been sent,
  // because the button is not released here.
  EXPECT_EQ(Actions(), std::vector<std::string>{"SuspendOrder"});
}

// While a stop is dragged, a connector runs in the value axis from the position at y to the
// dragged row. The other leg of the same order gets its own connector 20 pixels to the left, so
// that the two can be told apart.
TEST_F(TradeLinesTest, ADraggedStopLineJoinsBothStopsToItsPosition) {
  Settings([](korvane::TBaseQuoteCfg& b) { b.cKlineYAxis = 1; });
  KLineControl* chart = Daily(60);
  const int y = MidY(chart);
  // The alert at y - 100 and the condition order at y + 110 lie outside the stretches of rows
  // sampled below, so their own drawing cannot be counted as a connector.
  autoOrder_.SetPriceAlert(fakes::FakeAutoOrder::Alert("SHFE|F|CU|2309", {RowPrice(chart, y - 100)}, true));
  TradeLineTables t;
  t.positions = {Pos(RowPrice(chart, y), 2, 'B', "u1", "s1", 'T')};
  t.stops = {Stop(31, RowPrice(chart, y + 60), 0, 0, 2, RowPrice(chart, y)),
             Stop(31, RowPrice(chart, y - 60), 1, 0, 2, RowPrice(chart, y))};
  t.conditions = {Cond(5, RowPrice(chart, y + 110), true)};
  Lines(chart, t);
  chart->OnMouseDown(1, MidX(chart), y + 60);
  ASSERT_TRUE(chart->draggingStop());
  chart->OnMouseMove(1, MidX(chart), y + 90);
  // The move changes only the chart's state as far as this image is concerned; the pixels below
  // are read from target_, which needs a new paint.
  Paint(chart);
  if (std::getenv("QUOTEBOARD_TEST_PICTURES")) target_->SavePng(folder_ + "/../lines-dragged-stop.png");
  const D2D_RECT_F axis = chart->Area(0)->rcRightAxis;
  const int xm = static_cast<int>((axis.left + axis.right) / 2);
  const std::uint32_t cross = quoteboard::ChartColour(quoteboard::ChartRole::kCrossLine);
  // A dash-dot line: some pixels of each stretch carry its colour.
  const auto drawn = [&](int x, int from, int to) {
    // Only exact matches with the cross-line colour are counted. A stretch of 50 or more rows must
    // give more than 10, which leaves room for the gaps of the pattern.
    int hits = 0;
    for (int r = from; r < to; ++r) hits += (target_->ReadPixel(x, r) & 0xFFFFFF) == cross;
    return hits;
  };
  EXPECT_GT(drawn(xm, y + 30, y + 85), 10) << "the dragged stop to its position";
  EXPECT_GT(drawn(xm - 20, y - 55, y - 5), 10) << "the other stop, 20 pixels to the left";
  // Nothing may be drawn another 20 pixels to the left, which shows that the two connectors are
  // the whole picture.
  EXPECT_EQ(drawn(xm - 40, y - 55, y - 5), 0);
  chart->OnMouseUp(1, MidX(chart), y + 90);
}

// ---- Picking and dragging -------------------------------------------------------------------

TEST_F(TradeLinesTest, APressPicksTheNearerLineAndEqualWeightsGoByKind) {
  // Each case says which kinds share one row and which of them the press must pick. From case to
  // case the strongest kind is taken away, so the full order is tested one step at a time.
  struct Case {
    const char* name;
    bool alert, condition, stop, position;
    int pressOffset;  // from the row the lines share
    const char* picked;
  };
  // Lines of two kinds 3 pixels apart: the press one pixel from the second
  // picks it; lines on one row: alert, movable condition order, stop, position.
  const Case cases[] = {
      {"all on one row: the alert", true, true, true, true, 0, "alert"},
      {"condition, stop, position", false, true, true, true, 0, "condition"},
      {"stop, position", false, false, true, true, 0, "stop"},
      {"position alone", false, false, false, true, 0, "position"},
  };
  for (const Case& c : cases) {
    KLineControl* chart = Daily(60);
    const int y = MidY(chart);
    const double price = RowPrice(chart, y);
    // The alert lives in the fake AutoOrder, not in the chart, and would carry over from the
    // previous case. An empty price list is therefore set when the case has no alert.
    autoOrder_.SetPriceAlert(fakes::FakeAutoOrder::Alert("SHFE|F|CU|2309", c.alert ? std::vector<double>{price}
                                                                                    : std::vector<double>{},
                                                         true));
    TradeLineTables t;
    if (c.position) t.positions = {Pos(price, 1, 'B', "u", "s", 'T')};
    if (c.stop) t.stops = {Stop(8, price, 0, 0, 1, price)};
    if (c.condition) t.conditions = {Cond(9, price, true)};
    Lines(chart, t);
    link_.ClearTableCalls();
    chart->OnMouseDown(1, MidX(chart), y + c.pressOffset);
    // The first state that is set gives the name, tested in the same order of precedence as the
    // cases.
    const std::string picked = chart->alertRowHit()           ? "alert"
                               : chart->dragConditionId() != 0 ? "condition"
                               : chart->draggingStop()         ? "stop"
                               : chart->draggingPosition()     ? "position"
                                                               : "none";
    EXPECT_EQ(picked, c.picked) << c.name;
    // Releasing on the starting row ends the drag before the next case builds its chart.
    chart->OnMouseUp(1, MidX(chart), y);
  }
  // Different kinds 3 pixels apart: the nearer one.
  KLineControl* chart = Daily(60);
  // Now the lines lie on different rows: the press at y + 2 is two rows from the condition order
  // and one from the stop. The heavier weight must win over the order of kinds. The last case left
  // an empty alert list, so no alert takes part.
  const int y = MidY(chart);
  TradeLineTables t;
  t.conditions = {Cond(9, RowPrice(chart, y), true)};
  t.stops = {Stop(8, RowPrice(chart, y + 3), 0, 0, 1, PriceAt(chart, y))};
  Lines(chart, t);
  chart->OnMouseDown(1, MidX(chart), y + 2);
  EXPECT_TRUE(chart->draggingStop());
  EXPECT_EQ(chart->dragConditionId(), 0u);
}

// A drag has three parts: the press suspends the order so it cannot trigger meanwhile, the release
// sends the new price, and the resume follows last. If the resume were left out on some path, the
// order would stay suspended.
TEST_F(TradeLinesTest, AConditionOrderDragSuspendsReprizesAndResumes) {
  KLineControl* chart = Daily(60);
  // The extra pane is needed for the second half, where the line is dropped outside the main pane.
  // The paint after it lays both panes out before any row is measured.
  chart->AddArea(false, true);
  Paint(chart);
  const int y = MidY(chart);
  TradeLineTables t;
  t.conditions = {Cond(41, RowPrice(chart, y), true, 3)};
  Lines(chart, t);
  const int x = MidX(chart);
  // Dragged 20 rows down and released in the main pane: a new price.
  link_.ClearTableCalls();
  chart->OnMouseDown(1, x, y);
  chart->OnMouseMove(1, x, y + 20);
  EXPECT_EQ(chart->dragLineY(), y + 20);
  chart->OnMouseUp(1, x, y + 20);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"SuspendOrder", "Req6800", "ResumeOrder"}));
  const auto* req = Action("Req6800");
  ASSERT_NE(req, nullptr);
  // The request carries the order number at byte 0, the new price at 4, the last price at 12 and
  // the quantity at 20. The price is the value of the row where the button was released.
  EXPECT_EQ(At<std::uint32_t>(req->bytes, 0), 41u);
  EXPECT_DOUBLE_EQ(At<double>(req->bytes, 4), PriceAt(chart, y + 20));
  EXPECT_DOUBLE_EQ(At<double>(req->bytes, 12), 68040) << "the last price is the reference";
  EXPECT_EQ(At<std::int32_t>(req->bytes, 20), 3);
  EXPECT_EQ(autoOrder_.Calls().back(), "EndLineDrawing");
  EXPECT_EQ(chart->dragConditionId(), 0u);
  // Released over the sub-pane: only resumed.
  link_.ClearTableCalls();
  // A row in the sub-pane has no price on the main scale, so the drag line disappears (row 0) and
  // the release sends no new price. The resume must still come.
  const D2D_RECT_F sub = chart->Area(1)->rcDraw;
  const int subY = static_cast<int>((sub.top + sub.bottom) / 2);
  chart->OnMouseDown(1, x, y);
  chart->OnMouseMove(1, x, subY);
  EXPECT_EQ(chart->dragLineY(), 0);
  chart->OnMouseUp(1, x, subY);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"SuspendOrder", "ResumeOrder"}));
}

// The press must copy the order number and quantity. If the drag kept an index or pointer into the
// tables, the refill would leave it pointing at nothing and order 61 would stay suspended.
TEST_F(TradeLinesTest, ALineRefilledDuringItsDragIsStillResumed) {
  // The holder hands the chart new tables whenever ClientLink pushes them;
  // a stop dragged meanwhile keeps its order and quantity.
  KLineControl* chart = Daily(60);
  const int y = MidY(chart);
  TradeLineTables t;
  t.positions = {Pos(RowPrice(chart, y + 40), 4, 'B', "u", "s", 'T')};
  t.stops = {Stop(61, RowPrice(chart, y), 0, 0, 4, RowPrice(chart, y + 40))};
  Lines(chart, t);
  link_.ClearTableCalls();
  chart->OnMouseDown(1, MidX(chart), y);
  ASSERT_TRUE(chart->draggingStop());
  chart->OnMouseMove(1, MidX(chart), y - 10);
  // Empty tables are the hardest refill, since the dragged stop is gone from them. The paint then
  // rebuilds the hit rows without it while the button is still down.
  quoteboard::KLineControlTestAccess::SetTradeLines(*chart, TradeLineTables{});
  Paint(chart);
  chart->OnMouseUp(1, MidX(chart), y - 10);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"SuspendOrder", "Req6800", "ResumeOrder"}));
  const auto* req = Action("Req6800");
  ASSERT_NE(req, nullptr);
  EXPECT_EQ(At<std::uint32_t>(req->bytes, 0), 61u);
  EXPECT_EQ(At<std::int32_t>(req->bytes, 20), 4);
  // The resume is checked by its order number too, since a matching list of names would not show
  // that it was sent for another order.
  EXPECT_EQ(At<std::uint32_t>(Action("ResumeOrder")->bytes, 0), 61u);
}

// The request needs a reference price. Without one the user gets a message box and no new price is
// sent, but the order suspended by the press is still released.
TEST_F(TradeLinesTest, WithoutALastPriceOrCloseTheOrderOnlyResumes) {
  KLineControl* chart = Daily(60, nullptr, false, 400, false);
  const int y = MidY(chart);
  TradeLineTables t;
  t.conditions = {Cond(41, RowPrice(chart, y), true)};
  Lines(chart, t);
  link_.ClearTableCalls();
  chart->OnMouseDown(1, MidX(chart), y);
  chart->OnMouseMove(1, MidX(chart), y + 20);
  chart->OnMouseUp(1, MidX(chart), y + 20);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"SuspendOrder", "ResumeOrder"}));
  EXPECT_EQ(panels_.BoxTexts(), std::vector<std::wstring>{L"#297"});
}

// A spread has its own three operations for suspend, new price and resume. The sequence is the
// same as for a single contract, but the record layouts differ and are checked separately.
TEST_F(TradeLinesTest, ASpreadChartDragsEveryOrderWithTheSpreadOperations) {
  KLineControl* chart = Daily(60, spread_);
  // Confirms that the contract really made this a spread chart; otherwise the test would exercise
  // the ordinary path.
  ASSERT_TRUE(chart->axis().IsSpread());
  const int y = MidY(chart);
  TradeLineTables t;
  t.conditions = {Cond(77, RowPrice(chart, y), false, 4)};  // not movable: a spread drags it anyway
  Lines(chart, t);
  link_.ClearTableCalls();
  chart->OnMouseDown(1, MidX(chart), y);
  chart->OnMouseMove(1, MidX(chart), y - 15);
  chart->OnMouseUp(1, MidX(chart), y - 15);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"SpreadOrderOp6258", "SpreadOrderOp625C", "SpreadOrderOp625A"}));
  const auto* suspend = Action("SpreadOrderOp6258");
  ASSERT_NE(suspend, nullptr);
  // The suspend and resume records keep the order number at byte 21, after 21 zero bytes, and not
  // at the start as in the price record.
  ASSERT_EQ(suspend->bytes.size(), 25u);
  EXPECT_EQ(At<std::uint32_t>(suspend->bytes, 21), 77u);
  EXPECT_EQ(suspend->bytes.substr(0, 21), std::string(21, '\0'));
  const auto* price = Action("SpreadOrderOp625C");
  ASSERT_NE(price, nullptr);
  // The spread's price record holds the order number, the price at 4 and the quantity right after
  // it at 12. Unlike the ordinary request it has no last price in between.
  EXPECT_EQ(At<std::uint32_t>(price->bytes, 0), 77u);
  EXPECT_DOUBLE_EQ(At<double>(price->bytes, 4), PriceAt(chart, y - 15));
  EXPECT_EQ(At<std::int32_t>(price->bytes, 12), 4);
  EXPECT_EQ(At<std::uint32_t>(Action("SpreadOrderOp625A")->bytes, 21), 77u);
}

// In this mode a press on a line sends a single cancel, with no suspend before it and no resume
// after it. The loop covers both order kinds, which differ in the operation but both start with
// the order number.
TEST_F(TradeLinesTest, TheCancelModeCancelsAtOnceAndAClickElsewhereEndsIt) {
  for (bool spread : {false, true}) {
    KLineControl* chart = Daily(60, spread ? spread_ : nullptr);
    const int y = MidY(chart);
    TradeLineTables t;
    t.conditions = {Cond(55, RowPrice(chart, y), true)};
    Lines(chart, t);
    ASSERT_TRUE(chart->facade()->SetTradeLineMode("D", ""));
    link_.ClearTableCalls();
    // The press is one row off the line, so the usual tolerance applies in this mode as well.
    chart->OnMouseDown(1, MidX(chart), y + 1);
    chart->OnMouseUp(1, MidX(chart), y + 1);
    EXPECT_EQ(Actions(), std::vector<std::string>{spread ? "CancelSpreadOrder" : "CancelOrder"}) << spread;
    EXPECT_EQ(At<std::uint32_t>(link_.TableCalls()[0].bytes, 0), 55u);
    EXPECT_EQ(chart->tradeLineMode(), 2) << "the mode stays for the next order";
    // The count is taken so that the press on an empty row is shown to make exactly one further
    // call, the one telling AutoOrder that line drawing has ended.
    const std::size_t before = autoOrder_.Calls().size();
    chart->OnMouseDown(1, MidX(chart), y + 60);
    EXPECT_EQ(chart->tradeLineMode(), 0);
    EXPECT_EQ(autoOrder_.Calls().size(), before + 1);
    EXPECT_EQ(autoOrder_.Calls().back(), "EndLineDrawing");
  }
}

// Alerts are not ClientLink orders, so the drag goes to AutoOrder and there is no suspend or
// resume. The press is 3 rows off the line on purpose: there the row's value differs from the
// alert's price, and the price to move from must be the alert's.
TEST_F(TradeLinesTest, AnAlertDragMovesItFromTheRowsAlertPrice) {
  KLineControl* chart = Daily(60);
  const int y = MidY(chart);
  const double price = RowPrice(chart, y);
  autoOrder_.SetPriceAlert(fakes::FakeAutoOrder::Alert("SHFE|F|CU|2309", {price}, false));
  Paint(chart);
  ASSERT_TRUE(chart->tradeRows().AlertAt(y + 3));
  chart->OnMouseDown(1, MidX(chart), y + 3);
  EXPECT_TRUE(chart->alertRowHit());
  EXPECT_DOUBLE_EQ(chart->alertPrice(), price) << "the alert's own price, not the row's";
  chart->OnMouseMove(1, MidX(chart), y + 30);
  chart->OnMouseUp(1, MidX(chart), y + 30);
  const auto calls = autoOrder_.AlertCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, "MovePriceAlert");
  EXPECT_EQ(calls[0].contract, "SHFE|F|CU|2309");
  // The old price, the price of the release row and the last price, in that order. The vectors are
  // compared exactly, so the old price must be handed back unchanged, without rounding.
  EXPECT_EQ(calls[0].prices, (std::vector<double>{price, PriceAt(chart, y + 30), 68040}));
  EXPECT_FALSE(chart->alertRowHit());
}

// AutoOrder is taken away after the chart was built, so the chart has to look at the context at
// the time of use. The line table is filled and still the press must do nothing, not even suspend.
TEST_F(TradeLinesTest, WithoutAutoOrderNothingIsPickedOrDrawn) {
  KLineControl* chart = Daily(60);
  const int y = MidY(chart);
  quoteboard::Context().autoOrder = nullptr;
  TradeLineTables t;
  t.conditions = {Cond(41, RowPrice(chart, y), true)};
  Lines(chart, t);
  link_.ClearTableCalls();
  chart->OnMouseDown(1, MidX(chart), y);
  chart->OnMouseUp(1, MidX(chart), y);
  EXPECT_TRUE(Actions().empty());
  EXPECT_EQ(chart->dragConditionId(), 0u);
}

// The menu's reach is narrower than that of a left press, which picks an alert 3 rows away. Rows
// farther than 2 from a line must keep the main menu reachable.
TEST_F(TradeLinesTest, ARightClickFindsALineTwoRowsAwayNotThree) {
  KLineControl* chart = Daily(60);
  const int y = MidY(chart);
  TradeLineTables t;
  t.conditions = {Cond(41, RowPrice(chart, y), true)};
  // The stop has no position, hence the index -1. It lies 80 rows below the condition order, so
  // the two menus cannot be confused.
  t.stops = {Stop(9, RowPrice(chart, y + 80), 0, -1, 1, PriceAt(chart, y + 100))};
  Lines(chart, t);
  const int x = MidX(chart);
  const struct {
    int y;
    std::vector<unsigned> ids;
  } cases[] = {{y - 2, {250, 252}}, {y + 82, {251, 253}}};
  // Condition orders offer commands 250 and 252, stops 251 and 253. The first of each pair cancels
  // and the second opens the price dialog.
  for (const auto& c : cases) {
    chart->OnRightButton(x, c.y);
    EXPECT_EQ(MenuIds(chart), c.ids) << c.y - y;
  }
  chart->OnRightButton(x, y - 3);
  const std::vector<unsigned> ids = MenuIds(chart);
  EXPECT_GT(ids.size(), 2u) << "three rows away: the main menu";
  // Command 250 cancels the line of the clicked row; 252 opens its price dialog.
  chart->OnRightButton(x, y - 2);
  link_.ClearTableCalls();
  // The command carries no line with it; it works on the one found by the latest right click,
  // which is why a click comes before each command.
  chart->OnMenuCommand(0, 250);
  EXPECT_EQ(Actions(), std::vector<std::string>{"CancelOrder"});
  chart->OnRightButton(x, y + 1);
  // The dialog is offered before the command runs, since the command opens it and takes its answer
  // in the same call.
  fakes::FakeModifyPrice* dialog = panels_.OfferModifyPrice();
  dialog->typedPrice = 68100;
  dialog->typedQuantity = 5;
  link_.ClearTableCalls();
  chart->OnMenuCommand(0, 252);
  EXPECT_EQ(dialog->shown, 1);
  // The dialog starts with the line's current price and with the quantity of 2 from Cond. The
  // request must then carry the typed 68100 and 5.
  EXPECT_DOUBLE_EQ(dialog->price, RowPrice(chart, y));
  EXPECT_EQ(dialog->quantity, 2);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"SuspendOrder", "Req6800", "ResumeOrder"}));
  EXPECT_DOUBLE_EQ(At<double>(Action("Req6800")->bytes, 4), 68100);
  EXPECT_EQ(At<std::int32_t>(Action("Req6800")->bytes, 20), 5);
  // A stop line's dialog left unconfirmed only resumes.
  chart->OnRightButton(x, y + 80);
  dialog = panels_.OfferModifyPrice();
  // The order is suspended before the dialog is answered, so a dialog that is not confirmed has to
  // resume it, though without a new price.
  dialog->confirm = false;
  link_.ClearTableCalls();
  chart->OnMenuCommand(0, 253);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"SuspendOrder", "ResumeOrder"}));
  EXPECT_FALSE(chart->draggingStop());
}

// ---- The records handed to AutoOrder --------------------------------------------------------

TEST_F(TradeLinesTest, TheLineOrderRecordCountsOnlyThatUsersPositions) {
  KLineControl* chart = Daily(60);
  const int y = MidY(chart);
  TradeLineTables t;
  // The first four rows belong to user ab with sign cd, one for each pair of direction and kind.
  // The fifth differs in the sign and the sixth in the user. The quantities are all different, so
  // a swapped slot or a row counted by mistake shows up in the number.
  t.positions = {Pos(68000, 2, 'B', "ab", "cd", 'T'), Pos(68000, 3, 'S', "ab", "cd", 'T'),
                 Pos(68000, 5, 'B', "ab", "cd", 'B'), Pos(68000, 7, 'S', "ab", "cd", 'B'),
                 Pos(68000, 11, 'B', "ab", "other", 'T'), Pos(68000, 13, 'B', "zz", "cd", 'B')};
  Lines(chart, t);
  // The user and sign for the record come from this parameter string, which is why the positions
  // above are filtered by exactly these two names.
  ASSERT_TRUE(chart->facade()->SetTradeLineMode("B", "user=ab;sign=cd"));
  chart->OnMouseMove(0, MidX(chart), y);
  chart->OnMouseDown(1, MidX(chart), y);
  const auto records = autoOrder_.Records();
  ASSERT_EQ(records.size(), 1u);
  const std::string& r = records[0].bytes;
  // The size is asserted before the fields are read, since the reads below go up to byte 196.
  ASSERT_EQ(r.size(), 200u);
  EXPECT_EQ(records[0].kind, 0);
  EXPECT_EQ(std::string(r.c_str()), "SHFE|F|CU|2309");
  EXPECT_DOUBLE_EQ(At<double>(r, 104), PriceAt(chart, y));
  EXPECT_DOUBLE_EQ(At<double>(r, 112), 68040);
  EXPECT_EQ(std::string(r.c_str() + 136), "ab");
  EXPECT_EQ(std::string(r.c_str() + 157), "cd");
  // Four counts from byte 180: direction B then S of kind T, followed by B then S of kind B. With
  // the table above they are 2, 3, 5 and 7; adding the fifth row would turn the first into 13.
  EXPECT_EQ(At<std::int32_t>(r, 180), 2);
  EXPECT_EQ(At<std::int32_t>(r, 184), 3);
  EXPECT_EQ(At<std::int32_t>(r, 188), 5);
  EXPECT_EQ(At<std::int32_t>(r, 192), 7);
  EXPECT_EQ(chart->tradeLineMode(), 1) << "the mode stays";
  EXPECT_EQ(autoOrder_.Calls().back(), "EndLineDrawing");
}

// Dragging a position changes no order, so what comes out is a record for AutoOrder made from the
// position's own data and three prices: the row of the release, the last price and the position's
// price.
TEST_F(TradeLinesTest, ADraggedPositionLineHandsAutoOrderItsRecord) {
  KLineControl* chart = Daily(60);
  const int y = MidY(chart);
  TradeLineTables t;
  t.positions = {Pos(RowPrice(chart, y), 6, 'S', "ab", "cd", 'B')};
  Lines(chart, t);
  chart->OnMouseDown(1, MidX(chart), y);
  ASSERT_TRUE(chart->draggingPosition());
  chart->OnMouseMove(1, MidX(chart), y + 25);
  chart->OnMouseUp(1, MidX(chart), y + 25);
  const auto records = autoOrder_.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].op, "LineOrderOp");
  const std::string& r = records[0].bytes;
  ASSERT_EQ(r.size(), 180u);
  EXPECT_EQ(std::string(r.c_str()), "ab");
  EXPECT_EQ(std::string(r.c_str() + 21), "cd");
  // Bytes 0 to 143 match the data block built by Pos, with the direction at its end, and the kind
  // follows at 144.
  EXPECT_EQ(r[143], 'S');
  EXPECT_EQ(r[144], 'B');
  EXPECT_DOUBLE_EQ(At<double>(r, 152), PriceAt(chart, y + 25));
  EXPECT_DOUBLE_EQ(At<double>(r, 160), 68040);
  EXPECT_DOUBLE_EQ(At<double>(r, 168), RowPrice(chart, y));
  EXPECT_EQ(At<std::uint32_t>(r, 176), 6u);
}

// ---- Range statistics and the zoom box ------------------------------------------------------

TEST_F(TradeLinesTest, AZoomBoxPicksTheWidestLevelThatFitsAndShowsItsFirstBar) {
  // The 400 bars are more than the view holds, so there is room to scroll back to the selection.
  KLineControl* chart = Daily(400);
  quoteboard::BarAxis& axis = chart->axis();
  const D2D_RECT_F draw = chart->Area(0)->rcDraw;
  const int available = static_cast<int>(draw.right - draw.left) - axis.RightGap();
  ASSERT_EQ(available, 600 - axis.RightGap());
  // The selection starts 20 bars before the newest and covers ten bars, so it does not reach the
  // right edge and the zoom has to scroll as well.
  const int first = axis.lastBar - 20;
  const auto xOf = [&](int bar) {
    return static_cast<int>(draw.left) + axis.BarsToPixels(bar - axis.firstBar) + 1;
  };
  // Ten bars: the widest bar width not above available / 10.
  int expected = 1;
  // Goes from the widest level down and stops at the first that fits, the rule the command must
  // follow. Level 1 is the floor if none fits.
  for (int level = 23; level >= 1; --level)
    if (quoteboard::BarWidthAt(level).width <= available / 10) {
      expected = level;
      break;
    }
  quoteboard::KLineControlTestAccess::SetRange(*chart, xOf(first), xOf(first + 9), true, false);
  chart->OnMenuCommand(0, 237);
  EXPECT_EQ(axis.zoomLevel, expected);
  if (available == 600) {
    // 600 / 10 gives 60 pixels a bar. Level 20 with 53 is the last one below that.
    EXPECT_EQ(axis.zoomLevel, 20) << "53 pixels, the widest up to 60";
  }
  // The first selected bar becomes the first shown: the view moves
  // back by the bars right of it less the ten that fit (600 / 53 = 11).
  if (available == 600) {
    // With 20 bars right of the first selected one and 11 that fit, the offset is 20 - 11 + 1 =
    // 10. The newest shown bar is then first + 10, which makes exactly 11 bars starting at the
    // selected one.
    EXPECT_EQ(chart->facade()->GetScrollOffset(), (axis.lastBar - first) - 11 + 1);
  }

  // A box wider than level 1 allows keeps the level and only scrolls.
  chart->facade()->SetZoomLevel(0);
  // Back at the narrowest level with the newest bar in view. The paint brings firstBar and lastBar
  // up to date before they are used for the box.
  chart->facade()->SetScrollOffset(0);
  Paint(chart);
  const int from = axis.firstBar, to = axis.lastBar;
  quoteboard::KLineControlTestAccess::SetRange(*chart, xOf(from), xOf(to), true, false);
  chart->OnMenuCommand(0, 237);
  EXPECT_EQ(axis.zoomLevel, 0);
}

// The statistics are checked three ways: as computed values, as bytes of the record handed to the
// dialog, and through the menu command with a dialog that changes the range while it is open.
TEST_F(TradeLinesTest, RangeStatisticsOfTheBarsShownInTheDialog) {
  KLineControl* chart = Daily(120);
  quoteboard::BarAxis& axis = chart->axis();
  // Begins left of the view: from the first visible bar.
  ASSERT_TRUE(chart->ComputeRangeStat(axis.firstBar - 5, axis.firstBar + 8));
  const auto& s = chart->rangeStat();
  // The lower bound is moved from firstBar - 5 up to firstBar. Both ends are included, so 0 to 8
  // makes 9 bars, and with a volume of 10 each the sum is 90.
  EXPECT_EQ(s.lo, axis.firstBar);
  EXPECT_EQ(s.hi, axis.firstBar + 8);
  EXPECT_EQ(s.count, 9);
  EXPECT_EQ(s.rising, 9);
  EXPECT_EQ(s.volume, 90u);
  EXPECT_EQ(s.rising + s.falling + s.flat, 9);
  korvane::IntervalStatRecord record{};
  chart->FillIntervalRecord(record);
  // The record is read as raw bytes so that the offsets themselves are pinned down; reading the
  // members would still pass if the layout shifted.
  std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
  EXPECT_EQ(At<std::int32_t>(bytes, 1462), axis.firstBar);
  EXPECT_EQ(At<std::int32_t>(bytes, 1466), axis.firstBar + 8);
  EXPECT_EQ(At<std::int32_t>(bytes, 1470), 9);
  // The range comes first at 1462, then the bar count, then the first and last bar in view at 1474
  // and 1478, which the dialog needs besides the chosen range.
  EXPECT_EQ(At<std::int32_t>(bytes, 1474), axis.firstBar);
  EXPECT_EQ(At<std::int32_t>(bytes, 1478), axis.lastBar);
  EXPECT_EQ(At<std::int32_t>(bytes, 1482), 9);
  EXPECT_EQ(At<std::int32_t>(bytes, 1490), 0);
  EXPECT_EQ(At<std::uint64_t>(bytes, 824), 90u);

  // Through the menu: the dialog titled with the name and text 309, its
  // callback recomputing for the range chosen there.
  fakes::FakeIntervalStatistics* dialog = panels_.OfferIntervalStatistics();
  // Runs while the dialog is open and picks two bars. The menu selection below covers ten, so a
  // final count of 2 proves that the record was recomputed and not left from the opening.
  dialog->whileShown = [&](fakes::FakeIntervalStatistics& d) {
    d.Choose(axis.firstBar + 1, axis.firstBar + 2);
  };
  const D2D_RECT_F draw = chart->Area(0)->rcDraw;
  const auto xOf = [&](int bar) { return static_cast<int>(draw.left) + axis.BarsToPixels(bar - axis.firstBar) + 1; };
  quoteboard::KLineControlTestAccess::SetRange(*chart, xOf(axis.firstBar + 3), xOf(axis.firstBar + 12), false, true);
  chart->OnMenuCommand(0, 238);
  EXPECT_EQ(dialog->shown, 1);
  EXPECT_NE(dialog->title.find(L"#309"), std::wstring::npos) << std::string(dialog->title.begin(), dialog->title.end());
  EXPECT_EQ(dialog->record.Count, 2) << "rewritten by the dialog's range";
  // The selection is dropped once the dialog has closed, so the next drag starts a new range.
  EXPECT_FALSE(chart->rangeDone());
}

TEST_F(TradeLinesTest, TickRangesAreFlatAndRangesWithoutVolumeOrOpenHaveNoRatios) {
  // Built by hand and not with Daily, because the period is T and the bars are altered before they
  // are pushed.
  auto* facade = static_cast<QChartControl*>(factory_->CreateChartCtrl(0));
  charts_.push_back(facade);
  facade->SetSpi(&spi_);
  facade->SetRect(0, 0, 660, 400);
  facade->SetContract(cu_, 'T', 1, 'K', false, true, false, 1);
  char key[21] = {};
  facade->GetPageKey(key);
  std::vector<CltHisQuoteData> bars = CycleDailyBars(30, 20220101);
  for (auto& b : bars) {
    // Volume and open are the divisors of the average and the ratios, so zeros here would give NaN
    // or infinity if they were not caught.
    b.Qty = 0;
    b.Open = 0;
  }
  bars[10].High = 99999;  // ignored by a tick range: closes only
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
    s->OnKLine(key, 0, false, bars.data(), static_cast<std::uint32_t>(bars.size()));
  });
  Pump();
  KLineControl* chart = facade->chart();
  Paint(chart);
  const auto& axis = chart->axis();
  // The remaining checks need bars in view; without them the test is skipped and not failed.
  if (!chart->ComputeRangeStat(axis.firstBar, axis.firstBar + 12)) GTEST_SKIP() << "no bars shown";
  const auto& s = chart->rangeStat();
  EXPECT_EQ(s.periodKind, 'T');
  EXPECT_EQ(s.flat, s.count);
  EXPECT_EQ(s.rising + s.falling, 0);
  EXPECT_LT(s.high, 99999);
  EXPECT_EQ(s.average, 0) << "no volume: no average, never NaN";
  EXPECT_EQ(s.changeRatio, 0) << "an open of 0: no ratio, never infinite";
  EXPECT_EQ(s.amplitudeRatio, 0);
}

// ---- The history time-sharing window -------------------------------------------------------

std::int32_t AddDays(std::int32_t date, int days) {
  // Dates are numbers like 20230531. The day count is added to the day of the month and mktime
  // carries it over: 31 + 1 becomes 1 June. Noon keeps an hour's shift of daylight saving time
  // from changing the date. Negative counts work the same way.
  std::tm t{};
  t.tm_year = date / 10000 - 1900;
  t.tm_mon = date / 100 % 100 - 1;
  t.tm_mday = date % 100 + days;
  t.tm_hour = 12;
  std::mktime(&t);
  return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

// Sunday is 0 and Saturday 6. mktime fills in the weekday from the date, so the value left in the
// struct before the call does not matter.
std::int32_t Weekday(std::int32_t date) {
  std::tm t{};
  t.tm_year = date / 10000 - 1900;
  t.tm_mon = date / 100 % 100 - 1;
  t.tm_mday = date % 100;
  t.tm_hour = 12;
  std::mktime(&t);
  return t.tm_wday;
}

// Adds the window that shows one past day as a time-sharing chart. It is a single shared window,
// which the base TearDown frees, so each test starts without one.
class HistoryWindowTest : public TradeLinesTest {
 protected:
  void SetUp() override {
    TradeLinesTest::SetUp();
    shell_.mainForm = vorntest::KeepAliveForm();
  }
  static std::wstring Title(quoteboard::HisTLineFrm* window) {
    // A frame of another type gives an empty title, which then fails the search for a date in it.
    auto* frame = dynamic_cast<funcpanels::BaseFrame*>(window->frame());
    return frame ? frame->Bar()->Title() : L"";
  }
  // Enter with the cross-hair on the bar `back` bars before the newest.
  std::int32_t EnterOn(KLineControl* chart, int back) {
    // With the cross hidden, the first Left puts it on the newest bar and each further one moves a
    // bar back, so back = 3 takes four key presses. The date is read before Enter and returned
    // whether or not a window opens.
    quoteboard::KLineControlTestAccess::SetCross(*chart, false, 0, 0);
    chart->OnKeyDown(VK_LEFT, 0, 0);
    for (int i = 0; i < back; ++i) chart->OnKeyDown(VK_LEFT, 0, 0);
    const std::int32_t date = static_cast<std::int32_t>(chart->axis().BarAt(chart->axis().cursorBar).TradeDate);
    chart->OnKeyDown(VK_RETURN, 0, 0);
    return date;
  }
};

// Follows the window through two openings: the first creates, sizes and centres it, and closing
// only hides it, so the second must find the same window and facade with another day.
TEST_F(HistoryWindowTest, EnterOnAnEarlierDayOpensTheWindowCentredAndReusesIt) {
  KLineControl* chart = Daily(60);
  // On the newest bar nothing opens.
  EnterOn(chart, 0);
  EXPECT_EQ(quoteboard::HisTLineFrm::Existing(), nullptr);
  const std::int32_t day = EnterOn(chart, 3);
  quoteboard::HisTLineFrm* window = quoteboard::HisTLineFrm::Existing();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->frame()->IsShow());
  int w = 0, h = 0, x = 0, y = 0;
  window->frame()->GetSize(&w, &h);
  window->frame()->GetPos(&x, &y);
  EXPECT_EQ(w, 820);
  EXPECT_EQ(h, 550);
  // The window may be centred on whichever monitor it was opened on, so any match counts, with one
  // pixel allowed for rounding. Without a monitor list a screen of 1920 by 1080 is assumed, which
  // gives 550, 265.
  bool centred = false;
  const auto monitors = platform::window::GetMonitors();
  for (const auto& m : monitors) {
    const int dx = static_cast<int>(m.work.left + (m.work.right - m.work.left - 820) / 2);
    const int dy = static_cast<int>(m.work.top + (m.work.bottom - m.work.top - 550) / 2);
    centred = centred || (std::abs(x - dx) <= 1 && std::abs(y - dy) <= 1);
  }
  if (monitors.empty()) centred = x == (1920 - 820) / 2 && y == (1080 - 550) / 2;
  EXPECT_TRUE(centred) << x << "," << y;
  quoteboard::HisTLineControl* history = window->chart();
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->chartKind(), 'D');
  EXPECT_EQ(window->facade()->holder()->historyDate(), day);
  EXPECT_NE(Title(window).find(std::to_wstring(day)), std::wstring::npos);
  EXPECT_EQ(chart->chartKind(), 'K') << "the chart itself stays as it was";
  // A second opening shows the new day in the same window.
  QChartControl* facade = window->facade();
  window->Close();
  EXPECT_FALSE(window->frame()->IsShow());
  const std::int32_t second = EnterOn(chart, 8);
  EXPECT_EQ(quoteboard::HisTLineFrm::Existing(), window);
  EXPECT_EQ(window->facade(), facade);
  EXPECT_TRUE(window->frame()->IsShow());
  EXPECT_EQ(facade->holder()->historyDate(), second);
  window->frame()->GetSize(&w, &h);
  EXPECT_EQ(w, 820);
  // Esc hides it; the window's right button opens no menu.
  history->OnRightButton(100, 100);
  history->OnKeyDown(VK_ESCAPE, 0, 0);
  EXPECT_FALSE(window->frame()->IsShow());
}

// Two limits are tested: steps skip Saturday and Sunday in both directions, and stepping forward
// stops before today.
TEST_F(HistoryWindowTest, PageKeysStepWeekdaysButNeverToToday) {
  quoteboard::HisTLineFrm* window = quoteboard::HisTLineFrm::Instance();
  ASSERT_NE(window, nullptr);
  window->Prepare();
  window->Show();
  // A Monday: PageUp goes to the Friday before.
  std::int32_t monday = 20230529;
  ASSERT_EQ(Weekday(monday), 1);
  window->ShowDay(cu_, monday);
  quoteboard::HisTLineControl* history = window->chart();
  ASSERT_NE(history, nullptr);
  history->OnKeyDown(VK_PRIOR, 0, 0);
  EXPECT_EQ(window->facade()->holder()->historyDate(), 20230526);
  EXPECT_NE(Title(window).find(L"20230526"), std::wstring::npos);
  history->OnKeyDown(VK_NEXT, 0, 0);
  EXPECT_EQ(window->facade()->holder()->historyDate(), monday);
  // The last weekday before today: PageDown changes neither day nor title.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::int32_t today = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  // Steps back over the weekend. On a Monday this goes from Sunday over Saturday to Friday, whose
  // next weekday would be today.
  std::int32_t last = AddDays(today, -1);
  while (Weekday(last) == 0 || Weekday(last) == 6) last = AddDays(last, -1);
  window->ShowDay(cu_, last);
  const std::wstring title = Title(window);
  history->OnKeyDown(VK_NEXT, 0, 0);
  EXPECT_EQ(window->facade()->holder()->historyDate(), last);
  EXPECT_EQ(Title(window), title);
  EXPECT_EQ(history->axis().days, 1) << "one day, whatever the key";
}

// At 21:30 the night session already trades for the next day: the
// snapshot's trading date is tomorrow, and today's bar is a past trading
// day's whatever the local clock says.
TEST_F(HistoryWindowTest, InTheNightSessionTodaysBarIsAPastTradingDay) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::int32_t today = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  const std::int32_t tomorrow = AddDays(today, 1);
  // A time stamp is the date times this factor plus the time as HHMMSS and milliseconds, so
  // 213000000 is 21:30:00.000.
  constexpr std::uint64_t kDay = 1000000000ULL;
  std::vector<CltHisQuoteData> bars;
  for (std::int32_t date : {AddDays(today, -2), AddDays(today, -1), today, tomorrow}) {
    CltHisQuoteData b = CycleDailyBars(1, 20220101)[0];
    // The bars share the prices of one sample bar; what matters is the running index and the four
    // consecutive dates.
    b.Index = static_cast<std::uint32_t>(bars.size());
    b.TradeDate = static_cast<std::uint32_t>(date);
    b.DateTimeStamp = std::uint64_t(date) * kDay;
    bars.push_back(b);
  }
  korvane::TChartSnapshot night{};
  // The newest bar belongs to tomorrow's trading date while its stamp is still today at 21:30. The
  // chart must take the trading date from the bar and not from the stamp or the clock.
  night.NewestBar = bars.back();
  night.NewestBar.DateTimeStamp = std::uint64_t(today) * kDay + 213000000ULL;
  auto* facade = static_cast<QChartControl*>(factory_->CreateChartCtrl(0));
  charts_.push_back(facade);
  facade->SetSpi(&spi_);
  facade->SetRect(0, 0, 660, 400);
  facade->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  char key[21] = {};
  facade->GetPageKey(key);
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
    s->OnKLine(key, 0, false, bars.data(), static_cast<std::uint32_t>(bars.size()));
    s->OnKLineSnapshot(key, &night);
  });
  Pump();
  KLineControl* chart = facade->chart();
  Paint(chart);
  EXPECT_EQ(chart->TradingDate(), tomorrow);

  // Enter on today's bar opens that past day's time-sharing window.
  EXPECT_EQ(EnterOn(chart, 1), today);
  quoteboard::HisTLineFrm* window = quoteboard::HisTLineFrm::Existing();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->frame()->IsShow());
  EXPECT_EQ(window->facade()->holder()->historyDate(), today);

  // Today's local date is a past day; the trading date is not.
  chart->SetHistoryDate(today);
  // The limit is the trading date: a day before it counts as history, the trading date itself does
  // not.
  EXPECT_TRUE(chart->hisTLine());
  chart->SetHistoryDate(tomorrow);
  EXPECT_FALSE(chart->hisTLine());
}

// A hidden window still receives the skin event. It must take the new background, or it would open
// in the old colours, and must not appear while doing so.
TEST_F(HistoryWindowTest, ASkinChangeWhileHiddenRecoloursWithoutShowing) {
  quoteboard::HisTLineFrm* window = quoteboard::HisTLineFrm::Instance();
  ASSERT_NE(window, nullptr);
  window->Prepare();
  window->Close();
  auto* form = dynamic_cast<VLForm*>(window->frame());
  ASSERT_NE(form, nullptr);
  // Both skins are applied in turn, so a background that was fixed when the window was made cannot
  // pass twice if the two colours differ.
  for (int skin : {1, 0}) {
    shell_.skinId = skin;
    window->OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
    EXPECT_FALSE(window->frame()->IsShow()) << skin;
    D3DCOLORVALUE c{};
    form->GetInlineBgColor(c);
    const std::uint32_t expected = quoteboard::QuoteSkinConfig::Instance().Colour(39);
    // The form keeps each channel as a fraction from 0 to 1 and the skin as a byte, with red in
    // bits 16 to 23 and blue in the lowest byte. Checking both ends also catches swapped channels.
    EXPECT_EQ(static_cast<std::uint32_t>(std::lround(c.r * 255)), (expected >> 16) & 0xFF) << skin;
    EXPECT_EQ(static_cast<std::uint32_t>(std::lround(c.b * 255)), expected & 0xFF) << skin;
  }
}

TEST_F(HistoryWindowTest, APastDaysPageWithoutADayBlockKeepsTheDayAndAllItsMinutes) {
  link_.SetSessions("SHFE|F|CU", {}, 225);
  quoteboard::HisTLineFrm* window = quoteboard::HisTLineFrm::Instance();
  ASSERT_NE(window, nullptr);
  window->Prepare();
  // Calls made while the window was prepared are dropped, so the subscription found below belongs
  // to ShowDay.
  link_.ClearPageCalls();
  window->ShowDay(cu_, 20230531);
  // The day's page: its ticks of 20230531 from minute 0, the whole day.
  std::string asked;
  for (const auto& c : link_.PageCalls())
    if (c.op == "SubscribeDealTicks") asked = c.bytes;
  // The request holds the contract at byte 0, the day at 101, and the minutes from 0 at 105 and
  // 1440 at 109, which is 24 times 60.
  ASSERT_EQ(asked.size(), 134u);
  EXPECT_EQ(std::string(asked.c_str()), "SHFE|F|CU|2309");
  EXPECT_EQ(At<std::int32_t>(asked, 101), 20230531);
  EXPECT_EQ(At<std::int32_t>(asked, 105), 0);
  EXPECT_EQ(At<std::int32_t>(asked, 109), 1440);
  char key[21] = {};
  window->facade()->GetPageKey(key);
  // As many minutes as the sessions set above have, so the day is complete from the first bar to
  // the last.
  std::vector<CltHisQuoteData> minutes(225);
  for (std::size_t i = 0; i < minutes.size(); ++i) {
    minutes[i].Index = static_cast<std::uint32_t>(i);
    minutes[i].TradeDate = 20230531;
    minutes[i].DateTimeStamp = 20230531ULL * 1000000000ULL + 90000000ULL + i * 100000ULL;
    minutes[i].Close = 68000;
  }
  korvane::TChartSnapshot snapshot{};  // TradingDays 0, Current 0: a past day's page
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
    s->OnKLine(key, 0, false, minutes.data(), static_cast<std::uint32_t>(minutes.size()));
    s->OnKLineSnapshot(key, &snapshot);
  });
  Pump();
  quoteboard::HisTLineControl* history = window->chart();
  window->frame()->SetSize(820, 550);
  Paint(history);
  if (std::getenv("QUOTEBOARD_TEST_PICTURES")) target_->SavePng(folder_ + "/../history-window.png");
  const auto& axis = history->axis();
  // The snapshot names no days, so the chart has to keep the day it was asked for. The other four
  // day slots stay empty, and the 225 bars run from 0 to 224, with none cut off at either end.
  EXPECT_EQ(axis.tradeDates[0], 20230531u);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(axis.tradeDates[static_cast<std::size_t>(i)], 0u) << i;
  EXPECT_EQ(axis.dayBarCounts[0], 225);
  EXPECT_EQ(axis.firstBar, 0);
  EXPECT_EQ(axis.lastBar, 224);
}

}  // namespace
}  // namespace boardtest
