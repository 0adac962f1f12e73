// A pane's indicator groups: adding them by name, finding them, handing
// them IndicatorHub's results and option values, and the parameter dialog
// of the pane's first group. Every use of the group map holds the pane's
// lock; the dialog runs without it.
#include <algorithm>
#include <cstring>

#include "BarAxis.h"
#include "BoardContext.h"
#include "ChartArea.h"
#include "ChartSkin.h"
#include "IndicatorParamStore.h"
#include "IndicatorSeries.h"
#include "KLineControl.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/IndicatorHubApi.h"

namespace quoteboard {
namespace {

// The dialog's record for a group: the count its indicator declares (at
// most six), each parameter's name from the catalogue and the group's
// current value.
bool BuildParamRecord(CIndicatorGroup& group, korvane::IndicatorParamSet& out) {
  // Fails when the hub is absent or knows no indicator of the group's name; the callers then skip
  // SetParams.
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  korvane::IIndexInfo* info = hub ? hub->FindIndex(group.name.c_str()) : nullptr;
  if (!info) return false;
  out = korvane::IndicatorParamSet{};
  korvane::IndexParam declared[6] = {};
  info->GetParams(declared, 6);
  // The clamp keeps the loop inside `declared` and `group.params`, which hold six entries each,
  // whatever count the indicator reports.
  out.Count = std::clamp(info->GetParamCount(), 0, 6);
  for (int i = 0; i < out.Count; ++i) {
    ToUtf16Field(FromUtf16Field(&declared[i], 11), &out.Params[i], 11);
    out.Params[i].Value = group.params[i];
  }
  return true;
}

}  // namespace

int ChartArea::PricePrecision() const {
  if (!axis_) return 2;
  return axis_->IsSpread() ? axis_->spreadPrecision : axis_->precision;
}

// A key already in use keeps its indicator, and the new name and parameters are dropped. The group
// is fully set up before it enters the map, all under the lock.
void ChartArea::AddIndicatorByName(int key, const std::wstring& name, int count, const float* params) {
  std::lock_guard<std::mutex> guard(lock_);
  if (indicators_.count(key)) return;
  auto group = std::make_unique<CIndicatorGroup>(this);
  group->axis = axis_;
  group->name = name;
  group->paramCount = count;
  // Slots without a given value become zero: a count of 2 with 12 and 26 gives 12, 26, 0, 0, 0, 0.
  // Values past the sixth are not read.
  for (int i = 0; i < 6; ++i) group->params[i] = params && i < count ? params[i] : 0.0f;
  group->valueAxis.CopyFrom(mainAxis, true);
  if (IsGreeksName(name)) {
    group->isGreeksGroup = true;
    group->AddGreekLine();
  }
  group->SetValueAxes(mainAxis, secondAxis);
  indicators_[key] = std::move(group);
}

// The map keeps ownership and the lock ends with the call, so the pointer is good only while the
// entry stays in the map. An entry that is not a group also gives null.
CIndicatorGroup* ChartArea::FindIndicator(int key) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = indicators_.find(key);
  return found == indicators_.end() ? nullptr : found->second->AsGroup();
}

// Entries are tried in ascending key order. With firstOnly the search ends after the first entry
// even when that one is no group.
int ChartArea::FindIndicatorKey(const std::wstring& name, bool firstOnly) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [key, indicator] : indicators_) {
    CIndicatorGroup* group = indicator->AsGroup();
    if (group && group->name == name) return key;
    if (firstOnly) break;
  }
  return -1;
}

void ChartArea::CollectIndicatorKeys(std::vector<int>& keys) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& entry : indicators_) keys.push_back(entry.first);
}

int ChartArea::IndicatorCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(indicators_.size());
}

// A pane without indicators gives true, as none_of over an empty map does.
bool ChartArea::AllIndicatorsScaled() {
  std::lock_guard<std::mutex> guard(lock_);
  return std::none_of(indicators_.begin(), indicators_.end(),
                      [](const auto& entry) { return entry.second->AxisKind() == 0; });
}

void ChartArea::ClearIndicatorLines() {
  std::lock_guard<std::mutex> guard(lock_);
  // Option-value groups keep their lines because their points come through SetGreeks, not through
  // the results that refill the others.
  for (auto& entry : indicators_)
    if (CIndicatorGroup* group = entry.second->AsGroup(); group && !group->isGreeksGroup) group->Clear();
}

// A result whose key has left the pane is dropped without effect, so results may arrive after an
// indicator was removed.
void ChartArea::SetIndicatorResult(int key, const korvane::IndexResults* results, bool shortDecimals) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = indicators_.find(key);
  if (found == indicators_.end()) return;
  CIndicatorGroup* group = found->second->AsGroup();
  if (!group || group->isGreeksGroup) return;
  group->SetResult(results, PricePrecision(), paletteCounter, shortDecimals);
  group->SetValueAxes(mainAxis, secondAxis);
}

void ChartArea::SetGreeks(int key, const korvane::SeriesItem* points, int count) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = indicators_.find(key);
  if (found == indicators_.end()) return;
  if (CIndicatorGroup* group = found->second->AsGroup()) group->SetFirstSeriesData(points, count);
}

// ---- The parameter dialog -----------------------------------------------------------------

void ChartArea::OpenParamDialog() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  if (!owner_ || !panels) return;
  paramDialog = panels->CreateModifyParam(owner_->GetOwnerForm());
  if (!paramDialog) return;
  CIndicatorGroup* group = nullptr;
  {
    // The lock covers the lookup alone. OnParamApply and OnParamEdit take the same non-recursive
    // mutex, so holding it through ShowModal would block them.
    std::lock_guard<std::mutex> guard(lock_);
    if (!indicators_.empty()) group = indicators_.begin()->second->AsGroup();
  }
  if (!group) {
    paramDialog = nullptr;
    return;
  }
  paramDialogOpen = true;
  // Text 102 comes from the language file: a format filled only where its
  // conversion takes the name.
  paramDialog->SetTitle(FormatLangText(102, {group->name.substr(0, 50).c_str()}).c_str());
  paramDialog->SetApplyCallback(this, &ChartArea::OnParamApply);
  paramDialog->SetEditCallback(this, &ChartArea::OnParamEdit);
  korvane::IndicatorParamSet record{};
  if (BuildParamRecord(*group, record)) paramDialog->SetParams(&record);
  // Returns once the dialog is closed; clearing `paramDialog` afterwards makes later
  // FillParamDialog calls do nothing.
  paramDialog->ShowModal();
  paramDialogOpen = false;
  paramDialog = nullptr;
}

void ChartArea::FillParamDialog(CIndicatorGroup* group) {
  if (!group || !paramDialog) return;
  korvane::IndicatorParamSet record{};
  if (BuildParamRecord(*group, record)) paramDialog->SetParams(&record);
}

// `context` is the pane that OpenParamDialog registered. The values go into the first group under
// the lock, while the store and the owner are called after its release, so that a call back into
// this pane can take the lock again.
void ChartArea::OnParamApply(void* context, korvane::IModifyParam* dialog) {
  auto* pane = static_cast<ChartArea*>(context);
  if (!pane || !dialog) return;
  int key = -1;
  std::wstring name;
  IndicatorParamList stored;
  korvane::IndicatorParamSet block{};
  {
    std::lock_guard<std::mutex> guard(pane->lock_);
    if (pane->indicators_.empty()) return;
    key = pane->indicators_.begin()->first;
    CIndicatorGroup* group = pane->indicators_.begin()->second->AsGroup();
    if (!group) return;
    korvane::IndicatorParamSet record{};
    dialog->GetParams(&record);
    // Limits the dialog's count to the six slots of `params`; slots from `taken` upwards keep
    // their former values.
    const int taken = std::clamp(static_cast<int>(record.Count), 0, 6);
    for (int i = 0; i < taken; ++i) group->params[i] = record.Params[i].Value;
    name = group->name;
    // What is stored and applied follows the group's own count, not the dialog's. If the dialog
    // returns 4 values and the group has 3, four slots are overwritten but three go to the store
    // and the owner.
    const int own = std::clamp(group->paramCount, 0, 6);
    block.Count = own;
    for (int i = 0; i < own; ++i) {
      korvane::IndicatorParam entry{};
      entry.Value = group->params[i];
      stored.push_back(entry);
      block.Params[i] = entry;
    }
  }
  IndicatorParamStore::Instance().SetParams(name, stored);
  if (KLineControl* owner = pane->owner_) owner->ApplyIndicatorParams(key, block);
}

// A zero flag is ignored. The name is copied under the lock, since the group belongs to the map.
void ChartArea::OnParamEdit(void* context, int flag) {
  auto* pane = static_cast<ChartArea*>(context);
  if (!pane || !flag || !pane->owner_) return;
  std::wstring name;
  {
    std::lock_guard<std::mutex> guard(pane->lock_);
    if (pane->indicators_.empty()) return;
    if (CIndicatorGroup* group = pane->indicators_.begin()->second->AsGroup()) name = group->name;
  }
  // The name stays empty when the first entry is not a group; the editor is then not started.
  if (!name.empty()) pane->owner_->LaunchEditor(name.c_str());
}

}  // namespace quoteboard
