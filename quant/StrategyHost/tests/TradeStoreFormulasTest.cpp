// The trade data store's rules on an engine of this process: the account
// and order look-ups, the simulated account's costs, positions, lines and
// renames, the parameter combinations, the trading sessions, the exchange
// clock and the trigger and fee settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StrategyHostRig.h"
#include "TradeRecords.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {
namespace {

using testing::Contract;
using testing::ExchangeState;
using testing::Fill;
using testing::Money;
using testing::Order;
using testing::Position;
using testing::RecordingSupport;
using testing::ServerState;

// Each test builds a new engine inside a TradeEngine, feeds it records through its store and event
// calls or writes its simulated state directly, and then compares what the look-ups return with
// literal values. Nothing is shared between tests but the two contract names and the small record
// builders, so a test can be changed alone. Within a test the order of calls does matter: later
// stores add to or replace earlier ones, and many expected values rest on what was stored before.
// The rig header supplies the record factories, the scripted strategy interface and the support
// object that the engine is built on.
constexpr const char* kTradeCu = "SHFE|F|CU|2309";
constexpr const char* kTradeAp = "ZCE|F|AP|605";

// An engine that was never started: its frames go nowhere.
struct TradeEngine {
  // The members are built in the order they are declared, so the support object and the interface
  // exist before the engine that receives them. The interface is given just the engine's address
  // at that point, as the engine itself is not yet constructed. Moving the engine above the other
  // two would hand it unconstructed objects.
  explicit TradeEngine(std::uint32_t language = 2) : api(&engine), engine(api, support) {
    StartArgs a;
    a.StrategyId = 7;
    a.Language = language;
    engine.SetArgs(a);
    // The account in slot 0 is the one that an empty account name stands for in the look-ups
    // below, so "" and "A001" give the same answers.
    std::strcpy(engine.Config().UserNo[0], "A001");
  }
  // Delivers a contract record, so that sizes and price ticks can be found. The size is set after
  // the factory call, because the factory takes just the tick here.
  void Known(const char* contract, double size = 10, double tick = 1) {
    ContractRecord c = Contract(contract, tick);
    c.ContractSize = size;
    engine.OnContractData(c);
  }
  RecordingSupport support;
  // Declared before the engine, so it is also destroyed after it.
  ScriptedStrategyApi api;
  CStrategy engine;
};

// The orders are stored as 9, 5, 7 to show that the walk goes by id and not by arrival. The queue
// walk steps over 7, whose state '6' is not a queued one, and so goes from 5 straight to 9. The
// next id after 4294967295 must be -1: adding one to it in 32 bits would wrap to 0 and start again
// at 5.
TEST(TradeLookups, OrderNumbersWalkTheAccountsOrdersById) {
  TradeEngine b;
  b.Known(kTradeCu);
  CStrategy& e = b.engine;
  e.StoreOrder(Order(9, '2', "A001", kTradeCu));
  e.StoreOrder(Order(5, '4', "A001", kTradeCu));
  e.StoreOrder(Order(7, '6', "A001", kTradeCu));
  e.StoreOrder(Order(6, '4', "A002", kTradeCu));        // another account
  e.StoreOrder(Order(8, '4', "A001", "DCE|F|M|2405"));  // another contract
  struct Case {
    const char* name;
    std::int32_t got;
    std::int32_t want;
  } cases[] = {
      {"first", e.FirstOrderNoLive(kTradeCu, ""), 5},
      {"next after 5", e.NextOrderNoLive(5, kTradeCu, ""), 7},
      {"last", e.LastOrderNoLive(kTradeCu, "A001"), 9},
      {"first queued", e.FirstQueueOrderNoLive(kTradeCu, ""), 5},
      {"next queued after 5", e.NextQueueOrderNoLive(5, kTradeCu, ""), 9},
      {"next after the largest id", e.NextOrderNoLive(4294967295u, kTradeCu, ""), -1},
      {"any contract: last", e.LastOrderNoLive("", "A001"), 9},
      {"any contract: next after 7", e.NextOrderNoLive(7, "", ""), 8},
      {"other account", e.FirstOrderNoLive(kTradeCu, "A002"), 6},
      {"unknown account", e.FirstOrderNoLive(kTradeCu, "A009"), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  std::vector<std::uint32_t> queued;
  // The list calls take the account first and the contract second, the reverse of the single
  // look-ups above. Both are strings, so a swapped pair still compiles.
  EXPECT_EQ(e.AllQueueOrderNoLive("", kTradeCu, &queued), 2u);
  EXPECT_EQ(queued, (std::vector<std::uint32_t>{5, 9}));
  std::vector<std::uint32_t> all;
  // With an empty contract, order 8 on the other contract joins the list, while order 6 stays out
  // because it belongs to A002.
  EXPECT_EQ(e.AllOrderNoLive("A001", "", &all), 4u);
  EXPECT_EQ(all, (std::vector<std::uint32_t>{5, 7, 8, 9}));
}

TEST(TradeLookups, QueuedStatesAreAllButTheUnsentAndTheFinal) {
  TradeEngine b;
  b.Known(kTradeCu);
  // The blank inside the string is a separator and not a state; the loop skips it. A state moved
  // from one string to the other changes the expected answer for that state.
  const std::string queued = "123457 8CDEGH";
  const std::string notQueued = "069ABFI";
  std::uint32_t id = 1;
  for (char s : queued + notQueued) {
    if (s == ' ') continue;
    b.engine.StoreOrder(Order(id, s, "A001", kTradeCu));
    std::vector<std::uint32_t> ids;
    b.engine.AllQueueOrderNoLive("", kTradeCu, &ids);
    // Orders from earlier rounds stay in the engine, so the check looks for this round's id and
    // not for the size of the list.
    const bool found = std::find(ids.begin(), ids.end(), id) != ids.end();
    EXPECT_EQ(found, queued.find(s) != std::string::npos) << "state " << s;
    ++id;
  }
}

TEST(TradeLookups, CoverQuantityProfitConnectionsSymbolsAndFunds) {
  TradeEngine b;
  b.Known(kTradeCu, 10);
  CStrategy& e = b.engine;
  // A001 holds both sides of one contract, a long of 10 and a short of 2. Most figures below come
  // from these two, and A002's position shows that another account is left out of them.
  e.StorePosition(Position("A001", kTradeCu, 'B', 10, 3500));
  e.StorePosition(Position("A001", kTradeCu, 'S', 2, 3500));
  e.StorePosition(Position("A002", kTradeCu, 'B', 1, 3500));
  e.StorePosition(Position("A002", "DCE|F|M|2405", 'B', 0, 3000));  // flat: no symbol
  // Against the long of 10: a queued sell-close of 4 filled 1 holds 3; a
  // triggering one and a buy-close never count.
  e.StoreOrder(Order(1, '4', "A001", kTradeCu, 'S', 'C', 4, 1, "N1"));
  // State '2' counts as queued in the test above, yet this order does not reduce the closable
  // quantity. The long side therefore gives 10 - (4 - 1) = 7 and not 4.
  e.StoreOrder(Order(2, '2', "A001", kTradeCu, 'S', 'C', 3, 0, "N2"));
  e.StoreOrder(Order(3, '4', "A001", kTradeCu, 'B', 'C', 5, 0, "N3"));
  EXPECT_EQ(e.CalcCanCoverQty("", kTradeCu, 'B', 'T'), 7u);
  // The result stops at 0. As an unsigned difference, 2 - 5 would wrap to a huge number of
  // closable lots.
  EXPECT_EQ(e.CalcCanCoverQty("", kTradeCu, 'S', 'T'), 0u);  // the buy-close of 5 holds more than the 2
  EXPECT_EQ(e.CalcCanCoverQty("A003", kTradeCu, 'B', 'T'), 0u);

  // Without a snapshot's last price: 0.
  EXPECT_EQ(e.CalcAccountPositionProfit("", kTradeCu, 'S', 'T'), 0.0);
  TContractQuoteHead q;
  // The zeroed head leaves the other fields marked as not set, so the last price is the one value
  // this snapshot carries.
  std::memset(&q, 0, sizeof q);
  std::strcpy(q.ContractNo, kTradeCu);
  double last = 3480;
  q.Snapshot.Fields[kFieldLast].Set = 1;
  // The price goes into the field as its eight raw bytes, hence the copy instead of an assignment.
  std::memcpy(q.Snapshot.Fields[kFieldLast].Value, &last, 8);
  e.OnSnapshot(reinterpret_cast<const std::uint8_t*>(&q), sizeof q);
  // The profit is price difference times lots times contract size. The short earns (3500 - 3480) *
  // 2 * 10 = 400 and the long loses 20 * 10 * 10 = 2000.
  EXPECT_DOUBLE_EQ(e.CalcAccountPositionProfit("", kTradeCu, 'S', 'T'), 400.0);
  EXPECT_DOUBLE_EQ(e.CalcAccountPositionProfit("", kTradeCu, 'B', 'T'), -2000.0);

  e.OnServerState(ServerState('Q', 1, ""));
  e.OnServerState(ServerState('T', 1, "A001"));
  EXPECT_EQ(e.GetServerConnectState('Q', "A007"), 1);  // the quote link has no account
  // The empty name is resolved to A001 for the trade link. An account without any record reads as
  // state 2 and not as 0.
  EXPECT_EQ(e.GetServerConnectState('T', ""), 1);
  EXPECT_EQ(e.GetServerConnectState('T', "A002"), 2);  // never reported

  std::set<std::string> symbols;
  // Three open positions across two accounts share one contract, so the set holds a single name.
  EXPECT_EQ(e.GetAllPositionSymbols(&symbols), 1u);
  EXPECT_EQ(symbols, (std::set<std::string>{kTradeCu}));

  StrategyMoneyRecord m;
  EXPECT_FALSE(e.FindAccountMoney("", &m));
  e.StoreFunds(Money("A001", "Base", 2));
  // With just a "Base" record stored, that one is returned. Once a "CNY" record exists it wins,
  // although it arrived later and holds the smaller amount.
  ASSERT_TRUE(e.FindAccountMoney("", &m));
  EXPECT_EQ(m.Available, 2);
  e.StoreFunds(Money("A001", "CNY", 1));
  ASSERT_TRUE(e.FindAccountMoney("A001", &m));
  EXPECT_EQ(m.Available, 1);  // "CNY" before "Base"

  StrategyFillRecord f;
  EXPECT_FALSE(e.GetLatestFillTimeLive(kTradeCu, "", &f));
  e.StoreFill(Fill("M1", "A001", kTradeCu));
  e.StoreFill(Fill("M3", "A001", kTradeCu));
  e.StoreFill(Fill("M2", "A001", kTradeCu));
  e.StoreFill(Fill("M4", "A002", kTradeCu));
  ASSERT_TRUE(e.GetLatestFillTimeLive(kTradeCu, "", &f));
  // M3 is neither the fill stored last, which is M2, nor the highest number overall, which is
  // A002's M4.
  EXPECT_STREQ(f.MatchNo, "M3");
}

TEST(TradeLookups, LocalOrderNumbersFollowTheRequestNumber) {
  TradeEngine b;
  CStrategy& e = b.engine;
  e.SetLocalOrderNo(5, "7-2");
  EXPECT_EQ(e.FindOrderNoById(5), "7-2");
  EXPECT_EQ(e.FindOrderNoById(0), "");
  EXPECT_EQ(e.FindOrderNoById(6), "");
  // The last argument is the request number. It ties order 31 to request 5, whose local number is
  // "7-2", so the search goes from the local number through the request to the order.
  e.StoreOrder(Order(31, '4', "A001", kTradeCu, 'B', 'O', 1, 0, "", 5));
  LiveOrderRecord o;
  ASSERT_TRUE(e.FindOrderByOrderNo("7-2", &o));
  EXPECT_EQ(o.OrderId, 31u);
  // Request 9 has no local number, so this order has none either. A search for "" must still fail
  // and not match such an order.
  e.StoreOrder(Order(32, '4', "A001", kTradeCu, 'B', 'O', 1, 0, "", 9));  // a request never sent
  EXPECT_FALSE(e.FindOrderByOrderNo("", &o));
}

TEST(TradeLookups, TheSimulatedSourceReadsTheJournalAndTheBacktestOrders) {
  TradeEngine b;
  b.Known(kTradeCu);
  b.Known(kTradeAp);
  CStrategy& e = b.engine;
  // Builds a journal entry with just the fields the look-ups filter on. The zeroing leaves the
  // rest at 0 and ends the copied strings.
  auto fill = [](std::uint32_t id, const char* account, const char* contract) {
    SignalFill f;
    std::memset(&f, 0, sizeof f);
    f.Order.OrderId = id;
    std::strcpy(f.Order.UserNo, account);
    std::strcpy(f.Order.Cont, contract);
    return f;
  };
  {
    // The journal is shared state guarded by TradeLock, so even a test that replaces it whole
    // takes the lock.
    std::lock_guard<std::recursive_mutex> lock(e.Sim().TradeLock);
    e.Sim().Journal = {fill(1, "A001", kTradeCu), fill(2, "A001", kTradeAp), fill(3, "A001", kTradeCu), fill(4, "A002", kTradeCu)};
  }
  EXPECT_EQ(e.FirstOrderNoHis(kTradeCu, ""), 1);
  // The first argument is an order number and not a journal index. The search finds order 1,
  // passes over order 2 because its contract differs, and stops at order 3.
  EXPECT_EQ(e.NextOrderNoHis(1, kTradeCu, ""), 3);  // position 1 holds order 2
  EXPECT_EQ(e.NextOrderNoHis(1, "", ""), 2);
  EXPECT_EQ(e.NextOrderNoHis(4, kTradeCu, ""), -1);
  EXPECT_EQ(e.GetLastOrderNoHis(kTradeCu, ""), 3);
  EXPECT_EQ(e.GetLastOrderNoHis(kTradeCu, "A002"), 4);
  e.StoreBacktestOrder("7-1", fill(1, "A001", kTradeCu));
  e.StoreBacktestOrder("7-2", fill(2, "A002", kTradeAp));
  e.StoreBacktestOrder("7-3", fill(3, "A001", kTradeAp));
  std::vector<std::string> orders;
  // This list comes from the stored backtest orders and not from the journal, which would give
  // three entries for A001. It returns the local order numbers, and "7-2" is left out as it
  // belongs to A002.
  EXPECT_EQ(e.AllOrderNoHis("", "", &orders), 2u);
  EXPECT_EQ(orders, (std::vector<std::string>{"7-1", "7-3"}));
}

TEST(TradeStore, TheAccountPurgeDropsOnlyThatAccount) {
  TradeEngine b;
  CStrategy& e = b.engine;
  for (const char* account : {"A001", "A002"}) {
    std::string no = std::string("N") + account;
    // The fourth character of the account name picks the id, so A001 gets order 1 and A002 gets
    // order 2.
    e.StoreOrder(Order(account[3] == '1' ? 1 : 2, '4', account, kTradeCu, 'B', 'O', 1, 0, no.c_str()));
    e.StoreFill(Fill((std::string("M") + account).c_str(), account, kTradeCu));
    e.StorePosition(Position(account, kTradeCu, 'B', 1));
    e.StoreFunds(Money(account, "CNY", 1));
    e.OnServerState(ServerState('T', 1, account));
  }
  // A held event keeps its record past the purge.
  std::shared_ptr<LiveOrderRecord> held = e.StoreOrder(Order(3, '5', "A001", kTradeCu, 'B', 'O', 2, 1, "N3"));
  e.PostHeldEvent(kEventOrder, held, held.get());
  // An empty name purges A001, the account in slot 0, and not every account.
  e.PurgeAccount("");
  LiveOrderRecord o;
  StrategyPositionRecord p;
  StrategyMoneyRecord m;
  StrategyFillRecord f;
  EXPECT_FALSE(e.FindOrderById(1, &o));
  EXPECT_FALSE(e.FindOrderById(3, &o));
  EXPECT_EQ(e.FirstOrderNoLive("", ""), -1);
  EXPECT_EQ(e.CalcCanCoverQty("", kTradeCu, 'S', 'T'), 0u);
  EXPECT_FALSE(e.FindAccountPosition("", kTradeCu, 'B', 'T', &p));
  EXPECT_FALSE(e.FindAccountMoney("", &m));
  EXPECT_FALSE(e.GetLatestFillTimeLive("", "", &f));
  EXPECT_EQ(e.GetServerConnectState('T', ""), 2);
  EXPECT_TRUE(e.FindOrderById(2, &o));
  EXPECT_TRUE(e.FindAccountPosition("A002", kTradeCu, 'B', 'T', &p));
  EXPECT_TRUE(e.FindAccountMoney("A002", &m));
  EXPECT_TRUE(e.GetLatestFillTimeLive("", "A002", &f));
  EXPECT_EQ(e.GetServerConnectState('T', "A002"), 1);
  // The event's record is still whole and shows its last state.
  const void* address = held.get();
  held.reset();
  LiveOrderRecord taken;
  // Taking the record copies it out and removes the hold, which is why the count falls to 0 and a
  // second take with the same address fails.
  ASSERT_TRUE(e.TakeHeldRecord(address, &taken, sizeof taken));
  EXPECT_EQ(taken.OrderId, 3u);
  EXPECT_EQ(taken.OrderState, '5');
  EXPECT_EQ(e.HeldRecords(), 0u);
  EXPECT_FALSE(e.TakeHeldRecord(address, &taken, sizeof taken));
}

// What counts is that a trade record for each configured account has arrived, not that it reports
// a working link: state 2 is enough. A quote record does not count, even when it names the
// account. A worker marked 'Y' does not wait at all.
TEST(TradeStore, TheStartWaitsForEveryAccountsTradeConnection) {
  struct Case {
    const char* name;
    std::vector<const char*> accounts;
    std::vector<ServerStateRecord> records;
    char worker;
    bool ready;
  } cases[] = {
      {"no account", {}, {}, 'N', true},
      {"nothing reported", {"A001"}, {}, 'N', false},
      {"the quote link only", {"A001"}, {ServerState('Q', 1, ""), ServerState('Q', 1, "A001")}, 'N', false},
      {"a trade record in any state", {"A001"}, {ServerState('T', 2, "A001")}, 'N', true},
      {"one of two", {"A001", "A002"}, {ServerState('T', 1, "A002")}, 'N', false},
      {"both", {"A001", "A002"}, {ServerState('T', 1, "A002"), ServerState('T', 1, "A001")}, 'N', true},
      {"an optimisation worker", {"A001"}, {}, 'Y', true},
  };
  for (const Case& c : cases) {
    TradeEngine b;
    // The helper has already put A001 into slot 0. Without this clearing, the case with no account
    // would in fact have one.
    std::memset(b.engine.Config().UserNo, 0, sizeof b.engine.Config().UserNo);
    for (std::size_t i = 0; i < c.accounts.size(); ++i) std::strcpy(b.engine.Config().UserNo[i], c.accounts[i]);
    b.engine.Config().BacktestWorker = c.worker;
    for (const ServerStateRecord& r : c.records) b.engine.OnServerState(r);
    EXPECT_EQ(b.engine.AccountsConnected(), c.ready) << c.name;
  }
}

TEST(TradeCombinations, TheSliceOfThePassingCombinations) {
  auto body = std::make_unique<OptimizeRangeBody>();
  // Fills the request anew: the whole body is zeroed first, so constraints and value types of an
  // earlier case do not carry over. Both must therefore be set after this call and not before it.
  auto set = [&](std::uint32_t params, std::vector<std::array<double, 3>> ranges, std::uint32_t first,
                 std::uint32_t count) {
    std::memset(body.get(), 0, sizeof *body);
    body->Task.ParamCount = params;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      body->Task.Params[i].ValueType = 0;
      body->Task.Start[i] = ranges[i][0];
      body->Task.End[i] = ranges[i][1];
      body->Task.Step[i] = ranges[i][2];
    }
    body->First = first;
    body->Count = count;
  };
  // Reduces each combination to its first two values, as the cases here use two parameters.
  auto rows = [](CStrategy& e) {
    std::vector<std::pair<double, double>> out;
    for (const auto& r : e.ParamCombinations()) out.emplace_back(r[0], r[1]);
    return out;
  };
  using Rows = std::vector<std::pair<double, double>>;
  TradeEngine b;
  CStrategy& e = b.engine;
  set(2, {{1, 3, 1}, {10, 20, 5}}, 2, 3);
  body->Task.ConstraintCount = 1;
  body->Task.Constraints[0] = ParamConstraint{0, 1, 'l'};
  e.BuildParamCombinations(*body);
  // The last parameter changes fastest, giving (1,10), (1,15), (1,20), (2,10), (2,15) and so on.
  // The constraint drops none of these five, so starting at index 2 and taking 3 yields the rows
  // shown.
  EXPECT_EQ(rows(e), (Rows{{1, 20}, {2, 10}, {2, 15}}));

  // A step of 0, a negative and a NaN step: the start value only.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Adding a step of 0 would never reach the end value, a negative one would move away from it,
  // and any ordered comparison with NaN is false. Each must leave one value instead of a loop
  // without end. The count of 100 exceeds the two rows that exist, and the slice simply ends
  // early.
  for (double step : {0.0, -1.0, nan}) {
    set(2, {{1, 3, step}, {10, 11, 1}}, 0, 100);
    e.BuildParamCombinations(*body);
    EXPECT_EQ(rows(e), (Rows{{1, 10}, {1, 11}})) << "step " << step;
  }
  // A text parameter carries the marker; an unknown relation passes nothing.
  set(2, {{1, 2, 1}, {0, 0, 0}}, 0, 100);
  // The marker is the largest finite double. The text parameter takes just this one place in the
  // product, so the row count equals the number of values of the first parameter.
  body->Task.Params[1].ValueType = 2;
  e.BuildParamCombinations(*body);
  const double marker = 1.7976931348623157e308;
  EXPECT_EQ(rows(e), (Rows{{1, marker}, {2, marker}}));
  body->Task.ConstraintCount = 1;
  // The three parts are the two parameter indexes and the relation between them. With a relation
  // it does not know, the builder rejects both rows rather than ignoring the constraint.
  body->Task.Constraints[0] = ParamConstraint{0, 1, 'x'};
  e.BuildParamCombinations(*body);
  EXPECT_TRUE(rows(e).empty());
}

TEST(SimulatedAccount, ContractCostsFromTheConfigurationKeepTheirFees) {
  struct Case {
    std::int8_t mode;
    double value;
    // Under mode 2 the configured value is a percentage and is divided by 100, so 3 becomes 0.03.
    // Modes 1 and 0 keep the 3.
    double want;
  } cases[] = {{2, 3, 0.03}, {1, 3, 3}, {0, 3, 3}};
  for (const Case& c : cases) {
    // A new engine for each case is needed, because the first read stores a cost entry for the
    // contract and later reads would return that one.
    TradeEngine b;
    CStrategy& e = b.engine;
    e.Config().OpenFeeMode = c.mode;
    e.Config().OpenFeeValue = c.value;
    e.Config().CoverFeeMode = c.mode;
    e.Config().CoverFeeValue = c.value;
    e.Config().DepositRate = 0.08;
    e.Config().MoveTick = 2;
    ContractCost k = e.GetContractCost(kTradeCu);
    EXPECT_DOUBLE_EQ(k.OpenFeeValue, c.want) << int(c.mode);
    EXPECT_DOUBLE_EQ(k.CoverFeeValue, c.want) << int(c.mode);
    EXPECT_EQ(k.OpenFeeMode, static_cast<std::uint8_t>(c.mode));
    EXPECT_EQ(k.MarginMode, 2);
    EXPECT_DOUBLE_EQ(k.MarginValue, 0.08);
    EXPECT_EQ(k.SlippageTicks, 2);
    EXPECT_EQ(k.ContractSize, 0.0);  // no contract record yet
  }
  TradeEngine b;
  CStrategy& e = b.engine;
  ContractCost k = e.GetContractCost(kTradeCu);
  k.OpenFeeValue = 9;
  k.ContractSize = 99;
  e.SetContractCost(kTradeCu, &k);
  e.SetContractCost("", &k);       // nothing
  e.SetContractCost(kTradeAp, nullptr);  // nothing
  // The contract record arrives after the cost was stored. Its size 5 and tick 10 replace the
  // stored 99 and the old tick, while the fee of 9 set by hand survives.
  b.Known(kTradeCu, 5, 10);
  ContractCost again = e.GetContractCost(kTradeCu);
  EXPECT_EQ(again.OpenFeeValue, 9);
  EXPECT_EQ(again.ContractSize, 5);
  EXPECT_EQ(again.PriceTick, 10);
  // The map is checked directly, because asking GetContractCost would itself create the entry.
  EXPECT_EQ(e.Sim().Costs.count(""), 0u);
  EXPECT_EQ(e.Sim().Costs.count(kTradeAp), 0u);
}

// The order behind the expected lines: 'B' with 'O' reads as Buy Open, and 'T' as Speculate. The
// bar time holds date, time and milliseconds in 17 digits, which needs a 64-bit value.
SignalOrder SignalBuyOpen() {
  SignalOrder o;
  std::memset(&o, 0, sizeof o);
  o.OrderId = 1;
  std::strcpy(o.UserNo, "A001");
  std::strcpy(o.Cont, kTradeCu);
  o.OrderType = '2';
  o.Direct = 'B';
  o.Offset = 'O';
  o.Hedge = 'T';
  o.Price = 3500;
  o.Qty = 2;
  o.TradeDate = 20230601;
  o.BarTime = 20230601093000000ULL;
  return o;
}

// Language 0 gives simplified Chinese, 1 traditional Chinese and 2 English. The layout is the same
// in all three: the price has seven decimals, and an order type without a name gets a fixed word
// instead of being left out.
TEST(SimulatedAccount, OrderLinesInTheThreeLanguages) {
  struct Case {
    std::uint32_t language;
    char type;
    const wchar_t* want;
  } cases[] = {
      {0, '2', L"[1], A001, SHFE|F|CU|2309, 买开, 3500.0000000, 2, 限价单, 投机, 20230601, 20230601093000000"},
      {1, '2', L"[1], A001, SHFE|F|CU|2309, 買開, 3500.0000000, 2, 限價單, 投機, 20230601, 20230601093000000"},
      {2, '2',
       L"[1], A001, SHFE|F|CU|2309, Buy Open, 3500.0000000, 2, Limited Price Order, Speculate, 20230601, "
       L"20230601093000000"},
      {2, 'E', L"[1], A001, SHFE|F|CU|2309, Buy Open, 3500.0000000, 2, Undefine, Speculate, 20230601, 20230601093000000"},
      {0, 'E', L"[1], A001, SHFE|F|CU|2309, 买开, 3500.0000000, 2, 未定义, 投机, 20230601, 20230601093000000"},
  };
  for (const Case& c : cases) {
    TradeEngine b(c.language);
    SignalOrder o = SignalBuyOpen();
    o.OrderType = c.type;
    EXPECT_EQ(b.engine.FormatOrderLine(o), std::wstring(c.want));
  }
}

TEST(SimulatedAccount, RenamesMoveTradePositionsAndFills) {
  TradeEngine b;
  CStrategy& e = b.engine;
  auto position = [](const char* account, const char* contract, std::uint64_t qty) {
    TradePosition p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.UserNo, account);
    std::strcpy(p.Cont, contract);
    p.Hedge = 'T';
    p.LongQty = qty;
    return p;
  };
  e.StoreTradePosition(position("A001", kTradeCu, 3));
  e.StoreTradePosition(position("A001", kTradeAp, 4));
  e.StoreTradePosition(position("B002", kTradeCu, 9));
  {
    SignalFill f;
    std::memset(&f, 0, sizeof f);
    std::strcpy(f.Order.UserNo, "A001");
    std::lock_guard<std::recursive_mutex> lock(e.Sim().TradeLock);
    e.Sim().Journal.push_back(f);
  }
  // Cleared here so that the following checks see just what the rename does. Renaming an account
  // to itself must neither raise the flag nor lose positions.
  e.Sim().Changed.store(false);
  e.RenameAccountInStore("A001", "A001");
  EXPECT_FALSE(e.Sim().Changed.load());
  EXPECT_EQ(e.Sim().Positions.size(), 3u);

  e.RenameAccountInStore("A001", "B002");
  EXPECT_TRUE(e.Sim().Changed.load());
  TradePosition p;
  EXPECT_FALSE(e.FindTradePosition("A001", kTradeCu, 'T', &p));
  ASSERT_TRUE(e.FindTradePosition("B002", kTradeCu, 'T', &p));
  // Quantities are not added up: the result is 3 and not 3 + 9 = 12. That is also why three
  // positions become two.
  EXPECT_EQ(p.LongQty, 3u);  // the moved one overwrote B002's
  // The name inside the record must change along with the key, or the position would be found
  // under one account and report another.
  EXPECT_STREQ(p.UserNo, "B002");
  ASSERT_TRUE(e.FindTradePosition("B002", kTradeAp, 'T', &p));
  EXPECT_EQ(p.LongQty, 4u);
  EXPECT_EQ(e.Sim().Positions.size(), 2u);
  EXPECT_STREQ(e.Sim().Journal[0].Order.UserNo, "B002");
}

TEST(SimulatedAccount, StopPointsAndStrategyPositionSums) {
  TradeEngine b;
  CStrategy& e = b.engine;
  StopPointEntry first{10, 1, 2, 0}, second{20, 3, 4, 0};
  e.GetStopPointEntry(CStrategy::StopKind::Loss, first, kTradeCu);
  // Despite its name the call also stores: it replaces the entry for this contract and kind and
  // returns the new one. Loss and Profit entries are kept apart, so the Profit search below finds
  // nothing.
  StopPointEntry stored = e.GetStopPointEntry(CStrategy::StopKind::Loss, second, kTradeCu);
  EXPECT_EQ(std::memcmp(&stored, &second, sizeof stored), 0);
  StopPointEntry found{};
  ASSERT_TRUE(e.FindStopPointEntry(CStrategy::StopKind::Loss, kTradeCu, &found));
  EXPECT_EQ(found.Points, 20);
  EXPECT_EQ(found.ExtraTicks, 4);
  EXPECT_FALSE(e.FindStopPointEntry(CStrategy::StopKind::Profit, kTradeCu, &found));

  auto sp = [](const char* account, std::uint64_t longQty, double longPrice, std::int32_t firstBar, std::int32_t lastLong) {
    StrategyPosition p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.UserNo, account);
    std::strcpy(p.Cont, kTradeCu);
    p.Hedge = 'T';
    p.LongQty = longQty;
    p.LongPrice = longPrice;
    p.FirstEntry.BarIndex = firstBar;
    // The value -1 means that no such bar exists. It has to be set by hand, since the zeroed
    // record would otherwise point to bar 0.
    p.LastExit.BarIndex = -1;
    p.LastEntry.BarIndex = firstBar;
    p.LastLongEntryBar = lastLong;
    p.LongEntryPrice = longPrice;
    p.LastShortEntryBar = -1;
    p.Fees = 1;
    return p;
  };
  e.Sim().StrategyPositions = {sp("A001", 1, 100, 5, 5), sp("A002", 3, 200, 3, 8)};
  StrategyPosition sum;
  std::memset(&sum, 0, sizeof sum);
  e.SumStrategyPositions(kTradeCu, 'T', &sum);
  EXPECT_EQ(sum.LongQty, 4u);
  // The price is weighted by quantity: (1 * 100 + 3 * 200) / 4 = 175. The first entry takes the
  // earlier bar, 3 rather than 5. The last long entry takes the later bar, 8, and brings that
  // record's price of 200 with it.
  EXPECT_DOUBLE_EQ(sum.LongPrice, 175.0);
  EXPECT_EQ(sum.FirstEntry.BarIndex, 3);
  EXPECT_EQ(sum.LastLongEntryBar, 8);
  EXPECT_DOUBLE_EQ(sum.LongEntryPrice, 200.0);
  // Neither account has an exit, so the sum keeps -1 as well.
  EXPECT_EQ(sum.LastExit.BarIndex, -1);
  EXPECT_DOUBLE_EQ(sum.Fees, 2.0);
  StrategyPosition one;
  std::memset(&one, 0, sizeof one);
  e.GetStrategyPosition("A002", kTradeCu, 'T', &one);
  EXPECT_EQ(one.LongQty, 3u);
}

TEST(SimulatedAccount, TheResetStartsAgainAtTheBalance) {
  TradeEngine b;
  CStrategy& e = b.engine;
  e.Config().Balance = 5000;
  e.StartSimulatedAccount();
  EXPECT_EQ(e.Sim().Stats.Equity, 5000);
  e.GetContractCost(kTradeCu);
  TradePosition p;
  std::memset(&p, 0, sizeof p);
  e.StoreTradePosition(p);
  {
    std::lock_guard<std::recursive_mutex> lock(e.Sim().TradeLock);
    SignalFill f;
    std::memset(&f, 0, sizeof f);
    // The journal entry owns this array. It comes from new[], so it has to be released with
    // delete[].
    f.Matches = new FillMatch[2]{};  // freed by the reset (ASan)
    f.MatchCount = 2;
    e.Sim().Journal.push_back(f);
    e.Sim().RunOrderCounter = 5;
    e.Sim().Stats.FeeSum = 3;
    e.Sim().Periods[0].push_back(PeriodRecord{});
  }
  e.ResetSimulatedAccount();
  EXPECT_TRUE(e.Sim().Positions.empty());
  EXPECT_FALSE(e.Sim().Changed.load());
  EXPECT_TRUE(e.Sim().Journal.empty());
  EXPECT_EQ(e.Sim().RunOrderCounter, 0u);
  EXPECT_EQ(e.Sim().Stats.FeeSum, 0);
  // Peak and lowest equity also begin at the balance. A lowest value left at 0 could never be
  // undercut by a positive equity.
  for (double v : {e.Sim().Stats.PeakEquity, e.Sim().Stats.LowestEquity, e.Sim().Stats.InitialFunds,
                   e.Sim().Stats.Equity, e.Sim().Stats.Available, e.Sim().Stats.EquityAtLastTrip})
    EXPECT_EQ(v, 5000);
  // The contract costs outlive the reset, so fees read or set earlier still apply to the next run.
  EXPECT_EQ(e.Sim().Costs.size(), 1u);
  EXPECT_EQ(e.Sim().Periods[0].size(), 1u);
}

TEST(TradeSessions, SessionPointsOnTheirCalendarDays) {
  TradeEngine b;
  // A night session 21:00 (day '0') to 02:30 (day '1'), a day session.
  ContractRecord night = Contract(kTradeAp, 1, {{210000000, '0', 23000000, '1'}, {90000000, '1', 150000000, '1'}});
  // Times are written as hours, minutes, seconds and milliseconds, so 23000000 is 02:30; a leading
  // zero would make the literal octal. Cover mode 'T' is what moves Monday's early-morning end
  // back to Saturday. The contract with mode 'N' below keeps Monday's own date for the same point.
  night.CoverMode = 'T';
  b.engine.OnContractData(night);
  ContractRecord plain = Contract(kTradeCu, 1, {{210000000, '0', 23000000, '1'}});
  plain.CoverMode = 'N';
  b.engine.OnContractData(plain);
  struct Case {
    const char* contract;
    std::uint32_t date;
    std::uint32_t session;
    int end;
    std::uint64_t want;
  } cases[] = {
      {kTradeAp, 20240108, 0, 1, 20240106023000000ULL},  // Monday: Friday night ends on Saturday
      {kTradeAp, 20240108, 0, 0, 20240105210000000ULL},  // begins on Friday
      {kTradeAp, 20240401, 0, 1, 20240330023000000ULL},  // across the month
      {kTradeAp, 20240109, 0, 1, 20240109023000000ULL},  // Tuesday: its own date
      {kTradeAp, 20240108, 1, 0, 20240108090000000ULL},  // 09:00 is not before 09:00
      {kTradeAp, 20240106, 1, 1, 20240108150000000ULL},  // a Saturday date moves to Monday
      {kTradeCu, 20240108, 0, 1, 20240108023000000ULL},  // no cover mode: Monday stays
      {kTradeAp, 20240108, 2, 0, 0},                     // beyond the stored points
      {kTradeAp, 20240108, 7, 1, 0},
      {"DCE|F|M|2405", 20240108, 0, 0, 0},  // unknown contract
      {kTradeAp, 0, 0, 0, 0},                    // no current bar
  };
  // Each session has a begin and an end point, picked by the last argument. A session past the
  // stored ones, an unknown contract and a date of 0 all give 0, so callers must treat 0 as no
  // time.
  for (const Case& c : cases)
    EXPECT_EQ(b.engine.GetTradeSessionTime(c.contract, c.date, c.session, c.end), c.want)
        << c.contract << " " << c.date << " " << c.session << " " << c.end;
  // A count above sixteen reads as sixteen.
  ContractRecord many = Contract("DCE|F|M|2405", 1, {{90000000, '1', 100000000, '1'}});
  many.SessionCount = 40;
  b.engine.OnContractData(many);
  // With two points to a session, session 8 begins at the seventeenth point, the first one past
  // the limit.
  EXPECT_EQ(b.engine.GetTradeSessionTime("DCE|F|M|2405", 20240108, 8, 0), 0u);
  EXPECT_EQ(b.engine.GetTradeSessionTime("DCE|F|M|2405", 20240108, 0, 1), 20240108100000000ULL);
}

TEST(TradeSessions, ExchangeStatesByCommodityOrExchangeWithTheExchangeClock) {
  TradeEngine b;
  CStrategy& e = b.engine;
  // The distance between the two stamps is the exchange clock's offset: +5 seconds here and -3 for
  // DCE below. Applied to 14:59:58, it gives 15:00:03 and 14:59:55.
  e.StoreExchangeState(ExchangeState("ZCE", "ZCE|F|AP", 'C', "2024-01-08 10:00:05", "2024-01-08 10:00:00"));
  e.StoreExchangeState(ExchangeState("DCE", "", 'P', "2024-01-08 10:00:00", "2024-01-08 10:00:03"));
  std::tm t{};
  // The year counts from 1900 and the month from 0, so this is June 2024. The -1 for daylight
  // saving lets mktime decide, and a local time as the source keeps the expected strings the same
  // in every time zone.
  t.tm_year = 124;
  t.tm_mon = 5;
  t.tm_mday = 3;
  t.tm_hour = 14;
  t.tm_min = 59;
  t.tm_sec = 58;
  t.tm_isdst = -1;
  const std::time_t now = std::mktime(&t);
  struct Case {
    const char* key;
    bool byExchange;
    char state;
    const char* exchangeTime;
  } cases[] = {
      {"ZCE|F|AP", false, 'C', "2024-06-03 15:00:03"},  // five seconds ahead
      {"ZCE", true, 'C', "2024-06-03 15:00:03"},        // the walk by exchange
      {"DCE", false, 'P', "2024-06-03 14:59:55"},       // stored under its exchange
      {"ZCE", false, 0, ""},                            // no commodity ZCE
      {"SHFE", true, 0, ""},
  };
  for (const Case& c : cases) {
    ExchangeStateRecord r;
    // The filler bytes show that the call writes its result even when nothing is found: the state
    // must be 0 and both times empty, not left as they were.
    std::memset(&r, 0x55, sizeof r);
    e.GetExchangeState(&r, c.key, c.byExchange, now);
    EXPECT_EQ(r.TradeState, c.state) << c.key;
    EXPECT_STREQ(r.ExchangeDateTime, c.exchangeTime) << c.key;
    if (c.state) {
      EXPECT_STREQ(r.LocalDateTime, "2024-06-03 14:59:58");
    } else {
      EXPECT_STREQ(r.LocalDateTime, "");
    }
  }
}

TEST(TradeSettings, TriggerTypesAndTradeFees) {
  TradeEngine b;
  CStrategy& e = b.engine;
  e.Config().TriggerWay = 0;
  // Phase 'C' stands for any time after initialize here; phase 'P' further down is the one in
  // which the other settings are accepted.
  e.SetRunPhase('C');
  // Type 3 is allowed after initialize, the others are not.
  EXPECT_TRUE(e.SetTriggerType(3, 1500, {}));
  EXPECT_EQ(e.TimeInterVal(), 1500);
  EXPECT_EQ(e.TriggerWay(), kTriggerPeriod);
  for (int bad : {0, 150, -100}) {
    EXPECT_FALSE(e.SetTriggerType(3, bad, {})) << bad;
    EXPECT_EQ(b.api.RaisedText(),
              "The specified time interval must be an interger multiple of 100 and greater than 0 when the trigger "
              "type is 3!");
  }
  // The refused intervals left the earlier 1500 in place.
  EXPECT_EQ(e.TimeInterVal(), 1500);
  EXPECT_FALSE(e.SetTriggerType(1, 0, {}));
  EXPECT_EQ(b.api.RaisedText(),
            "Please call SetTriggerType in the initialization function initialize,The call here will not take effect!");
  EXPECT_FALSE(e.SetTradeFee(kTradeCu, 'A', 1, 2));
  EXPECT_EQ(b.api.RaisedText(),
            "Please call SetTradeFee in the initialization function initialize,The call here will not take effect!");

  e.SetRunPhase('P');
  struct Flags {
    int type;
    std::uint32_t bits;
  } flags[] = {{1, 0x2}, {2, 0x84}, {5, 0x1}, {6, 0x100}, {7, 0x200}, {8, 0x400}};
  for (const Flags& f : flags) {
    // Both the configured and the active triggers go back to 0x20 in each round, so bits of an
    // earlier type cannot hide a missing one. Type 2 sets two bits at once: 0x20 | 0x84 = 0xA4.
    e.Config().TriggerWay = 0x20;
    e.SetTriggers(0x20, 0, nullptr, 0);
    EXPECT_TRUE(e.SetTriggerType(f.type, 0, {}));
    EXPECT_EQ(e.TriggerWay(), 0x20 | f.bits) << f.type;
  }
  EXPECT_TRUE(e.SetTriggerType(4, 0, {93000, 140000}));
  EXPECT_EQ(e.TimeCount(), 2u);
  EXPECT_EQ(e.TimeValue(1), 140000u);
  EXPECT_TRUE(e.TriggerWay() & kTriggerSetTimes);
  std::vector<std::uint32_t> twelve;
  for (std::uint32_t i = 0; i < 12; ++i) twelve.push_back(90000 + i);
  EXPECT_TRUE(e.SetTriggerType(4, 0, twelve));
  // Of the twelve times the first ten are kept and the call still succeeds, so a caller is not
  // told about the two that were dropped.
  EXPECT_EQ(e.TimeCount(), 10u);
  EXPECT_EQ(e.TimeValue(9), 90009u);
  EXPECT_FALSE(e.SetTriggerType(4, 0, {}));
  EXPECT_EQ(b.api.RaisedText(), "The specified time must be saved in a list when the trigger type is 4!");
  EXPECT_EQ(e.TimeCount(), 10u);
  const std::uint32_t before = e.TriggerWay();
  // An unknown type is accepted without effect: the call returns true and no trigger bit changes.
  EXPECT_TRUE(e.SetTriggerType(9, 0, {}));
  EXPECT_EQ(e.TriggerWay(), before);

  // Fees by kind; the value as given.
  b.Known(kTradeCu);
  struct Fee {
    char kind;
    double open, cover, today;
  } fees[] = {{'O', 0.5, 1, 0}, {'C', 0.5, 0.5, 0}, {'T', 0.5, 0.5, 0.5}, {'X', 0.5, 0.5, 0.5}};
  e.Config().OpenFeeMode = 1;
  e.Config().OpenFeeValue = 1;
  e.Config().CoverFeeMode = 1;
  e.Config().CoverFeeValue = 1;
  for (const Fee& f : fees) {
    EXPECT_TRUE(e.SetTradeFee(kTradeCu, f.kind, 2, 0.5));
    ContractCost k = e.GetContractCost(kTradeCu);
    EXPECT_EQ(k.OpenFeeValue, f.open) << f.kind;
    EXPECT_EQ(k.CoverFeeValue, f.cover) << f.kind;
    EXPECT_EQ(k.CoverTodayFeeValue, f.today) << f.kind;
  }
  // Kind 'A' sets all the fees together, so the mode 2 given by the rounds above is replaced by 1
  // throughout.
  EXPECT_TRUE(e.SetTradeFee(kTradeCu, 'A', 1, 4));
  ContractCost k = e.GetContractCost(kTradeCu);
  EXPECT_EQ(k.OpenFeeMode, 1);
  EXPECT_EQ(k.CoverTodayFeeMode, 1);
  EXPECT_EQ(k.CoverFeeValue, 4);
}

}  // namespace
}  // namespace korvane::strategyhost
