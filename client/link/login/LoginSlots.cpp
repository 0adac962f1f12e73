// The IClientLink slots of trade login, accounts, users, bank accounts and the per-login lists.
#include "DataManager.h"
#include "LoginPart.h"

namespace clientlink {

int TDataManagerApi::TradeLogin(const korvane::TTradeLoginInfo* info) { return Login().TradeLogin(info); }
int TDataManagerApi::TradeLoginWithSite(const void* record384) { return Login().TradeLoginWithSite(record384); }
int TDataManagerApi::TradeLogout(const char* user, const char* sign) { return Login().TradeLogout(user, sign); }
int TDataManagerApi::TradeReopen(const char* user, const char* sign) { return Login().TradeReopen(user, sign); }
int TDataManagerApi::GetLoginCount() { return Login().GetLoginCount(); }
int TDataManagerApi::GetLogins(const char* user, const char* sign, const korvane::TLoginInfo** out, int max,
                               bool next) {
  return Login().GetLogins(user, sign, out, max, next);
}
int TDataManagerApi::GetUserCount() { return Login().GetUserCount(); }
int TDataManagerApi::GetUsers(const char* user, const char* sign, const void** out, int max, bool next) {
  return Login().GetUsers(user, sign, out, max, next);
}
int TDataManagerApi::GetBankAccountCount() { return Login().GetBankAccountCount(); }
int TDataManagerApi::GetBankAccounts(const void* key, const void** out, int max, bool next) {
  return Login().GetBankAccounts(key, out, max, next);
}
int TDataManagerApi::ChangePassword(const void* record85) { return Login().ChangePassword(record85); }
int TDataManagerApi::QryBill(const void* record55) { return Login().QryBill(record55); }
int TDataManagerApi::QryBankAccount(const korvane::TUserSign* key, std::uint32_t* requestId) {
  return Login().QryBankAccount(key, requestId);
}
int TDataManagerApi::QryBankBalance(const void* record167) { return Login().QryBankBalance(record167); }
int TDataManagerApi::BankTransfer(const void* record176) { return Login().BankTransfer(record176); }
int TDataManagerApi::QryBankTransfer(const korvane::TUserSign* key, std::uint32_t* requestId) {
  return Login().QryBankTransfer(key, requestId);
}
int TDataManagerApi::QryVerificationCode(const void* record244) { return Login().QryVerificationCode(record244); }
int TDataManagerApi::CheckVerificationCode(const void* record55) { return Login().CheckVerificationCode(record55); }
int TDataManagerApi::QryQRCode(const korvane::TUserSign* key) { return Login().QryQRCode(key); }
int TDataManagerApi::AccountCashSwapTransfer(const void* record231) {
  return Login().AccountCashSwapTransfer(record231);
}
int TDataManagerApi::GetTrade3151Count(const char* sign) { return Login().GetTrade3151Count(sign); }
int TDataManagerApi::GetTrade3151Codes(const char* sign, const char* from, char* out11, int max, bool next) {
  return Login().GetTrade3151Codes(sign, from, out11, max, next);
}
int TDataManagerApi::GetTrade3153Count(const char* sign, const char* code) {
  return Login().GetTrade3153Count(sign, code);
}
int TDataManagerApi::GetTrade3153Items(const char* sign, const char* code, const char* from, char* out21, int max,
                                       bool next) {
  return Login().GetTrade3153Items(sign, code, from, out21, max, next);
}
int TDataManagerApi::GetTradeCurrencyCount(const char* sign) { return Login().GetTradeCurrencyCount(sign); }
int TDataManagerApi::GetTradeCurrencies(const char* sign, const char* from, char* out21, int max, bool next) {
  return Login().GetTradeCurrencies(sign, from, out21, max, next);
}
bool TDataManagerApi::GetUserTradeSite(korvane::TSiteInfo* out, const char* user) {
  return Login().GetUserTradeSite(out, user);
}
int TDataManagerApi::GetTrade3171Count(const char* sign) { return Login().GetTrade3171Count(sign); }
int TDataManagerApi::GetTrade3171Items(const char* sign, const char* from, void* out32, int max, bool next) {
  return Login().GetTrade3171Items(sign, from, out32, max, next);
}
const void* TDataManagerApi::GetUserRecord(const char* user) { return Login().GetUserRecord(user); }
int TDataManagerApi::QryCfmmcToken(const char* user, const char* sign) { return Login().QryCfmmcToken(user, sign); }

}  // namespace clientlink
