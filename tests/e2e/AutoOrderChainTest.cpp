// AutoOrder in the whole chain: the chain tests' build of the plug-in (its
// shipped code with the probe's read-out entry point) stands in the
// installation in place of the shipped one; the client binds it, and after
// a trade login its rights are ClientLink's.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"

namespace {

class AutoOrderChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); });
  }
};

TEST_F(AutoOrderChain, ThePluginBindsAndTakesClientLinksRightsAfterTheLogin) {
  // Bound and started: the read-out answers from the plug-in's own object.
  EXPECT_EQ(Ask("ao contract", "ao "), "ao contract ");
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  const std::string link = Ask("lk rights", "lk rights");
  ASSERT_EQ(link.rfind("lk rights ", 0), 0u) << link;
  const std::string expected = "ao rights " + link.substr(10);
  EXPECT_EQ(AskUntil("ao rights", "ao rights", [&](const std::string& l) { return l == expected; }), expected);
  // The menu commands it serves, and one it does not.
  EXPECT_EQ(Ask("ao command 30", "ao command"), "ao command 1");
  EXPECT_EQ(Ask("ao command 34", "ao command"), "ao command 0");
  // The current contract as ClickTrader would set it, the second time unchanged.
  EXPECT_EQ(Ask("ao op setcontract SHFE|F|CU|2609", "ao setcontract"), "ao setcontract");
  EXPECT_EQ(Ask("ao contract", "ao contract"), "ao contract SHFE|F|CU|2609");
  EXPECT_EQ(inst.Logs().find("AutoOrder is not loaded"), std::string::npos);
}

// What the trader finds of it in the main window: its commands in the menus
// (银期转账 and 账单查询 under 功能, 交易设置 under 设置, 关于 under 帮助), each
// menu opened by a click on its button, and its window keys on the
// keyboard: Shift+F3 asks for the radar results, whose window this build
// does not have yet, as its log says once.
TEST_F(AutoOrderChain, TheMainWindowsMenusAndKeysReachIt) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  // The probe speaks UTF-8; this file's plain literals are GB18030.
  auto utf8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
  const struct {
    const char8_t* menu;
    std::vector<const char8_t*> items;
  } menus[] = {{u8"功能", {u8"银期转账", u8"账单查询"}}, {u8"设置", {u8"交易设置"}}, {u8"帮助", {u8"关于"}}};
  for (const auto& m : menus) {
    inst.Send("open " + utf8(m.menu));
    const std::string shown = Ask("menuitems", "menuitems");
    for (const char8_t* item : m.items)
      EXPECT_NE((shown + "|").find("|" + utf8(item) + "|"), std::string::npos) << utf8(m.menu) << ": " << shown;
  }
  const std::string note = "the radar results window is not built";
  EXPECT_TRUE(inst.LogsHolding(note).empty()) << "nothing asked for it yet";
  inst.Send("key 114");  // Shift+F3
  inst.Send("keyup 114");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (inst.LogsHolding(note).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(inst.LogsHolding(note).empty()) << Recent();
}

}  // namespace
