// The local reads of the login, user, bank-account and login-request
// tables, all under the login lock; and the bank accounts the server sends.
// Pointers handed out point to published copies, which never change.
#include <cstdio>
#include <cstring>

#include <korvane/TradeApi.h>

#include "LinkCore.h"
#include "LoginPart.h"
#include "LoginRecords.h"
#include "refdata/RefDataLink.h"
#include "refdata/Paging.h"

namespace clientlink {

namespace {

// "%s_%s_%s_%s" of the texts at 0, 21, 42 and 53 of a bank-account record.
std::string BankAccountKey(const void* record) {
  const char* r = static_cast<const char*>(record);
  std::string key(ArgText(r, 20));
  key += '_';
  key += ArgText(r + 21, 20);
  key += '_';
  key += ArgText(r + 42, 10);
  key += '_';
  key += ArgText(r + 53, 50);
  return key;
}

// Login and user tables: with user and sign both given, start at that key
// (after it with next; nothing when absent); else at the first entry. Without
// next one entry.
template <class Map, class Emit>
int PageByUserSign(const Map& table, const char* user, const char* sign, int max, bool next, Emit emit) {
  if (max <= 0) return 0;
  auto it = table.begin();
  const std::string_view u = ArgText(user), s = ArgText(sign);
  if (!u.empty() && !s.empty()) {
    std::string key(u);
    key += s;
    it = table.find(key);
    if (it == table.end()) return 0;
    if (next) ++it;
  }
  const int limit = next ? max : 1;
  int n = 0;
  for (; it != table.end() && n < limit; ++it) emit(it->second, n++);
  return n;
}

}  // namespace

int TLoginPart::GetLoginCount() {
  std::lock_guard<std::mutex> lock(loginMutex_);
  return static_cast<int>(logins_.size());
}

int TLoginPart::GetLogins(const char* user, const char* sign, const korvane::TLoginInfo** out, int max, bool next) {
  if (!out) return 0;
  std::lock_guard<std::mutex> lock(loginMutex_);
  return PageByUserSign(logins_, user, sign, max, next,
                        [&](const korvane::TLoginInfo* login, int i) { out[i] = login; });
}

int TLoginPart::GetUserCount() {
  std::lock_guard<std::mutex> lock(loginMutex_);
  return static_cast<int>(users_.size());
}

int TLoginPart::GetUsers(const char* user, const char* sign, const void** out, int max, bool next) {
  if (!out) return 0;
  std::lock_guard<std::mutex> lock(loginMutex_);
  return PageByUserSign(users_, user, sign, max, next,
                        [&](const korvane::TUserRecord* record, int i) { out[i] = record; });
}

bool TLoginPart::UserLoginReady(const std::string& userSign) {
  auto it = users_.find(userSign);
  if (it == users_.end()) return false;
  const korvane::TLoginInfo* login = it->second->Login;
  return login && login->IsReady != 0;
}

void TLoginPart::OnBankAccounts(const TFrame& frame) {
  if (!RecordsFit(frame, sizeof(korvane::TBankAccountData))) return;
  std::lock_guard<std::mutex> lock(loginMutex_);
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    korvane::TBankAccountData account;
    std::memcpy(&account, frame.Record(i), sizeof account);
    for (auto [field, size] : {std::pair<char*, std::size_t>{account.UserNo, sizeof account.UserNo},
                               {account.Sign, sizeof account.Sign},
                               {account.BankNo, sizeof account.BankNo},
                               {account.BankAccount, sizeof account.BankAccount},
                               {account.CurrencyNo, sizeof account.CurrencyNo},
                               {account.BankName, sizeof account.BankName}})
      TerminateText(field, size);
    Publish(bankAccounts_, bankCopies_, BankAccountKey(&account), account);
  }
}

int TLoginPart::GetBankAccountCount() {
  std::lock_guard<std::mutex> lock(loginMutex_);
  int n = 0;
  for (const auto& [key, account] : bankAccounts_) {
    std::string userSign(Field(account->UserNo));
    userSign += Field(account->Sign);
    if (UserLoginReady(userSign)) ++n;
  }
  return n;
}

int TLoginPart::GetBankAccounts(const void* key, const void** out, int max, bool next) {
  if (!out || max <= 0) return 0;
  std::lock_guard<std::mutex> lock(loginMutex_);
  auto it = bankAccounts_.begin();
  if (key) {
    it = bankAccounts_.find(BankAccountKey(key));
    if (it == bankAccounts_.end()) return 0;
    if (next) ++it;
  }
  int n = 0;
  for (; it != bankAccounts_.end() && n < max; ++it) {
    std::string userSign(Field(it->second->UserNo));
    userSign += Field(it->second->Sign);
    if (UserLoginReady(userSign)) out[n++] = it->second;
    if (!next) break;
  }
  return n;
}

const void* TLoginPart::GetUserRecord(const char* user) {
  if (!user) return nullptr;
  const std::string_view wanted = ArgText(user);
  std::lock_guard<std::mutex> lock(loginMutex_);
  for (const auto& [key, record] : users_) {
    if (Field(record->User) == wanted && record->Login && record->Login->IsReady != 0) return record;
  }
  return nullptr;
}

bool TLoginPart::GetLoginRequest(const char* user, korvane::TTradeLoginInfo* out) {
  if (!user || !out) return false;
  std::lock_guard<std::mutex> lock(loginMutex_);
  auto it = loginRequests_.find(ArgText(user));
  if (it == loginRequests_.end()) return false;
  *out = it->second;
  return true;
}

bool TLoginPart::GetUserTradeSite(korvane::TSiteInfo* out, const char* user) {
  if (!out) return false;
  std::lock_guard<std::mutex> lock(loginMutex_);
  // The trade address of one user's last login request.
  auto siteOf = [&](std::string_view u) {
    auto request = loginRequests_.find(u);
    if (request == loginRequests_.end()) return false;
    const korvane::TTradeLoginInfo& r = request->second;
    const std::string company(Field(r.CompanyNo)), site(Field(r.SiteNo));
    korvane::TSiteInfo found{};
    if (core_.RefData().GetTradeAddresses(company.c_str(), site.c_str(), &found, 1, false) != 1) return false;
    *out = found;
    return true;
  };
  const std::string_view wanted = ArgText(user);
  if (!wanted.empty()) return siteOf(wanted);
  for (const auto& [key, login] : logins_) {
    if (login->IsReady != 0 && siteOf(Field(login->UserNo))) return true;
  }
  return false;
}

}  // namespace clientlink
