// FuncPanels' contract choosers in the whole chain: simfront's instruments
// reach the client through ServiceHost and ClientLink, the probe fills both
// choosers from ClientLink's records, and a click injected on the trade
// chooser's window chooses SHFE's first copper contract.
#include <gtest/gtest.h>

#include <string>

#include "Chain.h"

namespace {

using FuncPanelsChain = e2e::Chain;

// simfront's copper contracts, as ClientLink names them (its order).
constexpr const char* kCopper = "SHFE|F|CU";
constexpr const char* kFirstCopper = "SHFE|F|CU|2309";

TEST_F(FuncPanelsChain, ClickOnFirstCopperRowGivesEightThenTenWithClientLinksRecord) {
  ASSERT_EQ(Ask(std::string("lk contracts ") + kCopper, "lk contracts"),
            std::string("lk contracts ") + kCopper + " 2 SHFE|F|CU|2309,SHFE|F|CU|2310")
      << inst.Logs();
  EXPECT_EQ(Ask(std::string("fp trade ") + kCopper, "fp trade"), "fp trade 2") << Recent();
  const std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("fp traderow 0", "fp traderow"), "fp traderow sent");
  // The release on the row: 8 with the row's record, then 10 and the close.
  ASSERT_TRUE(inst.WaitFor("fp tradeevent 10", since)) << Recent();
  const auto events = Lines("fp tradeevent", since);
  EXPECT_EQ(events, (std::vector<std::string>{std::string("fp tradeevent 8 ") + kFirstCopper, "fp tradeevent 10"}))
      << Recent();
  // Gone after 10: a new chooser is made for the next request.
  EXPECT_EQ(Ask(std::string("fp trade ") + kCopper, "fp trade"), "fp trade 2") << Recent();
  const std::size_t again = inst.Seen().size();
  EXPECT_EQ(Ask("fp traderow 1", "fp traderow"), "fp traderow sent");
  ASSERT_TRUE(inst.WaitFor("fp tradeevent 10", again)) << Recent();
  EXPECT_EQ(Lines("fp tradeevent 8", again), (std::vector<std::string>{"fp tradeevent 8 SHFE|F|CU|2310"})) << Recent();
}

TEST_F(FuncPanelsChain, SelectionDialogRowsCarryClientLinksRecords) {
  EXPECT_EQ(Ask(std::string("fp sel ") + kCopper, "fp sel "), std::string("fp sel 2 ") + kFirstCopper) << Recent();
  // Modal: the probe's commands go on inside its loop; its close mark ends it.
  const std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("fp selclose", "fp selclose"), "fp selclose sent");
  EXPECT_TRUE(inst.WaitFor("fp sel closed", since)) << Recent();
}

}  // namespace
