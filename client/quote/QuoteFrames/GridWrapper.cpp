// The grid wrapper and the option-strategy callback wrapper.
#include <cstring>

#include "CustomPeriods.h"
#include "FramesContext.h"
#include "QuoteFrameSpi.h"
#include "Wrappers.h"

namespace quoteframes {

QuoteFrameSPI* FrameSpiOf(VLCtrlZone* owner) { return owner ? dynamic_cast<QuoteFrameSPI*>(owner) : nullptr; }

void QGridCtrl::Create(VLCtrlZone* owner) {
  owner_ = owner;
  korvane::IQuoteBoardFactoryApi* board = Context().quoteBoard;
  grid_ = board ? board->CreateGridCtrl() : nullptr;
  if (!grid_) return;
  grid_->SetSpi(this);
  grid_->SetClient(owner);
}

VLCtrl* QGridCtrl::Ctrl() const { return grid_ ? grid_->GetCtrl() : nullptr; }

bool QGridCtrl::IsGridShown() const {
  VLCtrl* ctrl = Ctrl();
  return ctrl && ctrl->IsShow();
}

void QGridCtrl::RedrawGrid() {
  if (VLCtrl* ctrl = Ctrl()) ctrl->Redraw();
}

bool QGridCtrl::SelectContractId(const char* key) { return grid_ && grid_->SelectContractText(key); }

bool QGridCtrl::SelectContract(const korvane::TContractEntry* contract, bool flag) {
  return grid_ && grid_->SelectContract(contract, flag);
}

void QGridCtrl::SetOptionAsc(bool asc) {
  if (grid_) grid_->SetOptionLayout(asc ? 1 : 0);
}

void QGridCtrl::SetFilterType(int type) {
  if (grid_) grid_->SetOptionFilterMode(type);
}

void QGridCtrl::PushMultiChartCount() {
  if (grid_) grid_->SetMultiContractCount(Periods().nMultChart);
}

void QGridCtrl::PushMultiPeriodCount() {
  if (grid_) grid_->SetMultiPeriodCount(Periods().nMultPeriod);
}

void QGridCtrl::OnSelectionChanged() {
  if (auto* f = FrameSpiOf(owner_)) f->OnGridSelChanged();
}
void QGridCtrl::SelectSideView(int mode) {
  if (auto* f = FrameSpiOf(owner_)) f->SetPanelMode(mode);
}
std::uint8_t QGridCtrl::GetSideViewSize() {
  auto* f = FrameSpiOf(owner_);
  return f ? static_cast<std::uint8_t>(f->GetPanelLevels()) : 1;
}
bool QGridCtrl::IsSideViewShown() {
  auto* f = FrameSpiOf(owner_);
  return f && f->IsPanelShown();
}
bool QGridCtrl::IsSideViewOther() {
  auto* f = FrameSpiOf(owner_);
  return f && f->IsPanelFolded();
}
void QGridCtrl::ShowDayChart() {
  if (auto* f = FrameSpiOf(owner_)) f->OpenKLine();
}
void QGridCtrl::ShowMinuteChart() {
  if (auto* f = FrameSpiOf(owner_)) f->OpenTimeLine();
}
void QGridCtrl::ShowSeriesDayChart() {
  if (auto* f = FrameSpiOf(owner_)) f->OpenRelatedKLine();
}
void QGridCtrl::ShowSeriesMinuteChart() {
  if (auto* f = FrameSpiOf(owner_)) f->OpenRelatedTimeLine();
}
bool QGridCtrl::IsActive() {
  auto* f = FrameSpiOf(owner_);
  return f ? f->QueryFrameState(nullptr) : true;
}
void QGridCtrl::Activate(std::uint8_t active) {
  if (auto* f = FrameSpiOf(owner_)) f->SetFrameState(nullptr, active != 0);
}
void QGridCtrl::OnOptionSeries(const korvane::TSeriesEntry* series) {
  if (auto* s = Context().strategyPanel) s->SetSeries(series);
}
void QGridCtrl::OnOptionSelected(const korvane::TContractEntry* option, const char* strike11) {
  if (auto* s = Context().strategyPanel) s->SetOptionContract(option, strike11);
}
bool QGridCtrl::IsStrategyEmpty() {
  auto* s = Context().strategyPanel;
  return s && s->IsEmpty();
}
bool QGridCtrl::StrategyHasLeg(std::uint64_t code) {
  // The grid passes the address of the contract code text in the 64-bit slot.
  auto* s = Context().strategyPanel;
  return s && code && s->HasLeg(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(code)));
}
void QGridCtrl::SetStrategyDistribution(double mean, double volatility) {
  if (auto* s = Context().strategyPanel) s->SetDistribution(mean, volatility);
}
void QGridCtrl::ShowSseIndex() {
  if (auto* f = FrameSpiOf(owner_)) f->ShowSseIndex();
}
void QGridCtrl::ShowSzseIndex() {
  if (auto* f = FrameSpiOf(owner_)) f->ShowSzseIndex();
}
void QGridCtrl::ShowUserPlates() {
  if (auto* f = FrameSpiOf(owner_)) f->ShowMainPlate();
}
int QGridCtrl::ShowMultiContractCharts(int count, std::uint8_t flag) {
  if (auto* f = FrameSpiOf(owner_)) f->ShowMultiContractCharts(count, flag != 0);
  return 0;
}
int QGridCtrl::ShowMultiPeriodCharts(int count, std::uint8_t flag) {
  if (auto* f = FrameSpiOf(owner_)) f->ShowMultiPeriodCharts(count, flag != 0);
  return 0;
}
int QGridCtrl::SaveLayout() {
  if (auto* f = FrameSpiOf(owner_)) f->SaveLayout(0);
  return 0;
}
void QGridCtrl::OnSkinChanged() {
  if (auto* f = FrameSpiOf(owner_)) f->RefreshPanel();
}
int QGridCtrl::GetStrategyPage() {
  auto* s = Context().strategyPanel;
  return s ? s->GetPage() : 1;
}
int QGridCtrl::GetContractsFromCurrent(korvane::QGridContractEntry* out, int count) {
  return grid_ ? grid_->GetNextContracts(out, count) : 0;
}
int QGridCtrl::GetContractsBeforeCurrent(korvane::QGridContractEntry* out, int count) {
  return grid_ ? grid_->GetPrevContracts(out, count) : 0;
}

// ---- Option-strategy callback ----

void QOptionStrategyCtrl::GetStrategy(korvane::StrategyRecord* out, int flag) {
  if (auto* chain = Context().optionChain) chain->GetStrategy(out, flag);
}
korvane::UnderlyingField QOptionStrategyCtrl::GetUnderlyingField(std::uint8_t fieldId) {
  auto* chain = Context().optionChain;
  return chain ? chain->GetUnderlyingField(fieldId) : korvane::UnderlyingField{};
}
void QOptionStrategyCtrl::GetStrikeInterest(void* out, int size) {
  if (auto* chain = Context().optionChain) chain->GetStrikeInterest(out, size);
}
void QOptionStrategyCtrl::GetStrikeVolatility(void* out, int size) {
  if (auto* chain = Context().optionChain) chain->GetStrikeVolatility(out, size);
}
void QOptionStrategyCtrl::PrepareStrikeTables() {
  if (auto* chain = Context().optionChain) chain->PrepareStrikeTables();
}

}  // namespace quoteframes
