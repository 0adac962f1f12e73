// The strategy monitor's parameter pane: the funds page and the parameter
// grid of the run settings (panel colours) on the selected strategy's
// stored configuration, and an OK button that writes both back into it.
// Nothing goes to QuantLink: the stored configuration is what the panel
// hands to QuantLink when it next starts the strategy. Without a selected
// strategy the pane shows nothing and saves nothing. The monitor replaces
// the pane whenever the selected strategy changes. UI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "korvane/VornCtrl.h"

namespace quantdesk {

class FundViewCtrl;
class ParamSettingGrid;
class StrategyManager;
struct StrategyEntry;

class ParamModifyCtrl : public VLCtrl, public VCCallback {
 public:
  explicit ParamModifyCtrl(StrategyManager* manager);
  void ApplyColours();
  // The monitor's placement of the three parts in the pane's width.
  void PlaceParts(float paneWidth);
  // The OK button's work.
  void Save();

  FundViewCtrl* Funds() const { return funds_; }
  ParamSettingGrid* Grid() const { return grid_; }
  VCButton* OkButton() const { return ok_; }
  StrategyEntry* Entry() const { return entry_; }

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  void OnOkClick(void* sender, unsigned short keys, int x, int y);
  StrategyManager* manager_;
  // The entry, and what finds it again: a save goes only into the entry
  // that still stands under that partition and name with that id.
  StrategyEntry* entry_ = nullptr;
  std::wstring partition_, name_;
  std::uint32_t id_ = 0;
  FundViewCtrl* funds_;
  ParamSettingGrid* grid_;
  VCButton* ok_;
};

}  // namespace quantdesk
