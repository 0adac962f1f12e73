// ClickTrader's cloud spread page and login page in the whole chain: a spread
// configuration saved through ClientLink into ServiceHost's SettingsStore,
// the page's order sent as 0x3045 through ServiceHost to the trade hub,
// whose spread-order row (kind 24) comes back through TradeLedger's table;
// the login page of simfront's account after a real login.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"

namespace {

void UseSpreadChainBuild(e2e::Installation& inst) { inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN); }

// On ClickTrader's chain build, the page on the probe's own form: the
// spread's configuration is saved through ClientLink and the page's leg
// part sent whole by the chain build, and the login page is attached
// hidden; neither is yet reached from a window of the installation.
class CloudSpreadChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseSpreadChainBuild); }
  void SetUp() override {
    e2e::Chain::SetUp();
    if (sign_.empty()) sign_ = TradeLogin("10001", "sim123456");
    ASSERT_FALSE(sign_.empty()) << Recent();
  }
  std::string Spread(const std::string& command) { return Ask("ct spread " + command, "ct spread "); }
  // A command naming an account: ClickTrader's account list fills from
  // ClientLink's users after the login is ready, on its own dispatch, so
  // the command is asked again while the account is not there yet.
  std::string SpreadOfAccount(const std::string& command) {
    std::string answer;
    for (int i = 0; i < 150; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      answer = Spread(command);
      if (answer != "ct spread no account") break;
    }
    return answer;
  }
  static std::string sign_;
};
std::string CloudSpreadChain::sign_;

std::string SpreadUnhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

template <class T>
T SpreadAt(const std::string& bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::string SpreadText(const std::string& bytes, std::size_t offset, std::size_t size) {
  const std::string field = bytes.substr(offset, size);
  return field.substr(0, field.find('\0'));
}

TEST_F(CloudSpreadChain, ASpreadOrderReachesTheHubWithItsLegsSidesQuantitiesAndName) {
  const std::string code = "SPD|S|CU|2309|2310";
  EXPECT_EQ(Spread("save " + code + " SHFE|F|CU|2309 B SHFE|F|CU|2310 S"), "ct spread saved 0") << Recent();
  // The server keeps it and ClientLink hears it back.
  bool saved = false;
  for (int i = 0; i < 100 && !saved; ++i) {
    saved = Spread("has " + code) == "ct spread yes";
    if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(saved) << Recent() << inst.Logs();

  EXPECT_EQ(Ask("lk topen 24 ctspd", "lk topen"), "lk topen 0");
  // The shipped site's login has its cloud session (the cloud byte 1): the
  // page sends the spread order to the hub for it; its leg part goes to the
  // hub as it would.
  // The cloud session logs in just after the ready; until its cloud byte
  // comes the page refuses with 252 and sends nothing, so it is asked again.
  std::string sent;
  for (int i = 0; i < 150; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sent = SpreadOfAccount("send 10001 " + code);
    if (sent != "ct spread refused 252") break;
  }
  ASSERT_EQ(sent, "ct spread sent 0") << Recent() << inst.Logs();
  ASSERT_EQ(SpreadOfAccount("sendlegs 10001"), "ct spread sent 0") << Recent() << inst.Logs();

  // TradeLedger's table follows the hub on its own thread: asked until the row is there.
  std::string row;
  for (int round = 0; round < 100 && row.empty(); ++round) {
    const std::size_t from = inst.Seen().size();
    if (Ask("lk tquerytable 24 ctspd", "lk table ctspd ").rfind("lk table ", 0) != 0) break;
    for (const std::string& line : Lines("lk tablerow ctspd ", from)) {
      const std::string bytes = SpreadUnhex(line.substr(std::strlen("lk tablerow ctspd ")));
      if (bytes.size() == 1009 && SpreadText(bytes, 42, 101) == code) row = bytes;
    }
    if (row.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(row.size(), 1009u) << Recent() << inst.Logs();
  EXPECT_EQ(SpreadText(row, 0, 21), SpreadUnhex(sign_));  // the login answer gives the sign in hex
  EXPECT_EQ(SpreadText(row, 21, 21), "10001");
  EXPECT_EQ(SpreadText(row, 143, 101), "SHFE|F|CU|2309");
  EXPECT_EQ(SpreadText(row, 244, 101), "SHFE|F|CU|2310");
  EXPECT_EQ(row.substr(345, 202), std::string(202, '\0')) << "legs C and D";
  EXPECT_EQ(SpreadAt<std::uint32_t>(row, 648), 2u);
  EXPECT_EQ(row[654], 'B');
  EXPECT_EQ(row[655], 'S');
  EXPECT_EQ(SpreadAt<std::int32_t>(row, 658), 1);
  EXPECT_EQ(SpreadAt<std::int32_t>(row, 662), 2);
  EXPECT_EQ(SpreadAt<std::int32_t>(row, 666), 0);
  EXPECT_EQ(SpreadAt<std::int32_t>(row, 670), 0);
  EXPECT_EQ(SpreadText(row, 678, 101), code + " name");
  EXPECT_EQ(row.substr(678 + 51, 50), std::string(50, '\0')) << "the name's 51 bytes, then zeros";
  EXPECT_EQ(row[846], 'A');
  EXPECT_EQ(Spread("close"), "ct spread closed");
}

TEST_F(CloudSpreadChain, TheLoginPageShowsTheAccountItsSiteAndTheReadyLogin) {
  const std::string answer = SpreadOfAccount("login 10001");
  ASSERT_EQ(answer.rfind("ct spread ", 0), 0u) << Recent();
  std::vector<std::string> lines;
  std::string rest = answer.substr(std::strlen("ct spread "));
  for (std::size_t at; (at = rest.find('|')) != std::string::npos; rest = rest.substr(at + 1))
    lines.push_back(rest.substr(0, at));
  lines.push_back(rest);
  ASSERT_EQ(lines.size(), 5u) << answer;
  EXPECT_NE(lines[0].find("10001(10001)"), std::string::npos) << answer;
  EXPECT_NE(lines[1].size(), 0u) << answer;
  // simfront's trade site: its address and the port the installation gave it.
  EXPECT_NE(lines[2].find("127.0.0.1 " + std::to_string(inst.FrontPort())), std::string::npos) << answer;
  // SelfDefine 152 in the installation's language (the file's UTF-8, whatever this file's literals become).
  const std::string ready(reinterpret_cast<const char*>(u8"登录成功"));
  EXPECT_NE(lines[4].find(ready), std::string::npos) << answer;
}

}  // namespace
