// The user's own indicators in the whole chain: a user indicator of the
// installation's User folder found by MacroKeys' search once the catalogue
// is read again, and a failing user script's message in AutoOrder's
// message window, Chinese text intact.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Chain.h"

namespace {

using e2e::Utf8;

void WriteUserFile(e2e::Installation& inst, const std::string& name, const std::string& text) {
  std::ofstream(inst.root() / "IndicatorHub/User" / name, std::ios::binary) << text;
}

class IndicatorChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
      std::filesystem::create_directories(inst.root() / "IndicatorHub/User");
      WriteUserFile(inst, "UserIndex.py",
                    "IndexsList = [{'name': 'MYLINE', 'desciption': 'mine', 'type': 5, 'param': [{'N': (3, 3)}]},\n"
                    "              {'name': 'BADLINE', 'type': 3, 'param': [{'N': (3, 3)}]}]\n");
      WriteUserFile(inst, "MYLINE.py",
                    "from KorvaneCore import *\n"
                    "def handle_data(params):\n"
                    "    PlotNumeric('MYLINE', Close()[-1])\n");
      WriteUserFile(inst, "BADLINE.py",
                    Utf8(u8"from KorvaneCore import *\n"
                         u8"def check():\n"
                         u8"    raise ValueError('均线参数错误')\n"
                         u8"def handle_data(params):\n"
                         u8"    check()\n"));
    });
  }
};

TEST_F(IndicatorChain, AUserIndicatorIsSearchedForAndAFailingOneReportsToAutoOrder) {
  // The key map takes user indicators when the catalogue is read again.
  const std::string found = AskUntil("mk search MYLINE", "mk search", [](const std::string& l) {
    return l.rfind("mk search none", 0) != 0;
  });
  EXPECT_EQ(found, "mk search 0 -") << "before the reload: " << Recent();
  EXPECT_EQ(Ask("qb indicatorreload", "qb indicatorreload"), "qb indicatorreload 1");
  EXPECT_EQ(AskUntil("mk search MYLINE", "mk search",
                     [](const std::string& l) { return l.rfind("mk search 0", 0) != 0; }),
            "mk search 1 MYLINE")
      << Recent();

  // A chart shows the failing one: its error reaches the message window.
  const std::string made = Ask("qb chart SHFE|F|CU|2309 D 1 K 5", "qb chart");
  std::istringstream words(made);
  std::string qb, verb, index;
  words >> qb >> verb >> index;
  ASSERT_NE(index, "none") << made;
  Ask("qb chartlayout " + index +
          R"( {"nChart":2,"vChart":[{"fRate":0.7},{"fRate":0.3,"nIndex":1,"vIndex":)"
          R"([{"fParams":[3.0,0.0,0.0,0.0,0.0,0.0],"nParam":1,"name":"BADLINE"}]}]})",
      "qb chartlayout");
  const std::string want = Utf8(u8"ValueError: 均线参数错误");
  // The notice's pop-up opens on the window's own message after the text is
  // listed (and stays five seconds): wait for both.
  std::string messages;
  auto arrived = [&] { return messages.find(want) != std::string::npos && messages.find(" pops=1 ") != std::string::npos; };
  for (int i = 0; i < 100 && !arrived(); ++i) {
    Ask("qb chartvol " + index, "qb chartvol");  // computed once the page's bars are in
    messages = Ask("ao messages", "ao messages");
    if (!arrived()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(messages.find(" newest=" + want), std::string::npos) << messages << Recent();
  // A notice of level 0: a timed pop-up, the window itself stays as it was.
  EXPECT_NE(messages.find(" pops=1 "), std::string::npos) << messages;
  const std::string png = (std::filesystem::current_path() / "indicator-chain-failing-script.png").string();
  EXPECT_EQ(Ask("qb chartpng " + index + " " + png, "qb chartpng"), "qb chartpng 1");
}

}  // namespace
