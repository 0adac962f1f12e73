// c_base_api's readers in a real StrategyHost while QuantLink's end streams
// bars and quotes: the script reads the bar lists, the copied bar records
// and the quote record in a loop on the strategy thread while the pipe
// thread stores what arrives; and the order, state and contract queries and
// the cancel commands while orders, exchange and connection states arrive
// (run under ThreadSanitizer by the race run).
#include <gtest/gtest.h>

#include <cstring>

#include "../python/PyHostRig.h"

namespace korvane::strategyhost {
namespace {

using namespace testing;

// Both tests run a Python strategy inside a spawned StrategyHost and play QuantLink's end of the
// pipe themselves. Each sends a configuration, waits for its answer, sends history bars and a
// contract record, and then pushes 60 rounds of live data while the script's handle_data calls the
// API. After the phase=C line, control 'P' stops the run, and exit_callback writes a short result
// file that the test reads back. The checks don't depend on timing: they ask whether calls
// happened and whether the log shows errors, not how many calls there were.
constexpr const char* kRaceContract = "SHFE|F|CU|2309";

TEST(CBaseApiRace, ReadersMeetTheStreamedBarsAndQuotes) {
  PyInstallation inst;
  const std::string out = inst.root + "/race.out";
  // seen[0] counts passes and seen[1] keeps the longest list returned. The file gets the
  // comparisons with zero, which %d prints as 1 or 0, so the text stays the same however many
  // passes the threads' timing allows. The output path is pasted into a raw Python string, so it
  // must not hold a single quote.
  const std::string strategy = inst.Put("Strategy/race.py",
                                        "import c_base_api as api\n"
                                        "seen = [0, 0]\n"
                                        "def handle_data(context):\n"
                                        "    for _ in range(20):\n"
                                        "        closes = api.E_Close('')\n"
                                        "        info = api.E_HisBarsInfo('', '', 0, 50)\n"
                                        "        last = api.E_Q_Last('')\n"
                                        "        seen[0] += 1\n"
                                        "        seen[1] = max(seen[1], len(closes), len(info))\n"
                                        "        assert isinstance(last, float)\n"
                                        "def exit_callback(context):\n"
                                        "    with open(" + std::string("r'") + out + "'" +
                                            ", 'w') as f:\n"
                                        "        f.write('calls %d bars %d' % (seen[0] > 0, seen[1] > 0))\n");
  QuantLinkEnd ql(3850);
  ASSERT_TRUE(ql.Spawn(inst.program, strategy, 2));
  ASSERT_TRUE(ql.WaitForLine("InitModule", kPyWait));
  ASSERT_TRUE(ql.WaitConnected(kPyWait));
  StrategyConfig c = ConfigOf({Slot(kRaceContract, 'M', 1)}, kTriggerBars | kTriggerSnapshot | kTriggerSnapshotUnchanged);
  ASSERT_TRUE(ql.SendConfig(c));
  ASSERT_TRUE(ql.WaitFor(StrategyMsg::ConfigAnswer, kPyWait));
  ASSERT_TRUE(ql.SendBars(StrategyMsg::BarHistory, Series(kRaceContract, 'M', 1), MinuteBars(300, 20230901090000000ULL, 20230901)));
  ASSERT_TRUE(ql.SendContracts({Contract(kRaceContract, 1)}));
  // Live bars (a new trade date each, so none is taken for an old one) and
  // quotes while the back-test runs and after it.
  auto live = MinuteBars(60, 20230904090000000ULL, 20230904);
  for (std::size_t i = 0; i < live.size(); ++i) {
    // Numbering continues after the 300 history bars: i = 0 gives 301 and i = 59 gives 360.
    live[i].Index = static_cast<std::uint32_t>(301 + i);
    live[i].TotalQty = 100000 + i;
    ASSERT_TRUE(ql.SendBars(StrategyMsg::BarPush, Series(kRaceContract, 'M', 1), {live[i]}));
    TContractQuoteHead q;
    // Zeroing leaves each field's Set at 0, so field 4 is the one value this quote carries besides
    // the first bid level.
    std::memset(&q, 0, sizeof q);
    std::snprintf(q.ContractNo, sizeof q.ContractNo, "%s", kRaceContract);
    const double price = 100.0 + static_cast<double>(i);
    q.Snapshot.Fields[4].Set = 1;
    // Value holds raw bytes, so the double is copied in bit for bit. Round 0 carries 100.0 and
    // round 59 carries 159.0.
    std::memcpy(q.Snapshot.Fields[4].Value, &price, 8);
    q.BidDepth.Levels[0] = {price, i + 1};
    // The list of changed ids must name the field set above.
    ASSERT_TRUE(ql.SendSnapshot(q, {4}));
  }
  ASSERT_TRUE(ql.WaitForLine("phase=C", kPyWait)) << Joined(LogTexts(ql));
  ASSERT_TRUE(ql.SendControl('P'));
  ASSERT_TRUE(ql.WaitForLine("state=2", kPyWait)) << Joined(LogTexts(ql));
  // The file is written by exit_callback, so it can be read only once the stop has been reported
  // by state=2.
  EXPECT_EQ(ReadFile(out), "calls 1 bars 1");
  std::size_t errors = 0;
  // The first character of a log text is its level letter, so this counts the error records.
  for (const auto& l : LogTexts(ql)) errors += l[0] == 'E';
  EXPECT_EQ(errors, 0u) << Joined(LogTexts(ql));
  // The host leaves when its peer closes, so the pipe end has to be closed before the exit is
  // awaited.
  ql.CloseStrategyEnd();
  EXPECT_EQ(ql.WaitExit(kPyWait), 0);
}

TEST(CBaseApiRace, TradeFunctionsMeetTheStreamedOrdersAndStates) {
  PyInstallation inst;
  const std::string out = inst.root + "/race.out";
  // The script cancels ids 7000 to 7004, the same five the loop below pushes, so cancels and order
  // updates touch the same orders. Adding cancelled to seen[1] also needs a numeric result: None
  // would raise a TypeError.
  const std::string strategy = inst.Put("Strategy/race.py",
                                        "import c_base_api as api\n"
                                        "seen = [0, 0]\n"
                                        "def handle_data(context):\n"
                                        "    for i in range(10):\n"
                                        "        cancelled = api.E_A_DeleteOrder('', 7000 + i % 5)\n"
                                        "        api.E_DeleteAllOrders('SHFE|F|CU|2309', '')\n"
                                        "        no = api.E_A_GetOrderNo('1-1')\n"
                                        "        state = (api.E_ServerConnectState('T'), api.E_ServerConnectState('Q'),\n"
                                        "                 api.E_ExchangeStatus('SHFE'), api.E_CommodityStatus('SHFE|F|CU'),\n"
                                        "                 api.E_ExchangeTime('SHFE'), api.E_GetSessionCount(''),\n"
                                        "                 api.E_IsInSession(''), api.E_SymbolName(''), api.E_MarginRatio(''),\n"
                                        "                 api.E_GetNextTimeInfo('', 0.1), api.E_TradeSessionBeginTime('', 0, 0))\n"
                                        "        api.E_StopTrade()\n"
                                        "        api.E_StartTrade()\n"
                                        "        seen[0] += 1\n"
                                        "        seen[1] += cancelled\n"
                                        "        assert isinstance(no, tuple) and len(state) == 11\n"
                                        "def exit_callback(context):\n"
                                        "    with open(" + std::string("r'") + out + "'" +
                                            ", 'w') as f:\n"
                                        "        f.write('calls %d' % (seen[0] > 0))\n");
  QuantLinkEnd ql(3851);
  ASSERT_TRUE(ql.Spawn(inst.program, strategy, 2));
  ASSERT_TRUE(ql.WaitForLine("InitModule", kPyWait));
  ASSERT_TRUE(ql.WaitConnected(kPyWait));
  StrategyConfig c = ConfigOf({Slot(kRaceContract, 'M', 1)});
  c.RunMode = 1;
  // The account must be the one that the connection states and order records below carry.
  std::snprintf(c.UserNo[0], sizeof c.UserNo[0], "ACC1");
  ASSERT_TRUE(ql.SendConfig(c));
  ASSERT_TRUE(ql.WaitFor(StrategyMsg::ConfigAnswer, kPyWait));
  // Builds a zeroed connection record and sends it. An empty account leaves UserNo all zeros, as
  // the 'Q' records do.
  auto server = [&](char type, const char* account, std::uint8_t event) {
    ServerStateRecord r;
    std::memset(&r, 0, sizeof r);
    r.ServerType = type;
    r.EventType = event;
    std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account);
    return ql.SendMessage(StrategyMsg::ServerState, &r, sizeof r, sizeof r, 1);
  };
  // Sent ahead of the history, so ACC1's connection state is on the pipe before the first bar the
  // script can run on.
  ASSERT_TRUE(server('T', "ACC1", 1));
  ASSERT_TRUE(ql.SendBars(StrategyMsg::BarHistory, Series(kRaceContract, 'M', 1), MinuteBars(50, 20230901090000000ULL, 20230901)));
  // One session from 09:00:00.000 to 11:30:00.000, written as hour, minute, second and
  // milliseconds in one number, gives the session queries something to read.
  ASSERT_TRUE(ql.SendContracts({Contract(kRaceContract, 1, {{90000000, '1', 113000000, '1'}})}));
  auto live = MinuteBars(60, 20230904090000000ULL, 20230904);
  for (std::size_t i = 0; i < live.size(); ++i) {
    // Working and filled orders by turns, exchange and commodity states and
    // connection states, between the bars the script runs on.
    LiveOrderRecord o;
    std::memset(&o, 0, sizeof o);
    // Ids repeat every five rounds and states every three, so each id meets both states: 7000
    // comes with '6' in round 0 and with '4' in round 5. OrderNo differs each round, so a repeated
    // id arrives with a new order number.
    o.OrderId = static_cast<std::uint32_t>(7000 + i % 5);
    o.OrderState = i % 3 == 0 ? '6' : '4';
    std::snprintf(o.UserNo, sizeof o.UserNo, "ACC1");
    std::snprintf(o.Cont, sizeof o.Cont, "%s", kRaceContract);
    std::snprintf(o.OrderNo, sizeof o.OrderNo, "N%zu", i);
    ASSERT_TRUE(ql.SendMessage(StrategyMsg::OrderPush, &o, sizeof o, sizeof o, 1));
    ExchangeStateRecord e;
    std::memset(&e, 0, sizeof e);
    std::snprintf(e.ExchangeNo, sizeof e.ExchangeNo, "SHFE");
    // Odd rounds name the commodity; even rounds leave it empty, which makes the record one for
    // the whole exchange.
    if (i % 2) std::snprintf(e.CommodityNo, sizeof e.CommodityNo, "SHFE|F|CU");
    // Runs through '1' to '5'. As five is odd, both kinds of record get every letter within ten
    // rounds.
    e.TradeState = static_cast<char>('1' + i % 5);
    std::snprintf(e.ExchangeDateTime, sizeof e.ExchangeDateTime, "2023-09-04 09:%02zu:00", i % 60);
    std::snprintf(e.LocalDateTime, sizeof e.LocalDateTime, "2023-09-04 09:00:00");
    ASSERT_TRUE(ql.SendMessage(StrategyMsg::ExchangeStatePush, &e, sizeof e, sizeof e, 1));
    // Even rounds send 'T' for ACC1 with event 3, odd rounds 'Q' without an account and with event
    // 1.
    ASSERT_TRUE(server(i % 2 ? 'Q' : 'T', i % 2 ? "" : "ACC1", static_cast<std::uint8_t>(i % 2 ? 1 : 3)));
    // The history here is 50 bars long, so live bars take 51 to 110.
    live[i].Index = static_cast<std::uint32_t>(51 + i);
    live[i].TotalQty = 100000 + i;
    // The bar goes last in its round, behind the order and state records sent for it.
    ASSERT_TRUE(ql.SendBars(StrategyMsg::BarPush, Series(kRaceContract, 'M', 1), {live[i]}));
  }
  ASSERT_TRUE(ql.WaitForLine("phase=C", kPyWait)) << Joined(LogTexts(ql));
  ASSERT_TRUE(ql.SendControl('P'));
  ASSERT_TRUE(ql.WaitForLine("state=2", kPyWait)) << Joined(LogTexts(ql));
  // Only the pass flag is written; the sum of cancel results stays out of the file.
  EXPECT_EQ(ReadFile(out), "calls 1");
  // The script's own refusals are notices; a script error is not.
  for (const auto& l : LogTexts(ql)) EXPECT_EQ(l.find("Error"), std::string::npos) << l;
  ql.CloseStrategyEnd();
  EXPECT_EQ(ql.WaitExit(kPyWait), 0);
}

}  // namespace
}  // namespace korvane::strategyhost
