// The position monitor in the panel over FakeQuantLink's scripted
// comparisons: which records are listed and what their cells read, the
// fold control with the panel's layout keys, the detail toggle, the chosen
// record across refreshes, and the Sync request's bytes.
#include <algorithm>
#include <cstring>

#include "FakeClientLink.h"
#include "Globals.h"
#include "PanelFixture.h"
#include "PositionMonitor.h"
#include "QuantPalette.h"
#include "QuantDesk.h"

namespace qdtest {
namespace {

using quantdesk::PositionMonitor;

korvane::PositionSummary Summary(const char* user, const char* contract, std::uint32_t accLong,
                                 std::uint32_t accShort, std::uint32_t stratLong, std::uint32_t stratShort) {
  korvane::PositionSummary s{};
  std::strncpy(s.UserNo, user, sizeof s.UserNo - 1);
  std::strncpy(s.Sign, "sim", sizeof s.Sign - 1);
  std::strncpy(s.ContractNo, contract, sizeof s.ContractNo - 1);
  s.Hedge = 'T';
  s.AccountLong = accLong;
  s.AccountShort = accShort;
  s.AccountQty = accLong + accShort;
  s.AccountLongToday = accLong / 2;
  s.StrategyLong = stratLong;
  s.StrategyShort = stratShort;
  s.StrategyQty = stratLong + stratShort;
  s.StrategyShortToday = stratShort;
  s.Difference = std::int32_t(s.AccountQty) - std::int32_t(s.StrategyQty);
  return s;
}

class PositionMonitorTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    quantdesk::EnsureTextFormats();
    quantdesk::Globals().lang = &lang_;
  }
  void TearDown() override {
    PanelTest::TearDown();
    quantdesk::Globals().lang = nullptr;
  }
  PositionMonitor* Monitor() { return panel_->Positions(); }
  // QuantLink's event 12 as the panel gets it, delivered on the UI thread.
  void PositionsChanged(const std::vector<korvane::PositionSummary>& records) {
    quant_.SetPositionSummaries(records);
    quant_.Raise(quant_.Head(korvane::kQuantPositions, 0), nullptr);
    poster_.Deliver();
    vorntest::RunUntilIdle();
  }
  // A point of the monitor in form coordinates.
  void ClickMonitor(float x, float y) {
    const int fx = int(panel_->PositionRect().left + x), fy = int(y);
    vorntest::MouseMove(form_, fx, fy);
    vorntest::MouseDown(form_, fx, fy);
    vorntest::MouseUp(form_, fx, fy);
    vorntest::RunUntilIdle();
  }
  float ListHeight() {
    float w = 0, h = 0;
    Monitor()->List()->GetSize(w, h);
    return h;
  }
};

TEST_F(PositionMonitorTest, OnlyRecordsWithATotalAreListedAndEveryCellReadsAfresh) {
  OpenPanel(1200, 700);
  PositionsChanged({Summary("10001", "SHFE|F|CU|2312", 2, 0, 0, 0), Summary("10001", "DCE|F|I|2401", 0, 0, 0, 0),
                    Summary("10002", "DCE|F|M|2401", 0, 0, 0, 5)});
  auto* list = Monitor()->List();
  ASSERT_EQ(list->GetRowCount(), 2u);
  EXPECT_EQ(list->CellText(0, 0), L"10001");
  EXPECT_EQ(list->CellText(0, 2), L"2");
  EXPECT_EQ(list->CellText(0, 3), L"0");
  EXPECT_EQ(list->CellText(1, 0), L"10002");
  EXPECT_EQ(list->CellText(1, 3), L"5");
  EXPECT_EQ(list->CellText(1, 1), L"") << "no ClientLink: an empty contract cell";
  // QuantLink's records changed without an event yet: the cells read them,
  // and a row the records lack shows "0".
  quant_.SetPositionSummaries({Summary("10003", "DCE|F|M|2401", 1, 0, 0, 0)});
  EXPECT_EQ(list->CellText(0, 0), L"10003");
  EXPECT_EQ(list->CellText(1, 0), L"0");
  EXPECT_EQ(list->CellText(1, 2), L"0");
  Shot("position-monitor");
}

TEST_F(PositionMonitorTest, TheContractCellIsClientLinksNameDecodedFromGbk) {
  fakes::FakeClientLink link;
  link.SetContractTexts("SHFE|F|CU|2312", "\xcd\xad 2312", "cu2312");  // "铜 2312" in GBK
  PositionMonitor monitor(nullptr, &manager_, link.Api());
  quant_.SetPositionSummaries({Summary("10001", "SHFE|F|CU|2312", 2, 0, 0, 0),
                               Summary("10001", "SHFE|F|ZZ|2312", 1, 0, 0, 0)});
  EXPECT_EQ(monitor.List()->CellText(0, 1), L"\x94dc 2312");
  EXPECT_EQ(monitor.List()->CellText(1, 1), L"") << "unknown to ClientLink";
}

TEST_F(PositionMonitorTest, FoldingNarrowsToEightPixelsAndTheLayoutKeepsIt) {
  OpenPanel(1200, 700);
  auto* fold = Monitor()->Fold();
  const D2D_RECT_F at = Monitor()->FoldRect();
  EXPECT_EQ(at.top, 350 - 6);
  EXPECT_EQ(at.right - at.left, 8);
  // A press on the fold control, as the user clicks it.
  ClickMonitor(4, 350);
  EXPECT_TRUE(fold->Folded());
  EXPECT_EQ(Monitor()->Width(), 8);
  EXPECT_EQ(panel_->PositionRect().left, 1200 - 8);
  EXPECT_EQ(panel_->GridRect().right, 1200 - 8 - 1) << "the middle column takes the room";
  EXPECT_EQ(FileJson()["nPosWidth"], 8);
  EXPECT_EQ(FileJson()["bFold"], true);
  // The chevron points left: its tip at the control's left, (3, 6).
  form_->RedrawFull();
  vorntest::RunUntilIdle();
  const D3DCOLORVALUE glyph = quantdesk::QuantColour(25);
  const int left = int(panel_->PositionRect().left);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, left + 3, 350), glyph, 40))
      << vorntest::Describe(vorntest::Pixel(form_, left + 3, 350));
  Shot("position-monitor-folded");

  // The file read by a new panel folds it again.
  ClosePanel();
  OpenPanel(1200, 700);
  EXPECT_TRUE(Monitor()->Fold()->Folded());
  EXPECT_EQ(Monitor()->Width(), 8);
  EXPECT_EQ(panel_->PositionRect().left, 1200 - 8);
  ClickMonitor(4, 350);
  EXPECT_FALSE(Monitor()->Fold()->Folded());
  EXPECT_EQ(Monitor()->Width(), 260);
  EXPECT_EQ(FileJson()["nPosWidth"], 260);
  EXPECT_EQ(FileJson()["bFold"], false);
  form_->RedrawFull();
  vorntest::RunUntilIdle();
  const int unfolded = int(panel_->PositionRect().left);
  EXPECT_FALSE(vorntest::ColorNear(vorntest::Pixel(form_, unfolded + 3, 350), glyph, 40))
      << "pointing right, the tip is at x 8";
}

TEST_F(PositionMonitorTest, HidingTheDetailsMovesTheToggleDownAndGivesTheListTheRoom) {
  OpenPanel(1200, 700);
  const D2D_RECT_F shown = Monitor()->ToggleRect();
  EXPECT_EQ(shown.top, 700 - 276 - 11);
  EXPECT_EQ(shown.left, 130 - 6);
  EXPECT_EQ(ListHeight(), shown.top);
  ClickMonitor(130, (shown.top + shown.bottom) / 2);
  ASSERT_TRUE(Monitor()->DetailsHidden());
  const D2D_RECT_F hidden = Monitor()->ToggleRect();
  EXPECT_EQ(hidden.top, 700 - 140 - 11);
  EXPECT_EQ(hidden.bottom, 700 - 140);
  EXPECT_EQ(ListHeight(), hidden.top);
  // The chevron points up: its tip (x0 + 6, y0 + 3) in the glyph colour.
  form_->RedrawFull();
  vorntest::RunUntilIdle();
  const int x0 = int(panel_->PositionRect().left + hidden.left), y0 = int(hidden.top);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, x0 + 6, y0 + 3), quantdesk::QuantColour(25), 40))
      << vorntest::Describe(vorntest::Pixel(form_, x0 + 6, y0 + 3));
  Shot("position-monitor-details-hidden");
  // A press on the toggle's edge is not inside it.
  ClickMonitor(hidden.left, hidden.top + 5);
  EXPECT_TRUE(Monitor()->DetailsHidden());
}

TEST_F(PositionMonitorTest, TheChosenRecordOutlivesItsRowUntilTheListEmpties) {
  OpenPanel(1200, 700);
  PositionsChanged({Summary("10001", "SHFE|F|CU|2312", 2, 0, 0, 0), Summary("10002", "DCE|F|M|2401", 0, 0, 0, 5)});
  // A click on the second row (header 25 high, rows 25).
  ClickMonitor(30, 25 + 25 + 12);
  EXPECT_EQ(Monitor()->List()->currentRow, 1);
  EXPECT_STREQ(Monitor()->Chosen().UserNo, "10002");
  EXPECT_EQ(Monitor()->Chosen().StrategyShort, 5u);
  EXPECT_EQ(Monitor()->Chosen().Difference, -5);
  Shot("position-monitor-chosen");
  PositionsChanged({Summary("10001", "SHFE|F|CU|2312", 2, 0, 0, 0)});
  EXPECT_STREQ(Monitor()->Chosen().UserNo, "10002") << "the vanished row keeps its details";
  PositionsChanged({});
  EXPECT_EQ(Monitor()->List()->GetRowCount(), 0u);
  EXPECT_STREQ(Monitor()->Chosen().UserNo, "");
  EXPECT_EQ(Monitor()->Chosen().Difference, 0);
}

TEST_F(PositionMonitorTest, SyncSendsTheBarsEighteenBytes) {
  OpenPanel(1200, 700);
  auto* bar = Monitor()->Settings();
  bar->PriceKind()->selected = 2;
  bar->Ticks()->SetValue(3);
  bar->CloseOnly()->SetChecked(1);
  quant_.ClearJournal();
  // The Sync button's click, as the user presses it.
  float bx = 0, by = 0;
  bar->Button()->GetPos(bx, by);
  const D2D_RECT_F settings = Monitor()->SettingsRect();
  ClickMonitor(bx + 20, settings.top + by + 12);
  std::vector<fakes::FakeQuantLink::Call> syncs;
  for (const auto& c : quant_.Journal())
    if (c.operation == "SyncPositions") syncs.push_back(c);
  ASSERT_EQ(syncs.size(), 1u);
  EXPECT_TRUE(syncs[0].enabled);
  const std::string golden("\x00"                  // flag
                           "\x00\x00\x00\x00\x00\x00\x00\x00"  // the hidden spin: 0
                           "\x02\x00\x00\x00"      // price kind index
                           "\x03\x00\x00\x00"      // ticks
                           "\x01",                 // close only
                           18);
  EXPECT_EQ(syncs[0].bytes, golden);
  // Unchecked, market price, a negative tick text: 0 ticks.
  bar->PriceKind()->selected = 3;
  bar->Ticks()->SetText(L"-");
  bar->CloseOnly()->SetChecked(0);
  const korvane::PositionSyncSettings r = bar->Request();
  EXPECT_EQ(r.PriceKind, 3);
  EXPECT_EQ(r.PriceValue, 0);
  EXPECT_EQ(r.CloseOnly, 0);
}

TEST_F(PositionMonitorTest, InEachLanguageTheMonitorsTextsFit) {
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    lang_.SetType(type);
    OpenPanel(1200, 700);
    PositionsChanged({Summary("10001", "SHFE|F|CU|2312", 2, 0, 0, 0)});
    const D2D_RECT_F area = panel_->PositionRect();
    std::vector<platform::gfx::CutTextRun> inMonitor;
    for (const auto& run : vorntest::CutTextsOfFullDraw(form_))
      if (run.shown.left >= area.left - 0.5f) inMonitor.push_back(run);
    EXPECT_EQ(vorntest::DescribeCutTexts(inMonitor), "");
    Shot("position-monitor-lang" + std::to_string(type));
    ClosePanel();
  }
  lang_.SetType(0);
}

// The header as drawn: each title within its column with room on both
// sides, the last one clear of the monitor's right edge, and the Chinese
// titles all in one size (none shrunk to squeeze into a narrow column).
TEST_F(PositionMonitorTest, TheHeaderTitlesFitTheirColumnsInOneSize) {
  OpenPanel(1200, 700);
  PositionsChanged({Summary("10001", "SHFE|F|CU|2312", 2, 0, 0, 1)});
  vorntest::CutTextsOfFullDraw(form_);
  auto* list = Monitor()->List();
  float lx = 0, ly = 0, lw = 0, lh = 0;
  list->GetFormPos(lx, ly);
  list->GetSize(lw, lh);
  const D3DCOLORVALUE back = quantdesk::QuantColour(22);
  float end = 0;
  std::vector<int> heights;
  for (unsigned c = 0; c < list->GetColCount(); ++c) {
    char visible = 0;
    D2D_RECT_F cell{};
    list->GetHeadRect(int(c), visible, cell);
    ASSERT_TRUE(visible) << "column " << c;
    // What lies past the list's right edge is not shown.
    const int x0 = int(lx + cell.left), x1 = int(lx + std::min(cell.right, lw));
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    for (int py = int(ly + cell.top); py < int(ly + cell.bottom); ++py)
      for (int px = x0; px < x1; ++px) {
        if (vorntest::ColorNear(vorntest::Pixel(form_, px, py), back, 24)) continue;
        left = std::min(left, px);
        right = std::max(right, px + 1);
        top = std::min(top, py);
        bottom = std::max(bottom, py + 1);
      }
    ASSERT_GT(right, left) << "column " << c << " has its title";
    EXPECT_GE(left - x0, 2) << "column " << c;
    EXPECT_GE(x1 - right, 2) << "column " << c;
    heights.push_back(bottom - top);
    end = cell.right;
  }
  EXPECT_LE(end, lw) << "the columns end inside the list";
  const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
  EXPECT_LE(*high - *low, 1) << "the titles' heights differ";
  Shot("position-monitor-head");
}

}  // namespace
}  // namespace qdtest
