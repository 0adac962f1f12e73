// TModifyPassword: the dialog in which the user changes a trade account's
// password. Mode 0 (the main window's menu) sends a change request for a
// logged-in account and logs the account out after a trade-password change;
// mode 1 (made by the login window, opened by the login flow when a login
// must change its password) sends the new password with a repeated login
// of kind 'Y'. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Modal.h"
#include "korvane/PipeRecords.h"

class VCPanel;

namespace logindesk {

class TButton;
class TComBox;
class TEdit;

class TModifyPassword final : public TModal {
 public:
  explicit TModifyPassword(int mode);
  ~TModifyPassword() override;

  // Builds the 360 x 258 dialog on the owner (the main form when null) and
  // makes it LoginLogic's password dialog.
  bool Build(const wchar_t* title, VLForm* owner);
  // Fills the account box and shows the dialog: show kind 0 modal, 1 not.
  // Mode 1: 0 (nothing shown) when no listed account must change its
  // password.
  int Open(int showKind);
  void OnConfirm();
  void OnSecondButton();
  // The trade link's answer to a change: an error record (its UTF-8 text
  // at 68) or none for success, and the login it was for.
  void OnAnswer(const std::uint8_t* errorRecord, const korvane::TLoginInfo& login);
  void Close() override;

  int Mode() const { return mode_; }
  const std::wstring& Message() const { return message_; }
  bool IntroShown() const;
  // The logins the account box offers (copies, found again by user and sign).
  const std::vector<korvane::TLoginInfo>& Logins() const { return logins_; }
  bool Shown(int edit) const { return shown_[edit]; }
  D2D_RECT_F EyeRect(int edit) const;

  TComBox* TypeBox = nullptr;
  TComBox* AccountBox = nullptr;
  TEdit* Edits[3] = {};  // old, new, repeat
  TButton* ConfirmButton = nullptr;
  TButton* SecondButton = nullptr;
  TButton* IntroConfirm = nullptr;
  TButton* IntroSecond = nullptr;

  void OnCtrlNotify(int event, void* sender, std::int64_t value) override;
  void OnUserMsg(unsigned int id, uint64_t wParam, uint64_t lParam) override;

 protected:
  void OnCreate(VCBaseCtrl* content) override;
  void OnPaintContent(TPainter& painter, float width, float height) override;
  void OnMouseUp(void* sender, unsigned short keys, int x, int y) override;

 private:
  void Fill();
  void Layout();
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void OnIntroDrawn(void* sender, void* renderTarget);
  const korvane::TLoginInfo* ChosenLogin() const;
  bool TypeIsSecond() const;  // the type box is shown and shows text 42
  void Fail(int text, int focus);

  int mode_;
  std::vector<korvane::TLoginInfo> logins_;
  bool shown_[3] = {};
  VCPanel* intro_ = nullptr;
  std::wstring message_;
};

// The main window's menu command: a mode-0 dialog, modal.
bool RunChangePasswordDialog();

}  // namespace logindesk
