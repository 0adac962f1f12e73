// CtpctTrade, the CTP futures adapter of CtpV6Gateway and CtpGateway: one
// object per broker session, driven by the hub through IRawTradeApi and
// answering through IRawTradeSpi. The broker library's callbacks arrive on
// its own thread; queued work runs on the one-worker query pool, periodic
// work on the one-second timer thread.
#pragma once
#include <any>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <vector>
#include <cstdint>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>

#include "CtpContract.h"
#include "CtpOrders.h"
#include "CtpPositions.h"
#include "CtpQueryList.h"
#include "CtpRates.h"
#include "CtpTransfer.h"
#include "GatewayThreads.h"
#include "HeldReturns.h"
#include "RawTradeApi.h"
#include "ctp/CtpTraderApi.h"
#include "platform/Sync.h"

namespace ctp {

using korvane::IRawTradeSpi;
using korvane::TLogin;

// The login status of a session whose initialisation chain has ended.
inline constexpr int kReady = 26;

// What tells the two builds apart.
struct CtpBuild {
  bool v6 = true;                 // CtpV6Gateway: SM login, certificate states, 4109 counting
  const char* pluginName = "";    // log channel and plug-in folder
  const char* libraryFile = "";   // the broker library in the plug-in folder
};

using TraderFactory = CThostFtdcTraderApi* (*)(const char* flowPath);
// The broker library's factory, fixed while the plug-in loads (null: missing).
void set_trader_factory(TraderFactory factory);
TraderFactory trader_factory();
// Loads the broker library by full path; false (factory left null) when it
// or its factory is missing.
bool load_trader_library(const std::string& path, std::string* error);

// Points of a session where the books of the order and fill side are
// cleared or replayed; that side registers its work here.
enum class SessionPoint {
  kLoginRequest,   // a login request is about to go
  kLoginAnswer,    // a login answer with its record arrived (rate and fill memories start again)
  kFrontConnected,
  kRelease,        // an API object was released
  kReadyReplay,    // the login became ready: replay what was held back
  kCount
};

class SessionHooks {
 public:
  void Add(SessionPoint point, std::function<void()> hook);
  void Run(SessionPoint point);

 private:
  std::mutex lock_;
  std::vector<std::function<void()>> hooks_[static_cast<int>(SessionPoint::kCount)];
};

class CtpctTrade : public gateway::RawTradeApi,
                   public CThostFtdcTraderSpi,
                   public gateway::IThreadTimer,
                   public ICtpReq {
 public:
  explicit CtpctTrade(const CtpBuild& build);
  ~CtpctTrade() override;

  int Open(const TLogin* login) override;
  int Close(int reason) override;
  int ChangePsw(const TLogin* login) override;
  int BankTransfer(const korvane::TBankTransferReq* request) override;
  int QryBankBalance(const korvane::TBankBalanceReq* request) override;
  int QryBankTransfer(const korvane::THisQry* query) override;
  int QryBill(const korvane::TBillQry* query) override;
  int QryExchangeState() override;
  int QryCfmmcToken(const korvane::TUserRequest* request) override;
  int QryCalcParam(const korvane::TCalcParamKey* key) override;
  int Request45() override;  // combination positions of the login
  int CertRequest(korvane::TCertRequest* request) override;
  int GetSystemInfo(korvane::TSystemInfo* info) override;
  // Orders (CtpOrderFlow.cpp).
  int InsertOrder(korvane::TOrder* order, std::uint32_t orderId) override;
  int ModifyOrder(const korvane::TOrderModify* modify) override;
  int CancelOrder(std::uint32_t orderId) override;
  // Funds asked by the hub: a funds query through the pool.
  int QryMoney(const korvane::TUserRequest* request) override;

  // CThostFtdcTraderSpi
  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField* answer, CThostFtdcRspInfoField* info, int requestId,
                         bool last) override;
  void OnRspUserLogin(CThostFtdcRspUserLoginField* answer, CThostFtdcRspInfoField* info, int requestId,
                      bool last) override;
  void OnRspUserLogout(CThostFtdcUserLogoutField* answer, CThostFtdcRspInfoField* info, int requestId,
                       bool last) override;
  void OnRspError(CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* answer, CThostFtdcRspInfoField* info,
                               int requestId, bool last) override;
  void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* answer,
                                         CThostFtdcRspInfoField* info, int requestId, bool last) override;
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
  void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* detail, CThostFtdcRspInfoField* info,
                                      int requestId, bool last) override;
  void OnRspQryTradingAccount(CThostFtdcTradingAccountField* account, CThostFtdcRspInfoField* info, int requestId,
                              bool last) override;
  void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* position, CThostFtdcRspInfoField* info,
                                int requestId, bool last) override;
  void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* status) override;
  // CtpGateway only: the last settlement price of the answered instrument.
  void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* depth, CThostFtdcRspInfoField* info, int requestId,
                               bool last) override;
  void OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* leg,
                                             CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspOrderInsert(CThostFtdcInputOrderField* input, CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
  void OnRspOrderAction(CThostFtdcInputOrderActionField* action, CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
  void OnRspExecOrderInsert(CThostFtdcInputExecOrderField* input, CThostFtdcRspInfoField* info, int requestId,
                            bool last) override;
  void OnRspQuoteInsert(CThostFtdcInputQuoteField* input, CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
  void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* rate, CThostFtdcRspInfoField* info,
                                    int requestId, bool last) override;
  void OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* rate, CThostFtdcRspInfoField* info,
                                        int requestId, bool last) override;
  void OnRspQryOptionInstrCommRate(CThostFtdcOptionInstrCommRateField* rate, CThostFtdcRspInfoField* info,
                                   int requestId, bool last) override;
  void OnRspQryOptionInstrTradeCost(CThostFtdcOptionInstrTradeCostField* cost, CThostFtdcRspInfoField* info,
                                    int requestId, bool last) override;
  void OnRtnOrder(CThostFtdcOrderField* order) override;
  // The other order families (CtpOrderFlow.cpp).
  void OnRspExecOrderAction(CThostFtdcInputExecOrderActionField* action, CThostFtdcRspInfoField* info, int requestId,
                            bool last) override;
  void OnRspForQuoteInsert(CThostFtdcInputForQuoteField* input, CThostFtdcRspInfoField* info, int requestId,
                           bool last) override;
  void OnRspQuoteAction(CThostFtdcInputQuoteActionField* action, CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
  void OnRspOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* input, CThostFtdcRspInfoField* info,
                                  int requestId, bool last) override;
  void OnRspOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* action, CThostFtdcRspInfoField* info,
                                  int requestId, bool last) override;
  void OnRspCombActionInsert(CThostFtdcInputCombActionField* input, CThostFtdcRspInfoField* info, int requestId,
                             bool last) override;
  void OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* input, CThostFtdcRspInfoField* info) override;
  void OnErrRtnOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* input, CThostFtdcRspInfoField* info) override;
  void OnErrRtnOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* action,
                                     CThostFtdcRspInfoField* info) override;
  void OnRtnExecOrder(CThostFtdcExecOrderField* order) override;
  void OnRtnQuote(CThostFtdcQuoteField* quote) override;
  void OnRtnCombAction(CThostFtdcCombActionField* action) override;
  void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* answer) override;
  void OnRtnOptionSelfClose(CThostFtdcOptionSelfCloseField* order) override;
  // Notices, bills and account services (CtpAccountFlow.cpp).
  void OnRspQryNotice(CThostFtdcNoticeField* notice, CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryTradingNotice(CThostFtdcTradingNoticeField* notice, CThostFtdcRspInfoField* info, int requestId,
                             bool last) override;
  void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* notice) override;
  void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* page, CThostFtdcRspInfoField* info, int requestId,
                              bool last) override;
  void OnRspQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField* request,
                                          CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRtnCFMMCTradingAccountToken(CThostFtdcCFMMCTradingAccountTokenField* token) override;
  void OnRspQryContractBank(CThostFtdcContractBankField* bank, CThostFtdcRspInfoField* info, int requestId,
                            bool last) override;
  void OnRspQryAccountregister(CThostFtdcAccountregisterField* account, CThostFtdcRspInfoField* info, int requestId,
                               bool last) override;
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
  void OnRtnTrade(CThostFtdcTradeField* trade) override;

  // IThreadTimer
  void OnTimer(gateway::BaseSleepThread* thread) override;

  // ICtpReq
  int ReportDisconnect() override;
  int ReqAuthenticate() override;
  int ReqUserLogin() override;
  int RecreateApi(int code) override;
  int QrySettlementInfoConfirm() override;
  int SettlementInfoConfirm() override;
  int QryInvestor() override;
  int QryProduct() override;
  int QryProductGroup() override;
  int QryInstrument() override;
  int QryContractBank() override;
  int QryAccountregister() override;
  int QryNotice() override;
  int QueryCFMMCTradingAccountToken(const char* investor, const char* broker) override;
  int QryInstrumentCommissionRate(const char* investor, const char* instrument, bool retry) override;
  int QryInstrumentMarginRate(const char* investor, const char* instrument, char hedge) override;
  int QryTradingAccount(const char* investor) override;
  int QryInvestorPositionDetail(const char* investor, const char* instrument) override;
  int QryDepthMarketData(const char* instrument) override;
  int QrySettlementInfo(const char* investor, const char* day, int requestId) override;
  int QryInvestorPositionCombineDetail(const char* investor) override;
  int QryTradingNotice() override;
  int QryInvestorPosition(const char* investor, const char* instrument) override;
  bool WaitRetry(uint32_t delayMs, uint64_t generation) override;

  // Moves the initial chain to the step (0 after the login answer); 0 done
  // or ignored, 1 stopped (unknown step or no hub login record).
  int trade_init(int step, int error);
  // Queues a pool task for this adapter; kind 18 only while setting 0 is on.
  void queue_task(CtpQryTask task);
  CtpQueryList& query_list() { return queries_; }
  RateBook& rate_book() { return rates_; }
  SessionHooks& hooks() { return hooks_; }
  // Whether the margin rates of the hedge are known (reports the entry then).
  bool rates_ready(const std::string& userNo, const std::string& instrument, char hedge);
  size_t request_holder_size();

  // The text of a broker error code in the module language.
  std::string error_text(int code) const;
  const std::string& error_map_path() const { return errorMapPath_; }
  bool connected() const { return connected_.load(); }
  // Own sessions, "%s^%d^%u" of broker, front and session id.
  bool own_session(const std::string& key);
  // The hub's order behind a self-close return (suffix 'p'; order returns use
  // 'o'): by the related order number, else by the own reference for an own
  // session, else by the broker sequence, else by the local id.
  korvane::TOrder* find_self_close_order(const CThostFtdcOptionSelfCloseField& record, std::string_view relatedNo,
                                         std::string_view ownRef, int brokerSeq, std::string_view localId,
                                         char suffix = 'p');
  InstrumentExchangeMap& instrument_exchanges() { return instrumentExchanges_; }
  // The last settlement price kept for a broker code (cu2309), 0 when none.
  double settle_price(const std::string& legCode);

 private:
  int next_request_id() { return ++requestId_; }
  // Reports a failed answer as TErrorInfo; true when info carries an error.
  bool report_error(CThostFtdcRspInfoField* info, int context);
  // Broker message (traditional when wanted) or the error-map text.
  std::string answer_text(const CThostFtdcRspInfoField* info, int code) const;
  void set_login_error(int code, const std::string& text);
  void queue(int kind, const char* text1 = "");
  // Queues the task again after the retry pause, for the current API object.
  void requeue(CtpQryTask task);
  bool setting(int kind);
  // Sends with the API object under the shared lock; 1 without one.
  template <class F>
  int with_api(F&& send) {
    std::shared_lock<std::shared_mutex> guard(apiLock_);
    if (api_ == nullptr) return 1;
    return send(api_);
  }
  void clear_session_tables();
  void report_exchanges();
  void ready_tick();
  CThostFtdcTraderApi* make_api();
  void release_api(CThostFtdcTraderApi* api);
  void wipe_secrets();
  // CtpV6Gateway's certificate steps (CtpCertificate.cpp).
  int prepare_certificate();
  int enrol_certificate(bool kitLoaded);
  int cert_step_failed(int code);

  // The order side (CtpOrderFlow.cpp).
  void register_order_hooks();
  OrderContext order_context();
  // Reports a refused insert as an order in state 'B'; 0.
  int refuse_order(const korvane::TOrder& request, std::uint32_t orderId, int code);
  void submit_system_info(const std::string& user);
  void on_rsp_order(CThostFtdcRspInfoField* info, int orderId, bool isAction, char successState);
  // Keeps a return while the login is not ready (true), in arrival order.
  bool hold_return(int kind, const void* record, size_t size);
  void replay_returns();
  void order_return(const CThostFtdcOrderField& record);
  void fill_return(const CThostFtdcTradeField& record);
  void exec_return(const CThostFtdcExecOrderField& record);
  void quote_return(const CThostFtdcQuoteField& record);
  void comb_action_return(const CThostFtdcCombActionField& record);
  void enquiry_notice(const CThostFtdcForQuoteRspField& record);
  // The hub's number of a self-close return ("%d_%c_%s"); empty without hub.
  std::string self_close_no(const CThostFtdcOptionSelfCloseField& record);
  void self_close_return(const CThostFtdcOptionSelfCloseField& record, bool atOnce);
  void self_close_notice(const char* title, const char* broker, const std::string& detail);
  // Reports a looked-up or local order and asks for the funds where its state says so.
  void report_family_order(korvane::TOrder* found, korvane::TOrder& local, const char* investor);
  // The texts are the broker's fixed fields, each read within its size.
  korvane::TOrder* find_order(std::string_view relatedNo, const std::string& sessionKey, std::string_view ownRef,
                              int brokerSeq, char seqLetter, std::string_view localId);
  // An exercise or quote return: logged and dropped on a problem, else found
  // by its own reference, broker sequence (seqLetter) or local number,
  // converted into the hub's order under its lock and reported.
  template <class Record>
  void family_return(const Record& record, const std::string& problem, std::string_view ownRef, int brokerSeq,
                     char seqLetter, std::string_view localId,
                     void (*convert)(const Record&, const char*, InstrumentExchangeMap*, korvane::TOrder&));
  CThostFtdcInputOrderActionField order_action(const korvane::TOrder& order);
  // The position side (CtpPositionFlow.cpp).
  void register_position_hooks();
  void position_detail(const CThostFtdcInvestorPositionDetailField& detail);
  // `requestId` names the answer: its records of one total add up.
  void position_total(const CThostFtdcInvestorPositionField& total, int requestId);
  // Reports a position and its notice (with the earlier-day report first for a loaded one).
  void report_position(const korvane::TPosition& position, bool loaded);
  // Books a fill into the position book: closes write its close profits.
  void book_fill(korvane::TMatch& match, const korvane::TOrder* order);
  // The memories of what arrived since the login answer (AddFillMap and
  // AddPosMap): a delivery that takes over a free entry gets its identity.
  void AddFillMap(korvane::TMatch& match);
  void AddPosMap(korvane::TPosition& position, const CThostFtdcInvestorPositionDetailField& detail);
  // Whether a fill changes a combined position (its order is a spread, the
  // broker marks it as from a combination, or it closes a combined leg).
  bool fill_touches_combination(const korvane::TMatch& match, const korvane::TOrder* order, char tradeType);
  void report_book_changes(const std::vector<PositionBook::Change>& changes, const korvane::TPosition* opened);
  double multiplier_of(const void* recordWithKeyAt21);
  // Open prices of combined legs: "H_" earlier days, "C_" today, of the opening fill number and hedge.
  void keep_open_price(const char* prefix, const korvane::TPosition& position);
  void comb_leg(const CThostFtdcInvestorPositionCombineDetailField& leg);  // under combLock_
  // One notice page into the accumulator; on the last page the cleaned text is reported.
  void notice_page(const char* text, const char* broker, const char* title, int error, bool last);
  void report_notice(const std::string& text, const char* broker, const char* sendTime, const char* title, int error);
  TransferSink transfer_sink();
  // Rates (CtpRateFlow.cpp): the commission of a fill with the today count
  // it saw, the margin of a position, 0 without commodity or rates.
  double get_fee(const korvane::TMatch& match, std::uint32_t todayUnits);
  double get_desposit(const korvane::TPosition& position);
  char close_today_mode(const void* recordWithKeyAt21);
  // Stores one rate answer and reports the entry when it is complete.
  void take_rate(const std::string& investor, const std::string& instrument, const std::string& key,
                 const std::function<void(RateEntry&)>& fill);
  void reprice_fills(const std::string& instrument);
  void reprice_positions(const std::string& instrument, char hedge);

  const CtpBuild build_;
  std::string errorMapPath_;
  std::shared_mutex apiLock_;  // shared while a request uses api_, unique to swap it
  CThostFtdcTraderApi* api_ = nullptr;
  std::atomic<bool> connected_{false};
  std::atomic<int> requestId_{0};
  std::atomic<int> error4109Count_{0};
  std::atomic<int> nameServerRetries_{0};
  // When the current front was asked to connect (the watchdog gives it its period).
  std::atomic<std::int64_t> connectAskedMs_{0};
  std::atomic<int> noticeCount_{0};
  std::atomic<int> frontId_{0};
  std::atomic<int> sessionId_{0};
  std::mutex stateLock_;  // guards the sets and texts below
  std::set<std::string> ownSessions_;
  std::set<std::string> shownLoginMessages_;
  std::string tradingDay_;
  char userType_ = 0;
  InstrumentExchangeMap instrumentExchanges_;
  // Initial chain and timer.
  std::atomic<int> refreshCounter_{0};
  std::atomic<int> investorCount_{0};
  std::atomic<int> instrumentCount_{0};
  std::atomic<bool> initReplayed_{false};
  std::atomic<uint64_t> apiGeneration_{0};
  std::chrono::steady_clock::time_point lastStepSent_{};
  std::atomic<int64_t> clockOffsets_[5] = {};  // SHFE, CFFEX, DCE, ZCE, INE: exchange minus local seconds
  platform::Event stopping_{true, false};      // set when the adapter goes: pauses end
  CtpQueryList queries_;
  RateBook rates_;
  SessionHooks hooks_;
  std::mutex requestHolderLock_;  // the asked requests by id, and the two requested-rate sets
  std::map<int, std::any> requestHolder_;
  std::set<std::string> commissionRequested_;
  std::set<std::string> marginRequested_;
  std::mutex exchangeStateLock_;
  std::vector<korvane::TExchangeState> exchangeStates_;
  HeldReturns<int> heldReturns_;  // the returns held until the login is ready
  std::mutex submittedLock_;  // users whose terminal information went since the login request
  std::set<std::string> submittedUsers_;
  bool hostAddressRead_ = false;  // hostIp_/hostMac_ hold this session's (under submittedLock_)
  std::string hostIp_;
  std::string hostMac_;
  SpreadLegBook spreadLegs_;
  struct SelfCloseLink {
    std::string ref;
    int requestId = 0;
    int frontId = 0;
    int sessionId = 0;
  };
  std::mutex selfCloseLock_;  // self-close orders by hub order number, for their cancels
  std::map<std::string, SelfCloseLink> selfCloses_;
  PositionBook positions_;
  std::mutex accumulatorLock_;  // the notice and bill texts between their pages
  std::string noticeText_;
  std::string billText_;
  std::mutex bankLock_;
  std::map<std::string, std::string> bankNames_;  // BankID -> BankName
  std::atomic<bool> tokenAsked_{false};
  TodayVolumeBook todayVolumes_;
  DeliveryMemory<korvane::TMatch> fillMemory_;
  DeliveryMemory<korvane::TPosition> positionMemory_;
  std::atomic<int> positionCounter_{0};
  std::mutex settleLock_;  // last settlement prices by broker code, from the position details
  std::map<std::string, double> settlePrices_;
  std::map<std::string, double> openPrices_;
  std::mutex combLock_;  // the combined positions of the current query
  int combRequestId_ = 0;
  std::map<std::string, korvane::TCombPosition> combinations_;
  // The margins of the position answer being read, by the hub's total: SHFE
  // and INE answer a contract's today's and earlier lots as two records.
  std::mutex totalMarginLock_;
  int totalMarginRequestId_ = 0;
  std::map<std::string, double> totalMargins_;
  gateway::BaseSleepThread timer_;
  gateway::MachinePool<CtpQryTask> pool_;
};

}  // namespace ctp
