// The click-order window in the whole chain: ClickTrader makes it hidden
// once ServiceHost's quote and access data are ready, the menu command and
// the space bar show and hide it, and a price-seek record reaches the page
// its id names (the window's own, another plug-in's borrowed one) and no
// page when nobody holds the id. On the position page a pointer click on a
// row of simfront's account selects it and the page's close buttons close
// a third of it, then the rest, at simfront.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "Chain.h"

using e2e::Field;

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
  int Requests(const std::string& user, const std::string& request) {
    const std::string answer = inst.Control("request-count " + user + " " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // A byte of the plug-in's copy of the trading configuration once it is
  // `want` (10 s at most): the last answer.
  std::string WaitCopy(int offset, int want) {
    const std::string goal = "ct window value " + std::to_string(want);
    std::string answer;
    for (int i = 0; i < 100 && answer != goal; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      answer = Ask("ct window config " + std::to_string(offset), "ct window ");
    }
    return answer;
  }
  // Logs 10001 in and shows the window: the login's sign.
  std::string LoginAndShow() {
    EXPECT_EQ(WindowState("ct window exists 1 shown 0"), "ct window exists 1 shown 0") << Recent() << inst.Logs();
    const std::string sign = TradeLogin("10001", "sim123456");
    EXPECT_FALSE(sign.empty()) << Recent() << inst.Logs();
    EXPECT_EQ(Ask("ct window menu", "ct window "), "ct window exists 1 shown 1");
    return sign;
  }
  // Simfront's lots of a contract and direction as its position query
  // answers them now (-1 without an answer).
  int SimfrontLots(const std::string& sign, const std::string& contract, char direct) {
    const std::size_t since = inst.Seen().size();
    // "lk tquery <orders> <fills> <positions> <funds>": a refused position
    // query has no answer to wait for.
    std::istringstream sent(Ask("lk tquery 10001 " + sign, "lk tquery ").substr(std::string("lk tquery ").size()));
    int orders = -1, fills = -1, positions = -1;
    if (!(sent >> orders >> fills >> positions) || positions != 0) return -1;
    bool done = false;
    for (std::size_t from = since;
         !done && inst.WaitFor("lk answer positions ", from, true, std::chrono::seconds(10));) {
      for (const std::string& line : Lines("lk answer positions ", from)) done = done || line.find(" last 1") != std::string::npos;
      from = inst.Seen().size();
    }
    if (!done) return -1;
    int lots = 0;
    for (const std::string& row : Lines("lk positionrow answer ", since)) {
      std::istringstream in(row.substr(std::string("lk positionrow answer contract ").size()));
      std::string name, way;
      in >> name >> way;
      if (name == contract && way == std::string(1, direct)) lots += std::atoi(Field(row, "qty").c_str());
    }
    return lots;
  }
  // Simfront's lots once they are `want` (30 s at most): the last count.
  int WaitLots(const std::string& sign, const std::string& contract, char direct, int want) {
    int lots = -1;
    for (int i = 0; i < 300 && lots != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lots = SimfrontLots(sign, contract, direct);
    }
    return lots;
  }
  // Clicks down the position list as a user would until the row `want`
  // ("<contract> <direct> <lots>") is the selected one: the last selection.
  std::string SelectRow(const std::string& want) {
    const std::string goal = "ct window hold selected " + want;
    std::string selected;
    for (int pass = 0; pass < 100 && selected != goal; ++pass) {
      for (int y = 8; y < 260 && selected != goal; y += 6) {
        if (Ask("ct window hold at 80 " + std::to_string(y), "ct window ") != "ct window hold clicked") return {};
        selected = Ask("ct window hold selected", "ct window ");
      }
      if (selected != goal) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // rows not there yet
    }
    return selected;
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

// Account 10001 holds 2 lots of copper long from earlier days; a pointer
// click on their row of the window's position page selects it. The
// close-half button closes 1 lot at simfront at the price its rule gives
// from the live quote (the order panel's stand-in resolves it), and, with
// the row clicked again (the list's refresh moves its selection), the
// close-all button the other one.
TEST_F(ClickOrderWindowChain, ThePositionPageClosesHalfThenAllOfTheSelectedPosition) {
  const std::string sign = LoginAndShow();
  ASSERT_FALSE(sign.empty());
  EXPECT_EQ(Ask("ct window config 87 0", "ct window "), "ct window config 0");  // no question before a close
  EXPECT_EQ(WaitCopy(87, 0), "ct window value 0");
  const std::string copper = "SHFE|F|CU|2309";
  ASSERT_EQ(inst.Control("tick"), "OK");
  ASSERT_EQ(SimfrontLots(sign, copper, 'B'), 2) << Recent();
  const int meal = SimfrontLots(sign, "DCE|F|M|2309", 'S');

  ASSERT_EQ(SelectRow(copper + " B 2"), "ct window hold selected " + copper + " B 2") << Recent() << inst.Logs();
  const int before = Requests("10001", "ReqOrderInsert");
  ASSERT_GE(before, 0);
  EXPECT_EQ(Ask("ct window hold press 1", "ct window "), "ct window hold pressed");
  EXPECT_EQ(WaitLots(sign, copper, 'B', 1), 1) << Recent() << inst.Logs();
  EXPECT_EQ(Requests("10001", "ReqOrderInsert"), before + 1);

  ASSERT_EQ(SelectRow(copper + " B 1"), "ct window hold selected " + copper + " B 1") << Recent();
  EXPECT_EQ(Ask("ct window hold press 2", "ct window "), "ct window hold pressed");
  EXPECT_EQ(WaitLots(sign, copper, 'B', 0), 0) << Recent() << inst.Logs();
  EXPECT_EQ(Requests("10001", "ReqOrderInsert"), before + 2);
  EXPECT_EQ(SimfrontLots(sign, "DCE|F|M|2309", 'S'), meal);  // the other position stays
}

}  // namespace
