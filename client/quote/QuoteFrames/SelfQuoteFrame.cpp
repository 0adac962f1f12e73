// The self-selected frame: construction, layout, the panel, the views grid,
// chart and multi-chart, and the active state within the link group.
#include "SelfQuoteFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CustomPeriods.h"
#include "FrameBase.h"
#include "FrameCommands.h"
#include "FramesContext.h"
#include "LinkTypes.h"
#include "QuoteFrame.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

// The grid wrapper, panel and chart are built first because view_ is bound to pointers to them,
// and chart_ keeps ownership of the chart. The frame starts with the grid alone: chart, panel and
// bar are hidden. Since ready_ is still false, saves are dropped until LoadLayout or ApplyDefaults
// has finished.
SelfQuoteFrame::SelfQuoteFrame() {
  VLCtrlZone* zone = this;
  grid_.Create(zone);
  panel_.Create(zone);
  chart_ = std::make_unique<QKLineCtrl>(zone, false);
  view_.Bind(this, this, this, &grid_, chart_.get());
  bar_ = new SplitBar();
  if (VLCtrl* c = grid_.Ctrl()) AddChild(c);
  if (VLCtrl* c = panel_.Ctrl()) AddChild(c);
  if (VLCtrl* c = chart_->GetCtrl()) AddChild(c);
  chart_->SetParentCtrl(this);
  AddChild(bar_);
  ShowCtrl(chart_->GetCtrl(), false);
  ShowCtrl(panel_.Ctrl(), false);
  if (grid_.grid()) grid_.grid()->PlateCommand(1, nullptr, nullptr);
  bar_->Hide();
  SetPanelWidth(0);  // not saved: the frame is not ready yet
  LoadLinkTypes();
}

// The frame leaves the shell and selfFrames before its parts go, so that neither a group command
// nor a loop over selfFrames, as in SaveLayout or SetChartIcon, reaches a half-destroyed frame.
SelfQuoteFrame::~SelfQuoteFrame() {
  PluginContext& ctx = Context();
  if (ctx.mainShell) ctx.mainShell->RemoveLinkReceiver(static_cast<VLCtrlZone*>(this));
  std::erase(ctx.selfFrames, this);
  // The tree frees its roots: they leave this control first, so that the
  // control tree's end does not free them a second time.
  DelChild(view_.tree().layoutRoot());
  DelChild(view_.tree().maximizeRoot());
  view_.tree().Destroy();
  // Freed here, after the tree and while the grid, the panel and the base control still exist.
  chart_.reset();
}

// Returns null when the plates cannot be reloaded. The group is set before the frame registers as
// a receiver, and the frame joins selfFrames last, so saves spread by other frames do not reach it
// while its layout is being applied.
VLCtrlZone* CreateSelfQuoteFrame(void*, int group, void* layout, int) {
  if (!ReloadPlatesForFrame()) return nullptr;
  PluginContext& ctx = Context();
  auto* frame = new SelfQuoteFrame();
  VLCtrlZone* zone = frame;
  frame->SetGroup(group);
  if (ctx.mainShell) {
    ctx.mainShell->SetLinkReceiver(zone, group, &OnSelfFrameCommand);
    ctx.mainShell->SendGroupCommand(group, zone, kSenderName, "SetActiveWindow", "true");
  }
  // Without a usable stored layout ApplyDefaults marks the frame ready; otherwise it would never
  // save.
  if (!ApplyStoredLayout(*frame, layout)) frame->ApplyDefaults();
  ctx.selfFrames.push_back(frame);
  return zone;
}

void SelfQuoteFrame::OnZoneEvent(void* host, int64_t, int64_t) {
  host_ = static_cast<korvane::FrameHost*>(host);
  // The grid's user data is its menu sink, not the window host: only the
  // chart takes the host.
  if (korvane::QChartCtrlApi* c = chart_->chart()) c->SetUserData(host);
}

// ---- Layout ----

void SelfQuoteFrame::SetZoneSize(float width, float height) {
  SetPos(0, 0);
  SetSize(width, height);
  LayOut();
}

void SelfQuoteFrame::LayOut() {
  float w = 0, h = 0;
  GetSize(w, h);
  // A multi-chart view takes the whole area and leaves panelWidth_ alone, so the single view's
  // width survives until the view closes.
  if (IsMultiChart()) return view_.Layout(w, h);
  panelWidth_ = LayOutBesidePanel(*this, panel_, *bar_, grid_, *chart_,
                                  LayoutRules{true, false, Context().defaultPanelWidth});
}

void SelfQuoteFrame::SetPanelWidth(int width) {
  // Stored before the save, because CurrentRecord writes the panel's value from panelWidth_.
  panelWidth_ = width;
  PlaceBesidePanel(*this, panel_, *bar_, grid_, *chart_, width);
  SaveLayout(0);
}

// ---- Panel ----

bool SelfQuoteFrame::IsPanelShown() { return PanelShown(panel_); }

bool SelfQuoteFrame::IsPanelFolded() {
  if (IsMultiChart()) return view_.tree().FirstPanelFolded();
  return PanelFolded(panel_);
}

int SelfQuoteFrame::GetPanelLevels() {
  // In a multi-chart view the first panel answers for the frame, and a folded one counts as 0
  // levels.
  if (IsMultiChart()) return view_.tree().FirstPanelFolded() ? 0 : view_.tree().FirstPanelLevels();
  return PanelLevels(panel_);
}

void SelfQuoteFrame::RedrawPanelIfShown() {
  if (IsPanelShown()) {
    if (VLCtrl* c = panel_.Ctrl()) c->Redraw();
  }
}

void SelfQuoteFrame::PanelTakes(const korvane::TContractEntry* contract, const char* key) {
  // A contract record wins over the key text. With a null record and an empty key nothing changes
  // and nothing is redrawn.
  bool changed = contract ? panel_.SetContract(contract) : key && key[0] && panel_.SetContractId(key);
  if (changed) {
    if (VLCtrl* c = panel_.Ctrl()) c->Redraw();
  }
}

// A multi-chart view handles the mode itself. In the single view the panel gets its visibility and
// contract before the mode is applied. SetPanelWidth saves on its own, so the save at the end
// covers the case where ApplyPanelMode reports false.
void SelfQuoteFrame::SetPanelMode(int mode) {
  if (IsMultiChart()) {
    view_.SetPanelMode(mode);
    return LayOut();
  }
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (!p) return;
  ShowCtrl(panel_.Ctrl(), mode != kPanelNone);
  ShowCtrl(bar_, mode != kPanelNone);
  if (mode != kPanelNone) {
    // A shown panel takes the row of the grid, or the chart's contract.
    korvane::QGridCtrlApi* g = grid_.grid();
    const korvane::TContractEntry* c = grid_.IsGridShown() && g ? g->GetSelectedContract() : chart_->GetContract();
    if (c) panel_.SetContract(c);
  }
  // Mode 4 folds the panel and keeps its depth.
  if (!ApplyPanelMode(*p, mode, false, Context().defaultPanelWidth, [this](int width) { SetPanelWidth(width); })) {
    SaveLayout(0);
  }
}

// The panel reports its own change here. A multi-chart view translates it back into a mode, while
// the single view only takes over the width the panel now has.
void SelfQuoteFrame::OnPanelLayoutChanged(bool folded, int levels) {
  if (IsMultiChart()) return SetPanelMode(view_.PanelModeOf(folded, levels));
  if (korvane::QPanelCtrlApi* p = panel_.panel()) SetPanelWidth(p->GetWidth());
}

// A positive delta widens the panel. A delta of 0 runs the current width through the same rules,
// which CloseMultiView uses to lay the frame out again.
void SelfQuoteFrame::OnSplitMove(int delta) {
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (!p || !IsPanelShown()) return;
  DragPanelSplit(*p, *bar_, delta, Context().defaultPanelWidth, [this](int width) { SetPanelWidth(width); });
}

void SelfQuoteFrame::RefreshPanel() {
  if (korvane::QPanelCtrlApi* p = panel_.panel()) p->Invalidate();
  if (VLCtrl* c = panel_.Ctrl()) c->Redraw();
}

void SelfQuoteFrame::ShowContractInPanel(const char* key) {
  if (const korvane::TContractEntry* c = LookUpContract(key)) panel_.SetContract(c);
}

// ---- Views ----

void SelfQuoteFrame::ShowChartInPlaceOfGrid() {
  ShowCtrl(grid_.Ctrl(), false);
  ShowCtrl(chart_->GetCtrl(), true);
  chart_->FocusChart();
}

// Reads the grid's selected row, which works while the grid is hidden. A row with a contract
// record goes to the chart as a record, one without goes by key text, and announceRecord counts
// for the first case only. False means there was no row to show, and the chart keeps its contract.
bool SelfQuoteFrame::SetChartToRow(char kind, int count, char type, bool reset, bool announceRecord, bool natural) {
  korvane::QGridCtrlApi* g = grid_.grid();
  if (!g) return false;
  char key[101] = {};
  if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
    chart_->SetContract(c, kind, count, type, reset, true, announceRecord, natural);
  } else if (g->GetSelectedContractText(key) && key[0]) {
    chart_->SetContractId(key, kind, count, type, reset, true, true, natural);
  } else {
    return false;
  }
  return true;
}

void SelfQuoteFrame::OpenKLine() {
  ShowChartInPlaceOfGrid();
  // The first letter is the period kind and the second the chart type, so 'D' here is a kind,
  // while the 'D' in OpenTimeLine is a chart type.
  SetChartToRow('D', 1, 'K', true, true, true);
  LayOut();
  Redraw();
  SaveLayout(0);
}

void SelfQuoteFrame::OpenTimeLine() {
  ShowChartInPlaceOfGrid();
  SetChartToRow('M', 1, 'D', false, true, true);
  LayOut();
  Redraw();
  SaveLayout(0);
}

void SelfQuoteFrame::OnGridSelChanged() {
  PanelTakesRow(grid_.grid(), panel_);
  SaveLayout(0);
}

bool SelfQuoteFrame::HideForMultiView() {
  ShowCtrl(grid_.Ctrl(), false);
  ShowCtrl(chart_->GetCtrl(), false);
  // Read before the panel is hidden: the result tells the multi-chart view whether a panel was
  // open.
  bool panelShown = IsPanelShown();
  ShowCtrl(panel_.Ctrl(), false);
  bar_->Hide();
  return panelShown;
}

void SelfQuoteFrame::AskHostToMaximize(bool always) {
  // Nothing happens until OnZoneEvent has delivered a host. With always false, a window that is
  // already maximized is left as it is.
  if (host_ && (always || !host_->IsMaximized())) host_->OnAction(5);
}

void SelfQuoteFrame::ShowMultiContractCharts(int count, bool timeSharing) {
  // Checked before anything is hidden or closed, so a refused count such as 5 leaves the frame
  // unchanged.
  if (!MultiChartView::IsViewCount(count)) {
    Log("self frame: no multi-chart view of %d charts (2, 3, 4, 6, 8, 9 or 12)", count);
    return;
  }
  if (IsMultiChart()) CloseMultiView();
  AskHostToMaximize(true);
  view_.OpenContracts(count, timeSharing, HideForMultiView());
}

void SelfQuoteFrame::ShowMultiPeriodCharts(int count, bool restore) {
  if (!MultiChartView::IsViewCount(count)) {
    Log("self frame: no multi-chart view of %d charts (2, 3, 4, 6, 8, 9 or 12)", count);
    return;
  }
  if (IsMultiChart()) CloseMultiView();
  // Remembers that the view was opened from the chart. The next ShowGrid then returns to the chart
  // and sets the flag again, so the one after it shows the grid.
  if (!grid_.IsGridShown()) gridOnReturn_ = false;
  AskHostToMaximize(false);
  view_.OpenPeriods(count, restore, HideForMultiView());
}

void SelfQuoteFrame::CloseMultiView() {
  if (!view_.Close()) return;
  bar_->Show();
  // The panel must be visible before OnSplitMove(0), which ignores a hidden panel and would then
  // skip the layout.
  ShowCtrl(panel_.Ctrl(), true);
  OnSplitMove(0);
}

void SelfQuoteFrame::ShowGrid() {
  if (IsMultiChart()) CloseMultiView();
  // A cursor shape left behind, such as the 1 that SplitBar sets on hover, goes back to 0.
  if (ComGetCursor() != 0) ComSetCursor(0);
  korvane::QChartCtrlApi* c = chart_->chart();
  if (gridOnReturn_) {
    ShowCtrl(chart_->GetCtrl(), false);
    ChartBackToTimeLine(*chart_);
    ShowCtrl(grid_.Ctrl(), true);
    if (VLCtrl* g = grid_.Ctrl()) g->SetFocus();
    LayOut();
    Redraw();
    // Called as if the user had picked the row: the panel takes it and the layout is saved.
    OnGridSelChanged();
  } else {
    if (c && c->IsMaximized()) c->ToggleMaximize(5);
    ShowCtrl(chart_->GetCtrl(), true);
    ShowCtrl(grid_.Ctrl(), false);
    chart_->FocusChart();
    LayOut();
    Redraw();
  }
  gridOnReturn_ = true;
}

// Moves the grid's selection and lets the charts and the panel follow. When there is no further
// row, it returns before any of them changes and without saving.
void SelfQuoteFrame::StepRow(bool next) {
  korvane::QGridCtrlApi* g = grid_.grid();
  if (!g) return;
  if (!IsMultiChart()) {
    // The grid's selection first goes to the chart's contract.
    char key[101] = {};
    if (chart_->IsContractById() && chart_->GetContractId(key)) {
      g->SelectContractText(key);
    } else if (const korvane::TContractEntry* c = chart_->GetContract()) {
      g->SelectContract(c, false);
    }
  }
  if (!(next ? g->SelectNextRow() : g->SelectPrevRow())) return;
  if (IsMultiChart()) {
    view_.FollowRow(next);
  } else {
    char key[101] = {};
    const korvane::TContractEntry* c = g->GetSelectedContract();
    if (c) {
      chart_->SetContract(c, 'D', 1, 'K', false, false, ChartShown(), true);
    } else if (g->GetSelectedContractText(key) && key[0]) {
      chart_->SetContractId(key, 'D', 1, 'K', false, false, true, true);
    }
    // If the new row has neither record nor key text, c is null and key is empty, so the panel
    // keeps its contract.
    PanelTakes(c, key);
  }
  SaveLayout(0);
  grid_.RedrawGrid();
  chart_->RedrawChart();
}

void SelfQuoteFrame::ChartPrevContract() { StepRow(false); }
void SelfQuoteFrame::ChartNextContract() { StepRow(true); }

void SelfQuoteFrame::ToggleChartMaximized(VLCtrl* chart) {
  if (!IsMultiChart()) return;
  view_.ToggleMaximized(chart);
  LayOut();
}

void SelfQuoteFrame::SetChartPeriod(char chartType, char kind, int count, bool natural) {
  if (IsMultiChart()) {
    view_.SetPeriod(chartType, kind, count, natural, false);
  } else if (grid_.IsGridShown()) {
    // With the grid shown, choosing a period also opens the chart on the selected row.
    ShowChartInPlaceOfGrid();
    SetChartToRow(kind, count, chartType, false, false, natural);
    LayOut();
  } else if (ChartShown()) {
    chart_->FocusChart();
    chart_->SetPeriod(kind, count, chartType, natural);
  }
  SaveLayout(0);
}

void SelfQuoteFrame::SetIndicatorAll(const wchar_t* name) {
  if (IsMultiChart()) {
    view_.tree().ApplyIndicatorAll(name);
    // The hidden single chart gets the indicator too, so it matches the others when the view
    // closes.
    chart_->ApplyIndicator(name);
  } else if (ChartShown()) {
    chart_->ApplyIndicator(name);
  }
}

void SelfQuoteFrame::ZoomAll(bool zoomIn) {
  if (IsMultiChart()) view_.tree().ZoomAll(zoomIn);
  chart_->Zoom(zoomIn);
}

void SelfQuoteFrame::SyncCrosshair(std::uint64_t time, int date, double price, int flag) {
  // Outside a multi-chart view the frame has no second chart to sync, so the call is dropped.
  if (IsMultiChart()) view_.tree().SyncCrosshairAll(time, date, price, flag);
}

void SelfQuoteFrame::SyncCrosshairMode(bool on) {
  if (IsMultiChart()) view_.tree().SetCrosshairModeAll(on);
}

void SelfQuoteFrame::RefreshIndicatorsAll() {
  if (!IsMultiChart()) return;
  view_.tree().ReapplyIndicatorsAll();
  chart_->ReapplyIndicators();
}

void SelfQuoteFrame::RefreshCharts() {
  if (IsMultiChart()) view_.tree().RefreshAll();
}

bool SelfQuoteFrame::IsChartMaximized() { return IsMultiChart() && view_.tree().maximized(); }

void SelfQuoteFrame::PageMultiCharts() {
  if (!IsMultiChart()) return;
  view_.PageCharts();
  SaveLayout(0);
  chart_->RedrawChart();
}

void SelfQuoteFrame::CyclePeriods() {
  if (!IsMultiChart()) return;
  view_.tree().AssignPeriods();
  SaveLayout(0);
  Redraw();
}

void SelfQuoteFrame::RefreshTimeLineAxis() {
  if (ChartShown()) chart_->RedrawChart();
  SaveLayout(0);
}

// ---- Active state, link types, icon ----

bool SelfQuoteFrame::QueryFrameState(VLCtrl* chart) {
  // Each chart of a multi-chart view has its own selected state; without a chart, or in the single
  // view, the frame's own flag answers.
  if (IsMultiChart() && chart) return view_.tree().IsLeafSelected(chart);
  return active_;
}

void SelfQuoteFrame::SetFrameState(VLCtrl* chart, bool flag) {
  if (IsMultiChart() && chart) {
    // A false flag for a single chart changes nothing, and active_ is not touched either way.
    if (flag) view_.tree().SelectChart(chart);
    return;
  }
  // Set before the repaints, so that a control asking QueryFrameState while drawing gets the new
  // state.
  active_ = flag;
  if (grid_.IsGridShown() && grid_.grid()) grid_.grid()->InvalidateAll();
  if (IsPanelShown() && panel_.panel()) panel_.panel()->Invalidate();
  Redraw();
}

// The link type is kept per group, so setting it through one frame changes it for every frame of
// that group.
int SelfQuoteFrame::GetLinkType() { return LinkTypeOf(group_); }
void SelfQuoteFrame::SetLinkType(int type) { SetLinkTypeOf(group_, type); }

void SelfQuoteFrame::SetChartIcon(int icon) {
  for (SelfQuoteFrame* f : Context().selfFrames) f->chartIcon_ = icon;
  // Covers a frame that is not in selfFrames yet, as during its creation.
  chartIcon_ = icon;
}

}  // namespace quoteframes
