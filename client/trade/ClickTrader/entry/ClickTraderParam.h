// The object other plug-ins receive as IClickTraderParam: one per
// CreatePluginApi call, holding nothing; every operation acts on the
// dispatcher.
#pragma once
#include "korvane/ClickTraderApi.h"

namespace clicktrader {

class TClickTraderParam final : public korvane::IClickTraderParam {
 public:
  VLCtrl* CreatePriceSeekPage(int flag) override;
  bool AddSettingsPage(char* name, VLCtrl* page) override;
  bool SetOrderParam(korvane::TOrderParamEntry entry) override;
  bool RemoveOrderParam(int key, const wchar_t* text) override;
  bool AddPanel(const char* name, korvane::IClickTraderPanel* panel) override;
  void InsertOrder(const void* request437) override;
  void ToggleOrderWindow() override;
  void OpenComboBuilder(const void* row457) override;
};

}  // namespace clicktrader
