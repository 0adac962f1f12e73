// The part of ClientLink that serves trade login, accounts, users, bank
// accounts and the per-login lists: it sends the login and account-service
// requests, follows the login states the server pushes, keeps the login,
// user, bank-account and login-request tables and lists A, B and C, and
// hands the account answers to the trade callbacks.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>

#include "Dispatch.h"
#include "LinkPart.h"

namespace clientlink {

class TLoginPart final : public TLinkPart {
 public:
  explicit TLoginPart(TLinkCore& core);

  // ---- requests: the write result, or -1 for a refused argument
  int TradeLogin(const korvane::TTradeLoginInfo* info);
  int TradeLoginWithSite(const void* record384);
  int TradeLogout(const char* user, const char* sign);
  int TradeReopen(const char* user, const char* sign);
  int ChangePassword(const void* record85);
  int QryBill(const void* record55);
  int QryBankAccount(const korvane::TUserSign* key, std::uint32_t* requestId);
  int QryBankBalance(const void* record167);
  int BankTransfer(const void* record176);
  int QryBankTransfer(const korvane::TUserSign* key, std::uint32_t* requestId);
  int QryVerificationCode(const void* record244);
  int CheckVerificationCode(const void* record55);
  int QryQRCode(const korvane::TUserSign* key);
  int AccountCashSwapTransfer(const void* record231);
  int QryCfmmcToken(const char* user, const char* sign);

  // ---- login, user and bank-account tables (under the login lock)
  int GetLoginCount();
  int GetLogins(const char* user, const char* sign, const korvane::TLoginInfo** out, int max, bool next);
  int GetUserCount();
  int GetUsers(const char* user, const char* sign, const void** out, int max, bool next);
  int GetBankAccountCount();
  int GetBankAccounts(const void* key, const void** out, int max, bool next);
  const void* GetUserRecord(const char* user);
  bool GetUserTradeSite(korvane::TSiteInfo* out, const char* user);
  // The kept copy of the user's last login request (passwords wiped);
  // false when there is none.
  bool GetLoginRequest(const char* user, korvane::TTradeLoginInfo* out);

  // ---- lists A, B and C (under the core's account lock)
  int GetTrade3151Count(const char* sign);
  int GetTrade3151Codes(const char* sign, const char* from, char* out11, int max, bool next);
  int GetTrade3153Count(const char* sign, const char* code);
  int GetTrade3153Items(const char* sign, const char* code, const char* from, char* out21, int max, bool next);
  int GetTradeCurrencyCount(const char* sign);
  int GetTradeCurrencies(const char* sign, const char* from, char* out21, int max, bool next);
  int GetTrade3171Count(const char* sign);
  int GetTrade3171Items(const char* sign, const char* from, void* out32, int max, bool next);

  // A funds record of `currency` for the login `sign` arrived (on a reader
  // thread). The server may have learnt the currency after it answered
  // the ready login's currency question (the gateways report a login's
  // currencies with its funds, after readiness): a currency not in list B
  // asks that question again, once per currency until the next ready
  // state, and only when that answer still lacks it is the currency logged
  // as missing from the list. List B is not judged while the sign's
  // currency question is unanswered, nor while a login of the sign is known
  // whose ready state's currency answer is not in yet (funds answers come
  // on the answer pipe, login states on the notice pipe: either may be
  // read first): such a funds record waits for that answer's last frame.
  // A sign without any login asks at once.
  void OnFundCurrency(std::string_view sign, std::string_view currency);

 private:
  using TTextSet = std::set<std::string, std::less<>>;
  template <class T>
  using TPublished = std::deque<T>;  // published copies; grows at the back, so addresses stay
  using TCodeEntry = std::array<char, 32>;  // code char[11], text char[21]

  void RegisterHandlers();
  // One trade request of `size` bytes on reply pipe 5.
  int SendTrade(std::uint16_t id, const void* body, std::uint32_t size, std::uint32_t* requestId = nullptr);
  int SendUserSign(std::uint16_t id, const char* user, const char* sign, std::uint32_t* requestId = nullptr);
  int SendQuery(std::uint16_t id, const korvane::TUserSign* key, std::uint32_t* requestId);

  // Login states and users.
  void OnTradeLoginRsp(const TFrame& frame);
  void OnLoginInfoRsp(const TFrame& frame);
  void OnLoginStateNtf(const TFrame& frame);
  void OnUserInfoRsp(const TFrame& frame);
  // Publishes a copy of the record (and new copies of the user records
  // that pointed to the previous one) and returns it. `notice`: the record
  // is a login-state push (a ready one asks its currencies next).
  const korvane::TLoginInfo* StoreLogin(const std::uint8_t* record, bool notice = false);
  // Publishes `record` under key in table unless it equals the current
  // copy; returns the current copy. Login lock held.
  template <class T>
  const T* Publish(std::map<std::string, const T*, std::less<>>& table, TPublished<T>& copies, std::string key,
                   const T& record);
  void OnLoginReady(const korvane::TLoginInfo& login);

  // Account answers and notices.
  void OnTradeError(const TFrame& frame);
  void OnChangePasswordRsp(const TFrame& frame);
  void OnBill(const TFrame& frame);
  void OnBankAccounts(const TFrame& frame);
  void OnCfmmcToken(const TFrame& frame);
  void OnBankBalance(const TFrame& frame);
  void OnBankTransfer(const TFrame& frame);
  void OnVerificationCode(const TFrame& frame);
  void OnQRCode(const TFrame& frame);

  // Lists A, B and C.
  void OnTrade3151(const TFrame& frame);
  void OnTrade3153(const TFrame& frame);
  void OnTradeCurrencies(const TFrame& frame);
  void OnTrade3171(const TFrame& frame);
  bool HasListA(const std::string& sign);

  // True when the frame's records are at least `size` bytes; otherwise the
  // frame is logged as malformed.
  bool RecordsFit(const TFrame& frame, std::uint32_t size);
  bool UserLoginReady(const std::string& userSign);  // login lock held

  // A stored login, user or bank-account record changes by publishing a new
  // copy that the table then points to; a published copy is never written
  // again nor freed while the part lives. Callers and subscribers read the
  // pointers they were handed without our lock while the reader threads
  // store newer copies. An update equal to the current copy publishes none.
  std::mutex loginMutex_;  // the login lock: guards the tables and copies below
  TPublished<korvane::TLoginInfo> loginCopies_;
  TPublished<korvane::TUserRecord> userCopies_;
  TPublished<korvane::TBankAccountData> bankCopies_;
  std::map<std::string, const korvane::TLoginInfo*, std::less<>> logins_;  // user + sign; never removed
  std::map<std::string, const korvane::TUserRecord*, std::less<>> users_;  // user + sign
  std::map<std::string, const korvane::TBankAccountData*, std::less<>> bankAccounts_;  // "user_sign_bank_account"
  std::map<std::string, korvane::TTradeLoginInfo, std::less<>> loginRequests_;  // user; passwords wiped

  // Lists A, B and C, guarded by core_.AccountLock() (shared with the
  // current account; never call SetCurrentAccount while holding it).
  std::map<std::string, std::map<std::string, TTextSet, std::less<>>, std::less<>> listA_;
  std::map<std::string, TTextSet, std::less<>> listB_;
  std::map<std::string, TTextSet, std::less<>> currenciesAskedAgain_;  // sign -> currencies asked for after ready
  std::map<std::uint32_t, std::string> currencyQuestions_;  // request id of an unanswered 0x3160 -> sign
  // sign -> funds currencies that came while its list could not be judged
  std::map<std::string, TTextSet, std::less<>> fundCurrenciesWaiting_;
  // sign -> the request id of the currency question its latest ready state
  // asked, 0 before it is asked: a login of the sign is known (not ready
  // yet, or its ready state being handled) and that answer is not in.
  std::map<std::string, std::uint32_t, std::less<>> readyAnswersDue_;
  bool CurrencyQuestionOpenLocked(std::string_view sign) const;
  // True while the sign's funds currencies wait: its currency question is
  // open or its ready state's answer is due. Account lock held.
  bool FundsWaitLocked(std::string_view sign) const;
  // A login record about to be stored: one that is not ready, or a ready
  // state about to ask its currencies (`readyNotice`), makes its sign's
  // funds wait for the ready state's currency answer. Takes the account
  // lock (never inside the login lock).
  void HoldFundsUntilReadyAnswer(const korvane::TLoginInfo& login, bool readyNotice);
  // request id of a currency question asked again -> the funds currencies
  // its answer must list
  std::map<std::uint32_t, TTextSet> currencyRechecks_;
  // Asks for the sign's currencies (0x3160); account lock not held. The
  // question of a ready state (`forReady`) is the one its sign's funds
  // wait for; one asked again names the currencies its answer must list.
  int AskCurrencies(const char* sign21, bool forReady = false, const TTextSet* rechecks = nullptr);
  // One question again for funds currencies list B lacks, with a log line.
  void AskCurrenciesAgain(const char* sign21, const TTextSet& currencies);
  // The currencies of `waiting` that list B of `sign` lacks and that were
  // not asked for again yet (marked asked). Account lock held.
  TTextSet CurrenciesToAskLocked(const std::string& sign, const TTextSet& waiting);
  std::map<std::string, std::map<std::string, TCodeEntry, std::less<>>, std::less<>> listC_;

  std::mutex billMutex_;  // guards the bill being assembled
  std::uint32_t billSequence_ = 0;
  std::string billText_;
  bool billTooLong_ = false;  // the bill of billSequence_ passed kMaxBillText
};

template <class T>
const T* TLoginPart::Publish(std::map<std::string, const T*, std::less<>>& table, TPublished<T>& copies,
                             std::string key, const T& record) {
  const T*& current = table[std::move(key)];
  if (current && std::memcmp(current, &record, sizeof record) == 0) return current;
  copies.push_back(record);
  current = &copies.back();
  return current;
}

}  // namespace clientlink
