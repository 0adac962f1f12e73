// TradeViews' views in the whole chain as a trader has them, on the
// installation's own plug-ins: page 2's working orders, all orders, fills
// and funds, read by the texts they draw, on TradeLedger's tables of the
// real ServiceHost, filled from simfront through the CTP gateway. Orders
// go out through ClientLink as another plug-in sends them; the views are
// worked by clicks on what they draw (a double click cancels, a click on a
// column's head sorts, a right click opens a list's menu and its drawn
// item is clicked). SharedServices asks before orders of more than five
// lots. TradeViewsLadderChain reads TradeViews' price ladder in
// ClickTrader's grid order window, opened from the 功能 menu;
// TradeViewsCombChain its combination quotes on the click-order window's
// cloud spread page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
#include "OrderWindowChain.h"
#include "RecordingOpener.h"
#include "platform/Profile.h"

namespace shownviews {

namespace fs = std::filesystem;
using e2e::DrawnList;
using e2e::Field;
using e2e::Utf8;

// copper in the fixed list: 5 tonnes a lot, margin 10 % of the price, fee
// 0.005 % of the value.
constexpr double kShownCopperLot = 5, kShownCopperMargin = 0.10, kShownCopperFeeRate = 0.00005;

// Page 2 as a trader who keeps the fills and funds lists tall enough for
// their rows has it; page 3 with its spread views.
void UseShownViewsWorkspace(e2e::Installation& inst) {
  fs::create_directories(inst.root() / "config/MainShell");
  std::ofstream(inst.root() / "config/MainShell/Workspace.dat", std::ios::trunc)
      << "korvane-workspace 1\nactive 1\npage 1\npage 2\npage 3\nmade 1\nmade 2\nmade 3\n"
         "frame QuoteFrames 1 0 %\n"
         "frame PendInfo 2 200 %\nframe OrderInfo 2 245 %\nframe HoldTab 2 120 %\nframe MatchTab 2 220 %\n"
         "frame MultiFund 2 120 %\n"
         "frame SpeadHold 3 170 %\nframe SpreadTab 3 205 %\nframe SpreadQuote 3 222 %\nend\n";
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
}

// One order through ClientLink's InsertOrder as another plug-in sends it,
// beside the fixture `Base`'s own helpers.
template <class Base>
class LinkOrdersChain : public Base {
 protected:
  // One order through ClientLink's InsertOrder ("<contract> <type>
  // <direct><offset> <price> <qty>"): the hub's order id from the insert
  // answer.
  std::string Insert(const std::string& order) {
    return this->InsertFor("10001", this->SuiteLogin(), order);
  }
};

class TradeViewsShownChain : public LinkOrdersChain<e2e::Chain> {
 protected:
  // The strategy report's browser: the recording opener.
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      UseShownViewsWorkspace(inst);
      oldPath_ = e2e::UseRecordingOpener(inst);
    });
  }
  static void TearDownTestSuite() {
    e2e::Chain::TearDownTestSuite();
    ::setenv("PATH", oldPath_.c_str(), 1);
  }
  static inline std::string oldPath_;
  void SetUp() override {
    e2e::Chain::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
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
  // A market buy of one copper lot after the market moved: ClientLink's
  // fill push.
  std::string BuyACopperLot() {
    EXPECT_EQ(inst.Control("tick"), "OK");
    const std::size_t since = inst.Seen().size();
    EXPECT_FALSE(Insert("SHFE|F|CU|2309 1 BO 0 1").empty());
    return WaitFill("SHFE|F|CU|2309", since);
  }
  DrawnList Frame(const std::string& zone) { return e2e::ReadDrawnList(Ask("seen frame " + zone, "seen frame")); }
  // The frame of that zone as the main window draws it, once `want` holds
  // (30 s at most): the last list read.
  DrawnList FrameUntil(const std::string& zone, const std::function<bool(const DrawnList&)>& want) {
    DrawnList list;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      list = Frame(zone);
      if (want(list)) break;
    }
    return list;
  }
  // TradeViews' text n (an order state's name).
  std::string ViewText(int n) { return Ask("seen text TradeViews " + std::to_string(n), "seen text").substr(10); }
  // (deposit, fee) of 10001's CNY row as page 2's funds list draws it,
  // nothing while it is missing.
  std::vector<double> FundCells() {
    const DrawnList list = Frame("MultiFund");
    for (const DrawnList::Row& row : list.rows)
      if (list.Cell(row, Utf8(u8"资金账号")) == "10001" && list.Cell(row, Utf8(u8"币种")) == "CNY") {
        const double deposit = e2e::AmountOf(list.Cell(row, Utf8(u8"保证金")));
        const double fee = e2e::AmountOf(list.Cell(row, Utf8(u8"手续费")));
        if (!std::isnan(deposit) && !std::isnan(fee)) return {deposit, fee};
      }
    return {};
  }
  std::vector<double> FundCellsUntil(const std::function<bool(const std::vector<double>&)>& want) {
    std::vector<double> got;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      got = FundCells();
      if (want(got)) break;
    }
    return got;
  }
  // A picture of the main window for the failure's reader.
  void Picture(const std::string& name) {
    Ask("qf png " + (fs::current_path() / ("TradeViewsShown-" + name + ".png")).string(), "qf png");
  }
};

// The strategy report window's title (TradeViews' text 906).
constexpr int kReportTitle = 906;

const std::string& OrderIdHead() {
  static const std::string head = Utf8(u8"委托号");
  return head;
}

// A limit buy below the market rests: page 2's working orders show it with
// its price, quantity, contract and state; a double click on its row
// cancels it (the question confirmed): it leaves the working orders and
// the all-orders list shows it cancelled. A market buy moves the funds
// list's fee and deposit by simfront's rates on the fill's value as
// ClientLink reports it.
TEST_F(TradeViewsShownChain, OrdersShowInTheirListsAndAFillMovesTheFunds) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  const std::vector<double> before = FundCellsUntil([](const std::vector<double>& c) { return c.size() == 2; });
  ASSERT_EQ(before.size(), 2u) << Ask("seen frame MultiFund", "seen frame") << "\n" << Recent();
  const std::string queued = ViewText(568), cancelled = ViewText(573);
  ASSERT_FALSE(queued.empty() || cancelled.empty());
  const std::string state = Utf8(u8"状态"), price = Utf8(u8"委托价"), qty = Utf8(u8"委托量"), contract = Utf8(u8"合约");

  const std::string id = Insert("SHFE|F|CU|2309 2 BO 61200 1");
  ASSERT_FALSE(id.empty());
  const DrawnList resting = FrameUntil("PendInfo", [&](const DrawnList& l) {
    const DrawnList::Row* r = l.RowWith(OrderIdHead(), id);
    return r != nullptr && l.Cell(*r, state) == queued;
  });
  const DrawnList::Row* row = resting.RowWith(OrderIdHead(), id);
  ASSERT_NE(row, nullptr) << resting.Describe() << "\n" << Recent();
  EXPECT_EQ(resting.Cell(*row, state), queued);
  EXPECT_EQ(resting.Cell(*row, price), "61200");
  EXPECT_EQ(resting.Cell(*row, qty), "1");
  EXPECT_EQ(resting.Cell(*row, contract), "cu2309");

  const std::string spot = e2e::SettledCellSpot([&] { return Frame("PendInfo"); },
                                                [&](const DrawnList& l) { return l.RowWith(OrderIdHead(), id); },
                                                OrderIdHead());
  ASSERT_FALSE(spot.empty()) << Recent();
  const int windows = Windows();
  EXPECT_EQ(Ask("dblclick " + spot, "dblclick"), "dblclick sent");
  const DrawnList left = FrameUntil("PendInfo", [&](const DrawnList& l) {
    if (Windows() > windows) Ask("box enter", "box ");
    return l.RowWith(OrderIdHead(), id) == nullptr;
  });
  EXPECT_EQ(left.RowWith(OrderIdHead(), id), nullptr) << left.Describe() << "\n" << Recent();
  const DrawnList all = FrameUntil("OrderInfo", [&](const DrawnList& l) {
    const DrawnList::Row* r = l.RowWith(OrderIdHead(), id);
    return r != nullptr && l.Cell(*r, state) == cancelled;
  });
  row = all.RowWith(OrderIdHead(), id);
  ASSERT_NE(row, nullptr) << all.Describe() << "\n" << Recent();
  EXPECT_EQ(all.Cell(*row, state), cancelled);
  EXPECT_EQ(all.Cell(*row, price), "61200");
  EXPECT_EQ(all.Cell(*row, qty), "1");
  EXPECT_EQ(all.Cell(*row, contract), "cu2309");

  // The market moves first: the fill's price is the one ClientLink reports.
  const std::string fill = BuyACopperLot();
  ASSERT_FALSE(fill.empty()) << Recent() << inst.Logs();
  const double at = std::atof(Field(fill, "price").c_str());
  const double deposit = before[0] + at * kShownCopperLot * kShownCopperMargin;
  const double fee = before[1] + at * kShownCopperLot * kShownCopperFeeRate;
  // The cells show two decimals.
  auto charged = [&](const std::vector<double>& c) {
    return c.size() == 2 && std::fabs(c[0] - deposit) < 0.011 && std::fabs(c[1] - fee) < 0.011;
  };
  const std::vector<double> after = FundCellsUntil(charged);
  EXPECT_TRUE(charged(after)) << "deposit " << deposit << " fee " << fee << " at " << at << "\n"
                              << Ask("seen frame MultiFund", "seen frame");
  Picture("orders");
}

// All orders sorted by a click on the contract's head: of resting orders on
// cu2310, cu2309 and m2309, cu2310 comes before cu2309 (TradeLedger
// compares its own contract texts, the first click sorts descending); a
// second click brings the exact reverse order, which the list draws once
// TradeLedger has reset its table.
TEST_F(TradeViewsShownChain, ASecondClickOnTheContractsHeadReversesTheOrder) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  const std::vector<std::string> contracts = {"SHFE|F|CU|2310", "SHFE|F|CU|2309", "DCE|F|M|2309"};
  const std::vector<std::string> prices = {"61300", "61200", "3600"};
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < contracts.size(); ++i) ids.push_back(Insert(contracts[i] + " 2 BO " + prices[i] + " 1"));
  for (const std::string& id : ids) ASSERT_FALSE(id.empty());
  const std::string contract = Utf8(u8"合约");
  // The contracts of this case's orders, in the order the list draws them.
  auto order = [&](const DrawnList& l) {
    std::vector<std::pair<int, std::string>> seen;
    for (const DrawnList::Row& r : l.rows)
      if (std::find(ids.begin(), ids.end(), l.Cell(r, OrderIdHead())) != ids.end())
        seen.emplace_back(r.cells.at(OrderIdHead()).y, l.Cell(r, contract));
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> out;
    for (const auto& [y, text] : seen) out.push_back(text);
    return out;
  };
  ASSERT_EQ(order(FrameUntil("OrderInfo", [&](const DrawnList& l) { return order(l).size() == 3; })).size(), 3u)
      << Recent();
  auto clickHead = [&] {
    const DrawnList l = Frame("OrderInfo");
    const auto head = std::find_if(l.heads.begin(), l.heads.end(), [&](const e2e::Seen& h) { return h.text == contract; });
    ASSERT_NE(head, l.heads.end()) << l.Describe();
    inst.Send("click " + std::to_string(head->x + head->w / 2) + " " + std::to_string(head->y + head->h / 2));
  };
  clickHead();
  auto descending = [&](const DrawnList& l) {
    const std::vector<std::string> seen = order(l);
    return seen.size() == 3 && std::find(seen.begin(), seen.end(), "cu2310") < std::find(seen.begin(), seen.end(), "cu2309");
  };
  const DrawnList first = FrameUntil("OrderInfo", descending);
  ASSERT_TRUE(descending(first)) << first.Describe() << "\n" << Recent();
  const std::vector<std::string> before = order(first);
  Picture("sorted");

  clickHead();
  const std::vector<std::string> reversed(before.rbegin(), before.rend());
  const DrawnList flipped = FrameUntil("OrderInfo", [&](const DrawnList& l) { return order(l) == reversed; });
  EXPECT_EQ(order(flipped), reversed) << flipped.Describe() << "\n" << Recent();
  Picture("reversed");
  for (const std::string& id : ids) Ask("lk cancel " + id, "lk cancel");
}

// A marketable buy of one cu2309 lot shows in the fills list's detail tab
// with the account, ClientLink's contract name, the buy in the rise colour,
// one lot and the price and fill number of ClientLink's fill push; the
// sub-total and total tabs, each shown by a click on its drawn tab, show
// the price with two more decimals, the total's last row only its summed
// columns. The list's menu (a right click on the row) exports it: FuncPanels'
// save chooser takes the proposed name with Enter and TradeLedger writes
// the file.
TEST_F(TradeViewsShownChain, AFillShowsInTheThreeTabsAndIsExported) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  const std::string fill = BuyACopperLot();
  ASSERT_FALSE(fill.empty()) << Recent() << inst.Logs();
  // The push carries the fill number in lower-case hexadecimal.
  std::string number;
  const std::string hex = Field(fill, "no");
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) number += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  const double price = std::atof(Field(fill, "price").c_str());
  const std::string name = Ask("lk cname SHFE|F|CU|2309", "lk cname").substr(11);
  const std::string numberHead = Utf8(u8"成交号"), priceHead = Utf8(u8"成交价"), qtyHead = Utf8(u8"成交量"),
                    sideHead = Utf8(u8"买卖");

  const DrawnList detail = FrameUntil("MatchTab", [&](const DrawnList& l) { return l.RowWith(numberHead, number) != nullptr; });
  const DrawnList::Row* mine = detail.RowWith(numberHead, number);
  ASSERT_NE(mine, nullptr) << number << "\n" << detail.Describe() << "\n" << Recent();
  EXPECT_EQ(detail.Cell(*mine, Utf8(u8"资金账号")), "10001");
  EXPECT_EQ(detail.Cell(*mine, Utf8(u8"合约")), name);
  EXPECT_EQ(detail.Cell(*mine, qtyHead), "1");
  EXPECT_NEAR(e2e::AmountOf(detail.Cell(*mine, priceHead)), price, 1e-6) << detail.Cell(*mine, priceHead);
  // The buy's side drawn in the rise colour (red).
  ASSERT_EQ(mine->cells.count(sideHead), 1u) << detail.Describe();
  const e2e::Seen side = mine->cells.at(sideHead);
  const std::string ink = Ask(e2e::InkCommand(side), "seenink");
  EXPECT_TRUE(e2e::InkIsRiseRed(ink)) << ink;
  auto decimals = [](const std::string& text) {
    const std::size_t dot = text.find('.');
    return dot == std::string::npos ? 0 : int(text.size() - dot - 1);
  };
  const std::string detailPrice = detail.Cell(*mine, priceHead);

  // The tabs at the list's left, each name drawn a character a line; the
  // chosen one's drawn on the ground the details' tab has at first.
  auto tabRuns = [&](const std::string& top, const std::string& bottom) {
    const std::vector<e2e::Seen> runs = e2e::SeenItems(Ask("seen frame MatchTab", "seen frame"), "seen frame ");
    std::pair<e2e::Seen, e2e::Seen> found;
    bool a = false, b = false;
    for (const e2e::Seen& run : runs) {
      if (run.text == top && !a) found.first = run, a = true;
      if (run.text == bottom && a && !b && run.y > found.first.y) found.second = run, b = true;
    }
    EXPECT_TRUE(a && b) << top << bottom << "\n" << Ask("seen frame MatchTab", "seen frame");
    return found;
  };
  auto inkOf = [&](const e2e::Seen& run) {
    const std::string ink = Ask("seenink " + std::to_string(run.x - 3) + " " + std::to_string(run.y) + " " +
                                    std::to_string(run.w + 3) + " " + std::to_string(run.h),
                                "seenink");
    return ink.size() == 24u ? ink.substr(18) : ink;
  };
  const std::string chosenInk = inkOf(tabRuns(Utf8(u8"明"), Utf8(u8"细")).first);
  auto clickTab = [&](const std::string& top, const std::string& bottom) {
    const auto [a, b] = tabRuns(top, bottom);
    EXPECT_NE(inkOf(a), chosenInk) << top << bottom << " drawn as chosen before the click";
    inst.Send("click " + std::to_string(a.x + a.w / 2) + " " + std::to_string((a.y + b.y + b.h) / 2));
    EXPECT_EQ(AskUntil("mark", "mark", [&](const std::string&) { return inkOf(a) == chosenInk; }), "mark")
        << top << bottom;
    EXPECT_EQ(inkOf(a), chosenInk) << top << bottom << " not drawn as chosen after the click";
  };
  auto firstPrice = [&](const DrawnList& l) {
    for (const DrawnList::Row& r : l.rows)
      if (!l.Cell(r, priceHead).empty()) return l.Cell(r, priceHead);
    return std::string();
  };
  for (const auto& [top, bottom] : {std::pair{Utf8(u8"小"), Utf8(u8"计")}, std::pair{Utf8(u8"汇"), Utf8(u8"总")}}) {
    SCOPED_TRACE(top + bottom);
    clickTab(top, bottom);
    const DrawnList shown = FrameUntil("MatchTab", [&](const DrawnList& l) {
      return decimals(firstPrice(l)) == decimals(detailPrice) + 2;
    });
    EXPECT_EQ(decimals(firstPrice(shown)), decimals(detailPrice) + 2) << firstPrice(shown) << " / " << detailPrice
                                                                       << "\n" << shown.Describe();
  }
  // The total's last row: the summed columns only.
  const DrawnList totals = Frame("MatchTab");
  ASSERT_GE(totals.rows.size(), 2u) << totals.Describe();
  const DrawnList::Row& last = totals.rows.back();
  const std::vector<std::string> summed = {qtyHead, Utf8(u8"手续费"), Utf8(u8"权利金"), Utf8(u8"平仓盈亏"),
                                           Utf8(u8"盯市盈亏")};
  for (const auto& [head, cell] : last.cells)
    EXPECT_NE(std::find(summed.begin(), summed.end(), head), summed.end()) << head << " " << cell.text;
  EXPECT_FALSE(totals.Cell(last, qtyHead).empty()) << totals.Describe();
  Picture("fills-total");

  // Back on the details, the export from the row's menu.
  clickTab(Utf8(u8"明"), Utf8(u8"细"));
  const fs::path folder = inst.root() / "exports";
  fs::create_directories(folder);
  fs::create_directories(inst.root() / "config/FuncPanels");
  ASSERT_TRUE(platform::ProfileWriteString((inst.root() / "config/FuncPanels/FuncPanels.pri").string(), "FuncPanels",
                                           "LastSaveFolder", folder.string().c_str()));
  const std::string spot = e2e::SettledCellSpot([&] { return Frame("MatchTab"); },
                                                [&](const DrawnList& l) { return l.RowWith(numberHead, number); },
                                                Utf8(u8"合约"));
  ASSERT_FALSE(spot.empty()) << Recent();
  EXPECT_TRUE(ExportedFromItsMenu(spot, folder, "TradeViewsShown-export-chooser")) << Recent() << inst.Logs();
}

// A spread order on "SP a2305&a2309" placed through ClientLink (0x6250),
// its trigger never met; the strategy report opened by the report button of
// page 3's spread tab and asked for it by its number (simfront numbers
// spread orders from 1) with its 确定 button: the answer writes
// log/strategic.html naming that order (SharedServices keeps no legs: no
// leg table), hands the file to the browser once, the window shows the
// file's path, and its export button, enabled by the answer, opens the save
// chooser.
TEST_F(TradeViewsShownChain, TheStrategyReportOfASpreadOrderIsWrittenAndOpenedOnce) {
  ASSERT_EQ(Ask("lk spreadwait " + SuiteLogin(), "lk spreadwait"), "lk spreadwait 0") << Recent();
  ASSERT_EQ(ShowPageByItsTab(3), "mainstate shown 1 page 3") << Recent();
  const std::string frame = Ask("seen framebox SpreadTab", "seen framebox");
  int fx = 0, fy = 0, fw = 0, fh = 0;
  ASSERT_EQ(std::sscanf(frame.c_str(), "seen framebox %d,%d,%d,%d", &fx, &fy, &fw, &fh), 4) << frame;
  // The report button: the glyph right of the tab's three page names.
  const std::string window = "TradeViews " + std::to_string(kReportTitle);
  ASSERT_EQ(Ask("seen click main 0 " + std::to_string(fx + 317) + " " + std::to_string(fy + 10), "seen click"),
            "seen click sent");
  ASSERT_EQ(AskUntil("seen window " + window, "seen window",
                     [](const std::string& l) { return l == "seen window exists 1 shown 1"; }),
            "seen window exists 1 shown 1")
      << Ask("seen frame SpreadTab", "seen frame") << "\n" << Recent();
  const std::vector<e2e::Seen> edits = e2e::SeenItems(Ask("seen edits " + window, "seen edits"), "seen edits ");
  ASSERT_EQ(edits.size(), 1u) << Ask("seen edits " + window, "seen edits");
  ASSERT_EQ(Ask("seen type " + window + " " + std::to_string(edits[0].x + edits[0].w / 2) + " " +
                    std::to_string(edits[0].y + edits[0].h / 2) + " 0 1",
                "seen type"),
            "seen type sent");
  auto clickText = [&](const std::string& text) {
    const std::vector<e2e::Seen> runs = e2e::SeenItems(Ask("seen runs " + window, "seen runs"), "seen runs ");
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text == text; });
    return run != runs.end() && Ask("seen click " + window + " " + std::to_string(run->x + run->w / 2) + " " +
                                        std::to_string(run->y + run->h / 2),
                                    "seen click") == "seen click sent";
  };
  const std::string typed =
      AskUntil("seen edits " + window, "seen edits", [](const std::string& l) { return l.ends_with("=1"); });
  ASSERT_TRUE(typed.ends_with("=1")) << typed;
  ASSERT_TRUE(clickText(Utf8(u8"确定"))) << Ask("seen runs " + window, "seen runs");

  std::vector<std::string> opened;
  for (int i = 0; i < 300 && opened.empty(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    opened = e2e::OpenedAddresses(inst);
  }
  ASSERT_EQ(opened.size(), 1u) << Recent() << inst.Logs();
  const std::string path = fs::canonical(inst.root()).string() + "/log/strategic.html";
  EXPECT_EQ(opened[0], "file://" + path);
  const std::string report = e2e::FileText(inst.root() / "log/strategic.html");
  EXPECT_EQ(report.rfind("\xEF\xBB\xBF<!DOCTYPE html>\r\n", 0), 0u) << report.substr(0, 80);
  EXPECT_NE(report.find("SP a2305&amp;a2309("), std::string::npos) << report;
  EXPECT_EQ(report.find("<table>\r\n<tr>\r\n<th>", report.find("</table>")), std::string::npos) << "no leg table";
  const std::vector<e2e::Seen> runs =
      e2e::SeenItems(AskUntil("seen runs " + window, "seen runs",
                              [](const std::string& l) { return l.find("/log/strategic.html") != std::string::npos; }),
                     "seen runs ");
  EXPECT_NE(std::find_if(runs.begin(), runs.end(), [](const e2e::Seen& r) { return r.text.ends_with("/log/strategic.html"); }),
            runs.end())
      << Ask("seen runs " + window, "seen runs");
  Ask("seen png " + window + " " + (fs::current_path() / "TradeViewsShown-strategy-report.png").string(), "seen png");

  const int windows = Windows();
  ASSERT_TRUE(clickText(Utf8(u8"导出"))) << Ask("seen runs " + window, "seen runs");
  ASSERT_EQ(Windows(windows + 1), windows + 1) << "the save chooser" << Recent();
  EXPECT_EQ(Ask("winkey 27", "winkey"), "winkey sent") << Recent();
  EXPECT_EQ(Windows(windows), windows) << Recent();
  EXPECT_EQ(e2e::OpenedAddresses(inst).size(), 1u) << "opened once";
}

// A second client (every process started anew, as a trader starts the
// system again) shows, before any login, none of the first client's orders
// on page 2: a resting buy listed in all orders there is gone from the
// list the new client draws. The suite's last case: the cases after a
// restart log in again.
TEST_F(TradeViewsShownChain, ASecondClientShowsNoneOfTheFirstClientsOrders) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  const std::string id = Insert("SHFE|F|CU|2309 2 BO 61200 1");
  ASSERT_FALSE(id.empty());
  const DrawnList listed =
      FrameUntil("OrderInfo", [&](const DrawnList& l) { return l.RowWith(OrderIdHead(), id) != nullptr; });
  ASSERT_NE(listed.RowWith(OrderIdHead(), id), nullptr) << listed.Describe() << "\n" << Recent();

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  SuiteSign().clear();  // the login was the first client's
  ASSERT_TRUE(inst.WaitFor("lk state 10", inst.RunStart())) << inst.Logs();
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  const DrawnList shown = FrameUntil("OrderInfo", [](const DrawnList& l) { return !l.heads.empty(); });
  ASSERT_FALSE(shown.heads.empty()) << Recent();
  EXPECT_EQ(shown.RowWith(OrderIdHead(), id), nullptr) << shown.Describe();
  EXPECT_TRUE(shown.rows.empty()) << shown.Describe();
  Picture("second-client");
}

// Page 2 with all orders tall enough for two dozen rows and the positions
// below them.
void UseQuestionWorkspace(e2e::Installation& inst) {
  UseShownViewsWorkspace(inst);
  std::ofstream(inst.root() / "config/MainShell/Workspace.dat", std::ios::trunc)
      << "korvane-workspace 1\nactive 1\npage 1\npage 2\nmade 1\nmade 2\n"
         "frame QuoteFrames 1 0 %\nframe OrderInfo 2 800 %\nframe HoldTab 2 200 %\nend\n";
}

class TradeViewsQuestionChain : public TradeViewsShownChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseQuestionWorkspace); }
};

// SharedServices asks about a six-lot order (WarnQty 5): soybean meal's
// five short lots and one sold today closed from the position's menu (a
// right click on its row, 对价平仓). While TradeViews' question is open on
// the UI thread, twenty more orders go out and their rows reach the
// all-orders list; ServiceHost keeps the session. Escape places nothing;
// Enter on the same question places the close once.
TEST_F(TradeViewsQuestionChain, OrdersFlowWhileTheQuantityQuestionIsOpen) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  const std::size_t since = inst.Seen().size();
  ASSERT_EQ(inst.Control("tick"), "OK");
  ASSERT_FALSE(Insert("DCE|F|M|2309 1 SO 0 1").empty());
  const std::string contract = Utf8(u8"合约"), qty = Utf8(u8"委托量");
  auto sixShort = [&](const DrawnList& l) {
    const DrawnList::Row* r = l.RowWith(contract, "m2309");
    return r != nullptr && l.Cell(*r, Utf8(u8"持仓量")) == "6";
  };
  ASSERT_TRUE(sixShort(FrameUntil("HoldTab", sixShort))) << Frame("HoldTab").Describe() << "\n" << Recent();
  // The closes of six lots the all-orders list shows.
  auto sixes = [&](const DrawnList& l) {
    int n = 0;
    for (const DrawnList::Row& r : l.rows) n += l.Cell(r, contract) == "m2309" && l.Cell(r, qty) == "6" ? 1 : 0;
    return n;
  };
  const int windows = Windows();
  auto askToClose = [&] {
    const std::string spot = e2e::SettledCellSpot([&] { return Frame("HoldTab"); },
                                                  [&](const DrawnList& l) { return l.RowWith(contract, "m2309"); },
                                                  contract);
    ASSERT_FALSE(spot.empty()) << Recent();
    EXPECT_EQ(Ask("rclick " + spot, "rclick"), "rclick sent");
    EXPECT_EQ(AskUntil("drawnmenu " + Utf8(u8"对价平仓"), "drawnmenu",
                       [](const std::string& l) { return l != "drawnmenu none"; }),
              "drawnmenu sent")
        << Recent();
    ASSERT_EQ(Windows(windows + 1), windows + 1) << "the quantity question" << Recent() << inst.Logs();
  };
  askToClose();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Ask("winpng " + (fs::current_path() / "TradeViewsShown-question.png").string(), "winpng"), "winpng 1");

  std::vector<std::string> ids;
  for (int i = 0; i < 20; ++i) ids.push_back(Insert("SHFE|F|CU|2309 2 BO 61200 1"));
  auto allShown = [&](const DrawnList& l) {
    return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return l.RowWith(OrderIdHead(), id) != nullptr; });
  };
  const DrawnList flowing = FrameUntil("OrderInfo", allShown);
  for (const std::string& id : ids) EXPECT_NE(flowing.RowWith(OrderIdHead(), id), nullptr) << id;
  EXPECT_TRUE(allShown(flowing)) << flowing.Describe() << "\n" << Recent();
  EXPECT_EQ(Windows(windows + 1), windows + 1) << "the question is still open";
  Picture("question-open");

  EXPECT_EQ(Ask("box esc", "box "), "box sent");
  EXPECT_EQ(Windows(windows), windows);
  // Enter on the same question places the close, once.
  askToClose();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Ask("box enter", "box "), "box sent");
  EXPECT_EQ(Windows(windows), windows);
  const DrawnList placed = FrameUntil("OrderInfo", [&](const DrawnList& l) { return sixes(l) > 0; });
  EXPECT_EQ(sixes(placed), 1) << placed.Describe() << "\n" << Recent();
  for (const std::string& line : Lines("lk event ", since)) EXPECT_NE(line, "lk event 18") << "the session ended";
  for (const std::string& id : ids) Ask("lk cancel " + id, "lk cancel");
}

// The grid order window of the installation's own ClickTrader, found by
// its title (ClickTrader's text 745), with TradeViews' price ladder in it.
class TradeViewsLadderChain : public LinkOrdersChain<e2e::OrderWindowChain> {
 protected:
  static inline const std::string kGridWindow = "ClickTrader 745";
  std::string GridSays() {
    return Ask("seen edits " + kGridWindow, "seen edits") + "\n" + Ask("seen runs " + kGridWindow, "seen runs");
  }
  // The ladder as it draws: its heads (买挂单, 买量, 价格, 卖量, 卖挂单) and
  // its rows, each by the price it shows; a text is in the column of the
  // head its middle lies nearest to (the heads are centred on their
  // columns), the buttons under the ladder are no row.
  DrawnList Ladder() {
    const std::vector<e2e::Seen> runs = e2e::SeenItems(Ask("seen runs " + kGridWindow, "seen runs"), "seen runs ");
    const auto head = std::find_if(runs.begin(), runs.end(), [](const e2e::Seen& r) { return r.text == Utf8(u8"价格"); });
    DrawnList list;
    if (head == runs.end()) return list;
    for (const e2e::Seen& r : runs)
      if (std::abs(r.y - head->y) <= 3) list.heads.push_back(r);
    std::sort(list.heads.begin(), list.heads.end(), [](const e2e::Seen& a, const e2e::Seen& b) { return a.x < b.x; });
    std::map<int, DrawnList::Row> rows;  // by the texts' middle
    for (const e2e::Seen& r : runs) {
      if (r.y <= head->y + head->h) continue;
      const int at = r.x + r.w / 2;
      const auto nearest = std::min_element(list.heads.begin(), list.heads.end(), [&](const e2e::Seen& a, const e2e::Seen& b) {
        return std::abs(a.x + a.w / 2 - at) < std::abs(b.x + b.w / 2 - at);
      });
      const int middle = r.y + r.h / 2;
      auto line = std::find_if(rows.begin(), rows.end(), [&](const auto& entry) { return std::abs(entry.first - middle) <= 5; });
      if (line == rows.end()) line = rows.emplace(middle, DrawnList::Row{}).first;
      // The marks drawn beside a price (the last's, the settlement's) are not the price.
      if (nearest->text == Utf8(u8"价格") && std::isnan(e2e::AmountOf(r.text))) continue;
      line->second.cells[nearest->text] = r;
    }
    for (auto& [middle, row] : rows)
      if (row.cells.count(Utf8(u8"价格")) != 0 && !std::isnan(e2e::AmountOf(row.cells.at(Utf8(u8"价格")).text)))
        list.rows.push_back(std::move(row));
    return list;
  }
  DrawnList LadderUntil(const std::function<bool(const DrawnList&)>& want) {
    DrawnList list;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      list = Ladder();
      if (want(list)) break;
    }
    return list;
  }
  // The text of column `head` on the row showing `price`; "none" without the row.
  static std::string CellAt(const DrawnList& l, const std::string& price, const std::string& head) {
    const DrawnList::Row* r = l.RowWith(Utf8(u8"价格"), price);
    return r == nullptr ? "none" : l.Cell(*r, head);
  }
  // A click in column `head` on the row showing `price`, where the ladder draws it.
  bool ClickCell(const std::string& price, const std::string& head) {
    const DrawnList l = Ladder();
    const DrawnList::Row* r = l.RowWith(Utf8(u8"价格"), price);
    const auto column = std::find_if(l.heads.begin(), l.heads.end(), [&](const e2e::Seen& h) { return h.text == head; });
    if (r == nullptr || column == l.heads.end()) return false;
    const e2e::Seen& at = r->cells.at(Utf8(u8"价格"));
    return Ask("seen click " + kGridWindow + " " + std::to_string(column->x + column->w / 2) + " " +
                   std::to_string(at.y + at.h / 2),
               "seen click") == "seen click sent";
  }
  void LadderPicture(const std::string& name) {
    Ask("seen png " + kGridWindow + " " + (fs::current_path() / ("TradeViewsShown-" + name + ".png")).string(),
        "seen png");
  }
};

// The price ladder of 10001 on cu2309 around ClientLink's last price, in
// the grid order window opened from the 功能 menu and given copper in its
// contract box: a buy resting five ticks below shows in the buy-order
// column of its row; a click there cancels it on simfront and the cell
// empties; a click in the bid column hands the window the row's price,
// where it rests a buy of the window's one lot.
TEST_F(TradeViewsLadderChain, TheLadderShowsARestingBuyCancelsItAndHandsClicksToItsWindow) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_EQ(inst.Control("tick"), "OK");
  const std::size_t subscribed = inst.Seen().size();
  EXPECT_EQ(Ask("lk sub SHFE|F|CU|2309", "lk sub"), "lk sub SHFE|F|CU|2309 1");
  ASSERT_TRUE(inst.WaitFor("lk quote SHFE|F|CU|2309 1 ", subscribed, true)) << Recent() << inst.Logs();
  const std::vector<std::string> quotes = Lines("lk quote SHFE|F|CU|2309 1 ", subscribed);
  ASSERT_FALSE(quotes.empty());
  std::istringstream quote(quotes.back().substr(std::string("lk quote SHFE|F|CU|2309 1 ").size()));
  double last = 0;
  quote >> last;
  ASSERT_GT(last, 0) << quotes.back();

  ASSERT_TRUE(PickMenuItem(Utf8(u8"功能"), ClickTraderText(745))) << Recent();
  ASSERT_EQ(AskUntil("seen window " + kGridWindow, "seen window",
                     [](const std::string& l) { return l == "seen window exists 1 shown 1"; }),
            "seen window exists 1 shown 1");
  // The contract box: the edit left of the lots' box, whose caption is 手.
  const std::vector<e2e::Seen> runs = e2e::SeenItems(Ask("seen runs " + kGridWindow, "seen runs"), "seen runs ");
  const auto lots = std::find_if(runs.begin(), runs.end(), [](const e2e::Seen& r) { return r.text == Utf8(u8"手"); });
  ASSERT_NE(lots, runs.end()) << GridSays();
  e2e::Seen quantity, contract;
  const std::vector<e2e::Seen> edits = e2e::SeenItems(Ask("seen edits " + kGridWindow, "seen edits"), "seen edits ");
  auto onRow = [&](const e2e::Seen& e) { return e.y < lots->y + lots->h && e.y + e.h > lots->y; };
  for (const e2e::Seen& e : edits)
    if (onRow(e) && e.x + e.w <= lots->x && (quantity.w == 0 || e.x > quantity.x)) quantity = e;
  for (const e2e::Seen& e : edits)
    if (onRow(e) && quantity.w > 0 && e.x + e.w <= quantity.x && (contract.w == 0 || e.x > contract.x)) contract = e;
  ASSERT_GT(contract.w, 0) << GridSays();
  EXPECT_EQ(quantity.text, "1");
  const std::string lastText = e2e::PriceText(last);
  // copper steps by 10
  const std::string below = e2e::PriceText(last - 50), bid = e2e::PriceText(last - 10);
  const std::string buys = Utf8(u8"买挂单"), bids = Utf8(u8"买量");
  DrawnList ladder;
  for (int attempt = 0; attempt < 5 && CellAt(ladder, below, buys) == "none"; ++attempt) {
    ASSERT_EQ(Ask("seen type " + kGridWindow + " " + std::to_string(contract.x + contract.w / 2) + " " +
                      std::to_string(contract.y + contract.h / 2) + " 1 cu2309",
                  "seen type"),
              "seen type sent");
    ladder = LadderUntil([&](const DrawnList& l) { return CellAt(l, below, buys) != "none"; });
  }
  ASSERT_NE(CellAt(ladder, below, buys), "none") << below << "\n" << ladder.Describe() << "\n" << GridSays();
  EXPECT_NE(CellAt(ladder, lastText, Utf8(u8"价格")), "none") << "the last price's row" << ladder.Describe();

  const std::string id = Insert("SHFE|F|CU|2309 2 BO " + below + " 1");
  ASSERT_FALSE(id.empty());
  ladder = LadderUntil([&](const DrawnList& l) { return CellAt(l, below, buys) == "1"; });
  EXPECT_EQ(CellAt(ladder, below, buys), "1") << ladder.Describe() << "\n" << Recent();
  LadderPicture("ladder-resting");

  const int windows = Windows();
  ASSERT_TRUE(ClickCell(below, buys)) << ladder.Describe();
  // The cancel is asked first when the settings want it.
  ladder = LadderUntil([&](const DrawnList& l) {
    if (Windows() > windows) Ask("box enter", "box ");
    return CellAt(l, below, buys).empty();
  });
  EXPECT_EQ(CellAt(ladder, below, buys), "") << ladder.Describe() << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(Windows(windows), windows);
  // simfront's answer: the order cancelled.
  std::string cancelled;
  for (std::size_t from = subscribed; cancelled.empty() && inst.WaitFor("lk orderrow ", from, true);) {
    for (const std::string& row : Lines("lk orderrow ", from))
      if (Field(row, "id") == id && Field(row, "state") == "9") cancelled = row;
    from = inst.Seen().size();
  }
  EXPECT_FALSE(cancelled.empty()) << Recent();

  const std::size_t since = inst.Seen().size();
  ASSERT_TRUE(ClickCell(bid, bids)) << Ladder().Describe();
  ladder = LadderUntil([&](const DrawnList& l) {
    if (Windows() > windows) Ask("box enter", "box ");
    return CellAt(l, bid, buys) == "1";
  });
  EXPECT_EQ(CellAt(ladder, bid, buys), "1") << ladder.Describe() << "\n" << Recent();
  std::string placed;
  for (const std::string& row : Lines("lk orderrow ", since))
    if (Field(row, "contract") == "SHFE|F|CU|2309") placed = row;
  ASSERT_FALSE(placed.empty()) << Recent();
  EXPECT_NE(placed.find(" BO "), std::string::npos) << placed;
  EXPECT_EQ(Field(placed, "price"), bid) << placed;
  EXPECT_EQ(Field(placed, "qty"), "1") << placed;
  LadderPicture("ladder-bid");
  Ask("lk cancel " + Field(placed, "id"), "lk cancel");
}

// The trader's own spread list holds simfront's a2305&a2309 spread.
void UseCombSpreadList(e2e::Installation& inst) {
  std::ofstream(inst.root() / "config/TradeViews.SelfSpread.pri", std::ios::trunc) << "# spreads\nDCE|S|A|2305|2309\n";
}

// The click-order window of the installation's own ClickTrader with its
// cloud spread page shown.
class TradeViewsCombChain : public LinkOrdersChain<e2e::OrderWindowChain> {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseCombSpreadList); }
  // The combination list of the page as it draws (its texts from the heads'
  // line down to the legs' rows, left of the page's position list, whose
  // left edge lies 525 right of the page's: the list's width), once `want`
  // holds (30 s at most).
  DrawnList CombUntil(const std::function<bool(const DrawnList&)>& want) {
    DrawnList list;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::vector<e2e::Seen> runs = OrderWindowRuns();
      const auto add = std::find_if(runs.begin(), runs.end(), [](const e2e::Seen& r) { return r.text == Utf8(u8"+添加价差"); });
      const auto leg = std::find_if(runs.begin(), runs.end(), [](const e2e::Seen& r) { return r.text.rfind("A:", 0) == 0; });
      if (add == runs.end() || leg == runs.end()) continue;
      const int right = add->x + add->w / 2 + 525 / 2, top = add->y + add->h, bottom = leg->y - 30;
      std::erase_if(runs, [&](const e2e::Seen& r) { return r.y <= top || r.y >= bottom || r.x + r.w > right; });
      list = e2e::ReadDrawnList(runs);
      if (want(list)) break;
    }
    return list;
  }
};

// The combination list on the click-order window's cloud spread page (its
// node in the window's tree clicked) names simfront's a2305&a2309 spread
// A-B: QuoteHub's page fills its row, the last price as ClientLink's quote
// of the spread gives it and the bid and ask prices with numbers (the ask
// reached by dragging the list's scroll bar to the right).
TEST_F(TradeViewsCombChain, TheCombinationQuotesFillFromQuoteHubsPage) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  const std::string spread = "DCE|S|A|2305|2309";
  ASSERT_EQ(inst.Control("tick"), "OK");
  const std::size_t subscribed = inst.Seen().size();
  EXPECT_EQ(Ask("lk sub " + spread, "lk sub"), "lk sub " + spread + " 1");
  ASSERT_TRUE(inst.WaitFor("lk quote " + spread + " ", subscribed, true)) << Recent() << inst.Logs();
  const std::vector<std::string> quotes = Lines("lk quote " + spread + " ", subscribed);
  std::istringstream quote(quotes.back().substr(("lk quote " + spread + " ").size()));
  int set = 0;
  double last = 0;
  quote >> set >> last;

  ASSERT_TRUE(ShowOrderWindowFromMenu()) << OrderWindowState() << "\n" << Recent();
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(687))) << OrderWindowSays();
  const std::string nameHead = Utf8(u8"名称"), lastHead = Utf8(u8"最新价"), bidHead = Utf8(u8"买价"),
                    askHead = Utf8(u8"卖价");
  auto number = [](const std::string& text) {
    return !text.empty() && text != "--" && text.find_first_not_of("-0123456789.,") == std::string::npos;
  };
  auto row = [&](const DrawnList& l) { return l.RowWith(nameHead, "A-B"); };
  const DrawnList shown = CombUntil([&](const DrawnList& l) {
    const DrawnList::Row* r = row(l);
    return r != nullptr && number(l.Cell(*r, bidHead)) &&
           (set != 1 || l.Cell(*r, lastHead) == e2e::PriceText(last));
  });
  const DrawnList::Row* r = row(shown);
  ASSERT_NE(r, nullptr) << shown.Describe() << "\n" << OrderWindowSays();
  EXPECT_TRUE(number(shown.Cell(*r, bidHead))) << shown.Describe();
  if (set == 1) EXPECT_EQ(shown.Cell(*r, lastHead), e2e::PriceText(last)) << shown.Describe();
  OrderWindowPicture("cloud-spread", kOrderWindow);

  // The ask: the list's horizontal scroll bar (drawn along the list's
  // bottom edge, its thumb at the left) dragged to the right.
  const e2e::Seen& named = r->cells.at(nameHead);
  const std::string box = Ask("seen ctrl " + kOrderWindow + " " + std::to_string(named.x + named.w / 2) + " " +
                                  std::to_string(named.y + named.h / 2),
                              "seen ctrl");
  int bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_EQ(std::sscanf(box.c_str(), "seen ctrl %d,%d,%d,%d", &bx, &by, &bw, &bh), 4) << box;
  const std::string bar = std::to_string(by + bh - 5);
  EXPECT_EQ(Ask("seen drag " + kOrderWindow + " " + std::to_string(bx + 30) + " " + bar + " " +
                    std::to_string(bx + bw - 10) + " " + bar,
                "seen drag"),
            "seen drag sent");
  const DrawnList scrolled = CombUntil([&](const DrawnList& l) {
    const DrawnList::Row* a = row(l);
    return a != nullptr && number(l.Cell(*a, askHead));
  });
  const DrawnList::Row* a = row(scrolled);
  ASSERT_NE(a, nullptr) << scrolled.Describe() << "\n" << OrderWindowSays();
  EXPECT_TRUE(number(scrolled.Cell(*a, askHead))) << scrolled.Describe();
  OrderWindowPicture("cloud-spread-scrolled", kOrderWindow);
}

}  // namespace shownviews
