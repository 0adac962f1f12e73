// The stock lock dialog of a stock-option series: a quantity of the
// underlying and the Lock and Unlock buttons; the option panel sends the
// order. Modal on the main form; it deletes itself once closed, so one is
// made for each press of the panel's button. UI thread.
#pragma once
#include <string>

#include "BaseDlg.h"
#include "CFStaticCtrl.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

inline constexpr int kStockLockWidth = 200, kStockLockHeight = 170;
// One ETF option covers 10,000 shares: the edit takes far more than 100.
inline constexpr int kStockLockMaxQty = 99999999;

class CStockLock : public BaseDlg, public VCCallback {
 public:
  explicit CStockLock(VLForm* owner);
  ~CStockLock() override;

  void SetStockText(const std::wstring& text);
  // Lock or Unlock: hidden, the panel's order of the typed quantity, closed.
  void OnButtonClick(VCBaseCtrl* sender);

  // The dialog whose modal run is going on now; null when none.
  static CStockLock* Running();

  struct Controls {
    CFStaticCtrl* stock = nullptr;
    CFStaticCtrl* qtyLabel = nullptr;
    VCSpinEdit* qty = nullptr;
    VCButton* lock = nullptr;
    VCButton* unlock = nullptr;
  };
  const Controls& Ui() const { return ui_; }

 private:
  void OnButton(void* sender, unsigned short keys, int x, int y);

  Controls ui_;
};

}  // namespace autoorder
