/*
 * Wraps a settings page made by ClickTrader in a themed dialog. ShowDlg fetches and places the
 * page before it enters the base class's modal run, since nothing after that call could still add
 * it in time.
 */
#include "ChasePriceSettingWin.h"

#include "Globals.h"
#include "Log.h"
#include "ThemeColors.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/VornLib.h"

namespace autoorder {

ChasePriceSettingWin::ChasePriceSettingWin(VLForm* owner) : BaseDlg(owner, true) {
  const D3DCOLORVALUE page = ThemeColors::Color(6);
  SetInlineBgColor(page);
  titleCtrl_->SetBgColor(page);
}

// The flag belongs to the caller and must outlive the dialog; it is how the caller learns that
// this object is gone.
ChasePriceSettingWin::~ChasePriceSettingWin() {
  if (page_ != nullptr) page_->Hide();
  if (gone_ != nullptr) *gone_ = true;
}

int ChasePriceSettingWin::ShowDlg() {
  korvane::IClickTraderParam* clickTrader = GetServices().clickTrader;
  page_ = clickTrader != nullptr ? clickTrader->CreatePriceSeekPage(0) : nullptr;
  if (page_ != nullptr) {
    page_->SetPos(2, 30);
    page_->SetSize(746, 318);
    page_->Show();
    titleCtrl_->AddChild(page_);
  } else {
    AutoOrderLog().Once("chase-price page", clickTrader == nullptr ? ": ClickTrader is not there; the dialog is empty"
                                                                   : ": ClickTrader gave no page; the dialog is empty");
  }
  return BaseDlg::ShowDlg();
}

}  // namespace autoorder
