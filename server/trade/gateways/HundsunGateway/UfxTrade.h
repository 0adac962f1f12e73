// UfxTrade: the UFX adapter over the T2 SDK. One object per login: its T2
// connections (the AR front that lists the sites, the main connection that
// carries the login and the trading), the look-through login, the answer
// dispatch, the query pool with its one worker and the one-second timer.
//
// Threads: the hub's (the IRawTradeApi operations), the T2 link thread of
// each connection (its callbacks, the answers, the AR site choice), the
// pool's worker (the queued requests) and the timer. The connection members
// sit under connLock_ and are used through shared copies, so that no lock is
// held while a connection closes (its OnClose comes on its link thread before
// Close returns); the login record's texts and the session's texts sit under
// dataLock_, the flags are atomics. Secrets are restored only into the pack
// or key being set and wiped after.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "GatewayOrders.h"
#include "GatewayPositions.h"
#include "GatewayThreads.h"
#include "RawTradeApi.h"
#include "t2/HsFutuSystemInfo.h"
#include "t2/t2sdkWrapper.h"
#include "UfxHelpers.h"

namespace ufx {

// The T2 wrapper's factories and the terminal-information kit, loaded once
// from the plug-in's folder.
struct T2Library {
  NewWrapperConfigFn config = nullptr;
  NewWrapperConnectionFn connection = nullptr;
  NewWrapperPackerFn packer = nullptr;
  NewWrapperUnPackerFn unpacker = nullptr;
  NewWrapperBizMessageFn message = nullptr;
  NewWrapperYJGMParamFn gmParam = nullptr;
  HundsunGetSystemInfoFn systemInfo = nullptr;
  HundsunEncryptFn encrypt = nullptr;
  HundsunGetDetailErrorFn detailError = nullptr;
  bool Ready() const { return config && connection && packer && unpacker && message; }
};
T2Library& t2();
// Loads both libraries from folder (ending in '/'); false with the reason.
bool load_t2(const std::string& folder, std::string* error);

// The queued requests, one IUfxReq operation each (UfxTrade's own).
class IUfxReq {
 public:
  virtual int ReqArType() = 0;                        // 0
  virtual int ReopenAtArSite() = 0;                   // 1
  virtual int ReqSession() = 0;                       // 2
  virtual int ReqAppAuth() = 0;                       // 3
  virtual int ReqSystemInfo() = 0;                    // 4
  virtual int ReqClientLogin() = 0;                   // 5
  virtual int CloseMainConnection(int reason) = 0;    // 6
  virtual int ReqSettlementConfirm() = 0;             // 7
  virtual int ReqClientInfo() = 0;                    // 8
  virtual int Req338331() = 0;                        // 9
  virtual int QryContracts() = 0;                     // 10
  virtual int QryComboContracts() = 0;                // 11
  virtual int QryBankAccounts() = 0;                  // 12
  virtual int QryFeeRates(const char* text) = 0;      // 13
  virtual int QryMarginRates(const char* text, char flag) = 0;  // 14
  virtual int QryFunds() = 0;                         // 15
  virtual int QryPositions(const char* text) = 0;     // 16
  virtual int QryPreSettlePrices(const char* text) = 0;  // 17
  virtual int QryOrders() = 0;                        // 18
  virtual int QryFills() = 0;                         // 19
  virtual int QryExercises() = 0;                     // 20
  virtual int QryQuotes() = 0;                        // 21
  virtual int QryOffsetApplies() = 0;                 // 22
  virtual int QryCombPositions() = 0;                 // 23
  virtual int QryCombOrders() = 0;                    // 24
  // The operation a task kind runs (-1: none): the build's kind table.
  virtual int SlotOf(int kind) const { return task_slot(kind); }

 protected:
  ~IUfxReq() = default;
};

struct UfxQryTask {
  IUfxReq* target = nullptr;
  int32_t kind = 0;
  char text[81] = {};
  char flag = 'N';
  // Runs the kind's operation; false for a kind that runs nothing.
  bool Run();
};

// One access-router site of the AR front's answer.
struct ArSite {
  char arType = 0;
  std::string safeLevel, commPassword, certFile, certPassword, sslVersion, name, address, host, keyServer, checkCert;
  int port = 0;
  bool IsGm() const { return sslVersion == "gergmssl" || sslVersion == "xasjgmssl"; }
  bool Empty() const { return host.empty(); }
};

// A field of a request: name, type letter ('S', 'I', 'C', 'F'), width,
// value and, for 'F', its scale (-1: the packer's usual 6).
struct Field {
  std::string name;
  char type;
  int width;
  std::string value;
  int scale = -1;
};
using Fields = std::vector<Field>;

// What one UFX build does differently from the futures build (the
// defaults): the stock-option build fills in its own values.
struct UfxBuild {
  const char* plugin = "HundsunGateway";  // the log channel's plug-in name
  size_t loginBytes = 0;                  // bytes of the hub's login record Open copies; 0 the whole
  int timerMs = 1000;
  bool gm = true;                      // GM sites, parameters and key actions
  bool createFailureGoesOn = false;    // a failed create is an error event and the connect is tried
  bool arStation = false;              // 338415 packs the station text
  int passwordWidth = 15;
  const char* appId = nullptr;            // fixed "app_id" (null: the login's AppId)
  const char* terminalVersion = nullptr;  // fixed "terminal_version" (null: the login's AppId)
  bool loginOpBranch = false;          // 331100 begins with "op_branch_no" 0
  bool fixedStation = false;           // the station texts are made at construction
  bool stationInRequests = false;      // "op_station" of the queries is the station text
  bool closeReportsDisconnect = false;  // CloseMainConnection (by-user flag) and OnClose report the loss
  size_t errorTextWidth = 50;          // the SDK's text kept where the error map has none
  bool ipv4Probe = false;              // the AR probe takes dotted IPv4 addresses only
  // The content's "error_no" is taken whenever the content carries it (a
  // carried 0 clears the message's number); else only when the message's
  // number is 0 and its return code is not.
  bool carriedErrorRule = false;
  bool heartbeatNeedsRegistration = false;  // a heartbeat before the registration is dropped
  const char* exchangeField = "futu_exch_type";  // the exchange field of the list and state queries
  // The hub's exchange of the state and clock answers' exchange field (null:
  // the futures counter's F1-F6).
  std::string (*exchangeName)(std::string_view ufxExchange) = nullptr;
  int (*taskSlot)(int kind) = task_slot;
  // The bank follow-up after a transfer or balance answer: its count of
  // timer ticks, the ticks (multiples of) that read the transfer records
  // again, and whether a balance request is refused while it runs (or
  // without a connection).
  int bankFollowUp = 17;
  int bankPollEvery = 6;
  bool balanceRefusedDuringFollowUp = false;
};

class UfxTrade : public gateway::RawTradeApi,
                 public gateway::IThreadTimer,
                 public IUfxReq,
                 public CWrapperCallbackInterface {
 public:
  explicit UfxTrade(const UfxBuild& build = UfxBuild{});
  ~UfxTrade() override;

  // IRawTradeApi
  int Open(const korvane::TLogin* login) override;
  int Close(int reason) override;
  int InsertOrder(korvane::TOrder* order, std::uint32_t orderId) override;  // 5
  // The hub cancels and inserts again every modify but one of Offset 'N',
  // which the counter has no request for: accepted, nothing sent.
  int ModifyOrder(const korvane::TOrderModify*) override { return 0; }  // 6
  int CancelOrder(std::uint32_t orderId) override;                      // 7
  int ChangePsw(const korvane::TLogin* login) override;                 // 16
  int BankTransfer(const korvane::TBankTransferReq* request) override;  // 19
  int QryBankBalance(const korvane::TBankBalanceReq* request) override;  // 33
  int GetSystemInfo(korvane::TSystemInfo* info) override;
  int CertRequest(korvane::TCertRequest* request) override;
  int QryBill(const korvane::TBillQry* query) override;                // 29
  int QryBankTransfer(const korvane::THisQry* query) override;         // 32
  int QryExchangeState() override;                                     // 36
  int QryCfmmcToken(const korvane::TUserRequest* request) override;    // 37
  int QryCalcParam(const korvane::TCalcParamKey* key) override;        // 39
  int Request45() override;                                            // 55: the combination positions again
  int Init(::TModuleLoaderApi* loader) override;
  // Own operations after Init (slots 62 to 68, which the hub's other
  // gateways lay out alike): the terminal record and the subscriptions. No
  // virtual operation may be declared before them.
  virtual int ReqTerminalInfo();                          // 62
  virtual int QryTransferRecords(int entrustNo, const char* text);  // 63
  virtual int QryRemarks();                                         // 64
  virtual int QryExchangeStatus();                                  // 65
  virtual int QryExchangeTime();                                    // 66
  virtual int Subscribe(int issueType, const char* text);    // 67
  virtual int Unsubscribe(int issueType, const char* text);  // 68

  // IUfxReq
  int ReqArType() override;
  int ReopenAtArSite() override;
  int ReqSession() override;
  int ReqAppAuth() override;
  int ReqSystemInfo() override;
  int ReqClientLogin() override;
  int CloseMainConnection(int reason) override;
  int ReqSettlementConfirm() override;
  int ReqClientInfo() override;
  int Req338331() override;
  int QryContracts() override;
  int QryComboContracts() override;
  int QryBankAccounts() override;
  int QryFeeRates(const char*) override;
  int QryMarginRates(const char*, char) override;
  int QryFunds() override;
  int QryPositions(const char*) override;
  int QryPreSettlePrices(const char*) override;
  int QryOrders() override;
  int QryFills() override;
  int QryExercises() override;
  int QryQuotes() override;
  int QryOffsetApplies() override;
  int QryCombPositions() override;
  int QryCombOrders() override;
  int SlotOf(int kind) const override { return build_.taskSlot(kind); }

  // CWrapperCallbackInterface (not reference-counted)
  int QueryInterface(const char*, IKnown**) override { return 0; }
  unsigned long AddRef() override { return 0; }
  unsigned long Release() override { return 0; }
  void OnRegister(CWrapperConnectionInterface* connection) override;
  void OnClose(CWrapperConnectionInterface* connection) override;
  void OnReceivedBizMsg(CWrapperConnectionInterface* connection, int handle,
                        CWrapperBizMessageInterface* message) override;

  // IThreadTimer
  void OnTimer(gateway::BaseSleepThread* thread) override;

  // The login chain's step table: posts the step's query and reports the new
  // status; 1 for a refused step (2, 4, 11, above 16) or a missing hub record.
  virtual int LoginStep(int step, int error);
  // The broker's text of a code in the plug-in's language (the error map),
  // else the SDK's text shortened.
  std::string LookupErrorText(int code, std::string_view text) const;
  // One OnError of that kind; nothing for code 0.
  void SendErrorEvent(int code, std::string_view text, int kind);
  // Posts a task by the posting rule; false when it was not posted.
  bool PostTask(int kind, const char* text = "", bool always = false);

  // For tests of the receiving side.
  const std::string& error_map_path() const { return errorMapPath_; }
  char entrust_way() const { return entrustWay_.load(); }
  const ArSite chosen_site() const;

 protected:
  using Connection = std::shared_ptr<CWrapperConnectionInterface>;
  using Config = std::shared_ptr<CWrapperConfigInterface>;
  static Connection MakeConnection(CWrapperConfigInterface* config);
  static Config MakeConfig();

  int NotBuilt(const char* what);
  int ConnectMain(const ArSite& site);
  int SupplyGmParams(CWrapperConnectionInterface* connection);
  int GmKeyAction(korvane::TCertRequest* request);
  int SendOn(const Connection& connection, int function, const Fields& fields, int issueType);
  int SendBizRequest(int function, const Fields& fields, int issueType = 0);
  void ReportLogin(int error);
  void ReleaseMain();
  virtual void OnSessionRsp(CWrapperUnPackerInterface* u, int error);
  virtual void OnAppAuthRsp(int error, const std::string& text, bool registration);
  virtual void OnLoginRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  virtual void OnArSitesRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  bool ChooseGmArSite();
  bool ProbeArSites();
  void OnSettlementConfirmRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void SendPasswordRiskNotice(char risk);
  korvane::TLogin Snapshot() const;
  std::string Station() const;
  // The same session as before (the base caches stay): user, user type,
  // sign, trade day and open count.
  // Stops the timer and the pool and closes and releases the connections
  // (no callback comes after it); a derived build calls it first in its
  // destructor, so that nothing reaches its members as they go. Repeatable.
  void StopThreadsAndLinks();
  static bool SameSession(const korvane::TLogin& a, const korvane::TLogin& b);
  // The accepted login answer's fields into the login record and the
  // session texts, the login kept as the last one when it is another; true
  // for the same session as the last. The caller holds dataLock_.
  bool TakeLoginFields(CWrapperUnPackerInterface* u);
  std::string AppIdText(const korvane::TLogin& l) const;

  // ---- queries and their answers (UfxQueries.cpp) ----
  struct FieldSpec {
    FieldSpec(const char* n) : name(n) {}
    FieldSpec(const char* n, std::string v) : name(n), value(std::move(v)), given(true) {}
    const char* name;
    std::string value;
    bool given = false;
  };
  // The request's fields in packing order, each a common field (its type,
  // width and value) unless a value is given.
  Fields Build(std::initializer_list<FieldSpec> specs);
  int SendQuery(int function, Fields fields);
  std::string Paging(int text) const;
  void SetPaging(int text, const std::string& value);
  bool MayPost() const;
  void ResetTradeCaches();
  void ResetBaseCaches();
  void OnClientInfoRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  // The client information answer's user record, then one exchange record
  // of each exchange, in order.
  void ReportClientInfo(CWrapperUnPackerInterface* u, std::initializer_list<const char*> exchanges);
  void OnContractRsp(CWrapperUnPackerInterface* u, int error, const std::string& text, bool spreads);
  void OnRateRsp(CWrapperUnPackerInterface* u, int error, const std::string& text, bool fees);
  void OnPositionDetailRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnPreSettlePriceRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnCombPositionRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnFundRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  // A funds row: its account-currency record, then the funds ('N': more follow).
  void ReportFunds(const korvane::TMoney& funds);
  void OnExchangeStatusRsp(CWrapperUnPackerInterface* u, int error);
  void OnExchangeTimeRsp(CWrapperUnPackerInterface* u);
  void OnExchangeStatePush(CWrapperUnPackerInterface* u);
  void OnRemarkRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnCfmmcTokenRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnBillRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  // A bill answer's query as the hub asked it (its error sent as an event
  // first); false when it carries an error or answers no query of ours.
  bool TakePendingBill(int handle, int error, const std::string& text, korvane::TBillQry* query);
  // The bill of that query with the text gathered so far, to the hub.
  void ReportBill(const korvane::TBillQry& query, const std::string& body);
  void OnNoticePush(CWrapperUnPackerInterface* u, int error, const std::string& text);
  virtual void OnPush(CWrapperBizMessageInterface* m);
  // True when the build's own answers took the message (the futures
  // build's: its queries and orders).
  virtual bool DispatchAnswer(int function, int handle, CWrapperUnPackerInterface* u, int error,
                              const std::string& text) {
    return DispatchQuery(function, handle, u, error, text);
  }
  // True when the answer was one of the query answers.
  bool DispatchQuery(int function, int handle, CWrapperUnPackerInterface* u, int error, const std::string& text);
  // The exchange clock minus the local one (F1-F5; others 0); the caller
  // holds exchangeStateLock_.
  int64_t ClockOffset(const std::string& ufxExchange) const;

  // ---- passwords and the bank (UfxBank.cpp) ----
  // The requests' fields in packing order (the build's widths); the
  // password change's from the hub's record of it.
  Fields PasswordChangeFields(const korvane::TLogin& request);
  Fields TransferFields(const korvane::TBankTransferReq& request);
  Fields BalanceFields(const korvane::TBankBalanceReq& request);
  void OnPasswordChangeRsp(int error, const std::string& text);
  void OnTransferRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnBalanceRsp(int error, const std::string& text);
  void OnBankAccountRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnTransferRecordRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  // A bank-account row as the hub's record (fallbackUser when the row names
  // no account); its bank's first account is kept for the transfer records.
  korvane::TBankAccount BankAccountRow(CWrapperUnPackerInterface* u, const std::string& sign,
                                       const std::string& fallbackUser);
  std::string BankAccountOf(const std::string& bankNo) const;
  // The bank balance request asked last: its account part only (no password).
  korvane::TBankBalanceReq SavedBalanceRequest() const;
  bool DispatchBank(int function, CWrapperUnPackerInterface* u, int error, const std::string& text);

  // ---- orders, fills, exercises, offsets, combinations, quotes (UfxOrders.cpp) ----
  // The request steps of an order request: sent when there is a connection
  // (handle 0 without one), filed under the handle; a failed send reports
  // the order refused (an insert) or the code (a cancel) and files nothing.
  int SendOrderRequest(int function, Fields fields, std::int32_t orderId, bool insert, bool file = true);
  // The refusal of an order while not ready or of a strategy type 'P', 'A'
  // or 'C': reported refused; true when it was.
  bool RefusedOrder(korvane::TOrder* order, std::uint32_t orderId);
  int ReqOrderInsert(const korvane::TOrderInsert& o, std::int32_t id);
  int ReqCombOrder(const korvane::TOrderInsert& o, std::int32_t id);
  int ReqExercise(const korvane::TOrderInsert& o, std::int32_t id);
  int ReqOffsetApply(const korvane::TOrderInsert& o, std::int32_t id);
  int ReqForQuote(const korvane::TOrderInsert& o, std::int32_t id);
  int ReqQuote(const korvane::TOrderInsert& o, std::int32_t id);
  bool DispatchOrder(int function, int handle, CWrapperUnPackerInterface* u, int error, const std::string& text);
  bool DispatchOrderPush(int issueType, CWrapperUnPackerInterface* u, int error, const std::string& text);
  // The hub's order copied under the hub's lock; false when it has none.
  bool HubOrder(std::int32_t id, korvane::TOrder* out);
  bool HubOrderByNo(const std::string& no, korvane::TOrder* out);
  bool RequestOf(int handle, std::int32_t* id);
  void Report(const korvane::TOrder& order, int error);
  void ReportFill(korvane::TMatch& fill);
  // The error answer of an order request: refused (insert) or the code alone.
  void OnOrderRequestError(int handle, int error, const std::string& text, bool insert, int kind = 0);
  void OnOrderInsertRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnCombOrderRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnOrderCancelRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnOrderQryRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnMatchQryRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnOrderPush(const std::vector<std::string>& qh, char ly, int error);
  void ReplayPushCaches();
  void OnExerciseRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnExerciseCancelRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnOffsetRsp(int handle, int error, const std::string& text);
  void OnOffsetCancelRsp(int handle, int error, const std::string& text);
  void OnExerciseQryRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnOffsetQryRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnCombOrderQryRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnExercisePush(const std::vector<std::string>& qh, int error);
  void OnOffsetPush(const std::vector<std::string>& qh, int error);
  void OnCombOrderPush(const std::vector<std::string>& qh, int error);
  void OnForQuoteRsp(int handle, int error, const std::string& text);
  void OnQuoteRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnQuoteQryRsp(CWrapperUnPackerInterface* u);
  void OnQuotePush(const std::vector<std::string>& qh);
  // Adds one fill to its order (quantity, average, spread legs); once live
  // the order goes to the hub and the fill links to it.
  void ApplyFillToOrder(korvane::TMatch& fill, char status, std::int32_t qty);
  // The hub's setting number of an offset setting (kind, account, code).
  std::string OffsetOrderNo(char kind, const std::string& account, const std::string& code,
                            const std::string& exchange);
  void RequestCombRefresh(bool now);
  // The position book's side of a fill (UfxQueries.cpp): an opening fill
  // opens a position, a closing one consumes positions and writes its close
  // profits into the fill; each change goes to the hub.
  void OpenPositionFromFill(const korvane::TMatch& fill, double settlePrice);
  void ClosePositionsByFill(korvane::TMatch& fill, double settlePrice);
  // The settle price of a fill's contract (0 when none is known).
  double SettlePriceOf(const korvane::TMatch& fill) const;
  // A position's margin from the login's rates (0 with a log line when the
  // commodity, the rate or a short option's underlying price is missing).
  double CalcPositionMargin(const korvane::TPosition& position);
  void SendPositionCalc(const korvane::TPosition& position);
  gateway::PositionBook::Rules BookRules();
  // The cached order of that number (while the pushes wait), or null.
  void CacheOrder(const korvane::TOrder& order);
  void ResetOrderCaches();

  std::mutex requestLock_;  // guards requests_ (hub's thread, link thread)
  std::map<int, std::int32_t> requests_;
  std::atomic<bool> pushLive_{false};
  // The link thread's caches of the pushes while the day's orders and fills
  // load, and the spread legs' fills by order number.
  struct CachedFill {
    korvane::TMatch fill{};
    char status = 0;
    std::int32_t qty = 0;
  };
  std::map<std::string, korvane::TOrder> orderCache_;
  std::map<std::string, CachedFill> fillCache_;
  // The account's positions (the link thread's).
  gateway::PositionBook book_{BookRules()};
  gateway::SpreadLegBook<std::string> legFills_;

  std::string errorMapPath_;
  std::string logDir_;

  mutable std::mutex connLock_;  // guards arConn_, arConfig_, mainConn_, mainConfig_, chosen_, sites
  Config arConfig_, mainConfig_;
  Connection arConn_, mainConn_;
  std::map<std::string, ArSite> plainSites_, gmSites_;
  ArSite chosen_;

  mutable std::mutex dataLock_;  // guards the texts below and login_'s texts
  std::string userToken_, clientId_, sessionId_, stationText_, clientIp_, clientMac_;
  korvane::TLogin prevLogin_{};
  int initDate_ = 0;

  std::atomic<char> entrustWay_{'7'};
  std::atomic<bool> lookThrough_{false};
  std::atomic<bool> connected_{false};
  std::atomic<bool> loginFailed_{false};
  std::atomic<bool> closingByUser_{false};
  std::atomic<int> closeReason_{0};
  std::atomic<int> sessionNo_{0};
  std::atomic<int> noticeSeq_{0};
  std::atomic<int> fundHoldOff_{0};
  std::atomic<int> fundRefreshCountdown_{2};
  std::atomic<int> bankPollCountdown_{0};
  std::atomic<int> combRefreshCountdown_{2};
  std::atomic<bool> combRefreshWanted_{false};
  std::mutex notBuiltLock_;  // guards notBuilt_
  std::map<std::string, bool> notBuilt_;

  // The paging texts of the paged queries (their numbers as the answers
  // keep them), written on the link thread and read on the worker.
  mutable std::mutex pagingLock_;
  std::string paging_[17];
  std::atomic<bool> contractPass_{false};  // false: futures, true: options
  // The link thread's own tables: commodities sent, rate entries, remarks,
  // settle prices.
  struct RateEntry {
    korvane::TCalcParam param{};
    bool fee = false, spec = false, hedge = false, arb = false;
  };
  std::set<std::string> seenCommodities_;
  std::map<std::string, RateEntry> rates_;
  std::set<std::string> remarks_;
  std::map<std::string, double> settlePrices_;
  std::atomic<int> positionSeq_{0};
  mutable std::mutex exchangeStateLock_;  // guards exchangeStates_, clockOffsets_ (link thread, hub's thread)
  std::map<std::string, korvane::TExchangeState> exchangeStates_;
  std::map<std::string, int64_t> clockOffsets_;
  std::mutex combLock_;  // guards combPositions_ (link thread, worker)
  std::map<std::string, korvane::TCombPosition> combPositions_;
  std::mutex billLock_;  // guards pendingBills_ (hub's thread, link thread)
  std::map<int, korvane::TBillQry> pendingBills_;
  // The bank: the last balance request's account part (hub's thread, link
  // thread), each bank's first account, the highest record positions
  // reported (link thread's, the latter kept for the adapter's life).
  mutable std::mutex bankLock_;  // guards savedBalance_, bankAccounts_
  korvane::TBankBalanceReq savedBalance_{};
  std::map<std::string, std::string> bankAccounts_;
  std::string lastTransferPos_, lastBalancePos_;

  const UfxBuild build_;
  gateway::MachinePool<UfxQryTask> pool_{1, 0, false};
  gateway::BaseSleepThread timer_;
};

}  // namespace ufx
