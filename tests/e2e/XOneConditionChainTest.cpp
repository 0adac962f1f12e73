// A condition order of a trader logged in through the shipped X-One site:
// the login window (the X-One site stored as the last login's), the
// condition order window opened by a click on ClickTrader's panel button, a
// "last >= X" order held; simfront's price set through its control port
// crosses X, the order fires and simfront's account holds the fill.
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Chain.h"

namespace {

void XOneSiteStart(e2e::Installation& inst) {
  std::filesystem::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
  std::ofstream(inst.root() / "config/LoginDesk.Account.pri", std::ios::binary | std::ios::trunc)
      << "[MultiAccount]\r\nAccount1=SimFrontXOne|01|10001|0|SIM|0|0|0|0|0\r\n[PAGE_TYPE]\r\nPage=0\r\n";
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
  inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
  inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
}

class XOneConditionChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&XOneSiteStart); }

  // simfront's long lots of copper 2309 in 10001's account.
  int LongLots() {
    const std::string line = inst.Control("position 10001 cu2309");
    return line.rfind("OK long ", 0) == 0 ? std::atoi(line.c_str() + 8) : -1;
  }
  // The condition order window opened by a click on the panel's condition
  // button, once it shows a last price (the market ticking until a trade
  // gives one); its read-out line.
  std::string OpenedFromThePanel() {
    std::string opened;
    for (int i = 0; i < 100; ++i) {
      opened = Ask("ct panel open 10001 SHFE|F|CU|2309 2", "ct panel");
      if (opened != "ct panel no account") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string spot = Ask("ct panelbutton " + e2e::Utf8(u8"条件单"), "ct panelbutton");
    EXPECT_NE(spot, "ct panelbutton none") << opened << Recent();
    if (spot == "ct panelbutton none") return {};
    EXPECT_EQ(Ask("ct panelclick " + spot.substr(15), "ct panelclick").rfind("ct panelclick t ", 0), 0u);
    std::string line;
    for (int i = 0; i < 150; ++i) {
      line = Ask("ao cond read", "ao cond");
      if (line.rfind("ao cond shown=1 ", 0) == 0 && line.find(" contract=") != std::string::npos &&
          line.find(" last= ") == std::string::npos)
        break;
      inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return line;
  }
  // The send pressed and every question it asks confirmed as it comes;
  // the send's answer line and the number of questions.
  std::pair<std::string, int> SendConfirmingAll() {
    const std::size_t since = inst.Seen().size();
    const int windows = Windows();
    inst.Send("ao cond press send");
    int questions = 0;
    for (int i = 0; i < 300; ++i) {
      for (std::size_t k = since; k < inst.Seen().size(); ++k)
        if (inst.Seen()[k].rfind("ao cond pressed send", 0) == 0) return {inst.Seen()[k], questions};
      if (Windows() > windows) {
        const char* folder = std::getenv("KORVANE_SCREENSHOTS");
        if (folder != nullptr && *folder != '\0')
          Ask("winpng " + std::string(folder) + "/xone-cond-question" + std::to_string(questions) + ".png", "winpng");
        if (Ask("box enter", "box ") == "box sent") ++questions;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {{}, questions};
  }
};

TEST_F(XOneConditionChain, ALastAtLeastOrderFiresWhenSimfrontsPriceCrossesIt) {
  LogInThroughTheWindow();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  const std::string shown = OpenedFromThePanel();
  ASSERT_NE(shown.find(" label=cu2309 "), std::string::npos) << shown << Recent();
  const int lotsBefore = LongLots();
  ASSERT_GE(lotsBefore, 0);

  // Buy one lot once the last is at least 68,500: held, the market at 68,000.
  for (const auto& [control, value] : std::vector<std::pair<std::string, std::string>>{
           {"kind", "0"}, {"compare", "0"}, {"trigger", "68500"}, {"pricemode", "2"}, {"ticks", "5"}, {"qty", "1"}})
    EXPECT_EQ(Ask("ao cond set " + control + " " + value, "ao cond set"), "ao cond set " + control);
  const auto [sent, questions] = SendConfirmingAll();
  EXPECT_EQ(sent, "ao cond pressed send 0") << questions << " questions\n" << Ask("ao cond read", "ao cond") << Recent();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(inst.Control("tick"), "OK");
  EXPECT_EQ(LongLots(), lotsBefore) << "held below its trigger";

  // simfront's price crosses 68,500: the order fires and fills there.
  ASSERT_EQ(inst.Control("price cu2309 68510"), "OK");
  int lots = lotsBefore;
  for (int i = 0; i < 300 && lots == lotsBefore; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (i % 10 == 9) inst.Control("price cu2309 68510");
    lots = LongLots();
  }
  EXPECT_EQ(lots, lotsBefore + 1) << inst.Control("position 10001 cu2309") << "\n" << Recent() << inst.Logs();
}

}  // namespace
