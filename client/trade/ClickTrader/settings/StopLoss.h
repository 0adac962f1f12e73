// The stop-loss page: the global stop-loss and take-profit behaviour
// (configuration block 4, sent on hide or at save-all when changed) and the
// per-commodity rows of configuration list 4, beside TradeViews' list of
// the rows. Its commodity picker offers only commodities closed by cover
// modes 'C' and 'T'.
#pragma once
#include "PageKit.h"
#include "ParamSet.h"

namespace clicktrader {

class TStopLoss : public VCBaseCtrl, public TParamSet, public korvane::kit::baseproc {
 public:
  TStopLoss();

  void ApplySkin();
  void LoadGlobals();
  bool SaveGlobals(bool quiet = false);
  bool Modified() const { return modified_; }
  // Message 1332: a row picked in the list (121 bytes).
  void ShowRow(const void* row);
  void SaveRow();
  void DeleteRow();

  void OpenCommodityPicker() override;
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  VLCtrl* GetCtrl() override { return this; }

  korvane::kit::TCheck* autoStop = nullptr;  // bOpenAutoStopLoss
  korvane::kit::TCheck* lineStop = nullptr;  // bDrawLineStopLossAllPos
  korvane::kit::TLabel* lossLabel = nullptr;
  korvane::kit::TComBox* lossPrice = nullptr;
  korvane::kit::TNumberEdit* lossTicks = nullptr;
  korvane::kit::TLabel* profitLabel = nullptr;
  korvane::kit::TComBox* profitPrice = nullptr;
  korvane::kit::TNumberEdit* profitTicks = nullptr;
  korvane::kit::TLabel* longTimeLabel = nullptr;
  korvane::kit::TComBox* longTime = nullptr;
  korvane::kit::TLabel* trigBaseLabel = nullptr;
  korvane::kit::TComBox* trigBase = nullptr;
  VCPanel* rowPanel = nullptr;
  korvane::kit::TLabel* rowTitle = nullptr;
  korvane::kit::TLabel* commodityLabel = nullptr;
  korvane::kit::TLabel* numberLabels[4] = {};
  korvane::kit::TNumberEdit* numbers[4] = {};  // row offsets 105, 109, 113, 117
  VCButton* deleteButton = nullptr;
  VCButton* saveButton = nullptr;
  TPageView list{this, korvane::kViewStoplossParam};

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  static void OnStopLossEdited(void* owner, korvane::kit::TEdit* edit, int code);
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void OnPanelDrawn(void* sender, void* renderTarget);
  void OnPanelMouseUp(void* sender, unsigned short keys, int x, int y);
  bool modified_ = false;
};

}  // namespace clicktrader
