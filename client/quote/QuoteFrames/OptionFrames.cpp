/*
 * Runs the option page's grid, chart and quote panel as one frame, and the strategy panel as a
 * second one. Each factory function creates its frame on first use, keeps it in PluginContext and
 * registers it with the main shell. Opening a chart or returning to the grid swaps the two
 * controls, passes the chosen contract on, lays out again and calls SaveLayout. Saving does
 * nothing until ready_ is set, so creation must end with an applied layout or MarkReady. Chain
 * data for strategies is served through Context().optionChain, which points at the option frame
 * while it lives.
 */
#include "OptionFrames.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "FrameBase.h"
#include "FrameCommands.h"
#include "LayoutRecord.h"
#include "QuoteFrame.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

// Takes "EX|O|AB|2501C3000" to "EX|O|AB|2501": the field after the first bar must start with 'O',
// the tail "2501C3000" holds a 'C', and the text is cut at that letter. The put
// "EX|O|AB|2501P3000" gives the same series, so both sides of a chain share one key. out51 is
// emptied first and stays empty on each false return, a null contract included.
bool OptionSeriesText(const korvane::TContractEntry* contract, char* out51) {
  out51[0] = 0;
  if (!contract) return false;
  const char* bar = std::strchr(contract->ContractNo, '|');
  if (!bar || bar[1] != 'O') return false;
  std::string text(contract->ContractNo, strnlen(contract->ContractNo, 50));
  std::size_t last = text.rfind('|');
  if (last == std::string::npos) return false;
  std::string tail = text.substr(last + 1);
  char letter = tail.find('C') != std::string::npos ? 'C' : tail.find('P') != std::string::npos ? 'P' : 0;
  if (!letter) return false;
  // The letter was found in the tail, so rfind cannot miss or land before the last bar. At least
  // one character goes, which leaves at most 49 plus the terminator for the 51-byte buffer.
  text.resize(text.rfind(letter));
  std::memcpy(out51, text.c_str(), text.size() + 1);
  return true;
}

// ---- OptionFrame ----

OptionFrame::OptionFrame() {
  // The controls take the frame as a VLCtrlZone. With several base classes the conversion may
  // change the address, so the pointer is converted by type and never passed as a bare this
  // through void*.
  VLCtrlZone* zone = this;
  grid_.Create(zone);
  panel_.Create(zone);
  chart_ = std::make_unique<QKLineCtrl>(zone, false);
  bar_ = new SplitBar();
  if (VLCtrl* c = grid_.Ctrl()) AddChild(c);
  if (VLCtrl* c = panel_.Ctrl()) AddChild(c);
  AddChild(bar_);
  if (VLCtrl* c = chart_->GetCtrl()) AddChild(c);
  chart_->SetParentCtrl(this);
  if (grid_.grid()) grid_.grid()->PlateCommand(3, nullptr, nullptr);
  panel_.ShowPanel(false);
  ShowCtrl(chart_->GetCtrl(), false);
  bar_->Hide();
  SetPanelWidth(0);  // not saved: the frame is not ready yet
  Context().optionChain = this;
}

OptionFrame::~OptionFrame() {
  PluginContext& ctx = Context();
  // The receiver must be removed under the same VLCtrlZone pointer that CreateOptionFrame
  // registered, hence the cast. The context pointers below are cleared only if they still name
  // this frame.
  if (ctx.mainShell) ctx.mainShell->RemoveLinkReceiver(static_cast<VLCtrlZone*>(this));
  if (ctx.optionFrame == this) ctx.optionFrame = nullptr;
  if (ctx.optionChain == this) ctx.optionChain = nullptr;
  chart_.reset();
}

// A second call returns the existing frame, but registers it again with the new group and applies
// the given layout to it. Null comes back only when the plates cannot be reloaded, before anything
// is created.
VLCtrlZone* CreateOptionFrame(void*, int group, void* layout, int) {
  if (!ReloadPlatesForFrame()) return nullptr;
  PluginContext& ctx = Context();
  if (!ctx.optionFrame) ctx.optionFrame = new OptionFrame();
  OptionFrame* frame = ctx.optionFrame;
  VLCtrlZone* zone = frame;
  if (ctx.mainShell) ctx.mainShell->SetLinkReceiver(zone, group, &OnOptionFrameCommand);
  // Without an applied record nothing else would set ready_, and SaveLayout would go on returning
  // early for the whole life of the frame.
  if (!ApplyStoredLayout(*frame, layout)) frame->MarkReady();
  return zone;
}

void OptionFrame::OnZoneEvent(void* host, int64_t, int64_t) {
  // The grid's user data is its menu sink, not the window host.
  if (korvane::QChartCtrlApi* c = chart_->chart()) c->SetUserData(host);
}

void OptionFrame::SetZoneSize(float width, float height) {
  SetPos(0, 0);
  SetSize(width, height);
  LayOut();
}

// The helper returns the panel width it worked with; keeping it matters because SaveLayout writes
// panelWidth_ into the record.
void OptionFrame::LayOut() {
  panelWidth_ = LayOutBesidePanel(*this, panel_, *bar_, grid_, *chart_, LayoutRules{false, false, 300});
}

// Also serves as the callback for mode changes and split drags. The width is stored before
// SaveLayout runs, since the record is built from panelWidth_.
void OptionFrame::SetPanelWidth(int width) {
  panelWidth_ = width;
  PlaceBesidePanel(*this, panel_, *bar_, grid_, *chart_, width);
  SaveLayout(0);
}

// ---- Panel ----

bool OptionFrame::IsPanelShown() { return PanelShown(panel_); }

bool OptionFrame::IsPanelFolded() { return PanelFolded(panel_); }

int OptionFrame::GetPanelLevels() { return PanelLevels(panel_); }

void OptionFrame::RedrawPanel() {
  if (VLCtrl* c = panel_.Ctrl()) c->Redraw();
}

// Panel and split bar are shown or hidden together. SetPanelWidth already saves, so the explicit
// save covers the case where ApplyPanelMode returns false, and the new mode is still recorded.
void OptionFrame::SetPanelMode(int mode) {
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (!p) return;
  ShowCtrl(panel_.Ctrl(), mode != kPanelNone);
  ShowCtrl(bar_, mode != kPanelNone);
  // Mode 4 folds the panel and keeps its depth.
  if (!ApplyPanelMode(*p, mode, false, Context().defaultPanelWidth, [this](int width) { SetPanelWidth(width); })) {
    SaveLayout(0);
  }
}

// The arguments are ignored: the width is read from the panel itself, and a hidden panel causes
// neither a new layout nor a save.
void OptionFrame::OnPanelLayoutChanged(bool, int) {
  if (IsPanelShown() && panel_.panel()) SetPanelWidth(panel_.panel()->GetWidth());
}

void OptionFrame::OnSplitMove(int delta) {
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (!p || !IsPanelShown()) return;
  DragPanelSplit(*p, *bar_, delta, Context().defaultPanelWidth, [this](int width) { SetPanelWidth(width); });
}

void OptionFrame::RefreshPanel() {
  if (korvane::QPanelCtrlApi* p = panel_.panel()) p->Invalidate();
  RedrawPanel();
}

// A key that the lookup does not find leaves the panel on its present contract; there is no
// fallback to the key text here.
void OptionFrame::ShowContractInPanel(const char* key) {
  if (const korvane::TContractEntry* c = LookUpContract(key)) panel_.SetContract(c);
}

// ---- Views ----

void OptionFrame::OnGridSelChanged() {
  PanelTakesRow(grid_.grid(), panel_);
  SaveLayout(0);
}

// Hiding the grid also silences GetStrategy and GetUnderlyingField, which answer only while the
// grid is shown.
void OptionFrame::ShowChartInPlaceOfGrid() {
  ShowCtrl(grid_.Ctrl(), false);
  ShowCtrl(chart_->GetCtrl(), true);
  chart_->FocusChart();
}

// With related set, the contract is the underlying of the grid's option series, otherwise the
// selected row's. If neither gives a contract, the chart still replaces the grid but keeps what it
// held, and only the panel may take the row's key text.
void OptionFrame::OpenChart(char kind, int count, char type, bool reset, bool related, bool keyTextToPanel) {
  ShowChartInPlaceOfGrid();
  korvane::QGridCtrlApi* g = grid_.grid();
  const korvane::TContractEntry* c = nullptr;
  if (g && related) {
    const korvane::TSeriesEntry* series = g->GetOptionSeries();
    c = series ? series->Underlying : nullptr;
  } else if (g) {
    c = g->GetSelectedContract();
  }
  char key[101] = {};
  if (c) {
    chart_->SetContract(c, kind, count, type, reset, true, true, true);
    panel_.SetContract(c);
  } else if (keyTextToPanel && g && g->GetSelectedContractText(key) && key[0]) {
    panel_.SetContractId(key);
  }
  LayOut();
  Redraw();
  SaveLayout(0);
}

// The four openers differ only in arguments. Mind the position of 'D': it is the kind in the
// K-line calls and the chart type in the time-line calls.
void OptionFrame::OpenKLine() { OpenChart('D', 1, 'K', true, false, true); }
void OptionFrame::OpenRelatedKLine() { OpenChart('D', 1, 'K', false, true, true); }
void OptionFrame::OpenTimeLine() { OpenChart('M', 1, 'D', false, false, false); }
void OptionFrame::OpenRelatedTimeLine() { OpenChart('M', 1, 'D', false, true, false); }

void OptionFrame::ShowGrid() {
  if (ComGetCursor() != 0) ComSetCursor(0);
  ShowCtrl(chart_->GetCtrl(), false);
  ChartBackToTimeLine(*chart_);
  ShowCtrl(grid_.Ctrl(), true);
  if (VLCtrl* g = grid_.Ctrl()) g->SetFocus();
  LayOut();
  Redraw();
  // A related chart may have left the underlying in the panel, so the grid's row is handed to it
  // again. This call also saves the layout, which is why ShowGrid has no save of its own.
  OnGridSelChanged();
}

// The condition itself moves the selection; when the grid cannot move, nothing is redrawn or
// saved. A row that has only key text moves the selection but leaves chart and panel on their
// contract.
void OptionFrame::StepRow(bool next) {
  korvane::QGridCtrlApi* g = grid_.grid();
  if (!g || !(next ? g->SelectNextRow() : g->SelectPrevRow())) return;
  if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
    chart_->SetContract(c, 'D', 1, 'K', false, false, true, true);
    panel_.SetContract(c);
  }
  SaveLayout(0);
  chart_->RedrawChart();
}

void OptionFrame::ChartPrevContract() { StepRow(false); }
void OptionFrame::ChartNextContract() { StepRow(true); }

// The order here is chartType, kind, count, while the chart's methods take kind, count, chartType.
// Both letters are char, so a swap would compile. With the grid shown this opens the selected
// row's chart; otherwise the chart keeps its contract and changes only the period.
void OptionFrame::SetChartPeriod(char chartType, char kind, int count, bool natural) {
  korvane::QGridCtrlApi* g = grid_.grid();
  if (grid_.IsGridShown() && g) {
    ShowChartInPlaceOfGrid();
    char key[101] = {};
    if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
      chart_->SetContract(c, kind, count, chartType, false, true, true, natural);
    } else if (g->GetSelectedContractText(key) && key[0]) {
      chart_->SetContractId(key, kind, count, chartType, false, true, true, natural);
    }
    LayOut();
    Redraw();
  } else {
    chart_->FocusChart();
    chart_->SetPeriod(kind, count, chartType, natural);
  }
  SaveLayout(0);
}

void OptionFrame::SetIndicatorAll(const wchar_t* name) {
  if (ChartShown()) chart_->ApplyIndicator(name);
}

void OptionFrame::RefreshTimeLineAxis() {
  if (ChartShown()) chart_->RedrawChart();
  SaveLayout(0);
}

void OptionFrame::FocusFrame() { FocusGridOrChart(grid_, *chart_); }

void OptionFrame::OnDrawToolsCommand(bool dialog, int tool) {
  // The dialog opens even while the grid is in front, with the tool forced to 0; picking a tool
  // needs a visible chart.
  if (dialog || ChartShown()) chart_->ChartMenuCommand(dialog, dialog ? 0 : tool);
}

void OptionFrame::OnChartCommand(const char* command, const char* argument) {
  // Building a std::string from a null pointer is undefined, so a missing argument becomes an
  // empty text.
  std::string s = argument ? argument : "";
  PeriodChoice p;
  if (command && std::strcmp(command, "TLINE") == 0) {
    p.chartType = 'D';
  } else if (ChartStepCommand(this, *this, grid_, *chart_, s)) {
    return;
  } else {
    PeriodFromText(s.c_str(), p);
  }
  korvane::QGridCtrlApi* g = grid_.grid();
  if (grid_.IsGridShown() && g) {
    ShowChartInPlaceOfGrid();
    bool accepted = false;
    char key[101] = {};
    if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
      chart_->SetContract(c, p.kind, p.count, p.chartType, false, true, true, p.natural);
      accepted = panel_.SetContract(c);
    } else if (g->GetSelectedContractText(key) && key[0]) {
      chart_->SetContractId(key, p.kind, p.count, p.chartType, false, true, true, p.natural);
      accepted = panel_.SetContractId(key);
    }
    // The panel is redrawn only if it took the contract or key; a refused one leaves its picture
    // as it was.
    if (accepted) RedrawPanel();
    LayOut();
    Redraw();
  } else if (ChartShown()) {
    chart_->SetPeriod(p.kind, p.count, p.chartType, p.natural);
  }
  SaveLayout(0);
}

void OptionFrame::ShowPosition(const korvane::TContractEntry* contract) {
  korvane::QGridCtrlApi* g = grid_.grid();
  char series[51] = {};
  // OptionSeriesText accepts null and rejects contracts that are not options, so no separate check
  // is needed. Unlike ShowSeries, this does not bring the grid back when the chart covers it.
  if (g && grid_.IsGridShown() && OptionSeriesText(contract, series)) {
    if (Context().mainShell) Context().mainShell->ShowPage(7);
    // The chain is switched to the contract's series before the contract is selected in it.
    g->SetOptionTarget(series);
    g->SelectContract(contract, false);
  }
  SaveLayout(0);
}

void OptionFrame::ShowSeries(const char* text) {
  std::string series = text ? text : "";
  if (series.size() > 50) series.resize(50);
  if (!grid_.IsGridShown()) ShowGrid();
  if (Context().mainShell) Context().mainShell->ShowPage(7);
  if (korvane::QGridCtrlApi* g = grid_.grid()) g->SetOptionTarget(series.c_str());
}

// ---- The strategy panel's requests ----

void OptionFrame::GetStrategy(korvane::StrategyRecord* out, int flag) {
  // With the grid hidden, out is left untouched, so the caller must initialise it. The flag is
  // narrowed to eight bits: 256 would arrive as 0.
  if (grid_.IsGridShown() && grid_.grid()) grid_.grid()->GetStrategyLegs(out, static_cast<std::uint8_t>(flag));
}

// The grid returns the field as two 64-bit halves: a supplies bytes 0 to 7 and b bytes 8 to 15 of
// the result. UnderlyingField must therefore stay trivially copyable and no larger than 16 bytes.
// Without a visible grid the result is all zero.
korvane::UnderlyingField OptionFrame::GetUnderlyingField(std::uint8_t fieldId) {
  korvane::UnderlyingField field{};
  if (!grid_.IsGridShown() || !grid_.grid()) return field;
  std::int64_t a = 0, b = 0;
  grid_.grid()->GetFieldQuote(&a, &b, fieldId);
  unsigned char bytes[16];
  std::memcpy(bytes, &a, 8);
  std::memcpy(bytes + 8, &b, 8);
  std::memcpy(&field, bytes, sizeof(field));
  return field;
}

void OptionFrame::GetStrikeInterest(void* out, int size) {
  // Unlike the two requests above, this one and the next also answer while the chart covers the
  // grid. The caller's buffer must really hold rows of the type cast to.
  if (grid_.grid()) grid_.grid()->GetCallStrikeQuotes(static_cast<korvane::StrikeInterestRow*>(out), size);
}

void OptionFrame::GetStrikeVolatility(void* out, int size) {
  if (grid_.grid()) grid_.grid()->GetPutStrikeQuotes(static_cast<korvane::StrikeVolatilityRow*>(out), size);
}

void OptionFrame::PrepareStrikeTables() {
  if (grid_.grid()) grid_.grid()->ReloadOptionSeries();
}

// ---- Layout record ----

void OptionFrame::SaveLayout(std::uint8_t) {
  if (!ready_) return;
  LayoutRecord r;
  WriteChartKeys(*chart_, r);
  korvane::QPanelCtrlApi* p = panel_.panel();
  // A hidden panel is stored as 0, so its width and depth are not kept in the record.
  r.panel = IsPanelShown() ? PanelValue(*p, panelWidth_) : 0;
  r.panelShowQuote = p ? p->GetShowDetail() : true;
  WriteContractKey(grid_, *chart_, r);
  korvane::QGridCtrlApi* g = grid_.grid();
  // Without a grid these two fields stay unset, and LoadLayout then leaves the grid's own settings
  // alone.
  if (g) {
    r.optionAsc = g->GetOptionLayout();
    r.filterType = g->GetOptionViewMode();
  }
  WriteMainConfig(*chart_, r);
  r.zoneId = 1;
  chart_->SaveShapes(this);
  StoreLayoutRecord(this, r);
}

// The controls may call back into SaveLayout while they are being restored. ready_ is set last so
// that, on first creation, a half-restored state cannot overwrite the record. If no record can be
// read, the method returns false before touching any control.
bool OptionFrame::LoadLayout(void* handle) {
  LayoutRecord r;
  if (!LoadLayoutRecord(handle, r)) return false;
  const StoredView v = ReadStoredView(r);
  ReadMainConfig(*chart_, r);
  const korvane::TContractEntry* contract = r.contractid ? LookUpContract(r.contractid->c_str()) : nullptr;
  ShowStoredChart(grid_, *chart_, v, r, contract, true, true);
  if (r.optionAsc) grid_.SetOptionAsc(*r.optionAsc);
  if (r.filterType) grid_.SetFilterType(*r.filterType);
  panelWidth_ = RestoreStoredPanel(panel_, *bar_, grid_, v, r, contract, panelWidth_);
  if (r.panelShowQuote) panel_.SetShowDetail(*r.panelShowQuote);
  if (r.zoneId) chart_->SetZone(*r.zoneId);
  // Uses the width that RestoreStoredPanel has just returned, so it has to follow that call.
  PanelAtRightEdge(*this, panel_, panelWidth_);
  ready_ = true;
  return true;
}

// ---- OptionStrategyFrame ----

OptionStrategyFrame::OptionStrategyFrame() {
  korvane::IQuoteBoardFactoryApi* board = Context().quoteBoard;
  strategy_ = board ? board->CreateOptionStrategyCtrl() : nullptr;
  // Without the board or its control the frame remains as an empty zone; the methods that use
  // strategy_ test it for null.
  if (!strategy_) return;
  strategy_->SetSpi(&wrapper_);
  if (VLCtrl* c = strategy_->GetCtrl()) AddChild(c);
  // Published only once the sink is set and the control is a child, so others find a connected
  // panel.
  Context().strategyPanel = strategy_;
}

OptionStrategyFrame::~OptionStrategyFrame() {
  PluginContext& ctx = Context();
  if (ctx.mainShell) ctx.mainShell->RemoveLinkReceiver(static_cast<VLCtrlZone*>(this));
  if (ctx.strategyFrame == this) ctx.strategyFrame = nullptr;
  if (strategy_ && ctx.strategyPanel == strategy_) ctx.strategyPanel = nullptr;
}

VLCtrlZone* CreateOptionStrategyFrame(void*, int group, void*, int) {
  PluginContext& ctx = Context();
  if (!ctx.strategyFrame) ctx.strategyFrame = new OptionStrategyFrame();
  OptionStrategyFrame* frame = ctx.strategyFrame;
  VLCtrlZone* zone = frame;
  if (ctx.mainShell) {
    ctx.mainShell->SetLinkReceiver(zone, group, &OnStrategyFrameCommand);
    // Sent on each call, also when the frame already existed, and after the receiver is
    // registered.
    ctx.mainShell->SendCommand(zone, "OptionStrategy", "CreateWindow", "");
  }
  return zone;
}

void OptionStrategyFrame::SetZoneSize(float width, float height) {
  SetPos(0, 0);
  SetSize(width, height);
  if (strategy_) strategy_->SetRect(0, 0, static_cast<int>(width), static_cast<int>(height));
}

void OptionStrategyFrame::RefreshStrategy() {
  if (!strategy_) return;
  strategy_->Refresh();
  if (VLCtrl* c = strategy_->GetCtrl()) c->Redraw();
}

}  // namespace quoteframes
