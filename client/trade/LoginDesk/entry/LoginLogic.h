// LoginLogic: LoginDesk's login controller and API object. It sends the
// trade logins and logouts of the account list, turns ClientLink's login
// notices into account states and messages, logs accounts in and out at
// their timed-login times, follows the quote link's steps and quote-login
// results, and opens the investor-service page. ClientLink's callbacks only
// copy what they bring and post it to LoginLogic's hidden form; all the
// work runs there, on the UI thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LoginForm.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/LoginDeskApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/VornLib.h"

namespace logindesk {

struct TLoginAccount;

// The dialogs the flow hands answers to; each sets and clears its slot
// under LoginLogic's lock.
class TModifyPassword;
class TSecondVertify;
class TRestPsd;
class TExplore;

// Messages of the hidden form.
enum : unsigned {
  kMsgQrCode = 1037,
  kMsgAccountChanged = 1032,
  kMsgLoginDone = 1033,
  kMsgPasswordResult = 1040,
  kMsgQuoteLogin = 1043,
  kMsgQuoteLoginError = 1044,
  kMsgQuoteUnlink = 1046,
  kMsgSkinChanged = 1047,
  kMsgRefused = 1048,
  kMsgLoginResult = 1049,
  kMsgDisconnected = 1050,
  kMsgProgress = 1052,
  kMsgReady = 1054,
  kMsgResetMark = 1055,
  kMsgInvestorPage = 1058,
  kMsgQrConfirmed = 1059,
  kMsgQrRefused = 1060,
  kMsgQrReply = 1062,
  kMsgLoginLocked = 1063,
  kMsgReaderNotice = 1064,  // a copy from a reader thread waits in the queue
};

// What a reader-thread callback copied; applied on the UI thread.
struct ReaderNotice {
  enum Kind {
    kLoginState,
    kError,
    kChangePassword,
    kVerifyMethods,
    kVerificationCode,
    kQrCode,
    kResetAnswer,
    kTradeEvent,
    kQuoteStep,
    kQuoteLogin
  } kind = kLoginState;
  korvane::TLoginInfo login{};
  std::vector<std::uint8_t> bytes;
  int value = 0;
  int error = 0;
  ~ReaderNotice();
};

class LoginLogic final : public korvane::IAuthent, public VLForm {
 public:
  LoginLogic();
  ~LoginLogic() override;

  // IAuthent
  void GetQuoteAccount(void* out203) override;
  void CheckAccountStatus() override;
  void ShowQuoteLogin() override;

  // The login flow.
  void LoginTrade(TLoginAccount* account, const wchar_t* newPassword, char action);
  void LogoutTrade(TLoginAccount* account);
  int SendTradeLogin(TLoginAccount* account, const wchar_t* newPassword, char action);
  void NotifyAccountChanged(TLoginAccount* account);
  void NotifyLoginDone(TLoginAccount* account);
  bool IsSecondVerifyShown();
  void ForwardPasswordResult(const void* errorRecord, const korvane::TLoginInfo* login);
  // The password dialog's side of it (on its posted 1040): the copies of
  // the last answer; true when it came with an error record.
  bool TakePasswordResult(std::uint8_t (&record)[269], korvane::TLoginInfo* login);
  void OnTimer();
  // The answer watch's tick: a sent login whose server has not answered
  // within the wait (setting [Login] AnswerSeconds) fails with text 173.
  void OnAnswerWatch();
  // Sent trade logins still waiting for the server's next answer.
  std::size_t WaitingLogins() const { return waiting_.size(); }

  // The login window (set while it is open).
  void SetLoginWindow(TLoginForm* window) { loginWindow_ = window; }
  TLoginForm* LoginWindow() const { return loginWindow_; }
  bool QuoteReady() const { return quoteReady_; }
  // The ready step's load (catalogues, account file) run now, ahead of the
  // step's own notice, which then loads nothing: for a login window asked
  // for before LoginDesk's sink heard the step. False when the step was
  // handled already or ClientLink offers no sites yet.
  bool RunReadyLoadEarly();

  // Reader-thread entry: keeps the copy and posts it to the hidden form.
  void Post(ReaderNotice notice);
  // Starts the 31 s timer control (at initialisation).
  void StartTimer();
  // Local time as hour * 10000 + minute * 100 (tests set their own clock).
  void SetClockForTest(std::function<int()> clock) { clock_ = std::move(clock); }
  void ResetForTest();

  void OnUserMsg(unsigned int id, uint64_t wParam, uint64_t lParam) override;
  // The skin changed: the disconnect notice redraws (posted 1047).
  void OnSkinChanged();

  std::recursive_mutex lock;  // guards the dialog slots and the two copies
  TModifyPassword* passwordDialog = nullptr;
  TSecondVertify* secondVerifyDialog = nullptr;
  TRestPsd* resetDialog = nullptr;

 private:
  void Apply(ReaderNotice& notice);
  void ApplyLoginState(const korvane::TLoginInfo& login);
  void OnTradeLoginResult(TLoginAccount* account, const korvane::TLoginInfo& login);
  void OnTradeDisconnect(TLoginAccount* account, const korvane::TLoginInfo& login);
  void OnLoginProgress(TLoginAccount* account);
  void OnLoginReady(TLoginAccount* account, const korvane::TLoginInfo& login);
  void OnQuoteStep(int step);
  void BuildCatalogues();
  // 1046 to the disconnect notice's form: 1 show, 0 hide.
  void PostUnlink(int flag);
  void OnQuoteLogin(int kind, int error);
  void OnTradeEvent(int kind, const std::vector<std::uint8_t>& record);
  void OpenInvestorPage();
  void Forward(unsigned message, std::int64_t value);
  void PostAccount(unsigned message, std::int64_t wParam, TLoginAccount* account);
  void ShowAccountError(int code, const korvane::TLoginInfo& login);
  void MarkAccountError(int code, const korvane::TLoginInfo& login);
  std::wstring SiteName(const TLoginAccount* account) const;
  // An account's login ends without the server's word: failed with the
  // message, the window told (a run goes on with its next account).
  void FailLogin(TLoginAccount* account, const std::wstring& message);
  // Starts (or starts again) the wait for the account's next answer; Stop
  // ends it (the answer came, or the login is in the trader's hands).
  void WaitForAnswer(const TLoginAccount* account);
  void StopWaiting(const TLoginAccount* account);

  TLoginForm* loginWindow_ = nullptr;
  std::wstring investorUrl_;
  std::string investorQuery_;  // holds a token: never logged, wiped when replaced
  std::uint8_t resultCopy_[269] = {};
  bool resultHasRecord_ = false;
  korvane::TLoginInfo loginCopy_{};
  bool quoteReady_ = false;
  int earlyLoads_ = 0;  // ready steps whose load ran before their notice
  VLCtrl* tick_ = nullptr;
  VLCtrl* answerWatch_ = nullptr;  // ticks while a login waits for its answer
  std::map<std::uint64_t, std::chrono::steady_clock::time_point> waiting_;  // by account serial
  std::function<int()> clock_;

  std::mutex queueLock_;  // guards queue_ and nextNotice_
  std::map<std::uint64_t, ReaderNotice> queue_;
  std::uint64_t nextNotice_ = 1;
};

// Makes the logic on first use: UI thread only (the start-up makes it
// before it registers the sinks).
LoginLogic& GetLoginLogic();
// Any thread: the logic once made, else null; never makes it.
LoginLogic* LiveLoginLogic();

// ClientLink's callback objects (categories 1 and 0): copy and post.
class TLoginTradeSpi final : public korvane::IClientTradeSpi {
 public:
  void OnLoginStateNotice(const korvane::TLoginInfo* login) override;
  void OnError(const void* body) override;
  void OnChangePassword(const void* body) override;
  void OnTrade30D0(const void* body, std::uint16_t count, std::uint32_t sequence) override;
  void OnVerificationCode(const void* body) override;
  void OnQRCode(const void* body) override;
  void OnTradeNtf3181(const void* body) override;
  void OnTradeEvent(std::uint8_t kind, const void* record) override;
};

class TLoginQuoteSpi final : public korvane::IClientEventSpi {
 public:
  void OnStateChange(std::uint8_t state) override;
  void OnQuoteLogin(std::uint8_t kind, std::int32_t error) override;
};

TLoginTradeSpi& GetTradeSpi();
TLoginQuoteSpi& GetQuoteSpi();

}  // namespace logindesk
