// The conditional order page: the line-order part of configuration block 4
// (price mode and tick offset, default quantity, automatic stop-loss), sent
// at every change from the settings block's copy, so fields other pages
// changed meanwhile survive.
#pragma once
#include "PageKit.h"

namespace clicktrader {

class TConditionSheet : public VCBaseCtrl, public TBaseOrder, public korvane::kit::baseproc {
 public:
  TConditionSheet();

  void Load();
  // Sends block 4 while a change is pending; true when nothing is left.
  bool Save(bool quiet = false);
  void ApplySkin();
  bool Dirty() const { return dirty_; }

  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  VLCtrl* GetCtrl() override { return this; }

  korvane::kit::TCheck* defaultQty = nullptr;  // bUseDefaultQty
  korvane::kit::TCheck* autoStop = nullptr;    // bDrawLineAutoStopLoss
  korvane::kit::TLabel* modeLabel = nullptr;
  korvane::kit::TComBox* mode = nullptr;       // iDrawLineSendPrcType
  korvane::kit::TNumberEdit* ticks = nullptr;  // iDrawLineOverPoint
  // Built without a place; bLongTimeType is written back as read.
  korvane::kit::TLabel* longTimeLabel = nullptr;
  korvane::kit::TComBox* longTime = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  static void OnTicksChanged(void* owner, korvane::kit::TEdit* edit, int code);
  void Changed();
  bool dirty_ = false;
};

}  // namespace clicktrader
