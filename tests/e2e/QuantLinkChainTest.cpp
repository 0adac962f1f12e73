// QuantLink in the whole chain: a strategy started through the probe's "qt"
// commands runs in the installation's Zudev/StrategyHost (StrategyHost's
// test script host in place of the Python host, whose scenario file plays
// the strategy and writes every call it gets to its trace file), gets
// simfront's contracts and its minute history of copper 2309 through
// ClientLink, and its order goes through ServiceHost to simfront, whose fill
// comes back to the strategy.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QuantChain.h"

namespace {

namespace fs = std::filesystem;
using e2e::Field;
using e2e::ReadLines;
using e2e::QuantLinkChain;
using e2e::UseTestHost;
using e2e::kCopper;
using e2e::kCopperLimit;

// The start sequence reaches the strategy: contracts, then simfront's 50
// newest minute bars of copper as history events, then the continuous
// phase; its first live bar orders one lot at the ask through the whole
// chain, simfront fills it, and the strategy sees the order under its local
// number and the fill under simfront's fill number; QuantLink's info shows
// the account's long position with the two lots held from earlier days.
TEST_F(QuantLinkChain, ACopperStrategyGetsItsHistoryOrdersOnItsFirstLiveBarAndSeesTheFill) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  const std::size_t since = inst.Seen().size();
  const std::string scenario = std::string("[K]\nonce\nSendOrder 10001 ") + kCopper + " 2 B O T " + kCopperLimit +
                               " 1\n[O]\nFindOrderByOrderNo 1-1\n[M]\nFindOrderByOrderNo 1-1\n";
  const std::uint32_t id = CreateStrategy("copper", scenario,
                                          std::string("Contract=") + kCopper +
                                              "\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=50\nRunMode=7\n"
                                              "TriggerWay=0x25\nUser=10001\n");
  ASSERT_NE(id, 0u) << Recent();

  // 50 history events, then the continuous phase.
  std::vector<std::string> trace = TraceWhen([](const std::vector<std::string>& t) { return Count(t, "OnEvent C ") > 0 || Count(t, "OnHisOver") > 0; });
  EXPECT_EQ(Count(trace, "OnEvent H "), 50u) << Dump(trace) << Recent();
  EXPECT_EQ(Count(trace, "OnHisOver"), 1u) << Dump(trace);
  const std::string info = AskUntil("qt info " + std::to_string(id), "qt info",
                                    [](const std::string& l) { return Field(l, "phase") == "C"; });
  EXPECT_EQ(Field(info, "phase"), "C") << info << Recent();
  EXPECT_EQ(Field(info, "bars"), "50") << info;

  // The next minute's bar: simfront's walk moves on.
  ASSERT_EQ(inst.Control("tick"), "OK");
  trace = TraceWhen([](const std::vector<std::string>& t) { return Count(t, "OnEvent C M ") > 0; });
  EXPECT_NE(First(trace, "SendOrder -> 0"), "") << Dump(trace) << Recent() << inst.Logs();
  EXPECT_NE(First(trace, "OnEvent C O "), "") << Dump(trace);
  const std::string fill = First(trace, "OnEvent C M ");
  ASSERT_NE(fill, "") << Dump(trace) << Recent();
  // The order under its local number is ClientLink's order; the fill carries
  // simfront's fill number, as the client's own fill row shows it (hex).
  ASSERT_TRUE(inst.WaitFor("lk inserted ", since, true)) << Recent();
  const std::vector<std::string> inserted = Lines("lk inserted ", since);
  ASSERT_EQ(inserted.size(), 1u) << Recent();
  const std::string orderId = Field(inserted[0], "inserted");
  EXPECT_EQ(First(trace, "FindOrderByOrderNo -> ").substr(0, std::string("FindOrderByOrderNo -> ").size() + orderId.size() + 1),
            "FindOrderByOrderNo -> " + orderId + " ")
      << Dump(trace);
  ASSERT_TRUE(inst.WaitFor("lk fillrow push ", since, true)) << Recent();
  const std::vector<std::string> fills = Lines("lk fillrow push ", since);
  ASSERT_FALSE(fills.empty()) << Recent();
  std::string fillNo;
  const std::string hex = Field(fills[0], "no");
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) fillNo += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  while (!fillNo.empty() && fillNo.back() == ' ') fillNo.pop_back();
  EXPECT_NE(fill.find(" match=" + fillNo), std::string::npos) << fill << "\n" << fills[0];
  const std::string fillPrice = Field(fills[0], "price");

  // The account's real long position: two lots from earlier days and the fill.
  const std::string after = AskUntil("qt info " + std::to_string(id), "qt info",
                                     [](const std::string& l) { return Field(l, "long") == "3"; });
  EXPECT_EQ(Field(after, "long"), "3") << after << Recent();
  // The order's alert (run mode 4) reaches the client's common-UI receivers in GBK.
  // The probe speaks UTF-8; this file's plain literals are GB18030.
  const std::string alert = reinterpret_cast<const char*>(u8"策略发单[") + std::to_string(id) + "][1-1]:";
  std::string notices;
  for (const std::string& line : Lines("qt commonui ", since)) notices += line + "\n";
  EXPECT_NE(notices.find(alert), std::string::npos) << notices << "----\n" << Recent();
  // The strategy's trade mark at the fill's bar.
  const std::string marks = Ask("qt marks " + std::to_string(id), "qt marks");
  EXPECT_EQ(marks, "qt marks 1") << Recent();
  // The mark stands at the order's price on the bar that sent it; the fill
  // came at simfront's best ask below the limit.
  const std::string mark = inst.Line("qt mark ");  // follows its count
  EXPECT_NE(mark.find(std::string(" BO ") + kCopperLimit + " 1"), std::string::npos) << mark;
  EXPECT_EQ(mark.rfind("qt mark 51 ", 0), 0u) << mark;
  EXPECT_LT(std::atof(fillPrice.c_str()), std::atof(kCopperLimit));
}

// The position monitor on a fresh installation: 10001 holds two lots of
// copper 2309 from earlier days and a running strategy on it none of its
// own; the summary shows the difference of 2, and the sync at the monitor's
// first price kind closes those two lots with one sell order that simfront
// fills, after which the summary shows nothing held on either side.
class QuantLinkSyncChain : public QuantLinkChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseTestHost); }

  // The newest summary line of 10001's copper 2309 ("" when none).
  std::string CopperSummary() {
    const std::size_t since = inst.Seen().size();
    Ask("qt summaries", "qt summaries");
    std::string found;
    for (const std::string& line : Lines("qt summary ", since))
      if (line.find(std::string("qt summary 10001 ") + kCopper + " ") == 0) found = line;
    return found;
  }
  std::string CopperSummaryWhen(const std::function<bool(const std::string&)>& done) {
    std::string line;
    for (int i = 0; i < 300; ++i) {
      line = CopperSummary();
      if (done(line)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return line;
  }
};

TEST_F(QuantLinkSyncChain, TheSyncClosesWhatTheAccountHoldsBeyondTheStrategy) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  const std::uint32_t id = CreateStrategy("flat", "[K]\nonce\nWriteRunLog bar\n",
                                          std::string("Contract=") + kCopper +
                                              "\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=5\nRunMode=1\n"
                                              "User=10001\n");
  ASSERT_NE(id, 0u) << Recent();
  const std::string info = AskUntil("qt info " + std::to_string(id), "qt info",
                                    [](const std::string& l) { return Field(l, "phase") == "C"; });
  ASSERT_EQ(Field(info, "phase"), "C") << info << Recent();

  const std::string before = CopperSummaryWhen([](const std::string& l) { return Field(l, "accountlong") == "2"; });
  EXPECT_EQ(Field(before, "accountlong"), "2") << before << Recent();
  EXPECT_EQ(Field(before, "strategylong"), "0") << before;
  EXPECT_EQ(Field(before, "diff"), "2") << before;

  EXPECT_EQ(Ask("qt sync 1 0", "qt sync"), "qt sync 0") << Recent();
  // One order: a sell to close the two lots (QuantLink's log names each
  // order it places), which simfront fills. The line is written by
  // QuantLink's log thread: waited for.
  const std::string sell = std::string("SyncPositions: 10001 ") + kCopper + " SC 2 (0)";
  std::string quantLog = inst.Logs();
  for (int i = 0; i < 200 && quantLog.find(sell) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    quantLog = inst.Logs();
  }
  EXPECT_NE(quantLog.find(sell), std::string::npos) << quantLog;
  EXPECT_EQ(quantLog.find("SyncPositions: 10001 " + std::string(kCopper) + " B"), std::string::npos) << quantLog;
  const std::string after = CopperSummaryWhen([](const std::string& l) { return Field(l, "accountlong") == "0"; });
  EXPECT_EQ(Field(after, "accountlong"), "0") << after << Recent();
  EXPECT_EQ(Field(after, "strategylong"), "0") << after;
  EXPECT_EQ(Field(after, "diff"), "0") << after;
}

// The strategy's process of the installation, 0 when none runs.
int StrategyHostPid(const fs::path& root) {
  const std::string program = (root / "Zudev/StrategyHost").string();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string cmd((std::istreambuf_iterator<char>(in)), {});
    if (cmd.rfind(program, 0) != 0) continue;
    std::ifstream statIn(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statIn)), {});
    const std::size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') continue;
    return std::stoi(name);
  }
  return 0;
}

// Closing the client ends its strategies' processes: the host has gone at
// most 300 ms after the client process ended.
TEST_F(QuantLinkChain, ClosingTheClientEndsTheStrategysProcess) {
  const std::uint32_t id = CreateStrategy("closing", "[K]\nonce\nWriteRunLog bar\n",
                                          std::string("Contract=") + kCopper +
                                              "\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=5\nRunMode=1\n");
  ASSERT_NE(id, 0u) << Recent();
  const std::string info = AskUntil("qt info " + std::to_string(id), "qt info",
                                    [](const std::string& l) { return Field(l, "phase") == "C"; });
  ASSERT_EQ(Field(info, "phase"), "C") << info << Recent();
  ASSERT_NE(StrategyHostPid(inst.root()), 0);
  inst.Stop();
  EXPECT_TRUE(inst.ClientEndedItself());
  const auto ended = std::chrono::steady_clock::now();
  int pid = 0;
  while ((pid = StrategyHostPid(inst.root())) != 0 && std::chrono::steady_clock::now() - ended < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ended);
  EXPECT_EQ(pid, 0);
  EXPECT_LE(waited.count(), 300) << "the strategy's process outlived the client by " << waited.count() << " ms";
}

// The installation's own StrategyHost: the Python host runs a strategy
// file that writes what it gets, one line per call.
class QuantLinkPythonChain : public QuantLinkChain {
 protected:
  static void SetUpTestSuite() { StartSuite(nullptr); }
};

TEST_F(QuantLinkPythonChain, APythonStrategyGetsSimfrontsHistoryOfCopperThenGoesLive) {
  const fs::path out = inst.root() / "python_strategy.out";
  const fs::path module = inst.root() / "python_strategy.py";
  std::ofstream(module) << "OUT = '" << out.string() << "'\n"
                        << "def out(text):\n"
                           "    with open(OUT, 'a') as f:\n"
                           "        f.write(text + '\\n')\n"
                           "def initialize(context):\n"
                           "    out('initialize %s %s' % (context.contractNo(), context.kLineType()))\n"
                           "def handle_data(context):\n"
                           "    d = context.triggerData()\n"
                           "    out('bar %s %s %r' % (context.strategyStatus(), d['DateTimeStamp'], d['LastPrice']))\n"
                           "def hisover_callback(context):\n"
                           "    out('hisover')\n";
  const fs::path config = inst.root() / "python_strategy.config";
  std::ofstream(config) << "Module=" << module.string() << "\nContract=" << kCopper
                        << "\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=50\nRunMode=1\n";
  const std::string answer = Ask("qt create " + config.string(), "qt create");
  const std::uint32_t id = static_cast<std::uint32_t>(std::strtoul(answer.substr(10).c_str(), nullptr, 10));
  ASSERT_NE(id, 0u) << answer << Recent();
  std::vector<std::string> lines;
  for (int i = 0; i < 600; ++i) {
    lines = ReadLines(out);
    if (std::find(lines.begin(), lines.end(), "hisover") != lines.end()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  ASSERT_FALSE(lines.empty()) << Recent() << Ask("qt logs " + std::to_string(id), "qt logs");
  EXPECT_EQ(lines[0], std::string("initialize ") + kCopper + " M") << text;
  EXPECT_EQ(Count(lines, "bar "), 50u) << text;
  // simfront's minute history: its newest bar is the trading day's first
  // minute, 00:00 of 20230601 (the night session began the evening before).
  const std::size_t hisover = std::find(lines.begin(), lines.end(), "hisover") - lines.begin();
  ASSERT_LT(hisover, lines.size()) << text;
  ASSERT_GE(hisover, 1u);
  EXPECT_NE(lines[hisover - 1].find(" 20230601000000000 "), std::string::npos) << text;
  const std::string info = AskUntil("qt info " + std::to_string(id), "qt info",
                                    [](const std::string& l) { return Field(l, "phase") == "C"; });
  EXPECT_EQ(Field(info, "phase"), "C") << info;
  EXPECT_EQ(Field(info, "bars"), "50") << info;
  const std::string bars = Ask("qt bars " + std::to_string(id), "qt bars");
  EXPECT_EQ(Field(bars, "bars"), "50") << bars;
  EXPECT_NE(bars.find(" last 20230601000000000 "), std::string::npos) << bars;
}

}  // namespace
