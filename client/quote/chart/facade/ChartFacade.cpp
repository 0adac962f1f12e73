/*
 * Drives one chart control and its contract holder as a pair, so that contract, period,
 * history-day and overlay requests reach both. A contract or period switch stores the drawn
 * shapes, changes the holder, gives the chart its contract and kind, loads the shapes for the new
 * state and then subscribes; ApplyPeriodId leaves the shape steps out when called through the
 * frame. Either half can be missing, so methods test chart_ and holder_ before using them.
 * lastAnnounced_ keeps the same contract from being sent twice in a row, and the chart count is
 * shared by all facades.
 */
#include "ChartFacade.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ContractPicker.h"
#include "GridUtils.h"
#include "HisTLineFrm.h"
#include "KLineControl.h"
#include "QuantClientCtrl.h"  // Layouts, trade points and quant
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {
namespace {

// The multi-chart count, one for the plug-in.
std::atomic<int> g_chartCount{6};

// Reads at most 100 characters, so a code that fills its field without a terminator stays bounded.
// Null gives an empty string.
std::string CodeOf(const korvane::TContractEntry* contract) {
  return contract ? std::string(contract->ContractNo, strnlen(contract->ContractNo, 100)) : std::string();
}

}  // namespace

// The braces hold period kind, length, natural flag and chart kind. The letter 'D' means different
// things by position: 202 is a time-sharing chart (chart kind 'D') on 'M' 1, while 231 is a K-line
// chart with period kind 'D'. An id without a case, such as the 221 that GetPeriodId falls back
// to, gives the 'M' 1 K-line.
PeriodChoice PeriodOfId(int id) {
  switch (id) {
    case 202: return {'M', 1, false, 'D'};
    // Length 0 of kind 'T' marks the tick chart. Other methods test for exactly this pair to
    // choose chart kind 'T' instead of 'K'.
    case 203: return {'T', 0, false, 'T'};
    case 211: return {'T', 5, false, 'K'};
    case 212: return {'T', 10, false, 'K'};
    case 213: return {'T', 15, false, 'K'};
    case 214: return {'T', 30, false, 'K'};
    case 222: return {'M', 3, false, 'K'};
    case 223: return {'M', 5, false, 'K'};
    case 224: return {'M', 10, false, 'K'};
    case 225: return {'M', 15, false, 'K'};
    case 226: return {'M', 30, false, 'K'};
    case 227: return {'M', 60, false, 'K'};
    case 228: return {'M', 240, false, 'K'};
    case 231: return {'D', 1, true, 'K'};
    case 232: return {'D', 7, true, 'K'};
    case 233: return {'D', 30, true, 'K'};
    case 234: return {'D', 365, true, 'K'};
    default: return {'M', 1, false, 'K'};
  }
}

QChartControl::QChartControl(bool quant, bool history) : quant_(quant) {
  // The chart first, then its holder (which registers with ClientLink and
  // opens the chart's page).
  // Layouts, trade points and quant: kind 1 is the quant chart.
  if (history)
    chart_ = new HisTLineControl(this);
  else
    chart_ = quant ? new QuantClientCtrl(this) : new KLineControl(this, false);
  holder_ = std::make_unique<KLineContract>(chart_);
  chart_->SyncHolderState();
}

void QChartControl::SetHisTLineFrm(HisTLineFrm* window) {
  // For a chart that is not a HisTLineControl, or for none, the cast yields null and the call does
  // nothing.
  if (auto* history = dynamic_cast<HisTLineControl*>(chart_)) history->window = window;
}

QChartControl::~QChartControl() {
  // Subscriptions end and the holder lets go before the chart is unlinked; the holder itself is
  // freed only after that.
  if (holder_) {
    holder_->Unsubscribe();
    holder_->Detach();
  }
  // The chart is unlinked here, not deleted. OnChartGone covers the opposite order, where the
  // chart goes first.
  if (chart_) {
    chart_->UnlinkFacade();
    chart_ = nullptr;
  }
  // Unregisters and frees the page.
  holder_.reset();
  ReleaseIndicators();
}

// Leaves the facade usable without a chart: methods that need one return early, while
// SetContractId goes on updating the holder.
void QChartControl::OnChartGone() {
  chart_ = nullptr;
  if (holder_) holder_->UnlinkChart();
}

VLCtrl* QChartControl::GetCtrl() { return chart_; }

void QChartControl::SetRect(int x, int y, int w, int h) {
  if (!chart_) return;
  chart_->SetPos(static_cast<float>(x), static_cast<float>(y));
  SetCtrlSize(chart_, static_cast<float>(w), static_cast<float>(h));
}

char QChartControl::CurrentChartKind() const { return chart_ ? chart_->chartKind() : 'K'; }

// Gives the chart the holder's present contract again under another chart kind, by text or by
// record as the holder keeps it. The holder's period must be set before this call. Callers also
// store the shapes first, because LoadShapes here brings in those of the new state.
void QChartControl::SwitchChart(char chartKind) {
  if (!chart_ || !holder_) return;
  if (holder_->byId())
    chart_->SetContractText(holder_->ContractCode().c_str(), chartKind);
  else
    chart_->SetContractRecord(holder_->contract(), chartKind);
  chart_->LoadShapes();
  chart_->StopCountdown();
}

// ---- Contract switch ----------------------------------------------------------------

void QChartControl::SetContract(const korvane::TContractEntry* contract, char periodKind, int periodValue,
                                char chartKind, bool restoreSaved, bool applyPeriod, bool announce, int natural) {
  if (!chart_ || !holder_) return;
  // Comes before any change: shapes are kept by a key made of contract, period and chart kind, and
  // all three may differ further down.
  chart_->StoreShapes();
  // Three cases: the period stays and the passed chart kind is ignored; the holder's saved period
  // comes back, except on a history chart; or the passed period is applied.
  if (!applyPeriod) {
    chartKind = chart_->chartKind();
  } else if (restoreSaved && !chart_->hisTLine()) {
    holder_->RestorePeriod();
    // A saved tick period overrides the passed chart kind; with any other saved period the passed
    // kind stands.
    if (holder_->periodKind() == 'T' && holder_->periodValue() == 0) chartKind = 'T';
  } else {
    // The last argument looks at the kind the chart has before the switch, so this call has to
    // precede SetContractRecord.
    holder_->SetPeriod(periodKind, periodValue, natural, chart_->chartKind() != 'D');
    chart_->SetHisTLine(false);
  }
  if (contract) holder_->SetContract(contract);
  RefreshIndicatorContracts();
  chart_->SetContractRecord(contract, chartKind);
  chart_->LoadShapes();
  chart_->StopCountdown();
  // A quant chart stops here: its overlay is not restored and no subscription is made.
  if (!quant_) {
    chart_->RestoreOverlay();
    chart_->SyncHolderState();
    holder_->Subscribe(true, chartKind == 'D');
  }
  if (contract && announce) Announce(CodeOf(contract));
}

// The counterpart of SetContract for a contract given as text. It needs only the holder: without a
// chart the current chart kind counts as 'K', and the contract is still set and, outside quant,
// subscribed.
void QChartControl::SetContractId(const char* contractText, char periodKind, int periodValue, char chartKind,
                                  bool restoreSaved, bool applyPeriod, bool announce, int natural) {
  if (!holder_) return;
  // Null becomes an empty text, which is still handed to holder and chart but is not announced at
  // the end. Longer texts are cut at 100 characters.
  const std::string text = contractText ? std::string(contractText, strnlen(contractText, 100)) : std::string();
  if (chart_) chart_->StoreShapes();
  if (!applyPeriod) {
    chartKind = CurrentChartKind();
  } else if (restoreSaved) {
    holder_->RestorePeriod();
    if (holder_->periodKind() == 'T' && holder_->periodValue() == 0) chartKind = 'T';
  } else {
    holder_->SetPeriod(periodKind, periodValue, natural, CurrentChartKind() != 'D');
    if (chart_) chart_->SetHisTLine(false);
  }
  holder_->SetContractId(text.c_str());
  RefreshIndicatorContracts();
  if (chart_) {
    chart_->SetContractText(text.c_str(), chartKind);
    chart_->LoadShapes();
    chart_->StopCountdown();
    chart_->SyncHolderState();
  }
  if (!quant_) holder_->Subscribe(true, chartKind == 'D');
  if (!text.empty() && announce) Announce(text);
}

bool QChartControl::PickContract() {
  if (!chart_ || !holder_) return false;
  PickerResult result{};
  ContractPicker picker(&result, chart_->GetOwnerForm(), 0, 1);
  picker.Show();
  picker.DoModal();
  // No choice was made in the dialog; nothing has been stored or changed up to here, so returning
  // leaves the chart as it was.
  if (!result.contract) return false;
  chart_->StoreShapes();
  holder_->SetContract(result.contract);
  // The period is kept, so the chart kind follows from it: 'T' for the tick period, else the kind
  // now shown.
  const char chartKind = holder_->periodKind() == 'T' && holder_->periodValue() == 0 ? 'T' : chart_->chartKind();
  chart_->SetContractRecord(result.contract, chartKind);
  chart_->LoadShapes();
  chart_->StopCountdown();
  if (!quant_) {
    chart_->SyncHolderState();
    holder_->Subscribe(true, chartKind == 'D');
  }
  const std::string code = CodeOf(result.contract);
  OnContractChanged(code.c_str());
  // Calls SendSetContract directly and not Announce, so a contract picked by hand is sent even
  // from a chart that is not the active one of a multi-chart view.
  SendSetContract(code);
  return true;
}

// In a multi-chart view just the active chart speaks; otherwise each chart of the view would send
// its own contract.
void QChartControl::Announce(const std::string& text) {
  if (IsMultiChart() && !IsActiveChart()) return;
  SendSetContract(text);
}

void QChartControl::SendSetContract(const std::string& text) {
  // Sending the same contract again is suppressed. RememberContract writes the same field, so a
  // contract noted there is not sent back out either.
  if (text == lastAnnounced_) return;
  lastAnnounced_ = text;
  char message[160];
  // The fixed text takes 31 characters, so a code of the 100 characters the callers here allow
  // makes 131 and fits. A longer text would be cut by snprintf, not overrun the buffer.
  std::snprintf(message, sizeof(message), "contractid=%s;field=126;src=kline", text.c_str());
  SendCommand("SetContract", message, false);
}

// Returns true when the text equals the last one announced or remembered. Otherwise it records the
// text and returns false, and a following SendSetContract with the same text stays silent. Null
// counts as empty.
bool QChartControl::RememberContract(const char* text) {
  const std::string t = text ? text : "";
  if (t == lastAnnounced_) return true;
  lastAnnounced_ = t;
  return false;
}

// ---- Periods ------------------------------------------------------------------------------

void QChartControl::SetPeriod(char periodKind, int periodValue, char chartKind, int natural) {
  if (!chart_ || !holder_) return;
  chart_->StoreShapes();
  holder_->SetPeriod(periodKind, periodValue, natural, chart_->chartKind() != 'D');
  chart_->SetHisTLine(false);
  // Taken before the switch and added again after it, so that the overlay is requested for the
  // time range the axis shows under the new period.
  const auto overlays = chart_->CollectOverlayContracts(chartKind);
  SwitchChart(chartKind);
  if (!quant_) {
    SetOverlayContracts(overlays, 0);
    chart_->SyncHolderState();
    holder_->Subscribe(true, chartKind == 'D');
  }
}

int QChartControl::GetPeriodId() {
  if (!holder_) return 221;
  const char kind = CurrentChartKind();
  // The chart kind decides before the period does: a time-sharing chart holds period 'M' 1 just as
  // a one-unit K-line does, and only the kind tells 202 from the K-line's id.
  if (kind == 'D') return 202;
  if (kind == 'T') return 203;
  // The qualifier is needed: unqualified, the name would find this member function and not the
  // free one.
  return quoteboard::GetPeriodId(holder_->periodKind(), static_cast<unsigned>(holder_->periodValue()),
                                 holder_->natural());
}

// With viaFrame and a frame present, the period is handed over and nothing is done here. With
// viaFrame but no frame, the switch is made here without storing or loading shapes. The result is
// that of the subscription, or true after a hand-over.
bool QChartControl::ApplyPeriodId(int id, bool viaFrame) {
  const PeriodChoice p = PeriodOfId(id);
  if (!viaFrame && chart_) chart_->StoreShapes();
  if (viaFrame && spi_) {
    spi_->ApplyPeriod(p.chartKind, p.periodKind, p.periodValue);
    return true;
  }
  if (!chart_ || !holder_) return false;
  holder_->SetPeriod(p.periodKind, p.periodValue, p.natural ? 1 : 0, chart_->chartKind() != 'D');
  chart_->SetHisTLine(false);
  const auto overlays = chart_->CollectOverlayContracts(p.chartKind);
  if (holder_->byId())
    chart_->SetContractText(holder_->ContractCode().c_str(), p.chartKind);
  else
    chart_->SetContractRecord(holder_->contract(), p.chartKind);
  // Pairs with StoreShapes at the top: both run or neither does.
  if (!viaFrame) chart_->LoadShapes();
  chart_->StopCountdown();
  if (!quant_) SetOverlayContracts(overlays, 0);
  chart_->SyncHolderState();
  return holder_->Subscribe(true, p.chartKind == 'D');
}

void QChartControl::SetPeriodById(int id) {
  if (IsMultiChart()) {
    ApplyPeriodId(id, true);
  } else {
    const bool applied = ApplyPeriodId(id, false);
    if (chart_) {
      chart_->Layout();
      // Layout runs either way, but the redraw is asked for only when the subscription succeeded.
      if (applied) chart_->RedrawLater();
    }
  }
  SetFocus();
  ChartChanged(false);
  // Built from the getters after the switch, so it reports the state now in force. Outside a
  // multi-chart view, id 223 gives "type=M;slice=5;mainchart=K;src=kline".
  char message[96];
  std::snprintf(message, sizeof(message), "type=%c;slice=%u;mainchart=%c;src=kline", GetPeriodKind(),
                static_cast<unsigned>(GetPeriodValue()), GetChartKind());
  SendCommand("", message, false);
}

bool QChartControl::SwitchToTimeSharing() {
  if (!chart_ || !holder_) return false;
  chart_->StoreShapes();
  // Time-sharing is shown on period 'M' 1. BackToKLine is the way back and takes the period from
  // the holder's saved one.
  holder_->SetPeriod('M', 1, 0, true);
  chart_->SetHisTLine(false);
  SwitchChart('D');
  chart_->SyncHolderState();
  return holder_->Subscribe(false, true);
}

bool QChartControl::BackToKLine() {
  if (!chart_ || !holder_) return false;
  chart_->StoreShapes();
  holder_->RestorePeriod();
  // The saved period may be the tick one, which needs chart kind 'T' and not 'K'.
  const char kind = holder_->periodKind() == 'T' && holder_->periodValue() == 0 ? 'T' : 'K';
  SwitchChart(kind);
  chart_->SyncHolderState();
  return holder_->Subscribe(true, false);
}

// ---- History time-sharing ---------------------------------------------------------------

void QChartControl::ShowHistoryDay(const korvane::TContractEntry* contract, std::int32_t date) {
  if (!chart_ || !holder_) return;
  chart_->StoreShapes();
  holder_->SetPeriod('M', 1, 0, true);
  if (contract) holder_->SetContract(contract);
  const auto overlays = chart_->CollectOverlayContracts('D');
  SwitchChart('D');
  // Chart and holder both get the day after the switch and before Subscribe, so the subscription
  // is made with the day already set.
  chart_->SetHistoryDate(date);
  holder_->SetHistoryDate(date);
  chart_->SyncHolderState();
  holder_->Subscribe(true, true);
  SetOverlayContracts(overlays, 0);
  ShowHisTLineIndexIfBare();
}

void QChartControl::ShowHistoryDayById(const char* text, std::int32_t date) {
  if (!chart_ || !holder_) return;
  chart_->StoreShapes();
  holder_->SetPeriod('M', 1, 0, true);
  // The contract goes in as text, so the chart is then fed by code and not by record; the
  // remaining steps match ShowHistoryDay.
  holder_->SetContractId(text);
  const auto overlays = chart_->CollectOverlayContracts('D');
  SwitchChart('D');
  chart_->SetHistoryDate(date);
  holder_->SetHistoryDate(date);
  chart_->SyncHolderState();
  holder_->Subscribe(true, true);
  SetOverlayContracts(overlays, 0);
  ShowHisTLineIndexIfBare();
}

void QChartControl::StepHistoryDay(bool back) {
  if (!chart_ || !holder_) return;
  const std::int32_t current = holder_->historyDate();
  const std::int32_t next = back ? PrevWeekday(current) : NextWeekday(current);
  if (!back) {
    // Going forward stops short of the current trading date, which is not a history day. Dates are
    // whole numbers with the year in front, so comparing them as integers follows the calendar.
    if (next >= chart_->TradingDate()) return;
  }
  holder_->SetHistoryDate(next);
  chart_->SetHistoryDate(next);
  chart_->StoreShapes();
  // Ends the old tick subscription before Subscribe asks again for the new day.
  holder_->UnsubscribeTicks();
  chart_->SyncHolderState();
  holder_->Subscribe(true, true);
  chart_->LoadShapes();
  ShowHisTLineIndexIfBare();
}

// After a day switch a history chart without an indicator shows the one
// history charts share.
void QChartControl::ShowHisTLineIndexIfBare() {
  if (chart_ && indicators_.empty()) chart_->ApplyHisTLineIndex();
}

void QChartControl::PickHistoryDate() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  if (!chart_ || !holder_ || !panels) return;
  korvane::ISelectionDate* dialog = panels->CreateSelectionDate(chart_->GetOwnerForm());
  if (!dialog) return;
  dialog->SetTitle(Text(316));
  SYSTEMTIME chosen{};
  // Closing the dialog without a choice leaves the chart on its present day.
  if (!dialog->ShowModal(&chosen)) return;
  // Year, month and day are packed into decimal digits: month 5 and day 3 make the last four
  // digits 0503.
  const std::int32_t date = chosen.wYear * 10000 + chosen.wMonth * 100 + chosen.wDay;
  if (holder_->byId())
    ShowHistoryDayById(holder_->ContractCode().c_str(), date);
  else
    ShowHistoryDay(holder_->contract(), date);
}

void QChartControl::UnsubscribeTicks() {
  if (holder_) holder_->UnsubscribeTicks();
}

// ---- Scrolling -------------------------------------------------------------------------

int QChartControl::GetScrollOffset() { return holder_ ? holder_->scrollOffset() : 0; }

void QChartControl::SetScrollOffset(int offset) {
  if (holder_) holder_->SetScrollOffset(offset);
}

// Subscribes again for the contract and period already set; shapes, overlays and the saved period
// are not touched.
bool QChartControl::ReloadData() {
  if (!chart_ || !holder_) return false;
  chart_->SyncHolderState();
  return holder_->Subscribe(false, chart_->chartKind() == 'D');
}

void QChartControl::LoadHistoryFrom(std::uint32_t time) {
  if (holder_) holder_->LoadHistoryFrom(time);
}

void QChartControl::ScrollOlder() {
  if (chart_) chart_->ScrollOlderByThird();
}

void QChartControl::ScrollNewer() {
  if (chart_) chart_->PageToNewer();
}

// ---- Data ---------------------------------------------------------------------------------

void QChartControl::FeedChart() {
  if (holder_) holder_->FeedChart();
}

void QChartControl::ClearSignals() {
  if (holder_) holder_->ClearSignals();
}

void QChartControl::ShowSignals() {
  if (holder_) holder_->ShowSignals();
}

// The chart drops its overlay series and the holder its overlay data. Each half is tested alone,
// so the holder is still cleared when the chart has gone.
void QChartControl::RemoveOverlays() {
  if (chart_) chart_->ReleaseSeries();
  if (holder_) holder_->RemoveOverlays();
}

void QChartControl::SetOverlayContract(const korvane::TContractEntry* contract, int pane) {
  (void)pane;  // overlays are drawn over the main pane's prices
  if (!chart_ || !holder_ || !contract) return;
  // One overlay at a time: the one shown before is dropped and unsubscribed.
  RemoveOverlays();
  // The returned id ties the chart's new series to the data the holder requests for it below.
  const std::int32_t id = chart_->AddPriceSeries(contract, chart_->chartKind());
  if (id <= 0) return;  // the contract is shown already
  const BarAxis& axis = chart_->axis();
  // Asks just for the span of time now in view.
  holder_->RequestOverlay(contract, id, axis.FirstVisibleTime(), axis.LastVisibleTime());
  chart_->RedrawLater();
}

// Each call drops the overlay set by the one before, so of several contracts at most the last
// remains.
void QChartControl::SetOverlayContracts(const std::vector<const korvane::TContractEntry*>& contracts, int pane) {
  for (const korvane::TContractEntry* contract : contracts) SetOverlayContract(contract, pane);
}

// ---- Simple reads ----------------------------------------------------------------------

const korvane::TContractEntry* QChartControl::GetContract() { return holder_ ? holder_->contract() : nullptr; }

bool QChartControl::GetContractId(char* out101) {
  // When the holder has its contract as a record, this returns false and leaves the buffer
  // untouched; GetContract serves that case.
  if (!holder_ || !out101 || !holder_->byId()) return false;
  holder_->GetContractCode(out101);
  return true;
}

// The fallbacks of these getters agree with one another: without holder or chart they describe the
// 'M' 1 K-line, as the 221 from GetPeriodId does.
char QChartControl::GetPeriodKind() { return holder_ ? holder_->periodKind() : 'M'; }
int QChartControl::GetPeriodValue() { return holder_ ? holder_->periodValue() : 1; }
char QChartControl::GetChartKind() { return chart_ ? chart_->chartKind() : 'K'; }
bool QChartControl::GetLinkage() { return chart_ && chart_->linkage(); }
bool QChartControl::IsContractById() { return holder_ && holder_->byId(); }
bool QChartControl::GetNatural() { return holder_ && holder_->natural(); }
char QChartControl::GetSavedPeriodKind() { return holder_ ? holder_->savedPeriodKind() : 'M'; }
int QChartControl::GetSavedPeriodValue() { return holder_ ? holder_->savedPeriodValue() : 1; }
int QChartControl::GetStrategyId() { return chart_ ? chart_->strategyId() : 0; }
bool QChartControl::GetCursorSync() { return chart_ && chart_->cursorSync(); }

void QChartControl::SetZoomLevel(int level) {
  if (!chart_) return;
  // Out-of-range levels are held at the ends: -3 becomes 0, and anything too large becomes
  // kZoomLevels - 1.
  chart_->axis().zoomLevel = std::clamp(level, 0, kZoomLevels - 1);
  chart_->SyncHolderState();
}

int QChartControl::GetZoomLevel() { return chart_ ? chart_->axis().zoomLevel : 5; }

int QChartControl::GetChartCount() { return chart_ ? g_chartCount.load() : 6; }

int QChartControl::SetChartCount(int count) {
  // A facade without a chart cannot change the shared count; the value returned is the one in
  // force either way.
  if (chart_) g_chartCount.store(count);
  return g_chartCount.load();
}

void QChartControl::ToggleMaximize(int code) {
  // A quant chart is maximized through its frame even outside a multi-chart view; a plain single
  // chart passes the code to its user data.
  if (IsMultiChart() || quant_) {
    if (spi_) spi_->ToggleMaximize();
  } else if (userData_) {
    userData_->OnCode(code);
  }
}

bool QChartControl::IsMaximized() {
  if (IsMultiChart()) return spi_->IsMaximized();
  return userData_ && userData_->Answer();
}

void QChartControl::ResetChart() {
  if (chart_) chart_->ResetContract();
}

void QChartControl::SyncCursor(std::uint64_t time, int date, double price, int flag) {
  if (chart_) chart_->ShowSyncedCursor(time, date, price, flag);
}

void QChartControl::SetCursorSync(int on) {
  if (!chart_) return;
  chart_->SetCursorSync(on != 0);
}

void QChartControl::StopReview() {
  // The panel tab changed: the replay restarts (the review dialog stays).
  if (chart_) chart_->review().ResetReplay();
}

void QChartControl::SetFocus() {
  if (chart_) chart_->SetFocus();
}

// ---- Command bus and host -----------------------------------------------------------

bool QChartControl::SendCommand(const char* command, const char* text, bool toLinkGroup) {
  korvane::IMainShellApi* shell = Context().mainShell;
  // Without a shell the command is dropped and the result is still true, so callers cannot read
  // delivery from it.
  if (!shell) return true;
  if (toLinkGroup)
    shell->SendGroupCommand(shell->GetLinkGroup(host_), host_, kChartSender, command ? command : "", text ? text : "");
  else
    shell->SendCommand(host_, kChartSender, command ? command : "", text ? text : "");
  return true;
}

void QChartControl::RefreshStrategyGraph() {
  if (userData_ && userData_->Answer()) userData_->OnCode(5);
  if (chart_) chart_->StopCountdown();
  if (spi_) spi_->OnChartEnter();
  SendCommand("FreshStrategyGraph", "", false);
}

bool QChartControl::IsSameContract(const char* text, bool resolveVirtual) {
  return holder_ && holder_->IsSameContract(text, resolveVirtual);
}

// Copies 96 raw bytes, so the caller's buffer must hold at least that many. The bar is the one at
// the axis's lastBar, which need not be the newest of the series. False, with nothing written,
// when there is no series or it is empty.
bool QChartControl::GetLastVisibleBar(void* out96) {
  if (!chart_ || !out96) return false;
  CCandleSeries* series = chart_->mainSeries();
  if (!series || series->bars().GetCount() == 0) return false;
  std::memcpy(out96, &series->bars().GetAt(static_cast<unsigned>(chart_->axis().lastBar)), 96);
  return true;
}

std::uint32_t QChartControl::GetThemeColour() {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell) return 0;
  float rgba[4] = {};
  shell->GetThemeColour(rgba, host_);
  // Clamps before scaling so that a channel cannot spill into its neighbour. The fraction is cut
  // off: {1, 0.5, 0} gives 255, 127 and 0, packed as 0xFF7F00. The fourth value is not used.
  const auto channel = [](float v) { return static_cast<std::uint32_t>(static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

void QChartControl::GetPageKey(char* out21) {
  if (holder_) holder_->GetPageKey(out21);
}

std::uint64_t QChartControl::GetStartTime() {
  if (!chart_ || !holder_) return 0;
  const std::vector<korvane::CltHisQuoteData> bars = holder_->Bars();
  // The time of the first bar the holder has, or 0 when it has none.
  return bars.empty() ? 0 : bars.front().DateTimeStamp;
}

bool QChartControl::IsQuoteFramesHost() {
  // A missing host and a host without a zone name both count as no match.
  const wchar_t* name = host_ ? host_->GetZoneName() : nullptr;
  return name && std::wcscmp(name, L"QuoteFrames") == 0;
}

bool QChartControl::IsQuotePlateHost() {
  const wchar_t* name = host_ ? host_->GetZoneName() : nullptr;
  return name && std::wcscmp(name, L"QuotePlate") == 0;
}

// ---- Operations laid down with the later parts of the chart ----------------------------

bool QChartControl::SetTradeLineMode(const char* mode, const char* params) {
  return chart_ && chart_->SetTradeLineMode(mode, params);
}
// Layouts, trade points and quant
void QChartControl::SetLayout(const void* text, unsigned length) {
  if (chart_) chart_->ApplyLayoutText(static_cast<const char*>(text), length);
}
void QChartControl::GetLayout(char* out, int size) {
  // Ends the text at once, so a caller without a chart gets an empty string and not stale bytes.
  if (out && size > 0) out[0] = 0;
  if (chart_) chart_->GetLayoutText(out, size);
}
void QChartControl::SetStrategy(int strategyId) {
  if (chart_) chart_->ShowStrategyById(strategyId);
}
bool QChartControl::ReloadQuantBarsIfSame(const char* contract, char periodKind) {
  // Bars are reloaded only when both the contract and the period kind match what the holder shows;
  // otherwise the call returns false and changes nothing.
  if (!holder_ || !IsSameContract(contract, false) || periodKind != holder_->periodKind()) return false;
  return holder_->LoadQuantBars();
}
bool QChartControl::ReloadQuantLastBar(const char* contract) {
  // Tests the contract alone; the period kind is not compared as it is for a full reload.
  if (!holder_ || !IsSameContract(contract, false)) return false;
  return holder_->RefreshQuantLastBar();
}
void QChartControl::LoadDrawObjects(std::uint64_t zone) {
  if (chart_) chart_->LoadDrawObjects(zone);
}
void QChartControl::SaveDrawObjects(const void*) {
  if (chart_) chart_->SaveDrawObjectFile();
}
void QChartControl::ClearDrawings() {
  if (chart_) chart_->DeleteAllDrawings();
}
// The client's zoom step acts as the wheel's, so neither the Ctrl test nor
// the hand-over to every chart of a multi-chart view applies; a time-sharing
// chart takes it only while it is the active one.
void QChartControl::Zoom(bool zoomIn) {
  if (!chart_ || (chart_->chartKind() == 'D' && !IsActiveChart())) return;
  if (zoomIn)
    chart_->ZoomInKeepCursor(false, true);
  else
    chart_->ZoomOutKeepCursor(false, true);
}
// Passes false where Zoom passes true, so this step is not treated as a wheel step, and no
// active-chart test is made at this level.
void QChartControl::ZoomIn() {
  if (chart_) chart_->ZoomInKeepCursor(false, false);
}
void QChartControl::ZoomOut() {
  if (chart_) chart_->ZoomOutKeepCursor(false, false);
}

}  // namespace quoteboard
