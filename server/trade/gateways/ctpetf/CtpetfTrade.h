// CtpetfTrade, the stock-option adapter of CtpEtfGateway: one object per
// broker session on the CTP stock-option front (SSE and SZSE options),
// driven by the hub through IRawTradeApi and answering through IRawTradeSpi.
// The library's callbacks arrive on its own thread; queued work runs on the
// one-worker query pool, periodic work on the one-second timer thread.
#pragma once
#include <any>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "CtpQueryList.h"
#include "CtpTransfer.h"
#include "EtfContract.h"
#include "EtfPositions.h"
#include "EtfRates.h"
#include "GatewayThreads.h"
#include "HeldReturns.h"
#include "RawTradeApi.h"
#include "ctp/CtpSoptTraderApi.h"
#include "korvane/TradeApi.h"
#include "platform/Sync.h"

namespace ctpetf {

using korvane::IRawTradeSpi;
using korvane::TLogin;
using SoptApi = ctp_sopt::CThostFtdcTraderApi;
using SoptSpi = ctp_sopt::CThostFtdcTraderSpi;
using SoptFactory = SoptApi* (*)(const char* flowPath);

// The stock-option library's factory, fixed while the plug-in loads.
void set_trader_factory(SoptFactory factory);
SoptFactory trader_factory();
bool load_trader_library(const std::string& path, std::string* error);

// The kinds of return held back until the login is ready, in arrival order.
enum class HeldKind { kOrder = 1, kFill = 2, kExec = 3, kQuote = 4, kForQuote = 5, kLock = 6 };

class CtpetfTrade : public gateway::RawTradeApi, public SoptSpi, public gateway::IThreadTimer, public ctp::ICtpReq {
 public:
  CtpetfTrade();
  ~CtpetfTrade() override;

  int Open(const TLogin* login) override;
  int Close(int reason) override;
  int InsertOrder(korvane::TOrder* order, std::uint32_t orderId) override;
  int CancelOrder(std::uint32_t orderId) override;
  int ModifyOrder(const korvane::TOrderModify* modify) override;
  int ChangePsw(const TLogin* login) override;
  int BankTransfer(const korvane::TBankTransferReq* transfer) override;
  int QryBankBalance(const korvane::TBankBalanceReq* account) override;
  int QryBankTransfer(const korvane::THisQry* query) override;
  int QryBill(const korvane::TBillQry* query) override;
  int QryExchangeState() override;
  int GetSystemInfo(korvane::TSystemInfo* info) override;
  int QryCalcParam(const korvane::TCalcParamKey* key) override;
  int QryOptionMargin(const korvane::TOptionMarginQry* query) override;

  // The library's answers and pushes.
  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField* answer, CThostFtdcRspInfoField* info, int requestId,
                         bool last) override;
  void OnRspUserLogin(CThostFtdcRspUserLoginField* answer, CThostFtdcRspInfoField* info, int requestId,
                      bool last) override;
  void OnRspError(CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* confirm, CThostFtdcRspInfoField* info,
                                     int requestId, bool last) override;
  void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* confirm, CThostFtdcRspInfoField* info,
                                  int requestId, bool last) override;
  void OnRspQryInvestor(CThostFtdcInvestorField* investor, CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
  void OnRspQryProduct(CThostFtdcProductField* product, CThostFtdcRspInfoField* info, int requestId,
                       bool last) override;
  void OnRspQryInstrument(CThostFtdcInstrumentField* instrument, CThostFtdcRspInfoField* info, int requestId,
                          bool last) override;
  void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* depth, CThostFtdcRspInfoField* info, int requestId,
                               bool last) override;
  void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* detail, CThostFtdcRspInfoField* info,
                                      int requestId, bool last) override;
  void OnRspQryLockPosition(CThostFtdcLockPositionField* lock, CThostFtdcRspInfoField* info, int requestId,
                            bool last) override;
  void OnRspQryTradingAccount(CThostFtdcTradingAccountField* account, CThostFtdcRspInfoField* info, int requestId,
                              bool last) override;
  void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* status) override;
  void OnRspOrderInsert(CThostFtdcInputOrderField* input, CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
  void OnRspOrderAction(CThostFtdcInputOrderActionField* action, CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
  void OnRspLockInsert(CThostFtdcInputLockField* input, CThostFtdcRspInfoField* info, int requestId,
                       bool last) override;
  void OnRtnOrder(CThostFtdcOrderField* order) override;
  void OnRtnTrade(CThostFtdcTradeField* trade) override;
  void OnRtnLock(CThostFtdcLockField* lock) override;
  void OnErrRtnLockInsert(CThostFtdcInputLockField* input, CThostFtdcRspInfoField* info) override;
  void OnRtnExecOrder(CThostFtdcExecOrderField* exec) override;
  void OnRtnQuote(CThostFtdcQuoteField* quote) override;
  void OnRtnCombAction(CThostFtdcCombActionField* action) override;
  void OnRspExecOrderInsert(CThostFtdcInputExecOrderField* input, CThostFtdcRspInfoField* info, int requestId,
                            bool last) override;
  void OnRspExecOrderAction(CThostFtdcInputExecOrderActionField* action, CThostFtdcRspInfoField* info,
                            int requestId, bool last) override;
  void OnRspQuoteInsert(CThostFtdcInputQuoteField* input, CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
  void OnRspQuoteAction(CThostFtdcInputQuoteActionField* action, CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
  void OnRspForQuoteInsert(CThostFtdcInputForQuoteField* input, CThostFtdcRspInfoField* info, int requestId,
                           bool last) override;
  void OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* input, CThostFtdcRspInfoField* info) override;
  void OnRspCombActionInsert(CThostFtdcInputCombActionField* input, CThostFtdcRspInfoField* info, int requestId,
                             bool last) override;
  void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* answer, CThostFtdcRspInfoField* info,
                               int requestId, bool last) override;
  void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* answer,
                                         CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* bill, CThostFtdcRspInfoField* info, int requestId,
                              bool last) override;
  void OnRspQryNotice(CThostFtdcNoticeField* notice, CThostFtdcRspInfoField* info, int requestId,
                      bool last) override;
  void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* notice) override;
  void OnRspQryContractBank(CThostFtdcContractBankField* bank, CThostFtdcRspInfoField* info, int requestId,
                            bool last) override;
  void OnRspQryAccountregister(CThostFtdcAccountregisterField* account, CThostFtdcRspInfoField* info,
                               int requestId, bool last) override;
  // Bank balances and transfers: the answers to the hub's requests and the
  // transfer returns pushed by the front.
  void OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* request, CThostFtdcRspInfoField* info,
                                          int requestId, bool last) override;
  void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* notify) override;
  void OnRspQryTransferSerial(CThostFtdcTransferSerialField* serial, CThostFtdcRspInfoField* info, int requestId,
                              bool last) override;
  void OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* answer) override;
  void OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* answer) override;
  void OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField* answer) override;
  void OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField* answer) override;
  void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* answer) override;
  void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* answer) override;
  void OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField* answer) override;
  void OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField* answer) override;
  void OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField* answer) override;
  void OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField* answer) override;
  void OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* request,
                                                CThostFtdcRspInfoField* info) override;
  void OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* request,
                                                CThostFtdcRspInfoField* info) override;
  void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* request, CThostFtdcRspInfoField* info, int requestId,
                                     bool last) override;
  void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* request, CThostFtdcRspInfoField* info, int requestId,
                                     bool last) override;
  // Requests for quotes of other participants (held until the login is ready).
  void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* notice) override;
  void OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* leg,
                                             CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* rate, CThostFtdcRspInfoField* info,
                                        int requestId, bool last) override;
  void OnRspQryOptionInstrCommRate(CThostFtdcOptionInstrCommRateField* rate, CThostFtdcRspInfoField* info,
                                   int requestId, bool last) override;
  void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* rate, CThostFtdcRspInfoField* info,
                                    int requestId, bool last) override;
  void OnRspQryOptionInstrTradeCost(CThostFtdcOptionInstrTradeCostField* cost, CThostFtdcRspInfoField* info,
                                    int requestId, bool last) override;

  // IThreadTimer
  void OnTimer(gateway::BaseSleepThread* thread) override;

  // ICtpReq
  int ReportDisconnect() override;
  int ReqAuthenticate() override;
  int ReqUserLogin() override;
  int RecreateApi(int reason) override;
  int QrySettlementInfoConfirm() override;
  int SettlementInfoConfirm() override;
  int QryInvestor() override;
  int QryProduct() override;
  int QryProductGroup() override { return -1; }
  int QryInstrument() override;
  int QryContractBank() override;
  int QryAccountregister() override;
  int QryNotice() override;
  int QueryCFMMCTradingAccountToken(const char*, const char*) override { return -1; }
  // The commission rate of an instrument (qry_fee_param): once per trading
  // day; options by the option query.
  int QryInstrumentCommissionRate(const char* investor, const char* instrument, bool retry) override;
  // Margin rates of a security by hedge ('N' both); options are never asked.
  int QryInstrumentMarginRate(const char* investor, const char* instrument, char hedge) override;
  int QryTradingAccount(const char* investor) override;
  int QryInvestorPositionDetail(const char* investor, const char* instrument) override;
  int QryDepthMarketData(const char* instrument) override;
  int QrySettlementInfo(const char* investor, const char* day, int requestId) override;
  int QryInvestorPositionCombineDetail(const char* investor) override;
  int QryTradingNotice() override { return -1; }
  int QryInvestorPosition(const char*, const char*) override { return -1; }
  bool WaitRetry(uint32_t delayMs, uint64_t generation) override;

  // The lock positions of the user (all when empty) after the broker's pause.
  virtual int qry_lock_position(const char* user, const char* instrument);

  // Moves the initial chain to the step; 0 done or ignored, 1 stopped.
  int trade_init(int step, int error);
  // Keeps a lock position; reports it as event 88 when new or changed.
  void store_lock_position(const CThostFtdcLockPositionField& record);

  EtfContracts& contracts() { return contracts_; }
  // The fee of a fill from its rate entry and its commodity (0 and a log
  // line when either is missing).
  double get_fee(const korvane::TMatch& fill);
  // The margin of a position: none for a bought option; 0 and a log line
  // without its commodity or rate entry.
  double get_desposit(const korvane::TPosition& position);
  size_t book_position_count();
  // Appends a rate or funds task unless an equal one waits; false when dropped.
  bool post_query_task(const ctp::CtpQryTask& task);
  size_t pending_query_count();
  std::string error_text(int code) const;

 private:
  int next_request_id() { return ++requestId_; }
  bool report_error(const CThostFtdcRspInfoField* info, int kind);
  ctp::TransferSink transfer_sink();
  std::string answer_text(const CThostFtdcRspInfoField* info, int code) const;
  void set_login_error(int code, const std::string& text);
  void queue(int kind, const char* text1 = "");
  void queue_task(ctp::CtpQryTask task);
  template <class F>
  int with_api(F&& send) {
    std::shared_lock<std::shared_mutex> guard(apiLock_);
    if (api_ == nullptr) return 1;
    return send(api_);
  }
  bool logged_in() const { return login_ok() == 'Y'; }
  void pause_step();
  void clear_session_tables();
  SoptApi* make_api();
  void release_api(SoptApi* api);
  void wipe_secrets();
  void report_hub_login_status(int status, int error, bool ready);
  void requeue(int kind, const std::string& text1 = {}, const std::string& text2 = {}, char flag = 'N');
  // Whether the instrument is an option of the listed instruments.
  bool is_option(const std::string& instrument);
  template <class Answer>
  void commission_answer(Answer* rate, CThostFtdcRspInfoField* info, int requestId, bool last, const char* trace);
  void report_if_complete(const std::string& key);
  void report_notice(const std::string& text, const char* kind, std::string_view broker, std::string_view sendTime,
                     const char* title, int error);
  // Positions (CtpetfPositions.cpp).
  void report_book(const std::vector<BookReport>& reports);
  void open_position_from_fill(const korvane::TMatch& m, const CThostFtdcDepthMarketDataField* depth);
  void close_positions_by_fill(korvane::TMatch& m, const CThostFtdcDepthMarketDataField* depth);
  void AddFillMap(korvane::TMatch& m);
  void AddPosMap(korvane::TPosition& p, const CThostFtdcInvestorPositionDetailField& detail);
  double multiplier_of(const void* recordWithKeyAt21);

  // Orders and returns (CtpetfOrders.cpp).
  bool hold_return(HeldKind kind, const void* record, size_t size);
  void replay_returns();
  void order_return(const CThostFtdcOrderField& record);
  void fill_return(const CThostFtdcTradeField& record);
  void lock_return(const CThostFtdcLockField& record);
  void exec_return(const CThostFtdcExecOrderField& record);
  void quote_return(const CThostFtdcQuoteField& record);
  void for_quote_notice(const CThostFtdcForQuoteRspField& record);
  // The insert or action answer of an order request by its order id.
  void on_rsp_order(const CThostFtdcRspInfoField* info, int orderId, bool isAction, char state);
  // A funds query after an exercise or quote return when it may have moved money.
  void funds_after(const korvane::TOrder& order, std::string_view investor);
  int refuse_order(const korvane::TOrder& request, std::uint32_t orderId, int code, const std::string& text);
  void submit_system_info(const std::string& user);
  // The texts are the broker's fixed fields, each read within its size.
  korvane::TOrder* find_order(std::string_view orderRef, const std::string& sessionKey, int brokerSeq, char family,
                              std::string_view localId);

  std::string errorMapPath_;
  std::shared_mutex apiLock_;  // shared while a request uses api_, unique to swap it
  SoptApi* api_ = nullptr;
  std::atomic<bool> connected_{false};
  std::atomic<int> requestId_{0};
  std::atomic<int> nameServerRetries_{0};
  std::atomic<int> noticeCount_{0};
  std::atomic<int> frontId_{0};
  std::atomic<int> sessionId_{0};
  std::atomic<uint64_t> apiGeneration_{0};
  std::mutex stateLock_;  // the texts and sets below
  std::set<std::string> ownSessions_;
  std::set<std::string> shownLoginMessages_;
  std::set<std::string> submittedUsers_;
  std::string tradingDay_;
  char userType_ = 0;
  std::atomic<int64_t> clockOffsets_[5] = {};  // SHFE, CFFEX, DCE, ZCE, INE
  // Initial chain and timer.
  std::atomic<int> tickCounter_{0};
  std::atomic<int> investorCount_{0};
  std::atomic<int> depthCount_{0};
  std::chrono::steady_clock::time_point lastStepSent_{};
  // When the current front was asked to connect (the watchdog gives it its period).
  std::atomic<std::int64_t> connectAskedMs_{0};
  platform::Event stopping_{true, false};
  EtfContracts contracts_;
  std::mutex depthLock_;
  std::map<std::string, CThostFtdcDepthMarketDataField> depth_;  // by InstrumentID
  std::mutex exchangeStateLock_;
  std::vector<korvane::TExchangeState> exchangeStates_;
  std::mutex lockPositionLock_;
  std::map<std::string, korvane::TEvent88Record> lockPositions_;
  ctp::HeldReturns<HeldKind> heldReturns_;  // the returns held until the login is ready
  // Rates (EtfRates.h): entries by "%s^%s" of user and instrument, the
  // asked commission queries by request id, the sent sets, and the pending
  // rate and funds tasks the timer sends one a tick.
  std::mutex ratesLock_;
  std::map<std::string, ctp::RateEntry> rates_;
  std::map<int, CThostFtdcQryInstrumentCommissionRateField> commissionAsked_;
  std::set<std::string> commissionSent_;
  std::set<std::string> marginSent_;
  std::deque<ctp::CtpQryTask> pendingTasks_;
  // Settlement-statement queries: waiting (sent before any rate query) and
  // asked, by request id; the texts of the answers being collected.
  std::deque<ctp::CtpQryTask> billTasks_;
  std::map<int, korvane::TBillQry> billsAsked_;
  std::string billText_;
  std::string noticeText_;
  std::map<std::string, std::string> bankNames_;
  TodayVolumeBook todayVolumes_;
  // The position book and the fill and position-detail memories; the book
  // is used on the library's thread, the lock covers its emptying elsewhere.
  std::mutex bookLock_;
  PositionBook book_;
  RecordMemory<korvane::TMatch> fillMemory_;
  RecordMemory<korvane::TPosition> positionMemory_;
  std::atomic<int> positionCounter_{0};
  // Open prices of combination legs ("C_" opened by a fill, "H_" loaded) and
  // the combination positions by "^user^combination^".
  std::map<std::string, double> openPrices_;
  std::map<std::string, korvane::TCombPosition> combinations_;
  gateway::BaseSleepThread timer_;
  gateway::MachinePool<ctp::CtpQryTask> pool_;
};

}  // namespace ctpetf
