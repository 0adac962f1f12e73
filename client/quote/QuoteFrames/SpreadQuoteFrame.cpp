/*
 * Runs one window in which a grid and a chart take turns in the same place, with a quote panel and
 * a split bar beside them. The grid's selected row supplies the contract: opening a chart from the
 * grid or stepping to another row puts that row into the chart. Switching between the views first
 * shows or hides the controls, then lays out, redraws and saves. The width last given to the panel
 * is kept in panelWidth_, shared by layout, saving and loading. Saving does nothing until a stored
 * layout was loaded or the defaults were applied, so the steps of a first setup cannot overwrite
 * the stored record.
 */
#include "SpreadQuoteFrame.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "FrameBase.h"
#include "FrameCommands.h"
#include "FramesContext.h"
#include "QuoteFrame.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

// The frame starts as a bare grid, with chart, panel and bar created but hidden. A wrapper may
// have no control, so the child is added only when there is one.
SpreadQuoteFrame::SpreadQuoteFrame() {
  VLCtrlZone* zone = this;
  grid_.Create(zone);
  if (grid_.grid()) grid_.grid()->PlateCommand(9, nullptr, nullptr);
  chart_ = std::make_unique<QKLineCtrl>(zone, false);
  panel_.Create(zone);
  bar_ = new SplitBar();
  if (VLCtrl* c = grid_.Ctrl()) AddChild(c);
  if (VLCtrl* c = chart_->GetCtrl()) AddChild(c);
  chart_->SetParentCtrl(this);
  if (VLCtrl* c = panel_.Ctrl()) AddChild(c);
  AddChild(bar_);
  ShowCtrl(chart_->GetCtrl(), false);
  panel_.ShowPanel(false);
  panel_.SetLevels(0);
  bar_->Hide();
  // Placing uses the grid, chart, panel and bar together, so it can only run once they exist.
  SetPanelWidth(0);
}

SpreadQuoteFrame::~SpreadQuoteFrame() {
  PluginContext& ctx = Context();
  // The shell is given the same base-class pointer that the factory registered.
  if (ctx.mainShell) ctx.mainShell->RemoveLinkReceiver(static_cast<VLCtrlZone*>(this));
  // Cleared so that the next CreateSpreadQuoteFrame builds a new frame instead of handing out a
  // deleted one.
  if (ctx.spreadFrame == this) ctx.spreadFrame = nullptr;
  // Members end in reverse order of declaration, which would destroy panel_ before chart_. The
  // reset ends the chart first, while the grid and panel wrappers still exist.
  chart_.reset();
}

VLCtrlZone* CreateSpreadQuoteFrame(void*, int group, void* layout, int) {
  // Tested first, so a failed reload leaves no frame created and no receiver registered.
  if (!ReloadPlatesForFrame()) return nullptr;
  PluginContext& ctx = Context();
  if (!ctx.spreadFrame) ctx.spreadFrame = new SpreadQuoteFrame();
  SpreadQuoteFrame* frame = ctx.spreadFrame;
  VLCtrlZone* zone = frame;
  if (ctx.mainShell) ctx.mainShell->SetLinkReceiver(zone, group, &OnSpreadFrameCommand);
  // Defaults are for a frame that was never set up. When a later call brings no usable layout,
  // readyToSave is already true and the frame keeps its present state, without the default
  // indicators being added twice.
  if (!ApplyStoredLayout(*frame, layout) && !frame->readyToSave()) frame->ApplyDefaults();
  return zone;
}

void SpreadQuoteFrame::OnZoneEvent(void* host, int64_t, int64_t) {
  // The grid's user data is its menu sink, not the window host.
  if (korvane::QChartCtrlApi* c = chart_->chart()) c->SetUserData(host);
}

// ---- Layout ----

void SpreadQuoteFrame::SetZoneSize(float width, float height) {
  SetPos(0, 0);
  SetSize(width, height);
  LayOut();
}

void SpreadQuoteFrame::LayOut() {
  // The grid leaves room for a shown panel (given the whole width, the
  // panel would cover its right edge); without a panel it spans the frame.
  panelWidth_ = LayOutBesidePanel(*this, panel_, *bar_, grid_, *chart_,
                                  LayoutRules{true, true, Context().defaultPanelWidth});
}

// Takes the caller's width as it is, while LayOut keeps the width its helper returns.
void SpreadQuoteFrame::SetPanelWidth(int width) {
  panelWidth_ = width;
  PlaceBesidePanel(*this, panel_, *bar_, grid_, *chart_, width);
}

// ---- Panel ----

bool SpreadQuoteFrame::IsPanelShown() { return PanelShown(panel_); }

bool SpreadQuoteFrame::IsPanelFolded() { return PanelFolded(panel_); }

int SpreadQuoteFrame::GetPanelLevels() { return PanelLevels(panel_); }

void SpreadQuoteFrame::OnGridSelChanged() { PanelTakesRow(grid_.grid(), panel_); }

void SpreadQuoteFrame::SetPanelMode(int mode) {
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (!p) return;
  ShowCtrl(panel_.Ctrl(), mode != kPanelNone);
  ShowCtrl(bar_, mode != kPanelNone);
  if (mode != kPanelNone) {
    // The panel is filled from the view in front: the grid's row, or else the chart's contract. A
    // chart without a contract record gives its key text, and a text that is no spread definition
    // leaves the panel's contract alone.
    if (grid_.IsGridShown()) {
      OnGridSelChanged();
    } else if (const korvane::TContractEntry* c = chart_->GetContract()) {
      panel_.SetContract(c);
    } else {
      char key[101] = {};
      if (chart_->GetContractId(key) && IsSpreadDefinition(key)) panel_.SetContractId(key);
    }
  }
  // Mode 4 folds the panel and keeps its depth.
  ApplyPanelMode(*p, mode, false, Context().defaultPanelWidth, [this](int width) { SetPanelWidth(width); });
}

void SpreadQuoteFrame::OnPanelLayoutChanged(bool, int) {
  // Both arguments are ignored and the width is read back from the panel. A hidden panel is
  // skipped, so its width does not replace panelWidth_.
  if (IsPanelShown() && panel_.panel()) SetPanelWidth(panel_.panel()->GetWidth());
}

void SpreadQuoteFrame::OnSplitMove(int delta) {
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (!p) return;
  bar_->Show();
  DragPanelSplit(*p, *bar_, delta, Context().defaultPanelWidth, [this](int width) { SetPanelWidth(width); });
}

void SpreadQuoteFrame::RefreshPanel() {
  if (korvane::QPanelCtrlApi* p = panel_.panel()) p->Invalidate();
  if (VLCtrl* c = panel_.Ctrl()) c->Redraw();
}

void SpreadQuoteFrame::RefreshTimeLineAxis() {
  if (ChartShown()) chart_->RedrawChart();
  SaveLayout(0);
}

void SpreadQuoteFrame::SetIndicatorAll(const wchar_t* name) {
  if (ChartShown()) chart_->ApplyIndicator(name);
}

void SpreadQuoteFrame::ShowContractInPanel(const char* key) {
  if (const korvane::TContractEntry* c = LookUpContract(key)) {
    panel_.SetContract(c);
  } else {
    panel_.SetContractId(key);
  }
}

// ---- Views ----

void SpreadQuoteFrame::ShowChartWithPanel() {
  // Changes visibility and a missing width only; the callers run LayOut afterwards to place the
  // controls.
  ShowCtrl(grid_.Ctrl(), false);
  ShowCtrl(chart_->GetCtrl(), true);
  chart_->FocusChart();
  // The frame starts with a panel of width 0: shown beside the chart it
  // takes the default width (at 0 it would stay out of sight).
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (p && p->GetWidth() <= 0) panel_.SetRect(0, Context().defaultPanelWidth, 0);
  panel_.ShowPanel(true);
  bar_->Show();
}

bool SpreadQuoteFrame::ChartOnRow(char kind, int count, char type, bool reset, bool apply, bool natural) {
  korvane::QGridCtrlApi* g = grid_.grid();
  if (!g) return false;
  char key[101] = {};
  bool changed = false;
  // A contract record is preferred, and the key text serves a row that has none. An empty text
  // counts as no row, and then chart and panel stay as they were.
  if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
    chart_->SetContract(c, kind, count, type, reset, apply, true, natural);
    changed = panel_.SetContract(c);
  } else if (g->GetSelectedContractText(key) && key[0]) {
    chart_->SetContractId(key, kind, count, type, reset, apply, true, natural);
    changed = panel_.SetContractId(key);
  } else {
    return false;
  }
  if (changed) {
    if (VLCtrl* c = panel_.Ctrl()) c->Redraw();
  }
  return true;
}

void SpreadQuoteFrame::OpenKLine() {
  ShowChartWithPanel();
  // The result is not needed: without a selected row the chart view still opens, with what the
  // chart already held.
  ChartOnRow('D', 1, 'K', true, true, true);
  LayOut();
  Redraw();
  SaveLayout(0);
}

void SpreadQuoteFrame::OpenTimeLine() {
  ShowChartWithPanel();
  ChartOnRow('M', 1, 'D', false, true, true);
  LayOut();
  Redraw();
  SaveLayout(0);
}

void SpreadQuoteFrame::ShowGrid() {
  if (ComGetCursor() != 0) ComSetCursor(0);
  ShowCtrl(chart_->GetCtrl(), false);
  ChartBackToTimeLine(*chart_);
  ShowCtrl(grid_.Ctrl(), true);
  if (VLCtrl* g = grid_.Ctrl()) g->SetFocus();
  // Panel and bar are hidden before LayOut, which leaves room beside the grid for a shown panel;
  // in the other order the grid would stay narrow.
  panel_.ShowPanel(false);
  bar_->Hide();
  LayOut();
  Redraw();
  OnGridSelChanged();
  SaveLayout(0);
}

void SpreadQuoteFrame::StepRow(bool next) {
  korvane::QGridCtrlApi* g = grid_.grid();
  // The grid does the stepping even while the chart covers its place. When it reports no move,
  // chart, panel and stored layout are left alone.
  if (!g || !(next ? g->SelectNextRow() : g->SelectPrevRow())) return;
  ChartOnRow('D', 1, 'K', false, false, true);
  SaveLayout(0);
  chart_->RedrawChart();
}

void SpreadQuoteFrame::ChartPrevContract() { StepRow(false); }
void SpreadQuoteFrame::ChartNextContract() { StepRow(true); }

void SpreadQuoteFrame::SetChartPeriod(char chartType, char kind, int count, bool natural) {
  // From the grid the chart takes over with the selected row and the new period at once. With the
  // grid hidden only the period changes and the chart keeps its contract.
  if (grid_.IsGridShown()) {
    ShowCtrl(grid_.Ctrl(), false);
    ShowCtrl(chart_->GetCtrl(), true);
    chart_->FocusChart();
    ChartOnRow(kind, count, chartType, false, true, natural);
    LayOut();
    Redraw();
  } else {
    chart_->FocusChart();
    chart_->SetPeriod(kind, count, chartType, natural);
  }
  SaveLayout(0);
}

// ---- Commands ----

void SpreadQuoteFrame::OnChartCommand(const char* command, const char* argument) {
  // A null argument becomes an empty text, since a std::string must not be built from null.
  std::string s = argument ? argument : "";
  PeriodChoice p;
  if (command && std::strcmp(command, "TLINE") == 0) {
    p.chartType = 'D';
  } else if (ChartStepCommand(this, *this, grid_, *chart_, s)) {
    // The step was handled by the helper, so no period is applied and nothing is saved here.
    return;
  } else {
    PeriodFromText(s.c_str(), p);
  }
  if (grid_.IsGridShown()) {
    ShowChartWithPanel();
    ChartOnRow(p.kind, p.count, p.chartType, false, true, p.natural);
    LayOut();
    Redraw();
  } else if (ChartShown()) {
    chart_->SetPeriod(p.kind, p.count, p.chartType, p.natural);
  }
  SaveLayout(0);
}

void SpreadQuoteFrame::OnDrawToolsCommand(bool dialog, int tool) {
  // The dialog opens in either view, but a drawing tool needs a visible chart.
  if (dialog || ChartShown()) chart_->ChartMenuCommand(dialog, dialog ? 0 : tool);
}

void SpreadQuoteFrame::FocusFrame() { FocusGridOrChart(grid_, *chart_); }

// ---- Layout record ----

void SpreadQuoteFrame::ApplyDefaults() {
  if (korvane::QChartCtrlApi* c = chart_->chart()) c->AddDefaultIndicators();
  ready_ = true;
}

void SpreadQuoteFrame::SaveLayout(std::uint8_t) {
  // Before the first load or ApplyDefaults the controls hold only start values, which must not
  // replace the stored ones.
  if (!ready_) return;
  LayoutRecord r;
  WriteChartKeys(*chart_, r);
  korvane::QGridCtrlApi* g = grid_.grid();
  int nameWidth = 0;
  if (g) g->GetNameBlockWidth(&nameWidth);
  r.nameColWidth = nameWidth;
  korvane::QPanelCtrlApi* p = panel_.panel();
  // A hidden panel is stored as 0, whatever width panelWidth_ still holds.
  r.panel = IsPanelShown() ? PanelValue(*p, panelWidth_) : 0;
  WriteContractKey(grid_, *chart_, r);
  WriteMainConfig(*chart_, r);
  r.zoneId = 1;
  chart_->SaveShapes(this);
  StoreLayoutRecord(this, r);
}

bool SpreadQuoteFrame::LoadLayout(void* handle) {
  LayoutRecord r;
  // Failing here leaves the controls and ready_ untouched, which lets the factory fall back to
  // ApplyDefaults.
  if (!LoadLayoutRecord(handle, r)) return false;
  const StoredView v = ReadStoredView(r);
  if (r.nameColWidth && grid_.grid()) grid_.grid()->SetNameBlockWidth(*r.nameColWidth);
  const korvane::TContractEntry* contract = r.contractid ? LookUpContract(r.contractid->c_str()) : nullptr;
  // Only a spread definition's text draws a chart without a known contract.
  ShowStoredChart(grid_, *chart_, v, r, contract, true, r.contractid && IsSpreadDefinition(r.contractid->c_str()));
  panelWidth_ = RestoreStoredPanel(panel_, *bar_, grid_, v, r, contract, panelWidth_);
  SelectStoredRow(grid_, r, contract);
  ReadMainConfig(*chart_, r);
  if (r.zoneId) chart_->SetZone(*r.zoneId);
  PanelAtRightEdge(*this, panel_, panelWidth_);
  // Set last, so that saves set off by the steps of a first load are dropped instead of storing a
  // half-restored frame.
  ready_ = true;
  return true;
}

}  // namespace quoteframes
