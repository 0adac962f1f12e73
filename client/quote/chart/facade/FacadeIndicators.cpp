// The facade's indicators, option chain and tool-bar tools: one
// IndicatorHub object per indicator group of the chart (made, filled with
// its parameters, computed and released here), the default indicators, the
// option-chain command and the drawing tools of the main tool bar. UI
// thread.
#include <algorithm>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ChartArea.h"
#include "ChartFacade.h"
#include "DrawToolsHolder.h"
#include "GridUtils.h"
#include "IndicatorParamStore.h"
#include "IndicatorSeries.h"
#include "KLineControl.h"
#include "PlateManager.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/IndicatorHubApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/VornLib.h"

namespace quoteboard {
namespace {

// The indicators a new sub-pane is offered, in order.
constexpr const wchar_t* kDefaultIndicators[6] = {L"VOL", L"MACD", L"KDJ", L"RSI", L"WR", L"BIAS"};

// The owner pointer is the facade that SelectDrawTool passed as this, so the cast must name
// exactly QChartControl. Without a client callback the chosen icon is dropped.
void OnIconChosen(void* owner, korvane::ISelectIcon* picker) {
  auto* facade = static_cast<QChartControl*>(owner);
  if (!facade || !picker) return;
  if (korvane::QChartSpi* spi = facade->spi()) spi->SetIconChoice(picker->GetIcon());
}

void OnDrawToolsSetting(void* owner, korvane::IDrawToolsSetting* dialog) {
  auto* facade = static_cast<QChartControl*>(owner);
  if (!facade || !dialog) return;
  std::vector<korvane::DrawToolEntry> tools;
  dialog->GetTools(&tools);
  facade->ApplyToolbarTools(tools);
}

}  // namespace

// Settles the starting values and leaves the rest to AddIndicatorWithParams, which looks the
// indicator up again by name. Values from the parameter store win over the declared ones. Both
// sources are cut to six, the size of the arrays here: eight stored values give the first six.
int QChartControl::AddIndicator(int pane, korvane::IIndexInfo* info, bool recalc) {
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  if (!chart_ || !info || !hub) return -1;
  const std::wstring name = IndicatorInfoName(info);
  IndicatorParamList stored;
  float values[6] = {};
  int count = 0;
  if (IndicatorParamStore::Instance().GetParams(name, stored)) {
    count = static_cast<int>(std::min<std::size_t>(stored.size(), 6));
    for (int i = 0; i < count; ++i) values[i] = stored[static_cast<std::size_t>(i)].Value;
  } else {
    // Read only when the store has nothing for this name. Declared values of 0 and 12 give 12,
    // while 5 and 12 give 5.
    korvane::IndexParam declared[6] = {};
    info->GetParams(declared, 6);
    count = std::clamp(info->GetParamCount(), 0, 6);
    // A default of 0 stands for the catalogue's alternative value.
    for (int i = 0; i < count; ++i) values[i] = declared[i].Values[0] != 0 ? declared[i].Values[0] : declared[i].Values[1];
  }
  return AddIndicatorWithParams(pane, name.c_str(), count, values, recalc);
}

// All lookups come before the chart is touched, so a result of -1 leaves neither a series nor a
// map entry behind. The series id the chart returns becomes the key under which the object is
// later found, marked and deleted. Pass recalc as false when adding several, then compute once at
// the end.
int QChartControl::AddIndicatorWithParams(int pane, const wchar_t* name, int count, const float* values, bool recalc) {
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  if (!chart_ || !hub || !name) return -1;
  korvane::IIndexInfo* info = hub->FindIndex(name);
  if (!info) return -1;
  korvane::IIndexObject* object = hub->NewIndexObject(info);
  if (!object) return -1;
  object->SetContractNo(holder_ ? holder_->ContractCode().c_str() : "");
  const int n = std::clamp(count, 0, 6);
  // All six slots are written, so none is left unset: with a count of 2, slots 2 to 5 become 0. A
  // null values pointer gives six zeros.
  for (int i = 0; i < 6; ++i) object->Params[i] = values && i < n ? values[i] : 0.0f;
  const int id = chart_->AddIndicatorSeries(IndicatorInfoName(info), n, object->Params, pane);
  indicators_[id] = object;
  MarkOptionIndicator(id, object);
  if (recalc) RecalcIndicators(false);
  return id;
}

void QChartControl::RemoveIndicator(int seriesId) {
  auto found = indicators_.find(seriesId);
  if (found == indicators_.end()) return;
  korvane::IIndexObject* object = found->second;
  // Both records go before the object is deleted, so no entry can point to a deleted object. The
  // chart's own series is not touched here.
  indicators_.erase(found);
  optionIndicators_.erase(seriesId);
  if (korvane::IndicatorHubAPI* hub = ChartIndicatorHub()) hub->DeleteIndexObject(object);
}

void QChartControl::ReleaseIndicators() {
  std::map<int, korvane::IIndexObject*> objects;
  objects.swap(indicators_);
  optionIndicators_.clear();
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  if (!hub) return;
  for (auto& entry : objects) hub->DeleteIndexObject(entry.second);
}

// Pane 0 is the main pane, and -1 means the request cannot be met. With three panes, a request for
// 2 gives 2 and a request for 5 gives -1. A request of 0 or -1 leaves the choice open: the
// selected sub-pane, else the last one, else a newly added pane 1.
int QChartControl::ResolveIndicatorPane(int requested, bool mainPane) {
  if (mainPane || !chart_) return 0;
  const int panes = chart_->AreaCount();
  if (requested != 0 && requested != -1) return requested > 0 && requested < panes ? requested : -1;
  const int selected = chart_->selectedArea();
  if (selected > 0 && selected < panes) return selected;
  if (panes > 1) return panes - 1;
  chart_->AddArea(false, true);
  return 1;
}

// Takes the first name of the list that no present indicator bears: a chart with VOL and KDJ is
// offered MACD. Null when all six are present or the catalogue lacks the chosen name.
korvane::IIndexInfo* QChartControl::NextDefaultIndicator() {
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  if (!hub) return nullptr;
  for (const wchar_t* name : kDefaultIndicators) {
    const bool carried = std::any_of(indicators_.begin(), indicators_.end(), [name](const auto& entry) {
      return IndicatorInfoName(entry.second->GetInfo()) == name;
    });
    if (!carried) return hub->FindIndex(name);
  }
  return nullptr;
}

void QChartControl::AddDefaultIndicators() {
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  // A chart that already has an indicator is left alone, so a repeated call does not add the
  // defaults twice. Quant charts get none.
  if (!chart_ || !indicators_.empty() || quant_ || !hub) return;
  const auto add = [this, hub](const wchar_t* name, bool subPane) {
    korvane::IIndexInfo* info = hub->FindIndex(name);
    if (!info) return;
    int pane = 0;
    // An indicator declared as a main one stays in pane 0 even when a sub-pane was asked for. The
    // others share the selected or last sub-pane, and a pane is added only when the main one
    // stands alone.
    if (subPane && !info->IsMain()) {
      const int selected = chart_->selectedArea();
      if (selected > 0 && selected < chart_->AreaCount()) {
        pane = selected;
      } else {
        if (chart_->AreaCount() == 1) chart_->AddArea(false, true);
        pane = chart_->AreaCount() - 1;
      }
    }
    AddIndicator(pane, info, false);
  };
  // Both are added without computing, so the single recalculation below serves the two.
  add(L"MA", false);
  if (!IsQuotePlateHost()) add(L"VOL", true);
  RecalcIndicators(false);
}

void QChartControl::ApplyIndicator(const wchar_t* name) {
  if (chart_) chart_->AddIndicatorByName(name);
}

void QChartControl::RemoveSelectedIndicators() {
  if (chart_) chart_->RemoveAreaIndicators();
}

void QChartControl::Refresh(bool recalc) {
  if (chart_) chart_->RefreshDrawings(recalc);
}

// Keeps the objects and their parameters when the contract changes, and gives them the new code.
// The option marks are decided again, since they depend on the contract shown. Nothing is
// recomputed here.
void QChartControl::RefreshIndicatorContracts() {
  const std::string code = holder_ ? holder_->ContractCode() : std::string();
  for (auto& entry : indicators_) {
    entry.second->SetContractNo(code.c_str());
    MarkOptionIndicator(entry.first, entry.second);
  }
}

void QChartControl::MarkOptionIndicator(int seriesId, korvane::IIndexObject* object) {
  korvane::IIndexInfo* info = object ? object->GetInfo() : nullptr;
  if (info && info->GetType() == 7 && holder_ && holder_->IsOption()) {
    optionIndicators_.insert(seriesId);
    return;
  }
  // Another contract's option values must not stay on the chart.
  if (optionIndicators_.erase(seriesId) && chart_) chart_->ClearOptionValues(seriesId);
}

void QChartControl::SetIndicatorParams(int seriesId, const korvane::IndicatorParamSet& list) {
  auto found = indicators_.find(seriesId);
  if (found == indicators_.end()) return;
  // Only the slots supplied are overwritten: a count of 2 changes slots 0 and 1 and keeps the
  // other four. The caller has to recalculate for the change to show.
  const int n = std::clamp(static_cast<int>(list.Count), 0, 6);
  for (int i = 0; i < n; ++i) found->second->Params[i] = list.Params[i].Value;
}

void QChartControl::RecalcIndicators(bool full) {
  if (!chart_ || !holder_) return;
  // Copied under the holder's lock (inside Bars and MinutePoints), computed
  // after it: IndicatorHub runs scripts for as long as they take, and
  // ClientLink's reader thread must not wait on them to store new data.
  const std::vector<korvane::CltHisQuoteData> bars = holder_->Bars();
  chart_->RecalcIndicators(full, bars.data(), static_cast<int>(bars.size()));
  // chart_ is read again because it becomes null when the chart control ends, which may have
  // happened during the calculation.
  if (!chart_) return;
  const std::vector<korvane::TTimeLinePoint> minutes = holder_->MinutePoints();
  chart_->FeedOptionGreeks(minutes.data(), static_cast<int>(minutes.size()), bars.data(),
                           static_cast<int>(bars.size()));
}

// ---- Option chain -------------------------------------------------------------------------------

void QChartControl::OpenOptionChain(bool inLinkGroup) {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell || !holder_) return;
  // Fifty characters and the closing zero just fill the key buffer. A code that yields no option
  // key sends no command.
  const std::string code = holder_->ContractCode().substr(0, 50);
  char key[51] = {};
  if (!ToOptionKey(code.c_str(), key)) return;
  if (inLinkGroup)
    shell->SendGroupCommand(7, host_, "OptionLink", key, "");
  else
    shell->SendGroupCommand(1, nullptr, "OptionLink", key, "");
}

// ---- Drawing tools ------------------------------------------------------------------------------

int QChartControl::SelectDrawTool(bool openSettings, int toolType) {
  // The settings branch ignores toolType and needs no chart. It returns 1 only if the dialog's
  // Show succeeds; choosing a tool returns 0 in every case.
  if (openSettings) {
    korvane::IFuncFactory* panels = Context().funcPanels;
    korvane::IMainShellApi* shell = Context().mainShell;
    if (!panels) return 0;
    korvane::IDrawToolsSetting* dialog = panels->CreateDrawToolsSetting(shell ? shell->GetMainForm() : nullptr);
    if (!dialog) return 0;
    int ids[100] = {};
    const int n = shell ? std::clamp(shell->GetToolbarCommands(0, ids, 100), 0, 100) : 0;
    std::vector<int> types;
    for (int i = 0; i < n; ++i) {
      // Tool buttons have command ids from 201 up in display order, so id 205 is position 4 of
      // kDrawToolOrder. Ids outside that range belong to no drawing tool and are skipped.
      const int position = ids[i] - 201;
      if (position < 0 || position >= korvane::kDrawToolCount) continue;
      const int type = korvane::kDrawToolOrder[position];
      if (type != 22) types.push_back(type);
    }
    dialog->SetShownTools(types.data(), static_cast<int>(types.size()));
    dialog->SetCallback(this, &OnDrawToolsSetting);
    return dialog->Show() ? 1 : 0;
  }
  if (!chart_) return 0;
  // Types 21 and 20 act at once and do not become the chart's current tool.
  switch (toolType) {
    case 21: ClearDrawings(); break;
    case 20: chart_->EditToolDefaults(); break;
    default: chart_->SetToolBarTool(toolType); break;
  }
  // The tool is already set on the chart when the picker opens at the mouse position. The icon
  // arrives later through OnIconChosen, and without a picker the tool stays selected.
  if (toolType == 17)
    if (korvane::IFuncFactory* panels = Context().funcPanels)
      if (korvane::ISelectIcon* picker = panels->CreateSelectIcon(chart_->GetOwnerForm())) {
        POINT at{};
        ComGetCursorPos(&at);
        picker->SetCallback(this, &OnIconChosen);
        picker->ShowAt(at.x, at.y);
      }
  return 0;
}

void QChartControl::ApplyToolbarTools(const std::vector<korvane::DrawToolEntry>& tools) {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell) return;
  for (const korvane::DrawToolEntry& tool : tools) {
    const int type = tool.ToolType;
    // The reverse of the mapping in SelectDrawTool, so both must keep the base of 201: the tool at
    // position 4 gets id 205. The command's parameter carries the type, not the position.
    const int id = 201 + korvane::DrawToolPosition(type);
    if (tool.Shown) {
      const std::string parameter = std::to_string(type);
      shell->AddToolbarCommand(0, id, Text(376 + type), static_cast<wchar_t>(static_cast<std::uint16_t>(tool.Glyph)),
                               "DrawTools", parameter.c_str(), nullptr);
    } else {
      shell->RemoveToolbarCommand(0, id);
    }
  }
  // Saved once, after the whole list has been applied.
  PlateManager::Instance().SaveToolsBar();
}

}  // namespace quoteboard
