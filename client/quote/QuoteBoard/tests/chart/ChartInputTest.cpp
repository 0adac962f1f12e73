// The chart's keyboard, wheel, mouse and commands on a chart from the
// factory: what each key does or sends on the bus, the cross-hair and zoom
// steps, the wheel's two meanings, the period cycle, drag-scroll and range
// selection, the commands' notices to the owner, the trade-line modes, the
// countdown's ticks and the script editor's start.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "ChartBars.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "ChartSpiStubs.h"
#include "DrawToolsHolder.h"
#include "DrawToolsHolderTestAccess.h"
#include "EditorResponseWatcher.h"
#include "FakeAutoOrder.h"
#include "FakeFuncPanels.h"
#include "InfoWindows.h"
#include "KLineControl.h"
#include "KLineControlTestAccess.h"
#include "KLineDealTimer.h"
#include "MsgRelay.h"
#include "PlateInfo.h"
#include "PlateManager.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "TestForms.h"
#include "korvane/ClientLinkRefData.h"

namespace boardtest {
namespace {

using korvane::CltHisQuoteData;
using quoteboard::KLineControl;
using quoteboard::QChartControl;

// The owner of the charts: what the chart asked of it.
class OwnerSpi final : public korvane::stubs::QChartSpiStub {
 public:
  // The chart reads these two back through IsActiveChart and IsMultiChart. They start as a lone,
  // active chart, so a test that needs the other branch sets them before it sends the input; the
  // fields below only record.
  bool active = true, multi = false;
  int prev = 0, next = 0, maximise = 0, activated = 0;
  // Holds the flag of each ChartChanged call in order, so comparing the whole vector checks both
  // how many notices came and what each said. Tests clear it just before the step they measure.
  std::vector<bool> changed;
  std::vector<std::pair<int, bool>> counts;
  std::vector<bool> zoomAll;
  std::vector<int> plateOptions;
  std::vector<int> functionKeys;
  void PrevContract() override { ++prev; }
  void OnKeyF3() override { functionKeys.push_back(3); }
  void OnKeyF4() override { functionKeys.push_back(4); }
  void OnKeyF6() override { functionKeys.push_back(6); }
  void NextContract() override { ++next; }
  int ChartChanged(bool flag) override {
    changed.push_back(flag);
    return 0;
  }
  bool IsActiveChart() override { return active; }
  // Counts the request but leaves active as it is, so a test that set active to false keeps seeing
  // an inactive chart after the activation.
  void SetActiveChart(bool) override { ++activated; }
  bool IsMultiChart() override { return multi; }
  void ToggleMaximize() override { ++maximise; }
  void ZoomAll(bool in) override { zoomAll.push_back(in); }
  void SetPlateOption(int option) override { plateOptions.push_back(option); }
  void SetChartCount(int count, bool restore) override { counts.emplace_back(count, restore); }
};

std::vector<CltHisQuoteData> InputDaily(int n) { return CycleDailyBars(n, 20220101); }

// Every chart a test makes reports to the one spi_, so its counters add up across charts and a
// loop that builds several must reset what it compares. Charts, held keys and the form are
// recorded here for TearDown to release, whether or not the test body ran to its end.
class InputTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5, 1);
    // The global context now points at a member of this fixture, so TearDown has to clear it
    // before the fixture is destroyed.
    quoteboard::Context().autoOrder = autoOrder_.Api();
  }
  void TearDown() override {
    // Lets go of modifiers still down when a test stopped early between its two Hold calls. It
    // calls KeyUp directly because Hold erases from held_, which would invalidate this loop's
    // iterators.
    for (unsigned vk : held_) vorntest::KeyUp(vorntest::KeepAliveForm(), vk);
    Pump();
    quoteboard::Context().autoOrder = nullptr;
    for (auto* c : charts_) {
      // The control is reached through the facade, so it is deleted first and the facade goes back
      // to the factory after it. Both must go here, while spi_ and the factory object still exist.
      delete c->GetCtrl();
      factory_->FreeChartCtrl(c);
    }
    delete form_;
    Pump();
    // The lines from here on reset process-wide state that would leak into the next test.
    // LeavingTheChartKeepsOnlyAToolEighteenPen, for example, ends with nToolBarTool at 18, and
    // many tests change the settings block.
    quoteboard::DrawToolsHolderTestAccess::Reset();
    quoteboard::nToolBarTool = -1;
    quoteboard::Charts() = quoteboard::ChartGlobals{};
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
  }
  QChartControl* Make(bool quant = false) {
    auto* chart = static_cast<QChartControl*>(factory_->CreateChartCtrl(quant ? 1 : 0));
    // Recorded before any further call, so TearDown frees the chart even if the rest of the test
    // fails.
    charts_.push_back(chart);
    chart->SetSpi(&spi_);
    // The fixed points in the tests, such as 100,100 or 300,200, count on this size. OnForm gives
    // its form the same 660 by 400 so that the layout does not shift.
    chart->SetRect(0, 0, 660, 400);
    return chart;
  }
  // A daily CU chart holding n bars, laid out by a paint.
  KLineControl* Daily(int n, bool quant = false) {
    QChartControl* chart = Make(quant);
    chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
    char key[21] = {};
    // The page key has to be read after SetContract, because the bars pushed below are addressed
    // to the chart by that key.
    chart->GetPageKey(key);
    const std::vector<CltHisQuoteData> bars = InputDaily(n);
    // The lambda captures key and bars by reference. Pump runs before this method returns, while
    // both still exist; moving it to the callers could leave a pending delivery with dangling
    // references.
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
      s->OnKLine(key, 0, false, bars.data(), static_cast<std::uint32_t>(bars.size()));
    });
    Pump();
    // Tests read firstBar, lastBar, the bar width and the pane rectangles straight after this
    // call, and those come from the layout that a paint does.
    chart->chart()->PaintTo(nullptr, true);
    return chart->chart();
  }
  // Holds or lets go of a modifier as the window system reports it.
  void Hold(unsigned vk, bool down) {
    // OnKeyDown is passed no modifier in these tests, so the chart can learn of Ctrl, Shift or Alt
    // only from the key state set here. held_ mirrors that state; a release removes every entry
    // for the key, so pressing it twice and releasing once leaves nothing behind.
    if (down) {
      vorntest::KeyDown(vorntest::KeepAliveForm(), vk);
      held_.push_back(vk);
    } else {
      vorntest::KeyUp(vorntest::KeepAliveForm(), vk);
      held_.erase(std::remove(held_.begin(), held_.end(), vk), held_.end());
    }
    Pump();
  }
  // Returns copies in sending order, so the result stays valid after shell_.sent is cleared. The
  // command must match exactly; a message under another name shows only in shell_.sent itself.
  std::vector<Sent> Bus(const std::string& command) const {
    std::vector<Sent> out;
    for (const auto& s : shell_.sent)
      if (s.command == command) out.push_back(s);
    return out;
  }
  void Settings(const std::function<void(korvane::QuoteSettingsBlock&)>& change) {
    // Works on a copy of the whole current block, so a second call in the same test keeps what the
    // first one changed. TearDown restores the block.
    korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
    change(block);
    quoteboard::SetQuoteSettings(&block);
  }
  // The chart placed on a shown form (its timers need one), laid out again.
  void OnForm(KLineControl* chart) {
    // form_ holds a single form and is overwritten without a delete, so call this at most once per
    // test.
    form_ = new VLForm(nullptr);
    form_->SetSize(660.0f, 400.0f);
    form_->AddInline(chart);
    form_->Show();
    Pump();
    chart->PaintTo(nullptr, true);
  }
  std::size_t BarRequests() {
    std::size_t n = 0;
    // Adds 1 for each matching call and 0 for the others, counting since the last ClearPageCalls.
    // Clear the list right before the step to be measured, since loading the chart makes page
    // calls of its own.
    for (const auto& c : link_.PageCalls()) n += c.op == "SubscribeKLine";
    return n;
  }
  // Reads the pane's present layout, so a value kept across a resize, an added pane or another
  // chart kind may be stale.
  static int MainLeft(KLineControl* c) { return static_cast<int>(c->Area(0)->rcDraw.left); }
  static int MainMidY(KLineControl* c) {
    const D2D_RECT_F& r = c->Area(0)->rcDraw;
    return static_cast<int>((r.top + r.bottom) / 2);
  }

  // Declared ahead of factory_, which is initialised from its address; members are initialised in
  // the order of declaration.
  quoteboard::QuoteBoardFactory factoryObject_;
  korvane::IQuoteBoardFactoryApi* factory_ = &factoryObject_;
  const korvane::TContractEntry* cu_ = nullptr;
  OwnerSpi spi_;
  fakes::FakeAutoOrder autoOrder_;
  std::vector<QChartControl*> charts_;
  std::vector<unsigned> held_;
  VLForm* form_ = nullptr;
};

// ---- Keys ---------------------------------------------------------------------------------

TEST_F(InputTest, KeysForwardedOrSilent) {
  KLineControl* chart = Daily(40);
  shell_.sent.clear();
  chart->OnKeyDown('A', 0, 0);
  // None of these may send anything, under any command. The total of 2 at the end of the test is
  // what proves it, as the list filtered by OnKeyDown would miss a message with another name.
  for (unsigned key : {VK_SHIFT, VK_MENU, VK_F1, VK_F2, VK_F12, VK_NUMLOCK}) chart->OnKeyDown(key, 0, 0);
  Hold(VK_MENU, true);
  chart->OnKeyDown('6', 0, 0);  // Alt+6 has no meaning here: forwarded as well
  Hold(VK_MENU, false);
  const auto keys = Bus("OnKeyDown");
  // The forwarded text is the virtual key code in decimal: 'A' is 65 and '6' is 54. The size is
  // asserted first because the lines below index the list.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].text, "65");
  EXPECT_EQ(keys[0].sender, "QuoteFrames");
  EXPECT_EQ(keys[1].text, "54");
  EXPECT_EQ(shell_.sent.size(), 2u);
}

TEST_F(InputTest, ContractKeysAndTheQuantChart) {
  // A quant chart ignores the page keys but still obeys Ctrl with an arrow, which is why PageUp
  // and Ctrl+Up expect different counts for the same kind of chart.
  const struct {
    const char* name;
    bool quant, ctrl;
    unsigned key;
    int prev, next;
  } rows[] = {
      {"PageUp", false, false, VK_PRIOR, 1, 0},
      {"PageDown", false, false, VK_NEXT, 0, 1},
      {"PageUp on a quant chart", true, false, VK_PRIOR, 0, 0},
      {"Ctrl+Up on a quant chart", true, true, VK_UP, 1, 0},
      {"Ctrl+Down", false, true, VK_DOWN, 0, 1},
  };
  for (const auto& r : rows) {
    KLineControl* chart = Daily(40, r.quant);
    // The charts share one owner, so the counts of the row before have to go.
    spi_.prev = spi_.next = 0;
    if (r.ctrl) Hold(VK_CONTROL, true);
    chart->OnKeyDown(r.key, 0, 0);
    if (r.ctrl) Hold(VK_CONTROL, false);
    EXPECT_EQ(spi_.prev, r.prev) << r.name;
    EXPECT_EQ(spi_.next, r.next) << r.name;
  }
}

TEST_F(InputTest, EscapeTakesOneRuleAtATime) {
  KLineControl* chart = Daily(40);
  QChartControl* facade = chart->facade();
  // A trade-line mode first: it ends and AutoOrder hears of it.
  quoteboard::KLineControlTestAccess::SetCross(*chart, true, 100, 100);
  quoteboard::KLineControlTestAccess::SetTradeLineMode(*chart, 1);
  chart->OnKeyDown(VK_ESCAPE, 0, 0);
  EXPECT_EQ(chart->tradeLineMode(), 0);
  EXPECT_TRUE(chart->crossShown());
  // The whole call list is compared, so this also shows that AutoOrder was told once and of
  // nothing else.
  EXPECT_EQ(autoOrder_.Calls(), std::vector<std::string>{"EndLineDrawing"});
  // Then the cross-hair.
  chart->OnKeyDown(VK_ESCAPE, 0, 0);
  EXPECT_FALSE(chart->crossShown());
  EXPECT_EQ(chart->chartKind(), 'K');
  // Then the K-line chart turns to time-sharing.
  spi_.changed.clear();
  chart->OnKeyDown(VK_ESCAPE, 0, 0);
  EXPECT_EQ(chart->chartKind(), 'D');
  EXPECT_EQ(spi_.changed, std::vector<bool>{false});
  // A chart that may not: the owner is told Enter was pressed.
  KLineControl* fixed = Daily(40);
  quoteboard::KLineControlTestAccess::SetAllowTimeSharing(*fixed, false);
  shell_.sent.clear();
  fixed->OnKeyDown(VK_ESCAPE, 0, 0);
  EXPECT_EQ(fixed->chartKind(), 'K');
  // This notice is looked for on the bus, not among the owner's calls in spi_.
  EXPECT_EQ(Bus("FreshStrategyGraph").size(), 1u);
  // A quant chart ignores Escape.
  KLineControl* quant = Daily(40, true);
  quoteboard::KLineControlTestAccess::SetCross(*quant, true, 100, 100);
  quant->OnKeyDown(VK_ESCAPE, 0, 0);
  EXPECT_TRUE(quant->crossShown());
  (void)facade;
}

TEST_F(InputTest, EscapeTakesAPendingPenBeforeTheCrossHair) {
  KLineControl* chart = Daily(40);
  quoteboard::IChartDrawLayer& layer = chart->drawLayer();
  // The palette's tool goes first, the tool bar's with the next Escape.
  fakes::FakeDrawTools* palette = panels_.OfferDrawTools();
  quoteboard::ShowDrawTools();
  palette->tool = 7;
  quoteboard::nToolBarTool = 5;
  quoteboard::KLineControlTestAccess::SetCross(*chart, true, 100, 100);
  // One row per Escape, on the same chart. The first clears palette tool 7 and the pen, the second
  // clears tool bar tool 5 and the new pen. In the third no tool is chosen, so pen 3 does not
  // count as pending: it stays and the cross-hair goes instead.
  const struct {
    int paletteTool, toolBarTool, penAfter;
    bool crossShown;
  } after[] = {{-1, 5, -1, true}, {-1, -1, -1, true}, {-1, -1, 3, false}};
  int step = 0;
  for (const auto& r : after) {
    // The Escape of the round before cancelled the pen, so each round starts another.
    layer.BeginPen(3, 0);
    chart->OnKeyDown(VK_ESCAPE, 0, 0);
    EXPECT_EQ(palette->tool, r.paletteTool) << step;
    EXPECT_EQ(quoteboard::nToolBarTool, r.toolBarTool) << step;
    EXPECT_EQ(layer.GetPenType(), r.penAfter) << step;
    EXPECT_EQ(chart->crossShown(), r.crossShown) << step;
    layer.CancelPen();
    ++step;
  }
  EXPECT_EQ(chart->chartKind(), 'K');
}

TEST_F(InputTest, LeavingTheChartKeepsOnlyAToolEighteenPen) {
  KLineControl* chart = Daily(40);
  quoteboard::IChartDrawLayer& layer = chart->drawLayer();
  fakes::FakeDrawTools* palette = panels_.OfferDrawTools();
  // The tool bar's tool decides when there is one (not -1); otherwise the palette's does, if a
  // holder exists. So palette 5 with tool bar 18 keeps the pen, while palette 18 with tool bar 5
  // loses it. With no tool at all the pen is kept.
  const struct {
    bool holder;
    int paletteTool, toolBarTool;
    bool cancelled;
  } rows[] = {
      {false, -1, -1, false}, {false, -1, 5, true},  {false, -1, 18, false}, {true, 5, -1, true},
      {true, 5, 18, false},   {true, 18, -1, false}, {true, 18, 5, true},    {true, -1, 18, false},
  };
  for (const auto& r : rows) {
    // The holder outlives a row, so it is dropped each time; otherwise a row without a holder
    // would depend on where it stands in the table.
    quoteboard::DrawToolsHolderTestAccess::Reset();
    if (r.holder) quoteboard::ShowDrawTools();
    palette->tool = r.paletteTool;
    quoteboard::nToolBarTool = r.toolBarTool;
    layer.BeginPen(3, 0);  // a pen without points: not placing
    chart->OnMouseLeave();
    EXPECT_EQ(layer.GetPenType(), r.cancelled ? -1 : 3) << r.holder << " " << r.paletteTool << " " << r.toolBarTool;
    layer.CancelPen();
  }
}

TEST_F(InputTest, KeysThatToggleTheChartsParts) {
  KLineControl* chart = Daily(60);
  // Where changed simply returns true, the fixture reads no flag from the chart and the status
  // label is the evidence. Alt+X and Alt+Y add no label and are judged by their flags alone.
  const struct {
    const char* name;
    unsigned modifier, key;
    std::function<bool()> changed;
    int status;  // the main pane's status label it adds, 0 none
  } rows[] = {
      {"Alt+X", VK_MENU, 'X', [&] { return !chart->showXAxis(); }, 0},
      {"Alt+Y", VK_MENU, 'Y', [&] { return !chart->showYAxis(); }, 0},
      {"Ctrl+R", VK_CONTROL, 'R', [&] { return chart->reverse(); }, 353},
      {"Alt+R", VK_MENU, 'R', [] { return true; }, 489},
      {"Ctrl+O", VK_CONTROL, 'O', [] { return true; }, 476},
      {"Alt+T", VK_MENU, 'T', [] { return true; }, 475},
      {"Alt+L", VK_MENU, 'L', [&] { return chart->logAxis(); }, 419},
  };
  for (const auto& r : rows) {
    shell_.sent.clear();
    Hold(r.modifier, true);
    chart->OnKeyDown(r.key, 0, 0);
    Hold(r.modifier, false);
    EXPECT_TRUE(r.changed()) << r.name;
    // Kept as a reference so that the check after the second press reads the pane's current labels
    // and not a copy taken after the first.
    auto& status = chart->Area(0)->statusTexts;
    if (r.status) EXPECT_NE(std::find(status.begin(), status.end(), r.status), status.end()) << r.name;
    EXPECT_TRUE(Bus("OnKeyDown").empty()) << r.name;
    // Pressed again the part comes back and its label goes.
    Hold(r.modifier, true);
    chart->OnKeyDown(r.key, 0, 0);
    Hold(r.modifier, false);
    EXPECT_FALSE(r.status && std::find(status.begin(), status.end(), r.status) != status.end()) << r.name;
  }
  // Without its modifier the letter goes to the bus.
  shell_.sent.clear();
  chart->OnKeyDown('X', 0, 0);
  ASSERT_EQ(Bus("OnKeyDown").size(), 1u);
  EXPECT_EQ(Bus("OnKeyDown")[0].text, "88");
  // Insert and Delete add and remove an indicator pane and tell the owner.
  spi_.changed.clear();
  chart->OnKeyDown(VK_INSERT, 0, 0);
  EXPECT_EQ(chart->AreaCount(), 2);
  chart->OnKeyDown(VK_DELETE, 0, 0);
  EXPECT_EQ(chart->AreaCount(), 1);
  // Adding and removing a pane each send one notice, both with false. Clearing the vector before
  // Insert keeps the notices of the toggles above out of this comparison.
  EXPECT_EQ(spi_.changed, (std::vector<bool>{false, false}));
  // F5 turns to time-sharing, Enter goes back.
  chart->OnKeyDown(VK_F5, 0, 0);
  EXPECT_EQ(chart->chartKind(), 'D');
  chart->OnKeyDown(VK_RETURN, 0, 0);
  EXPECT_EQ(chart->chartKind(), 'K');
}

TEST_F(InputTest, AltAndADigitAddsTheContractToThatSelfPlate) {
  quoteboard::PlateManager& manager = quoteboard::PlateManager::Instance();
  quoteboard::PlateInfo* group = manager.AddPlate("SELFGROUP", L"Mine", "", false);
  // The group's main plate is not counted: Alt+1 is the first plate after it.
  for (const char* key : {"MAIN", "SELF1", "SELF2", "SELF3"}) {
    auto plate = std::make_unique<quoteboard::PlateInfo>();
    std::strncpy(plate->Key, key, sizeof(plate->Key) - 1);
    plate->IsUserRows = true;
    // Both links are set by hand: the plate points to its group, and the group takes ownership of
    // the plate on the next line, after which the local pointer is empty.
    plate->Parent = group;
    group->SubPlates.push_back(std::move(plate));
  }
  manager.classes()[quoteboard::kClassSelf] = {group};
  KLineControl* chart = Daily(40);
  const auto rows = [&](int i) { return group->SubPlates[static_cast<std::size_t>(i)]->Rows.size(); };
  // The cases run on the same plates, so counts carry over from row to row. Alt+2 fills index 2,
  // SELF2, because index 0 is MAIN; numeric pad 1 then fills SELF1 while SELF2 keeps its one row.
  const struct {
    const char* name;
    bool alt;
    unsigned key;
    std::vector<std::size_t> counts;  // MAIN, SELF1, SELF2, SELF3 afterwards
    bool forwarded;
  } cases[] = {
      {"Alt+2", true, '2', {0, 0, 1, 0}, false},
      {"Alt+numeric pad 1", true, VK_NUMPAD1, {0, 1, 1, 0}, false},
      {"Alt+2 again: the contract is there once", true, '2', {0, 1, 1, 0}, false},
      {"Alt+5: no fifth plate", true, '5', {0, 1, 1, 0}, false},
      {"3 without Alt", false, '3', {0, 1, 1, 0}, true},
  };
  for (const auto& c : cases) {
    shell_.sent.clear();
    if (c.alt) Hold(VK_MENU, true);
    chart->OnKeyDown(c.key, 0, 0);
    if (c.alt) Hold(VK_MENU, false);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(rows(i), c.counts[static_cast<std::size_t>(i)]) << c.name << " plate " << i;
    }
    // Switch_Plate is sent once even when nothing was added, as with the contract already in the
    // plate or the digit without a plate. Only the key without Alt goes to OnKeyDown instead.
    EXPECT_EQ(Bus("Switch_Plate").size(), c.forwarded ? 0u : 1u) << c.name;
    EXPECT_EQ(Bus("OnKeyDown").size(), c.forwarded ? 1u : 0u) << c.name;
  }
  // Compares addresses: the row refers to the very contract record the chart was given.
  EXPECT_EQ(group->SubPlates[2]->Rows[0].Contract, cu_);
  // The manager is a singleton and outlives the test, so the class list must not keep pointing at
  // this group.
  manager.classes()[quoteboard::kClassSelf].clear();
}

TEST_F(InputTest, FunctionKeysGoToTheOwnerAndF10OpensTheCommodity) {
  KLineControl* chart = Daily(40);
  shell_.sent.clear();
  // F4 comes twice to show that a repeated key is reported again and that the order is kept.
  for (unsigned key : {VK_F3, VK_F4, VK_F6, VK_F4}) chart->OnKeyDown(key, 0, 0);
  EXPECT_EQ(spi_.functionKeys, (std::vector<int>{3, 4, 6, 4}));
  EXPECT_TRUE(shell_.sent.empty()) << "none of them is forwarded";

  shell_.mainForm = vorntest::KeepAliveForm();
  chart->OnKeyDown(VK_F10, 0, 0);
  // Collected before the second F10 below, and over all page calls since the start, so the single
  // entry means that the key asked once and that loading the chart did not ask.
  std::vector<std::string> asked;
  for (const auto& c : link_.PageCalls())
    if (c.op == "QryCommodityF10") asked.push_back(c.key);
  EXPECT_EQ(asked, std::vector<std::string>{"SHFE|F|CU"});
  quoteboard::CommodityInfoFrm* info = quoteboard::CommodityInfoFrm::Instance();
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->ctrl(), nullptr);
  EXPECT_EQ(info->ctrl()->key(), "SHFE|F|CU");
  EXPECT_TRUE(info->frame()->IsShow());
  chart->OnKeyDown(VK_F10, 0, 0);  // the one window toggles
  EXPECT_FALSE(info->frame()->IsShow());
  EXPECT_TRUE(Bus("OnKeyDown").empty());
}

TEST_F(InputTest, CtrlHomeJumpsToTheChosenDay) {
  KLineControl* chart = Daily(60);
  // All 60 bars fit, so the view starts at bar 0 and the expected x further down can count its 30
  // bars from the pane's left edge.
  ASSERT_EQ(chart->axis().firstBar, 0);
  auto* dialog = panels_.OfferSelectionDate();
  dialog->year = 2022;
  dialog->month = 2;
  // The expected index depends on how the helper dates its bars. From 20220101, months of 28 days
  // put 1 February at 28 and 3 February at 30; real calendar days would give 33. Change the
  // helper's dates and this test has to follow.
  dialog->day = 3;  // bar 30
  Hold(VK_CONTROL, true);
  chart->OnKeyDown(VK_HOME, 0, 0);
  Hold(VK_CONTROL, false);
  EXPECT_EQ(dialog->title, L"#468");
  EXPECT_TRUE(chart->crossShown());
  EXPECT_EQ(chart->axis().cursorBar, 30);
  const auto& axis = chart->axis();
  // The cross-hair stands in the middle of the bar: the pane's left edge, plus the pixels of the
  // 30 bars before it, plus half a bar cut to whole pixels.
  EXPECT_EQ(chart->crossX(), MainLeft(chart) + axis.BarsToPixels(30) + static_cast<int>(axis.BarWidth() / 2));
}

TEST_F(InputTest, TheLinkButtonsTipSaysWhetherTheChartIsLinked) {
  struct PlateZone final : VLCtrlZone {
    void SetZoneSize(float, float) override {}
    void OnZoneEvent(void*, int64_t, int64_t) override {}
    const wchar_t* GetZoneName() override { return L"QuotePlate"; }
    VLCtrl* GetCtrl() override { return nullptr; }
  } zone;
  QChartControl* facade = Make();
  // The client zone is set before the contract and the paint, and the assertion below makes sure
  // the button was laid out. Without a button rectangle, the moves to 10,8 would test nothing.
  facade->SetClient(&zone);
  facade->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  KLineControl* chart = facade->chart();
  chart->PaintTo(nullptr, true);
  ASSERT_GT(chart->linkButtonRect().right, 0);
  for (bool linked : {false, true}) {
    quoteboard::KLineControlTestAccess::SetLinkage(*chart, linked);
    chart->OnMouseMove(0, 10, 8);
    EXPECT_TRUE(chart->linkTipShown());
    EXPECT_EQ(chart->linkTipText(), linked ? 245 : 249);
    chart->OnMouseMove(0, 300, 200);
    EXPECT_FALSE(chart->linkTipShown());
  }
  // A click on the button switches the linkage and tells the owner.
  spi_.changed.clear();
  // The loop above ended with the chart linked, so this click has to turn the linkage off. The
  // press and the release are both sent, as a click consists of the two.
  chart->OnMouseDown(1, 10, 8);
  chart->OnMouseUp(1, 10, 8);
  EXPECT_FALSE(chart->linkage());
  EXPECT_EQ(spi_.changed, std::vector<bool>{false});
  // zone is a local of this test while the chart lives until TearDown, so the chart must let go of
  // the pointer before the test returns.
  facade->SetClient(nullptr);
}

// ---- Cross-hair ----------------------------------------------------------------------------

TEST_F(InputTest, CursorStepsAndScrollsAtTheEdge) {
  KLineControl* chart = Daily(300);
  QChartControl* facade = chart->facade();
  auto& axis = chart->axis();
  // The steps below scroll six bars toward older ones in total, so there must be bars to the left
  // of the view for the offset to grow.
  ASSERT_GT(axis.firstBar, 10);
  // Hidden: Left shows it on the newest visible bar, Right on the oldest; nothing scrolls.
  chart->OnKeyDown(VK_LEFT, 0, 0);
  EXPECT_TRUE(chart->crossShown());
  EXPECT_EQ(axis.cursorBar, axis.lastBar);
  EXPECT_FALSE(chart->crossFollowsMouse());
  // Cutting the width to an integer before halving gives the same pixel as halving first, so this
  // agrees with the half-bar term in the Ctrl+Home test.
  const int w = static_cast<int>(axis.BarWidth());
  EXPECT_EQ(chart->crossX(), MainLeft(chart) + axis.BarsToPixels(axis.lastBar - axis.firstBar) + w / 2);
  // Hidden again by hand, because Right picks the oldest visible bar only when the cross-hair is
  // not shown yet; shown, it would take a step.
  quoteboard::KLineControlTestAccess::SetCross(*chart, false, 0, 0);
  chart->OnKeyDown(VK_RIGHT, 0, 0);
  EXPECT_EQ(axis.cursorBar, axis.firstBar);
  EXPECT_EQ(facade->GetScrollOffset(), 0);
  // At the left edge: Left scrolls one bar older and the cross-hair stays.
  const int first = axis.firstBar;
  chart->OnKeyDown(VK_LEFT, 0, 0);
  EXPECT_EQ(facade->GetScrollOffset(), 1);
  EXPECT_EQ(axis.cursorBar, first);
  Hold(VK_CONTROL, true);
  // Ctrl makes the step five bars: the offset goes from 1 to 6. At the edge the whole step goes
  // into scrolling, so cursorBar does not change.
  chart->OnKeyDown(VK_LEFT, 0, 0);
  Hold(VK_CONTROL, false);
  EXPECT_EQ(facade->GetScrollOffset(), 6);
  EXPECT_EQ(axis.cursorBar, first);
  // Inside the view a step moves the cursor, not the view.
  axis.cursorBar = first + 10;
  chart->OnKeyDown(VK_RIGHT, 0, 0);
  EXPECT_EQ(axis.cursorBar, first + 11);
  EXPECT_EQ(facade->GetScrollOffset(), 6);
}

TEST_F(InputTest, TimeSharingCursorIgnoresModifiers) {
  KLineControl* chart = Daily(40);
  chart->facade()->SwitchToTimeSharing();
  chart->PaintTo(nullptr, true);
  ASSERT_EQ(chart->chartKind(), 'D');
  // The chart has no time-sharing data, so a view of 31 bars is written in by hand. That way it is
  // the modifier that keeps the cross-hair hidden and not an empty view.
  chart->axis().firstBar = 0;
  chart->axis().lastBar = 30;
  for (unsigned modifier : {VK_CONTROL, VK_SHIFT, VK_MENU}) {
    quoteboard::KLineControlTestAccess::SetCross(*chart, false, 0, 0);
    Hold(modifier, true);
    chart->OnKeyDown(VK_LEFT, 0, 0);
    Hold(modifier, false);
    EXPECT_FALSE(chart->crossShown()) << modifier;
  }
}

// ---- Zoom ----------------------------------------------------------------------------------

TEST_F(InputTest, ZoomOutAtTheWidestLevelWaitsForThePaint) {
  KLineControl* chart = Daily(300);
  chart->facade()->SetZoomLevel(0);
  chart->PaintTo(nullptr, true);
  chart->OnKeyDown(VK_LEFT, 0, 0);
  ASSERT_TRUE(chart->crossShown());
  spi_.changed.clear();
  // Level 0 has nothing wider, so the level stays, yet the key leaves a cursor placement waiting
  // for the next paint. Until that paint clears it, zoom keys are dropped, and no notice goes to
  // the owner.
  chart->OnKeyDown(VK_DOWN, 0, 0);
  EXPECT_TRUE(chart->placeCursorPending());
  EXPECT_EQ(chart->axis().zoomLevel, 0);
  // A zoom in before the paint is ignored too.
  chart->OnKeyDown(VK_UP, 0, 0);
  EXPECT_EQ(chart->axis().zoomLevel, 0);
  EXPECT_TRUE(spi_.changed.empty());
  chart->PaintTo(nullptr, true);
  EXPECT_FALSE(chart->placeCursorPending());
  chart->OnKeyDown(VK_UP, 0, 0);
  EXPECT_EQ(chart->axis().zoomLevel, 1);
  // Three zoom keys were pressed since the vector was cleared, and only the last changed the
  // level, so there is exactly one notice.
  EXPECT_EQ(spi_.changed, std::vector<bool>{false});
}

TEST_F(InputTest, TimeSharingDayCount) {
  link_.AddContract("ZCE|F|SR|401");
  link_.AddContract("SSE|T|FUNDS|510050");
  // Down adds a day and Up takes one away. The count stops at 5 going up; going down, the limit
  // depends on the contract: the ZCE future may go from 1 to 0, while the SSE fund stays at 1.
  const struct {
    const char* code;
    int from;
    unsigned key;
    int to;
  } rows[] = {
      {"SHFE|F|CU|2309", 5, VK_DOWN, 5},
      {"SHFE|F|CU|2309", 2, VK_DOWN, 3},
      {"SHFE|F|CU|2309", 3, VK_UP, 2},
      {"ZCE|F|SR|401", 1, VK_UP, 0},
      {"SSE|T|FUNDS|510050", 1, VK_UP, 1},
  };
  for (const auto& r : rows) {
    QChartControl* facade = Make();
    const korvane::TContractEntry* contract = nullptr;
    link_.Api()->GetContracts("", r.code, &contract, 1, false);
    ASSERT_NE(contract, nullptr) << r.code;
    facade->SetContract(contract, 'M', 1, 'D', false, true, false, 0);
    KLineControl* chart = facade->chart();
    ASSERT_EQ(chart->chartKind(), 'D');
    // Set straight on the axis, so each row starts from its own count whatever SetContract chose.
    chart->axis().days = r.from;
    chart->OnKeyDown(r.key, 0, 0);
    EXPECT_EQ(chart->axis().days, r.to) << r.code << " " << r.from;
  }
}

// The client's zoom steps (facade slots 33, 36, 37): one level each, never
// handed to the other charts of a multi-chart view; a time-sharing chart
// takes slot 33 only while it is the active chart.
TEST_F(InputTest, TheClientsZoomStepsChangeOneChartOnly) {
  // With a lone chart an empty zoomAll would prove nothing, so the owner claims several charts
  // while the four zoom calls run.
  spi_.multi = true;
  KLineControl* chart = Daily(300);
  QChartControl* facade = chart->facade();
  facade->SetZoomLevel(5);
  facade->Zoom(true);
  EXPECT_EQ(chart->axis().zoomLevel, 6);
  facade->Zoom(false);
  EXPECT_EQ(chart->axis().zoomLevel, 5);
  facade->ZoomIn();
  EXPECT_EQ(chart->axis().zoomLevel, 6);
  facade->ZoomOut();
  EXPECT_EQ(chart->axis().zoomLevel, 5);
  EXPECT_TRUE(spi_.zoomAll.empty());
  spi_.multi = false;

  QChartControl* timeSharing = Make();
  timeSharing->SetContract(cu_, 'M', 1, 'D', false, true, false, 0);
  ASSERT_EQ(timeSharing->chart()->chartKind(), 'D');
  timeSharing->chart()->axis().days = 2;
  spi_.active = false;
  // For a time-sharing chart Zoom(false) means one more day. The call changes nothing while the
  // owner reports the chart inactive; the same call after active is set takes the count from 2 to
  // 3.
  timeSharing->Zoom(false);
  EXPECT_EQ(timeSharing->chart()->axis().days, 2);
  spi_.active = true;
  timeSharing->Zoom(false);
  EXPECT_EQ(timeSharing->chart()->axis().days, 3);
}

TEST_F(InputTest, ReviewModeZeroKeepsItsHiddenBarsHidden) {
  KLineControl* chart = Daily(60);
  panels_.OfferReviewTraining();
  chart->review().StartReview(0);
  ASSERT_TRUE(chart->ReviewRunning());
  // The start bar is the limit for scrolling. In mode 0 the limit itself is refused, so offset 5
  // fails and 6 passes; in mode 1 offset 5 is already allowed.
  chart->SetStartBar(5);
  EXPECT_FALSE(chart->ReviewAllowsOffset(5));
  EXPECT_TRUE(chart->ReviewAllowsOffset(6));
  chart->review().CloseFrame();
  panels_.OfferReviewTraining();
  chart->review().StartReview(1);
  ASSERT_TRUE(chart->ReviewRunning());
  chart->SetStartBar(5);
  EXPECT_TRUE(chart->ReviewAllowsOffset(5));
  chart->review().CloseFrame();
}

// ---- Wheel ---------------------------------------------------------------------------------

TEST_F(InputTest, WheelActsOncePerMessage) {
  // With 0 the wheel steps through contracts, and with 1 it zooms; Ctrl swaps the two meanings.
  Settings([](korvane::QuoteSettingsBlock& b) { b.Base.cMouseWheelOper = 0; });
  KLineControl* chart = Daily(300);
  // The size of the delta does not matter, only its sign. A third of a 120 notch gives one step
  // back, three notches the other way give one step forward, and 0 gives none.
  chart->OnMouseWheel(0, 40);
  EXPECT_EQ(spi_.prev, 1);
  chart->OnMouseWheel(0, -360);
  EXPECT_EQ(spi_.next, 1);
  chart->OnMouseWheel(0, 0);
  EXPECT_EQ(spi_.prev + spi_.next, 2);

  const struct {
    std::int8_t wheelZooms;
    bool ctrl;
    bool zooms;
  } rows[] = {{1, false, true}, {1, true, false}, {0, true, true}, {0, false, false}};
  for (const auto& r : rows) {
    Settings([&](korvane::QuoteSettingsBlock& b) { b.Base.cMouseWheelOper = r.wheelZooms; });
    // Read afresh for every row, since the rows that zoom leave the level one higher for those
    // after them.
    const int level = chart->axis().zoomLevel;
    spi_.prev = 0;
    if (r.ctrl) Hold(VK_CONTROL, true);
    chart->OnMouseWheel(0, 120);
    if (r.ctrl) Hold(VK_CONTROL, false);
    EXPECT_EQ(chart->axis().zoomLevel, r.zooms ? level + 1 : level) << int(r.wheelZooms) << r.ctrl;
    EXPECT_EQ(spi_.prev, r.zooms ? 0 : 1) << int(r.wheelZooms) << r.ctrl;
  }
}

// ---- Periods -------------------------------------------------------------------------------

TEST_F(InputTest, F8CyclesTheEnabledPeriods) {
  // Cycle positions: 14 day, 15 week, 16 month, 17 year.
  const struct {
    const char* name;
    char kind;
    int value;
    std::vector<int> enabled;
    int expected;
  } rows[] = {
      {"year, all enabled: wraps", 'D', 365, {}, 202},
      {"year, only itself", 'D', 365, {17}, 202},
      {"day, week disabled", 'D', 1, {0, 14, 16, 17}, 233},
      {"day, all enabled", 'D', 1, {}, 232},
  };
  for (const auto& r : rows) {
    Settings([&](korvane::QuoteSettingsBlock& b) {
      // An empty list stands for all 18 periods on; otherwise everything is cleared here and the
      // next loop switches on the listed ones.
      for (int i = 0; i < 18; ++i) b.PeriodShown[i] = r.enabled.empty() ? 1 : 0;
      for (int i : r.enabled) b.PeriodShown[i] = 1;
    });
    QChartControl* facade = Make();
    facade->SetContract(cu_, r.kind, r.value, 'K', false, true, false, 1);
    facade->chart()->OnKeyDown(VK_F8, 0, 0);
    EXPECT_EQ(facade->GetPeriodId(), r.expected) << r.name;
  }
  shell_.sent.clear();
  QChartControl* facade = Make();
  facade->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  Settings([](korvane::QuoteSettingsBlock& b) {
    for (auto& flag : b.PeriodShown) flag = 1;
  });
  facade->chart()->OnKeyDown(VK_F8, 0, 0);
  const auto periods = Bus("");
  ASSERT_EQ(periods.size(), 1u);
  // The step from day to week is announced as type D with a slice of 7, the same pair that
  // SetPeriod takes for weekly bars elsewhere in these tests.
  EXPECT_EQ(periods[0].text, "type=D;slice=7;mainchart=K;src=kline");
}

// ---- Mouse ---------------------------------------------------------------------------------

TEST_F(InputTest, DragScrollsByWholeBarsRoundedAway) {
  Settings([](korvane::QuoteSettingsBlock& b) { b.Base.cMouseDragOper = 0; });
  KLineControl* chart = Daily(300);
  QChartControl* facade = chart->facade();
  const double w = chart->axis().BarWidth();
  const int y = MainMidY(chart);
  const int x0 = MainLeft(chart) + 200;
  // Dragging right moves toward older bars, and half bars round away from zero. From 0, 2.5 bars
  // give 3; from 10, -2.5 counts as -3 and gives 7; from 1 the same drag would give -2 and is held
  // at 0.
  const struct {
    int base;
    double bars;
    int expected;
  } rows[] = {{0, 2.5, 3}, {10, -2.5, 7}, {1, -2.5, 0}, {0, -2.5, 0}};
  for (const auto& r : rows) {
    facade->SetScrollOffset(r.base);
    chart->PaintTo(nullptr, true);
    chart->OnMouseDown(1, x0, y);
    chart->OnMouseMove(1, x0 + static_cast<int>(r.bars * w), y);
    chart->OnMouseUp(1, x0 + static_cast<int>(r.bars * w), y);
    EXPECT_EQ(facade->GetScrollOffset(), r.expected) << r.base << " " << r.bars;
    // The release after a drag must not count as a click, which would show the cross-hair.
    EXPECT_FALSE(chart->crossShown());
  }
}

TEST_F(InputTest, ADragPastTheLoadedBarsReloadsOnTheTimerAndOnceMoreOnRelease) {
  Settings([](korvane::QuoteSettingsBlock& b) { b.Base.cMouseDragOper = 0; });
  KLineControl* chart = Daily(300);
  OnForm(chart);
  quoteboard::KLineDealTimer* timer = chart->dealTimer();
  const int y = MainMidY(chart), x0 = MainLeft(chart) + 200;
  // Uses the bar width cut to whole pixels, so the drag covers three bars or slightly less;
  // rounding away from zero still makes it three.
  const int step = 3 * static_cast<int>(chart->axis().BarWidth());
  // Older bars: the offset moves and the 100 ms reload timer runs.
  chart->OnMouseDown(1, x0, y);
  chart->OnMouseMove(1, x0 + step, y);
  ASSERT_EQ(chart->facade()->GetScrollOffset(), 3);
  EXPECT_FALSE(timer->IsTimerKilled());
  // Cleared after the move and before the release, so the count below holds only what the release
  // itself asks for.
  link_.ClearPageCalls();
  chart->OnMouseUp(1, x0 + step, y);
  EXPECT_EQ(BarRequests(), 1u) << "one last step at the drag's offset";
  EXPECT_TRUE(timer->IsTimerKilled());
  // Gives a leftover tick the chance to run, so the second count can show that none was pending.
  Pump();
  EXPECT_EQ(BarRequests(), 1u) << "no tick after the release";

  // Toward the newest bar already at the edge: only the margin moves.
  chart->facade()->SetScrollOffset(0);
  chart->PaintTo(nullptr, true);
  link_.ClearPageCalls();
  chart->OnMouseDown(1, x0, y);
  chart->OnMouseMove(1, x0 - step, y);
  EXPECT_EQ(chart->facade()->GetScrollOffset(), 0);
  EXPECT_TRUE(timer->IsTimerKilled());
  chart->OnMouseUp(1, x0 - step, y);
  EXPECT_EQ(BarRequests(), 0u);
}

TEST_F(InputTest, DragSelectsOrScrollsByTheSetting) {
  KLineControl* chart = Daily(300);
  const int y = MainMidY(chart), x0 = MainLeft(chart) + 200;
  const int x1 = x0 + 5 * static_cast<int>(chart->axis().BarWidth());
  // Ctrl swaps the meaning of the setting: a drag selects when exactly one of the two is on. The
  // offset check below shows the other half, that a selecting drag never scrolls.
  const struct {
    std::int8_t dragSelects;
    bool ctrl;
    bool selects;
  } rows[] = {{1, false, true}, {1, true, false}, {0, false, false}, {0, true, true}};
  for (const auto& r : rows) {
    Settings([&](korvane::QuoteSettingsBlock& b) { b.Base.cMouseDragOper = r.dragSelects; });
    chart->facade()->SetScrollOffset(0);
    chart->PaintTo(nullptr, true);
    if (r.ctrl) Hold(VK_CONTROL, true);
    chart->OnMouseDown(1, x0, y);
    EXPECT_EQ(chart->rangeSelecting(), r.selects) << int(r.dragSelects) << r.ctrl;
    // 1 is the left button and 8 is Ctrl, the flags a Windows mouse message carries. Ctrl is let
    // go before the button, so the result shows that the press decides what the drag does.
    chart->OnMouseMove(r.ctrl ? (1 | 8) : 1, x1, y);
    if (r.ctrl) Hold(VK_CONTROL, false);
    chart->OnMouseUp(1, x1, y);
    EXPECT_EQ(chart->rangeDone(), r.selects) << int(r.dragSelects) << r.ctrl;
    EXPECT_EQ(chart->facade()->GetScrollOffset() > 0, !r.selects) << int(r.dragSelects) << r.ctrl;
    if (r.selects) chart->OnKeyDown(VK_ESCAPE, 0, 0);  // a finished range goes, the cross-hair shows
    EXPECT_FALSE(chart->rangeDone());
    // A press with the cross-hair shown begins neither a range nor a scroll, so it has to be
    // hidden before the next row.
    quoteboard::KLineControlTestAccess::SetCross(*chart, false, 0, 0);
  }
}

// Turned to another chart kind, a chart shows its drawings, condition lines
// and main-pane indicators again and its pane drops the notes that said
// they were hidden; the same kind keeps both.
TEST_F(InputTest, AnotherChartKindShowsTheHiddenPartsAndDropsTheirNotes) {
  const struct {
    const char* name;
    bool byId;  // the contract given by its text
    char kind;
    bool kept;
  } rows[] = {
      {"contract record to time-sharing", false, 'D', false},
      {"contract text to time-sharing", true, 'D', false},
      {"contract record, same kind", false, 'K', true},
      {"contract text, same kind", true, 'K', true},
  };
  const std::vector<int> notes = {475, 476, 489};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    KLineControl* chart = Daily(60);
    // Each of these three commands hides a part and adds its note to the main pane. The notes are
    // sorted before they are compared, so the order in which the pane keeps them does not matter.
    for (int command : {247, 248, 249}) chart->OnMenuCommand(0, command);
    std::vector<int> shown = chart->Area(0)->statusTexts;
    std::sort(shown.begin(), shown.end());
    ASSERT_EQ(shown, notes);
    // Both ways of giving a contract are tried with the same period and flags, so each must do the
    // clearing on its own.
    if (r.byId)
      chart->facade()->SetContractId("SHFE|F|CU|2309", 'M', 1, r.kind, false, true, false, 0);
    else
      chart->facade()->SetContract(cu_, 'M', 1, r.kind, false, true, false, 0);
    ASSERT_EQ(chart->chartKind(), r.kind);
    std::vector<int> left = chart->Area(0)->statusTexts;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, r.kept ? notes : std::vector<int>{});
  }
}

TEST_F(InputTest, ANewContractOrPeriodEndsAFinishedRangeSelection) {
  Settings([](korvane::QuoteSettingsBlock& b) { b.Base.cMouseDragOper = 1; });
  // The two rounds end the range by different calls: one sets the same contract with the same
  // period again, the other changes the period alone. Even the first must drop the selection.
  for (const bool period : {false, true}) {
    SCOPED_TRACE(period ? "weekly bars" : "the contract again");
    KLineControl* chart = Daily(300);
    const int y = MainMidY(chart), x0 = MainLeft(chart) + 200;
    chart->OnMouseDown(1, x0, y);
    chart->OnMouseMove(1, x0 + 5 * static_cast<int>(chart->axis().BarWidth()), y);
    chart->OnMouseUp(1, x0 + 5 * static_cast<int>(chart->axis().BarWidth()), y);
    ASSERT_TRUE(chart->rangeDone());
    if (period)
      chart->facade()->SetPeriod('D', 7, 'K', 1);
    else
      chart->facade()->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
    EXPECT_FALSE(chart->rangeDone());
    EXPECT_FALSE(chart->rangeSelecting());
    EXPECT_FALSE(chart->crossShown());
    // The next press begins afresh instead of ending the old range.
    chart->PaintTo(nullptr, true);
    chart->OnMouseDown(1, x0, y);
    EXPECT_TRUE(chart->rangeSelecting());
    chart->OnMouseUp(1, x0, y);
  }
}

TEST_F(InputTest, PressEdgeCases) {
  KLineControl* chart = Daily(300);
  const int y = MainMidY(chart), x0 = MainLeft(chart) + 200;
  Settings([](korvane::QuoteSettingsBlock& b) { b.Base.cMouseDragOper = 1; });
  // A range ending where it began shows no menu, shows the cross-hair.
  chart->OnMouseDown(1, x0, y);
  chart->OnMouseUp(1, x0, y);
  EXPECT_FALSE(chart->rangeDone());
  EXPECT_FALSE(chart->rangeSelecting());
  EXPECT_TRUE(chart->crossShown());
  // A press with the cross-hair shown begins nothing; the release hides it.
  chart->OnMouseDown(1, x0, y);
  EXPECT_FALSE(chart->rangeSelecting());
  // A move of 40 pixels would scroll or select after an ordinary press. The press before it began
  // nothing, so the offset is still 0 after the release.
  chart->OnMouseMove(1, x0 + 40, y);
  chart->OnMouseUp(1, x0 + 40, y);
  EXPECT_FALSE(chart->crossShown());
  EXPECT_EQ(chart->facade()->GetScrollOffset(), 0);
  // A plain click without a range setting shows the cross-hair where it fell.
  Settings([](korvane::QuoteSettingsBlock& b) { b.Base.cMouseDragOper = 0; });
  chart->OnMouseDown(1, x0, y);
  chart->OnMouseUp(1, x0, y);
  EXPECT_TRUE(chart->crossShown());
  // The mouse puts the cross-hair at the exact pixel, while the arrow keys place it in the middle
  // of a bar.
  EXPECT_EQ(chart->crossX(), x0);
}

TEST_F(InputTest, PaneBoundariesNeedRoomForBothTitles) {
  KLineControl* chart = Daily(60);
  chart->AddArea(false, true);
  chart->PaintTo(nullptr, true);
  const float boundary = chart->Area(0)->rcPane.bottom;
  // SplitterAt gives the index of the pane above the boundary, or -1 when there is none to grab.
  // Three pixels off still catches it and nine do not, so the reach lies between the two.
  EXPECT_EQ(chart->SplitterAt(100, static_cast<int>(boundary) + 3), 0);
  EXPECT_EQ(chart->SplitterAt(100, static_cast<int>(boundary) + 9), -1);
  // Two panes in a 10-pixel plot leave no room for both 18-pixel titles.
  quoteboard::SetCtrlSize(chart, 660, 19 + 10 + 16);
  const int squeezed = static_cast<int>(chart->Area(0)->rcPane.bottom);
  EXPECT_EQ(chart->SplitterAt(100, squeezed), -1);
  chart->OnMouseDown(1, 100, squeezed);
  EXPECT_EQ(chart->splitterDrag(), -1);
}

TEST_F(InputTest, DoubleClicksMaximiseAPaneOrTheChart) {
  KLineControl* chart = Daily(60);
  chart->AddArea(false, true);
  chart->AddArea(false, true);
  chart->PaintTo(nullptr, true);
  // Copied on purpose, not bound by reference: the double-click lays the panes out again and would
  // change the rectangle under the test.
  const D2D_RECT_F sub = chart->Area(2)->rcPane;
  chart->OnMouseDbClk(1, 100, static_cast<int>((sub.top + sub.bottom) / 2));
  EXPECT_TRUE(chart->areaMaximised());
  EXPECT_FALSE(chart->Area(1)->visible);
  EXPECT_TRUE(chart->Area(2)->visible);
  // The maximised pane takes everything but the main pane's share, and the pane in between is
  // hidden. The second double-click shows that pane again and makes both lower shares equal.
  EXPECT_NEAR(chart->Area(2)->heightShare, 1 - chart->Area(0)->heightShare, 1e-9);
  chart->OnMouseDbClk(1, 100, 100);
  EXPECT_FALSE(chart->areaMaximised());
  EXPECT_TRUE(chart->Area(1)->visible);
  EXPECT_NEAR(chart->Area(1)->heightShare, chart->Area(2)->heightShare, 1e-9);
  // On the main pane the owner toggles the chart's size.
  spi_.multi = true;
  chart->OnMouseDbClk(1, 100, MainMidY(chart));
  // The count runs from the start of the test, so it also shows that the double-clicks above did
  // not reach the owner.
  EXPECT_EQ(spi_.maximise, 1);
}

TEST_F(InputTest, APressOnAnInactiveChartActivatesIt) {
  KLineControl* chart = Daily(60);
  spi_.active = false;
  shell_.sent.clear();
  chart->OnMouseDown(1, MainLeft(chart) + 50, MainMidY(chart));
  chart->OnMouseUp(1, MainLeft(chart) + 50, MainMidY(chart));
  // Press and release together give one activation. The owner still reports the chart inactive
  // after it, so the release evidently does not activate a second time.
  EXPECT_EQ(spi_.activated, 1);
  const auto sent = Bus("SetActiveWindow");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "false");
  const auto announced = Bus("SetContract");
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].text, "contractid=SHFE|F|CU|2309;field=126;src=kline");
}

TEST_F(InputTest, AValueAxisDragShiftsTheRangeUntilItComesBackNearZero) {
  KLineControl* chart = Daily(120);
  // The value axis may be on either side; the one with a width is taken. Its x and the start y are
  // stored as plain integers, so later layouts do not move the drag's path.
  const D2D_RECT_F& axisRect = chart->Area(0)->rcRightAxis.right > chart->Area(0)->rcRightAxis.left
                                   ? chart->Area(0)->rcRightAxis
                                   : chart->Area(0)->rcLeftAxis;
  ASSERT_GT(axisRect.right, axisRect.left);
  const int x = static_cast<int>((axisRect.left + axisRect.right) / 2);
  const int y0 = MainMidY(chart);
  chart->OnMouseDown(1, x, y0);
  // The delta is the distance from the press, not from the move before: 30, 50 and 25 are all
  // measured from y0. Coming back to 5 ends the drag, so the later 60 reads 0 although the button
  // is still down.
  const struct {
    int y;
    int delta;  // the drag after the move; 0 once it ended
  } moves[] = {{y0 + 30, 30}, {y0 + 50, 50}, {y0 + 25, 25},
               {y0 + 5, 0},    // back up within 10 pixels of zero: the drag ends
               {y0 + 60, 0}};  // and further moves change nothing
  for (const auto& m : moves) {
    chart->OnMouseMove(1, x, m.y);
    EXPECT_EQ(chart->axisDragDelta(), m.delta) << m.y - y0;
  }
  chart->OnMouseUp(1, x, y0 + 60);

  // A drag that stays away from zero is kept after the release (the panes
  // shift their ranges by it).
  chart->OnMouseDown(1, x, y0);
  chart->OnMouseMove(1, x, y0 - 40);
  chart->OnMouseUp(1, x, y0 - 40);
  EXPECT_EQ(chart->axisDragDelta(), -40);
  EXPECT_EQ(chart->facade()->GetScrollOffset(), 0) << "an axis drag scrolls nothing";

  // A time-sharing chart has no axis drag.
  chart->facade()->SwitchToTimeSharing();
  chart->PaintTo(nullptr, true);
  // The finished drag left -40 behind, which would hide whether the time-sharing chart added
  // anything, so it is cleared first.
  quoteboard::KLineControlTestAccess::SetAxisDragDelta(*chart, 0);
  chart->OnMouseDown(1, x, y0);
  chart->OnMouseMove(1, x, y0 + 30);
  chart->OnMouseUp(1, x, y0 + 30);
  EXPECT_EQ(chart->axisDragDelta(), 0);
}

// ---- Commands ------------------------------------------------------------------------------

TEST_F(InputTest, EveryCommandButThreeTellsTheOwner) {
  KLineControl* chart = Daily(60);
  // Ids that open dialogs or start programs are left to their own tests.
  const std::vector<int> skipped = {102, 204, 205, 221, 223, 244, 254, 257, 258, 259};
  // The range includes ids to which these tests give no meaning of their own; they too must send
  // exactly one notice. The chart is not rebuilt in between, so every command runs on the state
  // the earlier ones left.
  for (int id = 0; id <= 300; ++id) {
    if (std::find(skipped.begin(), skipped.end(), id) != skipped.end()) continue;
    spi_.changed.clear();
    chart->OnMenuCommand(0, id);
    if (id == 120 || id == 230 || id == 231) {
      EXPECT_TRUE(spi_.changed.empty()) << id;
    } else {
      ASSERT_EQ(spi_.changed.size(), 1u) << id;
      // The notice carries true for 123 and 124 and false for the other commands that send one.
      EXPECT_EQ(spi_.changed[0], id == 123 || id == 124) << id;
    }
  }
  // Two commands of the whole sweep set a plate option, 0 first and then 1.
  EXPECT_EQ(spi_.plateOptions, (std::vector<int>{0, 1}));
}

TEST_F(InputTest, ChartCountsAndTheTimeSharingAxisType) {
  KLineControl* chart = Daily(60);
  spi_.counts.clear();
  for (int id = 261; id <= 268; ++id) chart->OnMenuCommand(0, id);
  const std::vector<std::pair<int, bool>> expected = {{2, false}, {3, false}, {4, false}, {6, false},
                                                      {8, false}, {9, false}, {12, false}, {12, true}};
  // The last two ids both ask for 12 charts and differ only in the restore flag.
  EXPECT_EQ(spi_.counts, expected);

  shell_.sent.clear();
  // The id minus 108 is the type: 110 gives 2, 111 gives 3 and 109 gives 1. Each command also
  // sends one refresh on the bus, three in all.
  for (int id : {110, 111, 109}) {
    chart->OnMenuCommand(0, id);
    EXPECT_EQ(quoteboard::Charts().tLineType, id - 108);
  }
  EXPECT_EQ(Bus("RefreshTLineAxisType").size(), 3u);
}

TEST_F(InputTest, LogAxisStatusAndNewestBar) {
  KLineControl* chart = Daily(300);
  // The menu command and Alt+L switch the same flag, so the key below undoes what the command did,
  // together with its label.
  chart->OnMenuCommand(0, 235);
  EXPECT_TRUE(chart->logAxis());
  EXPECT_EQ(chart->Area(0)->statusTexts, std::vector<int>{419});
  EXPECT_TRUE(chart->Area(0)->mainAxis.logarithmic);
  Hold(VK_MENU, true);
  chart->OnKeyDown('L', 0, 0);
  Hold(VK_MENU, false);
  EXPECT_FALSE(chart->logAxis());
  EXPECT_TRUE(chart->Area(0)->statusTexts.empty());

  // Moves the view away from the newest bar so that Ctrl+End has an offset to bring back to 0.
  chart->facade()->SetScrollOffset(20);
  Hold(VK_CONTROL, true);
  chart->OnKeyDown(VK_END, 0, 0);
  Hold(VK_CONTROL, false);
  EXPECT_EQ(chart->facade()->GetScrollOffset(), 0);
  EXPECT_TRUE(chart->crossShown());
  EXPECT_EQ(chart->axis().cursorBar, chart->axis().lastBar - chart->axis().firstBar);
}

TEST_F(InputTest, TradeLineModes) {
  KLineControl* chart = Daily(60);
  QChartControl* facade = chart->facade();
  // user and sign are picked out of the text and the unknown x is ignored. A later call with an
  // empty text clears both, so nothing carries over from the call before.
  EXPECT_TRUE(facade->SetTradeLineMode("B", "user=ab;sign=cd;x=1"));
  EXPECT_EQ(chart->tradeLineMode(), 1);
  EXPECT_STREQ(chart->lineUser(), "ab");
  EXPECT_STREQ(chart->lineSign(), "cd");
  EXPECT_TRUE(facade->SetTradeLineMode("B", ""));
  EXPECT_STREQ(chart->lineUser(), "");
  EXPECT_STREQ(chart->lineSign(), "");
  EXPECT_TRUE(facade->SetTradeLineMode("D", ""));
  EXPECT_EQ(chart->tradeLineMode(), 2);
  // The return value is not a sign of whether a mode began: "A" returns false both when it starts
  // mode 3 and when it ends it. A caller has to read tradeLineMode.
  EXPECT_FALSE(facade->SetTradeLineMode("A", ""));
  EXPECT_EQ(chart->tradeLineMode(), 3);
  EXPECT_FALSE(facade->SetTradeLineMode("A", ""));  // the second ends it
  EXPECT_EQ(chart->tradeLineMode(), 0);
  EXPECT_FALSE(facade->SetTradeLineMode("Z", ""));
  EXPECT_FALSE(facade->SetTradeLineMode("", ""));
  // Starts a mode again so that the right button has one to end.
  EXPECT_TRUE(facade->SetTradeLineMode("D", ""));
  // The right button ends a mode and AutoOrder hears of it.
  chart->OnRightButton(100, 100);
  EXPECT_EQ(chart->tradeLineMode(), 0);
  EXPECT_EQ(autoOrder_.Calls().back(), "EndLineDrawing");
  // Without AutoOrder no mode begins.
  quoteboard::Context().autoOrder = nullptr;
  EXPECT_FALSE(facade->SetTradeLineMode("D", ""));
  EXPECT_EQ(chart->tradeLineMode(), 0);

  shell_.sent.clear();
  chart->OnMenuCommand(0, 27);
  chart->OnMenuCommand(0, 241);
  ASSERT_EQ(Bus("PriceAlert").size(), 1u);
  EXPECT_EQ(Bus("PriceAlert")[0].text, "contractid=SHFE|F|CU|2309;");
  EXPECT_EQ(Bus("LineAlert").size(), 1u);
}

// ---- Countdown -----------------------------------------------------------------------------

TEST_F(InputTest, CountdownTicksAndStopsOutsideTheSession) {
  // A chart whose contract has no trading session stops at the next test;
  // one without a contract (a spread's rule) always trades.
  const struct {
    bool withContract;
    bool running;
    std::int64_t base;
  } rows[] = {{true, false, 0}, {false, true, 299}};
  for (const auto& r : rows) {
    QChartControl* facade = Make();
    if (r.withContract)
      facade->SetContract(cu_, 'M', 5, 'K', false, true, false, 0);
    else
      facade->SetPeriod('M', 5, 'K', 0);  // a new bar every 300 seconds
    KLineControl* chart = facade->chart();
    // Starts with a base of 1 and 5 ticks. The first tick takes the base to 0 and the ticks to 6.
    // The second finds the base used up and checks the session: without one the countdown stops at
    // 0, otherwise a bar of 300 seconds begins and the same tick leaves 299.
    quoteboard::KLineControlTestAccess::SetCountdown(*chart, 1, 5);
    chart->OnTimer();
    EXPECT_EQ(chart->countdownBase(), 0);
    EXPECT_EQ(chart->countdownTicks(), 6);
    EXPECT_TRUE(chart->countdownRunning());
    chart->OnTimer();
    EXPECT_EQ(chart->countdownRunning(), r.running) << r.withContract;
    EXPECT_EQ(chart->countdownBase(), r.base) << r.withContract;
  }
}

// ---- The script editor ---------------------------------------------------------------------

TEST_F(InputTest, EditorGetsTheNameAsOneArgument) {
  KLineControl* chart = Daily(10);
  const std::string log = folder_ + "/log/QuoteBoard.log";
  // Without Quillbox: one log line.
  chart->LaunchEditor(L"MACD");
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("Quillbox did not start"), std::string::npos);
  EXPECT_EQ(chart->editorWatch().WaitingCount(), 0) << "the waiter of a failed start is cancelled";

  const std::string args = folder_ + "/quillbox-args";
  WriteFile(folder_ + "/Quillbox", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + args +
                                       ".part\"\nmv \"" + args + ".part\" \"" + args + "\"\n");
  // Without the execute permission the start would fail as in the first half of the test.
  ASSERT_EQ(::chmod((folder_ + "/Quillbox").c_str(), 0755), 0);
  chart->LaunchEditor(L"my \"fast\" MA; echo x");
  // The condition is a plain function with a void pointer, so its lambda cannot capture anything;
  // the path travels in this struct instead.
  struct Wait {
    std::string path;
  } wait{args};
  ASSERT_TRUE(vorntest::RunUntil(
      [](void* p) { return std::ifstream(static_cast<Wait*>(p)->path).good(); }, &wait, 10000));
  // One bracketed line means one argument. The name holds spaces, quotes and a semicolon, which
  // would split it or change it if it were pasted into a command line without quoting.
  EXPECT_EQ(ReadFile(args), "[my \"fast\" MA; echo x]\n");
  EXPECT_EQ(chart->editorWatch().WaitingCount(), 1) << "armed until the editor saves";
}

}  // namespace
}  // namespace boardtest
