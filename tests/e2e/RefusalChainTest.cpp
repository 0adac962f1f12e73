// A refused order in the whole chain: 900 lots of copper bought through
// the click-order window's panel (within simfront's per-order maximum of
// 1000) are more than 10001's funds at simfront, which refuses the order
// with its own text for lack of funds. The text reaches the window's order
// list (the row's error column and the list's status bar) and the panel's
// message list beside the order's notice, in the full window and in its
// reduced form.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Chain.h"

namespace {

// simfront's text for an order its funds do not cover, UTF-8.
const std::string kNoFunds = "CTP:\xE8\xB5\x84\xE9\x87\x91\xE4\xB8\x8D\xE8\xB6\xB3";

void UseRefusalChainBuilds(e2e::Installation& inst) {
  inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
  inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
}

class RefusalChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseRefusalChainBuilds); }
};

TEST_F(RefusalChain, TheBrokersReasonForARefusedClickOrderShowsInTheOrderListAndTheMessageList) {
  const std::string made = AskUntil("ct window state", "ct window ",
                                    [](const std::string& l) { return l == "ct window exists 1 shown 0"; });
  ASSERT_EQ(made, "ct window exists 1 shown 0") << Recent() << inst.Logs();
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent();
  ASSERT_EQ(Ask("ct window menu", "ct window "), "ct window exists 1 shown 1");
  // Typed again while the freshly shown window has not taken the keys yet;
  // once the contract is taken, its quote is waited for without typing it
  // again (that would start its subscription over).
  std::string panel;
  for (int attempt = 0; attempt < 5 && e2e::Field(panel, "contract") != "SHFE|F|CU|2309"; ++attempt) {
    ASSERT_EQ(Ask("ct window order type cu2309", "ct window "), "ct window order typed");
    for (int i = 0; i < 200; ++i) {
      panel = Ask("ct window order state", "ct window ");
      const bool taken = e2e::Field(panel, "contract") == "SHFE|F|CU|2309";
      if ((taken && e2e::Field(panel, "buy") != "-") || (!taken && i >= 30)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_NE(e2e::Field(panel, "buy"), "-") << panel << Recent();
  ASSERT_EQ(e2e::Field(panel, "contract"), "SHFE|F|CU|2309") << panel << Recent();
  ASSERT_EQ(Ask("ct window order price 68000", "ct window "), "ct window order typed");
  ASSERT_EQ(Ask("ct window order quantity 900", "ct window "), "ct window order typed");
  ASSERT_EQ(e2e::Field(AskUntil("ct window order state", "ct window ",
                                [](const std::string& l) { return e2e::Field(l, "price") == "68000"; }),
                       "price"),
            "68000");
  // The window's order list, shown as a trader clicks its tab.
  const std::string view = Ask("ct window list view 1", "ct window ");
  ASSERT_EQ(view.rfind("ct window list view ", 0), 0u) << view;
  const std::string taken = Ask("tv ordertake " + view.substr(std::string("ct window list view ").size()), "tv ");
  ASSERT_NE(taken, "tv none");
  const std::string slot = taken.substr(3, taken.find(' ', 3) - 3);
  ASSERT_EQ(Ask("ct window list tab 1", "ct window "), "ct window list clicked");
  ASSERT_EQ(AskUntil("ct window list shown", "ct window ", [](const std::string& l) { return l == "ct window list shown 1"; }),
            "ct window list shown 1");

  const std::string inserts = inst.Control("request-count 10001 ReqOrderInsert");
  ASSERT_EQ(inserts, "OK 0");
  ASSERT_EQ(Ask("ct window order buy", "ct window "), "ct window order pressed");
  const std::string failed = Ask("tv statetext B", "tv ").substr(3);
  const std::string rows = AskUntil("tv orderrows " + slot, "tv ", [&](const std::string& l) {
    return l.find("\t" + failed + "\t") != std::string::npos;
  });
  ASSERT_NE(rows.find("\t" + failed + "\t"), std::string::npos) << rows << Recent() << inst.Logs();
  EXPECT_NE(rows.find("\t900\t"), std::string::npos) << rows;
  EXPECT_EQ(inst.Control("request-count 10001 ReqOrderInsert"), "OK 1") << "the order reached simfront";
  EXPECT_EQ(AskUntil("tv ordercell " + slot + " 1 39", "tv ",
                     [&](const std::string& l) { return l == "tv 31 : " + kNoFunds; }),
            "tv 31 : " + kNoFunds)
      << "the row's error column";
  EXPECT_EQ(Ask("tv orderclick " + slot + " 1", "tv ").rfind("tv clicked ", 0), 0u);
  EXPECT_EQ(AskUntil("tv orderstatus " + slot, "tv ", [&](const std::string& l) { return l == "tv 31 : " + kNoFunds; }),
            "tv 31 : " + kNoFunds)
      << "the list's status bar";

  // The message list: the order's notice line ends with simfront's text.
  const std::string notices = AskUntil("ct window order notices", "ct window ", [&](const std::string& l) {
    return l.find(kNoFunds) != std::string::npos;
  });
  EXPECT_EQ(notices.rfind("ct window order notices shown ", 0), 0u) << notices;
  EXPECT_NE(notices.find("900"), std::string::npos) << notices;
  EXPECT_NE(notices.find(kNoFunds), std::string::npos) << notices << Recent();

  // The reduced window: its message list, under the order buttons, shows
  // the newest line with the reason, readable.
  ASSERT_EQ(Ask("ct window compact", "ct window "), "ct window compact 1");
  const std::string reduced = AskUntil("ct window order notices", "ct window ", [&](const std::string& l) {
    return l.rfind("ct window order notices shown ", 0) == 0 && l.find(kNoFunds) != std::string::npos;
  });
  EXPECT_EQ(reduced.rfind("ct window order notices shown ", 0), 0u) << reduced;
  EXPECT_NE(reduced.find("900"), std::string::npos) << reduced;
  EXPECT_NE(reduced.find(kNoFunds), std::string::npos) << reduced;
  EXPECT_EQ(reduced.find(" | "), std::string::npos) << "the newest line alone: " << reduced;
  // With KORVANE_SCREENSHOTS set to a folder, the reduced window is left there.
  if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0')
    EXPECT_EQ(Ask(std::string("ct windowpng ") + folder + "/refusal-reduced.png", "ct windowpng"), "ct windowpng 1");
  ASSERT_EQ(Ask("ct window compact", "ct window "), "ct window compact 0");
}

}  // namespace
