// The package install dialog: one edit for package names and the Install
// and Cancel buttons. Install hands the text to the plug-in's pip run
// (Globals().pip) and closes when the install has started; a refusal (no
// text, a word that is no package, an index that is not https, an install
// still running) is shown in FuncPanels' message box and the dialog stays
// open. UI thread only.
#pragma once
#include <string>

#include "BaseDlg.h"
#include "DialogCtrls.h"
#include "korvane/VornCtrl.h"

namespace quantdesk {

// FuncPanels' message box over the owner with caption text 139 (nothing
// without FuncPanels).
void ShowQuantNotice(VLForm* owner, const std::wstring& text);

class PipInstallDlg final : public BaseDlg, public VCCallback {
 public:
  explicit PipInstallDlg(VLForm* owner);

  QEditCtrl* Edit() const { return edit_; }
  VCButton* InstallButton() const { return install_; }
  VCButton* CancelButton() const { return cancel_; }
  // The install step: true when pip started (the dialog then closes).
  bool Install();

 protected:
  void InitCtrls() override;

 private:
  void OnInstallClick(void* sender, unsigned short keys, int x, int y);
  void OnCancelClick(void* sender, unsigned short keys, int x, int y);
  void OnButtonKey(void* sender, unsigned char& vkey, unsigned int& flags);

  // Made by InitCtrls.
  QEditCtrl* edit_ = nullptr;
  VCButton* cancel_ = nullptr;
  VCButton* install_ = nullptr;
};

}  // namespace quantdesk
