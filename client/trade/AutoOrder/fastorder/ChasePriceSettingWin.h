// The chase-price settings in a modal dialog of AutoOrder's own: it hosts a
// new page of ClickTrader's (the settings and their storage are
// ClickTrader's) at (2, 30), 746 x 318, and hides it when it closes.
// Without ClickTrader, or when it gives no page, the dialog opens empty
// and says so once in the log. Deletes itself when closed. UI thread only.
#pragma once
#include "BaseDlg.h"

class VLCtrl;

namespace autoorder {

class ChasePriceSettingWin : public BaseDlg {
 public:
  explicit ChasePriceSettingWin(VLForm* owner);
  ~ChasePriceSettingWin() override;

  // Takes a new page from ClickTrader and runs the dialog; its result.
  int ShowDlg();
  VLCtrl* Page() const { return page_; }
  void SetGoneFlag(bool* gone) { gone_ = gone; }

 private:
  VLCtrl* page_ = nullptr;
  bool* gone_ = nullptr;
};

}  // namespace autoorder
