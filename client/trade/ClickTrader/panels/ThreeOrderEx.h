// ThreeOrderEx: the three-button panel with a title band and a second row
// for the special order kinds (shadow, iceberg, market stop, limit stop,
// swap). The click-order window switches its kind from its page tree; the
// self-defined order window keeps it plain.
#pragma once
#include <string>

#include "ThreeBtnOrder.h"

namespace korvane::kit {
class TNumberEdit;
}

namespace clicktrader {

class ThreeOrderEx : public ThreeBtnOrder {
 public:
  // The title band is drawn only for panel ids 0 and 5.
  explicit ThreeOrderEx(int panelId);
  ~ThreeOrderEx() override;

  // Kinds: 0 plain, 1 shadow, 2 iceberg, 3 market stop, 4 limit stop, 5 swap.
  void SetKind(int kind, const std::wstring& nodeText) override;
  // The kind whose node text this is ("SelfDefine" 116, 131, 130, 133, 132,
  // 136); -1 for none.
  static int KindOfNodeText(const std::wstring& text);
  int Kind() const { return orderKind; }

  void ApplyTheme() override;
  void Layout() override;

  // The parts tests and the host reach.
  korvane::kit::TLabel* KindCaption() const { return kindCaption_; }
  korvane::kit::TLabel* TriggerCaption() const { return triggerCaption_; }
  korvane::kit::TNumberEdit* FirstQuantity() const { return firstQty_; }
  korvane::kit::TNumberEdit* SecondQuantity() const { return secondQty_; }
  korvane::kit::TSpinEdit* TriggerSpin() const { return triggerSpin_; }
  korvane::kit::TFractEdit* TriggerFraction() const { return triggerFract_; }
  int PriceGridTop() const { return priceGridTop_; }
  int ButtonRowTop() const { return buttonRowTop_; }
  int BandHeight() const { return bandHeight_; }
  D2D_RECT_F TitleBand() const { return band_; }
  // The kind's title the band shows (the node text; empty at kind 0).
  const std::wstring& KindTitle() const { return kindTitle_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void LayoutControls(float x, float y, float width, float height) override;
  void LayoutButtonAreas(float y) override;
  void FillKindFields(korvane::TOrderInsertReq& request) override;

 private:
  // A stock contract at the market price type on a plain order: the trigger
  // row of its protection price under the price row.
  bool StockRowShown() const;
  bool TallRow() const;
  // How far the rows from the order buttons down move for the second row.
  float RowsDrop() const;
  void LayoutSecondRow();
  // The last price into the main price box (kind 3) or the trigger box.
  void PrefillPrice(bool trigger);
  void OnTriggerFocus(void* sender);
  static void OnTriggerStep(void* owner, korvane::kit::TSpinEdit* spin, int zero, int delta);

  int secondRow_ = 35;
  D2D_RECT_F band_{};
  std::wstring kindTitle_;
  korvane::kit::TLabel* kindCaption_ = nullptr;
  korvane::kit::TLabel* triggerCaption_ = nullptr;
  korvane::kit::TLabel* firstQtyCaption_ = nullptr;
  korvane::kit::TNumberEdit* firstQty_ = nullptr;
  korvane::kit::TLabel* secondQtyCaption_ = nullptr;
  korvane::kit::TNumberEdit* secondQty_ = nullptr;
  korvane::kit::TSpinEdit* triggerSpin_ = nullptr;
  korvane::kit::TFractEdit* triggerFract_ = nullptr;
};

}  // namespace clicktrader
