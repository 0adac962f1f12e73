// The quote-panel wrapper and the chart wrapper.
#include <cstring>

#include "FramesContext.h"
#include "QuoteFrameSpi.h"
#include "Wrappers.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

// ---- Quote panel ----

void QPanelCtrl::Create(VLCtrlZone* owner) {
  owner_ = owner;
  if (LangId() == 1033) Context().defaultPanelWidth = 400;
  korvane::IQuoteBoardFactoryApi* board = Context().quoteBoard;
  panel_ = board ? board->CreatePanelCtrl() : nullptr;
  if (!panel_) return;
  panel_->SetSpi(this);
  panel_->SetClient(reinterpret_cast<std::uint64_t>(owner));
}

VLCtrl* QPanelCtrl::Ctrl() const { return panel_ ? panel_->GetCtrl() : nullptr; }

void QPanelCtrl::SetRect(int x, int width, int height) {
  if (panel_) panel_->SetRect(x, 0, width, height);
}

bool QPanelCtrl::ShowPanel(bool show) {
  VLCtrl* ctrl = Ctrl();
  if (!ctrl) return false;
  show ? ctrl->Show() : ctrl->Hide();
  return true;
}

bool QPanelCtrl::SetContract(const korvane::TContractEntry* contract) {
  return panel_ && panel_->SetContract(contract, false);
}

bool QPanelCtrl::SetContractId(const char* key) { return panel_ && panel_->SetContractId(key, false); }

void QPanelCtrl::SetFolded(bool folded) {
  if (panel_) panel_->SetFolded(folded);
}

void QPanelCtrl::SetLevels(int levels) {
  if (panel_) panel_->SetLevels(static_cast<std::uint8_t>(levels));
}

void QPanelCtrl::SetShowDetail(bool show) {
  if (panel_) panel_->SetShowDetail(show);
}

void QPanelCtrl::OnLayoutChanged() {
  auto* f = FrameSpiOf(owner_);
  if (!f) return;
  f->OnPanelLayoutChanged(panel_ && panel_->IsFolded(), panel_ ? panel_->GetLevels() : 0);
}
bool QPanelCtrl::IsFrameActive() {
  auto* f = FrameSpiOf(owner_);
  return f && f->QueryFrameState(nullptr);
}
void QPanelCtrl::ActivateFrame(std::uint8_t flag) {
  if (auto* f = FrameSpiOf(owner_)) f->SetFrameState(nullptr, flag != 0);
}
void QPanelCtrl::OnPanelChanged(std::uint8_t flag) {
  if (auto* f = FrameSpiOf(owner_)) f->SaveLayout(flag);
}
void QPanelCtrl::OnTabChanged() {
  if (auto* f = FrameSpiOf(owner_)) f->OnPanelTabChanged();
}

// ---- Chart ----

QKLineCtrl::QKLineCtrl(VLCtrlZone* owner, bool withPanel) : owner_(owner), withPanel_(withPanel) {
  korvane::IQuoteBoardFactoryApi* board = Context().quoteBoard;
  chart_ = board ? board->CreateChartCtrl(0) : nullptr;
  if (chart_) {
    chart_->SetSpi(this);
    chart_->SetClient(owner);
  }
  if (withPanel_) {
    panel_ = std::make_unique<QPanelCtrl>();
    panel_->Create(owner);
    ownBar_ = std::make_unique<SplitBar>();
    bar_ = ownBar_.get();
    bar_->SetListener(this);
    panel_->ShowPanel(false);
  }
}

QKLineCtrl::~QKLineCtrl() {
  if (bar_) bar_->SetListener(nullptr);
  // A panel taken out of its place (a chart between leaf and maximize root)
  // belongs to no control tree that would end it.
  if (panel_ && panel_->Ctrl() && !panel_->Ctrl()->GetParentCtrl()) delete panel_->Ctrl();
  if (chart_ && Context().quoteBoard) Context().quoteBoard->FreeChartCtrl(chart_);
}

int QKLineCtrl::PanelWidth() const {
  korvane::QPanelCtrlApi* p = panel_ ? panel_->panel() : nullptr;
  if (!p) return 0;
  return p->IsFolded() ? p->GetFoldedWidth() : Context().defaultPanelWidth;
}

int QKLineCtrl::BarWidth() const {
  korvane::QPanelCtrlApi* p = panel_ ? panel_->panel() : nullptr;
  return p && p->GetWidth() != 0 ? bar_->width() : 0;
}

void QKLineCtrl::PlacePanel(float width, float height, int panelWidth) {
  int barWidth = BarWidth();
  int chartWidth = static_cast<int>(width - panelWidth - barWidth);
  bar_->SetPos(static_cast<float>(chartWidth), 0);
  bar_->SetSize(static_cast<float>(barWidth), height);
  panel_->SetRect(static_cast<int>(width) - panelWidth, panelWidth, static_cast<int>(height));
  if (VLCtrl* c = panel_->Ctrl()) c->Redraw();
}

void QKLineCtrl::SetSize(float width, float height) {
  if (!chart_) return;
  int chartWidth = static_cast<int>(width);
  korvane::QPanelCtrlApi* p = panel_ ? panel_->panel() : nullptr;
  if (p && panel_->Ctrl() && panel_->Ctrl()->IsShow()) {
    int levels = p->GetLevels();
    int panelWidth = PanelWidth();
    p->SetLevels(static_cast<std::uint8_t>(levels));
    chartWidth = static_cast<int>(width - panelWidth - BarWidth());
    PlacePanel(width, height, panelWidth);
  }
  float x = 0, y = 0;
  if (VLCtrl* c = chart_->GetCtrl()) c->GetPos(x, y);
  chart_->SetRect(static_cast<int>(x), static_cast<int>(y), chartWidth, static_cast<int>(height));
}

void QKLineCtrl::OnSplitMove(int offset) {
  korvane::QPanelCtrlApi* p = panel_ ? panel_->panel() : nullptr;
  if (!p || !parent_) return;
  float w = 0, h = 0;
  parent_->GetSize(w, h);
  int barWidth = BarWidth();
  int panelWidth;
  if (offset > 2) {
    p->SetLevels(p->GetLevels());
    p->SetFolded(false);
    panelWidth = Context().defaultPanelWidth;
  } else if (offset < -2) {
    p->SetFolded(true);
    panelWidth = p->GetFoldedWidth();
  } else {
    panelWidth = p->GetWidth();
  }
  bar_->SetPos(w - panelWidth - barWidth, 0);
  bar_->SetSize(static_cast<float>(barWidth), h);
  panel_->SetRect(static_cast<int>(w) - panelWidth, panelWidth, static_cast<int>(h));
  if (VLCtrl* c = panel_->Ctrl()) c->Redraw();
  float x = 0, y = 0;
  if (chart_ && chart_->GetCtrl()) chart_->GetCtrl()->GetPos(x, y);
  if (chart_) chart_->SetRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w - panelWidth - barWidth),
                              static_cast<int>(h));
  if (auto* f = FrameSpiOf(owner_)) f->OnPanelLayoutChanged(p->IsFolded(), p->GetLevels());
  RedrawChart();
}

VLCtrl* QKLineCtrl::GetCtrl() const { return chart_ ? chart_->GetCtrl() : nullptr; }

void QKLineCtrl::SetPeriod(char kind, int count, char chartType, bool natural) {
  if (chart_) chart_->SetPeriod(kind, count, chartType, natural ? 1 : 0);
}

void QKLineCtrl::SetContract(const korvane::TContractEntry* contract, char kind, int count, char chartType,
                             bool reset, bool apply, bool announce, bool natural) {
  if (chart_) chart_->SetContract(contract, kind, count, chartType, reset, apply, announce, natural ? 1 : 0);
  if (panel_) panel_->SetContract(contract);
}

void QKLineCtrl::SetContractId(const char* key, char kind, int count, char chartType, bool reset, bool apply,
                               bool announce, bool natural) {
  if (chart_) chart_->SetContractId(key, kind, count, chartType, reset, apply, announce, natural ? 1 : 0);
  if (panel_) panel_->SetContractId(key);
}

void QKLineCtrl::ApplyIndicator(const wchar_t* name) {
  if (chart_) chart_->ApplyIndicator(name);
}
char QKLineCtrl::GetPeriodKind() const { return chart_ ? chart_->GetPeriodKind() : 'M'; }
int QKLineCtrl::GetPeriodCount() const { return chart_ ? chart_->GetPeriodValue() : 1; }
char QKLineCtrl::GetChartType() const { return chart_ ? chart_->GetChartKind() : 'K'; }
bool QKLineCtrl::ChartCommand(const char* command, const char* text) {
  return chart_ && chart_->SetTradeLineMode(command, text);
}
void QKLineCtrl::SyncCrosshair(std::uint64_t time, int date, double price, int flag) {
  if (chart_) chart_->SyncCursor(time, date, price, flag);
}
void QKLineCtrl::SetCrosshairMode(bool on) {
  if (chart_) chart_->SetCursorSync(on ? 1 : 0);
}
void QKLineCtrl::Zoom(bool zoomIn) {
  if (chart_) chart_->Zoom(zoomIn);
}
void QKLineCtrl::ReapplyIndicators() {
  if (chart_) chart_->RecalcIndicators(true);
}
const korvane::TContractEntry* QKLineCtrl::GetContract() const { return chart_ ? chart_->GetContract() : nullptr; }
bool QKLineCtrl::GetContractId(char* out101) const { return chart_ && chart_->GetContractId(out101); }
bool QKLineCtrl::IsContractById() const { return chart_ && chart_->IsContractById(); }
bool QKLineCtrl::GetCrosshairMode() const { return chart_ && chart_->GetCursorSync(); }
void QKLineCtrl::ChartMenuCommand(bool dialog, int command) {
  if (chart_) chart_->SelectDrawTool(dialog, command);
}
void QKLineCtrl::SaveShapes(VLCtrlZone* frame) {
  if (chart_) chart_->SaveDrawObjects(frame);
}
void QKLineCtrl::RefreshChart(bool reload) {
  if (chart_) chart_->Refresh(reload);
}

void QKLineCtrl::SetParentCtrl(VLCtrl* parent) {
  parent_ = parent;
  if (!withPanel_ || !parent) return;
  if (VLCtrl* c = panel_->Ctrl()) parent->AddChild(c);
  if (ownBar_) parent->AddChild(ownBar_.release());
}

void QKLineCtrl::DetachPanel() {
  if (withPanel_ && parent_ && panel_->Ctrl()) parent_->DelChild(panel_->Ctrl());
}

void QKLineCtrl::RedrawChart() {
  if (VLCtrl* c = GetCtrl()) c->Redraw();
}

void QKLineCtrl::ShowPanel(bool folded, int levels) {
  if (!withPanel_) return;
  if (folded || levels != 0) {
    bar_->Show();
    panel_->ShowPanel(true);
    panel_->SetLevels(levels);
    panel_->SetFolded(folded);
  } else {
    bar_->Hide();
    panel_->ShowPanel(false);
    panel_->SetLevels(0);
    panel_->SetFolded(false);
  }
}

void QKLineCtrl::GetPanelState(bool& folded, int& levels) const {
  if (!withPanel_) return;
  korvane::QPanelCtrlApi* p = panel_->panel();
  bool shown = panel_->Ctrl() && panel_->Ctrl()->IsShow();
  folded = p && shown && p->IsFolded();
  levels = p && shown ? p->GetLevels() : 0;
}

bool QKLineCtrl::IsNatural() const { return chart_ && chart_->GetNatural(); }
void QKLineCtrl::MoveLeft() {
  if (chart_) chart_->ScrollOlder();
}
void QKLineCtrl::MoveRight() {
  if (chart_) chart_->ScrollNewer();
}
void QKLineCtrl::FocusChart() {
  if (VLCtrl* c = GetCtrl()) c->SetFocus();
}
bool QKLineCtrl::IsLinked() const { return chart_ && chart_->GetLinkage(); }
void QKLineCtrl::ZoomIn() {
  if (chart_) chart_->ZoomIn();
}
void QKLineCtrl::ZoomOut() {
  if (chart_) chart_->ZoomOut();
}
bool QKLineCtrl::IsChartShown() const {
  VLCtrl* c = GetCtrl();
  return c && c->IsShow();
}
void QKLineCtrl::SetZone(std::uint64_t zone) {
  if (chart_) chart_->LoadDrawObjects(zone);
}

bool QKLineCtrl::ContractKey(char* out101) const {
  out101[0] = 0;
  if (GetContractId(out101)) return out101[0] != 0;
  const korvane::TContractEntry* c = GetContract();
  if (!c) return false;
  std::strncpy(out101, c->ContractNo, 100);
  out101[100] = 0;
  return true;
}

// ---- QChartSpi: each to the owner frame ----

void QKLineCtrl::OnChartEnter() {
  if (auto* f = FrameSpiOf(owner_)) f->ShowGrid();
}
void QKLineCtrl::PrevContract() {
  if (auto* f = FrameSpiOf(owner_)) f->ChartPrevContract();
}
void QKLineCtrl::NextContract() {
  if (auto* f = FrameSpiOf(owner_)) f->ChartNextContract();
}
bool QKLineCtrl::IsSidePanelShown() {
  auto* f = FrameSpiOf(owner_);
  return f && f->IsPanelShown();
}
int QKLineCtrl::GetSidePanelDepth() {
  auto* f = FrameSpiOf(owner_);
  return f ? f->GetPanelLevels() : 1;
}
bool QKLineCtrl::IsSidePanelAlt() {
  auto* f = FrameSpiOf(owner_);
  return f && f->IsPanelFolded();
}
void QKLineCtrl::SetSidePanel(int choice) {
  if (auto* f = FrameSpiOf(owner_)) f->SetPanelMode(choice);
}
int QKLineCtrl::ChartChanged(bool flag) {
  if (auto* f = FrameSpiOf(owner_)) f->SaveLayout(flag ? 1 : 0);
  return 0;
}
bool QKLineCtrl::IsActiveChart() {
  auto* f = FrameSpiOf(owner_);
  return f && f->QueryFrameState(GetCtrl());
}
void QKLineCtrl::SetActiveChart(bool active) {
  if (auto* f = FrameSpiOf(owner_)) f->SetFrameState(GetCtrl(), active);
}
int QKLineCtrl::GetPlateOption() {
  auto* f = FrameSpiOf(owner_);
  return f ? f->GetLinkType() : 0;
}
void QKLineCtrl::SetPlateOption(int option) {
  if (auto* f = FrameSpiOf(owner_)) f->SetLinkType(option);
}
void QKLineCtrl::OnKeyF3() {
  if (auto* f = FrameSpiOf(owner_)) f->ShowSseIndex();
}
void QKLineCtrl::OnKeyF4() {
  if (auto* f = FrameSpiOf(owner_)) f->ShowSzseIndex();
}
void QKLineCtrl::OnKeyF6() {
  if (auto* f = FrameSpiOf(owner_)) f->ShowMainPlate();
}
bool QKLineCtrl::IsMultiChart() {
  auto* f = FrameSpiOf(owner_);
  return f && f->IsMultiChart();
}
void QKLineCtrl::ToggleMaximize() {
  if (auto* f = FrameSpiOf(owner_)) f->ToggleChartMaximized(GetCtrl());
}
void QKLineCtrl::ApplyPeriod(char chartKind, char periodKind, int periodValue) {
  if (auto* f = FrameSpiOf(owner_)) f->SetChartPeriod(chartKind, periodKind, periodValue, true);
}
void QKLineCtrl::ApplyIndicatorToAll(const wchar_t* name) {
  if (auto* f = FrameSpiOf(owner_)) f->SetIndicatorAll(name);
}
void QKLineCtrl::BroadcastCursor(std::uint64_t time, int date, double price, int flag) {
  if (auto* f = FrameSpiOf(owner_)) f->SyncCrosshair(time, date, price, flag);
}
void QKLineCtrl::SetCursorSyncAll(bool on) {
  if (auto* f = FrameSpiOf(owner_)) f->SyncCrosshairMode(on);
}
void QKLineCtrl::ZoomAll(bool zoomIn) {
  if (auto* f = FrameSpiOf(owner_)) f->ZoomAll(zoomIn);
}
void QKLineCtrl::OnSkinChanged() {
  if (auto* f = FrameSpiOf(owner_)) f->RefreshPanel();
}
void QKLineCtrl::OnMenu211() {
  if (auto* f = FrameSpiOf(owner_)) f->RefreshIndicatorsAll();
}
void QKLineCtrl::OnCtrlM() {
  if (auto* f = FrameSpiOf(owner_)) f->PageMultiCharts();
}
void QKLineCtrl::OnCtrlX() {
  if (auto* f = FrameSpiOf(owner_)) f->CyclePeriods();
}
bool QKLineCtrl::IsMaximized() {
  auto* f = FrameSpiOf(owner_);
  return f && f->IsChartMaximized();
}
int QKLineCtrl::RefreshKline() {
  if (auto* f = FrameSpiOf(owner_)) f->RefreshCharts();
  return 0;
}
void QKLineCtrl::OnContractChanged(const char* contractText) {
  if (auto* f = FrameSpiOf(owner_)) f->ShowContractInPanel(contractText);
}
void QKLineCtrl::SetIconChoice(int icon) {
  if (auto* f = FrameSpiOf(owner_)) f->SetChartIcon(icon);
}
int QKLineCtrl::GetIconChoice() {
  auto* f = FrameSpiOf(owner_);
  return f ? f->GetChartIcon() : 0;
}
void QKLineCtrl::SetChartCount(int count, bool restore) {
  if (auto* f = FrameSpiOf(owner_)) f->ShowMultiPeriodCharts(count, restore);
}
void QKLineCtrl::GetReviewContract(char* out21) {
  if (auto* f = FrameSpiOf(owner_)) f->GetPanelPageKey(out21);
}

}  // namespace quoteframes
