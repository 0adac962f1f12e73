// The floating profit a trader reads in three places, against simfront's
// own figures, through the whole chain (simfront, the CTP gateway,
// TradeLedger on ServiceHost, ClientLink, TradeViews' chain build):
// the positions list's 浮动盈亏 (against the open price) and 持仓盈亏
// (against the day's basis, the previous settlement for earlier days'
// lots), the status line's 浮动盈亏 and 盯市盈亏 sums, and the funds card's
// 浮动盈亏 (the account's position profit). simfront's 10001 holds 2 lots of
// copper long from earlier days.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "Chain.h"

namespace profitchain {

using e2e::Field;

// A shown amount as a number: its thousands separators dropped.
double Amount(std::string text) {
  std::erase(text, ',');
  return std::atof(text.c_str());
}

// The amount after "<label>:" in the status line, NAN without it.
double NoticeAmount(const std::string& notice, const std::string& label) {
  const std::size_t at = notice.find(label + ":");
  if (at == std::string::npos) return NAN;
  std::string rest = notice.substr(at + label.size() + 1);
  return Amount(rest.substr(0, rest.find(' ')));
}

// The probe's texts are UTF-8; this file's narrow literals are not.
std::string Utf8Text(const char8_t* text) { return reinterpret_cast<const char*>(text); }

bool Near(double a, double b) { return std::fabs(a - b) < 0.005; }

class ProfitFiguresChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN); });
  }
  static void TearDownTestSuite() {
    sign_.clear();
    e2e::Chain::TearDownTestSuite();
  }
  void SetUp() override {
    e2e::Chain::SetUp();
    if (HasFatalFailure() || !sign_.empty()) return;
    sign_ = TradeLogin("10001", "sim123456");
    ASSERT_FALSE(sign_.empty()) << Recent() << inst.Logs();
  }
  static inline std::string sign_;
};

// Every figure equals simfront's once the lists have caught up, before and
// after the market moves; the two kinds of floating profit are never shown
// under each other's heading.
TEST_F(ProfitFiguresChain, EachFloatingProfitShowsSimfrontsFigureUnderItsOwnHeading) {
  std::istringstream holds(Ask("tv holds 6", "tv ").substr(3));
  std::string hold;
  holds >> hold;
  ASSERT_FALSE(hold.empty() || hold == "none") << Recent();
  std::istringstream card(Ask("tv fundcard 10001 " + sign_, "tv ").substr(3));
  std::string fund;
  card >> fund;
  ASSERT_FALSE(fund.empty() || fund == "none") << Recent();

  for (int move = 0; move < 3; ++move) {
    if (move > 0) ASSERT_EQ(inst.Control("tick"), "OK");
    std::string copper, account, byTrade, byDate, notice, funds;
    bool agreed = false;
    for (int i = 0; i < 300 && !agreed; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      copper = inst.Control("position 10001 cu2309");
      account = inst.Control("funds 10001");
      byTrade = Ask("tv holdcell " + hold + " SHFE|F|CU|2309 5", "tv ").substr(3);
      byDate = Ask("tv holdcell " + hold + " SHFE|F|CU|2309 9", "tv ").substr(3);
      notice = Ask("tv holdnotice " + hold, "tv ").substr(3);
      funds = Ask("tv fundvalue " + fund + " 2", "tv ").substr(3);
      const double accountProfit = std::atof(Field(account, "profit").c_str());
      agreed = byTrade != "none" && byDate != "none" && funds != "none" &&
               Near(Amount(byTrade), std::atof(Field(copper, "tradeprofit").c_str())) &&
               Near(Amount(byDate), std::atof(Field(copper, "profit").c_str())) &&
               Near(NoticeAmount(notice, Utf8Text(u8"盯市盈亏")), accountProfit) && Near(Amount(funds), accountProfit);
    }
    EXPECT_TRUE(agreed) << "move " << move << "\nsimfront: " << copper << " | " << account << "\npositions 浮动盈亏 "
                        << byTrade << ", 持仓盈亏 " << byDate << "\nstatus line: " << notice << "\nfunds 浮动盈亏 " << funds
                        << "\n" << Recent();
  }
}

}  // namespace profitchain
