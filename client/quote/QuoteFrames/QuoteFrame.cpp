// The quote frame: construction, layout, the panel beside grid or chart,
// and the views grid, news and chart.
#include "QuoteFrame.h"

#include <cstring>

#include "CustomPeriods.h"
#include "FrameBase.h"
#include "FramesContext.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

namespace {

// Used as a float for the news control and cast to int for the grid. A whole number keeps both
// starting at the same edge.
constexpr float kTabWidth = 27;
constexpr float kTabHeight = 90;

// Plate classes that get a tab, with their caption's text number.
struct TabCaption {
  int group;
  int text;
};
// Only plates listed here get a tab, for example id 6 gets none. The order of the tabs follows the
// board's ids, not this table.
constexpr TabCaption kTabCaptions[] = {{1, 1}, {2, 2}, {3, 11}, {4, 3}, {5, 4}, {7, 6}, {8, 14}};

}  // namespace

void ShowCtrl(VLCtrl* ctrl, bool show) {
  if (!ctrl) return;
  show ? ctrl->Show() : ctrl->Hide();
}

// Returns null for a missing link, an empty key or no match, so callers need just one check. The
// key is copied to at most 100 characters, and the zeroed last byte of the buffer keeps it
// terminated.
const korvane::TContractEntry* LookUpContract(const char* key) {
  korvane::IClientLink* link = Context().clientLink;
  if (!link || !key || !*key) return nullptr;
  char text[101] = {};
  std::strncpy(text, key, 100);
  const korvane::TContractEntry* found = nullptr;
  if (link->GetContracts(nullptr, text, &found, 1, false) == 0) return nullptr;
  return found;
}

bool IsSpreadDefinition(const char* key) {
  korvane::IClientLink* link = Context().clientLink;
  if (!link || !key || !key[0]) return false;
  char text[101] = {};
  std::strncpy(text, key, 100);
  korvane::TSpreadDefEntry found{};
  return link->GetSpreadDefs(text, &found, 1, false, 'S') > 0;
}

QuoteFrame::QuoteFrame() {
  VLCtrlZone* zone = this;
  grid_.Create(zone);
  panel_.Create(zone);
  chart_ = std::make_unique<QKLineCtrl>(zone, false);
  bar_ = new SplitBar();
  tabs_ = new QTabCtrl(kTabWidth, kTabHeight);
  tabs_->SetListener(this);
  news_ = new QNewsCtrl();
  if (VLCtrl* c = grid_.Ctrl()) AddChild(c);
  if (VLCtrl* c = panel_.Ctrl()) AddChild(c);
  if (VLCtrl* c = chart_->GetCtrl()) AddChild(c);
  chart_->SetParentCtrl(this);
  AddChild(bar_);
  AddChild(tabs_);
  AddChild(news_);
  news_->Hide();
  ShowCtrl(chart_->GetCtrl(), false);
  // The view keeps working on this frame's own grid and chart, so it is bound after both exist.
  view_.Bind(this, this, this, &grid_, chart_.get());
  panelWidth_ = Context().defaultPanelWidth;
  if (grid_.grid()) grid_.grid()->PlateCommand(1, nullptr, nullptr);
  BuildTabs();
}

QuoteFrame::~QuoteFrame() {
  PluginContext& ctx = Context();
  if (ctx.mainShell) ctx.mainShell->RemoveLinkReceiver(static_cast<VLCtrlZone*>(this));
  if (ctx.quoteFrame == this) ctx.quoteFrame = nullptr;
  // The tree frees its roots: they leave this control first, so that the
  // control tree's end does not free them a second time.
  DelChild(view_.tree().layoutRoot());
  DelChild(view_.tree().maximizeRoot());
  // The view was bound to the raw chart pointer, so its tree is taken down before the chart is
  // released.
  view_.tree().Destroy();
  chart_.reset();
}

void QuoteFrame::BuildTabs() {
  korvane::IQuoteBoardFactoryApi* board = Context().quoteBoard;
  if (!board) return;
  // The chosen class, or the record's while its tab did not exist yet.
  int keep = tabs_->currentGroup() ? tabs_->currentGroup() : recordTab_;
  int count = board->GetPlateCount();
  // A negative or zero count gives an empty list, which leaves the tab bar empty and keeps the
  // record's class for a later rebuild.
  std::vector<std::int32_t> ids(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count > 0) board->GetPlateIds(ids.data(), count);
  tabs_->ClearTabs();
  bool news = QNewsCtrl::HasAddress();
  if (!news) LogOnce("news-tab", "news tab left out: no http or https address in QuoteFrames.pub [News] BaseAddress");
  for (std::int32_t id : ids) {
    if (id == kNewsGroup && !news) continue;
    for (const TabCaption& t : kTabCaptions) {
      if (t.group == id) tabs_->AddTab(id, Text(t.text));
    }
  }
  if (keep != 0) tabs_->SelectTab(keep);
  // Once the plates gave tabs, the record's class was either taken or is gone.
  if (!tabs_->tabs().empty()) {
    recordTab_ = 0;
    recordPlate_.clear();
  }
  tabs_->Redraw();
}

// ---- Layout ----

void QuoteFrame::SetZoneSize(float width, float height) {
  SetPos(0, 0);
  SetSize(width, height);
  LayOut();
}

// Splits the width from left to right into tabs, grid or news, split bar and panel. For W = 1000
// and P = 300 the bar is 1 wide: the grid starts at 27 and is 1000 - 300 - 1 - 27 = 672 wide, the
// bar stands at 699 and the panel at 700. A width of 0 also removes the bar. While several charts
// are open, the view does its own layout instead.
void QuoteFrame::LayOut() {
  float w = 0, h = 0;
  GetSize(w, h);
  if (IsMultiChart()) return view_.Layout(w, h);
  int W = static_cast<int>(w), H = static_cast<int>(h);
  korvane::QPanelCtrlApi* p = panel_.panel();
  // The width is taken off below even when the panel is hidden, so the grid reaches the right edge
  // only if GetWidth returns 0.
  int P = p ? p->GetWidth() : 300;
  panelWidth_ = P;
  int B = P != 0 ? 1 : 0;
  if (IsPanelShown()) {
    panel_.SetRect(W - P, P, H);
    bar_->SetPos(static_cast<float>(W - P - B), 0);
    bar_->SetSize(static_cast<float>(B), h);
  }
  // With neither grid nor news in view the chart stands alone, and it also takes the strip that
  // the tabs would use.
  if (!grid_.IsGridShown() && !NewsSelected()) {
    tabs_->Hide();
    if (korvane::QChartCtrlApi* c = chart_->chart()) c->SetRect(0, 0, W - P - B, H);
    return;
  }
  tabs_->Show();
  if (grid_.grid()) grid_.grid()->SetRect(static_cast<int>(kTabWidth), 0, W - P - B - static_cast<int>(kTabWidth), H);
  news_->SetPos(kTabWidth, 0);
  news_->SetSize(static_cast<float>(W - P - B) - kTabWidth, h);
  // The browser is placed in form coordinates, not relative to the news control, so its origin is
  // asked for after the control has been moved.
  if (korvane::IExplorer* browser = news_->browser()) {
    float fx = 0, fy = 0;
    news_->GetFormPos(fx, fy);
    browser->SetRect(fx, fy, static_cast<float>(W - P - B) - kTabWidth, h);
  }
  tabs_->SetPos(0, 0);
  tabs_->SetSize(kTabWidth, h);
}

void QuoteFrame::LayOutWithPanel(int width) {
  panelWidth_ = width;
  PlaceBesidePanel(*this, panel_, *bar_, grid_, *chart_, width, static_cast<int>(kTabWidth));
  SaveLayout(0);
}

// ---- Panel ----

bool QuoteFrame::IsPanelShown() { return PanelShown(panel_); }

bool QuoteFrame::IsPanelFolded() {
  if (IsMultiChart()) return view_.tree().FirstPanelFolded();
  return PanelFolded(panel_);
}

int QuoteFrame::GetPanelLevels() {
  // With several charts a folded first panel counts as 0 levels.
  if (IsMultiChart()) return view_.tree().FirstPanelFolded() ? 0 : view_.tree().FirstPanelLevels();
  return PanelLevels(panel_);
}

// With several charts the mode goes to the view and the frame's own panel is not touched.
// Otherwise LayOutWithPanel saves by itself, and the extra save serves the case where no mode
// change was reported by ApplyPanelMode.
void QuoteFrame::SetPanelMode(int mode) {
  if (IsMultiChart()) {
    view_.SetPanelMode(mode);
    return LayOut();
  }
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (!p) return;
  ShowCtrl(panel_.Ctrl(), mode != kPanelNone);
  ShowCtrl(bar_, mode != kPanelNone);
  // Mode 4 folds the panel with one level.
  if (!ApplyPanelMode(*p, mode, true, Context().defaultPanelWidth, [this](int width) { LayOutWithPanel(width); })) {
    SaveLayout(0);
  }
}

void QuoteFrame::OnPanelLayoutChanged(bool folded, int levels) {
  // The view works with modes, so the panel's folded state and levels are translated first; the
  // single panel needs only its width.
  if (IsMultiChart()) return SetPanelMode(view_.PanelModeOf(folded, levels));
  if (korvane::QPanelCtrlApi* p = panel_.panel()) LayOutWithPanel(p->GetWidth());
}

void QuoteFrame::OnSplitMove(int delta) {
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (!p || !IsPanelShown()) return;
  DragPanelSplit(*p, *bar_, delta, Context().defaultPanelWidth, [this](int width) { LayOutWithPanel(width); });
}

void QuoteFrame::RefreshPanel() {
  if (korvane::QPanelCtrlApi* p = panel_.panel()) p->Invalidate();
  if (VLCtrl* c = panel_.Ctrl()) c->Redraw();
}

void QuoteFrame::ShowContractInPanel(const char* key) {
  if (const korvane::TContractEntry* c = LookUpContract(key)) {
    panel_.SetContract(c);
  } else {
    // A key without a contract entry is still offered to the panel as text.
    panel_.SetContractId(key);
  }
}

void QuoteFrame::GetPanelPageKey(char* out21) {
  if (korvane::QPanelCtrlApi* p = panel_.panel()) p->GetPageKey(out21);
}

void QuoteFrame::OnPanelTabChanged() {
  if (korvane::QChartCtrlApi* c = chart_->chart()) c->StopReview();
}

// ---- Views ----

void QuoteFrame::HideNews() {
  news_->ShowBrowser(false);
  news_->Hide();
}

void QuoteFrame::ShowChartView() {
  ShowCtrl(grid_.Ctrl(), false);
  HideNews();
  ShowCtrl(chart_->GetCtrl(), true);
  chart_->FocusChart();
}

// The contract is handed over before the view changes. If the row has neither contract nor key
// text, the grid simply stays in front.
void QuoteFrame::OpenChartFromGrid(char kind, int count, char type, bool reset) {
  korvane::QGridCtrlApi* g = grid_.grid();
  if (!g) return;
  char key[101] = {};
  if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
    chart_->SetContract(c, kind, count, type, reset, true, true, true);
  } else if (g->GetSelectedContractText(key) && key[0]) {
    chart_->SetContractId(key, kind, count, type, reset, true, true, true);
  } else {
    return;
  }
  ShowChartView();
  LayOut();
  Redraw();
  SaveLayout(0);
}

void QuoteFrame::OpenKLine() { OpenChartFromGrid('D', 1, 'K', true); }
void QuoteFrame::OpenTimeLine() { OpenChartFromGrid('M', 1, 'D', false); }

void QuoteFrame::OpenRelatedKLine() {
  ShowChartView();
  korvane::QGridCtrlApi* g = grid_.grid();
  const korvane::TSeriesEntry* series = g ? g->GetOptionSeries() : nullptr;
  // Without an underlying the chart is shown with what it already held, and only the panel takes
  // the selected row's key. OpenRelatedTimeLine leaves the panel alone in that case.
  if (series && series->Underlying) {
    chart_->SetContract(series->Underlying, 'D', 1, 'K', false, true, true, true);
    panel_.SetContract(series->Underlying);
  } else if (g) {
    char key[101] = {};
    if (g->GetSelectedContractText(key)) panel_.SetContractId(key);
  }
  LayOut();
  Redraw();
  SaveLayout(0);
}

void QuoteFrame::OpenRelatedTimeLine() {
  ShowChartView();
  korvane::QGridCtrlApi* g = grid_.grid();
  const korvane::TSeriesEntry* series = g ? g->GetOptionSeries() : nullptr;
  if (series && series->Underlying) {
    chart_->SetContract(series->Underlying, 'M', 1, 'D', false, true, true, true);
    panel_.SetContract(series->Underlying);
  }
  LayOut();
  Redraw();
  SaveLayout(0);
}

// Gives the selected row to the panel and, if asked, to the chart. The caller decides about the
// chart: a selection change passes its real visibility, the step commands pass true. A row without
// contract and key text changes nothing.
void QuoteFrame::FollowRow(bool chartShown) {
  korvane::QGridCtrlApi* g = grid_.grid();
  if (!g) return;
  bool accepted = false;
  if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
    if (chartShown) chart_->SetContract(c, 'D', 1, 'K', false, false, true, true);
    accepted = panel_.SetContract(c);
  } else {
    char key[101] = {};
    if (!g->GetSelectedContractText(key) || !key[0]) return;
    if (chartShown) chart_->SetContractId(key, 'D', 1, 'K', false, false, true, true);
    accepted = panel_.SetContractId(key);
  }
  if (accepted) {
    if (VLCtrl* c = panel_.Ctrl()) c->Redraw();
  }
}

void QuoteFrame::OnGridSelChanged() {
  FollowRow(ChartShown());
  SaveLayout(0);
}

void QuoteFrame::ChartPrevContract() {
  // The selection moves inside this condition, so at the first row nothing follows. With several
  // charts the moved row then goes to the view, not to the frame's own chart.
  if (!grid_.grid() || !grid_.grid()->SelectPrevRow()) return;
  if (IsMultiChart()) return FollowRowInView(false);
  FollowRow(true);
  SaveLayout(0);
  chart_->RedrawChart();
}

void QuoteFrame::ChartNextContract() {
  if (!grid_.grid() || !grid_.grid()->SelectNextRow()) return;
  if (IsMultiChart()) return FollowRowInView(true);
  FollowRow(true);
  SaveLayout(0);
  chart_->RedrawChart();
}

void QuoteFrame::ShowGrid() {
  // Has to come first: while several charts are open, LayOut hands everything to the view and
  // would not place grid or chart.
  if (IsMultiChart()) CloseMultiView();
  ComSetCursor(0);
  // When returnToGrid_ is false, this one call goes back to the chart instead of the grid. The
  // flag is set to true again at the end, so the next call reaches the grid.
  if (returnToGrid_) {
    ShowCtrl(chart_->GetCtrl(), false);
    if (const korvane::TContractEntry* c = chart_->GetContract()) {
      // The hidden chart is put back on the time line of its contract, whatever period it showed.
      chart_->SetContract(c, 'M', 1, 'D', false, true, true, true);
    }
    ShowCtrl(grid_.Ctrl(), true);
    if (VLCtrl* c = grid_.Ctrl()) c->SetFocus();
    LayOut();
    HideNews();
    Redraw();
    OnGridSelChanged();
  } else {
    ShowCtrl(chart_->GetCtrl(), true);
    ShowCtrl(grid_.Ctrl(), false);
    chart_->FocusChart();
    LayOut();
    HideNews();
    Redraw();
  }
  returnToGrid_ = true;
}

void QuoteFrame::ShowIndexChart(const char* key) {
  ShowChartView();
  if (const korvane::TContractEntry* c = LookUpContract(key)) {
    chart_->SetContract(c, 'M', 1, 'D', false, true, true, true);
    // The panel follows only while it is visible. If the lookup finds nothing, chart and panel
    // keep their contract though the chart is now in front.
    if (IsPanelShown() && panel_.SetContract(c)) {
      if (VLCtrl* p = panel_.Ctrl()) p->Redraw();
    }
  }
  LayOut();
  Redraw();
  SaveLayout(0);
}

void QuoteFrame::ShowSseIndex() {
  if (!IsMultiChart()) ShowIndexChart("SSE|T|INDEX|000001");
}
void QuoteFrame::ShowSzseIndex() {
  if (!IsMultiChart()) ShowIndexChart("SZSE|T|INDEX|399001");
}

void QuoteFrame::ShowMainPlate() {
  if (IsMultiChart()) return;
  // The plate is changed even while the chart covers the grid, so the grid already holds it when
  // ShowGrid brings it back.
  if (grid_.grid()) grid_.grid()->PlateCommand(1, nullptr, nullptr);
  tabs_->SelectTab(1);
  if (ChartShown()) ShowGrid();
}

void QuoteFrame::RefreshTimeLineAxis() {
  if (ChartShown()) chart_->RedrawChart();
  SaveLayout(0);
}

// ---- Tabs and news ----

void QuoteFrame::OnTabPicked(int group) {
  if (group == kNewsGroup) {
    news_->LoadNews();
    tabs_->Show();
    ShowCtrl(grid_.Ctrl(), false);
    news_->Show();
    news_->ShowBrowser(true);
    LayOut();
  } else {
    HideNews();
    // Picking a plate tab shows the grid before the plate command and the layout, since LayOut
    // places the grid only when grid or news is in view.
    ShowCtrl(grid_.Ctrl(), true);
    if (grid_.grid()) grid_.grid()->PlateCommand(group, nullptr, nullptr);
    LayOut();
  }
  SaveLayout(0);
}

void QuoteFrame::RefreshNews() {
  // A theme change keeps the page as it is: the page is loaded (and the
  // desktop's browser opened) only when the user picks the news tab.
  if (NewsSelected()) LayOut();
}

void QuoteFrame::OnPageShown(bool quotePage) {
  // Leaving the quote page hides the news but keeps the tab choice, and that choice decides
  // whether the news returns with the page.
  if (quotePage && NewsSelected()) {
    tabs_->Show();
    news_->Show();
    news_->ShowBrowser(true);
    tabs_->Redraw();
  } else if (!quotePage) {
    HideNews();
  }
}

void QuoteFrame::FocusFrame() { FocusGridOrChart(grid_, *chart_); }

void QuoteFrame::ChartCommandAll(const char* command, const char* text) {
  if (IsMultiChart()) {
    view_.tree().ChartCommandAll(command, text);
  } else {
    chart_->ChartCommand(command, text);
  }
}

void QuoteFrame::DeleteAllDrawings() {
  if (korvane::QChartCtrlApi* c = chart_->chart()) c->ClearDrawings();
}

}  // namespace quoteframes
