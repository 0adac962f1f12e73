// The simulated exchange and broker front behind simfront's sessions:
// logins, the queries, order books with matching, accounts, the day's flow
// with its replay, market data, and the faults tests set. One lock guards
// all of it; answers leave through each session's connection queue.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Account.h"
#include "Clock.h"
#include "DayFlow.h"
#include "Instruments.h"
#include "MarketSource.h"
#include "OrderBook.h"
#include "PriceWalk.h"
#include "Settings.h"
#include "Wire.h"

namespace simfront {

// Where the exchange's answers and pushes to one session go: the CTP
// front's own connection, or a front of another API that turns the CTP
// records into its own. Its calls may come from any thread, under the
// exchange's lock: a sink never calls back into the exchange.
class SessionSink {
 public:
  virtual ~SessionSink() = default;
  // false when the session is closed or its peer cannot keep up.
  virtual bool Send(sim::Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
                    uint32_t recordSize, bool wake = true) = 0;
  virtual void Flush() = 0;
  virtual void Close() = 0;
  virtual bool IsClosed() const = 0;
  template <class T>
  bool SendRecord(sim::Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const T* record) {
    return Send(msg, requestId, isLast, rsp, record, record ? sizeof(T) : 0);
  }
};

// The CTP front's sink: the session's own wire connection.
class ConnectionSink final : public SessionSink {
 public:
  explicit ConnectionSink(std::shared_ptr<sim::Connection> conn) : conn_(std::move(conn)) {}
  bool Send(sim::Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
            uint32_t recordSize, bool wake = true) override {
    return conn_->Send(msg, requestId, isLast, rsp, record, recordSize, wake);
  }
  void Flush() override { conn_->Flush(); }
  void Close() override { conn_->Close(); }
  bool IsClosed() const override { return conn_->IsClosed(); }

 private:
  std::shared_ptr<sim::Connection> conn_;
};

struct Session {
  uint64_t id = 0;
  std::shared_ptr<SessionSink> sink;
  sim::SessionKind kind = sim::SessionKind::FuturesTrader;
  int privateResume = 0;
  std::string peer;
  int sessionId = 0;  // unique across every front's sessions
  int frontId = 0;    // the session's front's FrontID; 0: the CTP front's (its settings)
  std::string brokerId;
  std::string userId;
  bool authenticated = false;
  bool loggedIn = false;
  bool mustChangePassword = false;  // login refused with 131, 140 or 141: only a password change is taken
  // The session's front names its requests in its own API and asks
  // TakeRspError itself; Handle then arms no rsp-error by CTP names.
  bool ownRequestNames = false;
  std::set<std::string> subscriptions;  // market data
};

// Faults that tests switch on through the control port.
struct Faults {
  std::map<std::string, int> refuseLogin;  // user or "*" -> error id
  std::map<std::string, int> refuseAuth;
  std::map<std::string, std::pair<int, int>> queryError;  // request name -> error id, count (0 = until cleared)
  std::map<std::string, int> rspErrorAtLogin;             // user -> error id, once
  std::map<std::string, int> rspError;                    // "user^ReqName" -> error id of the next one, once
  std::map<std::string, std::string> loginMessage;        // user or "*" -> the message of a successful login
  int delayMs = 0;
  int noConnectMs = 0;
};

// The contracts listed on a trading day (YYYYMMDD).
using Listing = std::function<InstrumentCatalog(int tradingDay)>;

constexpr int kErrNotTradingTime = 75;
// What the exchange refuses of an order (numbers of simfront's own table).
constexpr int kErrPriceOutOfLimit = 91;  // a limit price above the day's upper or below its lower limit
constexpr int kErrVolumeOverMax = 92;    // more lots than one order of the contract may carry
constexpr int kErrVolumeUnderMin = 93;   // fewer lots than one order of the contract must carry
constexpr int kMaxLoadRate = 200000;

class Exchange : public MarketSource {
 public:
  Exchange(SimSettings settings, Listing listing, SimClock& clock, std::string dataDir);
  ~Exchange() override;

  // Lists the day's contracts, reads the day's flow and starts the market
  // clock (and the load generator when set).
  bool Start(std::string* error);
  void Stop();
  // Called with each later trading day's listing, on the market thread
  // under the exchange's lock, before any session of the day is answered:
  // it must not call back into the exchange. The first day's listing is
  // Listed() once Start has returned; its caller writes what that day needs.
  void SetDayHook(std::function<void(int tradingDay, const InstrumentCatalog&)> hook);
  // The current listing (shared; stays valid while held).
  std::shared_ptr<const InstrumentCatalog> Listed() const;

  // Load mode: n synthetic contracts moved at rate changes a second in all.
  bool SetLoad(int contracts, int rate, std::string* error);
  // The rate the load generator sustained over its last whole second.
  double SustainedLoadRate() const { return sustained_.load(); }

  // MarketSource.
  int TradingDay() const override;
  std::vector<ListedContract> Contracts() const override;
  bool Snapshot(const std::string& instrumentId, PriceState* out) const override;
  std::vector<TradingPeriod> TradingPeriods(const std::string& instrumentId) const override;
  SessionMode Sessions() const override { return settings_.sessions; }
  const SimClock& Clock() const override { return clock_; }
  int AddListener(PriceListener* listener) override;
  void RemoveListener(int id) override;

  // frontId: the FrontID of the session's front (0: the CTP front's);
  // ownRequestNames: see Session.
  std::shared_ptr<Session> AddSession(std::shared_ptr<SessionSink> sink, const sim::HelloRecord& hello,
                                      const std::string& peer, int frontId = 0, bool ownRequestNames = false);
  void RemoveSession(uint64_t id);
  // A session of a service inside simfront (the order cloud) that places
  // orders for an account: logged in as userId without a password, whose
  // owner has checked the user. nullptr when there is no such account.
  std::shared_ptr<Session> AddServerSession(std::shared_ptr<SessionSink> sink, const std::string& userId, int frontId);
  // The login checks of a password login without terminal authentication:
  // 0, or the error and its text (GBK). refuse-login applies.
  int CheckLogin(const std::string& userId, const std::string& password, std::string* text);
  void Handle(Session& session, const sim::Frame& frame);
  // The error a set rsp-error gives the user's next request of that name
  // (the name in the user's own API), taken once; 0 when none is set.
  int TakeRspError(const std::string& userId, const std::string& request);
  // The day's orders of an account (each in its latest state, by sequence)
  // and its trades (as published), for fronts that answer order queries.
  void DayRecords(const std::string& userId, std::vector<CThostFtdcOrderField>* orders,
                  std::vector<CThostFtdcTradeField>* trades);
  // The day's self-close (offset) settings of an account, each in its
  // latest state, by sequence.
  std::vector<CThostFtdcOptionSelfCloseField> DaySelfCloses(const std::string& userId);
  // An account's open lots in an instrument on one side ('0' long, '1'
  // short): all of them, those opened today, and their average open price.
  struct Holding {
    int lots = 0;
    int todayLots = 0;
    double averageOpen = 0;
  };
  Holding HoldingOf(const std::string& userId, const std::string& instrumentId, char direction) const;
  // The front address the name server gives out.
  std::string FrontAddressFor(const CThostFtdcFensUserInfoField& user) const;
  void SetFrontAddress(const std::string& address);

  // A control command (see FrontServer); answers one line.
  std::string Control(const std::string& command);
  int DelayMs();
  int NoConnectMs();
  // Moves the market one step (the clock calls it; tests may too).
  void Tick();

  std::string tradingDay() const {
    std::lock_guard<std::mutex> g(lock_);
    return tradingDay_;
  }

 private:
  struct Market {
    const InstrumentSpec* spec = nullptr;
    std::unique_ptr<PriceWalk> walk;
    OrderBook book;
    double last = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    int volume = 0;
    int lastVolume = 0;  // the last trade's quantity
    double turnover = 0;
    double openInterest = 0;
    char status = '2';
  };
  struct OrderState {
    CThostFtdcOrderField rec{};
    std::string userId;
    bool active = false;
  };

  // Sessions and answers.
  template <class T>
  void Answer(Session& s, sim::Msg msg, int requestId, bool last, const CThostFtdcRspInfoField* rsp, const T* rec) {
    s.sink->SendRecord(msg, requestId, last, rsp, rec);
  }
  static bool ForSession(const Session& s, const std::string& exchangeId);
  int FrontIdOf(const Session& s) const { return s.frontId ? s.frontId : settings_.frontId; }
  void AnswerEmpty(Session& s, sim::Msg msg, int requestId, const CThostFtdcRspInfoField* rsp);
  template <class T>
  void AnswerList(Session& s, sim::Msg msg, int requestId, const std::vector<T>& records);
  bool TakeQueryError(Session& s, const sim::Frame& f, sim::Msg answer);
  int TakeRspErrorLocked(const std::string& userId, const std::string& request);
  void ToUser(const std::string& userId, sim::Msg msg, const void* rec, uint32_t size);
  void ToTraders(sim::Msg msg, const void* rec, uint32_t size);

  // Session requests (Exchange.cpp).
  void OnAuthenticate(Session& s, const sim::Frame& f);
  void OnLogin(Session& s, const sim::Frame& f);
  void OnLogout(Session& s, const sim::Frame& f);
  void CountRequest(const std::string& user, sim::Msg msg);
  void OnPasswordUpdate(Session& s, const sim::Frame& f);
  void OnAccountPasswordUpdate(Session& s, const sim::Frame& f);
  void OnQuery(Session& s, const sim::Frame& f);
  void OnBank(Session& s, const sim::Frame& f);
  void OnMarketData(Session& s, const sim::Frame& f);
  void PushLoginFlows(Session& s);
  CThostFtdcDepthMarketDataField Depth(const Market& m, const LocalTime* at = nullptr) const;
  PriceState StateOf(const Market& m, const LocalTime& at) const;
  // The listeners' state of a depth record made at `at`.
  static PriceState StateOf(const CThostFtdcDepthMarketDataField& d, const LocalTime& at);
  std::vector<BookOrder> SimulatedLiquidity(const Market& m, int64_t mid) const;
  void PushDepth(const std::string& instrumentId);
  std::map<std::string, PriceView> Prices() const;
  // The prices of the contracts the account holds, all that its funds
  // read: an order's margin check builds no table of every contract.
  std::map<std::string, PriceView> PricesOf(const Account& a) const;

  // Orders (ExchangeOrders.cpp).
  void OnOrderInsert(Session& s, const sim::Frame& f);
  void OnOrderAction(Session& s, const sim::Frame& f);
  void OnOtherOrder(Session& s, const sim::Frame& f);
  template <class Record>
  Record* FindOther(std::map<int, Record>& records, const Session& s, const char (&sysId)[21], const char (&ref)[13],
                    int frontId, int sessionId);
  void RefuseInsert(Session& s, const CThostFtdcInputOrderField& in, int requestId, int error);
  // What the exchange refuses of an order on the market (0 when nothing):
  // a limit price outside the day's limits, a volume outside the contract's
  // range for one order of its price type.
  static int LimitError(const Market& m, bool marketPrice, int64_t priceTicks, int volume);
  void Publish(OrderState& o);
  void PublishOther(const std::string& userId, sim::Msg msg, const void* rec, uint32_t size);
  void Fills(Market& m, const std::vector<BookFill>& fills);
  // tradeNo: the match's trade number (a spread's first leg's; the second
  // leg's is the next).
  void FillOrder(Market& m, OrderState& o, int64_t priceTicks, int volume, int tradeNo);
  // A fill return of the order on one instrument (the order's own, or a leg
  // of its spread): kept in the day's flow, booked, sent to the user.
  void BookTrade(const OrderState& o, const std::string& instrument, char direction, char offset, char hedge,
                 double price, int volume, int tradeNo);
  // A split of one of the user's combinations (the action's InstrumentID and
  // Volume): each leg a trade return of type '#' at its open price, booked
  // as a single position of the combination's open date.
  void SplitCombination(const std::string& userId, const CThostFtdcCombActionField& action);
  void TakeSplitLeg(Account& acc, const CThostFtdcTradeField& t);
  // A spread contract trades by its legs: their markets, when both are listed.
  bool SpreadLegMarkets(const Market& m, Market* (&legs)[2]);
  // What the user's working close orders still close of the instrument in
  // that trade direction, spread orders by their legs.
  int WorkingCloses(const std::string& userId, const std::string& instrument, char direction) const;
  void Frozen(const std::string& userId, double* margin, double* commission) const;
  void ApplyFlow(const FlowRecord& r);
  void CarryEarlierDays();
  // The settlement statement of the user's trading day `day` (YYYYMMDD):
  // today's current figures, an earlier weekday's as its flow booked them
  // (a day without a kept flow moved nothing), empty for a weekend or a
  // later day; a month's statement (YYYYMM) has the current figures.
  std::string SettlementText(const Session& s, const Account& acc, const std::string& day,
                             const std::map<std::string, PriceView>& prices) const;
  bool BeginDay(int day, std::string* error);  // under lock_
  int CurrentTradingDay() const;
  bool TradingNow(const InstrumentSpec& spec) const;
  const std::vector<TradingPeriod>& PeriodsOf(const InstrumentSpec& spec) const;
  void Housekeeping();
  void RollDay(int day);
  void LoadLoop();
  void StepLoad(int count);
  void Notify(const std::vector<std::pair<std::string, PriceState>>& changes);
  std::string Now() const;
  CThostFtdcRspInfoField Error(int id) const;

  const SimSettings settings_;
  const Listing listing_;
  SimClock& clock_;  // moved forward only by the "clock" command
  const std::string dataDir_;
  std::function<void(int, const InstrumentCatalog&)> dayHook_;

  mutable std::mutex lock_;  // guards everything below
  std::string tradingDay_;
  std::shared_ptr<const InstrumentCatalog> catalog_;
  int loadContracts_ = 0;
  std::vector<std::string> loadIds_;  // load-mode contracts, in stepping order
  size_t loadNext_ = 0;
  std::map<uint64_t, std::shared_ptr<Session>> sessions_;
  uint64_t nextSessionKey_ = 1;
  int nextSessionId_ = 1;
  std::map<std::string, Account> accounts_;
  // What each earlier day with a kept flow booked, by user and day.
  struct DayFigures {
    double balanceBf = 0, cash = 0, realized = 0, commission = 0, balanceCf = 0, margin = 0;
  };
  std::map<std::string, std::map<std::string, DayFigures>> earlierDays_;
  std::map<std::string, std::map<std::string, int>> requestCounts_;  // user -> request name -> received
  std::map<std::string, Market> markets_;
  std::map<int, OrderState> orders_;          // by BrokerOrderSeq
  std::set<int> activeOrders_;                // working orders' BrokerOrderSeq
  std::map<int, CThostFtdcExecOrderField> execOrders_;  // by their sequence, latest state
  std::map<int, CThostFtdcQuoteField> quotes_;
  std::map<int, CThostFtdcOptionSelfCloseField> selfCloses_;
  std::map<std::string, int> orderByRef_;     // "front^session^ref" -> seq
  std::map<std::string, int> orderBySysId_;   // "exchange^sysid" -> seq
  std::vector<FlowRecord> flow_;              // the day's private returns, for replay
  DayFlow flowFile_;
  int nextSeq_ = 1;
  int nextTradeId_ = 1;
  int nextOtherSeq_ = 1;
  int noticeSeq_ = 1;
  Faults faults_;
  std::string frontAddress_;

  std::thread ticker_;
  std::thread loader_;
  std::mutex clockLock_;
  std::condition_variable clockCv_;
  bool stopping_ = false;  // guarded by clockLock_
  std::atomic<int> loadRate_{0};
  std::atomic<double> sustained_{0};
  uint64_t loadChanges_ = 0;  // every load-mode change made since the start (lock_)

  // Guards listeners_; held while they are called, never taken under lock_
  // (a listener may call Snapshot(), which takes lock_).
  mutable std::mutex listenersLock_;
  std::map<int, PriceListener*> listeners_;
  int nextListener_ = 1;
  std::atomic<int> listenerCount_{0};  // read under lock_ without taking listenersLock_
};

}  // namespace simfront
