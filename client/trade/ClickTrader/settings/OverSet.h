// The over-price page: the base price of over-pricing (offset 86 of
// configuration block 4, sent at every hide) and the per-commodity rows of
// configuration list 2 (ticks added to a buy, taken off a sell), saved and
// deleted one at a time beside TradeViews' list of the rows.
#pragma once
#include "PageKit.h"
#include "ParamSet.h"

namespace clicktrader {

class TOverSet : public VCBaseCtrl, public TParamSet {
 public:
  TOverSet();
  void ApplySkin();
  // Message 1333: a row picked in the list (109 bytes).
  void ShowRow(const void* row);
  void SaveRow();
  void DeleteRow();
  // Offset 86 from the drop-down, changed or not.
  bool SaveBaseType(bool quiet = false);

  korvane::kit::TLabel* title = nullptr;
  korvane::kit::TComBox* baseType = nullptr;
  korvane::kit::TLabel* rowTitle = nullptr;
  korvane::kit::TLabel* commodityLabel = nullptr;
  korvane::kit::TLabel* buyLabel = nullptr;
  korvane::kit::TNumberEdit* buy = nullptr;
  korvane::kit::TLabel* sellLabel = nullptr;
  korvane::kit::TNumberEdit* sell = nullptr;
  VCButton* deleteButton = nullptr;
  VCButton* saveButton = nullptr;
  TPageView list{this, korvane::kViewOverpriceParam};

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  void OnButton(void* sender, unsigned short keys, int x, int y);
};

}  // namespace clicktrader
