// Login states and users: the login-request result (0x3001), the login
// records (0x3005, 0x3006) with the follow-up requests of a ready login,
// and the user information (0x3011) that sets the current account.
#include <cstring>

#include "LinkCore.h"
#include "LoginPart.h"
#include "LoginRecords.h"
#include "refdata/Paging.h"

namespace clientlink {

namespace {

void TerminateLoginTexts(korvane::TLoginInfo& l) {
  TerminateText(l.UserNo, sizeof l.UserNo);
  TerminateText(l.Sign, sizeof l.Sign);
  TerminateText(l.UserText, sizeof l.UserText);
  TerminateText(l.TradeApi, sizeof l.TradeApi);
  TerminateText(l.TradeDate, sizeof l.TradeDate);
  TerminateText(l.Password, sizeof l.Password);
  TerminateText(l.ErrorText, sizeof l.ErrorText);
  TerminateText(l.CompanyNo, sizeof l.CompanyNo);
  TerminateText(l.SiteAddrNo, sizeof l.SiteAddrNo);
  TerminateText(l.CloudText, sizeof l.CloudText);
  TerminateText(l.ExtNo, sizeof l.ExtNo);
  TerminateText(l.ExtText1, sizeof l.ExtText1);
  TerminateText(l.ExtText2, sizeof l.ExtText2);
  TerminateText(l.OpenExtra, sizeof l.OpenExtra);
}

std::string UserSignKey(std::string_view user, std::string_view sign) {
  std::string key(user);
  key += sign;
  return key;
}

}  // namespace

const korvane::TLoginInfo* TLoginPart::StoreLogin(const std::uint8_t* record, bool notice) {
  korvane::TLoginInfo login;
  std::memcpy(&login, record, sizeof login);
  TerminateLoginTexts(login);
  // Before the record is published: a funds answer read on the other pipe
  // from now on finds the sign's funds waiting.
  HoldFundsUntilReadyAnswer(login, notice && login.LoginState == kLoginStateReady);
  std::lock_guard<std::mutex> lock(loginMutex_);
  const std::string key = UserSignKey(Field(login.UserNo), Field(login.Sign));
  auto previous = logins_.find(key);
  const korvane::TLoginInfo* before = previous == logins_.end() ? nullptr : previous->second;
  const korvane::TLoginInfo* stored = Publish(logins_, loginCopies_, key, login);
  if (before && before != stored) {
    // The user records of this login follow it to the new copy.
    for (auto& [userKey, user] : users_) {
      if (user->Login != before) continue;
      korvane::TUserRecord moved = *user;
      moved.Login = stored;
      Publish(users_, userCopies_, userKey, moved);
    }
  }
  return stored;
}

void TLoginPart::OnTradeLoginRsp(const TFrame& frame) {
  if (frame.RecordCount() == 0 || !RecordsFit(frame, sizeof(korvane::TLoginResult))) return;
  korvane::TLoginResult answer;
  std::memcpy(&answer, frame.Record(0), sizeof answer);
  if (answer.Result == 0) return;
  // A refused request reaches the subscribers as a login record in state
  // 13 with the result as its error; it is not stored.
  korvane::TLoginInfo login{};
  PutText(login.UserNo, Field(answer.UserNo));
  login.LoginState = kLoginStateRefused;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&login) + kLoginErrorAt, &answer.Result, 4);
  core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                         [&](korvane::IClientTradeSpi* spi) { spi->OnLoginStateNotice(&login); });
}

void TLoginPart::OnLoginInfoRsp(const TFrame& frame) {
  if (!RecordsFit(frame, sizeof(korvane::TLoginInfo))) return;
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) StoreLogin(frame.Record(i));
}

void TLoginPart::OnLoginStateNtf(const TFrame& frame) {
  if (!RecordsFit(frame, sizeof(korvane::TLoginInfo))) return;
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    // The stored entry is written only on this (the trade) reader thread,
    // so it stays as it is while the subscribers read it.
    const korvane::TLoginInfo* login = StoreLogin(frame.Record(i), true);
    const std::uint8_t state = login->LoginState;
    core_.LogFormat("登录状态 %s %d %d", login->UserNo, state, login->IsReady ? 1 : 0);
    core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                           [&](korvane::IClientTradeSpi* spi) { spi->OnLoginStateNotice(login); });
    core_.Log("OnLoginStateNotice CTClientTrade End");
    if (state == kLoginStateReady) {
      OnLoginReady(*login);
      core_.Notify<korvane::ISwtTradeSpi>(korvane::kSpiSwtTrade,
                                          [&](korvane::ISwtTradeSpi* spi) { spi->OnLogin(login); });
    } else if (state == kLoginStateUserUpdate) {
      core_.Log("OnUserInfoUpdate Start");
      core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                             [&](korvane::IClientTradeSpi* spi) { spi->OnUserInfoUpdate(); });
      core_.Log("OnUserInfoUpdate End");
      core_.Notify<korvane::ISwtTradeSpi>(korvane::kSpiSwtTrade,
                                          [&](korvane::ISwtTradeSpi* spi) { spi->OnLogin(login); });
      core_.Log("OnLoginStateNotice CTSwtTradeSpi End");
    }
  }
}

// A ready login: its lists (list A only the first time) and its users.
void TLoginPart::OnLoginReady(const korvane::TLoginInfo& login) {
  char sign[21] = {};
  PutText(sign, Field(login.Sign));
  if (!HasListA(sign)) {
    if (SendTrade(0x3150, sign, sizeof sign) == 0) SendTrade(0x3152, sign, sizeof sign);
  }
  {
    std::lock_guard<std::mutex> lock(core_.AccountLock());
    currenciesAskedAgain_.erase(std::string(Field(sign)));
  }
  AskCurrencies(sign, true);
  SendTrade(0x3170, sign, sizeof sign);
  korvane::TUserSignReq key{};
  PutText(key.UserNo, Field(login.UserNo));
  PutText(key.Sign, sign);
  SendTrade(0x3010, &key, sizeof key);
}

void TLoginPart::OnUserInfoRsp(const TFrame& frame) {
  if (!RecordsFit(frame, sizeof(korvane::TUserInfoRow))) return;
  char loginUser[21] = {};
  char loginSign[21] = {};
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    korvane::TUserInfoRow info;
    std::memcpy(&info, frame.Record(i), sizeof info);
    TerminateText(info.AccountText, sizeof info.AccountText);
    TerminateText(info.Sign, sizeof info.Sign);
    TerminateText(info.UserNo, sizeof info.UserNo);
    TerminateText(info.UserName, sizeof info.UserName);
    core_.SetCurrentAccount(info.AccountText, info.Sign);  // takes the account lock itself
    if (loginUser[0] == '\0' && info.UserNo[0] != '\0') {
      PutText(loginUser, Field(info.UserNo));
      PutText(loginSign, Field(info.Sign));
    }
    std::lock_guard<std::mutex> lock(loginMutex_);
    auto login = logins_.find(UserSignKey(Field(info.UserNo), Field(info.Sign)));
    const korvane::TLoginInfo* loginRecord = login == logins_.end() ? nullptr : login->second;
    std::string userKey = UserSignKey(Field(info.AccountText), Field(info.Sign));
    auto current = users_.find(userKey);
    korvane::TUserRecord user{};
    if (current == users_.end()) {
      PutText(user.User, Field(info.AccountText));
      PutText(user.Sign, Field(info.Sign));
      user.Login = loginRecord;
    } else {
      user = *current->second;
      if (loginRecord) user.Login = loginRecord;
    }
    std::memset(user.Name, 0, sizeof user.Name);
    PutText(user.Name, Field(info.UserName));
    Publish(users_, userCopies_, std::move(userKey), user);
  }
  if (!frame.IsLast()) return;
  core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                         [&](korvane::IClientTradeSpi* spi) { spi->OnUserInfoUpdate(); });
  core_.Notify<korvane::ISwtTradeSpi>(korvane::kSpiSwtTrade,
                                      [&](korvane::ISwtTradeSpi* spi) { spi->OnUserInfo(loginUser, loginSign); });
  const korvane::TUserSign all{};
  QryBankAccount(&all, nullptr);
}

}  // namespace clientlink
