// TRestPsd: the reset of a trade password the broker asks for (a login
// answered with 10025), in three pages: identity, verification code, new
// password. Each page sends one request and waits for its answer; closing
// the dialog logs the account out. UI thread only: LoginLogic hands it the
// answers it copied from ClientLink's threads.
#pragma once
#include <cstdint>
#include <string>

#include "Accounts.h"
#include "Modal.h"
#include "VerifyDialogs.h"
#include "korvane/PipeRecords.h"

class VCPanel;
class VCLabel;

namespace logindesk {

class TButton;
class TComBox;
class TEdit;
class TFilterEdit;

class TRestPsd final : public TModal {
 public:
  explicit TRestPsd(const TLoginAccount& account);
  ~TRestPsd() override;
  // Registers with LoginLogic and builds the 360 x 247 dialog.
  bool Build(VLForm* owner);

  void OnMain();
  void AskCode();
  void NextPage();
  // Answers: the reset request's (TradeNtf3181), the code check's login
  // answer (while waiting), the code-sent notice, the password change's.
  void OnResetAnswer(const std::uint8_t* record, std::size_t size);
  void OnLoginAnswer(int code);
  void OnCodeSent(const std::uint8_t* record, std::size_t size);
  void OnPasswordNotice(const std::uint8_t* errorRecord, const korvane::TLoginInfo& login);
  void OnTimer() override;
  void Close() override;

  int Page() const { return page_; }
  bool Waiting() const { return waiting_; }
  const std::wstring& Message() const { return message_; }
  // The phone as sent: "(area) phone", or the phone alone.
  std::wstring PhoneText() const;

  TComBox* IdTypeBox = nullptr;
  TFilterEdit* IdEdit = nullptr;
  TEdit* MailEdit = nullptr;
  TComBox* AreaBox = nullptr;
  TFilterEdit* PhoneEdit = nullptr;
  TEdit* ContactEdit = nullptr;
  TEdit* CodeEdit = nullptr;
  TButton* CodeButton = nullptr;
  TEdit* FreshEdit = nullptr;  // the new password
  TEdit* RepeatEdit = nullptr;
  TButton* MainButton = nullptr;

  void OnUserMsg(unsigned int id, uint64_t wParam, uint64_t lParam) override;

 protected:
  void OnCreate(VCBaseCtrl* content) override;
  void OnPaintContent(TPainter& painter, float width, float height) override;

 private:
  void Layout();
  void RefreshCodeText();
  void SendIdentity();
  void SendNewPassword();
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void OnPageDrawn(void* sender, void* renderTarget);

  TLoginAccount copy_;
  VCPanel* pages_[3] = {};
  VCLabel* caption_ = nullptr;
  int page_ = 1;
  TCodeCountdown countdown_;
  bool waiting_ = false;
  bool loggedOut_ = false;
  std::wstring message_;
};

}  // namespace logindesk
