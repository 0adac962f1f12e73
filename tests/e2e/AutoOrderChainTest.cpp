// AutoOrder in the whole chain: the chain tests' build of the plug-in (its
// shipped code with the probe's read-out entry point) stands in the
// installation in place of the shipped one; the client binds it, and after
// a trade login its rights are ClientLink's.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
