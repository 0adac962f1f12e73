// The default quantities page: one row of configuration list 1 (a
// commodity and the quantity an order panel proposes for it) saved or
// deleted at a time, beside TradeViews' list of the rows.
#pragma once
#include "PageKit.h"
#include "ParamSet.h"

namespace clicktrader {

class TDefLot : public VCBaseCtrl, public TParamSet {
 public:
  TDefLot();
  void ApplySkin();
  void SaveRow();
  void DeleteRow();

  korvane::kit::TLabel* commodityLabel = nullptr;
  korvane::kit::TLabel* quantityLabel = nullptr;
  korvane::kit::TNumberEdit* quantity = nullptr;
  VCButton* saveButton = nullptr;
  VCButton* deleteButton = nullptr;
  TPageView list{this, korvane::kViewLotParam};

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

 private:
  void OnButton(void* sender, unsigned short keys, int x, int y);
};

}  // namespace clicktrader
