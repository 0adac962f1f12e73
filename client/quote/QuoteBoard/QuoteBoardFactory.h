// The factory other plug-ins fetch as "QuoteBoard": plate classes, the
// skin's colours and the quote controls. Only its interface table; every
// state it touches is plug-in-wide.
#pragma once
#include "korvane/QuoteBoardApi.h"

class TModuleLoaderApi;

namespace quoteboard {

class QuoteBoardFactory final : public korvane::IQuoteBoardFactoryApi {
 public:
  void ReloadPlates() override;
  int GetPlateCount() override;
  void GetPlateIds(std::int32_t* ids, int capacity) override;
  std::uint32_t GetUpColour() override;
  std::uint32_t GetDownColour() override;
  korvane::QGridCtrlApi* CreateGridCtrl() override;
  korvane::QPanelCtrlApi* CreatePanelCtrl() override;
  korvane::QChartCtrlApi* CreateChartCtrl(std::uint8_t quant) override;
  korvane::QOptionStrategyApi* CreateOptionStrategyCtrl() override;
  void ReservedOp() override {}
  void FreeChartCtrl(korvane::QChartCtrlApi* chart) override;
  void* GetSkinColours(void* out486) override;
  bool SetSkinColours(const void* in486) override;
};

// Start-up and end of the plug-in (PluginEntry.cpp).
void StartBoard(TModuleLoaderApi* loader);
void StopBoard();
bool BoardStarted();

}  // namespace quoteboard
