// The floating profit a trader reads in three places, against simfront's
// own figures, through the whole chain (simfront, the CTP gateway,
// TradeLedger on ServiceHost, ClientLink, the installation's TradeViews in
// page 2's frames, read off what they draw): the positions list's 浮动盈亏
// (against the open price) and 持仓盈亏 (against the day's basis, the
// previous settlement for earlier days' lots), the status line's 盯市盈亏
// sum, and the funds list's 浮动盈亏 (the account's position profit).
// simfront's 10001 holds 2 lots of copper long from earlier days.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "Chain.h"
#include "DrawnList.h"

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
    // The installation's own windows only (no frame of the probe's): page
    // 2's frames as the default workspace lays them out, the copper row
    // shown under the meal's.
    ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
    StartSuite(nullptr);
    ::unsetenv("KORVANE_PROBE_PLAIN");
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
  // Page 2's positions and funds frames, as the default workspace has them.
  ASSERT_EQ(Ask("page 2", "page"), "page 2");
  const std::string contract = Utf8Text(u8"合约"), side = Utf8Text(u8"买卖"), buy = Utf8Text(u8"买"),
                    byTradeHead = Utf8Text(u8"浮动盈亏"), byDateHead = Utf8Text(u8"持仓盈亏"),
                    accountHead = Utf8Text(u8"资金账号"), currencyHead = Utf8Text(u8"币种");
  // The copper longs' row of the positions list, its cell under `head`.
  auto copperCell = [&](const e2e::DrawnList& list, const std::string& head) {
    for (const e2e::DrawnList::Row& row : list.rows)
      if (list.Cell(row, contract) == "cu2309" && list.Cell(row, side) == buy) return list.Cell(row, head);
    return std::string("none");
  };
  // The status line under the list: the drawn text that holds its sums.
  auto statusLine = [&](const std::string& answer) {
    for (const e2e::Seen& run : e2e::SeenItems(answer, "seen frame "))
      if (run.text.find(Utf8Text(u8"盯市盈亏") + ":") != std::string::npos) return run.text;
    return std::string();
  };

  for (int move = 0; move < 3; ++move) {
    if (move > 0) ASSERT_EQ(inst.Control("tick"), "OK");
    std::string copper, account, byTrade, byDate, notice, funds;
    bool agreed = false;
    for (int i = 0; i < 300 && !agreed; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      copper = inst.Control("position 10001 cu2309");
      account = inst.Control("funds 10001");
      const std::string held = Ask("seen frame HoldTab", "seen frame");
      const e2e::DrawnList positions = e2e::ReadDrawnList(held);
      byTrade = copperCell(positions, byTradeHead);
      byDate = copperCell(positions, byDateHead);
      notice = statusLine(held);
      const e2e::DrawnList fundList = e2e::ReadDrawnList(Ask("seen frame MultiFund", "seen frame"));
      const e2e::DrawnList::Row* row = nullptr;
      for (const e2e::DrawnList::Row& r : fundList.rows)
        if (fundList.Cell(r, accountHead) == "10001" && fundList.Cell(r, currencyHead) == "CNY") row = &r;
      funds = row != nullptr ? fundList.Cell(*row, byTradeHead) : std::string("none");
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
