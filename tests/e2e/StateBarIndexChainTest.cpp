// The trade state bar of a fresh installation: at its first start it takes
// the two index contracts, and once the trader has logged in it shows them
// with simfront's prices.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Chain.h"

namespace {

// The installation as shipped (the login window at start, the probe adding
// nothing to the windows), with AutoOrder's chain build reading the bar out.
void FirstStartWithTheBarsReadout(e2e::Installation& inst) {
  std::filesystem::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
}

class IndexStateBarChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&FirstStartWithTheBarsReadout); }
};

TEST_F(IndexStateBarChain, AFreshInstallationsBarShowsSimfrontsTwoIndexes) {
  LogInThroughTheWindow();
  // simfront's prices of the two indexes, set through its control port.
  ASSERT_EQ(inst.Control("price 000001 3321.45"), "OK");
  ASSERT_EQ(inst.Control("price 399001 10876.54"), "OK");
  const std::string bar = AskUntil("ao statebar", "ao statebar", [](const std::string& l) {
    return l.find("SSE|T|INDEX|000001 3321.45 ") != std::string::npos &&
           l.find("SZSE|T|INDEX|399001 10876.54 ") != std::string::npos;
  }, 300);
  EXPECT_EQ(bar.rfind("ao statebar quotes ", 0), 0u) << bar;
  EXPECT_NE(bar.find(" items=SSE|T|INDEX|000001 3321.45 "), std::string::npos) << bar << "\n" << Recent();
  EXPECT_NE(bar.find(";SZSE|T|INDEX|399001 10876.54 "), std::string::npos) << bar;
  // The bar's own file keeps the two for the next start.
  const std::string file = e2e::FileText(inst.root() / "config/DavevudiDezid.StateContract.pri");
  EXPECT_NE(file.find("SSE|T|INDEX|000001"), std::string::npos) << file;
  EXPECT_NE(file.find("SZSE|T|INDEX|399001"), std::string::npos) << file;
  // The main window as drawn, bar included (looked at when the folder is set).
  Ask("tabs", "tabs");
}

}  // namespace
