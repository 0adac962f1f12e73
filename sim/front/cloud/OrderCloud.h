// simfront's order cloud: the peer of DolveGateway. Holds condition and
// timed orders and stops on positions of each user on a TLS port, watches simfront's prices and
// clock and, when an order's triggers hold, places its order in the
// exchange as a session of the account (FrontID [Cloud] FrontID), so that
// the user's other sessions hear it as another front's order. Every change
// of a held order goes to the user's links as one report and into the
// store (<data>/cloud.dat).
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CloudStore.h"
#include "Exchange.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace simfront::cloud {

class OrderCloud final : public PriceListener {
 public:
  // tls: the context of simfront's certificate (not owned).
  OrderCloud(Exchange& exchange, const SimSettings& settings, SSL_CTX* tls, std::string dataDir);
  ~OrderCloud() override;
  // A port of 0 is ephemeral; negative: not opened.
  bool Start(const std::string& host, int port, int* bound, std::string* error);
  void Stop();
  // A control line of the cloud; empty when it is not one:
  //   cloud-orders <user>  OK <n>, then number, hub id, kind, state of each
  //                        order of the day not cancelled or refused
  //   cloud-drop <user>    closes the user's links: OK <links>
  std::string Control(const std::string& line);

  void OnPrices(const PriceUpdate* updates, size_t count) override;
  void OnTradingDay(int tradingDay) override;

  struct Link;
  struct Placed;  // what the exchange answered for a placed order
  struct LegOrder;
  struct SpreadRun;

 private:
  void AcceptLoop();
  void Serve(int fd);
  void Request(Link& link, const Frame& f);
  void StrategyRecord(Link& link, const Frame& f);
  // SharedServices' service link: its requests, for users with a cloud session.
  void ServiceRequest(Link& link, const Frame& f);
  void ServerStopStep(const std::map<std::string, const PriceState*>& prices);
  bool HasCloudSession(const std::string& user) const;
  void ConditionOrder(Link& link, const Frame& f);
  // Makes or tops up the stops of an opening order for lots it filled.
  void AttachStops(uint32_t parentNumber, int lots);
  void Work();
  void Step(const std::vector<std::pair<std::string, PriceState>>& prices);
  bool Holds(const Item& item, const PriceState& p, const LocalTime& now, int tradingDay) const;
  // A stop on a position at this step: the lots it closes (0: it holds, or
  // it ended with the position).
  int StopLots(Item& item, const std::string& instrument, const PriceState& p);
  void Fire(Item& item, const std::string& instrument, const PriceState& p, int lots);
  void TakeResults();
  // Places an order of the user's cloud session (made at its first order);
  // false when the account has none.
  bool Place(const std::string& user, const std::string& instrument, const std::string& exchangeId, bool buy,
             char offset, char hedge, int lots, double price, bool market, uint32_t ref);
  double OnTick(const std::string& instrument, double price, const PriceState& p);
  // Spread orders (strategy order records), OrderCloudSpread.cpp.
  ExtItem* FindSpread(uint32_t number);
  void SpreadStep(const std::map<std::string, const PriceState*>& prices);
  bool StartRound(ExtItem& e, const std::map<std::string, const PriceState*>& prices);
  bool PlaceLeg(ExtItem& e, SpreadRun& run, int leg, int lots, const PriceState& p, bool opposite);
  void LegAnswered(uint32_t legNumber, const Placed& placed);
  void LegFilled(uint32_t legNumber, int volume, double price);
  void SpreadDeadlines();
  void CancelLegs(ExtItem& e, SpreadRun& run);
  void CancelLeg(const std::string& user, const LegOrder& leg);
  void PlaceOthers(ExtItem& e, SpreadRun& run);
  void RoundEnded(ExtItem& e, SpreadRun& run);
  void SpreadChanged(ExtItem& e, char state, int32_t error = 0, const std::string& text = "");
  // SharedServices' spread orders (OrderCloudServiceSpread.cpp): taken,
  // acted on, and each change pushed to the service links.
  void ServiceSpread(Link& link, const Frame& f);
  void ServiceSpreadAction(Link& link, const Frame& f);
  void ServiceSpreadChanged(ExtItem& e);
  // A leg order of a service spread order: SharedServices lists it with the order.
  void ServiceLegPlaced(ExtItem& e, int leg, const std::string& orderNumber);
  // A leg of a service spread order filled: its average price, and the lots a
  // repair adds to the order it repairs.
  void ServiceLegFilled(ExtItem& e, int leg, int volume, double price);
  ExtItem* FindServiceSpread(uint32_t id);
  // The price the spread is compared with: a trailing stop's follows its best.
  double TriggerOf(ExtItem& e, double spread);
  static bool ServiceStop(const ExtItem& e);
  // A service leg's offset at its placing: with automatic open and close an
  // opening leg closes what the account holds on the other side; a close
  // takes yesterday's lots, else today's where they close apart.
  char ServiceLegOffset(const ExtItem& e, int leg, const std::string& user, const std::string& instrument,
                        const std::string& exchange, bool buy, int lots);
  // Strategy orders (requests 42-44), OrderCloudStrategy.cpp.
  struct StrategyRun;
  void StrategyRequest(Link& link, const Frame& f);
  void StrategyStep(const std::map<std::string, const PriceState*>& prices);
  // The lots a strategy order's kind lets its next child take at this step
  // (before its slice and the rest cap them): 0 when it waits, -1 when its
  // time is over.
  int ChildNow(Ext2Item& e, StrategyRun& run, const PriceState& q);
  // F, G, H: true once their time is over; *inside while it lasts.
  bool TimedWindow(Ext2Item& e, StrategyRun& run, const PriceState& q, bool* inside);
  // G: its working child is to be placed again.
  bool ChaseDue(Ext2Item& e, StrategyRun& run, const PriceState& q, const std::string& instrument);
  void ChildAnswered(uint32_t childNumber, const Placed& placed);
  void ChildFilled(uint32_t childNumber, int volume, double price);
  Ext2Item* FindStrategy(uint32_t number);
  void StrategyChanged(Ext2Item& e, char state, int32_t code = 0, const std::string& text = "");
  void StrategyLog(Ext2Item& e, const std::string& line);
  void CancelChild(Ext2Item& e);
  void Roll(int tradingDay);
  double TickOf(const std::string& instrument);
  // Under lock_.
  Item* Find(const std::string& user, uint32_t orderId);
  void Changed(Item& item);
  void Send(const std::string& user, const std::vector<uint8_t>& frame);
  ReportRecord ReportOf(const Item& item) const;
  std::string Now() const;
  void Save();

  Exchange& exchange_;
  const int frontId_;
  SSL_CTX* const tls_;
  const std::string path_;
  int listener_ = -1;
  int wakeFd_ = -1;
  int listenerId_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::thread worker_;

  // Guards the store, links_, sessions_, ticks_. Taken before the
  // exchange's lock (the cloud places orders under it); the exchange never
  // takes it: its sinks and listener calls only reach the mailbox.
  std::mutex lock_;
  Store store_;
  std::list<std::shared_ptr<Link>> links_;
  struct UserSession {
    std::shared_ptr<Session> session;
    std::shared_ptr<SessionSink> sink;
  };
  std::map<std::string, UserSession> sessions_;
  std::map<std::string, double> ticks_;              // instrument -> price tick
  std::map<std::string, uint32_t> bySystemId_;       // "exchange^OrderSysID" of a placed order -> number
  std::map<uint32_t, std::pair<int, double>> fills_;  // number -> lots, amount
  std::map<uint32_t, std::unique_ptr<SpreadRun>> runs_;  // spread number -> its working round
  std::map<uint32_t, uint32_t> legRefs_;                // leg order number -> spread number
  std::map<uint32_t, std::unique_ptr<StrategyRun>> strategyRuns_;  // strategy number -> its working child
  std::map<uint32_t, uint32_t> childRefs_;                         // child order number -> strategy number
  const std::string serviceKey_;

 public:
  struct Mailbox;  // market steps, day changes and the exchange's answers, for the worker

 private:
  std::shared_ptr<Mailbox> mail_;

  std::mutex workersLock_;
  std::list<std::thread> workers_;
  std::list<int> open_;
};

// The child order a strategy order is working.
struct OrderCloud::StrategyRun {
  uint32_t child = 0;  // its OrderRef; 0: none working
  int lots = 0;
  int filled = 0;
  int count = 0;  // children placed
  bool answered = false;  // the working child's first push came
  std::string instrument, exchangeId;
  int side = 0;        // K: the side of its trigger the last was on first (-1 above, 1 below)
  bool armed = false;  // K: the last has reached the trigger
  int64_t volumeFrom = -1;  // E: the market's volume when it started
  // J: the second of the trading day its next slice may go at, and that day.
  int sliceAt = -1;
  int sliceDay = 0;
  // F, H: when the first step came, and when the next child may go.
  std::chrono::steady_clock::time_point started{}, next{};
  // G: the working child's price and time, its cancel asked for, the rest sent at market.
  double price = 0;
  std::chrono::steady_clock::time_point placedAt{};
  bool chasing = false;
  bool final = false;
};

struct OrderCloud::Placed {
  sim::Msg msg;
  std::vector<uint8_t> record;
  int error = 0;
  std::string text;
};

// A leg order of a spread order's round.
struct OrderCloud::LegOrder {
  int leg = 0;
  uint32_t number = 0;  // its OrderRef
  std::string instrument, exchangeId;
  int lots = 0;
  int filled = 0;
  bool answered = false;  // its first push came
  bool ended = false;     // filled, cancelled or refused
};

// The round a spread order works: the spread lots of one trigger.
struct OrderCloud::SpreadRun {
  int round = 0;
  int first = -1;              // the leg placed first; -1: all at once
  bool othersPlaced = false;
  std::chrono::steady_clock::time_point deadline{};  // the first leg's; none when not set
  bool deadlineCancel = false;  // the first leg is being cancelled at its deadline
  bool cancelled = false;       // by the user
  std::vector<LegOrder> orders;
  std::vector<std::string> children;  // every leg order's number, "%019do"
};

}  // namespace simfront::cloud
