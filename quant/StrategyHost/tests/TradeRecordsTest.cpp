// QuantLink's trade records in the test host process: the accounts'
// connection records before the start, the stores behind the look-ups, the
// order, fill, position, exchange-state and connection events, a queued
// event outliving the purge of its account, the switch of the first
// account, the strategy position rows and the optimisation range.
#include <gtest/gtest.h>

#include "StrategyHostRig.h"
#include "TradeRecords.h"

namespace korvane::strategyhost {
namespace {

using testing::ConfigOf;
using testing::Contract;
using testing::EngineRig;
using testing::ExchangeState;
using testing::Fill;
using testing::HostRig;
using testing::Money;
using testing::Order;
using testing::Position;
using testing::ServerState;
using testing::TraceLines;

// Milliseconds. The polling helpers return as soon as their condition holds, so the full length is
// spent just when a test is about to fail.
constexpr int kTradeWait = 30000;
// The one contract the account configuration subscribes to; the other two are merely made known by
// StartWithAccount.
constexpr const char* kRecCu = "SHFE|F|CU|2309";
constexpr const char* kRecAl = "SHFE|F|AL|2309";
constexpr const char* kRecAp = "ZCE|F|AP|605";

// Sends all records in one frame: the element size goes out as the field size and the vector's
// size as the field count. T must be a plain record, since its memory is sent as it lies, and the
// count must fit 16 bits.
template <class T>
bool SendTradeRecords(HostRig& rig, std::uint16_t id, const std::vector<T>& records, std::uint8_t chain = 0) {
  return rig.ql.SendMessage(id, records.data(), records.size() * sizeof(T), sizeof(T),
                            static_cast<std::uint16_t>(records.size()), 0, chain);
}

// A strategy of one snapshot contract and account A001.
StrategyConfig TradeAccountConfig(std::uint32_t triggerWay) {
  // No bar series at all, so ContCount is 0 and the contract enters through the snapshot list
  // below.
  StrategyConfig c = ConfigOf({}, triggerWay);
  c.SubContCount = 1;
  std::strcpy(c.SubContNo[0], kRecCu);
  // Must be the account whose 'T' record StartWithAccount holds back and then sends, because the
  // start waits for that account's connection.
  std::strcpy(c.UserNo[0], "A001");
  std::strcpy(c.Sign[0], "S1");
  return c;
}

// The last result line of an operation in the trace.
std::string LastResult(const std::string& trace, const std::string& op) {
  // The 4 is the length of " -> ": for HeldRecords the cut is at 11 + 4 = 15, which leaves "0" of
  // "HeldRecords -> 0". An operation that never ran gives "(none)", distinct from the "none" a
  // look-up prints when it finds nothing, so the two can't be confused in an expectation.
  auto lines = TraceLines(trace, op + " -> ");
  return lines.empty() ? "(none)" : lines.back().substr(op.size() + 4);
}

// Starts after the account's trade connection record; the history-over
// record has been answered.
void StartWithAccount(HostRig& rig, std::uint32_t triggerWay) {
  // Each ASSERT here leaves this helper alone; the calling test goes on to its next statement, so
  // the first failure reported is the one to read.
  ASSERT_TRUE(rig.ql.SendConfig(TradeAccountConfig(triggerWay)));
  ASSERT_TRUE(rig.ql.SendContracts({Contract(kRecCu), Contract(kRecAl), Contract(kRecAp)}));
  ASSERT_TRUE(rig.Sync());
  ASSERT_TRUE(rig.Sync());  // past a round of the readiness wait
  // The configuration and contracts have been handled by now, so the missing connection is what
  // must still hold the start back. The check has to come before the record that releases it.
  EXPECT_EQ(rig.Trace().find("OnHisOver"), std::string::npos) << "started without the account's connection";
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::ServerState, std::vector<ServerStateRecord>{ServerState('T', 1, "A001")}));
  ASSERT_TRUE(rig.ql.WaitForLine("Enter the real-time stage!", kTradeWait));
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kTradeWait, 1));
}

// Waits until the trace holds n lines starting with the prefix and every
// script event has returned.
bool WaitEvents(HostRig& rig, const std::string& prefix, std::size_t n) {
  // Polls the trace until both conditions hold in the same reading. The deadline is tested after
  // the conditions, so at least one check is made.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTradeWait);
  while (true) {
    // All counts come from this one copy. Reading the file again for each count could mix two
    // moments of a trace that is still growing.
    const std::string t = rig.Trace();
    // "OnEvent " also matches the "OnEvent -> " result lines, so each finished event adds two to
    // all and one to results. Two finished events give 4 and 2, which is equal; with the second
    // still running it is 3 and 1, and the wait goes on.
    const std::size_t all = TraceLines(t, "OnEvent ").size(), results = TraceLines(t, "OnEvent -> ").size();
    if (TraceLines(t, prefix).size() >= n && all == 2 * results) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A quote link record: its connection event runs the scenario's [N]; back
// once that has returned.
void ProbeConnection(HostRig& rig) {
  // Counted before sending, so an earlier connection event can't satisfy the wait. The strategy
  // must have kTriggerConnection set, or the record brings no event and the wait times out.
  const std::size_t probes = TraceLines(rig.Trace(), "OnEvent C N ").size();
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::ServerState, std::vector<ServerStateRecord>{ServerState('Q', 1, "")}));
  ASSERT_TRUE(WaitEvents(rig, "OnEvent C N ", probes + 1));
}

TEST(StrategyHostTrade, RecordsAreStoredByTheirKeysAndPushesBecomeEvents) {
  HostRig rig(1500);
  // The look-ups sit in [N], so each probe runs them again and the trace collects several results
  // per operation. The checks at the end therefore read the last ones.
  ASSERT_TRUE(rig.Start(std::string("[N]\n") +
                        "FirstOrderNo SHFE|F|CU|2309 -\nNextOrderNo 5 SHFE|F|CU|2309 -\nLastOrderNo SHFE|F|CU|2309 -\n"
                        "FirstQueueOrderNo SHFE|F|CU|2309 -\nNextQueueOrderNo 5 SHFE|F|CU|2309 -\n"
                        "AllQueueOrderNo - SHFE|F|CU|2309\nFindOrderById 11\nFindAccountPosition A001 ZCE|F|AP|605 B T\n"
                        "ExchangeState ZCE|F|AP 0\nExchangeState ZCE 0\nExchangeState DCE 0\nExchangeState ZCE 1\n"
                        "ConnectState Q A001\nCalcParam SHFE|F|CU|2309 -\nAccountMoney -\n"
                        "SetTradeFee - A 1 2\nSetTriggerType 3 1500\ndump\n"));
  // One bit for each kind of push sent below; the connection bit also carries the probes. The
  // answers bring no events even though their kinds are enabled here.
  StartWithAccount(rig, kTriggerTrade | kTriggerConnection | kTriggerFill | kTriggerPosition | kTriggerExchangeState);

  // Answers are stored and announced, never delivered.
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::OrderAnswer,
                          std::vector<LiveOrderRecord>{Order(5, '4', "A001", kRecCu), Order(7, '6', "A001", kRecCu),
                                                       Order(9, '2', "A001", kRecCu)}));
  // The announcement shows that the answer has been handled before the pushes start.
  ASSERT_TRUE(rig.ql.WaitForLine("Order initialization completed!", kTradeWait));

  // Pushes: an equal id, state and fill quantity is delivered once.
  struct Push {
    LiveOrderRecord order;
    const char* event;  // the 'O' line's data, or null for none
  } pushes[] = {
      {Order(11, '4', "A001", kRecAl, 'S', 'C', 2, 0, "N11"), "order=11 state=4 qty=0"},
      {Order(11, '4', "A001", kRecAl, 'S', 'C', 2, 0, "N11"), nullptr},
      {Order(11, '5', "A001", kRecAl, 'S', 'C', 2, 1, "N11"), "order=11 state=5 qty=1"},
      {Order(12, '4', "A001", kRecAl), nullptr},  // neither a request number nor an order number
  };
  // Goes 1, 1, 2, 2 over the four pushes: the repeat of order 11 and the bare order 12 add
  // nothing.
  std::size_t events = 0;
  for (const Push& p : pushes) {
    ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::OrderPush, std::vector<LiveOrderRecord>{p.order}));
    if (p.event) {
      ASSERT_TRUE(WaitEvents(rig, "OnEvent C O ", ++events));
    } else {
      // A missing event can't be waited for. The probe is sent after the push, so once its event
      // has returned, an event of the push would already stand in the trace.
      ProbeConnection(rig);
    }
    auto o = TraceLines(rig.Trace(), "OnEvent C O ");
    // An exact count, so an event delivered twice fails here too.
    ASSERT_EQ(o.size(), events);
    if (p.event) {
      EXPECT_NE(o.back().find(std::string("OnEvent C O ") + kRecAl + " "), std::string::npos) << o.back();
      EXPECT_NE(o.back().find(p.event), std::string::npos) << o.back();
    }
  }

  // The other records: answers stored, pushes delivered by their bits.
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::PositionAnswer,
                          std::vector<StrategyPositionRecord>{Position("A001", kRecAp, 'B', 3)}));
  ASSERT_TRUE(rig.ql.WaitForLine("Position initialization completed!", kTradeWait));
  // Two ways of keying: the first record is found under its commodity, the second has none and is
  // found under its exchange.
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::ExchangeStateAnswer,
                          std::vector<ExchangeStateRecord>{ExchangeState("ZCE", "ZCE|F|AP", 'C'),
                                                           ExchangeState("DCE", "", 'P')}));
  ASSERT_TRUE(rig.ql.WaitForLine("Market state initialization completed!", kTradeWait));
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::FillAnswer, std::vector<StrategyFillRecord>{Fill("M1", "A001", kRecCu)}));
  ASSERT_TRUE(rig.ql.WaitForLine("Filled initialization completed!", kTradeWait));
  StrategyCalcParamRecord calc;
  std::memset(&calc, 0, sizeof calc);
  std::strcpy(calc.UserNo, "A001");
  std::strcpy(calc.ContractNo, kRecCu);
  // Neither this record nor the funds below are waited for. They go down the same pipe ahead of
  // the pushes and the last probe, whose look-ups then find them.
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::AccountRate, std::vector<StrategyCalcParamRecord>{calc}));
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::FundData, std::vector<StrategyMoneyRecord>{Money("A001", "CNY", 8)}));
  struct Other {
    std::uint16_t id;
    std::vector<std::uint8_t> record;
    const char* line;
  };
  // Copies the record into a vector of its own, since the arguments are temporaries that are gone
  // once the table is built.
  auto bytes = [](const auto& r) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
    return std::vector<std::uint8_t>(p, p + sizeof r);
  };
  const Other others[] = {
      {StrategyMsg::FillPush, bytes(Fill("M2", "A001", kRecCu)), "OnEvent C M SHFE|F|CU|2309 - 0 0 0 data match=M2"},
      {StrategyMsg::PositionPush, bytes(Position("A001", kRecCu, 'S', 4)),
       "OnEvent C P SHFE|F|CU|2309 - 0 0 0 data qty=4"},
      {StrategyMsg::ExchangeStatePush, bytes(ExchangeState("SHFE", "", 'T')), "OnEvent C Z  - 0 0 0 data state=T"},
  };
  for (const Other& o : others) {
    ASSERT_TRUE(rig.ql.SendMessage(o.id, o.record.data(), o.record.size(), static_cast<std::uint16_t>(o.record.size()), 1));
    ASSERT_TRUE(WaitEvents(rig, o.line, 1)) << o.line;
    // WaitEvents matched a prefix, this compares the whole line: "qty=40" would pass the wait for
    // "qty=4" but not this check. It also proves that the event came once.
    EXPECT_EQ(testing::CountLines(rig.Trace(), o.line), 1) << o.line << "\n" << rig.Trace();
  }

  // Runs the look-ups once more, now that every record of the test has been sent.
  ProbeConnection(rig);
  const std::string t = rig.Trace();
  EXPECT_NE(t.find("OnEvent C N  - 0 0 0 data server=Q event=1 user="), std::string::npos);
  EXPECT_EQ(LastResult(t, "FirstOrderNo"), "5");
  EXPECT_EQ(LastResult(t, "NextOrderNo"), "7");
  EXPECT_EQ(LastResult(t, "LastOrderNo"), "9");
  // Order 7 in state '6' doesn't count as queued. The queue look-ups therefore go from 5 straight
  // to 9, where NextOrderNo above stops at 7.
  EXPECT_EQ(LastResult(t, "FirstQueueOrderNo"), "5");
  EXPECT_EQ(LastResult(t, "NextQueueOrderNo"), "9");
  EXPECT_EQ(LastResult(t, "AllQueueOrderNo"), "2 5 9");
  // The newest push has replaced the earlier one: state 5 with 1 filled.
  EXPECT_EQ(LastResult(t, "FindOrderById"), "11 5 1 SHFE|F|AL|2309");
  EXPECT_EQ(LastResult(t, "FindAccountPosition"), "3");
  // The quote link's record came with an empty user, yet the look-up for A001 finds it.
  EXPECT_EQ(LastResult(t, "ConnectState"), "1");
  EXPECT_EQ(LastResult(t, "CalcParam"), kRecCu);
  EXPECT_EQ(LastResult(t, "AccountMoney"), "CNY 8");
  auto states = TraceLines(t, "ExchangeState -> ");
  // Must be an ASSERT: with fewer than four lines the unsigned subtraction below would wrap and
  // index far outside the vector. The last four lines belong to the final run of [N].
  ASSERT_GE(states.size(), 4u);
  EXPECT_EQ(states[states.size() - 4], "ExchangeState -> C ZCE");  // under its commodity
  EXPECT_EQ(states[states.size() - 3], "ExchangeState -> N ");     // no commodity ZCE
  EXPECT_EQ(states[states.size() - 2], "ExchangeState -> P DCE");  // under its exchange
  EXPECT_EQ(states[states.size() - 1], "ExchangeState -> C ZCE");  // by exchange
  // In handle_data: fees refused, the timer's interval taken.
  EXPECT_EQ(LastResult(t, "SetTradeFee"), "false");
  EXPECT_NE(t.find("RaiseError Please call SetTradeFee in the initialization function initialize"), std::string::npos);
  EXPECT_EQ(LastResult(t, "SetTriggerType"), "true");
  EXPECT_NE(LastResult(t, "dump").find("interval=1500"), std::string::npos);
}

TEST(StrategyHostTrade, AQueuedOrderEventShowsTheNewestStateAndOutlivesThePurge) {
  HostRig rig(1501);
  const std::string flag = rig.FlagPath("go");
  // waitfile keeps the first order event inside the script until Raise writes the file.
  // HeldRecords stands last in [N] because its result line is what the test waits for.
  ASSERT_TRUE(rig.Start("[O]\nonce\nwaitfile " + flag +
                        "\n[N]\nFindOrderById 21\nFirstOrderNo - -\nFindAccountPosition A001 SHFE|F|CU|2309 B T\n"
                        "FindAccountPosition A002 SHFE|F|CU|2309 B T\nAccountMoney -\nLatestFill - -\n"
                        "ConnectState T -\nHeldRecords\n"));
  StartWithAccount(rig, kTriggerTrade | kTriggerConnection);
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::FundData, std::vector<StrategyMoneyRecord>{Money("A001", "CNY", 1)}));
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::FillAnswer, std::vector<StrategyFillRecord>{Fill("M1", "A001", kRecCu)}));
  // The position of A002 is the counter-check: the purge of A001 must leave it in place.
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::PositionAnswer,
                          std::vector<StrategyPositionRecord>{Position("A001", kRecCu, 'B', 1),
                                                              Position("A002", kRecCu, 'B', 2)}));
  // The first event holds the strategy thread; the others wait in the queue.
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::OrderPush,
                          std::vector<LiveOrderRecord>{Order(20, '4', "A001", kRecCu, 'B', 'O', 1, 0, "N20")}));
  // Once this line is there, the strategy thread is known to be in the first event, so what is
  // sent from here on queues behind it.
  ASSERT_TRUE(rig.WaitTrace("OnEvent C O", kTradeWait));
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::OrderPush,
                          std::vector<LiveOrderRecord>{Order(21, '4', "A001", kRecCu, 'B', 'O', 2, 0, "N21")}));
  // State and fill quantity both differ from the push before, so this one is queued as an event of
  // its own.
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::OrderPush,
                          std::vector<LiveOrderRecord>{Order(21, '5', "A001", kRecCu, 'B', 'O', 2, 1, "N21")}));
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::ServerState, std::vector<ServerStateRecord>{ServerState('T', 2, "A001")}));
  // Sync is answered by the reader and so works while the strategy thread is held. ProbeConnection
  // would time out here, because its event can't run before the flag is raised.
  ASSERT_TRUE(rig.Sync());  // all stored, the account purged
  rig.Raise("go");
  ASSERT_TRUE(rig.WaitTrace("HeldRecords -> ", kTradeWait));
  const std::string t = rig.Trace();
  auto o = TraceLines(t, "OnEvent C O ");
  // Three pushes give two lines: order 20, and order 21 once.
  ASSERT_EQ(o.size(), 2u) << t;
  EXPECT_NE(o[0].find("order=20 state=4 qty=0"), std::string::npos);
  // Both queued events of 21 read its newest record: the second repeats it.
  EXPECT_NE(o[1].find("order=21 state=5 qty=1"), std::string::npos);
  EXPECT_NE(t.find("data server=T event=2 user=A001"), std::string::npos);
  EXPECT_EQ(LastResult(t, "FindOrderById"), "none");
  EXPECT_EQ(LastResult(t, "FirstOrderNo"), "-1");
  auto positions = TraceLines(t, "FindAccountPosition -> ");
  // Two lines mean one run of [N]: the connection record sent before the start didn't run the
  // section.
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[0], "FindAccountPosition -> none");
  EXPECT_EQ(positions[1], "FindAccountPosition -> 2");  // another account's stays
  EXPECT_EQ(LastResult(t, "AccountMoney"), "none");
  EXPECT_EQ(LastResult(t, "LatestFill"), "none");
  // The connection state itself survives the purge and holds the last event type, 2.
  EXPECT_EQ(LastResult(t, "ConnectState"), "2");
  // Each held record has been released again, also the one whose event was not shown to the
  // script.
  EXPECT_EQ(LastResult(t, "HeldRecords"), "0");
}

TEST(StrategyHostTrade, SwitchUserMovesTheSimulatedAccountAndPublishesIt) {
  HostRig rig(1502);
  const std::string user = "B0021234567890123456";  // 20 characters
  // [I] gives A001 a position and a journal fill before the switch; [N] looks for both afterwards,
  // under the old and the new name.
  ASSERT_TRUE(rig.Start("[I]\nStoreTradePosition A001 SHFE|F|CU|2309 T 3\nAppendJournalFill A001 SHFE|F|CU|2309\n"
                        "[N]\nUser\nTradePosition A001 SHFE|F|CU|2309 T\nTradePosition " + user +
                        " SHFE|F|CU|2309 T\nJournal\nFindOrderById 40\n"));
  StartWithAccount(rig, kTriggerConnection);
  // The main loop publishes the changed positions: a row frame and the
  // closing frame.
  ASSERT_TRUE(rig.ql.WaitForLine("first=A001 long=3", kTradeWait));
  // Both frames of the first publication must be in before they are counted below, or a late one
  // would be taken for the first frame after the switch.
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::StrategyPositions, kTradeWait, 2));
  // Stored under the new account's name before the switch, to show that the switch drops it.
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::OrderAnswer, std::vector<LiveOrderRecord>{Order(40, '4', user.c_str(), kRecCu)}));
  SwitchUserRecord s;
  std::memcpy(s.UserNo, (user + "X").data(), sizeof s.UserNo);  // no NUL: 20 characters taken
  std::memcpy(s.Sign, "SIGN5678901234567890Y", sizeof s.Sign);
  // With the two frames waited for above this is normally 2, so frames[before] is the third frame,
  // the row frame that the switch brings.
  const std::size_t before = rig.ql.FramesOf(StrategyMsg::StrategyPositions).size();
  ASSERT_TRUE(rig.ql.SendMessage(StrategyMsg::SwitchUser, &s, sizeof s, sizeof s, 1));
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::StrategyPositions, kTradeWait, before + 2));
  auto frames = rig.ql.FramesOf(StrategyMsg::StrategyPositions);
  const testing::ReceivedFrame& rows = frames[before];
  ASSERT_EQ(rows.Head.FieldCount, 1);
  StrategyPositionRow row;
  std::memcpy(&row, rows.Body(), sizeof row);
  EXPECT_EQ(std::string(row.UserNo), user);
  // The quantity stored for A001 moves along with the name.
  EXPECT_EQ(row.LongQty, 3u);

  ProbeConnection(rig);
  const std::string t = rig.Trace();
  EXPECT_EQ(LastResult(t, "User"), user + " SIGN5678901234567890");
  auto positions = TraceLines(t, "TradePosition -> ");
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[0], "TradePosition -> none");
  EXPECT_EQ(positions[1], "TradePosition -> 3");
  // Still one fill in the journal, now carrying the new account.
  EXPECT_EQ(LastResult(t, "Journal"), "1 " + user);
  EXPECT_EQ(LastResult(t, "FindOrderById"), "none");  // the new account's earlier records are gone
  const std::string log = rig.scenario + ".strategylog";
  // At most 3000 rounds of 10 ms, the same 30 seconds as kTradeWait. The log is a file written by
  // the other process, so it has to be polled.
  for (int i = 0; i < 3000 && testing::ReadFile(log).find("switch user: " + user) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The newline directly after the name proves that the trailing X was cut off.
  EXPECT_NE(testing::ReadFile(log).find("switch user: " + user + "\n"), std::string::npos) << testing::ReadFile(log);
}

// Sends no account connection and doesn't use StartWithAccount: what is checked here comes from
// [I], which runs without waiting for the account.
TEST(StrategyHostTrade, PositionRowsCombinationsAndInitializeOnlySettings) {
  HostRig rig(1503);
  // Twelve times, 90000 to 90011, two more than SetTriggerType accepts.
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += " " + std::to_string(90000 + i);
  // PublishTradePositions comes first, while no position has changed, and must send nothing. The
  // four frames counted below then all belong to SendStrategyPositions.
  ASSERT_TRUE(rig.Start("[I]\nPublishTradePositions\nSendStrategyPositions 250\nCombinations\n"
                        "SetTriggerType 4 0" + twelve + "\nSetTriggerType 9 0\nSetTradeFee SHFE|F|CU|2309 O 2 0.5\n"
                        "ContractCost SHFE|F|CU|2309\ndump\n"));
  // Before the configuration: the real long of account A0 and the range.
  ASSERT_TRUE(SendTradeRecords(rig, StrategyMsg::PositionAnswer,
                          std::vector<StrategyPositionRecord>{Position("A0", kRecCu, 'B', 5, 3500, 'T', 2)}));
  auto range = std::make_unique<OptimizeRangeBody>();
  std::memset(range.get(), 0, sizeof *range);
  range->Task.ParamCount = 2;
  range->Task.Start[0] = 1;
  range->Task.End[0] = 3;
  range->Task.Step[0] = 1;
  range->Task.Start[1] = 10;
  range->Task.End[1] = 20;
  range->Task.Step[1] = 5;
  range->Task.ConstraintCount = 1;
  range->Task.Constraints[0] = ParamConstraint{0, 1, 'l'};
  // Counted from zero with the last parameter running fastest: (1,10) is 0, (1,15) is 1, (1,20) is
  // 2. Three from there are (1,20), (2,10) and (2,15); the constraint removes none of the pairs up
  // to that point.
  range->First = 2;
  range->Count = 3;
  ASSERT_TRUE(rig.ql.SendMessage(StrategyMsg::OptimizeRange, range.get(), sizeof *range, sizeof *range, 1));
  ASSERT_TRUE(rig.ql.SendConfig(TradeAccountConfig(kTriggerBars)));
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::ConfigAnswer, kTradeWait));
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::StrategyPositions, kTradeWait, 4));
  // One more round trip before counting, so that a surplus frame sent in the meantime would show
  // up in the size check.
  ASSERT_TRUE(rig.Sync());
  auto frames = rig.ql.FramesOf(StrategyMsg::StrategyPositions);
  ASSERT_EQ(frames.size(), 4u);  // nothing published while unchanged
  // 250 rows go out as 100, 100 and 50, followed by an empty frame. Their lengths are 27525,
  // 27525, 13775 and 25.
  const std::uint16_t counts[] = {100, 100, 50, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(frames[i].Head.FieldCount, counts[i]);
    // Chain stays 1 while more frames follow; the empty closing frame has 0. The shared RequestId
    // ties the four together.
    EXPECT_EQ(frames[i].Head.Chain, i < 3 ? 1 : 0);
    EXPECT_EQ(frames[i].Head.Length, 25u + 275u * counts[i]);
    EXPECT_EQ(frames[i].Head.RequestId, frames[0].Head.RequestId);
  }
  StrategyPositionRow first, last;
  std::memcpy(&first, frames[0].Body(), sizeof first);
  // Row 49 of the third frame is row 200 + 49 = 249 of the whole, hence the name A249.
  std::memcpy(&last, frames[2].Body() + 49 * sizeof last, sizeof last);
  EXPECT_STREQ(first.UserNo, "A0");
  // Today's part is the total less the previous quantity: 5 - 2 = 3.
  EXPECT_EQ(first.RealLongTodayQty, 3u);
  EXPECT_EQ(first.RealLongQty, 5u);
  EXPECT_EQ(first.RealLongPrice, 3500);
  EXPECT_EQ(first.RealShortQty, 0u);
  EXPECT_EQ(first.Equity, 1000000);  // the Balance
  EXPECT_STREQ(last.UserNo, "A249");
  EXPECT_EQ(last.LongQty, 249u);
  // The real position was sent for A0 alone, so the other accounts' real columns stay zero.
  EXPECT_EQ(last.RealLongQty, 0u);

  const std::string t = rig.Trace();
  EXPECT_EQ(LastResult(t, "Combinations"), "3 (1,20) (2,10) (2,15)");
  EXPECT_EQ(LastResult(t, "SetTriggerType"), "true");
  // The first ten times are kept although the surplus is reported as an error.
  EXPECT_NE(LastResult(t, "dump").find("times=10"), std::string::npos);
  EXPECT_EQ(LastResult(t, "SetTradeFee"), "true");
  // The fee was set for 'O', so the opening side changes and the covering side keeps 1:1.
  EXPECT_NE(LastResult(t, "ContractCost").find("open=2:0.5 cover=1:1"), std::string::npos) << t;
  for (const char* text : {"Out of range 10 fix time",
                           "The function SetTriggerType's trigger type can be set to 1, 2, 3, 4, 5, 6, 7"}) {
    ASSERT_TRUE(rig.ql.WaitForLine(text, kTradeWait)) << text;
    // Several log lines may hold the text, and each of them must have the error level.
    for (const auto& f : rig.ql.FramesOf(StrategyMsg::EZQU_TRD_LogRecordNotice))
      if (f.Line.find(text) != std::string::npos) EXPECT_EQ(testing::LogOf(f).Level, 'E');
  }
}

TEST(StrategyHostTrade, RealOrderLinesNameTheirTriggerCondition) {
  // The engine runs in this process, so the test can call PrintRealOrder itself without a script.
  EngineRig rig(1504);
  ASSERT_TRUE(rig.Start(""));
  QuantOrderReq r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.UserNo, "A001");
  std::strcpy(r.Cont, kRecCu);
  r.OrderType = '2';
  r.ValidType = '0';
  r.Direct = 'B';
  r.Offset = 'O';
  r.Hedge = 'T';
  r.OrderPrice = 3500;
  r.OrderQty = 2;
  r.TriggerMode = 'L';
  r.TriggerCondition = 'G';
  r.TriggerPrice = 10;
  rig.engine.PrintRealOrder(r);
  // Same order with condition 'N': its line must leave out the price comparison, although
  // TriggerPrice is still 10.
  r.TriggerCondition = 'N';
  rig.engine.PrintRealOrder(r);
  ASSERT_TRUE(rig.ql.WaitForLine("(real)", kTradeWait, 2));
  std::vector<std::string> texts;
  for (const auto& f : rig.ql.FramesOf(StrategyMsg::EZQU_TRD_LogRecordNotice)) {
    testing::LogOf(f);
    StrategyLogRecord l = testing::LogOf(f);
    // WaitForLine looked for the text; this keeps the lines that begin with it.
    if (std::string(l.Text).rfind("(real)", 0) == 0) {
      EXPECT_EQ(l.Level, 'S');
      texts.push_back(l.Text);
    }
  }
  ASSERT_EQ(texts.size(), 2u);
  // The part both lines share. Its two closing spaces belong to the format and remain when no
  // condition follows.
  const std::string line = ", A001, SHFE|F|CU|2309, Buy Open, 3500.0000000, 2, Limited Price Order, Speculate, 0, 0  GFD  ";
  EXPECT_EQ(texts[0], "(real)[1]" + line + "Latest Price>=10.0000000");
  // The number in brackets counts the printed orders, from 1.
  EXPECT_EQ(texts[1], "(real)[2]" + line);
}

}  // namespace
}  // namespace korvane::strategyhost
