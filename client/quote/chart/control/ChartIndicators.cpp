// The chart control's indicator operations: groups placed in panes under
// keys from one plug-in-wide counter, their computation through the
// facade's IndicatorHub objects, option values fed to the Greeks groups,
// removal, rebuilding and the parameter changes of the pane's dialog. UI
// thread.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "IndicatorSeries.h"
#include "KLineControl.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/IndicatorHubApi.h"

namespace quoteboard {
namespace {

// Indicator keys, one counter for every chart of the plug-in.
std::atomic<int> g_nextIndicatorKey{0};

// The option value of a minute point an option-value indicator draws.
double GreekOf(const korvane::TTimeLinePoint& p, const std::wstring& name) {
  if (name == L"TheoryPrice") return p.OptionValue;
  if (name == L"IV") return p.ImpliedVolatility;
  if (name == L"Delta") return p.Delta;
  if (name == L"Gamma") return p.Sensitivities[0];
  if (name == L"Vega") return p.Sensitivities[1];
  if (name == L"Theta") return p.Sensitivities[2];
  if (name == L"Rho") return p.Sensitivities[3];
  return 0;
}

}  // namespace

int KLineControl::AddIndicatorSeries(const std::wstring& name, int count, const float* params, int pane) {
  const int key = g_nextIndicatorKey.fetch_add(1);
  if (ChartArea* area = Area(pane)) area->AddIndicatorByName(key, name, count, params);
  return key;
}

void KLineControl::RecalcIndicators(bool mode, const korvane::CltHisQuoteData* bars, int count) {
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  if (!pChart_ || !hub) return;
  for (auto& pane : vArea_) pane->paletteCounter = 0;
  const bool timeSharing = axis_.kind == 'D';
  const bool tick = axis_.kind == 'T';
  char barKind = AxisPeriodKind();
  if (tick)
    barKind = 'T';
  else if (timeSharing)
    barKind = 'R';
  else if (barKind == 'T')
    barKind = 'S';
  const int period = AxisPeriodValue();
  // A copy: computing may not change the facade's map, but the panes'
  // results go by key whatever happens to it.
  const std::map<int, korvane::IIndexObject*> objects = pChart_->indicators();
  for (const auto& [key, object] : objects) {
    korvane::IIndexInfo* info = object->GetInfo();
    if (!info) continue;
    const bool main = info->IsMain();
    if ((timeSharing && main) || info->GetType() == 7) continue;
    if (timeSharing && axis_.lastBar != 0) count = std::min(count, axis_.lastBar + 1);
    object->SetBars(bars, count, tick);
    object->SetPeriod(barKind, period);
    hub->SetCurrentObject(object);
    if (mode)
      hub->CalculateNew();
    else
      hub->Calculate();
    const korvane::IndexResults* results = object->GetResults();
    for (auto& pane : vArea_) pane->SetIndicatorResult(key, results, main);
  }
  ApplyReverse();
}

void KLineControl::FeedOptionGreeks(const korvane::TTimeLinePoint* records, int recordCount,
                                    const korvane::CltHisQuoteData* bars, int barCount) {
  if (!pChart_ || barCount <= 0 || !bars) return;
  for (const auto& [key, object] : pChart_->indicators()) {
    korvane::IIndexInfo* info = object->GetInfo();
    // Only the option indicators of an option contract: the minute values
    // of any other contract hold no option values.
    if (!info || info->GetType() != 7 || !pChart_->IsOptionIndicator(key)) continue;
    const std::wstring name = IndicatorInfoName(info);
    std::vector<korvane::SeriesItem> points(static_cast<std::size_t>(barCount));
    for (int b = 0; b < barCount; ++b) {
      // The newest record not later than the bar.
      for (int r = recordCount - 1; r >= 0 && records; --r) {
        if (records[r].DateTimeStamp > bars[b].DateTimeStamp) continue;
        korvane::SeriesItem& p = points[static_cast<std::size_t>(b)];
        p.Reserved0 = static_cast<std::int32_t>(records[r].Index);
        p.Value = GreekOf(records[r], name);
        break;
      }
    }
    for (auto& pane : vArea_) pane->SetGreeks(key, points.data(), barCount);
  }
}

void KLineControl::ClearOptionValues(int key) {
  for (auto& pane : vArea_) pane->SetGreeks(key, nullptr, 0);
  RedrawLater();
}

void KLineControl::RemoveIndicatorEverywhere(int key) {
  for (auto& pane : vArea_) {
    pane->RemoveIndicator(key);
    RedrawLater();
  }
}

void KLineControl::RemoveAllIndicators() {
  for (std::size_t i = 0; i < vArea_.size(); ++i) {
    std::vector<int> keys;
    vArea_[i]->CollectIndicatorKeys(keys);
    for (int key : keys) {
      RemoveIndicatorEverywhere(key);
      if (pChart_) pChart_->RemoveIndicator(key);
    }
  }
}

void KLineControl::ApplyHisTLineIndex() {
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  if (!bHisTLine_ || bQuant_ || !pChart_ || !hub || pChart_->GetStrategyId() != 0) return;
  RemoveAllIndicators();
  // The name is plug-in-wide and read with the drawing file; the file is not
  // read again here, as that would put the stored shapes over the ones drawn
  // since.
  korvane::IIndexInfo* info = hub->FindIndex(Charts().hisTLineIndex.c_str());
  if (!info) return;
  const int pane = pChart_->ResolveIndicatorPane(-1, info->IsMain());
  if (pane >= 0) pChart_->AddIndicator(pane, info, true);
}

void KLineControl::RebuildIndicators() {
  if (!pChart_) return;
  for (std::size_t i = 0; i < vArea_.size(); ++i) {
    std::vector<int> keys;
    vArea_[i]->CollectIndicatorKeys(keys);
    for (int key : keys) {
      CIndicatorGroup* group = vArea_[i]->FindIndicator(key);
      if (!group) continue;
      const std::wstring name = group->name;
      const int count = group->paramCount;
      float params[6];
      std::memcpy(params, group->params, sizeof params);
      RemoveIndicatorEverywhere(key);
      pChart_->RemoveIndicator(key);
      pChart_->AddIndicatorWithParams(static_cast<int>(i), name.c_str(), count, params, false);
    }
  }
  pChart_->RecalcIndicators(false);
  RedrawLater();
  SetFocus();
}

void KLineControl::AddIndicatorByName(const wchar_t* name) {
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  korvane::IIndexInfo* info = hub && name ? hub->FindIndex(name) : nullptr;
  if (!info || !pChart_) return;
  if (info->IsMain()) {
    if (ChartArea* main = Area(0)) {
      std::vector<int> keys;
      main->CollectIndicatorKeys(keys);
      for (int key : keys) {
        RemoveIndicatorEverywhere(key);
        pChart_->RemoveIndicator(key);
      }
    }
    pChart_->AddIndicator(0, info, true);
  } else {
    if (AreaCount() < 2) return;
    std::vector<int> keys;
    vArea_[1]->CollectIndicatorKeys(keys);
    if (!keys.empty()) {
      RemoveIndicatorEverywhere(keys.front());
      pChart_->RemoveIndicator(keys.front());
    }
    pChart_->AddIndicator(1, info, true);
  }
  RedrawLater();
  SetFocus();
}

void KLineControl::UpdateIndicatorParams(int key, const korvane::IndicatorParamSet& block) {
  if (pChart_) pChart_->SetIndicatorParams(key, block);
}

bool KLineControl::ReloadIfNeeded() { return pChart_ && pChart_->ReloadData(); }

void KLineControl::ApplyIndicatorParams(int key, const korvane::IndicatorParamSet& block) {
  UpdateIndicatorParams(key, block);
  ReloadIfNeeded();
  // The bars held now are computed at once; reloaded ones recompute again
  // when they arrive.
  if (pChart_) pChart_->RecalcIndicators(false);
  RedrawLater();
}

void KLineControl::RemoveAreaIndicators() {
  ChartArea* pane = Area(layout_.nSelectedArea);
  if (!pane) return;
  std::vector<int> keys;
  pane->CollectIndicatorKeys(keys);
  for (int key : keys) {
    RemoveIndicatorEverywhere(key);
    if (pChart_) pChart_->RemoveIndicator(key);
  }
  RedrawLater();
  SetFocus();
}

void KLineControl::RefreshDrawings(bool rebuild) {
  LoadShapes();
  if (rebuild) RebuildIndicators();
  RedrawLater();
}

bool KLineControl::SeriesBarColour(int index, std::uint32_t* colour) const {
  const ChartArea* main = Area(0);
  const CIndicatorSeries* line = main ? main->ColourSeries() : nullptr;
  if (!line || !colour || index < 0 || index >= line->GetCount()) return false;
  const korvane::SeriesItem& item = line->GetAt(static_cast<unsigned>(index));
  if (item.Value != item.Value) return false;  // NaN: no colour at this bar
  std::int32_t c;
  std::memcpy(&c, reinterpret_cast<const std::uint8_t*>(&item) + 12, 4);
  *colour = static_cast<std::uint32_t>(c) & 0xFFFFFF;
  return true;
}

}  // namespace quoteboard
