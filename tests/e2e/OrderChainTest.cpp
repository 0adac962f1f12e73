// Orders through the whole chain, with no fake in the path: the probe's
// InsertOrder in ClientLink -> ServiceHost -> NativeGateway -> CtpV6Gateway
// -> simfront's book, and the order's states, its fill, positions and funds
// back to the probe. Built a second time with KORVANE_ORDERS_THROUGH_XONE,
// the same cases log in through the shipped X-One site (XOneGateway and
// simfront's X-One front) and expect the same records, X-One's texts aside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Chain.h"

namespace {

// The site, the broker's tag on its texts, the order in which a login's
// states follow each other, and whether the day's returns a new session
// gets again come before its ready state (X-One keeps them until the
// initialisation ends and hands them over before ready) or after it.
#ifdef KORVANE_ORDERS_THROUGH_XONE
constexpr const char* kSite = "SimFrontXOne";
constexpr const char* kBrokerTag = "XOne:";
constexpr const char* kStateOrder = "012346578";
constexpr bool kReturnsBeforeReady = true;
#define OrdersSuite XOneOrders
#else
constexpr const char* kSite = "SimFront";
constexpr const char* kBrokerTag = "CTP:";
constexpr const char* kStateOrder = "012345678";
constexpr bool kReturnsBeforeReady = false;
#define OrdersSuite Orders
#endif
// A login state's place in the site's order.
std::size_t StateRank(int state) { return std::string(kStateOrder).find(static_cast<char>('0' + state)); }

using OrderChain = e2e::Chain;
using e2e::Field;

// copper in the fixed list: 5 tonnes a lot, tick 10, margin 10 % of the
// price, fee 0.005 % of the value; its book's best ask stands one tick
// above the walk's price, 68000 until the first tick.
constexpr double kCopperLot = 5, kCopperMargin = 0.10, kCopperFeeRate = 0.00005;
constexpr double kCopperAsk = 68010;

double Number(const std::string& line, const std::string& key) { return std::atof(Field(line, key).c_str()); }

// The probe's rows of one order id (pushes and answers), in arrival order.
std::vector<std::string> OrderRows(const std::vector<std::string>& lines, const std::string& id) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    if (Field(line, "id") == id) rows.push_back(line);
  }
  return rows;
}

class OrdersSuite : public OrderChain {
 protected:
  void SetUp() override {
    OrderChain::SetUp();
    if (HasFatalFailure()) return;
    // One login serves every test of the installation.
    if (sign.empty()) sign = TradeLogin("10001", "sim123456", kSite);
    ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  }
  static void TearDownTestSuite() {
    sign.clear();
    OrderChain::TearDownTestSuite();
  }
  // Sends one order line and returns its hub order id from the insert
  // answer (0x3033), which carries the request's sequence.
  std::string Insert(const std::string& order) {
    return InsertFor("10001", sign, order);
  }
  // Waits for a push of order `id` in `state` (with `matched` lots filled,
  // when not negative: the order's return and its fill's may come in either
  // order); the row, empty when none came.
  std::string WaitState(const std::string& id, char state, std::size_t since, int matched = -1) {
    const std::string prefix = "lk orderrow push id " + id + " state " + std::string(1, state) + " ";
    for (std::size_t from = since; inst.WaitFor(prefix, from, true, std::chrono::seconds(30));) {
      for (const std::string& row : Lines(prefix, from)) {
        if (matched < 0 || Field(row, "matched") == std::to_string(matched)) return row;
      }
      from = inst.Seen().size();
    }
    return {};
  }
  // Queries the four lists and returns the rows of their answers (each list
  // waited for to its last frame). Other plug-ins ask too (the click-order
  // panel for funds at each login, the grid order view for orders): only
  // the rows of the probe's own answers are kept. ClientLink gives the
  // funds query no request id: its answer is the first to end whose id
  // comes after the positions query's, sent just before it on the probe's
  // thread.
  std::vector<std::string> Query() {
    const std::size_t since = inst.Seen().size();
    EXPECT_EQ(Ask("lk tquery 10001 " + sign, "lk tquery"), "lk tquery 0 0 0 0");
    const std::string ids = inst.Line("lk queryids ");
    std::vector<std::string> rows;
    std::string fundsSeq;
    for (const char* what : {"orders", "fills", "positions", "funds"}) {
      const std::string last = std::string("lk answer ") + what + " ";
      const std::string own = Field(ids, what);
      const unsigned long after = std::strtoul(Field(ids, "positions").c_str(), nullptr, 10);
      std::string done;
      for (std::size_t from = since; done.empty();) {
        if (!inst.WaitFor(last, from, true)) break;
        for (const std::string& line : Lines(last, from)) {
          if (!done.empty() || line.substr(line.size() - 7) != " last 1") continue;
          const std::string seq = Field(line, "seq");
          if (own.empty() ? std::strtoul(seq.c_str(), nullptr, 10) > after : seq == own) done = seq;
        }
        from = inst.Seen().size();
      }
      EXPECT_FALSE(done.empty()) << what << " " << ids << "\n" << Recent();
      if (own.empty()) fundsSeq = done;
    }
    // A frame's rows come just before its count line, all answers on
    // ClientLink's one receiving thread: the rows of each kind wait for
    // the count line that says whose answer they are.
    const std::map<std::string, std::string> kinds = {
        {"orderrow", "orders"}, {"fillrow", "fills"}, {"positionrow", "positions"}, {"fundsrow", "funds"}};
    std::map<std::string, std::vector<std::string>> pending;
    for (const std::string& line : Lines("lk ", since)) {
      std::istringstream in(line);
      std::string lk, word, kind;
      in >> lk >> word >> kind;
      if (word == "answer") {
        const std::string own = kind == "funds" ? fundsSeq : Field(ids, kind);
        if (!own.empty() && Field(line, "seq") == own)
          rows.insert(rows.end(), pending[kind].begin(), pending[kind].end());
        pending[kind].clear();
      } else if (kinds.count(word) != 0 && kind == "answer") {
        pending[kinds.at(word)].push_back(line);
      }
    }
    return rows;
  }
  static std::vector<std::string> Only(const std::vector<std::string>& rows, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& row : rows) {
      if (row.rfind(prefix, 0) == 0) out.push_back(row);
    }
    return out;
  }
  static inline std::string sign;
};

// A market buy of one copper lot fills at the best ask: the insert answer
// gives the hub's order id, the order's pushes end filled, the fill names
// its order's exchange number, and funds move by exactly simfront's margin
// and fee on the fill's value.
TEST_F(OrdersSuite, AnOrderThatCanFillComesBackWithItsStatesItsFillAndTheFunds) {
  // ClientLink gives the funds query no request id: the answer taken as the
  // probe's may be another plug-in's (the click-order panel asks at each
  // login) that ended before the account's funds were in, with no row: ask
  // again then.
  std::vector<std::string> before, fundsBefore;
  for (int attempt = 0; attempt < 5 && fundsBefore.size() != 1; ++attempt) {
    before = Query();
    fundsBefore = Only(before, "lk fundsrow answer CNY ");
  }
  ASSERT_EQ(fundsBefore.size(), 1u) << Recent();
  EXPECT_EQ(Only(before, "lk fillrow ").size(), 0u);

  const std::size_t since = inst.Seen().size();
  const std::string id = Insert("SHFE|F|CU|2309 1 BO 0 1");
  ASSERT_FALSE(id.empty()) << Recent() << inst.Logs();
  EXPECT_GT(std::atoi(id.c_str()), 0);
  // The insert answer and the first push come from different threads of
  // ServiceHost: each is asserted, not their order.
  const std::string filled = WaitState(id, '6', since, 1);
  ASSERT_FALSE(filled.empty()) << Recent() << inst.Logs();
  EXPECT_EQ(Field(filled, "contract"), "SHFE|F|CU|2309");
  EXPECT_EQ(Field(filled, "matched"), "1");
  EXPECT_EQ(Number(filled, "at"), kCopperAsk);
  const std::string system = Field(filled, "sys");
  EXPECT_NE(system, "-");
  // Every push of the order up to the filled one shows a live state or the
  // filled state (the order's return may come before its fill's).
  for (const std::string& row : OrderRows(Lines("lk orderrow push ", since), id)) {
    if (row == filled) break;
    EXPECT_NE(std::string("01456").find(Field(row, "state")), std::string::npos) << row;
  }

  ASSERT_TRUE(inst.WaitFor("lk fillrow push ", since, true)) << Recent() << inst.Logs();
  const std::vector<std::string> fills = Lines("lk fillrow push ", since);
  ASSERT_EQ(fills.size(), 1u) << Recent();
  EXPECT_EQ(Field(fills[0], "ordersys"), system);
  EXPECT_EQ(Field(fills[0], "contract"), "SHFE|F|CU|2309");
  EXPECT_EQ(Field(fills[0], "qty"), "1");
  EXPECT_EQ(Number(fills[0], "price"), kCopperAsk);
  const std::string fillNo = Field(fills[0], "no");
  EXPECT_NE(fillNo, "-");

  // simfront's funds after the fill reach the client as a push.
  const double fee = kCopperAsk * kCopperLot * kCopperFeeRate;
  const double margin = kCopperAsk * kCopperLot * kCopperMargin;
  const double depositBefore = Number(fundsBefore[0], "deposit");
  bool charged = false;
  for (std::size_t from = since; !charged && inst.WaitFor("lk fundsrow push CNY ", from, true);) {
    for (const std::string& row : Lines("lk fundsrow push CNY ", from)) {
      charged = charged || (Number(row, "fee") == fee && Number(row, "deposit") == depositBefore + margin);
    }
    from = inst.Seen().size();
  }
  EXPECT_TRUE(charged) << "fee " << fee << " deposit " << depositBefore + margin << "\n" << Recent();

  // The next queries show exactly the fill.
  std::vector<std::string> after;
  for (int attempt = 0; attempt < 5; ++attempt) {
    after = Query();
    if (Only(after, "lk fundsrow answer CNY ").size() == 1) break;
  }
  const std::vector<std::string> orders = OrderRows(Only(after, "lk orderrow answer "), id);
  ASSERT_EQ(orders.size(), 1u) << Recent();
  EXPECT_EQ(Field(orders[0], "state"), "6");
  EXPECT_EQ(Field(orders[0], "sys"), system);
  const std::vector<std::string> fillRows = Only(after, "lk fillrow answer ");
  ASSERT_EQ(fillRows.size(), 1u) << Recent();
  EXPECT_EQ(Field(fillRows[0], "no"), fillNo);
  EXPECT_EQ(Field(fillRows[0], "qty"), "1");
  const std::vector<std::string> funds = Only(after, "lk fundsrow answer CNY ");
  ASSERT_EQ(funds.size(), 1u) << Recent();
  EXPECT_DOUBLE_EQ(Number(funds[0], "fee"), fee);
  EXPECT_DOUBLE_EQ(Number(funds[0], "deposit"), depositBefore + margin);

  // TradeLedger's order and fill tables show them through ClientLink's
  // table slots (its update thread applies the hub's events on its own:
  // each query is answered, so the test asks until the rows are there).
  EXPECT_EQ(Ask("lk topen 0 orders", "lk topen"), "lk topen 0");
  EXPECT_EQ(Ask("lk topen 2 fills", "lk topen"), "lk topen 0");
  auto tableRow = [&](const std::string& kind, const std::string& table, const std::string& key,
                      const std::string& value) {
    for (int round = 0; round < 100; ++round) {
      const std::size_t from = inst.Seen().size();
      if (Ask("lk tquerytable " + kind + " " + table, "lk table " + table + " ").rfind("lk table ", 0) != 0) break;
      for (const std::string& row : Lines("lk tablerow " + table + " ", from)) {
        if (Field(row, key) == value) return row;
      }
    }
    return std::string();
  };
  const std::string orderRow = tableRow("0", "orders", "id", id);
  ASSERT_FALSE(orderRow.empty()) << Recent() << inst.Logs();
  EXPECT_EQ(Field(orderRow, "contract"), "SHFE|F|CU|2309");
  EXPECT_EQ(Field(orderRow, "sys"), system);
  const std::string fillRow = tableRow("2", "fills", "no", fillNo);
  ASSERT_FALSE(fillRow.empty()) << Recent() << inst.Logs();
  EXPECT_EQ(Field(fillRow, "qty"), "1");
  EXPECT_EQ(Number(fillRow, "price"), kCopperAsk);
}

// The broker's text of an order row: what follows its error code.
std::string ErrorText(const std::string& row) {
  const std::size_t at = row.find(" error ");
  if (at == std::string::npos) return {};
  const std::size_t text = row.find(' ', at + 7);
  return text == std::string::npos ? std::string() : row.substr(text + 1);
}

bool Live(const std::string& row) { return std::string("0145").find(Field(row, "state")) != std::string::npos; }

TEST_F(OrdersSuite, RestingOrdersAreCancelledOrModifiedAndAnUnknownContractIsRefused) {
  // A buy at the day's lower limit, far below the market, rests, then is cancelled with nothing filled.
  std::size_t since = inst.Seen().size();
  const std::string resting = Insert("SHFE|F|CU|2309 2 BO 61200 1");
  ASSERT_FALSE(resting.empty()) << Recent();
  ASSERT_FALSE(WaitState(resting, '4', since).empty()) << Recent() << inst.Logs();
  since = inst.Seen().size();
  EXPECT_EQ(Ask("lk cancel " + resting, "lk cancel"), "lk cancel 0");
  const std::string cancelled = WaitState(resting, '9', since);
  ASSERT_FALSE(cancelled.empty()) << Recent() << inst.Logs();
  EXPECT_EQ(Field(cancelled, "matched"), "0");

  // A modify of a resting order to a new price leaves one live order, at
  // the new price.
  since = inst.Seen().size();
  const std::string modified = Insert("SHFE|F|CU|2309 2 BO 61200 2");
  ASSERT_FALSE(WaitState(modified, '4', since).empty()) << Recent();
  since = inst.Seen().size();
  const std::string sent =
      Ask("lk modify " + modified + " 10001 " + sign + " SHFE|F|CU|2309 2 BO 61300 2", "lk modify ");
  EXPECT_EQ(sent.rfind("lk modify 0 ", 0), 0u) << sent;
  bool moved = false;
  for (std::size_t from = since; !moved && inst.WaitFor("lk orderrow push ", from, true);) {
    for (const std::string& row : Lines("lk orderrow push ", from))
      moved = moved || (Field(row, "state") == "4" && Number(row, "price") == 61300);
    from = inst.Seen().size();
  }
  ASSERT_TRUE(moved) << Recent() << inst.Logs();
  std::vector<std::string> live;
  for (const std::string& row : Only(Query(), "lk orderrow answer ")) {
    if (Live(row)) live.push_back(row);
  }
  ASSERT_EQ(live.size(), 1u) << Recent();
  EXPECT_EQ(Number(live[0], "price"), 61300);
  EXPECT_EQ(Field(live[0], "qty"), "2");
  EXPECT_EQ(Field(live[0], "matched"), "0");

  // A modify without an offset ('N') changes the live order at the broker
  // in place: the same order, at the new price, still the only live one.
  const std::string kept = Field(live[0], "id");
  since = inst.Seen().size();
  const std::string inPlace =
      Ask("lk modify " + kept + " 10001 " + sign + " SHFE|F|CU|2309 2 BN 61400 2", "lk modify ");
  EXPECT_EQ(inPlace.rfind("lk modify 0 ", 0), 0u) << inPlace;
  moved = false;
  for (std::size_t from = since; !moved && inst.WaitFor("lk orderrow push id " + kept + " ", from, true);) {
    for (const std::string& row : Lines("lk orderrow push id " + kept + " ", from))
      moved = moved || Number(row, "price") == 61400;
    from = inst.Seen().size();
  }
  ASSERT_TRUE(moved) << Recent() << inst.Logs();
  live.clear();
  for (const std::string& row : Only(Query(), "lk orderrow answer ")) {
    if (Live(row)) live.push_back(row);
  }
  ASSERT_EQ(live.size(), 1u) << Recent();
  EXPECT_EQ(Field(live[0], "id"), kept);
  EXPECT_EQ(Number(live[0], "price"), 61400);

  // A contract simfront does not list: refused, with the broker's code and
  // text ("CTP:找不到合约", through X-One "XOne:找不到合约") on the order.
  since = inst.Seen().size();
  const std::string unknown = Insert("SHFE|F|CU|2399 2 BO 61200 1");
  ASSERT_FALSE(unknown.empty()) << Recent();
  const std::string refused = WaitState(unknown, 'B', since);
  ASSERT_FALSE(refused.empty()) << Recent() << inst.Logs();
  EXPECT_EQ(Field(refused, "error"), "16");
  EXPECT_EQ(ErrorText(refused), std::string(kBrokerTag) + "\xE6\x89\xBE\xE4\xB8\x8D\xE5\x88\xB0\xE5\x90\x88\xE7\xBA\xA6")
      << refused;
  EXPECT_EQ(Field(refused, "sys"), "-");
}

// An order row's broker keys: exchange number, state, quantities.
std::string OrderKey(const std::string& row) {
  return Field(row, "id") + " " + Field(row, "sys") + " " + Field(row, "state") + " " + Field(row, "qty") + " " +
         Field(row, "matched");
}
std::string FillKey(const std::string& row) {
  return Field(row, "no") + " " + Field(row, "sys") + " " + Field(row, "ordersys") + " " + Field(row, "qty") + " " +
         Field(row, "price");
}

// simfront closes the gateway's session: the client hears state 10 with
// error 2; TradeReopen logs in again through the login states to 8, and
// the day's returns the new session gets again neither lose nor double an
// order or a fill.
TEST_F(OrdersSuite, ADroppedSessionIsReportedAndTradeReopenBringsItBackWithNothingLostOrDoubled) {
  std::size_t since = inst.Seen().size();
  const std::string filled = Insert("SHFE|F|CU|2309 1 BO 0 1");
  const std::string filledRow = WaitState(filled, '6', since, 1);
  ASSERT_FALSE(filledRow.empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(inst.WaitFor("lk fillrow push ", since, true)) << Recent();
  since = inst.Seen().size();
  const std::string resting = Insert("SHFE|F|CU|2309 2 SO 70000 3");
  ASSERT_FALSE(WaitState(resting, '4', since).empty()) << Recent() << inst.Logs();
  const std::vector<std::string> before = Query();

  since = inst.Seen().size();
  ASSERT_EQ(inst.Control("drop 10001"), "OK dropped 1");
  const std::string dropped = "lk loginstate 10001 " + sign + " 10 ";
  ASSERT_TRUE(inst.WaitFor(dropped, since, true)) << Recent() << inst.Logs();
  EXPECT_EQ(Field(Lines(dropped, since).front(), "error"), "2") << Lines(dropped, since).front();
  EXPECT_EQ(Field(Lines(dropped, since).front(), "ready"), "0");

  since = inst.Seen().size();
  EXPECT_EQ(Ask("lk reopen 10001 " + sign, "lk reopen"), "lk reopen 0");
  std::vector<int> states;
  for (std::size_t from = since; (states.empty() || states.back() != 8) &&
                                 inst.WaitFor("lk loginstate 10001 " + sign + " ", from, true);) {
    for (const std::string& line : Lines("lk loginstate 10001 " + sign + " ", from)) {
      std::istringstream in(line.substr(std::string("lk loginstate 10001 ").size() + sign.size()));
      int state = -1;
      in >> state;
      // State 9 is the cloud session's notice (the shipped site is of type
      // 'c'): the main session's drop ends it too; it is no login step.
      if (state != 9) states.push_back(state);
    }
    from = inst.Seen().size();
  }
  ASSERT_FALSE(states.empty()) << Recent();
  EXPECT_EQ(states.back(), 8) << Recent();
  EXPECT_EQ(states.front(), 0) << Recent();
  // The login answer (2) before the init steps, and the steps never back.
  for (std::size_t i = 1; i < states.size(); ++i)
    EXPECT_LT(StateRank(states[i - 1]), StateRank(states[i])) << states[i - 1] << " " << states[i] << Recent();
  if (kReturnsBeforeReady) {
    // X-One's steps (statuses 11, 7, 19, 21, 26) as login states.
    std::vector<int> steps;
    for (int state : states)
      if (state > 2) steps.push_back(state);
    EXPECT_EQ(steps, (std::vector<int>{3, 4, 6, 5, 8})) << Recent();
  }

  // The day's returns come again (after the ready state, or through X-One
  // before it); once the last order's return is back, the lists equal
  // those before by broker keys.
  if (!kReturnsBeforeReady) ASSERT_FALSE(WaitState(resting, '4', since).empty()) << Recent() << inst.Logs();
  const std::vector<std::string> after = Query();
  std::multiset<std::string> ordersBefore, ordersAfter, fillsBefore, fillsAfter;
  for (const std::string& row : Only(before, "lk orderrow answer ")) ordersBefore.insert(OrderKey(row));
  for (const std::string& row : Only(after, "lk orderrow answer ")) ordersAfter.insert(OrderKey(row));
  for (const std::string& row : Only(before, "lk fillrow answer ")) fillsBefore.insert(FillKey(row));
  for (const std::string& row : Only(after, "lk fillrow answer ")) fillsAfter.insert(FillKey(row));
  EXPECT_EQ(ordersAfter, ordersBefore) << Recent();
  EXPECT_EQ(fillsAfter, fillsBefore) << Recent();
  std::size_t ofTheOrder = 0;
  for (const std::string& row : Only(after, "lk fillrow answer ")) ofTheOrder += Field(row, "ordersys") == Field(filledRow, "sys");
  EXPECT_EQ(ofTheOrder, 1u) << Recent();
  // Fills the new session hears again reach the client under their known
  // keys (the client keeps one row per key): none is new.
  for (const std::string& row : Lines("lk fillrow push ", since))
    EXPECT_EQ(fillsBefore.count(FillKey(row)), 1u) << row;
}

// Position totals by contract and side: "contract direct" -> lots.
std::map<std::string, int> Positions(const std::vector<std::string>& rows) {
  std::map<std::string, int> out;
  for (const std::string& row : rows) {
    if (row.rfind("lk positionrow answer ", 0) != 0) continue;
    std::istringstream in(row.substr(row.find(" contract ") + 10));
    std::string contract, direct;
    in >> contract >> direct;
    out[contract + " " + direct] += std::atoi(Field(row, "qty").c_str());
  }
  return out;
}

// simfront's account 10001 holds earlier days' positions (copper long 2,
// soybean meal short 5); a filled copper buy adds one lot to the long total
// and changes nothing else.
TEST_F(OrdersSuite, APositionsQueryShowsTheEarlierPositionsAndExactlyTheFill) {
  const std::map<std::string, int> before = Positions(Query());
  ASSERT_FALSE(before.empty()) << "simfront holds two positions of 10001\n" << Recent();
  ASSERT_EQ(before.count("SHFE|F|CU|2309 B"), 1u) << Recent();
  ASSERT_EQ(before.count("DCE|F|M|2309 S"), 1u) << Recent();
  EXPECT_EQ(before.at("SHFE|F|CU|2309 B"), 2);
  EXPECT_EQ(before.at("DCE|F|M|2309 S"), 5);
  const std::size_t since = inst.Seen().size();
  const std::string id = Insert("SHFE|F|CU|2309 1 BO 0 1");
  ASSERT_FALSE(WaitState(id, '6', since, 1).empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(inst.WaitFor("lk fillrow push ", since, true)) << Recent();
  std::map<std::string, int> expected = before;
  expected["SHFE|F|CU|2309 B"] += 1;
  // The positions the fill asks the broker for may come a moment later.
  std::map<std::string, int> after;
  for (int round = 0; round < 20 && after != expected; ++round) {
    if (round > 0) inst.Until("lk positionrow push ", std::chrono::seconds(1));
    after = Positions(Query());
  }
  EXPECT_EQ(after, expected) << Recent();
}

// simfront, ServiceHost and the client restart on the same trading day:
// the new session gets the day's returns again, and the orders, fills and
// positions equal those before by broker keys (the new ServiceHost's hub
// numbers its orders afresh, so hub ids are left out).
TEST_F(OrdersSuite, AfterARestartOfEveryProcessTheDaysOrdersFillsAndPositionsComeBack) {
  std::size_t since = inst.Seen().size();
  const std::string filled = Insert("SHFE|F|CU|2309 1 BO 0 1");
  ASSERT_FALSE(WaitState(filled, '6', since, 1).empty()) << Recent() << inst.Logs();
  since = inst.Seen().size();
  const std::string resting = Insert("SHFE|F|CU|2309 2 BO 61200 2");
  ASSERT_FALSE(WaitState(resting, '4', since).empty()) << Recent() << inst.Logs();
  since = inst.Seen().size();
  const std::string cancelled = Insert("SHFE|F|CU|2309 2 BO 61210 1");
  ASSERT_FALSE(WaitState(cancelled, '4', since).empty()) << Recent();
  EXPECT_EQ(Ask("lk cancel " + cancelled, "lk cancel"), "lk cancel 0");
  ASSERT_FALSE(WaitState(cancelled, '9', since).empty()) << Recent();
  const std::vector<std::string> before = Query();

  // Broker keys: exchange numbers, states and quantities; fills by number.
  auto orderKeys = [](const std::vector<std::string>& rows) {
    std::multiset<std::string> keys;
    for (const std::string& row : Only(rows, "lk orderrow answer "))
      keys.insert(Field(row, "sys") + " " + Field(row, "state") + " " + Field(row, "qty") + " " +
                  Field(row, "matched") + " " + Field(row, "price"));
    return keys;
  };
  auto fillKeys = [](const std::vector<std::string>& rows) {
    std::multiset<std::string> keys;
    for (const std::string& row : Only(rows, "lk fillrow answer ")) keys.insert(FillKey(row));
    return keys;
  };

  since = inst.Seen().size();
  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why << inst.Logs();
  ASSERT_TRUE(inst.WaitFor("lk state 10", since)) << Recent() << inst.Logs();
  sign = TradeLogin("10001", "sim123456", kSite);
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  // The day's returns come after the ready state (through X-One before
  // it); the last order's return (the cancel) ends them.
  bool back = kReturnsBeforeReady;
  for (std::size_t from = since; !back && inst.WaitFor("lk orderrow push ", from, true);) {
    for (const std::string& row : Lines("lk orderrow push ", from))
      back = back || (Field(row, "state") == "9" && Number(row, "price") == 61210);
    from = inst.Seen().size();
  }
  ASSERT_TRUE(back) << Recent() << inst.Logs();
  const std::vector<std::string> after = Query();
  EXPECT_EQ(orderKeys(after), orderKeys(before)) << Recent();
  EXPECT_EQ(fillKeys(after), fillKeys(before)) << Recent();
  EXPECT_EQ(Positions(after), Positions(before)) << Recent();
  EXPECT_FALSE(fillKeys(after).empty());
}


#ifdef KORVANE_ORDERS_THROUGH_XONE
// The account services through ClientLink: a transfer in of 1,000 reaches
// the client as its records and moves the funds' available money by the
// amount; the day's bill arrives as asked.
TEST_F(OrdersSuite, ATransferInMovesTheFundsAndTheDaysBillArrives) {
  std::vector<std::string> before;
  for (int attempt = 0; attempt < 5 && Only(before, "lk fundsrow answer CNY ").size() != 1; ++attempt) before = Query();
  const std::vector<std::string> funds = Only(before, "lk fundsrow answer CNY ");
  ASSERT_EQ(funds.size(), 1u) << Recent();
  const double available = Number(funds[0], "available");

  std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("lk transfer 10001 " + sign + " 1 I 1000 sim123456 sim123456", "lk transfer "), "lk transfer 0");
  ASSERT_TRUE(inst.WaitFor("lk transferrow state S ", since, true)) << Recent() << inst.Logs();
  const std::string done = Lines("lk transferrow state S ", since).front();
  EXPECT_EQ(Field(done, "source"), "F");
  EXPECT_EQ(Field(done, "direct"), "I");
  EXPECT_EQ(Number(done, "amount"), 1000);
  bool moved = false;
  for (std::size_t from = since; !moved && inst.WaitFor("lk fundsrow push CNY ", from, true);) {
    for (const std::string& row : Lines("lk fundsrow push CNY ", from))
      moved = moved || Number(row, "available") == available + 1000;
    from = inst.Seen().size();
  }
  EXPECT_TRUE(moved) << "available " << available + 1000 << "\n" << Recent();

  since = inst.Seen().size();
  EXPECT_EQ(Ask("lk bill 10001 " + sign + " 2023-06-01 D", "lk bill "), "lk bill 0");
  ASSERT_TRUE(inst.WaitFor("lk billrow user 10001 date 2023-06-01 kind D ", since, true)) << Recent() << inst.Logs();
  EXPECT_GT(Number(Lines("lk billrow user 10001 ", since).front(), "length"), 0);
}
#endif

#ifdef KORVANE_ORDERS_THROUGH_XONE
// One simfront book behind both fronts: 10002 logged in through the CTP
// firm site rests a sell between the book's best bid and ask, and 10001's
// buy at that price through the X-One site trades against it; both fill.
class XOneAndCtpAccounts : public OrderChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&e2e::UseFirmSite); }
  // The first push of that order in that state from `since` on.
  std::string WaitFor(const std::string& id, char state, std::size_t since) {
    const std::string prefix = "lk orderrow push id " + id + " state " + std::string(1, state) + " ";
    if (!inst.WaitFor(prefix, since, true, std::chrono::seconds(30))) return {};
    return Lines(prefix, since).front();
  }
};

TEST_F(XOneAndCtpAccounts, AnXOneBuyTradesAgainstACtpSessionsRestingSell) {
  const std::string sign = TradeLogin("10001", "sim123456", kSite);
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  // Each gateway's login has a sign of its own.
  const std::string ctpSign = TradeLogin("10002", "sim123456", "SimFrontFirm");
  ASSERT_FALSE(ctpSign.empty()) << Recent() << inst.Logs();
  EXPECT_NE(ctpSign, sign);
  std::size_t since = inst.Seen().size();
  const std::string sell = InsertFor("10002", ctpSign, "SHFE|F|CU|2309 2 SO 68000 1");
  ASSERT_FALSE(sell.empty()) << Recent();
  ASSERT_FALSE(WaitFor(sell, '4', since).empty()) << Recent() << inst.Logs();
  since = inst.Seen().size();
  const std::string buy = InsertFor("10001", sign, "SHFE|F|CU|2309 2 BO 68000 1");
  ASSERT_FALSE(buy.empty()) << Recent();
  ASSERT_FALSE(WaitFor(buy, '6', since).empty()) << Recent() << inst.Logs();
  ASSERT_FALSE(WaitFor(sell, '6', since).empty()) << Recent() << inst.Logs();
  // Both sides' fills, at the resting sell's price.
  std::vector<std::string> fills;
  for (std::size_t from = since; fills.size() < 2 && inst.WaitFor("lk fillrow push ", from, true);) {
    fills = Lines("lk fillrow push ", since);
    from = inst.Seen().size();
  }
  ASSERT_EQ(fills.size(), 2u) << Recent();
  for (const std::string& fill : fills) {
    EXPECT_EQ(Number(fill, "price"), 68000) << fill;
    EXPECT_EQ(Field(fill, "qty"), "1") << fill;
  }
}
#endif

}  // namespace
