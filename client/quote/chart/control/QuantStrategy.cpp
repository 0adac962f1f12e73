// What a quant chart does with its strategy: shows it (contract, period,
// plots and signal series), reloads its bars when QuantLink stored new
// ones, places its plots in panes by their pane keys, scrolls to the
// strategy's first bar, and handles the strategy events its QuantLink
// receiver posted. UI thread.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ChartFacade.h"
#include "KLineControl.h"
#include "QuantSource.h"
#include "RelayIds.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "korvane/vorn/VCMenu.h"

namespace quoteboard {
namespace {

// The search stops one byte short of the field's end, so a field without a terminator is cut
// rather than read past.
std::string HeadContract(const korvane::QuantEventHead& head) {
  return std::string(head.Status.ContractNo, strnlen(head.Status.ContractNo, sizeof head.Status.ContractNo - 1));
}

// The most plot or signal definitions ShowStrategy takes from one call; it is also the size of its
// buffer.
constexpr std::uint32_t kQuantDefPage = 1024;

}  // namespace

void KLineControl::SetQuantContract(std::int32_t strategyId, const char* contract, char periodKind, int periodValue,
                                    bool announce) {
  if (!bQuant_ || !pChart_) return;
  // The id is recorded before the contract is looked up, so the chart belongs to the strategy even
  // when the contract turns out to be unknown.
  quant_.nStrategyId = strategyId;
  SyncHolderState();
  korvane::IClientLink* link = Context().clientLink;
  const korvane::TContractEntry* found = nullptr;
  // A returned entry counts only when its number equals the requested one; any other result is
  // logged and leaves the chart's contract as it was.
  if (!link || !contract || !*contract || link->GetContracts("", contract, &found, 1, false) < 1 || !found ||
      std::strncmp(found->ContractNo, contract, 100) != 0) {
    Log("quant chart: strategy %d's contract %s is not known", strategyId, contract ? contract : "");
    return;
  }
  // Only 'T' with a period value of 0 stays 'T'. 'T' with 5, or any other kind, is passed as 'K'.
  const char kind = periodKind == 'T' && periodValue == 0 ? 'T' : 'K';
  pChart_->SetContract(found, periodKind, periodValue, kind, false, true, announce, 0);
  SyncHolderState();
}

// Sets the title and contract first, then adds the plots, then the signal series, and reloads the
// bars last. Nothing is removed here, so callers that switch or repeat a strategy clear the
// indicators and trade points beforehand.
void KLineControl::ShowStrategy(const korvane::StrategyStatus& status) {
  korvane::IQuantApi* quant = QuantLink();
  if (!bQuant_ || !quant) return;
  const std::string contract(status.ContractNo, strnlen(status.ContractNo, sizeof status.ContractNo - 1));
  if (contract.empty()) return;
  const std::string name(status.Name, strnlen(status.Name, sizeof status.Name - 1));
  const auto id = static_cast<std::int32_t>(status.StrategyId);
  SetStrategyTitle(id, name.c_str());
  SetQuantContract(id, contract.c_str(), status.PeriodKind, static_cast<int>(status.Period), false);
  std::vector<korvane::QuantPlotRecord> defs(kQuantDefPage);
  // The returned number is capped at the page size, so the loop cannot run past the buffer
  // whatever count is reported.
  std::uint32_t n = std::min(quant->GetPlotDefs(status.StrategyId, 0, defs.data(), kQuantDefPage), kQuantDefPage);
  for (std::uint32_t i = 0; i < n; ++i) AddQuantPlot(defs[i]);
  n = std::min(quant->GetSignalDefs(status.StrategyId, 0, defs.data(), kQuantDefPage), kQuantDefPage);
  for (std::uint32_t i = 0; i < n; ++i) AddQuantTradePoints(defs[i]);
  // Only a reload that reports success resets bPainted and asks for a redraw here.
  if (RefreshIfContract(contract.c_str(), status.PeriodKind)) {
    paint_.bPainted.store(0);
    RedrawLater();
  }
}

void KLineControl::ShowStrategyById(std::int32_t id) {
  // Asking for the strategy already shown changes nothing, so this is no way to force a refresh.
  if (id == quant_.nStrategyId) return;
  RemoveAllIndicators();
  for (auto& pane : vArea_) pane->ClearTradePoints();
  // The keys belong to the strategy being left. Kept, an equal key of the next strategy would be
  // sent to the old pane index.
  quant_.mapAreaOfKey.clear();
  korvane::IQuantApi* quant = QuantLink();
  korvane::StrategyStatus status{};
  if (!quant || quant->GetStrategyStatuses(static_cast<std::uint32_t>(id), &status, 1, false) < 1 ||
      status.StrategyId != static_cast<std::uint32_t>(id)) {
    // Without a matching status the id is still kept, so that events arriving later for this
    // strategy pass the id test in OnQuantMessage and a status event can then show it.
    quant_.nStrategyId = id;
    SyncHolderState();
    return;
  }
  ShowStrategy(status);
}

bool KLineControl::RefreshIfContract(const char* contract, char periodKind) {
  return pChart_ && pChart_->ReloadQuantBarsIfSame(contract, periodKind);
}

// Passes each pane the same strategy id, newest bar and window of bars. Returns false, with no
// pane fed, when the chart shows another contract.
bool KLineControl::FeedQuantSignals(const char* contract, bool flag) {
  if (!pChart_ || !pChart_->IsSameContract(contract, false)) return false;
  KLineContract* holder = Holder();
  korvane::CltHisQuoteData newest{};
  // Signals up to the newest bar held, plot points for the bars held (both
  // start at the scroll offset).
  const std::uint32_t fromBar = holder && holder->NewestBar(newest) ? newest.Index : 0xFFFFFFFFu;
  // A negative scroll offset counts as 0.
  const int skip = std::max(pChart_->GetScrollOffset(), 0);
  const int count = holder ? holder->HeldBarCount() : 0;
  for (auto& pane : vArea_)
    pane->FeedQuantSignals(static_cast<std::uint32_t>(quant_.nStrategyId), flag, fromBar, skip, count);
  return true;
}

// The countdown runs whether or not the last bar changed; the result reports only the bar, and the
// caller redraws on it.
bool KLineControl::RefreshQuantData(const char* contract) {
  const bool changed = pChart_ && pChart_->ReloadQuantLastBar(contract);
  RunCountdown();
  return changed;
}

int KLineControl::PaneOfKey(char key) const {
  auto it = quant_.mapAreaOfKey.find(key);
  return it == quant_.mapAreaOfKey.end() ? -1 : it->second;
}

// Any MainPane other than '0' gives the plot a pane of its own, shared by plots with the same key.
// With two panes present, a first plot with key 'A' maps 'A' to 2 and adds that pane; the next
// plot with 'A' finds 2 and adds none.
void KLineControl::AddQuantPlot(const korvane::QuantPlotRecord& plot) {
  int pane = 0;
  if (plot.MainPane != '0') {
    auto it = quant_.mapAreaOfKey.find(plot.PaneKey);
    if (it != quant_.mapAreaOfKey.end()) {
      pane = it->second;
    } else {
      // The count is read before AddArea because it is the index the appended pane will get.
      pane = AreaCount();
      quant_.mapAreaOfKey[plot.PaneKey] = pane;
      AddArea(false, true);
    }
  }
  ChartArea* area = Area(pane);
  if (!area) return;  // AddArea refused an eighth pane
  area->AddQuantPlot(static_cast<unsigned char>(plot.PaneKey), plot);
  RedrawLater();
}

void KLineControl::AddQuantTradePoints(const korvane::QuantPlotRecord& plot) {
  // Signal series are drawn in the main pane only; a definition for another pane is dropped.
  if (plot.MainPane != '0') return;
  ChartArea* pane = Area(0);
  if (!pane) return;
  const std::string name(plot.Name, strnlen(plot.Name, sizeof plot.Name - 1));
  pane->AddTradePointSeries(plot.PaneKey, name.c_str());
}

void KLineControl::ScrollToStrategyStart(bool fromNewest) {
  korvane::IQuantApi* quant = QuantLink();
  if (!bQuant_ || !pChart_ || !quant) return;
  // Goes back to the newest bars before the new offset is set.
  if (fromNewest) pChart_->SetScrollOffset(0);
  const std::int64_t count = quant->GetBarCount(static_cast<std::uint32_t>(quant_.nStrategyId));
  // The bars the strategy has, less those visible. With 500 bars and 0 to 99 on screen this is 500
  // + 0 - 99 - 1 = 400, which brings the oldest 100 into view. At 0 or below all bars already fit
  // and there is nothing to scroll.
  const std::int64_t offset = count + axis_.firstBar - axis_.lastBar - 1;
  if (offset <= 0) return;
  pChart_->SetScrollOffset(static_cast<int>(std::min<std::int64_t>(offset, 0x7FFFFFFF)));
  // The new offset needs other bars, so they are reloaded before the redraw.
  if (RefreshIfContract(ChartContractId().c_str(), PeriodKind())) RedrawLater();
}

// Command ids count up from 126, so id 126 is the first item of the submenu found under 125 and id
// 128 the third.
void KLineControl::ShowMenuStrategy(int id) {
  korvane::IQuantApi* quant = QuantLink();
  VCMenu* menu = mainMenu();
  if (!bQuant_ || !quant || !menu) return;
  const int at = menu->GetMenuInd(125);
  VCMenu* strategies = at < 0 ? nullptr : menu->GetSubMenu(at);
  if (!strategies || id - 126 >= static_cast<int>(strategies->GetCount())) return;
  wchar_t text[64] = {};
  strategies->GetMenuName(id - 126, text, 64);
  // The strategy number is read from the start of the item's text: wcstoul stops at the first
  // character that is not a digit, so "12 abc" gives 12.
  const auto strategy = static_cast<std::uint32_t>(std::wcstoul(text, nullptr, 10));
  // There is no test for the current id here, unlike ShowStrategyById, so choosing the strategy
  // already shown builds it anew.
  RemoveAllIndicators();
  for (auto& pane : vArea_) pane->ClearTradePoints();
  quant_.mapAreaOfKey.clear();
  korvane::StrategyStatus status{};
  if (quant->GetStrategyStatuses(strategy, &status, 1, false) >= 1 && status.StrategyId == strategy)
    ShowStrategy(status);
}

// Returns true for each id it knows, even when the event is ignored because the chart is no quant
// chart, has no data or shows another strategy. False means the id belongs to someone else.
bool KLineControl::OnQuantMessage(unsigned id, const void* data) {
  switch (id) {
    case kMsgQuantEvent1:
    case kMsgQuantEvent4: {
      if (!bQuant_ || !data) return true;
      korvane::QuantEventHead head;
      // Copied into a local, so reading the fields does not depend on how the posted bytes are
      // aligned.
      std::memcpy(&head, data, sizeof head);
      if (static_cast<std::int32_t>(head.Status.StrategyId) != quant_.nStrategyId) return true;
      const std::string contract = HeadContract(head);
      // The first event reloads the bars if contract and period both match; the other refreshes
      // only the last bar, by contract alone, and runs the countdown.
      const bool changed = id == kMsgQuantEvent1 ? RefreshIfContract(contract.c_str(), head.Status.PeriodKind)
                                                 : RefreshQuantData(contract.c_str());
      if (changed) RedrawLater();
      return true;
    }
    case kMsgQuantPlot:
    case kMsgQuantSignal: {
      if (!bQuant_ || !data) return true;
      std::int32_t strategy = 0;
      korvane::QuantPlotRecord plot;
      // The data is a 4-byte strategy id followed directly by the plot record.
      std::memcpy(&strategy, data, 4);
      std::memcpy(&plot, static_cast<const unsigned char*>(data) + 4, sizeof plot);
      if (strategy != quant_.nStrategyId) return true;
      if (id == kMsgQuantPlot)
        AddQuantPlot(plot);
      else
        AddQuantTradePoints(plot);
      return true;
    }
    case kMsgQuantStatus: {
      if (!bQuant_ || !data) return true;
      korvane::QuantEventHead head;
      std::memcpy(&head, data, sizeof head);
      if (static_cast<std::int32_t>(head.Status.StrategyId) != quant_.nStrategyId) return true;
      if (korvane::IMainShellApi* shell = Context().mainShell)
        if (VLForm* main = shell->GetMainForm()) main->ShowTop(6, nullptr);  // raised, keeping its task-bar button
      // The strategy is shown again. Its pane keys stay mapped, so its plots
      // return to the panes they had: emptied, the map would add a new pane
      // for every status the strategy reports, until the chart is full.
      RemoveAllIndicators();
      for (auto& pane : vArea_) pane->ClearTradePoints();
      ShowStrategy(head.Status);
      return true;
    }
    case kMsgQuantStateChange: {
      if (!bQuant_ || !data || vArea_.empty()) return true;
      korvane::QuantEventHead head;
      std::memcpy(&head, data, sizeof head);
      // Only the main pane has its marker switched: on for state '0', off for every other state.
      vArea_[0]->showPriceMarker = head.Status.State == '0';
      RedrawLater();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quoteboard
