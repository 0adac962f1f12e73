/*
 * Asks for package names and passes them to the shared pip run, or shows why they were refused.
 * InitCtrls builds the controls; a click on the install button then runs Install, and the dialog
 * ends with 0 if that succeeds. Cancel and the Escape key on either button end it with 1.
 */
#include "PipInstallDlg.h"

#include "DialogParts.h"
#include "Globals.h"
#include "PipRun.h"
#include "QuantPalette.h"
#include "StrategyManager.h"
#include "korvane/FuncPanelsApi.h"

namespace quantdesk {

namespace {
constexpr unsigned kPackageTextChars = 100;
}  // namespace

void ShowQuantNotice(VLForm* owner, const std::wstring& text) {
  korvane::IFuncFactory* funcs = Globals().funcPanels;
  korvane::IMessageBox* box = funcs ? funcs->GetMessageBox() : nullptr;
  if (!box) {
    LogLine("QuantDesk: no message box for a notice");
    return;
  }
  const std::wstring caption = QuantText(139);
  box->Show(owner, text.c_str(), caption.c_str(), nullptr, korvane::kBoxOk, nullptr, 0);
}

PipInstallDlg::PipInstallDlg(VLForm* owner) : BaseDlg(owner) {
  width = 210;
  height = 145;
  if (TitleBar()) TitleBar()->icon = 0xE604;
  if (TitleBar()) TitleBar()->SetTitle(QuantText(284).substr(0, 20).c_str());
}

void PipInstallDlg::InitCtrls() {
  // With a width of 210 the edit spans 20 to 190, Install 20 to 90 and Cancel 120 to 190, so both
  // sides keep a margin of 20.
  const float W = float(width), H = float(height);
  edit_ = new QEditCtrl();
  install_ = new VCButton();
  cancel_ = new VCButton();
  VLCtrl* root = TitleBar();
  root->AddChild(edit_);
  edit_->SetPos(20, 50);
  edit_->SetSize(W - 40, 25);
  edit_->SetPlaceholder(QuantText(285).substr(0, 29).c_str());
  SetQEditColours(edit_, true);
  edit_->SetTabStop(1);
  for (VCButton* b : {install_, cancel_}) {
    root->AddChild(b);
    b->SetSize(70, 25);
    b->SetOnKeyDown(this, static_cast<VCOnKeyDown>(&PipInstallDlg::OnButtonKey));
  }
  install_->SetPos(20, H - 50);
  cancel_->SetPos(W - 90, H - 50);
  StyleDialogButton(install_, QuantText(286).c_str());
  StyleDialogButton(cancel_, QuantText(63).c_str());
  install_->SetOnClick(this, static_cast<VCOnMouse>(&PipInstallDlg::OnInstallClick));
  cancel_->SetOnClick(this, static_cast<VCOnMouse>(&PipInstallDlg::OnCancelClick));
  install_->SetFocus();
}

bool PipInstallDlg::Install() {
  // The edit does not exist until InitCtrls has run.
  if (!edit_) return false;
  wchar_t buf[kPackageTextChars + 1] = {};
  edit_->GetText(buf, kPackageTextChars + 1);
  const std::wstring text = buf;
  // A refusal is the number of the text to show, and 0 means started. Text 290 stands for an edit
  // with nothing but spaces or tabs, which never reaches pip.
  int refusal = 290;
  if (text.find_first_not_of(L" \t") != std::wstring::npos) {
    PipRun* pip = Globals().pip;
    if (!pip) {
      LogLine("QuantDesk: no package install in this process");
      return false;
    }
    refusal = pip->Install(text);
  }
  if (refusal == 0) return true;
  ShowQuantNotice(this, QuantText(refusal));
  return false;
}

void PipInstallDlg::OnInstallClick(void*, unsigned short, int, int) {
  if (Install()) EndDialog(0);
}

void PipInstallDlg::OnCancelClick(void*, unsigned short, int, int) { EndDialog(1); }

void PipInstallDlg::OnButtonKey(void*, unsigned char& vkey, unsigned int&) {
  if (vkey == 27) EndDialog(1);  // Enter clicks the focused button itself
}

}  // namespace quantdesk
