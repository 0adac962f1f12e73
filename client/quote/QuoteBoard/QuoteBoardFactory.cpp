#include "QuoteBoardFactory.h"

#include <cstring>

#include "BoardLog.h"
#include "OptionStrategyCtrl.h"
#include "PlateManager.h"
#include "QuoteSkin.h"

namespace quoteboard {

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

// The controls come with the quote grids, the quote panel, the charts and
// the option-strategy panel; until each is built its create operation logs
// once and answers null, which every caller checks.
korvane::QGridCtrlApi* QuoteBoardFactory::CreateGridCtrl() {
  LogOnce("create-grid", "CreateGridCtrl: the quote grid is not built yet");
  return nullptr;
}
korvane::QPanelCtrlApi* QuoteBoardFactory::CreatePanelCtrl() {
  LogOnce("create-panel", "CreatePanelCtrl: the quote panel is not built yet");
  return nullptr;
}
korvane::QChartCtrlApi* QuoteBoardFactory::CreateChartCtrl(std::uint8_t) {
  LogOnce("create-chart", "CreateChartCtrl: the chart is not built yet");
  return nullptr;
}
korvane::QOptionStrategyApi* QuoteBoardFactory::CreateOptionStrategyCtrl() {
  return CreateOptionStrategyPanel();
}
void QuoteBoardFactory::FreeChartCtrl(korvane::QChartCtrlApi* chart) {
  if (chart) LogOnce("free-chart", "FreeChartCtrl: no chart facade can exist yet");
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
