#include "QuoteBoardFactory.h"

#include <cstring>
#include <set>

#include "BoardLog.h"
#include "ChartFacade.h"
#include "OptionStrategyCtrl.h"
#include "PanelControl.h"
#include "PlateManager.h"
#include "QuotationControl.h"
#include "QuoteSkin.h"

namespace quoteboard {
namespace {

// The chart facades given out and not yet freed (UI thread).
std::set<korvane::QChartCtrlApi*>& LiveCharts() {
  static std::set<korvane::QChartCtrlApi*> charts;
  return charts;
}

}  // namespace

void QuoteBoardFactory::ReloadPlates() {
  // Before ClientLink has its data ready there are no plates to load; the
  // load then follows the ready state (PluginEntry.cpp).
  PlateManager& manager = PlateManager::Instance();
  if (manager.dataReady()) manager.LoadPlates();
}

int QuoteBoardFactory::GetPlateCount() { return static_cast<int>(PlateManager::Instance().classes().size()); }

void QuoteBoardFactory::GetPlateIds(std::int32_t* ids, int capacity) {
  if (!ids) return;
  int n = 0;
  for (const auto& entry : PlateManager::Instance().classes()) {
    if (n >= capacity) break;
    ids[n++] = entry.first;
  }
}

std::uint32_t QuoteBoardFactory::GetUpColour() { return QuoteSkinConfig::Instance().Colour(81); }
std::uint32_t QuoteBoardFactory::GetDownColour() { return QuoteSkinConfig::Instance().Colour(82); }

// A new grid facade per call; the frame deletes it as a control.
korvane::QGridCtrlApi* QuoteBoardFactory::CreateGridCtrl() { return new QuotationControl(); }
korvane::QPanelCtrlApi* QuoteBoardFactory::CreatePanelCtrl() { return new PanelControl(); }
// A chart facade per call: kind 0 an ordinary chart, 1 a quant strategy's.
// The caller's window tree ends its control; the facade comes back here.
korvane::QChartCtrlApi* QuoteBoardFactory::CreateChartCtrl(std::uint8_t quant) {
  auto* chart = new QChartControl(quant != 0);
  LiveCharts().insert(chart);
  return chart;
}
korvane::QOptionStrategyApi* QuoteBoardFactory::CreateOptionStrategyCtrl() {
  return CreateOptionStrategyPanel();
}
void QuoteBoardFactory::FreeChartCtrl(korvane::QChartCtrlApi* chart) {
  if (!chart) return;
  // Only a facade this factory gave out and that is not freed yet.
  if (LiveCharts().erase(chart) == 0) {
    Log("FreeChartCtrl: not a live chart of this factory; ignored");
    return;
  }
  delete static_cast<QChartControl*>(chart);
}

void* QuoteBoardFactory::GetSkinColours(void* out) {
  if (!out) return out;
  QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  std::memcpy(out, &skin.dark(), sizeof(korvane::QuoteColourSet));
  std::memcpy(static_cast<char*>(out) + sizeof(korvane::QuoteColourSet), &skin.light(), sizeof(korvane::QuoteColourSet));
  return out;
}

bool QuoteBoardFactory::SetSkinColours(const void* in) {
  if (!in) return false;
  QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  std::memcpy(&skin.dark(), in, sizeof(korvane::QuoteColourSet));
  std::memcpy(&skin.light(), static_cast<const char*>(in) + sizeof(korvane::QuoteColourSet),
              sizeof(korvane::QuoteColourSet));
  skin.ApplyActive();
  return skin.Save();
}

}  // namespace quoteboard
