// The pens and the drawing layer on a chart from the factory: the pens'
// default ratio lists, their points (kept in the pane, Shift, the broken
// line's ends), their previews drawn to an image, and the layer's clicks,
// drags, right clicks, erasing, copies, paint and hand-over; the chart's
// shape commands and the control-point dialog.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BarAxis.h"
#include "BoardContext.h"
#include "BoardFixture.h"
#include "ChartBars.h"
#include "ChartArea.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "ChartSkin.h"
#include "ChartSpiStubs.h"
#include "D2dPainter.h"
#include "DrawLayer.h"
#include "DrawToolsHolder.h"
#include "DrawToolsHolderTestAccess.h"
#include "FakeFuncPanels.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "LineRatioMaps.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "ShapeFactory.h"
#include "ShapePen.h"
#include "ShapeStore.h"
#include "TestForms.h"
#include "platform/gfx/Gfx.h"

namespace boardtest {
namespace {

namespace gfx = platform::gfx;
using korvane::CltHisQuoteData;
using quoteboard::DrawLayer;
using quoteboard::KLineControl;
using quoteboard::QChartControl;
using quoteboard::ShapePen;
using quoteboard::ShapePoint;
using quoteboard::ShapePtr;

// Scales a yyyymmdd date to the stamp form CycleDailyBars writes, with nine zero digits after the
// date: 20230311 becomes 20230311000000000.
constexpr std::uint64_t kDrawDay = 1000000000ULL;

// The charts' listener. Chart() hands the same instance to each chart, so `changed` adds up the
// notices of all charts in a test.
class DrawingOwner final : public korvane::stubs::QChartSpiStub {
 public:
  int changed = 0;
  // The comma operator counts the call and then returns 0, so the chart sees 0 however often it
  // reports.
  int ChartChanged(bool) override { return ++changed, 0; }
  bool IsActiveChart() override { return true; }
};


// Holds what the drawing tests share: a factory, one CU contract, the listener, and the charts,
// form, held keys and last image that TearDown cleans up. Much of the drawing state lives in
// quoteboard's globals, so a test that changed them would otherwise affect the next one in the
// same process.
class DrawingTest : public BoardTest {
 protected:
  // The base fixture comes up first, because Start() and link_ belong to it. The contract is added
  // before a test can call Chart(), which passes cu_ on.
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5, 1);
  }
  // Order matters here. The picture is saved while the image exists, keys are released, charts go
  // before the form they may sit on, and the globals are reset once no chart is left to use them.
  // The base fixture is torn down last.
  void TearDown() override {
    // target_ is null in a test that failed before its first paint, so there may be no picture to
    // save.
    if (HasFailure() && target_)
      target_->SavePng(folder_ + "/../drawing-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                       ".png");
    // Usually empty. A key remains here when a test ended between Hold(vk, true) and Hold(vk,
    // false), and it would stay pressed for the following tests.
    for (unsigned vk : held_) vorntest::KeyUp(vorntest::KeepAliveForm(), vk);
    // The control is reached through its facade, so it has to be deleted while the facade is still
    // alive; FreeChartCtrl then frees the facade itself.
    for (auto* c : charts_) {
      delete c->GetCtrl();
      factory_->FreeChartCtrl(c);
    }
    // Null unless the test called OnForm; deleting null does nothing.
    delete form_;
    Pump();
    quoteboard::mapKeyShapes.clear();
    quoteboard::LineRatios() = quoteboard::LineRatioMaps{};
    quoteboard::DrawToolsHolderTestAccess::Reset();
    quoteboard::nToolBarTool = -1;
    quoteboard::Charts() = quoteboard::ChartGlobals{};
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
  }
  // A chart of CU holding n bars of the period, laid out by a paint.
  KLineControl* Chart(int n, char periodKind = 'D', int periodValue = 1, char chartKind = 'K') {
    auto* chart = static_cast<QChartControl*>(factory_->CreateChartCtrl(0));
    // Registered straight after creation, so the chart is freed by TearDown even when a later step
    // or the test itself fails.
    charts_.push_back(chart);
    chart->SetSpi(&owner_);
    chart->SetRect(0, 0, 660, 400);
    chart->SetContract(cu_, periodKind, periodValue, chartKind, false, true, false, 1);
    // With n = 0 no bars are sent and the chart stays empty, which is enough for the tests of a
    // refused tool and of the palette.
    if (n > 0) {
      // The bars are sent under the page key the chart reports for itself, so SetContract has to
      // come before this.
      char key[21] = {};
      chart->GetPageKey(key);
      // For n = 40 the dates run 20230301 to 20230328 for bars 0 to 27 and 20230401 to 20230412
      // for bars 28 to 39. The vector lives past the Pump below, so the pointer given to OnKLine
      // stays valid until the message work is done.
      const std::vector<CltHisQuoteData> bars = CycleDailyBars(n, 20230301);
      link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
        s->OnKLine(key, 0, false, bars.data(), static_cast<std::uint32_t>(bars.size()));
      });
      Pump();
    }
    // Painted to an image: the panes' value ranges are those of the bars.
    Paint(chart->chart());
    return chart->chart();
  }
  // The chart on a shown form (capture and focus need one).
  void OnForm(KLineControl* chart) {
    // Deleted by TearDown after the charts. A second call in one test would overwrite the pointer,
    // so call this once per test.
    form_ = new VLForm(nullptr);
    form_->SetSize(660.0f, 400.0f);
    form_->AddInline(chart);
    form_->Show();
    Pump();
    chart->PaintTo(nullptr, true);
  }
  static DrawLayer& Layer(KLineControl* chart) { return static_cast<DrawLayer&>(chart->drawLayer()); }
  // Replaces the previous image, so pixels must be read before the next Paint or Canvas. Painting
  // also refreshes the shapes' HitSegments, which the clicks on a shape's body depend on.
  void Paint(KLineControl* chart) {
    target_ = gfx::RenderTarget::CreateImageTarget(660, 400);
    target_->BeginDraw();
    chart->PaintTo(target_.get(), true);
    target_->EndDraw();
  }
  // A fresh image the size of the chart for a pen's preview alone.
  quoteboard::D2dPainter Canvas() {
    // Drawing is left open on return: the caller draws its preview and then calls
    // target_->EndDraw() before reading pixels. The painter keeps working on target_, so it should
    // be gone before the next Canvas or Paint replaces that image.
    target_ = gfx::RenderTarget::CreateImageTarget(660, 400);
    target_->BeginDraw();
    quoteboard::D2dPainter painter(target_.get());
    painter.FillRect(D2D_RECT_F{0, 0, 660, 400}, 0xFFFFFF);
    return painter;
  }
  // Drops the top byte, so a pixel compares directly with a six-digit colour such as 0x2040C0.
  std::uint32_t At(int x, int y) const { return target_->ReadPixel(x, y) & 0xFFFFFF; }
  // Whether any pixel of column x in [top, bottom) has the colour.
  bool ColumnHas(int x, int top, int bottom, std::uint32_t colour) const {
    for (int y = top; y < bottom; ++y)
      if (At(x, y) == colour) return true;
    return false;
  }
  // Records pressed keys in held_ so that TearDown can release what a failed test leaves down. The
  // Pump lets the key message arrive before the caller goes on.
  void Hold(unsigned vk, bool down) {
    if (down) {
      vorntest::KeyDown(vorntest::KeepAliveForm(), vk);
      held_.push_back(vk);
    } else {
      vorntest::KeyUp(vorntest::KeepAliveForm(), vk);
      held_.erase(std::remove(held_.begin(), held_.end(), vk), held_.end());
    }
    Pump();
  }
  void DragHold(bool on) {
    // Copies the whole settings block and changes one field, so the other settings keep their
    // values. TearDown resets them.
    korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
    block.Base.bMouseDragHold = on ? 1 : 0;
    quoteboard::SetQuoteSettings(&block);
  }
  // Bar i's centre and a price's row in pane 0.
  static float BarX(KLineControl* c, int i) {
    // Counts bars from the first visible one, so i is an index into the loaded bars, not a screen
    // position. Half the width is an integer division: a bar 7 pixels wide adds 3, which keeps the
    // result on a pixel column.
    const quoteboard::BarAxis& a = c->axis();
    return c->Area(0)->rcPane.left + static_cast<float>(a.BarsToPixels(i - a.firstBar)) +
           static_cast<float>(static_cast<int>(a.BarWidth()) / 2);
  }
  static float MidY(KLineControl* c) {
    const D2D_RECT_F& r = c->Area(0)->rcDraw;
    // Rounded down to a whole row: edges of 20 and 301 give 160, not 160.5.
    return std::trunc((r.top + r.bottom) / 2);
  }
  // A segment (tool 3) placed with two clicks on bars a and b, painted so
  // that it can be hit.
  ShapePtr Segment(KLineControl* chart, int a, float ya, int b, float yb) {
    // Goes through the layer's own clicks, as a user would, so pen defaults, keys and notices take
    // part. It returns the layer's last shape, or null when the layer is empty.
    DrawLayer& layer = Layer(chart);
    layer.BeginPen(3, 0);
    layer.OnMouseDown(0, BarX(chart, a), ya);
    layer.OnMouseDown(0, BarX(chart, b), yb);
    Paint(chart);
    return layer.shapes().empty() ? nullptr : layer.shapes().back();
  }
  static D2D_POINT_2F Mid(const ShapePtr& s) {
    // Halfway between the two control points, so a hit there is on the line's body and not on an
    // end: OnRightClick answers -2 for it instead of a point's index.
    const D2D_POINT_2F a = s->GriperToScreen(s->vGriper[0]), b = s->GriperToScreen(s->vGriper[1]);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }

  quoteboard::QuoteBoardFactory factoryObject_;
  korvane::IQuoteBoardFactoryApi* factory_ = &factoryObject_;
  const korvane::TContractEntry* cu_ = nullptr;
  DrawingOwner owner_;
  // Chart() adds to this and TearDown frees what is in it. A test that frees a chart itself has to
  // take it out as well, or it would be freed twice.
  std::vector<QChartControl*> charts_;
  std::vector<unsigned> held_;
  VLForm* form_ = nullptr;
  std::unique_ptr<gfx::RenderTarget> target_;
};

// ---- Pens ----------------------------------------------------------------------------------

TEST_F(DrawingTest, PensGetTheirDefaultRatioListsAndOnlyToolKindsGetAPen) {
  KLineControl* chart = Chart(40);
  // An empty list in a row means the kind has no ratio lines at all, as for kind 1. Kind 0 has
  // five levels around 1.00 with just the middle one ticked.
  const struct {
    int kind;
    std::vector<float> ratios;
    std::vector<int> checked;
  } rows[] = {
      {0, {1.02f, 1.01f, 1.00f, 0.99f, 0.98f}, {0, 0, 1, 0, 0}},
      {1, {}, {}},
      {8, {0.382f, 0.618f, 1.382f, 1.618f}, {1, 1, 1, 1}},
      {9, {0, 0.25f, 0.5f, 0.75f, 1.0f}, {0, 1, 1, 1, 0}},
      {29, {0, 0.382f, 0.5f, 0.618f, 1.0f, 1.382f, 1.5f, 1.618f, 2.0f}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  const auto& factory = quoteboard::ShapeFactory::Instance();
  for (const auto& r : rows) {
    // The empty list in the last argument is what asks for the kind's defaults.
    auto pen = factory.CreatePen(chart, r.kind, chart->Area(0), &chart->axis(), 0x123456, 3, 1, {});
    ASSERT_TRUE(pen) << r.kind;
    ASSERT_EQ(pen->ratios.size(), r.ratios.size()) << r.kind;
    for (std::size_t i = 0; i < r.ratios.size(); ++i) {
      const float ratio = pen->ratios[i].LineRadio;  // a packed record: read by value
      const int checked = pen->ratios[i].LineCheck;
      EXPECT_EQ(ratio, r.ratios[i]) << r.kind << " " << i;
      EXPECT_EQ(checked, r.checked[i]) << r.kind << " " << i;
    }
    EXPECT_EQ(pen->colour, 0x123456u);
    EXPECT_EQ(pen->width, 3);
    EXPECT_EQ(pen->lineType, 1);
  }
  // A list given is kept as it is.
  auto kept = factory.CreatePen(chart, 8, chart->Area(0), &chart->axis(), 0, 1, 0, {{1, 0.5f}});
  // Kind 8 has four default levels, so a size of 1 shows that the given list was not filled up
  // from them.
  ASSERT_EQ(kept->ratios.size(), 1u);
  // These numbers yield a null pen. Kind 19 is among them because the eraser is a tool without a
  // shape, and -1 is the value for no tool.
  for (int kind : {-1, 19, 20, 21, 22, 34})
    EXPECT_FALSE(factory.CreatePen(chart, kind, chart->Area(0), &chart->axis(), 0, 1, 0, {})) << kind;
}

// Feeds pens directly through MovePoint, without the layer. Its flag tells a click (true) from a
// move or right click (false), and the pen decides what the second case means for its kind.
TEST_F(DrawingTest, PenPointsStayInThePaneAndTheBrokenLineEndsAtTheHundredthClickOrARightClick) {
  KLineControl* chart = Chart(40);
  const auto& factory = quoteboard::ShapeFactory::Instance();
  const D2D_RECT_F pane = chart->Area(0)->rcPane;
  const auto make = [&](int kind) {
    return factory.CreatePen(chart, kind, chart->Area(0), &chart->axis(), 0, 1, 0, {});
  };
  // A click past the pane's lower right: x on the right edge, y unchanged.
  auto line = make(3);
  line->MovePoint({pane.right + 40, pane.bottom + 30}, true);
  ASSERT_EQ(line->screenPoints.size(), 1u);
  EXPECT_EQ(line->screenPoints[0].x, pane.right);
  EXPECT_EQ(line->screenPoints[0].y, pane.bottom + 30);
  // The bar index comes from the point after it was held at the edge, measured from the pane's
  // left side, not from the pointer 40 pixels further out.
  EXPECT_EQ(line->points[0].X, chart->axis().PixelsToBars(static_cast<int>(pane.right - pane.left)));
  // Moves (not clicks) add nothing.
  line->MovePoint({pane.left + 50, pane.top + 50}, false);
  EXPECT_EQ(line->points.size(), 1u);

  // Shows that the limit is counted in points: 99 clicks leave the line open, the 100th closes it.
  // A right click adds its own point before closing, so two clicks and a right click make three
  // points.
  const struct {
    const char* name;
    int leftClicks;
    bool rightClick;
    std::size_t points;
    bool done;
  } rows[] = {
      {"99 clicks", 99, false, 99, false},
      {"the 100th click", 100, false, 100, true},
      {"a right click after two", 2, true, 3, true},
      {"a right click first", 0, true, 1, true},
  };
  for (const auto& r : rows) {
    auto broken = make(24);
    // The x positions repeat after 50 clicks, so click 51 lands exactly on click 1. It still
    // counts as a point of its own.
    for (int i = 0; i < r.leftClicks; ++i)
      broken->MovePoint({pane.left + 10 + static_cast<float>(i % 50) * 5, pane.top + 40}, true);
    if (r.rightClick) broken->MovePoint({pane.left + 300, pane.top + 60}, false);
    EXPECT_EQ(broken->points.size(), r.points) << r.name;
    EXPECT_EQ(broken->IsDone(), r.done) << r.name;
    // Points are pending just while the line is open and has at least one; a finished line reports
    // none, however many it holds.
    EXPECT_EQ(broken->HasPendingPoints(), !r.done && r.points > 0) << r.name;
  }
}

TEST_F(DrawingTest, ShiftHoldsASegmentVerticalOrLevelByItsAngle) {
  KLineControl* chart = Chart(40);
  const float x0 = BarX(chart, 20), y0 = MidY(chart);
  // Screen y grows downwards, so a negative dy points up. An offset of (20, -35) is about 60
  // degrees and (50, -18) about 20. At (-30, -30) the angle is exactly 135, a boundary that
  // belongs to neither direction.
  const struct {
    const char* name;
    float dx, dy;
    bool vertical, level;
  } rows[] = {
      {"60 degrees: vertical", 20, -35, true, false},
      {"exactly 135 degrees: as clicked", -30, -30, false, false},
      {"20 degrees: level", 50, -18, false, true},
  };
  // SnapPoint takes no argument for Shift, so the key has to be down before it is called.
  Hold(VK_SHIFT, true);
  for (const auto& r : rows) {
    auto pen = quoteboard::ShapeFactory::Instance().CreatePen(chart, 3, chart->Area(0), &chart->axis(), 0, 1, 0, {});
    pen->MovePoint({x0, y0}, true);
    D2D_POINT_2F second{x0 + r.dx, y0 + r.dy};
    // Changes the point in place: a vertical hold puts x back to x0 and keeps y, a level hold puts
    // y back to y0 and keeps x.
    pen->SnapPoint(second);
    EXPECT_EQ(second.x, r.vertical ? x0 : x0 + r.dx) << r.name;
    EXPECT_EQ(second.y, r.level ? y0 : y0 + r.dy) << r.name;
  }
  Hold(VK_SHIFT, false);
}

TEST_F(DrawingTest, AngleLabelsReadUpNinetyDownMinusNinetyAndLeftOneEighty) {
  // The angle is measured from (100, 100) with up as positive although screen y grows downwards:
  // (160, 40) is 60 right and 60 up, which gives 45.
  const struct {
    D2D_POINT_2F q;
    int degrees;
  } rows[] = {{{100, 40}, 90}, {{100, 160}, -90}, {{40, 100}, 180}, {{160, 100}, 0}, {{160, 40}, 45}};
  for (const auto& r : rows) EXPECT_EQ(quoteboard::LineAngle({100, 100}, r.q), r.degrees) << r.q.x << "," << r.q.y;
  // The segment pen writes the label beside its first click.
  KLineControl* chart = Chart(40);
  std::vector<std::wstring> texts;
  // The hook is global and refers to the local `texts`, so it is removed again before the test
  // returns.
  quoteboard::SetChartTextHook([&](const quoteboard::ChartTextRecord& t) { texts.push_back(t.text); });
  auto pen = quoteboard::ShapeFactory::Instance().CreatePen(chart, 3, chart->Area(0), &chart->axis(), 0, 1, 0, {});
  const float x = BarX(chart, 20), y = MidY(chart);
  pen->MovePoint({x, y}, true);
  quoteboard::D2dPainter painter = Canvas();
  // The pointer is 60 pixels straight above the click, so the label has to read 90.
  pen->Preview(painter, {x, y - 60});
  target_->EndDraw();
  quoteboard::SetChartTextHook(nullptr);
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"90"), texts.end());
}

TEST_F(DrawingTest, CycleAndRegressionPreviews) {
  KLineControl* chart = Chart(40);
  const auto& factory = quoteboard::ShapeFactory::Instance();
  const D2D_RECT_F plot = chart->Area(0)->rcDraw;
  // One row is left out at each end of the plot, so its border rows take no part in the colour
  // checks.
  const int top = static_cast<int>(plot.top) + 1, bottom = static_cast<int>(plot.bottom) - 1;
  const std::uint32_t ink = 0x2040C0;
  // Cycle lines: the click's bar, then every five bars to the right.
  // Three pixels wide: a whole column of the ink whatever the smoothing.
  auto cycle = factory.CreatePen(chart, 10, chart->Area(0), &chart->axis(), ink, 3, 0, {});
  cycle->MovePoint({BarX(chart, 5), MidY(chart)}, true);
  {
    quoteboard::D2dPainter painter = Canvas();
    // Click on bar 5 and pointer on bar 10 set the spacing of five, so bars 15 and 20 must carry
    // lines as well. Bar 12, checked below, lies between two of them.
    cycle->Preview(painter, {BarX(chart, 10), MidY(chart)});
    target_->EndDraw();
  }
  for (int bar : {5, 10, 15, 20}) EXPECT_TRUE(ColumnHas(static_cast<int>(BarX(chart, bar)), top, bottom, ink)) << bar;
  EXPECT_FALSE(ColumnHas(static_cast<int>(BarX(chart, 12)), top, bottom, ink));

  // The regression channel with the pointer on the first click's bar: the
  // two verticals alone.
  auto regression = factory.CreatePen(chart, 14, chart->Area(0), &chart->axis(), ink, 3, 0, {});
  const float x = BarX(chart, 20);
  regression->MovePoint({x, MidY(chart)}, true);
  {
    quoteboard::D2dPainter painter = Canvas();
    // One pixel to the right is still the same bar, so the channel has no length to fit a line
    // over.
    regression->Preview(painter, {x + 1, MidY(chart) + 40});
    target_->EndDraw();
  }
  EXPECT_TRUE(ColumnHas(static_cast<int>(x), top, bottom, ink));
  int away = 0;
  for (int px = static_cast<int>(plot.left); px < static_cast<int>(plot.right); ++px)
    if (std::abs(px - static_cast<int>(x)) > 3 && ColumnHas(px, top, bottom, ink)) ++away;
  EXPECT_EQ(away, 0) << "no regression line";
  // Over ten bars the channel's three lines cross the plot.
  {
    quoteboard::D2dPainter painter = Canvas();
    regression->Preview(painter, {BarX(chart, 30), MidY(chart)});
    target_->EndDraw();
  }
  int crossings = 0;
  // Bar 25 is midway between the click on bar 20 and the pointer on bar 30, so neither vertical
  // touches this column.
  const int column = static_cast<int>(BarX(chart, 25));
  for (int y = top; y < bottom; ++y)
    if (At(column, y) == ink && (y == top || At(column, y - 1) != ink)) ++crossings;
  EXPECT_EQ(crossings, 3);
}

TEST_F(DrawingTest, ThePriceRulerFromAZeroValueShowsTheDifferenceWithoutARatio) {
  // A pane of its own whose middle row is the value 0.
  quoteboard::ChartArea pane(nullptr, nullptr);
  // Rows 0 to 200 cover the values 100 down to -100, so one row is one unit: row 100 is 0 and row
  // 50 is 50.
  pane.rcPane = pane.rcDraw = D2D_RECT_F{0, 0, 600, 200};
  pane.mainAxis.band[1] = 0;
  pane.mainAxis.band[3] = 200;
  pane.mainAxis.low = -100;
  pane.mainAxis.high = 100;
  ASSERT_EQ(pane.YToValue(100, false), 0.0);
  // Neither chart nor bar axis is given: this pen gets its values from the pane alone.
  auto pen = quoteboard::ShapeFactory::Instance().CreatePen(nullptr, 33, &pane, nullptr, 0, 1, 0, {});
  pen->MovePoint({300, 100}, true);
  std::vector<std::wstring> texts;
  quoteboard::SetChartTextHook([&](const quoteboard::ChartTextRecord& t) { texts.push_back(t.text); });
  quoteboard::D2dPainter painter = Canvas();
  // The pointer's row 50 has the value 50, so the difference from the click is 50 - 0. A ratio
  // would have to divide by the start value 0.
  pen->Preview(painter, {320, 50});
  target_->EndDraw();
  quoteboard::SetChartTextHook(nullptr);
  // rfind with position 0 tests whether the text begins with 50, so whatever follows the number
  // does not matter.
  const auto box = std::find_if(texts.begin(), texts.end(), [](const std::wstring& t) { return t.rfind(L"50", 0) == 0; });
  ASSERT_NE(box, texts.end());
  EXPECT_EQ(box->find(L'%'), std::wstring::npos) << std::string(box->begin(), box->end());
}

// ---- The layer -----------------------------------------------------------------------------

TEST_F(DrawingTest, TheTextToolAsksWithoutCaptureOtherToolsCapture) {
  KLineControl* chart = Chart(40);
  OnForm(chart);
  DrawLayer& layer = Layer(chart);
  const float x = BarX(chart, 10), y = MidY(chart);
  // The note's click asks for its text (a modal dialog): no capture.
  fakes::FakeTextInput* dialog = panels_.OfferTextInput();
  // Focus is dropped first, so the check after the click shows what the click did and not what was
  // left from showing the form.
  chart->KillFocus();
  layer.BeginPen(18, 0);
  EXPECT_TRUE(layer.OnMouseDown(0, x, y));
  EXPECT_EQ(dialog->shown, 1);
  EXPECT_FALSE(chart->IsFocus()) << "no capture across the modal dialog";
  EXPECT_EQ(layer.GetPenType(), -1) << "one click completes the note";
  // The dialog's text and check box go to the pen; a cancelled dialog
  // still places the point, with an empty text.
  for (bool confirmed : {true, false}) {
    fakes::FakeTextInput* asked = panels_.OfferTextInput();
    asked->text = L"support";
    asked->checked = false;
    asked->confirmed = confirmed;
    // The pen is used without the layer here, because the layer drops its pen once the note is
    // complete and its text could no longer be read.
    auto pen = quoteboard::ShapeFactory::Instance().CreatePen(chart, 18, chart->Area(0), &chart->axis(), 0, 1, 0, {});
    pen->MovePoint({x, y}, true);
    EXPECT_TRUE(pen->IsDone()) << confirmed;
    EXPECT_EQ(std::wstring(pen->text), confirmed ? L"support" : L"") << confirmed;
    // The box is unticked in both passes, but the answer is taken over only on confirmation; after
    // a cancel the pen keeps its frame value of 1.
    EXPECT_EQ(pen->textFrame, confirmed ? 0 : 1) << confirmed;
  }
  // A segment's first click captures the pointer until the shape is made.
  chart->KillFocus();
  layer.BeginPen(3, 0);
  EXPECT_TRUE(layer.OnMouseDown(0, x, y));
  EXPECT_TRUE(chart->IsFocus());
  // The second click is not made, so the segment stays unfinished and the pointer remains captured
  // up to here.
  EXPECT_TRUE(layer.IsPlacing());
}

TEST_F(DrawingTest, TheTimeRulerOnATimeSharingChartIsRefused) {
  KLineControl* chart = Chart(0, 'M', 1, 'D');
  ASSERT_EQ(chart->chartKind(), 'D');
  DrawLayer& layer = Layer(chart);
  // The fake palette is offered and shown so that the refusal has a tool selection to reset there
  // too.
  fakes::FakeDrawTools* palette = panels_.OfferDrawTools();
  quoteboard::ShowDrawTools();
  palette->tool = 32;
  quoteboard::nToolBarTool = 32;
  layer.BeginPen(32, 0);
  // Beginning the pen succeeds: the refusal comes with the click, after which the pen, the
  // palette's tool and the toolbar's tool all have to be back at -1.
  ASSERT_EQ(layer.GetPenType(), 32);
  const D2D_RECT_F& r = chart->Area(0)->rcDraw;
  EXPECT_FALSE(layer.OnMouseDown(0, r.left + 40, r.top + 40));
  ASSERT_FALSE(panels_.BoxTexts().empty());
  EXPECT_EQ(panels_.BoxTexts().back(), L"#477");
  EXPECT_EQ(layer.GetPenType(), -1);
  EXPECT_EQ(palette->tool, -1);
  EXPECT_EQ(quoteboard::nToolBarTool, -1);
  EXPECT_TRUE(layer.shapes().empty());
}

// Follows a finished segment from the clicks to its stored fields, first with no line-ratio
// settings for the kind, then with some.
TEST_F(DrawingTest, ANewShapeTakesTheKindsSettingsTheChartsKeyAndItsBarsTimes) {
  KLineControl* chart = Chart(40);
  quoteboard::nToolBarTool = 3;
  const ShapePtr s = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Type, 3);
  EXPECT_EQ(s->ShowPrice, 1);
  EXPECT_EQ(s->bFilled, 0);
  EXPECT_EQ(s->bExtend, 0);
  EXPECT_EQ(s->ChartId, 0);
  // The contract's key, the period value, the period letter and the chart kind, joined by
  // underscores: here 1, D and K from Chart()'s defaults.
  EXPECT_EQ(s->StrKey, "SHFE|F|CU|2309_1_D_K");
  ASSERT_EQ(s->vGriper.size(), 2u);
  const auto& bars = chart->axis();
  // The points are tied to dates as well as to indexes: bar 10 is 20230311, so its stamp is
  // 20230311000000000.
  EXPECT_EQ(s->vGriper[0].Tm, std::uint64_t(bars.BarAt(10).TradeDate) * kDrawDay);
  EXPECT_EQ(s->vGriper[1].Tm, std::uint64_t(bars.BarAt(20).TradeDate) * kDrawDay);
  EXPECT_EQ(quoteboard::nToolBarTool, -1) << "a made shape ends the tool";
  EXPECT_EQ(Layer(chart).GetPenType(), -1);
  EXPECT_GE(owner_.changed, 1);
  // A kind the settings hold takes them.
  quoteboard::LineRatios().showPrice[3] = false;
  quoteboard::LineRatios().extend[3] = true;
  const ShapePtr t = Segment(chart, 5, MidY(chart), 8, MidY(chart) - 10);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->ShowPrice, 0);
  EXPECT_EQ(t->bExtend, 1);
}

TEST_F(DrawingTest, DragModesPressDragReleaseOrFollowUntilTheNextClick) {
  KLineControl* chart = Chart(40);
  // Runs the same drag under both settings. They differ in what the release does: with hold on it
  // ends the move, with hold off the shape stays attached until the next press.
  for (bool hold : {true, false}) {
    DragHold(hold);
    const ShapePtr s = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
    ASSERT_TRUE(s);
    DrawLayer& layer = Layer(chart);
    const D2D_POINT_2F mid = Mid(s);
    // Taken before the drag, since the moves below are checked against where the shape began.
    const int x0 = s->vGriper[0].X, x1 = s->vGriper[1].X;
    ASSERT_TRUE(layer.OnMouseDown(0, mid.x, mid.y)) << hold;
    ASSERT_EQ(layer.movingShape().get(), s.get()) << hold;
    // Three bar widths, so both control points have to move by exactly three bars and the segment
    // keeps its length.
    const float step = static_cast<float>(chart->axis().BarWidth()) * 3;
    EXPECT_TRUE(layer.OnMouseMove(0, mid.x + step, mid.y));
    EXPECT_EQ(s->vGriper[0].X, x0 + 3) << hold;
    EXPECT_EQ(s->vGriper[1].X, x1 + 3) << hold;
    layer.OnMouseUp(mid.x + step, mid.y);
    if (hold) {
      EXPECT_EQ(layer.movingShape().get(), nullptr);
      EXPECT_EQ(s->Selected, 0);
    } else {
      EXPECT_EQ(layer.movingShape().get(), s.get()) << "it follows the pointer after the release";
      // Six bar widths from the press, not from the last position, so the total shift is x0 + 6.
      layer.OnMouseMove(0, mid.x + step * 2, mid.y);
      EXPECT_EQ(s->vGriper[0].X, x0 + 6);
      EXPECT_TRUE(layer.OnMouseDown(0, mid.x + step * 2, mid.y));
      EXPECT_EQ(layer.movingShape().get(), nullptr);
      EXPECT_EQ(s->Selected, 0);
    }
    // Removes this pass's segment; the next pass places its own at the same spot and should find
    // nothing else under the pointer.
    layer.Clear();
  }
}

TEST_F(DrawingTest, OverlappingShapesRightClickTakesTheEarlierLeftClickTheLater) {
  KLineControl* chart = Chart(40);
  const ShapePtr first = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  const ShapePtr second = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  // Segment returns the layer's last shape, so if the second one had not been made, `second` would
  // be the first shape again.
  ASSERT_TRUE(first && second && first != second);
  DrawLayer& layer = Layer(chart);
  const D2D_POINT_2F mid = Mid(first);
  // The answer is the index of the control point that was hit, -2 for the body, or -1 for no hit.
  EXPECT_EQ(layer.OnRightClick(mid.x, mid.y), -2);
  EXPECT_EQ(layer.selectedIndex(), 0);
  EXPECT_EQ(first->Selected, 0) << "a right click selects nothing";
  EXPECT_TRUE(layer.OnMouseDown(0, mid.x, mid.y));
  EXPECT_EQ(layer.movingShape().get(), second.get());
  // A locked shape is never picked; a click on the selected one only
  // deselects it.
  layer.OnMouseDown(0, mid.x, mid.y);
  EXPECT_EQ(second->Selected, 0);
  // Both have to be locked: with the later one locked alone, the click would fall through to the
  // earlier one beneath it.
  second->IsLock = 1;
  first->IsLock = 1;
  EXPECT_FALSE(layer.OnMouseDown(0, mid.x, mid.y));
  EXPECT_EQ(layer.movingShape().get(), nullptr);
}

TEST_F(DrawingTest, AClickOnEmptySpaceClearsBothToolsOrOnlyDeselects) {
  KLineControl* chart = Chart(40);
  const ShapePtr s = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  ASSERT_TRUE(s);
  DrawLayer& layer = Layer(chart);
  fakes::FakeDrawTools* palette = panels_.OfferDrawTools();
  quoteboard::ShowDrawTools();
  const D2D_RECT_F& r = chart->Area(0)->rcDraw;
  // Near the plot's upper right corner, away from the segment, which spans bars 10 to 20 around
  // the middle row.
  const D2D_POINT_2F empty{r.right - 20, r.top + 10};
  // The eraser stays chosen while a selected shape is only deselected.
  s->SetSelected(true, -1);
  palette->tool = 19;
  quoteboard::nToolBarTool = 19;
  // The click is used up by the deselection and returns true, so the tools stay. The second click
  // finds nothing selected, returns false and clears both tools.
  EXPECT_TRUE(layer.OnMouseDown(0, empty.x, empty.y));
  EXPECT_EQ(s->Selected, 0);
  EXPECT_EQ(palette->tool, 19);
  EXPECT_EQ(quoteboard::nToolBarTool, 19);
  EXPECT_FALSE(layer.OnMouseDown(0, empty.x, empty.y));
  EXPECT_EQ(palette->tool, -1);
  EXPECT_EQ(quoteboard::nToolBarTool, -1);
  // The eraser takes the shape it hits.
  quoteboard::nToolBarTool = 19;
  const D2D_POINT_2F mid = Mid(s);
  EXPECT_TRUE(layer.OnMouseDown(0, mid.x, mid.y));
  EXPECT_TRUE(layer.shapes().empty());
  // The layer has let go of the shape, but `s` still holds it, so the mark can be read. Other
  // holders of the same shape learn of the deletion through it.
  EXPECT_EQ(s->Deleted, 1);
}

TEST_F(DrawingTest, ErasingACopyFromAnotherPeriodMarksItsSourceAndNeitherIsHandedBack) {
  KLineControl* chart = Chart(40);
  const ShapePtr source = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  ASSERT_TRUE(source);
  DrawLayer& layer = Layer(chart);
  quoteboard::ShapeList none;
  // Collects the layer's shape into the list, as is done when a page's shapes are handed over; the
  // size shows the segment was among them.
  layer.TakeShapes(none);
  ASSERT_EQ(none.size(), 1u);
  ShapePtr copy = quoteboard::ShapeFactory::Instance().CloneShape(*source);
  ASSERT_TRUE(copy);
  // This flag makes the shape a stand-by for one drawn in another period, and changes what
  // deleting and handing over do with it.
  copy->CrossPeriod = 1;
  quoteboard::ShapeList shown{copy};
  layer.SetShapes(shown);
  // SetShapes takes the shapes over and leaves the caller's list empty.
  EXPECT_TRUE(shown.empty());
  const D2D_POINT_2F g = copy->GriperToScreen(copy->vGriper[0]);
  EXPECT_EQ(layer.OnRightClick(g.x, g.y), 0);
  EXPECT_TRUE(layer.SelectedIsCopy());
  layer.DeleteSelected();
  EXPECT_EQ(source->Deleted, 1);
  EXPECT_EQ(copy->Deleted, 0);
  // The list starts with the deleted source in it. TakeShapes has to remove that one and must not
  // add the copy, so it ends up empty.
  quoteboard::ShapeList out{source};
  layer.TakeShapes(out);
  EXPECT_TRUE(out.empty());
}

TEST_F(DrawingTest, AShapeOfNoPaneIsSkippedTheOthersAndThePenStillPaint) {
  KLineControl* chart = Chart(40);
  const ShapePtr lost = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  const ShapePtr kept = Segment(chart, 12, MidY(chart) - 20, 25, MidY(chart) + 20);
  ASSERT_TRUE(lost && kept);
  // The chart has one pane, so number 5 matches none. The hit segments are emptied by hand so that
  // the paint below would be the one to refill them.
  lost->ChartId = 5;
  lost->HitSegments.clear();
  DrawLayer& layer = Layer(chart);
  layer.BeginPen(11, 0);  // the time zones' pen draws before its click
  Paint(chart);
  EXPECT_TRUE(lost->HitSegments.empty());
  EXPECT_FALSE(kept->HitSegments.empty());
  EXPECT_EQ(layer.GetPenType(), 11);
  // A right click at its old place no longer finds the lost shape's body.
  const D2D_POINT_2F mid = Mid(kept);
  // The pen has to go before the right click, so that the click looks for a shape and does not
  // reach an unfinished drawing.
  layer.CancelPen();
  EXPECT_EQ(layer.OnRightClick(mid.x, mid.y), -2);
  EXPECT_EQ(layer.selectedIndex(), 1);
}

TEST_F(DrawingTest, DayShapesByTheKeysPeriodLetter) {
  KLineControl* chart = Chart(40);
  const ShapePtr s = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  ASSERT_TRUE(s);
  DrawLayer& layer = Layer(chart);
  const D2D_POINT_2F g = s->GriperToScreen(s->vGriper[0]);
  // IsSelectedDayShape asks about the layer's selected shape, which this right click on its first
  // point sets.
  ASSERT_EQ(layer.OnRightClick(g.x, g.y), 0);
  const struct {
    // The first two keys have an M in the contract part, and the second is still a day shape: what
    // decides is the letter between the last two underscores.
    const char* key;
    bool day;
  } rows[] = {{"DCE|F|M|2309_5_M_K", false}, {"DCE|F|M|2309_1_D_K", true}, {"SHFE|F|CU|2309_1_D_K", true}};
  for (const auto& r : rows) {
    s->StrKey = r.key;
    EXPECT_EQ(layer.IsSelectedDayShape(), r.day) << r.key;
  }
}

TEST_F(DrawingTest, AShapeNeverReachesAPaneOrAxisThatIsGone) {
  KLineControl* chart = Chart(40);
  chart->AddArea(false, true);
  // The new pane gets its rectangles from this layout pass, and the clicks below are computed from
  // them.
  chart->PaintTo(nullptr, true);
  DrawLayer& layer = Layer(chart);
  const D2D_RECT_F sub = chart->Area(1)->rcDraw;
  layer.BeginPen(3, 1);
  layer.OnMouseDown(1, BarX(chart, 10), sub.top + 10);
  layer.OnMouseDown(1, BarX(chart, 20), sub.bottom - 10);
  Paint(chart);
  ASSERT_EQ(layer.shapes().size(), 1u);
  const ShapePtr s = layer.shapes()[0];
  EXPECT_EQ(s->ChartId, 1);
  EXPECT_EQ(s->Area, chart->Area(1));
  // The pane goes; the pointer then passes over where the shape was.
  chart->RemoveArea();
  ASSERT_EQ(chart->AreaCount(), 1);
  layer.OnMouseMove(0, BarX(chart, 15), sub.top + 20);
  // A shape holds plain pointers to its pane and axis. Removing a pane has to clear the first one,
  // or the next pointer move would follow it into freed memory.
  EXPECT_EQ(s->Area, nullptr);
  // The chart goes while the store still holds its shape.
  quoteboard::mapKeyShapes["kept"] = {s};
  s->ChartId = 0;
  // Marking the shapes dirty attaches them anew by their ChartId, so the shape moves from the
  // removed pane to pane 0.
  layer.MarkAllDirty();
  EXPECT_EQ(s->Area, chart->Area(0));
  QChartControl* facade = charts_.back();
  // Frees the chart in TearDown's order. From here on `chart` and `layer` point to freed objects,
  // and only `s` may be used.
  delete facade->GetCtrl();
  factory_->FreeChartCtrl(facade);
  charts_.pop_back();
  EXPECT_EQ(s->Area, nullptr);
  EXPECT_EQ(s->Axis, nullptr);
}

// ---- Commands and the control-point dialog --------------------------------------------------

TEST_F(DrawingTest, ShapeCommandsLockCopyDeleteAndDeleteAllAsked) {
  KLineControl* chart = Chart(40);
  const ShapePtr s = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  ASSERT_TRUE(s);
  DrawLayer& layer = Layer(chart);
  const D2D_POINT_2F mid = Mid(s);
  ASSERT_EQ(layer.OnRightClick(mid.x, mid.y), -2);
  // The commands act on the shape the right click chose: 232 locks it, 233 unlocks it, and 240
  // makes a copy that is at once attached to the pointer.
  chart->OnMenuCommand(0, 232);
  EXPECT_EQ(s->IsLock, 1);
  chart->OnMenuCommand(0, 233);
  EXPECT_EQ(s->IsLock, 0);
  chart->OnMenuCommand(0, 240);
  ASSERT_EQ(layer.shapes().size(), 2u);
  const ShapePtr copy = layer.shapes()[1];
  EXPECT_EQ(layer.movingShape().get(), copy.get());
  // Source is a weak link to the original. With CrossPeriod at 0 this is an ordinary copy, a shape
  // in its own right.
  EXPECT_EQ(copy->Source.lock().get(), s.get());
  EXPECT_EQ(copy->CrossPeriod, 0);
  EXPECT_EQ(s->Selected, 0);
  // The copy follows the pointer from the original's middle.
  layer.OnMouseMove(0, mid.x + static_cast<float>(chart->axis().BarWidth()) * 2, mid.y);
  EXPECT_EQ(copy->vGriper[0].X, s->vGriper[0].X + 2);
  layer.OnMouseDown(0, mid.x, mid.y);
  // Delete all asks first: "no" keeps them, "yes" erases them.
  panels_.ScriptBoxAnswer(1);
  chart->OnMenuCommand(0, 204);
  EXPECT_EQ(layer.shapes().size(), 2u);
  // The scripted answer 0 is the "yes" button and 1, used above, is "no".
  panels_.ScriptBoxAnswer(0);
  chart->OnMenuCommand(0, 204);
  EXPECT_TRUE(layer.shapes().empty());
  EXPECT_EQ(s->Deleted, 1);
  EXPECT_EQ(copy->Deleted, 1);
  ASSERT_GE(panels_.BoxTexts().size(), 2u);
  EXPECT_EQ(panels_.BoxTexts().back(), L"#453");
}

// F12 (the hot key QuoteBoard registers) shows the palette with the skin's
// pen, and hides it the second time; command 201 does the same.
TEST_F(DrawingTest, FTwelveShowsThePaletteThenHidesIt) {
  KLineControl* chart = Chart(0);
  fakes::FakeDrawTools* palette = panels_.OfferDrawTools();
  // 0x7B is VK_F12. The callback at the same index belongs to it.
  ASSERT_EQ(shell_.hotKeys, std::vector<int>{0x7B});
  ASSERT_TRUE(shell_.hotKeyCallbacks[0]);
  EXPECT_TRUE(shell_.hotKeyCallbacks[0](0, 0, 0, 0x7B));
  EXPECT_TRUE(palette->shown);
  const quoteboard::QuoteSkinConfig& skin = quoteboard::QuoteSkinConfig::Instance();
  EXPECT_EQ(palette->penDefaults,
            (std::vector<int>{skin.drawToolWidth(), static_cast<int>(skin.Colour(118)), skin.drawToolLineType()}));
  EXPECT_TRUE(shell_.hotKeyCallbacks[0](0, 0, 0, 0x7B));
  EXPECT_FALSE(palette->shown);
  EXPECT_TRUE(shell_.hotKeyCallbacks[0](0, 0, 0, 0x41));  // another key: answered, nothing opens
  // Two calls with F12 made two toggles; the call with 0x41 added none.
  EXPECT_EQ(palette->toggles, 2);
  chart->OnMenuCommand(0, 201);
  EXPECT_TRUE(palette->shown);
}

// ---- Settings dialogs -----------------------------------------------------------------------

std::string ReadFileText(const std::string& path) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
  // string, which the JSON parse in the next test rejects by throwing.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The settings dialog of a golden-section shape with 0.382 and 1.618
// unchecked: the shape takes the answer, the line-ratio file keeps the
// kind's four levels, and a chart made afterwards (reading the file) begins
// its next kind-8 pen with them.
TEST_F(DrawingTest, ConfirmedShapeSettingsAreKeptForTheKindInTheLineRatioFile) {
  KLineControl* chart = Chart(40);
  DrawLayer& layer = Layer(chart);
  layer.BeginPen(8, 0);
  layer.OnMouseDown(0, BarX(chart, 10), MidY(chart) - 40);
  layer.OnMouseDown(0, BarX(chart, 20), MidY(chart) + 40);
  Paint(chart);
  ASSERT_EQ(layer.shapes().size(), 1u);
  const ShapePtr s = layer.shapes()[0];
  // Set to something other than the pen's default, so that the width the dialog receives shows
  // that it comes from the shape.
  s->PenWid = 3;
  // Despite its name this is the shape's first control point, so the right click may answer with
  // an index; the next line just asks for a hit.
  const D2D_POINT_2F mid = s->GriperToScreen(s->vGriper[0]);
  ASSERT_NE(layer.OnRightClick(mid.x, mid.y), -1);
  fakes::FakeLinePreference* dialog = panels_.OfferLinePreference();
  dialog->width = 4;
  dialog->colour = 0x00AA33;
  dialog->lineStyle = 2;
  dialog->showPrice = false;
  dialog->extend = true;
  dialog->ratios = {{1, 0.382f}, {1, 0.618f}, {1, 1.382f}, {1, 1.618f}};
  // Runs while the dialog is open and replaces the ratios set above with those the chart passed
  // in, so the answer is built from the real levels. Entries 0 and 3 are 0.382 and 1.618.
  dialog->whileShown = [](fakes::FakeLinePreference& d) {
    d.ratios = d.givenRatios;  // the user unticks two of the levels given
    d.ratios[0].LineCheck = 0;
    d.ratios[3].LineCheck = 0;
  };
  chart->OnMenuCommand(0, 202);
  ASSERT_EQ(dialog->shown, 1);
  EXPECT_EQ(dialog->given.Width, 3);
  EXPECT_EQ(dialog->given.Kind, 8);
  EXPECT_EQ(dialog->given.HasRatios, 1);
  EXPECT_EQ(dialog->given.Fillable, 0);
  EXPECT_EQ(dialog->givenRatios.size(), 4u);
  EXPECT_EQ(s->PenWid, 4);
  EXPECT_EQ(s->Color, 0x00AA33u);
  EXPECT_EQ(s->LineType, 2);
  EXPECT_EQ(s->ShowPrice, 0);
  EXPECT_EQ(s->bExtend, 1);
  ASSERT_EQ(s->vRadios.size(), 4u);
  EXPECT_EQ(s->vRadios[0].LineCheck, 0);

  const nlohmann::json file = nlohmann::json::parse(ReadFileText(quoteboard::LineRatioFilePath()));
  ASSERT_EQ(file["nMapRadiosSize"], 1);
  EXPECT_EQ(file["mapRadios"][0]["mapShapeId"], 8);
  EXPECT_EQ(file["mapRadios"][0]["vRadiosSize"], 4);
  int unchecked = 0;
  // Each comparison adds 1 for a level stored as unticked, so the order in the file does not
  // matter.
  for (const auto& level : file["mapRadios"][0]["vRadios"]) unchecked += level["bCheck"] == false;
  EXPECT_EQ(unchecked, 2);
  EXPECT_EQ(file["mapShowPrice"][0]["bShowPrice"], false);
  EXPECT_EQ(file["mapExtend"][0]["bExtend"], true);

  // Empties the settings in memory, so the values the next chart's pen begins with must have been
  // read from the file.
  quoteboard::LineRatios() = quoteboard::LineRatioMaps{};
  KLineControl* next = Chart(40);
  Layer(next).BeginPen(8, 0);
  ASSERT_TRUE(Layer(next).pen());
  const std::vector<korvane::RatioLine>& begun = Layer(next).pen()->ratios;
  ASSERT_EQ(begun.size(), 4u);
  EXPECT_EQ(begun[0].LineCheck, 0);
  EXPECT_EQ(begun[1].LineCheck, 1);
  EXPECT_EQ(begun[3].LineCheck, 0);
  EXPECT_EQ(begun[3].LineRadio, 1.618f);

  // A cancelled dialog changes nothing.
  fakes::FakeLinePreference* cancelled = panels_.OfferLinePreference();
  cancelled->confirmed = false;
  cancelled->width = 9;
  ASSERT_NE(layer.OnRightClick(mid.x, mid.y), -1);
  chart->OnMenuCommand(0, 202);
  EXPECT_EQ(cancelled->shown, 1);
  EXPECT_EQ(s->PenWid, 4);
}

// The tool-defaults dialog starts from the skin's pen defaults; its answer
// becomes them (kept in the skin's file) and the next pen draws with them.
TEST_F(DrawingTest, TheToolDefaultsDialogSetsTheSkinsPenDefaults) {
  KLineControl* chart = Chart(40);
  quoteboard::QuoteSkinConfig& skin = quoteboard::QuoteSkinConfig::Instance();
  const int width = skin.drawToolWidth(), style = skin.drawToolLineType();
  const std::uint32_t colour = skin.Colour(118);
  // Restores the skin's values when the test returns, also when an ASSERT leaves it early;
  // TearDown does not reset the skin. The lambda refers to the three locals above, which are
  // declared earlier and so outlive it.
  struct Restore {
    std::function<void()> fn;
    ~Restore() { fn(); }
  } restore{[&] { skin.SetDrawToolValues(width, colour, style); }};
  // Known starting values that differ from the dialog's answer in all three fields, so both
  // directions can be checked.
  skin.SetDrawToolValues(1, 0x112233, 0);
  fakes::FakeLineTypeSel* dialog = panels_.OfferLineTypeSel();
  dialog->width = 3;
  dialog->colour = 0x445566;
  dialog->lineStyle = 1;
  chart->EditToolDefaults();
  ASSERT_EQ(dialog->shown, 1);
  EXPECT_EQ(dialog->givenWidth, 1);
  EXPECT_EQ(dialog->givenColour, 0x112233);
  EXPECT_EQ(skin.drawToolWidth(), 3);
  EXPECT_EQ(skin.Colour(118), 0x445566u);
  EXPECT_EQ(skin.drawToolLineType(), 1);
  const ShapePtr s = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Color, 0x445566u);
  EXPECT_EQ(s->PenWid, 3);
  EXPECT_EQ(s->LineType, 1);
  // Without FuncPanels' dialog nothing changes.
  chart->EditToolDefaults();
  EXPECT_EQ(skin.drawToolWidth(), 3);
}

TEST_F(DrawingTest, ThePointDialogsTitleNamesThePeriodThroughTheCheckedFormatter) {
  // The first title has a place for the period's text and gets it there. The second has %d, which
  // does not fit a text, so the title stays as written and the period is added at its end.
  const struct {
    const wchar_t* format;
    std::wstring title;
  } rows[] = {{L"Point on %ls", L"Point on 7 min"}, {L"Point %d on", L"Point %d on 7 min"}};
  KLineControl* chart = Chart(40, 'M', 7);
  const ShapePtr s = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  ASSERT_TRUE(s);
  // The period's own format: with the chart's period value of 7 it gives "7 min". Text 414, set in
  // the loop, is the title around it.
  lang_.texts[199] = L"%d min";
  for (const auto& r : rows) {
    lang_.texts[414] = r.format;
    fakes::FakeGriperSetting* dialog = panels_.OfferGriperSetting();
    const D2D_POINT_2F g = s->GriperToScreen(s->vGriper[1]);
    // Button code 2 released on a control point opens the dialog for that point; the index 1 below
    // is its place in vGriper.
    chart->OnMouseUp(2, static_cast<int>(g.x), static_cast<int>(g.y));
    ASSERT_EQ(dialog->shown, 1) << r.title;
    EXPECT_EQ(dialog->title, r.title);
    EXPECT_EQ(chart->pointDialogIndex(), 1);
  }
}

TEST_F(DrawingTest, APointMovedPastTheLoadedBarsTakesTheSessionsTime) {
  KLineControl* chart = Chart(40);
  const ShapePtr s = Segment(chart, 10, MidY(chart) - 30, 20, MidY(chart) + 30);
  ASSERT_TRUE(s);
  // A date well past the last bar's 20230412, so it cannot come from the loaded data by chance.
  const std::uint64_t projected = 20230610ULL * kDrawDay;
  std::uint64_t askedFrom = 0;
  std::uint32_t askedPeriods = 0;
  // Stands in for the session calendar and notes what was asked: the stamp to start from and how
  // many periods to go forward.
  link_.SetOffsetBars([&](const std::string&, char, std::uint32_t, std::uint64_t from, std::uint32_t* n, bool) {
    askedFrom = from;
    askedPeriods = n ? *n : 0;
    return projected;
  });
  fakes::FakeGriperSetting* dialog = panels_.OfferGriperSetting();
  const int count = chart->axis().BarCount();
  // With 40 bars this picks index 44, which has no bar, so the point's time has to be asked for.
  dialog->whileShown = [&](fakes::FakeGriperSetting& d) { d.Choose(count + 4, u"68123.5"); };
  const D2D_POINT_2F g = s->GriperToScreen(s->vGriper[0]);
  chart->OnMouseUp(2, static_cast<int>(g.x), static_cast<int>(g.y));
  ASSERT_EQ(dialog->shown, 1);
  EXPECT_EQ(s->vGriper[0].Tm, projected);
  EXPECT_DOUBLE_EQ(s->vGriper[0].Y, 68123.5);
  const quoteboard::BarAxis& axis = chart->axis();
  EXPECT_EQ(askedFrom, axis.BarAt(axis.lastBar).DateTimeStamp);
  // The distance is counted from the axis's last bar: with lastBar at 39, index 44 is 5 periods
  // on.
  EXPECT_EQ(static_cast<int>(askedPeriods), count + 4 - axis.lastBar);
  // A bar inside the data: that bar's date.
  dialog = panels_.OfferGriperSetting();
  // Index 12 has a bar, dated 20230313, so the point takes that date and not the projected one.
  dialog->whileShown = [&](fakes::FakeGriperSetting& d) { d.Choose(12, u"68000"); };
  const D2D_POINT_2F h = s->GriperToScreen(s->vGriper[1]);
  chart->OnMouseUp(2, static_cast<int>(h.x), static_cast<int>(h.y));
  EXPECT_EQ(s->vGriper[1].Tm, std::uint64_t(axis.BarAt(12).TradeDate) * kDrawDay);
}

}  // namespace
}  // namespace boardtest
