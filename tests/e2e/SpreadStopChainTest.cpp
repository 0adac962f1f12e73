// A spread of the trader's own defined from the spread grid's menu, and an
// exchange spread closed by a stop-loss from the arbitrage panel's stop
// tab, in the whole chain: QuoteBoard's chain build (the probe's "qb
// spreadgrid" and "qb spreadmenu"), AutoOrder's (its "ao spreaddlg"
// commands read the definition dialog inside its modal run, "ao arb" the
// local arbitrage tab, "ao arbpanel" the panel the window menu opens),
// TradeViews' (its spread-order tab), ServiceHost with SettingsStore,
// SharedServices and the order cloud, and simfront's exchange. The dialog
// saves "A-B" of copper 2309 and 2310; ClientLink lists it as a spread of
// the trader's own once SettingsStore echoes it, and again after a
// restart. The trader holds the exchange's SP a2305&a2309, clicks its bid
// on page 3's stop tab, which shows both legs for 10001, and sends a
// closing stop-loss "<=" five ticks below the spread's last; TradeViews
// lists it, and when simfront's prices fall through it the order cloud
// closes both legs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ArbitrageChain.h"
#include "Chain.h"

namespace {

using e2e::ArbField;

void UseSpreadStopBuilds(e2e::Installation& inst) {
  e2e::UseArbitrageBuilds(inst);
  inst.UseQuoteReadoutBuilds();
}

const char kCopperKey[] = "SHFE|F|CU|2309-SHFE|F|CU|2310";
// The exchange's soybean calendar spread SP a2305&a2309 as ClientLink lists it.
const char kSoyKey[] = "DCE|F|A|2305-DCE|F|A|2309";

class SpreadStopChain : public e2e::SpreadPanelChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseSpreadStopBuilds); }

  // simfront's lots of 10001 in `instrument`, long and short.
  std::pair<int, int> Lots(const std::string& instrument) {
    std::istringstream in(inst.Control("position 10001 " + instrument));
    std::pair<int, int> lots{-1, -1};
    for (std::string word; in >> word;) {
      if (word == "long") in >> lots.first;
      if (word == "short") in >> lots.second;
    }
    return lots;
  }
  // Those lots once they are `want` (the market stepping between the
  // looks): the last read.
  std::pair<int, int> LotsUntil(const std::string& instrument, std::pair<int, int> want) {
    std::pair<int, int> lots = Lots(instrument);
    for (int i = 0; i < 150 && lots != want; ++i) {
      inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lots = Lots(instrument);
    }
    return lots;
  }
  // The soybean legs and their spread at known books: a2305 at `last2305`
  // and a2309 at 5100, the spread at `spread`, a tick (1) each side of the last.
  void SoyAt(int last2305, int spread) {
    const auto book = [](int last) {
      return std::to_string(last) + " " + std::to_string(last - 1) + " " + std::to_string(last + 1);
    };
    ASSERT_EQ(inst.Control("price a2305 " + book(last2305)), "OK");
    ASSERT_EQ(inst.Control("price a2309 " + book(5100)), "OK");
    ASSERT_EQ(inst.Control("price SP a2305&a2309 " + book(spread)), "OK");
  }
};

TEST_F(SpreadStopChain, ASpreadDefinedFromTheGridsMenuIsKeptAndAStopLossOnTheExchangeSpreadClosesBothLegs) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();

  // The spread grid's "new spread" item opens the dialog; the trader names
  // the spread and types the legs; the formula "A-B", the sides (buy A,
  // sell B) and the ratios are the new dialog's.
  ASSERT_EQ(Ask("qb spreadgrid 0", "qb spreadgrid"), "qb spreadgrid 0 1") << Recent();
  const std::size_t menuFrom = inst.Seen().size();
  inst.Send("qb spreadmenu 0 46");
  const std::string fresh = AskUntil("ao spreaddlg read", "ao spreaddlg",
                                     [](const std::string& l) { return l != "ao spreaddlg none"; });
  ASSERT_EQ(fresh, "ao spreaddlg edit=0 name= formula=A-B") << Recent() << inst.Logs();
  // Typed as the trader types (the dialog's window has the keyboard): a
  // click on the name edit and the name; a click on each leg's code edit,
  // the code, Enter for the first entry of its list.
  EXPECT_EQ(Ask("winclick 215 74", "winclick"), "winclick sent");
  EXPECT_EQ(Ask(e2e::Utf8(u8"wintype 铜跨期"), "wintype"), "wintype sent");
  for (const auto& [y, code] : {std::pair<int, const char*>{129, "cu2309"}, {164, "cu2310"}}) {
    EXPECT_EQ(Ask("winclick 240 " + std::to_string(y), "winclick"), "winclick sent");
    EXPECT_EQ(Ask(std::string("wintype ") + code, "wintype"), "wintype sent");
    EXPECT_EQ(Ask("winkey 13", "winkey"), "winkey sent");
  }
  const std::string typed = AskUntil("ao spreaddlg read", "ao spreaddlg", [](const std::string& l) {
    return l.find(" leg1=") != std::string::npos && l.find(" leg1=CU2310:") == std::string::npos;
  }, 50);
  EXPECT_EQ(typed, e2e::Utf8(u8"ao spreaddlg edit=0 name=铜跨期 formula=A-B leg0=SHFE CU 2309:B:1 leg1=SHFE CU 2310:S:1"))
      << Recent();
  const std::filesystem::path shots = ::testing::TempDir();
  EXPECT_EQ(Ask("winpng " + (shots / "spread-dialog.png").string(), "winpng"), "winpng 1");
  // Its confirm button; a refused definition asks its message box instead
  // (saved as a picture for the failure).
  const int boxes = Windows();
  EXPECT_EQ(Ask("winclick 598 401", "winclick"), "winclick sent");
  if (!inst.WaitFor("qb spreadmenu 1", menuFrom, false, std::chrono::seconds(20)) && Windows() >= boxes) {
    const std::string box = (shots / "spread-dialog-refused.png").string();
    ADD_FAILURE() << "the dialog asked instead of saving: " << Ask("winpng " + box, "winpng") << " " << box;
    EXPECT_EQ(Ask("box enter", "box "), "box sent");
  }
  ASSERT_TRUE(inst.WaitFor("qb spreadmenu 1", menuFrom)) << "the menu's command ends with the dialog" << Recent();
  EXPECT_EQ(Ask("ao spreaddlg read", "ao spreaddlg"), "ao spreaddlg none");

  // ClientLink lists it as the trader's own once SettingsStore has echoed
  // it, and again from the server's store after a restart.
  EXPECT_EQ(AskUntil(std::string("ao spreaddlg listed ") + kCopperKey, "ao spreaddlg",
                     [](const std::string& l) { return l == "ao spreaddlg listed S"; }),
            "ao spreaddlg listed S")
      << Ask("qb spreadconfigs", "qb spreadconfigs") << Recent() << inst.Logs();
  EXPECT_NE(Ask("qb spreadconfigs", "qb spreadconfigs").find(kCopperKey), std::string::npos);
  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  ASSERT_TRUE(inst.WaitFor("lk state 10", inst.RunStart())) << inst.Logs();
  SuiteSign().clear();
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  EXPECT_EQ(AskUntil(std::string("ao spreaddlg listed ") + kCopperKey, "ao spreaddlg",
                     [](const std::string& l) { return l == "ao spreaddlg listed S"; }),
            "ao spreaddlg listed S")
      << Recent() << inst.Logs();
  // simfront's log begins again with the restart.
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();

  // The exchange's spread SP a2305&a2309 as the data vendor lists it
  // (a2305 bought, a2309 sold): the trader holds one more of it, bought
  // from the local arbitrage tab.
  ASSERT_EQ(Ask(std::string("ao spreaddlg listed ") + kSoyKey, "ao spreaddlg"), "ao spreaddlg listed E") << Recent();
  const std::pair<int, int> held2305 = Lots("a2305"), held2309 = Lots("a2309");
  ASSERT_GE(held2305.first, 0) << inst.Control("position 10001 a2305");
  SoyAt(5200, 100);
  ASSERT_EQ(ArbField(Ask(std::string("ao arb spread ") + kSoyKey, "ao arb"), "spread"), kSoyKey) << Recent();
  EXPECT_EQ(Ask("ao arb set basis0 0", "ao arb"), "ao arb set basis0");
  EXPECT_EQ(Ask("ao arb set basis1 0", "ao arb"), "ao arb set basis1");
  EXPECT_EQ(Ask("ao arb set condition 0", "ao arb"), "ao arb set condition");
  EXPECT_EQ(Ask("ao arb set price -1000", "ao arb"), "ao arb set price");
  EXPECT_EQ(Ask("ao arb set qty 1", "ao arb"), "ao arb set qty");
  ASSERT_EQ(Ask("ao arb press send", "ao arb"), "ao arb pressed send 1") << Ask("ao arb read", "ao arb") << Recent();
  ASSERT_EQ(LotsUntil("a2305", {held2305.first + 1, held2305.second}),
            std::make_pair(held2305.first + 1, held2305.second))
      << Recent() << inst.Logs();
  ASSERT_EQ(LotsUntil("a2309", {held2309.first, held2309.second + 1}),
            std::make_pair(held2309.first, held2309.second + 1))
      << inst.Logs();

  // Page 3's arbitrage panel, its stop tab: a click on the spread's bid
  // shows both legs for the one account.
  ASSERT_TRUE(PickMenuItem(e2e::Utf8(u8"窗口"), e2e::Utf8(u8"套利下单"))) << Recent();
  ASSERT_EQ(ArbField(AskUntil("ao arbpanel read", "ao arbpanel",
                              [](const std::string& l) { return l.rfind("ao arbpanel tab=", 0) == 0; }),
                     "tab"),
            "1")
      << Recent();
  EXPECT_EQ(Ask("ao arbpanel tab 2", "ao arbpanel"), "ao arbpanel tab 2");
  SoyAt(5200, 100);  // the spread's last 100, its bid 99, its ask 101
  const std::string click =
      std::string("contractid=") + kSoyKey + ";field=18;src=grid;LastP=100;BidP=99;BidV=1;AskP=101;AskV=1;";
  ASSERT_EQ(Ask("qf send 3 QuoteFrames LButtonDown " + click, "qf send"), "qf send") << Recent();
  const std::string shown = AskUntil("ao arbpanel read", "ao arbpanel", [](const std::string& l) {
    return ArbField(l, "stop") == kSoyKey && ArbField(l, "s1").find(",10001") != std::string::npos;
  });
  ASSERT_EQ(ArbField(shown, "stop"), kSoyKey) << shown << Recent();
  EXPECT_EQ(ArbField(shown, "s0"), "1,10001") << shown;
  EXPECT_EQ(ArbField(shown, "s1"), "1,10001") << shown;
  EXPECT_EQ(ArbField(shown, "sside"), "S") << "a stop that sells the spread held: " << shown;

  // A closing stop-loss of one lot, "<=" five ticks below the last: 95.
  ASSERT_EQ(Ask("tv spreadtab", "tv spreadtab"), "tv spreadtab made") << Recent();
  const std::set<std::string> before = Listed();
  EXPECT_EQ(Ask("ao arbpanel set stop condition 1", "ao arbpanel"), "ao arbpanel set");
  EXPECT_EQ(Ask("ao arbpanel set stop openclose 1", "ao arbpanel"), "ao arbpanel set");
  EXPECT_EQ(Ask("ao arbpanel set stop qty 1", "ao arbpanel"), "ao arbpanel set");
  EXPECT_EQ(Ask("ao arbpanel set stop trigger 95", "ao arbpanel"), "ao arbpanel set");
  ASSERT_EQ(AnsweringBox("ao arbpanel press stop", "ao arbpanel pressed stop"), "ao arbpanel pressed stop 1")
      << Recent() << inst.Logs();
  const std::string id = NewSpreadId(before);
  ASSERT_FALSE(id.empty()) << Ask("tv spreadpage 0", "tv spreadpage") << Recent() << inst.Logs();
  // Its card, once drawn, shows the trigger.
  const std::string card = AskUntil("tv spreadcard 0 " + id, "tv spreadcard",
                                    [](const std::string& l) { return l.find(" <= 95") != std::string::npos; });
  EXPECT_NE(card.find(" <= 95"), std::string::npos) << card;
  EXPECT_TRUE(AwaitSimfront(", mode 11, held as ")) << "a stop-loss held by the cloud: " << inst.Logs();
  EXPECT_EQ(Lots("a2305").first, held2305.first + 1) << "not fired above its trigger";

  // a2305 falls by 50 and the spread with it: sold at its bid it is 49;
  // the cloud fires the stop there and both legs close.
  SoyAt(5150, 50);
  const auto fired = [&] {
    const std::string log = e2e::FileText(inst.root() / "simfront.err");
    int n = 0;
    for (std::size_t at = log.find(" of 10001 fires at "); at != std::string::npos; at = log.find(" of 10001 fires at ", at + 1))
      ++n;
    return n;
  };
  for (int i = 0; i < 300 && fired() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(fired(), 2) << "the spread bought, then its stop-loss: " << inst.Logs();
  EXPECT_EQ(LotsUntil("a2305", held2305), held2305) << Recent() << inst.Logs();
  EXPECT_EQ(LotsUntil("a2309", held2309), held2309) << inst.Logs();
}

}  // namespace
