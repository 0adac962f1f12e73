// The click-order window in the whole chain: ClickTrader makes it hidden
// once ServiceHost's quote and access data are ready, the menu command and
// the space bar show and hide it, and a price-seek record reaches the page
// its id names (the window's own, another plug-in's borrowed one) and no
// page when nobody holds the id.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Chain.h"

namespace {

void UseWindowChainBuild(e2e::Installation& inst) { inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN); }

class ClickOrderWindowChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseWindowChainBuild); }
  // The window's state once it is `want` (10 s at most): the last answer.
  std::string WindowState(const std::string& want) {
    std::string state;
    for (int i = 0; i < 100 && state != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      state = Ask("ct window state", "ct window ");
    }
    return state;
  }
};

TEST_F(ClickOrderWindowChain, TheWindowIsMadeHiddenAndTheMenuAndSpaceBarShowAndHideIt) {
  ASSERT_EQ(WindowState("ct window exists 1 shown 0"), "ct window exists 1 shown 0") << Recent() << inst.Logs();
  EXPECT_EQ(Ask("ct window menu", "ct window "), "ct window exists 1 shown 1");
  EXPECT_EQ(Ask("ct window space", "ct window "), "ct window exists 1 shown 0");
  EXPECT_EQ(Ask("ct window space", "ct window "), "ct window exists 1 shown 1");
  EXPECT_EQ(Ask("ct window space", "ct window "), "ct window exists 1 shown 0");
}

TEST_F(ClickOrderWindowChain, APriceSeekRecordReachesThePageItsIdNames) {
  ASSERT_EQ(WindowState("ct window exists 1 shown 0"), "ct window exists 1 shown 0") << Recent() << inst.Logs();
  const std::string own = Ask("ct window seek own 7", "ct window ");
  EXPECT_EQ(own.rfind("ct window own 7 other ", 0), 0u) << own;
  EXPECT_NE(own, "ct window own 7 other 7");  // the borrowed page keeps its own value
  EXPECT_EQ(Ask("ct window seek other 8", "ct window "), "ct window own 7 other 8");
  EXPECT_EQ(Ask("ct window seek unknown 9", "ct window "), "ct window own 7 other 8");
}

}  // namespace
