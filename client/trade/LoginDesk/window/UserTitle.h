// TUserTitle: the trade button in MainShell's header (header control 0).
// It shows which trade accounts are logged in, opens the trade login window
// when clicked, and through TUserReconnect logs in again, without asking,
// the accounts whose trade link dropped after they had been ready. UI thread.
#pragma once
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "HeaderTitle.h"
#include "korvane/VornCtrl.h"

namespace korvane {
struct TLoginInfo;
}

namespace logindesk {

// A login as ClientLink names it: user and sign (GBK). ClientLink publishes
// a new record on every change, so a record's address names nothing.
using LoginKey = std::pair<std::string, std::string>;
LoginKey KeyOfLogin(const korvane::TLoginInfo& login);

// The gateway's error that needs the user before another try (code 3 of a
// "CTP..." gateway, ...); the gateway name is compared upper-cased.
bool IsBlockingLoginError(int code, std::string_view gateway);
// Whether a candidate's n-th tick (from 0) sends a login: ticks 0-6, then
// ever wider gaps up to 15 until tick 600, then every 20th tick.
bool IsReconnectTick(int n);

// The four sets of the automatic reconnect.
class TUserReconnect {
 public:
  virtual ~TUserReconnect() = default;

  // Adds each login that dropped after it had been ready (not while a login
  // window is open, not one the user logged out).
  void CheckAccountStatus();
  // The user starts logins in the login window: candidates, failed and
  // blocked logins are forgotten; the logged-out ones are kept.
  void ResetLogins();
  // The login needs the user (second verification, QR confirmation).
  void MarkFailed(const korvane::TLoginInfo& login);
  // A login's reported error: 1 logged out, a blocking one, or 0 clearing
  // the block; a connected login is no longer logged out.
  void NoteAccountError(int code, const korvane::TLoginInfo& login);
  // One timer tick over the candidates; false when none is left.
  bool WalkCandidates();

  const std::map<LoginKey, int>& Candidates() const { return candidates_; }
  bool IsLoggedOut(const LoginKey& key) const { return loggedOut_.count(key) != 0; }
  bool IsBlocked(const LoginKey& key) const { return blocked_.count(key) != 0; }
  bool IsFailed(const LoginKey& key) const { return failed_.count(key) != 0; }
  const std::set<LoginKey>& Blocked() const { return blocked_; }
  const std::set<LoginKey>& LoggedOut() const { return loggedOut_; }

 protected:
  std::map<LoginKey, int> candidates_;  // with the attempt counter
  std::set<LoginKey> loggedOut_, failed_, blocked_;
};

class TUserTitle final : public THeaderTitle, public TUserReconnect {
 public:
  TUserTitle();

  // Text 60 with the number of logged-in logins, the one user, or text 61.
  std::wstring TitleText() const;
  // The title's width + 35; also handed to MainShell as header 0's width.
  int UpdateWidth();
  // A login's state changed (the login flow's error report).
  void AccountChange(int code, const korvane::TLoginInfo& login);
  // Arms the timer with a new period of 15 to 30 s, unless a login window
  // is open.
  void RestartTrade();
  unsigned Period() const { return period_; }
  // Timer ticks since the control was made.
  int Ticks() const { return ticks_; }

  // Tests: a fixed timer period instead of the random one (0: random).
  static void SetPeriodForTest(unsigned ms);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgTimer() override;

 private:
  unsigned period_ = 0;
  int ticks_ = 0;
  std::mt19937 random_;
};

}  // namespace logindesk
