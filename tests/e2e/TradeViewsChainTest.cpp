// TradeViews' data view in the whole chain: the chain tests' build of the
// plug-in (its shipped code with three plain table views: all orders, working
// orders, funds) stands in the installation in place of the shipped one, and
// its views are TradeLedger's tables on the real ServiceHost, filled from
// simfront through the CTP gateway. SharedServices asks before orders of
// more than five lots. TradeViewsFundsChain runs the installation's own
// TradeViews and reads page 2's funds list by the texts it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
#include "RecordingOpener.h"

namespace {

namespace fs = std::filesystem;
using e2e::Field;

// copper in the fixed list: 5 tonnes a lot, margin 10 % of the price, fee
// 0.005 % of the value.
constexpr double kCopperLot = 5, kCopperMargin = 0.10, kCopperFeeRate = 0.00005;

// A view's page as the probe reads it.
struct Page {
  int pages = 0, count = 0;
  std::vector<std::string> rows;  // "<id>:<state>:<price>:<qty>:<contract>" or "<currency>:<fee>:<deposit>"
  bool Has(const std::string& prefix) const {
    for (const std::string& row : rows)
      if (row.rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::string Row(const std::string& prefix) const {
    for (const std::string& row : rows)
      if (row.rfind(prefix, 0) == 0) return row;
    return {};
  }
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) out.push_back(item);
  return out;
}


class TradeViewsChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
      // Strategy report: a recording opener first on the client's PATH.
      oldPath_ = e2e::UseRecordingOpener(inst);
      const fs::path pub = inst.root() / "server/config/SharedServices/SharedServices.pub";
      std::ifstream in(pub);
      std::string text, line;
      while (std::getline(in, line)) {
        if (line.rfind("WarnQty=", 0) == 0) continue;
        text += line + "\n";
        if (line == "[SharedServices]") text += "WarnQty=5\n";
      }
      in.close();
      std::ofstream(pub, std::ios::trunc) << text;
    });
  }
  static void TearDownTestSuite() {
    sign_.clear();
    e2e::Chain::TearDownTestSuite();
    ::setenv("PATH", oldPath_.c_str(), 1);
  }
  static inline std::string oldPath_;
  void SetUp() override {
    e2e::Chain::SetUp();
    if (HasFatalFailure() || !sign_.empty()) return;
    sign_ = TradeLogin("10001", "sim123456");
    ASSERT_FALSE(sign_.empty()) << Recent() << inst.Logs();
  }

  // A view of `type` made and shown: its slot and table name.
  std::pair<std::string, std::string> Make(int type) {
    const std::string made = Ask("tv make " + std::to_string(type), "tv ");
    std::istringstream in(made.substr(3));
    std::string slot, name;
    in >> slot >> name;
    EXPECT_FALSE(name.empty()) << made;
    return {slot, name};
  }
  Page Read(const std::string& slot) {
    const std::string line = Ask("tv rows " + slot, "tv ");
    Page page;
    std::istringstream in(line.substr(3));
    std::string word;
    in >> word >> page.pages >> word >> page.count >> word >> word;
    for (std::string row; in >> row;) page.rows.push_back(row);
    return page;
  }
  // Reads the view's page until `want` holds (30 s at most); the last page read.
  Page WaitPage(const std::string& slot, const std::function<bool(const Page&)>& want) {
    Page page;
    for (int i = 0; i < 300; ++i) {
      page = Read(slot);
      if (want(page)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return page;
  }
  // One order through ClientLink's InsertOrder: the hub's order id from the
  // insert answer.
  std::string Insert(const std::string& order, const std::string& user = "10001") {
    return InsertFor(user, sign_, order);
  }
  // ClientLink's push of a one-lot fill on the contract seen since `since`
  // ("lk fillrow push ..."), empty when none came.
  std::string WaitFill(const std::string& contract, std::size_t since) {
    std::string fill;
    for (std::size_t from = since; fill.empty() && inst.WaitFor("lk fillrow push ", from, true);) {
      for (const std::string& row : Lines("lk fillrow push ", from))
        if (Field(row, "contract") == contract && Field(row, "qty") == "1") fill = row;
      from = inst.Seen().size();
    }
    return fill;
  }

  static inline std::string sign_;
};


// Names are "tv" + the client's process id + "_" + one counter for every
// view: a view made after a removed one never takes its name, and its
// table is served. A suite of its own on the chain tests' build: the name
// a view gives TradeLedger's table is shown by no window, and a view is
// removed and made again only through the plug-in's interface.
class TradeViewsNamesReadOutChain : public TradeViewsChain {};

TEST_F(TradeViewsNamesReadOutChain, AViewMadeAfterARemovedOneHasANewNameAndItsOwnRows) {
  const auto [first, firstName] = Make(9);
  ASSERT_EQ(Ask("tv remove " + first, "tv "), "tv removed");
  const auto [second, secondName] = Make(9);
  EXPECT_NE(secondName, firstName);
  const std::string prefix = firstName.substr(0, firstName.find('_') + 1);
  EXPECT_EQ(prefix.rfind("tv", 0), 0u) << firstName;
  EXPECT_EQ(secondName.rfind(prefix, 0), 0u) << secondName;
  EXPECT_GT(std::stoul(secondName.substr(prefix.size()), nullptr, 16),
            std::stoul(firstName.substr(prefix.size()), nullptr, 16));
  EXPECT_LE(secondName.size(), 20u);
  // The removed view's slot answers nothing; the new view gets its page.
  EXPECT_EQ(Ask("tv rows " + first, "tv "), "tv none");
  EXPECT_GE(WaitPage(second, [](const Page& p) { return p.pages > 0; }).pages, 1) << Recent();
}

// A second client (every process started anew) names its views after its
// own process, so none takes a name of the first client's views
// (TradeViewsShownChain reads its page 2 without the first client's rows).
TEST_F(TradeViewsNamesReadOutChain, ASecondClientNamesItsViewsAfterItsOwnProcess) {
  const auto [first, firstName] = Make(9);
  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  // Lines from here on are the new processes' (what the old ones still
  // wrote came in before them).
  const std::size_t restarted = inst.RunStart();
  sign_.clear();  // the login was the first client's
  ASSERT_TRUE(inst.WaitFor("lk state 10", restarted)) << inst.Logs();
  const auto [second, secondName] = Make(9);
  EXPECT_NE(secondName.substr(0, secondName.find('_')), firstName.substr(0, firstName.find('_')));
  EXPECT_GE(WaitPage(second, [](const Page& p) { return p.pages > 0; }).pages, 1) << Recent();
}

// Spread views
// The spread position dialog on simfront's a2305&a2309 spread for 10001 (as
// ShowSpreadHoldModify fills it, OK pressed with 2 lots): the name comes
// from ClientLink, and the 617-byte record (0x6263) reaches SharedServices,
// which notes the spread, the account, the side, the quantity and the price
// (ClientLink holds no definition of an exchange's spread contract: no legs).
TEST_F(TradeViewsChain, TheSpreadPositionDialogReachesSharedServices) {
  const std::string spread = "DCE|S|A|2305|2309";
  const std::string name = Ask("tv name " + spread, "tv ").substr(3);
  EXPECT_EQ(name, "SP a2305&a2309");
  // The dialog offers the accounts ClientLink lists with a ready login:
  // 10001's user record comes after its login's ready notice.
  std::string ready;
  for (int i = 0; i < 300 && (ready = Ask("tv userready 10001", "tv ")) != "tv userready 1"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(ready, "tv userready 1") << Recent();
  EXPECT_EQ(Ask("tv spreadhold " + spread + " 10001 2", "tv "), "tv sent " + name) << Recent();
  const std::string noted = "local spread position " + spread + " of 10001: B 2 at 1, ";
  bool seen = false;
  for (int i = 0; i < 300 && !(seen = inst.Logs().find(noted) != std::string::npos); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(seen) << noted << "\n" << inst.Logs();
  // A user without a ready login: the dialog keeps the record.
  EXPECT_EQ(Ask("tv spreadhold " + spread + " 99999 2", "tv ").rfind("tv refused ", 0), 0u) << Recent();
}

// Funds and settings pages
// The installation's own TradeViews, read off the main window.
class TradeViewsFundsChain : public TradeViewsChain {
 protected:
  static void SetUpTestSuite() { StartSuite(nullptr); }
  static void TearDownTestSuite() {
    sign_.clear();
    e2e::Chain::TearDownTestSuite();
  }
  // (deposit, fee) of the user's row in that currency as page 2's funds
  // list draws it, nothing while it is missing.
  std::vector<double> FundCells(const std::string& user, const std::string& currency) {
    const e2e::DrawnList list = e2e::ReadDrawnList(Ask("seen frame MultiFund", "seen frame"));
    for (const e2e::DrawnList::Row& row : list.rows)
      if (list.Cell(row, e2e::Utf8(u8"资金账号")) == user && list.Cell(row, e2e::Utf8(u8"币种")) == currency) {
        const double deposit = e2e::AmountOf(list.Cell(row, e2e::Utf8(u8"保证金")));
        const double fee = e2e::AmountOf(list.Cell(row, e2e::Utf8(u8"手续费")));
        if (!std::isnan(deposit) && !std::isnan(fee)) return {deposit, fee};
      }
    return {};
  }
};

// Page 2's funds list: in the all-accounts layout the row of 10001 in CNY
// shows ClientLink's deposit and fee, and a market buy of one cu2309 lot
// raises them by simfront's margin and fee rates on the fill's value.
TEST_F(TradeViewsFundsChain, TheFundsViewShowsEveryAccountsFundsAndFollowsAFill) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  auto waitCells = [&](const std::function<bool(const std::vector<double>&)>& want) {
    std::vector<double> got;
    for (int i = 0; i < 300; ++i) {
      got = FundCells("10001", "CNY");
      if (want(got)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return got;
  };
  const std::vector<double> before = waitCells([](const std::vector<double>& c) { return c.size() == 2; });
  ASSERT_EQ(before.size(), 2u) << Ask("seen frame MultiFund", "seen frame") << "\n" << Recent();

  ASSERT_EQ(inst.Control("tick"), "OK");
  const std::size_t since = inst.Seen().size();
  ASSERT_FALSE(Insert("SHFE|F|CU|2309 1 BO 0 1").empty());
  const std::string fill = WaitFill("SHFE|F|CU|2309", since);
  ASSERT_FALSE(fill.empty()) << Recent() << inst.Logs();
  const double price = std::atof(Field(fill, "price").c_str());
  const double deposit = before[0] + price * kCopperLot * kCopperMargin;
  const double fee = before[1] + price * kCopperLot * kCopperFeeRate;
  // The cells show two decimals.
  auto charged = [&](const std::vector<double>& c) {
    return c.size() == 2 && std::fabs(c[0] - deposit) < 0.011 && std::fabs(c[1] - fee) < 0.011;
  };
  const std::vector<double> after = waitCells(charged);
  EXPECT_TRUE(charged(after)) << "deposit " << deposit << " fee " << fee << " at " << price << "\n"
                              << Ask("seen frame MultiFund", "seen frame");
}

// The spread tab on the same kind of order: it shows on the working page
// with its two legs, its whole contract text and its state, the synchronise
// button puts a copy of exactly that row on MainShell's board and names it
// in "datapointer=<id>;", once the card's cancel button cancelled it the
// order shows on the finished page as cancelled, and the strategy report
// still finds it.
TEST_F(TradeViewsChain, ASpreadOrderShowsOnTheSpreadTabAndMovesToTheFinishedPageWhenCancelled) {
  ASSERT_EQ(Ask("tv spreadtab", "tv spreadtab"), "tv spreadtab made") << Recent();
  // "<id>:<state>:<card lines>:<legs>" of each order on a page.
  auto orders = [&](int page) {
    std::map<std::string, std::vector<std::string>> out;
    const std::vector<std::string> words = Split(Ask("tv spreadpage " + std::to_string(page), "tv spreadpage"), ' ');
    for (std::size_t i = 6; i < words.size(); ++i) {
      const std::vector<std::string> f = Split(words[i], ':');
      if (f.size() == 4) out[f[0]] = f;
    }
    return out;
  };
  auto waitOrders = [&](int page, const std::function<bool(const std::map<std::string, std::vector<std::string>>&)>& want) {
    std::map<std::string, std::vector<std::string>> got;
    for (int i = 0; i < 300; ++i) {
      got = orders(page);
      if (want(got)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return got;
  };
  const auto before = waitOrders(0, [](const auto&) { return true; });
  ASSERT_EQ(Ask("tv spreadinsert SP_a2305&a2309 DCE|F|A|2305 DCE|F|A|2309 1", "tv spread"), "tv spread 0") << Recent();
  std::string id;
  const auto working = waitOrders(0, [&](const auto& page) {
    for (const auto& [key, f] : page)
      if (before.count(key) == 0 && f[2] != "0") return true;
    return false;
  });
  for (const auto& [key, f] : working)
    if (before.count(key) == 0) id = key;
  ASSERT_FALSE(id.empty()) << Ask("tv spreadpage 0", "tv spreadpage") << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(working.at(id)[3], "DCE|F|A|2305,DCE|F|A|2309");
  EXPECT_GT(std::atoi(working.at(id)[2].c_str()), 1) << "the card holds the order's line and the server's leg lines";
  EXPECT_EQ(working.at(id)[1], "2");
  const std::string card = Ask("tv spreadcard 0 " + id, "tv spreadcard");
  EXPECT_EQ(card.rfind("tv spreadcard " + id + " (等待触发)|SP a2305&a2309(", 0), 0u) << card;

  const std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("tv spreadpress 0 " + id + " sync", "tv "), "tv pressed");
  ASSERT_TRUE(inst.WaitFor("rx0 TradeViews Synchronize [datapointer=", since, true)) << Recent();
  const std::string sent = Lines("rx0 TradeViews Synchronize [", since).at(0);
  const std::size_t at = sent.find("datapointer=") + 12;
  const std::string board = sent.substr(at, sent.find(';', at) - at);
  EXPECT_EQ(sent.substr(sent.find(';', at)), ";]");
  EXPECT_EQ(Ask("tv spreadboard 0 " + id + " " + board, "tv board"), "tv board 1042 same");

  ASSERT_EQ(Ask("tv spreadpress 0 " + id + " cancel", "tv "), "tv pressed");
  const auto finished = waitOrders(2, [&](const auto& page) { return page.count(id) != 0 && page.at(id)[2] != "0"; });
  ASSERT_EQ(finished.count(id), 1u) << Ask("tv spreadpage 2", "tv spreadpage") << "\n" << inst.Logs();
  EXPECT_EQ(finished.at(id)[3], "DCE|F|A|2305,DCE|F|A|2309");
  EXPECT_EQ(finished.at(id)[1], "9");
  const std::string done = Ask("tv spreadcard 2 " + id, "tv spreadcard");
  EXPECT_EQ(done.rfind("tv spreadcard " + id + " (已撤单)|SP a2305&a2309(", 0), 0u) << done;
  EXPECT_EQ(waitOrders(0, [&](const auto& page) { return page.count(id) == 0; }).count(id), 0u);

  // The report of the cancelled order (0x6260) names it.
  ASSERT_EQ(Ask("tv report " + id, "tv report").rfind("tv report asked ", 0), 0u);
  std::string state;
  for (int i = 0; i < 300; ++i) {
    state = Ask("tv reportstate", "tv report");
    if (state.find(" export 1") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(state.find(" export 1"), std::string::npos) << state << Recent();
  std::ifstream in(inst.root() / "log/strategic.html", std::ios::binary);
  const std::string report(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(report.find("SP a2305&amp;a2309("), std::string::npos) << report;
}

}  // namespace
