// Trade: the hub's ITradeApi. Every request becomes a numbered request to
// the broker adapter of its session; adapters are made on a session key's
// first open from gateway plug-ins that carry the adapter mark, and are
// called outside the hub lock.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "TradeData.h"

namespace korvane::hub {

// The pending-request guard: a second open within 200 ms or a second long
// query within 30 s of one adapter is refused until its answer arrives.
class PendingGuard {
 public:
  bool TryEnter(std::uint64_t key, std::uint32_t timeoutMs);
  void Clear(std::uint64_t key);
  static std::uint64_t KeyOf(const void* adapter, int type) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(adapter)) ^
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(type)) << 24);
  }

 private:
  std::mutex lock_;
  std::map<std::uint64_t, std::uint32_t> ticks_;
};

struct HubTiming {
  StoreTiming store;
  std::uint32_t openGuardMs = 200;
  std::uint32_t queryGuardMs = 30000;
  std::uint32_t hisMatchPauseMs = 1000;
};

// The error-map texts (section TradeApi, key the code in decimal).
class ErrorMap {
 public:
  void Load(const std::string& programFolder, int languageId);
  std::string Text(int code) const;
  // The pattern's "%s" and "%d" places filled in order with the given texts;
  // nothing of the text is read as a format.
  static std::string Fill(const std::string& pattern, const std::vector<std::string>& values);

 private:
  std::string file_;
  unsigned codePage_ = 936;
};

class Trade final : public ITradeApi {
 public:
  explicit Trade(const HubTiming& timing);
  ~Trade() override;

  TradeData& Data() { return *data_; }
  PendingGuard& Guard() { return guard_; }
  const ErrorMap& Errors() const { return errors_; }
  // Closes and hands back every adapter; writes the calculation file.
  void Shutdown();

  ITradeData* GetTradeData() override { return data_.get(); }
  bool IsLoginOk(const char* userNo, const char* sign) override;
  bool IsLoginOk2(const char* userNo, const char* sign) override { return IsLoginOk(userNo, sign); }
  bool IsLoginReady(const char* userNo, const char* sign) override;
  int Open(const char* companyNo, const char* siteAddrNo, const char* userNo, const char* password,
           const char* newPassword, const char* appId, const char* productInfo, const char* extra, char flag) override;
  int Close(const char* userNo, const char* sign, int reason) override;
  // Close of a session the store no longer holds (a refused login): by the
  // adapter registered for user and sign.
  int CloseSession(const std::string& user, const std::string& sign, int reason);
  int Reserved6() override { return NotOffered(6); }
  int InsertOrder(const TOrderInsert* order) override;
  int ModifyOrder(const TOrderModify* order) override;
  int CancelOrder(std::uint32_t orderId) override;
  int MarkOrder(std::uint32_t orderId, char mark, const char* text) override;
  int SuspendOrder(std::uint32_t orderId) override;
  int ResumeOrder(std::uint32_t orderId) override;
  int QryMoney(const char* userNo, const char* sign) override;
  int Reserved19() override { return NotOffered(19); }
  int Reserved20() override { return NotOffered(20); }
  int ChangePsw(const char* userNo, const char* oldPassword, const char* newPassword, char type,
                const char* sign) override;
  int Reserved22() override { return NotOffered(22); }
  int Reserved26() override { return NotOffered(26); }
  int Reserved27() override { return NotOffered(27); }
  int QryBill(const char* userNo, const char* sign, const char* date, char billType, char flag) override;
  int QryUserProxy(const char* userNo, const char* sign) override;
  int Reserved31() override { return NotOffered(31); }
  int Reserved37() override { return NotOffered(37); }
  int Reserved38() override { return NotOffered(38); }
  int Reserved39() override { return NotOffered(39); }
  int RegisterOrderInterceptor(OrderInterceptor* interceptor, int flag) override;
  int UnregisterOrderInterceptor(OrderInterceptor* interceptor) override;
  int OpenWithSite(const TSiteInfo* site, const char* userNo, const char* password, const char* newPassword,
                   const char* appId, const char* productInfo, const char* extra, char flag) override;
  int Reopen(const char* userNo, const char* sign) override;
  int ReopenLogin(const TLogin* login) override;
  int CloseLogin(const TLogin* login) override;
  int Request41(void* request) override;
  int GetSystemInfo(const char* userNo, const char* sign, const void* request) override;
  // The plain forwards (TradeRequests.cpp).
  int InputOrder(const TOrder* order) override;
  int RemoveOrder(std::uint32_t orderId) override;
  int InputMatch(const TMatch* match) override;
  int RemoveMatch(const char* matchNo, const char* sign) override;
  int InputExecute(const TOrder* order) override;
  int QryHisOrder(const char* userNo, const char* beginDate, const char* endDate, const char* sign) override;
  int QryHisOrderProc(const TOrder* order) override;
  int QryHisMatch(const char* userNo, const char* beginDate, const char* endDate, const char* sign) override;
  int QryHisCash(const char* userNo, const char* beginDate, const char* endDate, const char* sign) override;
  int QryBankBalance(const TBankBalanceReq* request) override;
  int BankTransfer(const TBankTransferReq* request) override;
  int QryBankTransfer(const char* userNo, const char* beginDate, const char* endDate, const char* sign) override;
  int QryCfmmcToken(const char* userNo, const char* sign) override;
  int QryOrderLinkInfo(const void* pointer, char kind) override;
  int QryVerificationCode(const char* userNo, const char* sign, char kind, const char* text) override;
  int CheckVerificationCode(const char* userNo, const char* sign, const char* code, char flag1, char flag2) override;
  int QryQRCode(const char* userNo, const char* sign) override;
  int QryFundInTransit(const char* userText, const char* sign) override;
  int QryAccountCashSwap(const char* userText, const char* sign) override;
  int AccountCashSwapTransfer(const void* request) override;
  int Request35(const void* request) override;
  int InsertExt1(const TExt1Insert* request) override;
  int CancelExt1(std::uint32_t recordId) override;
  int InsertExt2(const TExt2Insert* request) override;
  int ActionExt2(const TExt2Action* action) override;
  int Request44(const char* userNo, const char* sign, const char* text, std::int32_t value) override;
  int Request45(const char* userNo, const char* sign) override;
  int QryOptionMargin(const char* userNo, const char* sign, const TLegSignKey* contract, char hedge,
                      double value) override;
  int Request47(const char* userNo, const char* sign) override;
  int Request48(const void* request) override;
  int Request49(const char* userNo, const char* sign) override;
  int Request38(const char* userNo, const char* sign, const void* request) override;
  int QryCalcParam(const TCalcParamKey* request) override;

  // Request dispatch (also used by the store's deferred requests).
  IRawTradeApi* FindAdapter(const std::string& user, const std::string& sign, const TLogin* login, int type);
  int Dispatch(const std::string& user, const std::string& sign, void* record, int type, std::uint32_t extra);
  int CheckOpenRules(const TLogin& login);
  // Puts the SM-crypto library of CtpV6Gateway or KingstarGateway beside the
  // program when the site text asks for "sm" and the choice changed.
  void CopySmLibrary(const std::string& siteText, const std::string& adapter);
  // The user a request of (user, sign) goes to.
  std::string SessionUser(const char* userNo, const char* sign);

 private:
  int OpenSite(const TSiteInfo& site, const char* userNo, const char* password, const char* newPassword,
               const char* appId, const char* productInfo, const char* extra, char flag);
  int OpenLogin(TLogin& login, const std::string& sign);
  int CallAdapter(IRawTradeApi* adapter, void* record, int type, std::uint32_t extra);
  int CancelRule(std::uint32_t orderId, int type, bool interceptors);
  void ReportOrderFailure(TOrder& order, char state, int code);
  std::pair<std::string, std::string> OrderRoute(const TOrderInsert& order);
  std::string AdapterName(const std::string& user, const std::string& sign);
  std::string CloudSign(const char* userNo, const char* sign);
  // (user, sign) of every ready session, read under the data lock; the
  // caller dispatches to them after it is released.
  std::vector<std::pair<std::string, std::string>> ReadyLogins();
  // The stored order, copied under the data lock; false when there is none.
  bool CopyOrder(std::uint32_t orderId, TOrder* out);
  int HisQuery(const char* userNo, const char* beginDate, const char* endDate, const char* sign, int type);
  std::uint32_t ModifyWaitMs() const;
  bool WaitOrderFinished(std::uint32_t orderId, std::uint32_t waitMs);

  // A reserved slot: logged once, refused as not offered.
  static int NotOffered(int slot) {
    LogReservedOnce("trade api", slot);
    return kHubNotOffered;
  }

  HubTiming timing_;
  std::unique_ptr<TradeData> data_;
  std::mutex hubLock_;  // guards adapters_, byName_ and interceptors_
  std::map<std::string, IRawTradeApi*> adapters_;
  std::vector<std::pair<std::string, IRawTradeApi*>> byName_;
  std::map<OrderInterceptor*, int> interceptors_;
  PendingGuard guard_;
  ErrorMap errors_;
  int smMark_ = -1;  // -1 unknown, 0 CtpV6Gateway, 1 KingstarGateway
  bool shutDown_ = false;
};

// Language of the session texts and error maps: 0 simplified, 1 traditional,
// 2 English.
int LanguageIndex(int languageId);
unsigned LanguageCodePage(int languageId);
// The session message of a dropped connection, or null for reasons without one.
const char* SessionMessage(int reason, int languageId);

}  // namespace korvane::hub
