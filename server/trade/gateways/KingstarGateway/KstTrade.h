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
// rate bookkeeping under dataLock_, which is innermost and never held across
// a hub or kit call.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "GatewayThreads.h"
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

// The error map of a language: cht for 1028, chs for 2052, else enu.
std::string error_map_for(const std::string& programDir, uint16_t language);
// The kit's flow folder of a login: <program>/log/kingstargateway/<user>_<broker>/,
// each part made safe for a file name.
std::string flow_folder(const std::string& programDir, const std::string& user, const std::string& broker);
// A three-digit contract month widened by its decade: the year in
// [tradingYear - 1, tradingYear + 8] ending in the first digit ("905" on a
// 2019 day → "1905", "405" on a 2026 day → "3405"); an empty text stays empty.
std::string ExpandYearDigit(const std::string& month, int tradingYear);
// The text read with the strftime-style format as local time; "%H:%M:%S"
// takes today's date. -1 when the text does not match.
int64_t ParseTodayTime(const std::string& text, const char* format);

// A broker notice's HTML as plain text: script, style and head blocks
// dropped, cells as blanks, line and paragraph tags as carriage returns,
// other tags and entities removed, the ends trimmed.
std::string CleanHtmlText(std::string_view html);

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
  int QryExchangeState() override { return 0; }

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
  // CKSVocSpi: the position details (the chain's position step).
  void OnRspQryInvestorPositionDetail(KingstarAPI::CThostFtdcInvestorPositionDetailField* record,
                                      CThostFtdcRspInfoField* info, int requestId, bool last) override;

  // The chain: the finished step selects the next queries and status; 1 for
  // a step that selects nothing or a missing hub login.
  int NextInitStep(int step, int error);
  // Kind 17 is dropped (false) while the hub's combination switch is off.
  bool PostQuery(int kind, const char* text);
  // The kit's message when it has one, else the map's text of the code.
  std::string MapErrorText(int code, const char* message) const;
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

 private:
  int NotInKit(const char* slot);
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

  mutable std::mutex loginLock_;  // identity and password fields of login_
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
  void ReportNotice(int seq, const std::string& text, const char* brokerNo, const char* sendTime, int error);
  std::mutex noticeLock_;
  std::set<std::string> shownNotices_;
  std::once_flag unusedLogged_[4];
};

}  // namespace kingstar
