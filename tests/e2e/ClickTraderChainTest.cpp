// ClickTrader's accounts in the whole chain: simfront's accounts log in
// through ServiceHost and ClientLink, batch groups are saved through
// SettingsStore, and ClickTrader's account container offers what it should.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "Chain.h"

namespace {

using ClickTraderChain = e2e::Chain;

std::string TraderLog(const e2e::Installation& inst) {
  std::ifstream in(inst.root() / "log/ClickTrader.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for a text in ClickTrader's log after byte `from` (the log is written
// as the container refreshes; there is no event to wait on from outside).
std::size_t WaitForLog(const e2e::Installation& inst, const std::string& text, std::size_t from = 0) {
  for (int i = 0; i < 600; ++i) {
    const std::string log = TraderLog(inst);
    const std::size_t at = log.size() > from ? log.find(text, from) : std::string::npos;
    if (at != std::string::npos) return at;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::string::npos;
}

TEST_F(ClickTraderChain, ALoggedInAccountIsOfferedOnce) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent();
  // ClientLink publishes 10001's records more than once on the way to its
  // ready login (login states, then the user information): one entry.
  const std::size_t at = WaitForLog(inst, "offered accounts: 10001 (entries 1)");
  ASSERT_NE(at, std::string::npos) << TraderLog(inst) << inst.Logs();
  EXPECT_EQ(TraderLog(inst).find("(entries 2)"), std::string::npos) << TraderLog(inst);
}

// Two accounts traded at once need a site whose logins the hub lets stand
// side by side (user type 'c'); the shipped "SimFront" site is a personal one
// ('p'), where a second login is refused with 953012. And simfront's 10002
// authenticates with its authentication code only: it also names a terminal
// AppID ("client_korvane_9.5", the site's AppId text), while ClientLink
// sends the client's own AppID, so the shipped pair refuses 10002 (error 2).
class ClickTraderAccounts : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      const std::filesystem::path simfront = inst.root() / "config/simfront/simfront.ini";
      std::ifstream in(simfront);
      std::string kept, line;
      while (std::getline(in, line))
        if (line.rfind("AppID=", 0) != 0) kept += line + "\n";
      in.close();
      std::ofstream(simfront, std::ios::trunc) << kept;
      inst.AddAccessSections(
          "[Site.90]\nCompanyNo=SIM\nSiteAddrNo=SimFrontFirm\nTradeApi=CtpV6Gateway\nServerType=0\nUserType=c\n"
          "Address=127.0.0.1\nPort=41205\nBrokerNo=9999\nAppId=client_korvane_9.5\n"
          "AuthCode=0000000000000000\n");
    });
  }
  // Waits for the offered accounts line, after the last one waited for.
  bool Offered(const std::string& line) {
    const std::size_t at = WaitForLog(inst, "offered accounts: " + line + "\n", from_);
    if (at == std::string::npos) return false;
    from_ = at + 1;
    return true;
  }
  std::size_t from_ = 0;
};

TEST_F(ClickTraderAccounts, LoginsGroupsAndLogoutsChangeWhatIsOffered) {
  const std::string sign = TradeLogin("10001", "sim123456", "SimFrontFirm");
  ASSERT_FALSE(sign.empty()) << Recent();
  ASSERT_TRUE(Offered("10001 (entries 1)")) << TraderLog(inst);
  // A second account of the same site, offered after the first; the first
  // one's records republished on the way stay one entry.
  ASSERT_EQ(TradeLogin("10002", "sim123456", "SimFrontFirm"), sign) << Recent() << inst.Logs();
  ASSERT_TRUE(Offered("10001,10002 (entries 2)")) << TraderLog(inst);

  // Batch groups (the installation grants every right, 0x10 among them),
  // offered after the users through their logged-in default account, in the
  // order they were first offered.
  EXPECT_EQ(Ask("lk batchgroup G2 10002 " + sign + " 10001 10002", "lk batchgroup"), "lk batchgroup 0 0");
  ASSERT_TRUE(Offered("10001,10002,G2:10002 (entries 3)")) << TraderLog(inst);
  EXPECT_EQ(Ask("lk batchgroup G1 10001 " + sign + " 10001", "lk batchgroup"), "lk batchgroup 0 0");
  ASSERT_TRUE(Offered("10001,10002,G2:10002,G1:10001 (entries 4)")) << TraderLog(inst);

  // A logged-out account and the group it is the default of are kept, not offered.
  EXPECT_EQ(Ask("lk tlogout 10002 " + sign, "lk tlogout"), "lk tlogout 0");
  ASSERT_TRUE(Offered("10001,G1:10001 (entries 4)")) << TraderLog(inst) << Recent();
  EXPECT_EQ(Ask("lk tlogout 10001 " + sign, "lk tlogout"), "lk tlogout 0");
  ASSERT_TRUE(Offered(" (entries 4)")) << TraderLog(inst) << Recent();
}


// The click panels' extended order in the whole chain (ClientLink,
// ServiceHost, SharedServices, the trade hub, the CTP gateway, simfront): the
// check send places nothing and clears its flag; the final send places
// exactly one order, which fills at simfront.
using ClickTraderOrders = e2e::Chain;
using e2e::Field;

TEST_F(ClickTraderOrders, ACheckedClickOrderIsPlacedOnceAndFills) {
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent();
  const std::size_t since = inst.Seen().size();
  const std::string order = "lk orderex 10001 " + sign + " SHFE|F|CU|2309 1 BO 0 1 ";
  EXPECT_EQ(Ask(order + "16", "lk orderex ").rfind("lk orderex 0 seq ", 0), 0u) << Recent();
  const std::string checked = inst.Line("lk orderexrsp ");
  EXPECT_EQ(checked.rfind("lk orderexrsp 0 ", 0), 0u) << checked;
  EXPECT_EQ(Field(checked, "flags"), "0") << checked;
  EXPECT_EQ(Field(checked, "rule"), "3") << checked;

  EXPECT_EQ(Ask(order + "0", "lk orderex ").rfind("lk orderex 0 seq ", 0), 0u) << Recent();
  const std::string placed = inst.Line("lk orderexrsp ");
  EXPECT_EQ(placed.rfind("lk orderexrsp 0 ", 0), 0u) << placed;
  ASSERT_TRUE(inst.WaitFor("lk orderrow push ", since, true)) << Recent() << inst.Logs();
  // Filled: its push with state 6.
  std::string id;
  for (std::size_t from = since; id.empty() && inst.WaitFor("lk orderrow push ", from, true);) {
    for (const std::string& row : Lines("lk orderrow push ", from))
      if (Field(row, "state") == "6") id = Field(row, "id");
    from = inst.Seen().size();
  }
  ASSERT_FALSE(id.empty()) << Recent();
  // One order only: every order push since the first send is of that order.
  for (const std::string& row : Lines("lk orderrow push ", since)) EXPECT_EQ(Field(row, "id"), id) << row;
}

}  // namespace
