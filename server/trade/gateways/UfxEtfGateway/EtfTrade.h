// EtfTrade: the stock-option build of the UFX adapter (UfxEtfGateway). The
// connection, the look-through login requests, the pool and the timer thread
// are ufx_core's UfxTrade run with this build's values (etf_build); this
// class adds the build's own step table, its answers (login chain, client
// information, funds, stock account, bank answers, option and lock
// positions, rate pages, option codes, bills, remarks, the message and
// exchange-state pushes, the order, withdrawal and lock answers, the day's
// orders and fills, the order and fill pushes held while the day loads,
// exercises, offset settings and quotes), its own position book with the
// margin and fee estimates and the covered-call locks, its requests and its
// timer tick.
//
// Threads as in UfxTrade: the hub's, the T2 link thread (answers, link
// events, LoginStep), the pool's one worker and the timer. The stock account
// and the reset hooks sit under etfLock_; the lock records under holdLock_;
// the exchange states under the base's exchangeStateLock_; the login
// record's texts under the base's dataLock_; counters are atomics. The book,
// today's opened units, the rate entries and the held pushes are the link
// thread's alone. The hub's orders change only under the hub's data lock;
// the copy taken there is reported after it.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "EtfBook.h"
#include "EtfRules.h"
#include "GatewayPositions.h"
#include "GatewayRates.h"
#include "UfxTrade.h"

namespace ufxetf {

// This build's values of the UFX adapter.
ufx::UfxBuild etf_build();

class EtfTrade : public ufx::UfxTrade {
 public:
  // The terminal identity from the installation's settings ([Terminal]
  // PublicIpUrl of config/UfxEtfGateway.pub) and the network adapters.
  EtfTrade();
  // A given identity (tests).
  explicit EtfTrade(const TerminalIdentity& identity);
  ~EtfTrade() override;

  int InsertOrder(korvane::TOrder* order, std::uint32_t orderId) override;  // 5
  int CancelOrder(std::uint32_t orderId) override;                         // 7 (ModifyOrder: ufx_core's 0)
  int CertRequest(korvane::TCertRequest*) override { return -1; }           // no GM in this build
  int QryCfmmcToken(const korvane::TUserRequest*) override { return -1; }  // 37
  int Request45() override { return -1; }                                  // 55
  int Subscribe(int issueType, const char* text) override;                 // 67
  int Unsubscribe(int issueType, const char* text) override;               // 68

  // IUfxReq of this build's roles
  int ReqSettlementConfirm() override;                 // 339808
  int QryFunds() override;                             // 332254
  int QryPreSettlePrices(const char* text) override;  // 338000, the option contracts
  int QryPositions(const char* text) override;        // 338023, the option positions
  int QryBankAccounts() override;                      // 331157
  int QryFeeRates(const char* text) override;          // 338304
  int QryMarginRates(const char* text, char flag) override;  // 338039
  int QryOrders() override;                            // 338020
  int QryFills() override;                             // 338021
  int QryExercises() override;                         // 339800
  int QryQuotes() override;                            // 338310
  int QryOffsetApplies() override;                     // 338339
  // Direct only: the stock account, the offset settings and the lockable
  // and unlockable quantities (0 when sent, else -1).
  int QryStockAccount(const char* text);               // 331300
  int QryOffsetTypes();                                // 338338
  int QryLockable(const char* text);                   // 338030
  int QryUnlockable(const char* text);                 // 338030

  void OnRegister(CWrapperConnectionInterface* connection) override;
  void OnTimer(gateway::BaseSleepThread* thread) override;
  int LoginStep(int step, int error) override;

  // Read-outs for tests.
  std::string station_text() const { return Station(); }
  std::string stock_account() const;
  // The counter's option code of a key text ("" when none was listed).
  std::string option_code_of(const std::string& keyText) const;
  int funds_hold_off() const { return fundHoldOff_.load(); }
  int bank_follow_up() const { return bankPollCountdown_.load(); }
  bool has_session_id() const { return lookThrough_.load(); }
  // The per-login resets (the login answer runs them): the session's every
  // time, the reference tables' only for another login than the last.
  void AddSessionReset(std::function<void()> reset);
  void AddReferenceReset(std::function<void()> reset);
  // Runs every session reset, and the reference resets.
  void ResetSessionState();
  void ResetReferenceData();
  // The end of the day's fill list: pushes go live, the held order pushes
  // are reported, the held fills applied to their orders and reported (one
  // the hub knows already is logged and dropped), both lock queries sent.
  void ReplayBufferedPushes();
  bool pushes_live() const { return pushLive_.load(); }
  size_t held_pushes() const { return orderPushes_.size() + matchPushes_.size(); }

  // ---- the position book, the estimates and the locks (EtfHoldings.cpp;
  // the link thread's) ----
  // A queried position kept and reported (position, the query's copy, its notice).
  void AddQueriedPosition(const korvane::TPosition& position);
  // Every fill: an opening one opens a position, any other closes the
  // oldest of its group, each change reported with its notice and close.
  void OpenPositionFromMatch(const korvane::TMatch& fill, double preSettlePrice);
  void ClosePositionsFromMatch(korvane::TMatch& fill, double preSettlePrice);
  // Estimates from the rate table and the settle prices; 0 with a log line
  // when the commodity, the rates or a short option's underlying price is
  // missing (a bought option is 0 at once).
  double EstimatePositionMargin(const korvane::TPosition& position);
  double EstimateMatchFee(const korvane::TMatch& fill);
  // The units opened today before the fill; books it (once per fill number).
  std::uint32_t UpdateTodayOpenQty(const korvane::TMatch& fill, char closeTodayMode);
  // A covered option read or filled moves the underlying's covered units.
  void UpdateCoveredLock(char hedge, char direct, const std::string& ufxExchange, const std::string& stockCode,
                         std::int32_t qty);
  // The lock record of a key text (false when none is kept).
  bool lock_position(const std::string& key, korvane::TEvent88Record* out) const;
  // A rate entry of the table ("user^code"): false when none is kept.
  struct RateWork {
    korvane::TCalcParam param{};
    bool fee = false, spec = false, hedge = false, arb = false;
  };
  bool rate_entry(const std::string& key, RateWork* out) const;
  std::int64_t clock_offset(const std::string& ufxExchange) const;

 protected:
  void OnSessionRsp(CWrapperUnPackerInterface* u, int error) override;
  void OnAppAuthRsp(int error, const std::string& text, bool registration) override;
  void OnLoginRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) override;
  void OnArSitesRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) override;
  void OnPush(CWrapperBizMessageInterface* m) override;
  bool DispatchAnswer(int function, int handle, CWrapperUnPackerInterface* u, int error,
                      const std::string& text) override;

 private:
  void Setup(const TerminalIdentity& identity);
  // A failed look-through or login step: the error event (kind), 'c', 'N', OnLogin.
  void FailLoginStep(int error, const std::string& text, int kind, int reported);
  void OnSettleConfirmRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnEtfClientInfoRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnEtfFundRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnStockAccountRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  // The bank accounts (EtfBank.cpp): each row to the hub with the answer's
  // error, then the transfer query (whose answer this build drops).
  void OnBankAccountQryRsp(CWrapperUnPackerInterface* u, int error);
  void OnOptionContractRsp(CWrapperUnPackerInterface* u);
  void OnArbitCodeRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  int QryLocks(const char* text, char direction);
  // Holdings and rates (EtfHoldings.cpp).
  void OnOptionPositionRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnLockablePositionRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void ReportLock(const std::string& key, const korvane::TEvent88Record& record);
  void OnCommissionRatePage(CWrapperUnPackerInterface* u);
  void OnMarginRatePage(CWrapperUnPackerInterface* u);
  // The rate row's contract into the entry; false for a row of no exchange.
  bool FillRateKey(RateWork& work, CWrapperUnPackerInterface* u);
  void ReportRateIfComplete(const RateWork& work);
  const korvane::TCommodity* CommodityOf(const korvane::TLegSignKey& record, const korvane::TCommodity* own,
                                         const korvane::TMatch* openFill);
  const RateWork* RatesOf(const std::string& user, const korvane::TLegKey& leg);
  // Exchange states, clocks, option codes, bills and notices (EtfNotices.cpp).
  void OnEtfExchangeStatePush(CWrapperUnPackerInterface* u);
  void OnOptionCodeQryRsp(CWrapperUnPackerInterface* u, int error, const std::string& text);
  void OnEtfBillRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnEtfRemarkRsp(CWrapperUnPackerInterface* u, int handle, int error);
  void OnMessagePush(CWrapperUnPackerInterface* u, int error, const std::string& text);
  // The order requests (EtfOrders.cpp); each files its send handle.
  int ReqOptionOrder(const korvane::TOrderInsert& o, std::int32_t id);
  int ReqForQuote(const korvane::TOrderInsert& o, std::int32_t id);
  int ReqQuote(const korvane::TOrderInsert& o, std::int32_t id);
  int ReqOffsetApply(const korvane::TOrderInsert& o, std::int32_t id);
  int ReqStockLock(const korvane::TOrderInsert& o, std::int32_t id);
  // The option code of the order's contract text: "" (and an empty entry
  // kept) for an option the list did not give.
  std::string OptionCodeFor(const korvane::TContractKey& key);
  // The exchange's code text of a counter option code ("" when none was listed).
  std::string CodeOfOption(const std::string& optionCode) const;

  // ---- the order answers, lists and pushes (EtfOrderAnswers.cpp; the link
  // thread's) ----
  // The hub's order of an id (or, with id < 0, of a number) changed by
  // change under the hub's lock; *out the copy to report. False, nothing
  // changed, when the hub holds none.
  bool ChangeHubOrder(std::int32_t id, const std::string& no,
                      const std::function<void(korvane::TOrder&)>& change, korvane::TOrder* out);
  // The same, or change run on a fresh record (the login's Sign) when the
  // hub holds none or look is false. True when it was the hub's.
  bool ChangeOrderOrFresh(bool look, std::int32_t id, const std::string& no,
                          const std::function<void(korvane::TOrder&, bool held)>& change, korvane::TOrder* out);
  // The order of a request's send handle changed and reported; an unknown
  // handle reports an error of that kind (with an error) or nothing, a
  // gone order writes the log line.
  void AnswerOrderRequest(int handle, int error, const std::string& text, int unknownKind,
                          const std::function<void(korvane::TOrder&)>& change);
  // The refusal of a request: the code and the mapped text on its order,
  // the state 'B' when refused is set (else kept).
  void RefuseOrderRequest(int handle, int error, const std::string& text, int unknownKind, bool refused);
  // A full page of a day's list (a position and 50 rows or more): the cursor
  // kept, the next page asked for when posting is allowed; false for the
  // list's last page.
  bool NextPage(int cursor, const std::string& position, int rows, int task);
  // The key of a counter's code on an exchange (the reason logged when the
  // code is none).
  korvane::TContractSignKey KeyOfCode(const std::string& exchange, const std::string& code);
  // Whether the hub holds a fill of that number for this login.
  bool HubHasFill(const std::string& matchNo);
  void OnOrderEntryRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text, bool lock);
  void OnOrderWithdrawRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnEtfOrderQryRsp(CWrapperUnPackerInterface* u);
  void OnEtfFillQryRsp(CWrapperUnPackerInterface* u);
  void OnEtfOrderPush(CWrapperUnPackerInterface* u);
  void OnEtfFillPush(CWrapperUnPackerInterface* u);
  // A fill to the hub (its leading key kept), then into the position book
  // at its contract's previous settlement price.
  void SendFill(korvane::TMatch& fill);
  void BookFill(korvane::TMatch& fill);
  // The fill added to its hub order (quantity, average, state); false when
  // the hub holds no such order. *hedge the order's hedge.
  bool ApplyFill(korvane::TMatch& fill, char status, std::int32_t qty, char* hedge);
  void HoldOrder(const korvane::TOrder& order);
  // Exercises, offset settings and quotes (EtfRequestAnswers.cpp).
  void OnExerciseEntryRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnExerciseWithdrawRsp(int handle, int error, const std::string& text);
  void OnExerciseListRsp(CWrapperUnPackerInterface* u, int error);
  void OnEtfExercisePush(CWrapperUnPackerInterface* u, int error);
  void OnOffsetEntryRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnOffsetWithdrawRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnOffsetListRsp(CWrapperUnPackerInterface* u, int error, const std::string& text, bool entrusts);
  void OnEtfOffsetPush(CWrapperUnPackerInterface* u, int error);
  void OnQuoteRequestRsp(int handle, int error, const std::string& text);
  void OnQuoteEntryRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text);
  void OnQuoteWithdrawRsp(int handle, int error, const std::string& text);
  void OnQuoteListRsp(CWrapperUnPackerInterface* u);
  void OnEtfQuotePush(CWrapperUnPackerInterface* u);

  mutable std::mutex etfLock_;  // guards stockAccount_, the option code tables, the reset hooks
  std::string stockAccount_;
  // The counter's option codes by the option's key text and the exchange's
  // code text by option code; kept for the adapter's life (first value wins).
  std::map<std::string, std::string> optionCodeByKey_, optionCodes_;
  std::vector<std::function<void()>> sessionResets_, referenceResets_;

  // The link thread's holdings: the book, today's opened units, the rate
  // entries by "user^code". The lock records sit under holdLock_ (tests
  // read them).
  gateway::PositionBook etfBook_{gateway::PositionBook::Rules{
      position_group_key, fill_group_key, position_entry_key,
      [](const korvane::TMatch& f, bool) { return fill_entry_key(f); }, close_tail,
      // A close prices what is left again.
      [this](const korvane::TPosition& p) { return EstimatePositionMargin(p); }}};
  gateway::TodayVolumeBook todayOpen_{today_open_key};
  std::map<std::string, RateWork> calcParams_;
  mutable std::mutex holdLock_;
  std::map<std::string, korvane::TEvent88Record> lockPositions_;
  // The link thread's pushes held while the day's orders and fills load:
  // the last record of each order by number, the fills by fill number with
  // the push's status and quantity and whether the hub's order took it.
  struct HeldFill {
    korvane::TMatch fill{};
    char status = 0;
    std::int32_t qty = 0;
    bool applied = false;
  };
  std::map<std::string, korvane::TOrder> orderPushes_;
  std::map<std::string, HeldFill> matchPushes_;
};

}  // namespace ufxetf
