// The order-type panel's server stop in the whole chain: the panel of the
// chain build of ClickTrader switches a server-held stop for simfront's
// 10001 through ClientLink and ServiceHost to SharedServices, which logs each
// record (user, sign, contract, mode, switch) in one line.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"

namespace {

void UseClickTraderChainBuild(e2e::Installation& inst) {
  inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
}

class StrategyPanelChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseClickTraderChainBuild); }

  std::vector<std::string> StopLines() const {
    std::ifstream in(inst.root() / "server/log/SharedServices.log", std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (line.find("server stop user ") != std::string::npos) out.push_back(line);
    return out;
  }
  // Waits until SharedServices has logged `count` server-stop lines (it logs
  // as it handles each record; nothing else tells the test).
  std::vector<std::string> WaitStopLines(std::size_t count) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 300 && (lines = StopLines()).size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return lines;
  }
  static bool Says(const std::string& line, const std::string& contract, int enabled) {
    return line.find("server stop user 10001 sign ") != std::string::npos &&
           line.find(" contract " + contract + " mode 0 enabled " + std::to_string(enabled)) != std::string::npos;
  }
};

TEST_F(StrategyPanelChain, ServerStopSwitchesReachSharedServicesOneRecordEach) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent();
  // The account container offers 10001 once ClientLink's user records are in.
  std::string opened;
  for (int i = 0; i < 100; ++i) {
    opened = Ask("ct stop open 1 10001 SHFE|F|CU|2309", "ct stop");
    if (opened != "ct stop no account") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(opened, "ct stop open 1") << Recent();
  const std::size_t before = StopLines().size();
  EXPECT_EQ(Ask("ct stop on 1", "ct stop"), "ct stop 1 on");
  std::vector<std::string> lines = WaitStopLines(before + 1);
  ASSERT_EQ(lines.size(), before + 1) << inst.Logs();
  EXPECT_TRUE(Says(lines[before], "SHFE|F|CU|2309", 1)) << lines[before];
  // A contract change: off for the old contract, then on for the new one.
  EXPECT_EQ(Ask("ct stop target 1 SHFE|F|CU|2310", "ct stop"), "ct stop target 1");
  lines = WaitStopLines(before + 3);
  ASSERT_EQ(lines.size(), before + 3) << inst.Logs();
  EXPECT_TRUE(Says(lines[before + 1], "SHFE|F|CU|2309", 0)) << lines[before + 1];
  EXPECT_TRUE(Says(lines[before + 2], "SHFE|F|CU|2310", 1)) << lines[before + 2];
  // Closing the window switches it off.
  EXPECT_EQ(Ask("ct stop close 1", "ct stop"), "ct stop closed 1");
  lines = WaitStopLines(before + 4);
  ASSERT_EQ(lines.size(), before + 4) << inst.Logs();
  EXPECT_TRUE(Says(lines[before + 3], "SHFE|F|CU|2310", 0)) << lines[before + 3];
}

}  // namespace
