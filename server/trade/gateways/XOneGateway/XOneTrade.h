// XOneTrade: XOneGateway's adapter over the X-One trader API, one object per
// login. Its bases in order: the skeleton's RawTradeApi (the 62 slots the hub
// calls), the API's callback interface, the timer callback and IXOneQry (the
// queries its one-worker pool runs). After the 62 slots come four of its own:
// the for-quote reply handler, the ready-only error report (two slots) and
// the trace hook of the push processors.
//
// Threads: the hub's (IRawTradeApi), the X-One library's callback thread,
// the 250 ms timer and the query worker. The request counter and the session
// flags are atomic; the API object is replaced under the exclusive side of
// its lock and used under the shared side (never released under it: the
// release waits for the object's callback thread); the commodity memory,
// the open-quantity ledger, the own-session keys, the push backlog, the
// follow-up list, the pending queries, the rate bookkeeping and the login's
// broker, user and error fields have a lock each; the error report, the
// order reply and the logging take none of their own (the order reply
// writes the hub's order under the hub's data lock).
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "GatewayDelivery.h"
#include "GatewayRates.h"
#include "GatewayThreads.h"
#include "RawTradeApi.h"
#include "korvane/TradeApi.h"
#include "xone/Contract.h"
#include "xone/Keys.h"
#include "xone/Orders.h"
#include "xone/Fills.h"
#include "xone/Text.h"
#include "xone/XOneTraderApi.h"

namespace xone {

using XOneTradePlatform::CThostFtdcRspInfoField;

// The queries and connection steps the pool runs, in interface order.
class IXOneQry {
 public:
  virtual int ReportDisconnect() = 0;                                            // 0
  virtual int Authenticate() = 0;                                                // 1
  virtual int SubmitTerminalInfo() = 0;                                          // 2
  virtual int UserLogin() = 0;                                                   // 3
  virtual int Reopen(int kind) = 0;                                              // 4
  virtual int QrySettlementConfirm() = 0;                                        // 5
  virtual int ConfirmSettlement() = 0;                                           // 6
  virtual int QryInvestor() = 0;                                                 // 7
  virtual int QryProduct() = 0;                                                  // 8
  virtual int QryProductGroup() = 0;                                             // 9
  virtual int QryInstrument() = 0;                                               // 10
  virtual int QryContractBank() = 0;                                             // 11
  virtual int QryAccountRegister() = 0;                                          // 12
  virtual int QryNotice() = 0;                                                   // 13
  virtual int QryCommission(const char* name, const char* data, const char* contract, char flag, int retry) = 0;  // 14
  virtual int QryMargin(const char* name, const char* data, const char* contract, char flag, int retry) = 0;      // 15
  virtual int QryFunds() = 0;                                                    // 16
  virtual int QryPositionDetail(const char* contract) = 0;                       // 17
  virtual int QryDepthQuote(const char* exchange, const char* contract) = 0;     // 18
  virtual int QrySettlementInfo(const char* account, const char* tradingDay, int requestId) = 0;  // 19
  virtual int QryVerificationToken() = 0;                                        // 20
  virtual int QryCombPositionDetail(const char* account) = 0;                    // 21
  virtual int QryCancelAutoExec(const char* account) = 0;                        // 22

 protected:
  ~IXOneQry() = default;
};

// One queued query: its kind names the IXOneQry operation it runs.
struct XOneQryTask {
  IXOneQry* target = nullptr;
  int32_t kind = 0;
  char name[21] = {};
  char data[11] = {};
  char text[81] = {};
  char flag = 'N';
  int32_t number = -1;
  // Runs the kind's operation; false for a kind that runs nothing.
  bool Run();
};

class XOneTrade : public gateway::RawTradeApi,
                  public XOneTradePlatform::CThostFtdcTraderSpi,
                  public gateway::IThreadTimer,
                  public IXOneQry {
 public:
  static constexpr const char* kSource = "xone_trade";

  XOneTrade();
  ~XOneTrade() override;
  // A new adapter on zero-filled memory (as every X-One adapter is made).
  static XOneTrade* Create();
  // Stops the timer, the query worker and the API object's callback thread,
  // in this order; nothing calls into the adapter afterwards. The destructor
  // runs it; a derived adapter runs it first in its own.
  void Shutdown();

  // Own slots after the 62 of RawTradeApi; no code of the adapter calls them.
  // 62: a for-quote reply reaches the hub's request-for-quote order.
  virtual void OnForQuoteReply(const XOneTradePlatform::CThostFtdcOrderField* record,
                               const CThostFtdcRspInfoField* info);
  // 63, 64: the error report while the login is ready.
  virtual void OnReadyError(const void* record, const CThostFtdcRspInfoField* info);
  virtual void OnReadyError2(const void* record, const CThostFtdcRspInfoField* info);
  // 65: called first by every push processor.
  virtual void Trace(int kind, const void* record);

  // IThreadTimer
  void OnTimer(gateway::BaseSleepThread* thread) override;

  // IXOneQry
  int ReportDisconnect() override;
  int Authenticate() override;
  int SubmitTerminalInfo() override;
  int UserLogin() override;
  int Reopen(int kind) override;
  int QrySettlementConfirm() override;
  int ConfirmSettlement() override;
  int QryInvestor() override;
  int QryProduct() override;
  int QryProductGroup() override;
  int QryInstrument() override;
  int QryContractBank() override;
  int QryAccountRegister() override;
  int QryNotice() override;
  int QryCommission(const char* name, const char* data, const char* contract, char flag, int retry) override;
  int QryMargin(const char* name, const char* data, const char* contract, char flag, int retry) override;
  int QryFunds() override;
  int QryPositionDetail(const char* contract) override;
  int QryDepthQuote(const char* exchange, const char* contract) override;
  int QrySettlementInfo(const char* account, const char* tradingDay, int requestId) override;
  int QryVerificationToken() override;
  int QryCombPositionDetail(const char* account) override;
  int QryCancelAutoExec(const char* account) override;

  // IRawTradeApi: the session.
  int Open(const korvane::TLogin* login) override;
  // IRawTradeApi: orders. Refused orders are answered at once with state 'B'.
  int InsertOrder(korvane::TOrder* order, std::uint32_t orderId) override;
  int ModifyOrder(const korvane::TOrderModify* modify) override;
  int CancelOrder(std::uint32_t orderId) override;
  // The rates of a contract for an investor: four queries, once per contract.
  int QryCalcParam(const korvane::TCalcParamKey* request) override;
  int Close(int reason) override;
  int GetSystemInfo(korvane::TSystemInfo* info) override;
  // IRawTradeApi: the account services.
  int ChangePsw(const korvane::TLogin* login) override;
  int BankTransfer(const korvane::TBankTransferReq* request) override { return bank_transfer(request); }
  int QryBill(const korvane::TBillQry* query) override;
  int QryBankTransfer(const korvane::THisQry* query) override { return qry_transfer_detail(query); }
  int QryBankBalance(const korvane::TBankBalanceReq* request) override;
  int QryExchangeState() override;
  int QryCfmmcToken(const korvane::TUserRequest* request) override;
  // The login's combination positions asked again (the pool's combination query).
  int Request45() override { return AddQueryTask(19) ? 0 : -1; }
  // A transfer between bank and futures account: -3 for a direction other
  // than 'I' or 'O', else the API's result. The serial query of the login.
  int bank_transfer(const korvane::TBankTransferReq* request);
  int qry_transfer_detail(const korvane::THisQry* query);

  // CThostFtdcTraderSpi: the connection, the login, the chain's replies and
  // the pushes (the rest keep the API's empty bodies).
  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspAuthenticate(XOneTradePlatform::CThostFtdcRspAuthenticateField* record, CThostFtdcRspInfoField* info,
                         int requestId, bool last) override;
  void OnRspUserLogin(XOneTradePlatform::CThostFtdcRspUserLoginField* record, CThostFtdcRspInfoField* info,
                      int requestId, bool last) override;
  void OnRspUserLogout(XOneTradePlatform::CThostFtdcUserLogoutField* record, CThostFtdcRspInfoField* info,
                       int requestId, bool last) override;
  void OnRspUserPasswordUpdate(XOneTradePlatform::CThostFtdcUserPasswordUpdateField* record,
                               CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspTradingAccountPasswordUpdate(XOneTradePlatform::CThostFtdcTradingAccountPasswordUpdateField* record,
                                         CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQrySettlementInfoConfirm(XOneTradePlatform::CThostFtdcSettlementInfoConfirmField* record,
                                     CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspSettlementInfoConfirm(XOneTradePlatform::CThostFtdcSettlementInfoConfirmField* record,
                                  CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryInvestor(XOneTradePlatform::CThostFtdcInvestorField* record, CThostFtdcRspInfoField* info,
                        int requestId, bool last) override;
  void OnRspQryCancelAutoExecOption(XOneTradePlatform::CThostFtdcCancelAutoExecOptionField* record,
                                    CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryInvestorPositionDetail(XOneTradePlatform::CThostFtdcInvestorPositionDetailField* record,
                                      CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryInvestorPositionCombineDetail(XOneTradePlatform::CThostFtdcInvestorPositionCombineDetailField* record,
                                             CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryTradingAccount(XOneTradePlatform::CThostFtdcTradingAccountField* record, CThostFtdcRspInfoField* info,
                              int requestId, bool last) override;
  void OnRspQryInstrument(XOneTradePlatform::CThostFtdcInstrumentField* record, CThostFtdcRspInfoField* info,
                          int requestId, bool last) override;
  void OnRspQryDepthMarketData(XOneTradePlatform::CThostFtdcDepthMarketDataField* record,
                               CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryExecOrder(XOneTradePlatform::CThostFtdcExecOrderField* record, CThostFtdcRspInfoField* info,
                         int requestId, bool last) override;
  void OnRspOrderInsert(XOneTradePlatform::CThostFtdcInputOrderField* record, CThostFtdcRspInfoField* info,
                        int requestId, bool last) override;
  void OnRspOrderAction(XOneTradePlatform::CThostFtdcInputOrderActionField* record, CThostFtdcRspInfoField* info,
                        int requestId, bool last) override;
  void OnRspExecOrderInsert(XOneTradePlatform::CThostFtdcInputExecOrderField* record, CThostFtdcRspInfoField* info,
                            int requestId, bool last) override;
  void OnRspExecOrderAction(XOneTradePlatform::CThostFtdcInputExecOrderActionField* record,
                            CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspForQuoteInsert(XOneTradePlatform::CThostFtdcInputForQuoteField* record, CThostFtdcRspInfoField* info,
                           int requestId, bool last) override;
  void OnRspOptionSelfCloseInsert(XOneTradePlatform::CThostFtdcInputOptionSelfCloseField* record,
                                  CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspOptionSelfCloseAction(XOneTradePlatform::CThostFtdcInputOptionSelfCloseActionField* record,
                                  CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspCombActionInsert(XOneTradePlatform::CThostFtdcInputCombActionField* record, CThostFtdcRspInfoField* info,
                             int requestId, bool last) override;
  void OnRspCancelAutoExecOptionInsert(XOneTradePlatform::CThostFtdcInputCancelAutoExecOptionField* record,
                                       CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspCancelAutoExecOptionAction(XOneTradePlatform::CThostFtdcInputCancelAutoExecOptionActionField* record,
                                       CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQuoteInsert(XOneTradePlatform::CThostFtdcInputQuoteField* record, CThostFtdcRspInfoField* info,
                        int requestId, bool last) override;
  void OnRspQuoteAction(XOneTradePlatform::CThostFtdcInputQuoteActionField* record, CThostFtdcRspInfoField* info,
                        int requestId, bool last) override;
  void OnRspError(CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRtnOrder(XOneTradePlatform::CThostFtdcOrderField* record) override;
  void OnRtnTrade(XOneTradePlatform::CThostFtdcTradeField* record) override;
  void OnRtnExecOrder(XOneTradePlatform::CThostFtdcExecOrderField* record) override;
  void OnRtnQuote(XOneTradePlatform::CThostFtdcQuoteField* record) override;
  void OnRtnForQuoteRsp(XOneTradePlatform::CThostFtdcForQuoteRspField* record) override;
  void OnRtnOptionSelfClose(XOneTradePlatform::CThostFtdcOptionSelfCloseField* record) override;
  void OnRtnCancelAutoExecOption(XOneTradePlatform::CThostFtdcCancelAutoExecOptionField* record) override;
  void OnRtnInstrumentStatus(XOneTradePlatform::CThostFtdcInstrumentStatusField* record) override;
  void OnRtnTradingNotice(XOneTradePlatform::CThostFtdcTradingNoticeInfoField* record) override;
  void OnRtnCombAction(XOneTradePlatform::CThostFtdcCombActionField* record) override;
  // The query replies of the account data, the rates and the market data.
  void OnRspQryInstrumentMarginRate(XOneTradePlatform::CThostFtdcInstrumentMarginRateField* record,
                                    CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryOptionInstrTradeCost(XOneTradePlatform::CThostFtdcOptionInstrTradeCostField* record,
                                    CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryInstrumentCommissionRate(XOneTradePlatform::CThostFtdcInstrumentCommissionRateField* record,
                                        CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryOptionInstrCommRate(XOneTradePlatform::CThostFtdcOptionInstrCommRateField* record,
                                   CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQrySettlementInfo(XOneTradePlatform::CThostFtdcSettlementInfoField* record, CThostFtdcRspInfoField* info,
                              int requestId, bool last) override;
  void OnRspQryNotice(XOneTradePlatform::CThostFtdcNoticeField* record, CThostFtdcRspInfoField* info, int requestId,
                      bool last) override;
  void OnRspQueryCFMMCTradingAccountToken(XOneTradePlatform::CThostFtdcQueryCFMMCTradingAccountTokenField* record,
                                          CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRtnCFMMCTradingAccountToken(XOneTradePlatform::CThostFtdcCFMMCTradingAccountTokenField* record) override;
  // The bank callbacks.
  void OnRspQryContractBank(XOneTradePlatform::CThostFtdcContractBankField* record, CThostFtdcRspInfoField* info,
                            int requestId, bool last) override;
  void OnRspQryAccountregister(XOneTradePlatform::CThostFtdcAccountregisterField* record, CThostFtdcRspInfoField* info,
                               int requestId, bool last) override;
  void OnRspQryTransferSerial(XOneTradePlatform::CThostFtdcTransferSerialField* record, CThostFtdcRspInfoField* info,
                              int requestId, bool last) override;
  void OnRtnFromBankToFutureByBank(XOneTradePlatform::CThostFtdcRspTransferField* record) override;
  void OnRtnFromFutureToBankByBank(XOneTradePlatform::CThostFtdcRspTransferField* record) override;
  void OnRtnRepealFromBankToFutureByBank(XOneTradePlatform::CThostFtdcRspRepealField* record) override;
  void OnRtnRepealFromFutureToBankByBank(XOneTradePlatform::CThostFtdcRspRepealField* record) override;
  void OnRtnFromBankToFutureByFuture(XOneTradePlatform::CThostFtdcRspTransferField* record) override;
  void OnRtnFromFutureToBankByFuture(XOneTradePlatform::CThostFtdcRspTransferField* record) override;
  void OnRtnRepealFromBankToFutureByFutureManual(XOneTradePlatform::CThostFtdcRspRepealField* record) override;
  void OnRtnRepealFromFutureToBankByFutureManual(XOneTradePlatform::CThostFtdcRspRepealField* record) override;
  void OnRtnRepealFromBankToFutureByFuture(XOneTradePlatform::CThostFtdcRspRepealField* record) override;
  void OnRtnRepealFromFutureToBankByFuture(XOneTradePlatform::CThostFtdcRspRepealField* record) override;
  void OnErrRtnRepealBankToFutureByFutureManual(XOneTradePlatform::CThostFtdcReqRepealField* record,
                                                CThostFtdcRspInfoField* info) override;
  void OnErrRtnRepealFutureToBankByFutureManual(XOneTradePlatform::CThostFtdcReqRepealField* record,
                                                CThostFtdcRspInfoField* info) override;
  void OnRspFromBankToFutureByFuture(XOneTradePlatform::CThostFtdcReqTransferField* record,
                                     CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspFromFutureToBankByFuture(XOneTradePlatform::CThostFtdcReqTransferField* record,
                                     CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRtnQueryBankBalanceByFuture(XOneTradePlatform::CThostFtdcNotifyQueryAccountField* record) override;
  void OnRspQueryBankAccountMoneyByFuture(XOneTradePlatform::CThostFtdcReqQueryAccountField* record,
                                          CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRtnInvestorPositionDetail(XOneTradePlatform::CThostFtdcInvestorPositionDetailNoticeField* record) override;
  void OnRtnInvestorPositionCombineDetail(
      XOneTradePlatform::CThostFtdcInvestorPositionCombineDetailNoticeField* record) override;

  // The session: a new API object in place of the old (the old one released),
  // the fronts registered and started.
  int Connect();
  int Reset(int reason);
  XOneTradePlatform::CThostFtdcTraderApi* CreateApi();
  bool ReleaseApi(XOneTradePlatform::CThostFtdcTraderApi* api);
  // One step of the initialisation chain: 0 handled, 1 a step without
  // action, -1 the hub has no such login.
  int trade_init(int step, int error);
  // The pushes kept while the chain runs, processed in arrival order (and
  // pushes live from then on), or dropped.
  void ReplayPushes();
  void DropPushes();
  // The flow-file prefix of the API object (absolute, under the program folder).
  std::string FlowPrefix();
  // The two front address texts of the login.
  static std::string FrontAddress(const korvane::TLogin& login, uint16_t port);

  // One follow-up entry (the broker callbacks add them, the timer serves
  // them one a tick).
  struct FollowUp {
    int32_t kind = 0;
    std::string text1, text2, text3;
    char flag = 'N';
    int32_t number = -1;
  };
  // Appended unless an equal entry of kind 9, 10 or 11 waits.
  void queue_followup(const FollowUp& entry);
  // A query task among the pending contract queries unless one of that key waits.
  void queue_pending_query(const std::string& key, const FollowUp& task);
  static std::string followup_key_deposit(const std::string& second, const std::string& third, char flag);
  static std::string followup_key_fee(const std::string& second, const std::string& third, char flag);
  size_t FollowUpCount();
  size_t PendingQueryCount() {
    std::lock_guard<std::mutex> guard(pending_lock_);
    return pending_queries_.size();
  }
  // The used marks of the fill and position history, cleared before a login.
  void reset_fill_marks();
  void reset_pos_marks();
  // The dotted first IPv4 address of the host name; the MAC of the adapter
  // that has it ("%02X-" pairs), out unchanged when none has.
  static bool local_ip(char* out, size_t size);
  static void local_mac(char* out, size_t size, const char* ip);

  // Shared adapter services.
  // Writes one error line when the condition holds; returns the condition.
  bool LogIf(bool condition, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void LogText(const char* text);
  // The error map's text of a code in the language's code page; "" when absent.
  std::string ErrorMapText(int code) const;
  // One OnError of that kind for a response with an error other than 0 and
  // 2049; converted says the message is already in the language's page.
  void ReportError(const CThostFtdcRspInfoField* info, int kind, bool converted = false);
  // The order reply: the hub order's error and state, then one OnOrder.
  void on_rsp_order(const CThostFtdcRspInfoField* info, int orderId, bool isResponse, char state);
  // The number of the next API request; taking one is indivisible.
  int32_t NextRequestId();
  // The open quantity of the record's contract and side before the record;
  // mode 'T' only reads.
  int32_t OpenQty(const korvane::TOrderInsert& record, char mode);
  // Queues one query on the pool.
  bool AddQueryTask(int kind, const char* data = "", const char* name = "", const char* text = "",
                    char flag = 'N', int number = -1);

  // The contract mapping with this adapter's commodity memory and log.
  std::string contract_to_api(const korvane::TOrderInsert& record, char direction) const;
  std::string contract_head_to_api(const korvane::TLegSignKey& head, char direction) const;
  bool contract_to_local(std::string_view apiExchange, std::string_view code, korvane::TContractSignKey& record);
  void code_to_local(std::string_view apiExchange, std::string_view code, korvane::TLegSignKey& record);
  std::string exchange_of_commodity(const std::string& letters) const { return exchanges_.Get(letters); }
  // The session caches of the mapping, emptied whenever the API object goes.
  void ClearSessionCaches();

  const std::string& error_map_path() const { return error_map_path_; }
  bool Ready() const { return login_status() == korvane::kTipReady; }
  // The adapter's own front and session keys (the login fills them, the
  // order and fill returns read them).
  void AddOwnSession(int front, unsigned session);
  bool IsOwnSession(const std::string& key);
  // The hub order of an X-One order-like record (FrontID, SessionID).
  template <class Record>
  korvane::TOrder* FindHubOrder(const Record& record, std::string_view orderRef, std::string_view localId,
                                std::string_view traderId, char kind) {
    return xone::FindHubOrder(
        trade_data(), [this](const std::string& key) { return IsOwnSession(key); }, login_.Sign, record, orderRef,
        localId, traderId, kind);
  }

 private:

  // The order requests' fields of this login and host.
  OrderContext order_context();
  // The plain order push into its hub order (or a new one), reported.
  void process_order(const XOneTradePlatform::CThostFtdcOrderField& record);
  // The other order-like pushes (kinds 3, 4, 6, 7) likewise, then the funds
  // follow-up; the for-quote answer (kind 5) as an enquiry notice.
  void process_other(int kind, const void* record);
  void process_enquiry(const XOneTradePlatform::CThostFtdcForQuoteRspField& record);
  // The hub order of a record (by reference in an own session, else by its
  // order number), mapped by map and reported; the report's copy.
  korvane::TOrder report_order_like(int front, unsigned session, std::string_view orderRef,
                                    const std::string& orderNo,
                                    const std::function<void(korvane::TOrder&, bool made)>& map);
 public:
  // Fills, the book and the funds (the callbacks and the processors call
  // them; tests call them with records of their own).
  void process_fill(const XOneTradePlatform::CThostFtdcTradeField& record);
  void load_position(const XOneTradePlatform::CThostFtdcInvestorPositionDetailField& record);
  void report_funds(const XOneTradePlatform::CThostFtdcTradingAccountField* record, int error, bool last);
  // The order a fill belongs to gets its quantities and averages (once per
  // fill number); spreadOrder says whether it has a second leg.
  void account_fill(korvane::TMatch& fill, bool* spreadOrder);
  void add_loaded_lot(const korvane::TPosition& holding);
  void open_lot(korvane::TMatch& fill, bool spreadOrder, double preSettle);
  void close_lots(korvane::TMatch& fill, double preSettle);
  void report_position_notice(const korvane::TPosition& holding);
  // The previous settlement price of a contract's description text, 0 when unknown.
  double last_price(const std::string& text);
  size_t BookSize() { return positions_.size(); }
  std::int64_t BookQty(const std::string& bucket) { return positions_.ListQty(bucket); }
  void ClearBook();
  // A fill or earlier holding delivered again since the last login request
  // takes over the identity of its earlier copy (its fee or margins are the
  // new delivery's); a new one is kept and logged.
  void AddFillMap(korvane::TMatch& fill);
  void AddPosMap(korvane::TPosition& holding,
                 const XOneTradePlatform::CThostFtdcInvestorPositionDetailField& record);
  size_t FillMapSize() { return fill_map_.size(); }
  // The rate cache: "%s^%s^%s^%c" of investor, API exchange, contract and
  // API hedge code. The rate replies store into it (tests store directly).
  static std::string rate_key(std::string_view investor, std::string_view apiExchange, std::string_view contract,
                              char hedge);
  void StoreRates(const std::string& key, const gateway::RateEntry& entry);
  bool FindRates(const std::string& key, gateway::RateEntry* out);
  // A fill's commission and a holding's margin; 0 (and a log line) when the
  // commodity, the rates or an option's underlying price are missing.
  double get_fee(const korvane::TMatch& fill);
  double get_desposit(const korvane::TPosition& holding);
  // The rates of a contract from the cache when usable for the hedge
  // (reported once the commodity's exchange is known); false when the
  // broker has to be asked.
  bool report_cached_calc_param(const std::string& investor, const std::string& exchange,
                                const std::string& instrument, char hedge);
  // The rate replies merged into the cache entries of the contract (every
  // hedge's entry carries the contract's whole record); the merged record.
  korvane::TCalcParam merge_rates(const std::string& investor, const std::string& instrument,
                                  const std::function<void(gateway::RateEntry&)>& fill, bool* complete);
  // Holdings and fills of the instrument priced again and reported ('N'
  // each, the last once more 'Y'); futures count every contract of the
  // commodity, options only the contract.
  void reprice_positions(const std::string& instrument, char hedge, bool option);
  // Which records count for an instrument's rates: its own contract, and for
  // a futures reply every contract of its commodity.
  struct InstrumentMatch {
    std::string contract, commodity;
    char type = 0;
    bool option = false;
    bool counts(const gateway::SingleLeg& leg) const;
  };
  InstrumentMatch instrument_match(const std::string& instrument, bool option);
  // A margin reply merged, reported when complete, and the holdings priced.
  void take_margin(std::string_view investor, const std::string& instrument, char hedgeCode, bool option,
                   const std::function<void(gateway::RateEntry&)>& fill);
  void reprice_fills(const std::string& instrument, bool option);
  // The made-up futures serial of a transfer time (a new one unless one
  // was made for that time; always a new one when fresh).
  int32_t transfer_serial(const std::string& time, bool fresh);
  // The transfer answers (responses and error returns) and the report of
  // one transfer record.
  template <class Record>
  void on_transfer_answer(const char* name, const Record* record, const CThostFtdcRspInfoField* info, char direction,
                          bool last);
  void report_transfer(const korvane::TBankTransfer& transfer, int error, char last);
  template <class Reply>
  void on_commission(Reply* record, const CThostFtdcRspInfoField* info, int requestId, bool last, bool option);
  void take_settle_price(const XOneTradePlatform::CThostFtdcDepthMarketDataField& record);
  void add_comb_leg(const XOneTradePlatform::CThostFtdcInvestorPositionCombineDetailField& record);
  static void cfmmc_error(korvane::TCfmmcToken& token, int32_t error, const std::string& text);
  // An instrument status push as an exchange state, kept for the replay.
  korvane::TExchangeState keep_exchange_state(const XOneTradePlatform::CThostFtdcInstrumentStatusField& record);
  size_t ExchangeStateCount() {
    std::lock_guard<std::mutex> guard(states_lock_);
    return exchange_states_.size();
  }
  // The previous settlement price of a contract's description text (the
  // position details and the depth replies write it).
  void set_last_price(const std::string& text, double price) {
    std::lock_guard<std::mutex> guard(price_lock_);
    last_prices_[text] = price;
  }

 private:
  void report_holding(const korvane::TPosition& holding, bool loaded);
  double multiplier_of(const void* record);

  // Pushes and the processors the replay and the live callbacks share.
  struct Push {
    int kind = 0;
    std::optional<CThostFtdcRspInfoField> info;
    std::vector<char> record;
  };
  bool buffer_push(int kind, const void* record, size_t size, const CThostFtdcRspInfoField* info);
  void ProcessPush(int kind, const void* record, const CThostFtdcRspInfoField* info);
  void ReportExchanges();
  void SendNotice(char subKind, const char* title, std::string_view broker, std::string_view time,
                  const std::string& text);
  // The number of a response, 0 without one.
  static int ErrorOf(const CThostFtdcRspInfoField* info) { return info != nullptr ? info->ErrorID : 0; }
  // A reply without response information or with "no data" (2049).
  static bool no_data(const CThostFtdcRspInfoField* info) { return info == nullptr || info->ErrorID == 2049; }
  void ReportTimeout();
  // The login's broker and user, and its error fields, under login_lock_:
  // the login answer writes them on the callback thread while the worker
  // builds requests from them.
  std::string Broker();
  std::string User();
  void SetLoginError(int code, const std::string& text);
  // Calls with the API object under the shared side of its lock; -1 without one.
  template <class Call>
  int WithApi(Call call) {
    std::shared_lock<std::shared_mutex> guard(api_lock_);
    if (api_ == nullptr) return -1;
    return call(api_);
  }
  // Logged in (the login's flag 'Y') with an API object: what the funds,
  // position, combination and cancel-exercise queries need.
  bool SessionUp() {
    std::shared_lock<std::shared_mutex> guard(api_lock_);
    return api_ != nullptr && login_ok() == 'Y';
  }

  std::mutex login_lock_;  // guards login_'s BrokerNo, UserNo, ErrorCode, ErrorText
  std::shared_mutex api_lock_;  // guards api_ (replaced whole; used under the shared side)
  XOneTradePlatform::CThostFtdcTraderApi* api_ = nullptr;
  std::string error_map_path_;
  std::atomic<int32_t> next_request_id_{0};
  std::atomic<bool> retry_connect_{true};
  std::atomic<bool> open_{false};  // between the hub's Open and its Close
  std::atomic<bool> front_ok_{false};
  std::atomic<int> last_reason_{0};
  std::atomic<int64_t> connect_ms_{0};
  std::mutex push_lock_;  // guards push_backlog_, push_live_
  std::deque<Push> push_backlog_;
  bool push_live_ = false;
  std::mutex state_lock_;  // guards login_messages_, trading_day_
  std::set<std::string> login_messages_;
  std::string trading_day_;
  std::atomic<int32_t> notice_seq_{0};
  std::atomic<int32_t> front_id_{0};
  std::atomic<int32_t> session_id_{0};
  std::atomic<int64_t> exchange_clock_offsets_[5] = {};  // SHFE, CFFEX, DCE, ZCE, INE
  std::atomic<int32_t> tick_count_{0};
  std::mutex followup_lock_;  // guards followups_
  std::deque<FollowUp> followups_;
  std::mutex pending_lock_;  // guards pending_queries_
  std::map<std::string, FollowUp> pending_queries_;
  std::mutex request_lock_;  // guards the in-flight sets and the stored requests
  std::set<std::string> commission_in_flight_, margin_in_flight_;
  std::map<int32_t, XOneTradePlatform::CThostFtdcQryInstrumentCommissionRateField> commission_requests_;
  std::map<int32_t, std::string> margin_contracts_;
  // The day's fills and earlier holdings as delivered since the login
  // answer (each locks itself).
  gateway::DeliveryMemory<korvane::TMatch> fill_map_;
  gateway::DeliveryMemory<korvane::TPosition> pos_map_;
  std::mutex open_qty_lock_;  // guards open_qty_
  std::map<std::string, int32_t> open_qty_;
  CommodityExchanges exchanges_;
  PositionBook positions_;
  std::mutex rates_lock_;  // guards rates_, requested_rates_
  std::map<std::string, gateway::RateEntry> rates_;
  std::set<std::string> requested_rates_;
  gateway::TodayVolumeBook today_open_;
  gateway::SpreadLegBook<std::string> spread_legs_;  // by order number
  std::mutex price_lock_;  // guards last_prices_, comb_prices_
  std::map<std::string, double> last_prices_, comb_prices_;
  std::atomic<int> position_counter_{0};
  std::mutex accounts_lock_;  // guards traded_accounts_
  std::set<std::string> traded_accounts_;
  std::mutex sessions_lock_;  // guards own_sessions_
  std::set<std::string> own_sessions_;
  // The replies' own state. The bill requests by request number, the
  // statement and notice texts collected over one query's replies (the
  // callback thread's), the combinations of the running query under
  // comb_lock_, the exchange states in arrival order, and the bank side's
  // made-up serials and bank names (the callback thread's).
  std::map<int32_t, korvane::TBillQry> bill_requests_;  // under request_lock_
  std::string bill_text_, notice_text_;
  bool bill_cut_ = false;
  std::mutex comb_lock_;  // guards comb_positions_, comb_request_
  std::map<std::string, korvane::TCombPosition> comb_positions_;
  int32_t comb_request_ = -1;
  std::mutex states_lock_;  // guards exchange_states_
  std::vector<korvane::TExchangeState> exchange_states_;
  std::mutex bank_lock_;  // guards transfer_ids_, next_transfer_id_, bank_names_
  std::map<std::string, int32_t> transfer_ids_;
  int32_t next_transfer_id_ = 1000000000;
  std::map<std::string, std::string> bank_names_;
  gateway::MachinePool<XOneQryTask> query_pool_{1, 0, false};
  gateway::BaseSleepThread timer_;
};

}  // namespace xone
