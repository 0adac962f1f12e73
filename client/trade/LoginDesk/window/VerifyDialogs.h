// The dialogs that complete a trade login the broker holds back.
// TSecondVertify: the user picks a verification method and address, asks
// for a code (or reads one from an authenticator, "TOTP") and sends it for
// checking; one per login window, hidden between notices. TCertificateApply:
// the PIN of the broker-side certificate, put into a repeated login ('A',
// mode 0) or sent as a PIN reset (mode 1). UI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Modal.h"
#include "korvane/PipeRecords.h"

namespace logindesk {

class TButton;
class TCheck;
class TComBox;
class TEdit;

// Seconds between two code requests.
inline constexpr int kCodeCountdown = 60;

// The code button's countdown in the dialogs that send a verification code
// (the second verification, the password reset): the button stays disabled
// while it runs, its caption showing the seconds left.
class TCodeCountdown {
 public:
  int Seconds() const { return seconds_; }
  void Reset() { seconds_ = 0; }
  // A code was sent: the countdown starts on the content's one-second
  // timer, `go` (the dialog's confirming button) is enabled, the code
  // button disabled, and the code box's tip tells where the code went (the
  // answer's text at 42).
  void Start(VCBaseCtrl* content, TButton* code, TButton* go, TEdit* codeEdit, const std::uint8_t* record,
             std::size_t size);
  // One timer tick: at 0 the timer stops and the button asks again.
  void Tick(VCBaseCtrl* content, TButton* code);
  // Text 54, with "(<seconds>s)" while counting.
  void ShowCaption(TButton* code) const;

 private:
  int seconds_ = 0;
};

class TSecondVertify final : public TModal {
 public:
  TSecondVertify();
  ~TSecondVertify() override;
  // Made by the login window: 360 x 224, registered with LoginLogic.
  bool Build(VLForm* owner);

  // The verification notice: `count` method records of 244 bytes.
  void Setup(const std::uint8_t* records, int count);
  // The trade link sent a code (its answer's text at 42).
  void OnCodeSent(const std::uint8_t* record, std::size_t size);
  // The login's answer while a code is being checked: 0 hides the dialog.
  void OnLoginAnswer(int code);
  bool Waiting() const { return waiting_; }
  void AskCode();
  void Confirm();
  void OnTimer() override;
  void Close() override { Show(false); }

  const std::map<char, std::vector<std::string>>& Methods() const { return methods_; }
  const std::wstring& Message() const { return message_; }
  const std::wstring& Header() const { return header_; }
  int Countdown() const { return countdown_.Seconds(); }

  TComBox* MethodBox = nullptr;
  TComBox* AddressBox = nullptr;
  TEdit* CodeEdit = nullptr;
  TButton* CodeButton = nullptr;
  TButton* ConfirmButton = nullptr;
  TCheck* TrustCheck = nullptr;

  void OnCtrlNotify(int event, void* sender, std::int64_t value) override;

 protected:
  void OnCreate(VCBaseCtrl* content) override;
  void OnPaintContent(TPainter& painter, float width, float height) override;
  void OnMouseUp(void* sender, unsigned short keys, int x, int y) override;

 private:
  void FillAddresses();
  void Layout();
  void RefreshCodeText();
  bool Totp() const;
  void OnButton(void* sender, unsigned short keys, int x, int y);

  std::string user_, sign_;  // the login, by user and sign
  std::map<char, std::vector<std::string>> methods_;
  std::wstring header_, message_;
  TCodeCountdown countdown_;
  bool waiting_ = false;
};

class TCertificateApply final : public TModal {
 public:
  // Works on a copy of the account; the account of the list it came from
  // is looked up by its user when the PIN is sent (the list may have
  // dropped or replaced it meanwhile).
  TCertificateApply(const TLoginAccount& account, int mode);
  bool Build(VLForm* owner);
  void OnConfirm();
  const std::wstring& Message() const { return message_; }
  int Mode() const { return mode_; }

  TCheck* SameCheck = nullptr;
  TEdit* PinEdit = nullptr;
  TEdit* RepeatEdit = nullptr;
  TButton* ConfirmButton = nullptr;
  TButton* CancelButton = nullptr;

  void OnCtrlNotify(int event, void* sender, std::int64_t value) override;

 protected:
  void OnCreate(VCBaseCtrl* content) override;
  void OnPaintContent(TPainter& painter, float width, float height) override;

 private:
  void SendPinRequest(const std::wstring& maskedPin);
  void OnButton(void* sender, unsigned short keys, int x, int y);

  TLoginAccount copy_;
  int mode_;
  std::wstring message_;
};

// LoginLogic's certificate step: a new non-modal dialog for the account.
void ShowCertificateApply(TLoginAccount* account, int mode);
// Teardown: the PIN dialogs still held go with their forms.
void CloseCertificateDialogs();

}  // namespace logindesk
