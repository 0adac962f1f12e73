/*
 * Runs the trade and quote logins from one hidden form on the UI thread. Callbacks from
 * ClientLink's reader threads are copied into notices, queued under queueLock_ and posted by id;
 * OnUserMsg takes a notice out and Apply hands it to its handler. ApplyLoginState turns a login's
 * step and error into the account's state, its wait and the reports to window and title. Sending
 * goes through SendTradeLogin, which sets a deadline that OnAnswerWatch checks. Dialog pointers
 * are read under `lock`.
 */
#include "LoginLogic.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "Accounts.h"
#include "Catalogue.h"
#include "Credentials.h"
#include "Globals.h"
#include "LoginWindow.h"
#include "Routines.h"
#include "PasswordDialog.h"
#include "QuoteTitle.h"
#include "ResetDialog.h"
#include "UserTitle.h"
#include "VerifyDialogs.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"

namespace logindesk {

namespace {

// Shorter than a minute, because OnTimer compares whole minutes: ticks at :10, :41 and 1:12 miss
// none. Two ticks can fall in one minute, so the handler sees the same clock value twice.
constexpr unsigned kTimerMs = 31000;

// The hidden form's timer: a plain control whose tick runs the timed logins.
class TLoginTick final : public VLCtrl {
 public:
  void OnTimer() override { GetLoginLogic().OnTimer(); }
};

// The second timer control: checks the logins waiting for an answer.
class TAnswerWatch final : public VLCtrl {
 public:
  void OnTimer() override { GetLoginLogic().OnAnswerWatch(); }
};

std::string GbkText(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageGbk); }
std::wstring WideOf(const std::string& gbk) { return platform::ToWide(gbk, platform::kCodePageGbk); }

// Cuts by wide characters after the conversion, so a multi-byte UTF-8 character is not split.
std::wstring Utf8Text(const char* text, std::size_t size, std::size_t maxChars) {
  std::wstring wide = platform::ToWide(std::string(text, strnlen(text, size)), platform::kCodePageUtf8);
  if (wide.size() > maxChars) wide.resize(maxChars);
  return wide;
}

// The time as HHMMSS with the seconds zeroed: 09:30:45 gives 9 * 10000 + 30 * 100 = 93000.
// Midnight gives 0.
int LocalClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 10000 + local.tm_min * 100;
}

VLForm* MainForm() {
  korvane::IMainShellApi* shell = GetLoginGlobals().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

// A masked secret as it travels in the login request: the plain text in GBK
// (at most 20 bytes) with 128 added to each byte. False when a byte would
// become 0 (plain 0x80): such a secret cannot travel.
bool TravelForm(const std::wstring& masked, char* field, std::size_t size) {
  std::memset(field, 0, size);
  std::wstring plain = UnmaskWide(masked);
  std::string gbk = platform::FromWide(plain, platform::kCodePageGbk);
  Wipe(plain);
  if (gbk.size() > 50) gbk.resize(50);
  bool ok = true;
  // The field size sets the real limit: the last byte stays zero, so a 21-byte field takes 20
  // bytes of text.
  for (std::size_t i = 0; i < gbk.size() && i + 1 < size; ++i) {
    if (static_cast<unsigned char>(gbk[i]) == 0x80) ok = false;
    field[i] = static_cast<char>(static_cast<unsigned char>(gbk[i]) + 128);
  }
  Wipe(gbk);
  // A refused secret leaves the field zeroed, so no part of it can go out.
  if (!ok) Wipe(field, size);
  return ok;
}

}  // namespace

// A notice can carry a password or, in a trade event, a token. Freeing the vector would leave
// those bytes in memory, so they are overwritten first.
ReaderNotice::~ReaderNotice() {
  Wipe(login.Password, sizeof login.Password);
  if (!bytes.empty()) Wipe(bytes.data(), bytes.size());
}

LoginLogic::LoginLogic() : VLForm(nullptr), clock_(LocalClock) {}

LoginLogic::~LoginLogic() = default;

namespace {
// Lets reader threads find out whether the form exists without creating it. The release store
// pairs with the acquire load in LiveLoginLogic, so a thread that sees the pointer sees the
// finished object.
std::atomic<LoginLogic*> g_liveLogic{nullptr};
}  // namespace

LoginLogic& GetLoginLogic() {
  // The form lives until the process ends, as the plug-in's API object.
  static LoginLogic* logic = [] {
    auto* made = new LoginLogic();
    g_liveLogic.store(made, std::memory_order_release);
    return made;
  }();
  return *logic;
}

LoginLogic* LiveLoginLogic() { return g_liveLogic.load(std::memory_order_acquire); }

void LoginLogic::StartTimer() {
  // A second call does nothing, so there is one tick control for the life of the form.
  if (tick_ != nullptr) return;
  tick_ = new TLoginTick();
  AddInline(tick_);
  tick_->SetTimer(kTimerMs);
}

void LoginLogic::ResetForTest() {
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    // Messages already posted for these notices find no entry in OnUserMsg and return.
    queue_.clear();
  }
  loginWindow_ = nullptr;
  waiting_.clear();
  if (answerWatch_ != nullptr) answerWatch_->SetTimer(0);
  quoteReady_ = false;
  investorUrl_.clear();
  Wipe(investorQuery_);
  clock_ = LocalClock;
  std::memset(resultCopy_, 0, sizeof resultCopy_);
  std::memset(&loginCopy_, 0, sizeof loginCopy_);
}

// ---- IAuthent ------------------------------------------------------------------

void LoginLogic::GetQuoteAccount(void* out203) {
  if (out203 == nullptr) return;
  auto* out = static_cast<char*>(out203);
  // The 203-byte answer holds the user at 0, the password, still masked, at 101 and the
  // authenticated flag at 202. Zeroing it first terminates both texts.
  std::memset(out, 0, 203);
  QuoteCredentialStore& store = GetQuoteCredentialStore();
  {
    std::lock_guard<std::mutex> guard(store.lock);
    std::memcpy(out, store.user, strnlen(store.user, 20));
    std::memcpy(out + 101, store.password, strnlen(store.password, 20));
  }
  // The flag is atomic, so it is read without the store's lock.
  out[202] = static_cast<char>(GetQuoteAuthState().authenticated);
}

void LoginLogic::CheckAccountStatus() {
  TUserTitle* title = TradeTitle();
  if (title == nullptr) return;
  title->CheckAccountStatus();
  title->RestartTrade();
}

void LoginLogic::ShowQuoteLogin() { ShowLoginWindow(1); }

// ---- Sending ---------------------------------------------------------------------

void LoginLogic::LoginTrade(TLoginAccount* account, const wchar_t* newPassword, char action) {
  if (account == nullptr) return;
  // State 2 is a ready login: nothing is sent and the login is reported done at once. An empty
  // user is marked as failed first, then reported the same way.
  if (account->state != 2 && !account->user.empty()) {
    SendTradeLogin(account, newPassword, action);
    return;
  }
  if (account->user.empty()) {
    account->message = Text(104);
    account->state = 1;
    account->errorCode = -1;
    NotifyAccountChanged(account);
  }
  NotifyLoginDone(account);
}

void LoginLogic::LogoutTrade(TLoginAccount* account) {
  if (account == nullptr) return;
  const std::string user = GbkText(account->user);
  // The sign selects which session of the user to end, so it must be the one the last answer
  // brought. The account's state is not changed here.
  if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->TradeLogout(user.c_str(), account->sign);
  WriteLogLineA("LogoutTrade:User=" + user + "\n");
}

int LoginLogic::SendTradeLogin(TLoginAccount* account, const wchar_t* newPassword, char action) {
  // An account without a site or group is turned down without a notice to the window; only the
  // return value tells.
  if (account == nullptr || account->site == nullptr || account->site->group == nullptr) return -1;
  account->message.clear();
  // An account from the list prefers its saved password and falls back to the typed one. The
  // second secret has no such fallback.
  const std::wstring& password =
      account->fromList != 0 ? (account->savedPassword.empty() ? account->typedPassword : account->savedPassword)
                             : account->typedPassword;
  const std::wstring& second = account->fromList != 0 ? account->savedSecond : account->typedSecond;

  korvane::TTradeLoginInfo info{};
  CopyField(info.CompanyNo, sizeof info.CompanyNo, account->site->group->companyCode);
  CopyField(info.SiteNo, sizeof info.SiteNo, account->site->siteKey);
  CopyField(info.UserNo, sizeof info.UserNo, GbkText(account->user));
  bool fits = TravelForm(password, info.Password, sizeof info.Password);
  // The new password arrives in the clear and is masked because TravelForm expects masked text.
  // `fits` stands last so that TravelForm runs even after an earlier field failed.
  if (newPassword != nullptr) fits = TravelForm(MaskWide(newPassword), info.NewPassword, sizeof info.NewPassword) && fits;
  fits = TravelForm(second, info.Extra, sizeof info.Extra) && fits;
  info.LoginKind = static_cast<char>(account->site->userType);
  info.Flag = static_cast<std::uint8_t>(action);
  // A zeroed field must not be sent as if it were the secret. The account ends in state 1 with its
  // message, and the window learns that the login is over.
  if (!fits) {
    Wipe(&info, sizeof info);
    account->message = Text(172);
    account->state = 1;
    account->errorCode = -1;
    WriteLogLineA("[SendTradeLogin] User=" + GbkText(account->user) + ": a secret cannot be sent, refused\r\n");
    NotifyAccountChanged(account);
    NotifyLoginDone(account);
    return -1;
  }
  korvane::IClientLink* link = GetLoginGlobals().clientLink;
  // A missing link gives -1 and takes the same path as a failed send.
  const int result = link != nullptr ? link->TradeLogin(&info) : -1;
  // The request is wiped before the result is looked at, so both outcomes leave no secret in it.
  Wipe(&info, sizeof info);
  if (result < 0) {
    // Nothing went out: no answer will come, so the login ends here.
    WriteLogLineA("[SendTradeLogin] User=" + GbkText(account->user) + ": the login could not be sent (" +
                  std::to_string(result) + ")\r\n");
    FailLogin(account, Text(174));
    return result;
  }
  // Answers reach the account as posted notices, so on the UI thread none can be applied before
  // this wait is set.
  WaitForAnswer(account);
  return result;
}

// Ends a login that no server answer will end: one that was not sent, or one whose deadline
// passed. The wait is dropped before the notifications, so if the window sends again from within
// them, the new wait survives.
void LoginLogic::FailLogin(TLoginAccount* account, const std::wstring& message) {
  StopWaiting(account);
  account->message = message;
  account->state = 1;
  account->errorCode = -1;
  NotifyAccountChanged(account);
  NotifyLoginDone(account);
}

void LoginLogic::WaitForAnswer(const TLoginAccount* account) {
  const auto wait = std::chrono::seconds(GetCredentialSettings().loginAnswerSeconds);
  // Assigning restarts the deadline of an account that waits already. The key is the serial, not
  // the pointer, because the account may be gone when the time is up. The steady clock ignores
  // changes of the system time.
  waiting_[account->serial] = std::chrono::steady_clock::now() + wait;
  if (answerWatch_ == nullptr) {
    answerWatch_ = new TAnswerWatch();
    AddInline(answerWatch_);
  }
  // A running timer is left alone, since restarting it would delay the other accounts' checks. At
  // 250 ms, a wait of 60 s is found late by about a quarter of a second at most.
  if (answerWatch_->IsTimerKilled()) answerWatch_->SetTimer(250);
}

void LoginLogic::StopWaiting(const TLoginAccount* account) {
  waiting_.erase(account->serial);
  // An interval of 0 kills the timer; WaitForAnswer starts it again when the next login goes out.
  if (waiting_.empty() && answerWatch_ != nullptr) answerWatch_->SetTimer(0);
}

void LoginLogic::OnAnswerWatch() {
  const auto now = std::chrono::steady_clock::now();
  // Late serials are gathered first, because FailLogin changes waiting_, which would break a loop
  // running over it.
  std::vector<std::uint64_t> late;
  for (const auto& [serial, deadline] : waiting_)
    if (deadline <= now) late.push_back(serial);
  for (std::uint64_t serial : late) {
    waiting_.erase(serial);
    TLoginAccount* account = GetLoginAccountList().FindBySerial(serial);
    // The account was removed or became ready in the meantime, so there is nothing to fail.
    if (account == nullptr || account->state == 2) continue;
    WriteLogLineA("[LoginLogic] User=" + GbkText(account->user) + ": the server did not answer the login in " +
                  std::to_string(GetCredentialSettings().loginAnswerSeconds) + " s\r\n");
    FailLogin(account, Text(173));
  }
  // Needed for the skipped accounts above, which do not pass through StopWaiting.
  if (waiting_.empty() && answerWatch_ != nullptr) answerWatch_->SetTimer(0);
}

void LoginLogic::NotifyAccountChanged(TLoginAccount* account) {
  if (account != nullptr)  // user, state and message: no secret
    WriteLogLine(L"[Account] " + account->user + L" state " + std::to_wstring(account->state) + L": " +
                 account->message + L"\r\n");
  // The window gets the call directly, and also for a null account; only the log line needs one.
  if (loginWindow_ != nullptr)
    loginWindow_->OnCtrlNotify(kMsgAccountChanged, nullptr, reinterpret_cast<std::int64_t>(account));
}

void LoginLogic::NotifyLoginDone(TLoginAccount* account) {
  // Remembers which session has been reported as ended, so that OnTradeDisconnect can recognise
  // its late disconnect. This happens for timed logins too, though the window is not told about
  // those.
  if (account != nullptr) std::memcpy(account->endedSign, account->sign, sizeof account->endedSign);
  if (loginWindow_ != nullptr && account != nullptr && account->timedLogin == 0)
    loginWindow_->OnCtrlNotify(kMsgLoginDone, nullptr, reinterpret_cast<std::int64_t>(account));
}

bool LoginLogic::IsSecondVerifyShown() {
  // The lock is recursive, so this also works for a caller that holds it already.
  std::lock_guard<std::recursive_mutex> guard(lock);
  return secondVerifyDialog != nullptr && secondVerifyDialog->Popup() != nullptr &&
         secondVerifyDialog->Popup()->IsShow();
}

void LoginLogic::ForwardPasswordResult(const void* errorRecord, const korvane::TLoginInfo* login) {
  // Apply calls this with the lock held, which the recursive mutex allows. A null record stands
  // for success.
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (login != nullptr)
    loginCopy_ = *login;
  else
    std::memset(&loginCopy_, 0, sizeof loginCopy_);
  Wipe(loginCopy_.Password, sizeof loginCopy_.Password);  // the dialog reads the user and sign only
  if (passwordDialog == nullptr || passwordDialog->Popup() == nullptr) return;
  // Tells success from an error record that happens to be zero, as resultCopy_ is zeroed in the
  // first case.
  resultHasRecord_ = errorRecord != nullptr;
  if (errorRecord != nullptr)
    std::memcpy(resultCopy_, errorRecord, sizeof resultCopy_);
  else
    std::memset(resultCopy_, 0, sizeof resultCopy_);
  // The dialog answers from its own message: it may show a message box,
  // which must not run under this lock.
  passwordDialog->Popup()->PostUserMsg(kMsgPasswordResult, 0, 0);
}

// Hands the dialog copies made under the lock. True means the record describes an error. The
// result is not cleared, so a second call returns the same one.
bool LoginLogic::TakePasswordResult(std::uint8_t (&record)[269], korvane::TLoginInfo* login) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  std::memcpy(record, resultCopy_, sizeof record);
  if (login != nullptr) *login = loginCopy_;
  return resultHasRecord_;
}

void LoginLogic::ShowAccountError(int code, const korvane::TLoginInfo& login) {
  if (TUserTitle* title = TradeTitle()) title->AccountChange(code, login);
}

void LoginLogic::MarkAccountError(int, const korvane::TLoginInfo& login) {
  if (TUserTitle* title = TradeTitle()) title->MarkFailed(login);
}

std::wstring LoginLogic::SiteName(const TLoginAccount* account) const {
  if (account == nullptr || account->site == nullptr) return {};
  std::wstring name = WideOf(account->site->siteName);
  if (name.size() > 49) name.resize(49);
  return name;
}

// ---- Timed logins --------------------------------------------------------------------

void LoginLogic::OnTimer() {
  LoginAccountList& list = GetLoginAccountList();
  list.CollectSelected();
  const int now = clock_ ? clock_() : LocalClock();
  const std::vector<TLoginAccount*> pending = GetPendingLogins();
  for (TLoginAccount* a : pending) {
    if (a->selected == 0) continue;
    // No times are set, so the account takes no part in timed logins.
    if (a->startTimes[0] == 0 && a->startTimes[1] == 0 && a->endTimes[0] == 0 && a->endTimes[1] == 0) continue;
    // 0 marks an unset time. With start times {93000, 0}, midnight would otherwise match the
    // second one.
    if (now == 0) continue;
    const std::string user = GbkText(a->user);
    // Only the exact minute matches, so a start that passes while the program is closed is not
    // made up for later.
    if ((now == a->startTimes[0] || now == a->startTimes[1]) && a->state != 2) {
      // Must be set before LoginTrade, which can report the end of the login at once, and that
      // report stays away from the window for timed logins.
      a->timedLogin = 1;
      LoginTrade(a, nullptr, 'N');
      WriteLogLineA("定时登录: UserNo " + user + "\r\n");
    }
    if ((now == a->endTimes[0] || now == a->endTimes[1]) && a->state == 2) {
      LogoutTrade(a);
      WriteLogLineA("定时登出: UserNo " + user + "\r\n");
    }
  }
}

// ---- Reader-thread copies ----------------------------------------------------------

void LoginLogic::Post(ReaderNotice notice) {
  std::uint64_t id = 0;
  {
    // The notice is stored before its id is posted, because the UI thread may handle the message
    // immediately. The lock is released before posting.
    std::lock_guard<std::mutex> guard(queueLock_);
    id = nextNotice_++;
    queue_.emplace(id, std::move(notice));
  }
  if (!PostUserMsg(kMsgReaderNotice, static_cast<int64_t>(id), 0)) {
    std::lock_guard<std::mutex> guard(queueLock_);
    // No message will fetch this notice, so it would stay in the queue for good.
    queue_.erase(id);
    WriteLogLine(L"[LoginLogic] the message queue is full: a notice is dropped\r\n");
  }
}

void LoginLogic::OnUserMsg(unsigned int id, uint64_t wParam, uint64_t lParam) {
  // An exception from a handler is logged here and does not travel on into the message loop.
  try {
    switch (id) {
      case kMsgReaderNotice: {
        ReaderNotice notice;
        {
          // The notice is moved out and the lock released before Apply runs. Apply can open a
          // message box, and reader threads would be stuck in Post until it closed.
          std::lock_guard<std::mutex> guard(queueLock_);
          auto found = queue_.find(static_cast<std::uint64_t>(wParam));
          if (found == queue_.end()) return;
          notice = std::move(found->second);
          queue_.erase(found);
        }
        Apply(notice);
        return;
      }
      case kMsgLoginLocked:
      case kMsgQrConfirmed:
      case kMsgQrRefused:
      case kMsgQrReply:
      case kMsgQrCode: {
        // The message carries a serial; an account removed since it was posted is passed to the
        // window as null.
        TLoginAccount* account = GetLoginAccountList().FindBySerial(static_cast<std::uint64_t>(lParam));
        if (loginWindow_ != nullptr)
          loginWindow_->OnCtrlNotify(static_cast<int>(id), reinterpret_cast<void*>(wParam),
                                     reinterpret_cast<std::int64_t>(account));
        return;
      }
      case kMsgInvestorPage:
        OpenInvestorPage();
        return;
      default:
        return;
    }
  } catch (const std::exception& e) {
    WriteLogLineA(std::string("[LoginLogic] message ") + std::to_string(id) + ": " + e.what() + "\r\n");
  }
}

void LoginLogic::PostAccount(unsigned message, std::int64_t wParam, TLoginAccount* account) {
  // Sends the serial and not the pointer, which could dangle by the time the message is handled. 0
  // stands for no account.
  PostUserMsg(message, wParam, account != nullptr ? static_cast<int64_t>(account->serial) : 0);
}

// Calls the window directly, unlike PostAccount, so a raw account pointer can be passed as the
// value. Without a window the event is lost.
void LoginLogic::Forward(unsigned message, std::int64_t value) {
  if (loginWindow_ != nullptr) loginWindow_->OnCtrlNotify(static_cast<int>(message), nullptr, value);
}

void LoginLogic::Apply(ReaderNotice& n) {
  switch (n.kind) {
    case ReaderNotice::kLoginState:
      ApplyLoginState(n.login);
      return;
    case ReaderNotice::kError: {
      TLoginAccount* account = GetLoginAccountList().FindByUser(FieldText(n.bytes.data(), 0, 21));
      // Errors for unknown users, and records whose byte 63 is not 4, are ignored.
      if (account == nullptr || n.bytes[63] != 4) return;
      TRestPsd* reset = nullptr;
      {
        std::lock_guard<std::recursive_mutex> guard(lock);
        reset = resetDialog;
        // An open reset dialog takes the answer; otherwise it goes to the password dialog. The
        // choice is made under the lock, but the reset dialog is called after its release.
        if (reset == nullptr) ForwardPasswordResult(n.bytes.data(), &n.login);
      }
      if (reset != nullptr) reset->OnPasswordNotice(n.bytes.data(), n.login);
      return;
    }
    case ReaderNotice::kChangePassword: {
      std::int32_t error = 0;
      // The error code fills the last 4 bytes of the 47-byte record, 43 to 46. It is copied
      // because that offset is not aligned for an int.
      std::memcpy(&error, n.bytes.data() + 43, sizeof error);
      if (error != 0) return;
      TRestPsd* reset = nullptr;
      {
        std::lock_guard<std::recursive_mutex> guard(lock);
        reset = resetDialog;
        if (reset == nullptr) ForwardPasswordResult(nullptr, &n.login);
      }
      if (reset != nullptr) reset->OnPasswordNotice(nullptr, n.login);
      return;
    }
    case ReaderNotice::kVerifyMethods: {
      TSecondVertify* dialog = nullptr;
      {
        std::lock_guard<std::recursive_mutex> guard(lock);
        dialog = secondVerifyDialog;
      }
      if (dialog == nullptr) return;
      // `value` is the number of 244-byte entries in `bytes`, as OnTrade30D0 packed them.
      dialog->Setup(n.bytes.data(), n.value);
      dialog->Show(true);
      return;
    }
    case ReaderNotice::kVerificationCode: {
      TSecondVertify* dialog = nullptr;
      TRestPsd* reset = nullptr;
      {
        std::lock_guard<std::recursive_mutex> guard(lock);
        reset = resetDialog;
        // The verification dialog gets the code only when no reset is open, so one code does not
        // reach two dialogs.
        if (reset == nullptr) dialog = secondVerifyDialog;
      }
      if (reset != nullptr) reset->OnCodeSent(n.bytes.data(), n.bytes.size());
      if (dialog != nullptr) dialog->OnCodeSent(n.bytes.data(), n.bytes.size());
      return;
    }
    case ReaderNotice::kResetAnswer: {
      TRestPsd* reset = nullptr;
      {
        std::lock_guard<std::recursive_mutex> guard(lock);
        reset = resetDialog;
      }
      if (reset != nullptr) reset->OnResetAnswer(n.bytes.data(), n.bytes.size());
      return;
    }
    case ReaderNotice::kQrCode: {
      TLoginAccount* account = GetLoginAccountList().FindByUser(FieldText(n.bytes.data(), 0, 21));
      if (account == nullptr) return;
      // The text runs from 42 to the end of the 243-byte record, 201 bytes at most. This fills
      // qr[0]; trade event 5 fills qr[1].
      account->qr[0].text = FieldText(n.bytes.data(), 42, n.bytes.size() - 42);
      Forward(kMsgQrCode, reinterpret_cast<std::int64_t>(account));
      return;
    }
    case ReaderNotice::kTradeEvent:
      OnTradeEvent(n.value, n.bytes);
      return;
    case ReaderNotice::kQuoteStep:
      OnQuoteStep(n.value);
      return;
    case ReaderNotice::kQuoteLogin:
      OnQuoteLogin(n.value, n.error);
      return;
  }
}

// ---- The state table ---------------------------------------------------------------

void LoginLogic::ApplyLoginState(const korvane::TLoginInfo& login) {
  // The account is found by user alone. The sign comes from the notice and is stored in the
  // branches below.
  TLoginAccount* account = GetLoginAccountList().FindByUser(FieldText(login.UserNo, 0, sizeof login.UserNo));
  if (account == nullptr) return;  // not one of ours
  const int error = login.ErrorCode;
  account->errorCode = error;
  account->loginState = login.LoginState;
  const std::wstring user = account->user;
  // The server answered: a login under way waits again for its next step;
  // any other answer ends the wait (the login is done, refused, or waits
  // for the trader: a password change, a verification, a certificate).
  const int step = login.LoginState;
  // Steps that are not in this list are intermediate. Step 5 without error 10040 is progress and
  // gets a fresh deadline; step 8 ends the wait because the login is ready.
  const bool progress = step != 2 && step != 8 && step != 10 && step != 11 && step != 12 && step != 13 &&
                        step != 18 && error != 10040;
  const bool underWay = (step == 2 && error == 0) || progress;
  // The count check keeps a notice for a login that nobody is waiting on, such as one that has
  // timed out, from starting a new wait.
  if (underWay && waiting_.count(account->serial) != 0)
    WaitForAnswer(account);
  else
    StopWaiting(account);
  switch (login.LoginState) {
    case 2:
      // Step 2 without error is accepted but not ready, hence state 4 until step 8 sets 2. On an
      // error, an open verification dialog keeps the state as it is, because it handles the answer
      // itself.
      if (error == 0)
        account->state = 4;
      else if (!IsSecondVerifyShown())
        account->state = 1;
      OnTradeLoginResult(account, login);
      return;
    case 8:
      account->state = 2;
      // This is the sign that LogoutTrade sends later.
      CopyField(account->sign, sizeof account->sign, FieldText(login.Sign, 0, sizeof login.Sign));
      OnLoginReady(account, login);
      return;
    case 10:
      // Error 1 gives state 3, and OnTradeDisconnect then does not report the login as ended;
      // other errors give state 1.
      account->state = error == 1 ? 3 : 1;
      OnTradeDisconnect(account, login);
      return;
    case 11:
      OnTradeLoginResult(account, login);
      return;
    case 12:
      account->state = 1;
      OnTradeLoginResult(account, login);
      return;
    case 13: {
      int text = -1;
      switch (error) {
        case 953001: text = 7; break;
        case 953002: text = 106; break;
        case 953003: text = 105; break;
        case 953011: text = 35; break;
        case 953012: text = 33; break;
        case 953013: text = 32; break;
        case 953014: text = 34; break;
        // An unlisted code keeps -1 and gets the general text with the number, for example "...
        // :953099(user)".
        default: break;
      }
      account->message = text >= 0 ? Text(text) + L"(" + user + L")"
                                   : Text(92) + L" :" + std::to_wstring(error) + L"(" + user + L")";
      account->state = 1;
      NotifyAccountChanged(account);
      // Reaches the window without NotifyLoginDone, so endedSign keeps its value here.
      if (account->timedLogin == 0) Forward(kMsgLoginDone, reinterpret_cast<std::int64_t>(account));
      return;
    }
    default:
      break;
  }
  // The steps handled above have returned already; this catches 10040 arriving with another step.
  if (error == 10040) {
    account->state = 1;
    OnTradeLoginResult(account, login);
    return;
  }
  if (login.LoginState == 18) {
    if (error != 0) account->message = Utf8Text(login.ErrorText, sizeof login.ErrorText, 1023);
    CopyField(account->sign, sizeof account->sign, FieldText(login.Sign, 0, sizeof login.Sign));
    Forward(kMsgResetMark, reinterpret_cast<std::int64_t>(account));
    return;
  }
  OnLoginProgress(account);
}

void LoginLogic::OnTradeLoginResult(TLoginAccount* account, const korvane::TLoginInfo& login) {
  // Comes first because LogoutTrade and the PIN request below read the sign from the account.
  CopyField(account->sign, sizeof account->sign, FieldText(login.Sign, 0, sizeof login.Sign));
  if (account->loginState == 11) {
    TModifyPassword* dialog = nullptr;
    {
      std::lock_guard<std::recursive_mutex> guard(lock);
      dialog = passwordDialog;
    }
    if (dialog != nullptr && dialog->Mode() == 1) dialog->Open(1);  // the login window's
    return;
  }
  // With a login window the query goes out and the user can go on; without one nobody could
  // answer, so the session is logged out.
  if (account->loginState == 12) {
    MarkAccountError(account->errorCode, login);
    if (loginWindow_ != nullptr) {
      korvane::TUserSign key{};
      std::memcpy(key.User, login.UserNo, sizeof key.User);
      std::memcpy(key.Sign, login.Sign, sizeof key.Sign);
      if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->QryTrade30D0(&key);
    } else {
      LogoutTrade(account);
    }
    ShowAccountError(account->errorCode, login);
    return;
  }
  const int code = account->errorCode;
  VLForm* owner = loginWindow_;
  switch (code) {
    case 10040:
      MarkAccountError(code, login);
      if (loginWindow_ == nullptr) LogoutTrade(account);
      ShowAccountError(code, login);
      // Posted rather than called, so the window handles it after this handler has returned.
      PostAccount(kMsgLoginLocked, code, account);
      return;
    case 953015:
      // A non-zero answer logs out; zero opens the certificate application. The two cases below
      // have the same shape but report the login done instead of logging out.
      if (ShowMessageBox(owner, Text(48), Text(150), 0) != 0)
        LogoutTrade(account);
      else
        ShowCertificateApply(account, 0);
      return;
    case 953016:
      if (ShowMessageBox(owner, Text(48), Text(151), 1) != 0) {
        NotifyLoginDone(account);
      } else {
        // 64 bytes: the sign at 0, the user at 21, the PIN at 42 and the letter 'D' at 63. Since
        // it holds the PIN, the request is wiped together with both copies once it is sent.
        std::uint8_t request[64] = {};
        const std::string user = GbkText(account->user);
        std::memcpy(request, account->sign, strnlen(account->sign, 20));
        CopyField(reinterpret_cast<char*>(request) + 21, 21, user);
        std::wstring pin = UnmaskWide(account->fromList != 0 ? account->savedSecond : account->typedSecond);
        std::string gbkPin = platform::FromWide(pin, platform::kCodePageGbk);
        CopyField(reinterpret_cast<char*>(request) + 42, 21, gbkPin);  // the PIN travels plain here
        request[63] = 'D';
        if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->QryTrade31A0(request);
        Wipe(pin);
        Wipe(gbkPin);
        Wipe(request, sizeof request);
      }
      return;
    case 953017:
      if (ShowMessageBox(owner, Text(48), Text(152), 1) != 0)
        NotifyLoginDone(account);
      else
        ShowCertificateApply(account, 1);
      return;
    default:
      break;
  }
  // The dialog receives success as well as failure, and the account's message is left alone.
  if (IsSecondVerifyShown()) {  // the dialog takes the answer
    TSecondVertify* dialog = nullptr;
    {
      std::lock_guard<std::recursive_mutex> guard(lock);
      dialog = secondVerifyDialog;
    }
    if (dialog != nullptr) dialog->OnLoginAnswer(code);
    return;
  }
  if (code != 0) {
    // The message is set before the two notifications so that the window reads the new text.
    account->message = Utf8Text(login.ErrorText, sizeof login.ErrorText, 1023);
    NotifyAccountChanged(account);
    NotifyLoginDone(account);
    ShowAccountError(code, login);
    return;
  }
  // Only a message is shown here: the login is reported done when step 8 arrives.
  account->message = Text(0) + SiteName(account) + L"|" + account->user + L"," + Text(1);
  NotifyAccountChanged(account);
}

void LoginLogic::OnTradeDisconnect(TLoginAccount* account, const korvane::TLoginInfo& login) {
  account->message = Text(0) + L" " + SiteName(account) + L", " + Utf8Text(login.ErrorText, sizeof login.ErrorText, 200);
  NotifyAccountChanged(account);
  ShowAccountError(login.ErrorCode, login);
  GetLoginContainer().Reload(GetLoginGlobals().clientLink);
  // The drop of a session whose login end was told already (a refused one,
  // its disconnect arriving late) does not end the login sent after it.
  const bool toldAlready = std::strncmp(login.Sign, account->endedSign, sizeof account->endedSign) == 0;
  if (login.ErrorCode != 1 && !toldAlready) NotifyLoginDone(account);
}

void LoginLogic::OnLoginProgress(TLoginAccount* account) {
  int text = -1;
  // Steps without a text leave the previous message standing. Step 8 comes in through
  // OnLoginReady.
  switch (account->loginState) {
    case 4: text = 2; break;
    case 5: text = 15; break;
    case 6: text = 14; break;
    case 7: text = 16; break;
    case 8: text = 6; break;
    default: return;
  }
  account->message = Text(0) + SiteName(account) + L", " + account->user + Text(text) + L" ";
  NotifyAccountChanged(account);
}

void LoginLogic::OnLoginReady(TLoginAccount* account, const korvane::TLoginInfo& login) {
  OnLoginProgress(account);
  // Reloaded before the login is reported done, so whoever reacts to that finds the container up
  // to date.
  GetLoginContainer().Reload(GetLoginGlobals().clientLink);
  NotifyLoginDone(account);
  // The ready login itself: its success clears a block the title keeps.
  ShowAccountError(0, login);
}

// ---- Quote link --------------------------------------------------------------------

void LoginLogic::OnQuoteStep(int step) {
  if (step == korvane::kStateQuoteLost) {
    WriteLogLine(L"[TLoginQuoteSpi::CLT_STEP_DISCONNECT__In]\r\n");
    VLForm* main = MainForm();
    // A loss is announced only after a completed load and while the main window is not minimised;
    // with no main window it is announced too.
    if (quoteReady_ && (main == nullptr || !main->IsMin())) PostUnlink(1);
    WriteLogLine(L"[TLoginQuoteSpi::CLT_STEP_DISCONNECT__Out]\r\n");
    return;
  }
  if (step != korvane::kStateReady) return;
  // Balances RunReadyLoadEarly: an early load raises the count to 1, its notice lowers it to 0,
  // and a ready step after a reconnect loads again.
  if (earlyLoads_ > 0) {
    --earlyLoads_;  // the login window ran this step's load already
    quoteReady_ = true;
    WriteLogLine(L"[TLoginQuoteSpi::CLT_STEP_READY] loaded already\r\n");
    PostUnlink(0);
    return;
  }
  BuildCatalogues();
  LoadAccountFile();
  quoteReady_ = true;
  WriteLogLine(L"[TLoginQuoteSpi::CLT_STEP_READY]\r\n");
  PostUnlink(0);
}

// Flag 1 announces a lost link, 0 a ready one. Without the popup nothing happens.
void LoginLogic::PostUnlink(int flag) {
  TQuoteUnlink* unlink = GetLoginGlobals().unlink;
  if (unlink != nullptr && unlink->Popup() != nullptr) unlink->Popup()->PostUserMsg(kMsgQuoteUnlink, 0, flag);
}

void LoginLogic::OnSkinChanged() {
  TQuoteUnlink* unlink = GetLoginGlobals().unlink;
  if (unlink != nullptr && unlink->Popup() != nullptr) unlink->Popup()->PostUserMsg(kMsgSkinChanged, 0, 0);
}

void LoginLogic::BuildCatalogues() {
  LoginGlobals& g = GetLoginGlobals();
  // Catalogues that already have groups are kept, so a repeated ready step does not rebuild them.
  if (g.clientLink == nullptr || GetSiteCatalog().HasGroups()) return;
  const std::string package = g.packageCode;
  GetCompanyCatalog().Rebuild(g.clientLink, package);
  GetSiteCatalog().Load(g.clientLink);
  GetSiteCatalog().Sort(package);
  SetPreferredKind(DefaultFamily(package));
}

bool LoginLogic::RunReadyLoadEarly() {
  // False leaves the work to the ready notice. That holds when the load is already done, when
  // there is no link, and when the site catalogue stays empty below.
  if (quoteReady_ || GetLoginGlobals().clientLink == nullptr) return false;
  BuildCatalogues();
  if (!GetSiteCatalog().HasGroups()) return false;  // ClientLink has no reference data yet
  LoadAccountFile();
  // Counted only after the load has gone through, because the matching notice will then skip its
  // own.
  ++earlyLoads_;
  quoteReady_ = true;
  WriteLogLine(L"[ShowLoginWindow] the ready step's load runs ahead of its notice\r\n");
  return true;
}

void LoginLogic::OnQuoteLogin(int kind, int error) {
  VLForm* main = MainForm();
  const bool mainShown = main != nullptr && main->IsShow();
  QuoteAuthState& state = GetQuoteAuthState();
  // Kind 1 with error 0 sets the flag; every other result clears it, so an old success does not
  // outlive a later failure.
  state.authenticated = kind == 1 && error == 0 ? 1 : 0;
  state.lastError = error;
  if (TQuoteTitle* title = QuoteTitle()) {
    title->SetSize(static_cast<float>(title->UpdateWidth()), 38);
    title->Redraw();
  }
  if (mainShown) {
    // The login window is opened first so that it exists when the error is forwarded to it.
    if (error == 10006) ShowLoginWindow(1);
    Forward(kMsgQuoteLoginError, error);
  }
  Forward(kMsgQuoteLogin, 0);
}

// ---- Trade events and the investor page -------------------------------------------

void LoginLogic::OnTradeEvent(int kind, const std::vector<std::uint8_t>& record) {
  if (kind == 1) {
    // The 57-byte record: company at 0, user at 11, key id at 32 and token at 36, where 36 + 21 =
    // 57.
    const std::string company = FieldText(record.data(), 0, 11), user = FieldText(record.data(), 11, 21);
    std::int32_t keyId = 0;
    std::memcpy(&keyId, record.data() + 32, sizeof keyId);
    std::string token = FieldText(record.data(), 36, 21);
    char query[2048];
    std::snprintf(query, sizeof query,
                  "companyID=%s&userid=%s&keyid=%d&passwd=%s&pcompinfo=%s&productinfo=%s&productversion=V%s",
                  company.c_str(), user.c_str(), keyId, token.c_str(), "TK", "TK", "9.5.11");
    Wipe(token);
    // The old query holds a token too and is overwritten before the assignment can free its
    // buffer.
    Wipe(investorQuery_);
    investorQuery_ = platform::GbkToUtf8(query);
    Wipe(query, sizeof query);
    const std::string& host = GetCredentialSettings().investorHost;
    // Without a host the URL is empty and OpenInvestorPage returns at once.
    investorUrl_ = host.empty() ? std::wstring() : L"https://" + WideOf(host) + L"/loginByKey.do";
    OpenInvestorPage();  // already on the UI thread: what 1058 does
    return;
  }
  TLoginAccount* account = GetLoginAccountList().FindByUser(FieldText(record.data(), 21, 21));
  if (account == nullptr) return;
  if (kind == 5) {
    // Text from 42 to 242, then the kind byte at 243, the last of the 244 bytes copied by the
    // sink.
    account->qr[1].text = FieldText(record.data(), 42, 201);
    account->qr[1].kind = static_cast<char>(record[243]);
    PostAccount(kMsgQrCode, 0, account);
    return;
  }
  if (kind == 6) {
    std::int32_t error = 0;
    // The error is at 42, the reply text at 46 and the answer letter at 247, since 46 + 201 = 247.
    // The letter counts only when the error is 0, and letters other than '0' and '1' are ignored.
    std::memcpy(&error, record.data() + 42, sizeof error);
    if (error != 0) {
      account->qr[1].reply = FieldText(record.data(), 46, 201);
      PostAccount(kMsgQrReply, 0, account);
    } else if (record[247] == '0') {
      PostAccount(kMsgQrConfirmed, 0, account);
    } else if (record[247] == '1') {
      PostAccount(kMsgQrRefused, 0, account);
    }
  }
}

// ---- Reader-thread sinks -----------------------------------------------------------

namespace {

// Copies the body, so the UI thread does not depend on the caller's buffer. The size must not
// exceed what the record really holds.
ReaderNotice NoticeOf(ReaderNotice::Kind kind, const void* body, std::size_t size) {
  ReaderNotice n;
  n.kind = kind;
  if (body != nullptr && size != 0) {
    const auto* p = static_cast<const std::uint8_t*>(body);
    n.bytes.assign(p, p + size);
  }
  return n;
}

// The login of (user, sign) as ClientLink holds it now, copied.
void FetchLogin(const void* record, korvane::TLoginInfo* out) {
  // Without a link or a match *out keeps what the caller put in, so it has to be initialised
  // beforehand.
  korvane::IClientLink* link = GetLoginGlobals().clientLink;
  if (link == nullptr) return;
  const std::string user = FieldText(record, 0, 21), sign = FieldText(record, 21, 21);
  const korvane::TLoginInfo* found = nullptr;
  if (link->GetLogins(user.c_str(), sign.c_str(), &found, 1, false) == 1 && found != nullptr) *out = *found;
}

// A sink never makes the logic: its hidden form belongs to the UI thread.
void PostToLogic(ReaderNotice notice) {
  if (LoginLogic* logic = LiveLoginLogic()) {
    logic->Post(std::move(notice));
    return;
  }
  WriteLogLine(L"[LoginLogic] a notice before the start-up is dropped\r\n");
}

}  // namespace

void TLoginTradeSpi::OnLoginStateNotice(const korvane::TLoginInfo* login) {
  if (login == nullptr) return;
  ReaderNotice n;
  n.kind = ReaderNotice::kLoginState;
  n.login = *login;  // ClientLink republishes a login as a new copy on each change
  PostToLogic(std::move(n));
}

void TLoginTradeSpi::OnError(const void* body) {
  if (body == nullptr) return;
  // 269 bytes is also the size of the record that TakePasswordResult hands to the dialog.
  ReaderNotice n = NoticeOf(ReaderNotice::kError, body, 269);
  korvane::TLoginInfo login{};
  // The error record holds the user at 0 and the sign at 21.
  FetchLogin(body, &login);
  n.login = login;
  PostToLogic(std::move(n));
}

void TLoginTradeSpi::OnChangePassword(const void* body) {
  if (body == nullptr) return;
  ReaderNotice n = NoticeOf(ReaderNotice::kChangePassword, body, 47);
  FetchLogin(body, &n.login);
  PostToLogic(std::move(n));
}

void TLoginTradeSpi::OnTrade30D0(const void* body, std::uint16_t count, std::uint32_t) {
  if (body == nullptr) return;
  // The count is widened before the multiplication. A count of 0 still posts a notice, with no
  // bytes.
  ReaderNotice n = NoticeOf(ReaderNotice::kVerifyMethods, body, std::size_t(count) * 244);
  n.value = count;
  PostToLogic(std::move(n));
}

void TLoginTradeSpi::OnVerificationCode(const void* body) {
  if (body != nullptr) PostToLogic(NoticeOf(ReaderNotice::kVerificationCode, body, 55));
}

void TLoginTradeSpi::OnQRCode(const void* body) {
  if (body != nullptr) PostToLogic(NoticeOf(ReaderNotice::kQrCode, body, 243));
}

void TLoginTradeSpi::OnTradeNtf3181(const void* body) {
  if (body != nullptr) PostToLogic(NoticeOf(ReaderNotice::kResetAnswer, body, 247));
}

void TLoginTradeSpi::OnTradeEvent(std::uint8_t kind, const void* record) {
  // The sizes differ by kind, and OnTradeEvent on the form reads fixed offsets up to them: byte
  // 247 for kind 6 needs all 248. Unknown kinds are dropped before anything is copied.
  std::size_t size = 0;
  switch (kind) {
    case 1: size = 57; break;
    case 5: size = 244; break;
    case 6: size = 248; break;
    default: return;
  }
  if (record == nullptr) return;
  ReaderNotice n = NoticeOf(ReaderNotice::kTradeEvent, record, size);
  n.value = kind;
  PostToLogic(std::move(n));
}

void TLoginQuoteSpi::OnStateChange(std::uint8_t state) {
  // OnQuoteStep acts on these two states alone, so the others do not take up room in the message
  // queue.
  if (state != korvane::kStateReady && state != korvane::kStateQuoteLost) return;
  ReaderNotice n;
  n.kind = ReaderNotice::kQuoteStep;
  n.value = state;
  PostToLogic(std::move(n));
}

void TLoginQuoteSpi::OnQuoteLogin(std::uint8_t kind, std::int32_t error) {
  ReaderNotice n;
  n.kind = ReaderNotice::kQuoteLogin;
  n.value = kind;
  n.error = error;
  PostToLogic(std::move(n));
}

TLoginTradeSpi& GetTradeSpi() {
  static TLoginTradeSpi spi;
  return spi;
}

TLoginQuoteSpi& GetQuoteSpi() {
  static TLoginQuoteSpi spi;
  return spi;
}

}  // namespace logindesk
