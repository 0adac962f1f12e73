// KstTrade: KingstarGateway's adapter over the Kingstar trade kit, one object
// per login. Its bases in order: the skeleton's RawTradeApi (the slots the hub
// calls), the kit's callback interface, its two extensions' callbacks, the
// timer callback and IKstReq (the operations its one-worker pool runs).
//
// Threads: the hub's (IRawTradeApi), the kit's callback thread, the 1,000 ms
// timer and the query worker. The kit instance is swapped under the exclusive
// side of its lock and used under the shared side (never released under it:
// the release waits for the instance's callback thread). The login's identity
// and password fields are copied under loginLock_; the sent queries and the
// rate bookkeeping, the bills asked and the other sessions' order
// references under dataLock_, which is innermost and never held across a hub
// or kit call. The hub's lock (LockData) may be held when a lock of ours is
// taken, never the reverse: the hub's orders are read and written under it
// and reported after it. Pushes that come before the login is ready are
// held (held_) and handled in arrival order once it is.
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "GatewayOrders.h"
#include "GatewayPositions.h"
#include "GatewayRates.h"
#include "GatewayThreads.h"
#include "GatewayTransfer.h"
#include "HeldReturns.h"
#include "KstCodes.h"
#include "KstOrderRecords.h"
#include "RawTradeApi.h"
#include "kingstar/KSTradeApi.h"
#include "korvane/TradeApi.h"

namespace kingstar {

using KingstarAPI::CThostFtdcRspInfoField;
using KingstarAPI::CThostFtdcTraderApi;

// Loads the kit (KSTradeAPI.so and KCC_API.so) from the folder (trailing
// '/'); false with the reason. Once per process; later calls answer the first
// load's result.
bool load_kit(const std::string& folder, std::string* error);
bool kit_loaded();
// KCC_API's KingVovi_GetSystemInfo; -1 when that kit is not loaded.
int kit_system_info(char* buffer, int* length);

// The error map of a language: cht for 1028, chs for 2052, else enu.
std::string error_map_for(const std::string& programDir, uint16_t language);
// The kit's flow folder of a login: <program>/log/kingstargateway/<user>_<broker>/,
// each part made safe for a file name.
std::string flow_folder(const std::string& programDir, const std::string& user, const std::string& broker);
// A three-digit contract month widened by its decade: the year in
// [tradingYear - 1, tradingYear + 8] ending in the first digit ("905" on a
// 2019 day → "1905", "405" on a 2026 day → "3405"); an empty text stays empty.
std::string ExpandYearDigit(const std::string& month, int tradingYear);
// The money-refresh rule: an order reported from a push asks for the funds
// again when it has no fill yet, its state is one of 3, 6, 9, A, B, F, I, or
// its auxiliary flag is set.
bool OrderWantsMoney(const korvane::TOrder& order);
// The text read with the strftime-style format as local time; "%H:%M:%S"
// takes today's date. -1 when the text does not match.
int64_t ParseTodayTime(const std::string& text, const char* format);

// The local time of at in the strftime-style format.
std::string LocalTimeText(std::time_t at, const char* format);

// A broker notice's HTML as plain text: script, style and head blocks
// dropped, cells as blanks, line and paragraph tags as carriage returns,
// other tags and entities removed, the ends trimmed.
std::string CleanHtmlText(std::string_view html);

// The kit's account record into the hub's funds (all but Sign).
void ConvertMoney(const KingstarAPI::CThostFtdcTradingAccountField& account, korvane::TMoney& money);

// The hub's lock for the span of a read or write of its records (none for
// a record of our own, when data is null).
class HubLock {
 public:
  explicit HubLock(korvane::ITradeData* data) : data_(data) {
    if (data_ != nullptr) data_->LockData();
  }
  ~HubLock() {
    if (data_ != nullptr) data_->UnlockData();
  }
  HubLock(const HubLock&) = delete;
  HubLock& operator=(const HubLock&) = delete;

 private:
  korvane::ITradeData* data_;
};

// The operations the pool runs, in slot order.
class IKstReq {
 public:
  virtual int Reconnect(int reason) = 0;           // 0
  virtual int SendLogin() = 0;                     // 1
  virtual int QrySettlementConfirm() = 0;          // 2
  virtual int ConfirmSettlement() = 0;             // 3
  virtual int QryUnused4() = 0;                    // 4
  virtual int QryUnused5() = 0;                    // 5
  virtual int QryUnused6() = 0;                    // 6
  virtual int QryContractBank() = 0;               // 7
  virtual int QryAccountRegister() = 0;            // 8
  virtual int QryNotice() = 0;                     // 9
  virtual int QryCommission(const char* code) = 0; // 10
  virtual int QryMargin(const char* code, char flag) = 0;  // 11
  virtual int QryMoney() = 0;                      // 12
  virtual int QryPositionDetail(const char* code) = 0;     // 13
  virtual int QryUnused14() = 0;                   // 14
  virtual int QryComboPositions() = 0;             // 15
  virtual int QryInvestor() = 0;                   // 16
  virtual int ReportTimeout() = 0;                 // 17

 protected:
  ~IKstReq() = default;
};

// One queued operation; its kind names the IKstReq operation it runs.
struct KstQryTask {
  IKstReq* target = nullptr;
  int32_t kind = 0;
  char text[81] = {};
  char flag = 'N';
  // True when the operation returned 0.
  bool Run();
};

class KstTrade : public gateway::RawTradeApi,
                 public KingstarAPI::CThostFtdcTraderSpi,
                 public KingstarAPI::CKSVocSpi,
                 public KingstarAPI::CKSOptionSpi,
                 public gateway::IThreadTimer,
                 public IKstReq {
 public:
  static constexpr const char* kSource = "kst_trade";

  // Throws when the timer thread cannot start (CreatePluginApi answers null).
  KstTrade();
  ~KstTrade() override;
  // Stops the timer, the worker and the kit instance, in this order.
  void Shutdown();

  // Own slot after those of RawTradeApi.
  virtual int SendAuthenticate();

  // IRawTradeApi
  int Open(const korvane::TLogin* login) override;
  int Close(int reason) override;
  int ChangePsw(const korvane::TLogin* request) override;
  int QryExchangeState() override;
  // Orders (KstOrders.cpp).
  int InsertOrder(korvane::TOrder* order, std::uint32_t orderId) override;
  int ModifyOrder(const korvane::TOrderModify* modify) override;
  int CancelOrder(std::uint32_t orderId) override;
  // Account requests (KstAccount.cpp) and the small operations (KstBank.cpp).
  int BankTransfer(const korvane::TBankTransferReq* request) override;
  int QryBill(const korvane::TBillQry* query) override;
  int QryBankTransfer(const korvane::THisQry* query) override;
  int QryBankBalance(const korvane::TBankBalanceReq* request) override;
  int QryCfmmcToken(const korvane::TUserRequest* request) override;
  int QryCalcParam(const korvane::TCalcParamKey* key) override;
  int GetSystemInfo(korvane::TSystemInfo* info) override;
  int Request45() override;

  // IThreadTimer
  void OnTimer(gateway::BaseSleepThread* thread) override;

  // IKstReq
  int Reconnect(int reason) override;
  int SendLogin() override;
  int QrySettlementConfirm() override;
  int ConfirmSettlement() override;
  int QryUnused4() override { return NotInKit("4"); }
  int QryUnused5() override { return NotInKit("5"); }
  int QryUnused6() override { return NotInKit("6"); }
  int QryContractBank() override;
  int QryAccountRegister() override;
  int QryNotice() override;
  int QryCommission(const char* code) override;
  int QryMargin(const char* code, char flag) override;
  int QryMoney() override;
  int QryPositionDetail(const char* code) override;
  int QryUnused14() override { return NotInKit("14"); }
  int QryComboPositions() override;
  int QryInvestor() override;
  int ReportTimeout() override;

  // CThostFtdcTraderSpi
  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspError(CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspAuthenticate(KingstarAPI::CThostFtdcRspAuthenticateField* record, CThostFtdcRspInfoField* info,
                         int requestId, bool last) override;
  void OnRspUserLogin(KingstarAPI::CThostFtdcRspUserLoginField* record, CThostFtdcRspInfoField* info,
                      int requestId, bool last) override;
  void OnRspUserLogout(KingstarAPI::CThostFtdcUserLogoutField* record, CThostFtdcRspInfoField* info,
                       int requestId, bool last) override;
  void OnRspUserPasswordUpdate(KingstarAPI::CThostFtdcUserPasswordUpdateField* record, CThostFtdcRspInfoField* info,
                               int requestId, bool last) override;
  void OnRspTradingAccountPasswordUpdate(KingstarAPI::CThostFtdcTradingAccountPasswordUpdateField* record,
                                         CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQrySettlementInfoConfirm(KingstarAPI::CThostFtdcSettlementInfoConfirmField* record,
                                     CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspSettlementInfoConfirm(KingstarAPI::CThostFtdcSettlementInfoConfirmField* record,
                                  CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryInvestor(KingstarAPI::CThostFtdcInvestorField* record, CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
  void OnRspQryInvestorPositionCombineDetail(KingstarAPI::CThostFtdcInvestorPositionCombineDetailField* record,
                                             CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryTradingAccount(KingstarAPI::CThostFtdcTradingAccountField* record, CThostFtdcRspInfoField* info,
                              int requestId, bool last) override;
  void OnRspQryNotice(KingstarAPI::CThostFtdcNoticeField* record, CThostFtdcRspInfoField* info, int requestId,
                      bool last) override;
  void OnRtnTradingNotice(KingstarAPI::CThostFtdcTradingNoticeInfoField* record) override;
  // Order answers, pushes and error returns (KstPushes.cpp).
  void OnRspOrderInsert(KingstarAPI::CThostFtdcInputOrderField*, CThostFtdcRspInfoField* info, int requestId,
                        bool) override;
  void OnRspOrderAction(KingstarAPI::CThostFtdcInputOrderActionField*, CThostFtdcRspInfoField* info, int requestId,
                        bool) override;
  void OnRspExecOrderInsert(KingstarAPI::CThostFtdcInputExecOrderField*, CThostFtdcRspInfoField* info, int requestId,
                            bool) override;
  void OnRspExecOrderAction(KingstarAPI::CThostFtdcInputExecOrderActionField*, CThostFtdcRspInfoField* info,
                            int requestId, bool) override;
  void OnRspForQuoteInsert(KingstarAPI::CThostFtdcInputForQuoteField*, CThostFtdcRspInfoField* info, int requestId,
                           bool) override;
  void OnRspQuoteInsert(KingstarAPI::CThostFtdcInputQuoteField*, CThostFtdcRspInfoField* info, int requestId,
                        bool) override;
  void OnRspQuoteAction(KingstarAPI::CThostFtdcInputQuoteActionField*, CThostFtdcRspInfoField* info, int requestId,
                        bool) override;
  void OnRspOptionSelfCloseInsert(KingstarAPI::CThostFtdcInputOptionSelfCloseField*, CThostFtdcRspInfoField* info,
                                  int requestId, bool) override;
  void OnRspOptionSelfCloseAction(KingstarAPI::CThostFtdcInputOptionSelfCloseActionField*,
                                  CThostFtdcRspInfoField* info, int requestId, bool) override;
  void OnRspCombActionInsert(KingstarAPI::CThostFtdcInputCombActionField*, CThostFtdcRspInfoField* info,
                             int requestId, bool) override;
  void OnRtnOrder(KingstarAPI::CThostFtdcOrderField* order) override;
  void OnRtnTrade(KingstarAPI::CThostFtdcTradeField* trade) override;
  void OnRtnExecOrder(KingstarAPI::CThostFtdcExecOrderField* order) override;
  void OnRtnQuote(KingstarAPI::CThostFtdcQuoteField* quote) override;
  void OnRtnForQuoteRsp(KingstarAPI::CThostFtdcForQuoteRspField* answer) override;
  void OnRtnOptionSelfClose(KingstarAPI::CThostFtdcOptionSelfCloseField* order) override;
  void OnRtnCombAction(KingstarAPI::CThostFtdcCombActionField* action) override;
  void OnErrRtnForQuoteInsert(KingstarAPI::CThostFtdcInputForQuoteField* input, CThostFtdcRspInfoField* info) override;
  void OnErrRtnOptionSelfCloseInsert(KingstarAPI::CThostFtdcInputOptionSelfCloseField* input,
                                     CThostFtdcRspInfoField* info) override;
  void OnErrRtnOptionSelfCloseAction(KingstarAPI::CThostFtdcInputOptionSelfCloseActionField* input,
                                     CThostFtdcRspInfoField* info) override;
  // CKSOptionSpi: the answer of the extension's cancel.
  void OnRspOptionCancel(KingstarAPI::CKSOptionCancelRspField* answer, CThostFtdcRspInfoField* info, int requestId,
                         bool) override;
  // Bank, bill and token answers (KstAccount.cpp, KstBank.cpp).
  void OnRspQrySettlementInfo(KingstarAPI::CThostFtdcSettlementInfoField* piece, CThostFtdcRspInfoField* info,
                              int requestId, bool last) override;
  void OnRspQryCFMMCTradingAccountKey(KingstarAPI::CThostFtdcCFMMCTradingAccountKeyField* key,
                                      CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRtnQueryBankBalanceByFuture(KingstarAPI::CThostFtdcNotifyQueryAccountField* notice) override;
  void OnRspQueryBankAccountMoneyByFuture(KingstarAPI::CThostFtdcReqQueryAccountField* request,
                                          CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryTransferSerial(KingstarAPI::CThostFtdcTransferSerialField* serial, CThostFtdcRspInfoField* info,
                              int requestId, bool last) override;
  void OnRspFromBankToFutureByFuture(KingstarAPI::CThostFtdcReqTransferField* request, CThostFtdcRspInfoField* info,
                                     int requestId, bool last) override;
  void OnRspFromFutureToBankByFuture(KingstarAPI::CThostFtdcReqTransferField* request, CThostFtdcRspInfoField* info,
                                     int requestId, bool last) override;
  void OnRtnFromBankToFutureByBank(KingstarAPI::CThostFtdcRspTransferField* notice) override;
  void OnRtnFromFutureToBankByBank(KingstarAPI::CThostFtdcRspTransferField* notice) override;
  void OnRtnRepealFromBankToFutureByBank(KingstarAPI::CThostFtdcRspRepealField* notice) override;
  void OnRtnRepealFromFutureToBankByBank(KingstarAPI::CThostFtdcRspRepealField* notice) override;
  void OnRtnFromBankToFutureByFuture(KingstarAPI::CThostFtdcRspTransferField* notice) override;
  void OnRtnFromFutureToBankByFuture(KingstarAPI::CThostFtdcRspTransferField* notice) override;
  void OnRtnRepealFromBankToFutureByFutureManual(KingstarAPI::CThostFtdcRspRepealField* notice) override;
  void OnRtnRepealFromFutureToBankByFutureManual(KingstarAPI::CThostFtdcRspRepealField* notice) override;
  void OnRtnRepealFromBankToFutureByFuture(KingstarAPI::CThostFtdcRspRepealField* notice) override;
  void OnRtnRepealFromFutureToBankByFuture(KingstarAPI::CThostFtdcRspRepealField* notice) override;
  void OnErrRtnRepealBankToFutureByFutureManual(KingstarAPI::CThostFtdcReqRepealField* request,
                                                CThostFtdcRspInfoField* info) override;
  void OnErrRtnRepealFutureToBankByFutureManual(KingstarAPI::CThostFtdcReqRepealField* request,
                                                CThostFtdcRspInfoField* info) override;

  void OnRspQryInstrument(KingstarAPI::CThostFtdcInstrumentField* instrument, CThostFtdcRspInfoField* info,
                          int requestId, bool last) override;
  void OnRtnInstrumentStatus(KingstarAPI::CThostFtdcInstrumentStatusField* status) override;
  void OnRspQryContractBank(KingstarAPI::CThostFtdcContractBankField* bank, CThostFtdcRspInfoField* info,
                            int requestId, bool last) override;
  void OnRspQryAccountregister(KingstarAPI::CThostFtdcAccountregisterField* account, CThostFtdcRspInfoField* info,
                               int requestId, bool last) override;
  void OnRspQryInstrumentMarginRate(KingstarAPI::CThostFtdcInstrumentMarginRateField* rate,
                                    CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRspQryInstrumentCommissionRate(KingstarAPI::CThostFtdcInstrumentCommissionRateField* rate,
                                        CThostFtdcRspInfoField* info, int requestId, bool last) override;

  // CKSVocSpi: the position details (the chain's position step).
  void OnRspQryInvestorPositionDetail(KingstarAPI::CThostFtdcInvestorPositionDetailField* record,
                                      CThostFtdcRspInfoField* info, int requestId, bool last) override;

  // Rates (KstRates.cpp): the fee of a fill (moves the units opened today
  // once per fill number), the margin of a position; 0 with a log line
  // without the commodity, the rates or a sold option's underlying price.
  double get_fee(const korvane::TMatch& fill);
  double get_desposit(const korvane::TPosition& position);
  // A start-of-day detail into a position (its last settlement price
  // remembered), and that position into the book, reported.
  void ConvertPositionDetail(const KingstarAPI::CThostFtdcInvestorPositionDetailField& detail,
                             korvane::TPosition& position);
  void StoreHisPosition(const korvane::TPosition& position);
  // The last settlement price of a contract's start-of-day details.
  bool SettlePrice(const std::string& code, double* price);

  // The chain: the finished step selects the next queries and status; 1 for
  // a step that selects nothing or a missing hub login.
  int NextInitStep(int step, int error);
  // Kind 17 is dropped (false) while the hub's combination switch is off.
  bool PostQuery(int kind, const char* text);
  // The kit's message when it has one, else the map's text of the code.
  std::string MapErrorText(int code, const char* message) const;
  // The map's text of the code when it has one, else the fallback.
  std::string MapCodeText(int code, const std::string& fallback) const;
  // An error record to the hub for a non-zero kit error.
  void ReportError(const CThostFtdcRspInfoField* info, int request);
  // Writes the message to the log channel when condition holds.
  bool LogIf(bool condition, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // Seconds the exchange's clock of the login answer was ahead of ours (0
  // for an exchange without a time).
  int64_t ExchangeClockOffset(const std::string& exchange) const;
  int32_t NextRequestId() { return requestId_.fetch_add(1) + 1; }
  // The trading year the contract months are read in: the login's, today's
  // before the first login answer.
  int TradingYear() const;
  // The position book's keys: start-of-day and fill groups, oldest first.
  static gateway::PositionBook::Rules PositionRules();

 private:
  int NotInKit(const char* slot);

  // Orders: the kit code of a hub key, the common request fields, the hub
  // order of a kit record, the cancel and modify records, request answers.
  std::string KitCode(const korvane::TOrderInsert& insert) const;
  template <class Record>
  void FillCommon(Record& r, const korvane::TOrderInsert& insert);
  korvane::TOrder* FindHubOrder(const std::string& sessionKey, std::string_view reference, std::string_view localId);
  template <class Action>
  void FillActionFields(const korvane::TOrder& order, Action& action, char (&systemNo)[21], char (&reference)[13],
                        int& actionRef);
  void on_rsp_order(const CThostFtdcRspInfoField* info, int orderId, bool isAction, char successState);
  int RefuseOrder(const korvane::TOrder& request, std::uint32_t orderId, int code, const char* fallback);
  bool OwnSession(const std::string& key) const;
  RecordContext Context();
  // Pushes: held until ready, then handled.
  bool Hold(int kind, const void* record, std::size_t size);
  void ReplayHeld();
  void ProcessOrderPush(const KingstarAPI::CThostFtdcOrderField& r);
  void ProcessTradePush(const KingstarAPI::CThostFtdcTradeField& r);
  void ProcessExecOrderPush(const KingstarAPI::CThostFtdcExecOrderField& r);
  void ProcessQuotePush(const KingstarAPI::CThostFtdcQuoteField& r);
  void ProcessForQuotePush(const KingstarAPI::CThostFtdcForQuoteRspField& r);
  void ProcessSelfClosePush(const KingstarAPI::CThostFtdcOptionSelfCloseField& r);
  template <class Record, class Convert>
  void ReportOrderLike(korvane::TOrder* found, const Record& r, Convert convert);
  void MoneyRefresh(bool wanted);
  // Fills and positions (KstPositions.cpp).
  bool ConvertTrade(const KingstarAPI::CThostFtdcTradeField& r, korvane::TMatch& fill, korvane::TOrder** order);
  void OpenPositionFromFill(double settlePrice, const korvane::TMatch& fill);
  void ClosePositionsFromFill(double settlePrice, korvane::TMatch& fill);
  double Multiplier(const korvane::TMatch& fill);
  void ReportPositionNotice(const korvane::TPosition& position);
  const korvane::TCommodity* CommodityOf(const void* keyedRecord, const korvane::TCommodity* known);
  static std::string RateKey(std::string_view investor, std::string_view code);
  // Runs fill on the investor's entry of the code's month under rateLock_;
  // a complete entry on a known exchange is reported after.
  void TakeRate(std::string_view investor, std::string_view code,
                const std::function<void(gateway::RateEntry&)>& fill);
  bool RatesOf(const void* keyedRecord, std::string_view userNo, korvane::TCalcParam* out);
  gateway::TransferSink Sink();
  int WithKitResult(int result) const { return result == kNoApi ? -1 : result; }
  CThostFtdcTraderApi* CreateTraderApi();
  void ReleaseTraderApi(CThostFtdcTraderApi* api);
  // Runs f with the kit instance under the shared lock; kNoApi without one.
  static constexpr int kNoApi = -1000000;
  template <class F>
  int WithApi(F&& f) {
    std::shared_lock<std::shared_mutex> guard(apiLock_);
    if (traderApi_ == nullptr) return kNoApi;
    return f(traderApi_);
  }
  int GetSwitch(int kind) const;
  std::string Broker() const;
  std::string User() const;

  std::string errorMapPath_;
  gateway::BaseSleepThread timer_;
  gateway::MachinePool<KstQryTask> queryPool_{1};

  mutable std::shared_mutex apiLock_;
  CThostFtdcTraderApi* traderApi_ = nullptr;
  KingstarAPI::CKSVocApi* vocApi_ = nullptr;
  KingstarAPI::CKSOptionApi* optionApi_ = nullptr;

  mutable std::mutex loginLock_;  // identity and password fields of login_, localIp_, localMac_
  // The terminal's IP address and MAC text the login and the orders carry:
  // the login record's when the access settings gave them, else this
  // host's (the first address of its name and the MAC behind it), taken
  // once before the first login request.
  std::string localIp_, localMac_;
  std::atomic<bool> frontConnected_{false};
  std::atomic<int> linkEvent_{0};
  std::atomic<int32_t> requestId_{0};
  std::atomic<int> connectCountdown_{5};
  std::atomic<int> moneyCountdown_{3};
  std::atomic<int> refreshCountdown_{3};
  std::atomic<bool> refreshPending_{false};
  std::atomic<int> noticeSeq_{0};
  std::atomic<int> tradingYear_{0};

  mutable std::mutex clockLock_;
  std::map<std::string, int64_t> clockOffsets_;
  std::set<std::string> sessionKeys_;  // "broker^front^session" of this adapter's logins

  std::mutex dataLock_;
  std::map<int32_t, KingstarAPI::CThostFtdcQryInstrumentCommissionRateField> pendingQueries_;
  std::set<std::string> requestedRates_;
  std::string noticeText_;  // the kit thread's only
  std::string settlementText_;  // the kit thread's only
  std::map<int32_t, korvane::TBillQry> pendingBills_;  // under dataLock_
  struct OrderRef {
    char ref[13] = {};
    int frontId = 0;
    int sessionId = 0;
  };
  std::map<std::string, OrderRef> orderRefs_;  // under dataLock_: orders of other sessions by local id
  std::atomic<int> frontId_{0};
  std::atomic<int> sessionId_{0};
  CommodityExchanges exchanges_;
  ctp::HeldReturns<int> held_;
  gateway::SpreadLegBook<std::string> spreadFills_;
  gateway::PositionBook book_;
  std::mutex openPriceLock_;
  std::map<std::string, double> openPrices_;  // "C_match^hedge" of combination fills
  std::map<std::string, std::string> bankNames_;  // the kit thread's only: bank id -> name
  std::atomic<int32_t> comboRequestId_{0};
  std::map<std::string, korvane::TCombPosition> comboPositions_;  // under dataLock_, "^user^combination trade^"
  std::mutex rateLock_;
  std::map<std::string, gateway::RateEntry> calcParams_;  // "investor^month"
  std::mutex settleLock_;
  std::map<std::string, double> settlePrices_;  // contract code -> last settlement price
  gateway::TodayVolumeBook todayOpen_;
  std::atomic<int> positionSeq_{0};
  std::once_flag exchangeStateLogged_;
  void ReportNotice(int seq, const std::string& text, const char* brokerNo, const char* sendTime, int error);
  std::mutex noticeLock_;
  std::set<std::string> shownNotices_;
  std::once_flag unusedLogged_[4];
};

}  // namespace kingstar
