// The click-order window's contract box and title bar in the whole chain.
// A code typed into the box that names no contract leaves the panel without
// one: the trader is told, a click on the buy button sends nothing to
// simfront, and a known code typed after it trades that contract. The
// title's fund line follows simfront's figures after a fill, as the funds
// view does: its equity, margin and fee are simfront's once the gateway's
// funds query (one a second at most) has brought them.
//
// The contract box runs on the installation's own ClickTrader, its window
// read as a trader reads it (its boxes, its buttons and what it draws). The
// title's case runs ClickTrader's chain build: the title draws as much of
// the fund line as its width holds, which at the window's width ends before
// the margin, so the whole line is read from the build.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "Chain.h"
#include "OrderWindowChain.h"

namespace contractboxchain {

void UseChainBuild(e2e::Installation& inst) { inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN); }

// The fund line's labels as TradeViews writes them (UTF-8).
const char* const kEquity = "\xe6\x9d\x83\xe7\x9b\x8a";              // 权益
const char* const kMargin = "\xe4\xbf\x9d\xe8\xaf\x81\xe9\x87\x91";  // 保证金
const char* const kFee = "\xe6\x89\x8b\xe7\xbb\xad\xe8\xb4\xb9";     // 手续费

// The number after "<label>:" in a fund line; NaN when the label is absent.
double Item(const std::string& line, const std::string& label) {
  for (std::size_t at = line.find(label + ":"); at != std::string::npos; at = line.find(label + ":", at + 1)) {
    if (at != 0 && line[at - 1] != ' ') continue;  // the end of a longer label
    return std::atof(line.c_str() + at + label.size() + 1);
  }
  return std::nan("");
}

// A figure of simfront's "funds" answer ("OK margin m fee f ... balance b").
double Figure(const std::string& funds, const std::string& key) {
  const std::size_t at = funds.find(" " + key + " ");
  return at == std::string::npos ? std::nan("") : std::atof(funds.c_str() + at + key.size() + 2);
}

// What both suites ask of simfront, ClickTrader's log and the boxes.
class ClickWindowChain : public e2e::OrderWindowChain {
 protected:
  // The probe's answer to `command` once `done` holds (10 s at most): the last answer.
  std::string AskUntil(const std::string& command, const std::string& prefix,
                       const std::function<bool(const std::string&)>& done, int tenths = 100) {
    std::string answer;
    for (int i = 0; i < tenths; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      answer = Ask(command, prefix);
      if (done(answer)) break;
    }
    return answer;
  }
  int Requests(const std::string& request) {
    const std::string answer = inst.Control("request-count 10001 " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // Simfront's count of a request once it is `want` (20 s at most); a
  // question the click raises (more windows than `windows`) is confirmed.
  int WaitRequests(const std::string& request, int want, int windows) {
    int count = -1;
    for (int i = 0; i < 200 && count != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Windows() > windows) Ask("box enter", "box ");
      count = Requests(request);
    }
    return count;
  }
  // Simfront's long lots of 10001 in a contract now (-1 without an answer).
  int LongLots(const std::string& instrument) {
    const std::string answer = inst.Control("position 10001 " + instrument);
    return answer.rfind("OK long ", 0) == 0 ? std::atoi(answer.c_str() + 8) : -1;
  }
  int WaitLongLots(const std::string& instrument, int want) {
    int lots = -1;
    for (int i = 0; i < 300 && lots != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lots = LongLots(instrument);
    }
    return lots;
  }
  std::string TraderLog() const {
    std::ifstream in(inst.root() / "log/ClickTrader.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The box a step shows (one window more), then Enter on it; false when none came.
  bool ConfirmBox(int windows) {
    if (Windows(windows + 1) != windows + 1) return false;
    EXPECT_EQ(Ask("box enter", "box "), "box sent");
    EXPECT_EQ(Windows(windows), windows);
    return true;
  }
};

// The installation's own ClickTrader.
class ContractBoxChain : public ClickWindowChain {
 protected:
  // Logs 10001 in and shows the window from the menu: its title names the
  // account once the panel has it.
  void LoginAndShow() {
    ASSERT_EQ(OrderWindowStateUntil("seen window exists 1 shown 0"), "seen window exists 1 shown 0")
        << Recent() << inst.Logs();
    ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
    ASSERT_TRUE(ShowOrderWindowFromMenu()) << OrderWindowState() << "\n" << Recent();
    bool named = false;
    for (int i = 0; i < 100 && !named; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      named = OrderWindowDraws("10001");
    }
    ASSERT_TRUE(named) << OrderWindowSays();
  }
  // The code typed into the contract box with Enter; the panel once it
  // trades the contract, the box showing `shown` with a price on the buy
  // button: the contract's quote has reached it.
  BuyButton PanelTrading(const std::string& typed, const std::string& shown) {
    const BuyButton buy = TakeContract(typed, shown);
    EXPECT_EQ(OrderWindowBox(502).text, shown) << OrderWindowSays() << "\n" << TraderLog();
    EXPECT_GT(std::atof(buy.price.c_str()), 0) << "no quote on the buy button: " << OrderWindowSays();
    return buy;
  }
  // One lot in the quantity box.
  void OneLot() {
    ASSERT_TRUE(TypeIntoOrderWindow(503, "1", false)) << OrderWindowSays();
    ASSERT_EQ(OrderWindowBoxUntil(503, "1"), "1") << OrderWindowSays();
  }
  // The space bar pressed on the main window, as the trader presses it
  // there: the window's state once it is `want` ("seen window exists 1 shown 0").
  std::string SpaceBar(const std::string& want) {
    EXPECT_EQ(Ask("focus", "focused"), "focused");
    EXPECT_EQ(Ask("press 32", "press"), "press sent");
    return OrderWindowStateUntil(want);
  }
};



TEST_F(ContractBoxChain, AnUnknownCodeSendsNothingToSimfrontAndAKnownOneAfterItTrades) {
  LoginAndShow();
  PanelTrading("cu2309", "CU2309");
  ASSERT_FALSE(HasFailure());
  const int copperLots = LongLots("cu2309");
  ASSERT_GE(copperLots, 0);
  OneLot();
  const int inserts = Requests("ReqOrderInsert");
  ASSERT_GE(inserts, 0);
  const int windows = Windows();

  // The unknown code: told once, the panel's contract and prices gone (the
  // quote line no longer names copper, the buy button shows no price).
  ASSERT_TRUE(TypeIntoOrderWindow(502, "XX9999", true)) << OrderWindowSays();
  EXPECT_TRUE(ConfirmBox(windows)) << "the unknown code is told\n" << Recent();
  BuyButton cleared = OrderWindowBuyButton();
  for (int i = 0; i < 100 && (!cleared.price.empty() || PanelDraws("cu2309")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cleared = OrderWindowBuyButton();
  }
  EXPECT_GT(cleared.box.w, 0) << OrderWindowSays();
  EXPECT_EQ(cleared.price, "") << OrderWindowSays();
  EXPECT_FALSE(PanelDraws("cu2309")) << OrderWindowSays();
  EXPECT_EQ(OrderWindowBox(502).text, "-") << "the contract box emptied: " << OrderWindowSays();
  EXPECT_NE(TraderLog().find("unknown contract code typed: XX9999"), std::string::npos) << TraderLog();
  OrderWindowPicture("contract-box-unknown");

  // The click on buy: a word that no contract is chosen, no order.
  ASSERT_TRUE(PressBuy()) << OrderWindowSays();
  EXPECT_TRUE(ConfirmBox(windows)) << "the click says that no contract is chosen\n" << Recent();
  // The window hidden and shown again with the space bar on the main window.
  EXPECT_EQ(SpaceBar("seen window exists 1 shown 0"), "seen window exists 1 shown 0");
  EXPECT_EQ(SpaceBar("seen window exists 1 shown 1"), "seen window exists 1 shown 1");

  // A known code after it: that contract, and its click trades it. Its
  // order reaches simfront after anything the earlier click sent.
  PanelTrading("cu2310", "CU2310");
  ASSERT_FALSE(HasFailure());
  const int nextLots = LongLots("cu2310");
  ASSERT_GE(nextLots, 0);
  OneLot();
  ASSERT_TRUE(PressBuy()) << OrderWindowSays();
  // Without the order: the panel as the click left it and ClickTrader's log
  // tell a click that never reached the button from one the panel dropped.
  EXPECT_GE(WaitRequests("ReqOrderInsert", inserts + 1, windows), inserts + 1)
      << "windows before " << windows << ", the panel now: " << OrderWindowSays() << "\n"
      << Recent() << TraderLog();
  EXPECT_EQ(WaitLongLots("cu2310", nextLots + 1), nextLots + 1) << "the known code's buy filled at simfront";
  EXPECT_EQ(Requests("ReqOrderInsert"), inserts + 1) << "the click on the unknown code sent nothing";
  EXPECT_EQ(LongLots("cu2309"), copperLots) << "no copper 2309 bought for it";
}

// ClickTrader's chain build (its read-outs of the panel and the title).
class TitleFundsChain : public ClickWindowChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseChainBuild); }
  // Logs 10001 in and shows the window.
  void LoginAndShow() {
    ASSERT_EQ(AskUntil("ct window state", "ct window ",
                       [](const std::string& l) { return l == "ct window exists 1 shown 0"; }),
              "ct window exists 1 shown 0")
        << Recent() << inst.Logs();
    const std::string sign = TradeLogin("10001", "sim123456");
    ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
    ASSERT_EQ(Ask("ct window menu", "ct window "), "ct window exists 1 shown 1");
    // The login's site lists copper 2309 (they may come after the login).
    const std::string listed = AskUntil("lk kit " + sign + " downlist CU2309", "lk kit", [](const std::string& l) {
      return l.rfind("lk kit 1:SHFE|F|CU|2309:", 0) == 0;
    });
    ASSERT_EQ(listed.rfind("lk kit 1:SHFE|F|CU|2309:", 0), 0u) << listed;
    // The panel offers the site's contracts once it has the account.
    const std::string panel = AskUntil("ct window order state", "ct window ",
                                       [](const std::string& l) { return e2e::Field(l, "user") == "10001"; });
    ASSERT_EQ(e2e::Field(panel, "user"), "10001") << panel << "\n" << Recent();
  }
  // The panel once it trades `contract` with a price on its buy button: the
  // contract's quote has reached it (before that the button reads "-", or
  // "0" while the panel's record of the contract carries no quote yet).
  std::string PanelTrading(const std::string& contract) {
    return AskUntil("ct window order state", "ct window ", [&](const std::string& l) {
      return e2e::Field(l, "contract") == contract && std::atof(e2e::Field(l, "buy").c_str()) > 0;
    });
  }
  // One lot in the quantity box.
  void OneLot() {
    ASSERT_EQ(Ask("ct window order quantity 1", "ct window "), "ct window order typed");
    const std::string panel = AskUntil("ct window order state", "ct window ",
                                       [](const std::string& l) { return e2e::Field(l, "lots") == "1"; });
    ASSERT_EQ(e2e::Field(panel, "lots"), "1") << panel;
  }
  // The window as a PNG file in the folder KORVANE_SCREENSHOTS names (nothing without it).
  void Picture(const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    EXPECT_EQ(Ask("ct windowpng " + (std::filesystem::path(folder) / name).string(), "ct windowpng"), "ct windowpng 1");
  }
};


TEST_F(TitleFundsChain, TheTitleShowsSimfrontsEquityMarginAndFeeAfterABuy) {
  LoginAndShow();
  ASSERT_EQ(Ask("ct window order type cu2309", "ct window "), "ct window order typed");
  const std::string copper = PanelTrading("SHFE|F|CU|2309");
  ASSERT_EQ(e2e::Field(copper, "contract"), "SHFE|F|CU|2309") << copper << "\n" << Recent();
  ASSERT_GT(std::atof(e2e::Field(copper, "buy").c_str()), 0) << "no quote on the buy button: " << copper;
  const std::string before = inst.Control("funds 10001");
  ASSERT_EQ(before.rfind("OK ", 0), 0u) << before;
  // The line at login: simfront's figures before the buy.
  auto shows = [](const std::string& line, const std::string& funds) {
    return std::abs(Item(line, kEquity) - Figure(funds, "balance")) < 0.0051 &&
           std::abs(Item(line, kMargin) - Figure(funds, "margin")) < 0.0051 &&
           std::abs(Item(line, kFee) - Figure(funds, "fee")) < 0.0051;
  };
  const std::string atLogin = AskUntil("ct window title", "ct window ",
                                       [&](const std::string& l) { return shows(l, before); }, 300);
  ASSERT_TRUE(shows(atLogin, before)) << atLogin << " against simfront's " << before;

  OneLot();
  const int lots = LongLots("cu2309");
  const int inserts = Requests("ReqOrderInsert");
  const int windows = Windows();
  ASSERT_EQ(Ask("ct window order buy", "ct window "), "ct window order pressed");
  ASSERT_EQ(WaitRequests("ReqOrderInsert", inserts + 1, windows), inserts + 1)
      << "windows before " << windows << "\n" << Recent() << TraderLog();
  ASSERT_EQ(WaitLongLots("cu2309", lots + 1), lots + 1) << "the buy filled at simfront";
  const std::string after = inst.Control("funds 10001");
  ASSERT_GT(Figure(after, "margin"), Figure(before, "margin")) << before << " then " << after;
  ASSERT_GT(Figure(after, "fee"), Figure(before, "fee")) << before << " then " << after;
  // The gateway asks simfront's funds once a second at most; the title
  // follows within a few of its queries.
  const std::string followed = AskUntil("ct window title", "ct window ",
                                        [&](const std::string& l) { return shows(l, after); }, 300);
  Picture("title-funds-followed.png");
  EXPECT_TRUE(shows(followed, after)) << followed << " against simfront's " << after << " (at login: " << atLogin
                                      << ")";
}

}  // namespace contractboxchain
