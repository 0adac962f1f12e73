// FuncPanels' contract choosers in the whole chain: simfront's instruments
// reach the client through ServiceHost and ClientLink, the probe fills both
// choosers from ClientLink's records, and a click injected on the trade
// chooser's window chooses SHFE's first copper contract. The tick statistics
// dialog gets a panel page's ticks on ClientLink's reader thread: the rows
// are simfront's trades of the contract.
#include <gtest/gtest.h>

#include <string>

#include "Chain.h"
#include "PriceWalk.h"

namespace {

// simfront's trading day is pinned, so its clock starts on that day too: a
// trade the history answer carries then has the trade date MarketFeed
// gives the live ticks after it.
class FuncPanelsChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.SetSimfrontOptions({"--start-time", "20230601100000"}); });
  }
};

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

TEST_F(FuncPanelsChain, TickDialogRowsAreSimfrontsTradesHandedOverOnTheReaderThread) {
  // Each simfront step trades every contract once at its walk's price
  // (copper: tick 10, base 68000) with the walk's volume.
  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "cu2309", 6800);
  std::string trades;
  auto step = [&] {
    ASSERT_EQ(inst.Control("tick"), "OK");
    walk.Step();
    trades += " " + e2e::PriceText(double(walk.price()) * 10) + "/" + std::to_string(walk.StepVolume());
  };
  // One trade before the page asks: the history answer carries it, and
  // the series takes live ticks only once that answer is in (a tick that
  // comes while the request is out is the answer's to give, and live
  // quotes and history come over different connections).
  step();
  const std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask(std::string("fp ticks ") + kFirstCopper, "fp ticks asked"), "fp ticks asked 0") << Recent();
  ASSERT_TRUE(inst.WaitFor("fp ticks passed 1" + trades, since, true)) << Recent() << inst.Logs();
  constexpr int kTrades = 6;
  for (int i = 1; i < kTrades; ++i) step();
  const std::string passed = "fp ticks passed " + std::to_string(kTrades);
  ASSERT_TRUE(inst.WaitFor(passed, since, true)) << Recent() << inst.Logs();
  EXPECT_EQ(Lines(passed, since).front(), passed + trades) << Recent();
  // The dialog took the rows on the UI thread and told the range it found.
  ASSERT_TRUE(inst.WaitFor("fp tickrange " + std::to_string(kTrades) + " ui", since, true)) << Recent();
}

}  // namespace
