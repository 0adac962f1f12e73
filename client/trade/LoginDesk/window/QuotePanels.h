// Two panels of the login window beside the trade ones. TAuthentPanel is
// the quote kind's panel: the quote authentication account, its remember
// flag, log in and out. QRCodePanel shows the QR codes the trade server
// sends for one account and answers the server's second QR request. UI
// thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "BaseProc.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCTextPanel.h"

namespace platform::gfx {
class Bitmap;
}

namespace logindesk {

struct TLoginAccount;
class TButton;
class TCheck;
class TComBox;
class TEdit;
class TNumberEdit;

class TAuthentPanel final : public VCPanel, public VCCallback, public korvane::kit::baseproc {
 public:
  TAuthentPanel();
  // The quote kind's panel saves the edits and hands the stored account to
  // the quote state (a trade window's unused panel leaves both alone).
  ~TAuthentPanel() override;

  // The edits into the quote store (a field whose GBK form does not fit
  // keeps its old value), the remember flag, and the quote file.
  void SaveFields();
  // The quote state's status text becomes the message line.
  void ShowStatus();
  // Logs in, or out while authenticated.
  void Login();
  // The quote login's state changed (window event 1043).
  void OnStateNotice();
  // The focus into the first empty edit.
  void OnShown();
  const std::wstring& Message() const { return message_; }
  virtual void BindEvents();

  TEdit* UserEdit = nullptr;
  TEdit* PasswordEdit = nullptr;
  TButton* LoginButton = nullptr;
  TCheck* RememberCheck = nullptr;
  TButton* StoreLink = nullptr;
  bool Used = false;  // the window is of the quote kind

  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  void OnClick(void* sender, unsigned short keys, int x, int y);
  std::wstring message_;
};

// The QR symbol of a text as a picture: `moduleSize` pixels per module,
// black on white; null when the text is empty or cannot be encoded.
std::unique_ptr<platform::gfx::Bitmap> MakeQrPicture(const std::string& text, int moduleSize);

class QRCodePanel final : public VCPanel, public VCCallback, public korvane::kit::baseproc {
 public:
  QRCodePanel();
  // Binds the panel to an account (the window's kinds 3 and 4): item 1 when
  // the account is not logged in.
  void Bind(TLoginAccount* account, VCPanel* returnPanel);
  // The code edit and the action button follow the selector and record 1.
  void Refresh();
  TLoginAccount* Account() const { return account_; }
  VCPanel* ReturnPanel() const { return return_; }
  // Notifications: 1039 selector, 1060/1061 refresh, 1062 the refusal.
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  // The action button (kind '2': the code, kind '1': agree).
  void Act();
  virtual void BindEvents();

  TButton* BackButton = nullptr;
  TComBox* Selector = nullptr;
  TNumberEdit* CodeEdit = nullptr;
  TButton* ActionButton = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  void OnClick(void* sender, unsigned short keys, int x, int y);
  int SelectedItem() const;

  TLoginAccount* account_ = nullptr;
  VCPanel* return_ = nullptr;
};

}  // namespace logindesk
