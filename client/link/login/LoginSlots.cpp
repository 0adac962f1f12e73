// The IClientLink slots of trade login, accounts, users, bank accounts and the per-login lists.
#include "DataManager.h"
#include "LoginPart.h"

namespace clientlink {

int TDataManagerApi::TradeLogin(const korvane::TTradeLoginInfo* info) {
  NotYet("TradeLogin");
  return -1;
}

int TDataManagerApi::TradeLoginWithSite(const void* record384) {
  NotYet("TradeLoginWithSite");
  return -1;
}

int TDataManagerApi::TradeLogout(const char* user, const char* sign) {
  NotYet("TradeLogout");
  return -1;
}

int TDataManagerApi::TradeReopen(const char* user, const char* sign) {
  NotYet("TradeReopen");
  return -1;
}

int TDataManagerApi::GetLoginCount() {
  NotYet("GetLoginCount");
  return -1;
}

int TDataManagerApi::GetLogins(const char* user, const char* sign, const korvane::TLoginInfo** out, int max, bool next) {
  NotYet("GetLogins");
  return -1;
}

int TDataManagerApi::GetUserCount() {
  NotYet("GetUserCount");
  return -1;
}

int TDataManagerApi::GetUsers(const char* user, const char* sign, const void** out, int max, bool next) {
  NotYet("GetUsers");
  return -1;
}

int TDataManagerApi::GetBankAccountCount() {
  NotYet("GetBankAccountCount");
  return -1;
}

int TDataManagerApi::GetBankAccounts(const void* key, const void** out, int max, bool next) {
  NotYet("GetBankAccounts");
  return -1;
}

int TDataManagerApi::ChangePassword(const void* record85) {
  NotYet("ChangePassword");
  return -1;
}

int TDataManagerApi::QryBill(const void* record55) {
  NotYet("QryBill");
  return -1;
}

int TDataManagerApi::QryBankAccount(const korvane::TUserSign* key, std::uint32_t* requestId) {
  NotYet("QryBankAccount");
  return -1;
}

int TDataManagerApi::QryBankBalance(const void* record167) {
  NotYet("QryBankBalance");
  return -1;
}

int TDataManagerApi::BankTransfer(const void* record176) {
  NotYet("BankTransfer");
  return -1;
}

int TDataManagerApi::QryBankTransfer(const korvane::TUserSign* key, std::uint32_t* requestId) {
  NotYet("QryBankTransfer");
  return -1;
}

int TDataManagerApi::QryVerificationCode(const void* record244) {
  NotYet("QryVerificationCode");
  return -1;
}

int TDataManagerApi::CheckVerificationCode(const void* record55) {
  NotYet("CheckVerificationCode");
  return -1;
}

int TDataManagerApi::QryQRCode(const korvane::TUserSign* key) {
  NotYet("QryQRCode");
  return -1;
}

int TDataManagerApi::AccountCashSwapTransfer(const void* record231) {
  NotYet("AccountCashSwapTransfer");
  return -1;
}

int TDataManagerApi::GetTrade3151Count(const char* sign) {
  NotYet("GetTrade3151Count");
  return -1;
}

int TDataManagerApi::GetTrade3151Codes(const char* sign, const char* from, char* out11, int max, bool next) {
  NotYet("GetTrade3151Codes");
  return -1;
}

int TDataManagerApi::GetTrade3153Count(const char* sign, const char* code) {
  NotYet("GetTrade3153Count");
  return -1;
}

int TDataManagerApi::GetTrade3153Items(const char* sign, const char* code, const char* from, char* out21, int max, bool next) {
  NotYet("GetTrade3153Items");
  return -1;
}

int TDataManagerApi::GetTradeCurrencyCount(const char* sign) {
  NotYet("GetTradeCurrencyCount");
  return -1;
}

int TDataManagerApi::GetTradeCurrencies(const char* sign, const char* from, char* out21, int max, bool next) {
  NotYet("GetTradeCurrencies");
  return -1;
}

bool TDataManagerApi::GetUserTradeSite(korvane::TSiteInfo* out, const char* user) {
  NotYet("GetUserTradeSite");
  return false;
}

int TDataManagerApi::GetTrade3171Count(const char* sign) {
  NotYet("GetTrade3171Count");
  return -1;
}

int TDataManagerApi::GetTrade3171Items(const char* sign, const char* from, void* out32, int max, bool next) {
  NotYet("GetTrade3171Items");
  return -1;
}

const void* TDataManagerApi::GetUserRecord(const char* user) {
  NotYet("GetUserRecord");
  return nullptr;
}

int TDataManagerApi::QryCfmmcToken(const char* user, const char* sign) {
  NotYet("QryCfmmcToken");
  return -1;
}

}  // namespace clientlink
