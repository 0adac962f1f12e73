// TradeViews' views in the whole chain as a trader has them, on the
// installation's own plug-ins: page 2's working orders, all orders, fills
// and funds, read by the texts they draw, on TradeLedger's tables of the
// real ServiceHost, filled from simfront through the CTP gateway. Orders
// go out through ClientLink as another plug-in sends them; the views are
// worked by clicks on what they draw (a double click cancels, a click on a
// column's head sorts, a right click opens a list's menu and its drawn
// item is clicked). SharedServices asks before orders of more than five
// lots.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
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

class TradeViewsShownChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseShownViewsWorkspace); }
  void SetUp() override {
    e2e::Chain::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  }

  // One order through ClientLink's InsertOrder ("<contract> <type>
  // <direct><offset> <price> <qty>"): the hub's order id from the insert
  // answer.
  std::string Insert(const std::string& order) {
    const std::size_t since = inst.Seen().size();
    const std::string sent = Ask("lk order 10001 " + SuiteLogin() + " " + order, "lk order ");
    EXPECT_EQ(sent.rfind("lk order 0 seq ", 0), 0u) << sent;
    const std::string seq = Field(sent, "seq");
    for (std::size_t from = since; inst.WaitFor("lk inserted ", from, true);) {
      for (const std::string& line : Lines("lk inserted ", from))
        if (Field(line, "seq") == seq) return Field(line, "inserted");
      from = inst.Seen().size();
    }
    ADD_FAILURE() << "no insert answer with seq " << seq << "\n" << Recent();
    return {};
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
  const std::string ink = Ask("seenink " + std::to_string(side.x) + " " + std::to_string(side.y) + " " +
                                  std::to_string(side.w) + " " + std::to_string(side.h),
                              "seenink");
  ASSERT_EQ(ink.size(), 24u) << ink;
  const unsigned colour = unsigned(std::stoul(ink.substr(8, 6), nullptr, 16));
  const int red = int(colour >> 16), green = int((colour >> 8) & 0xFF), blue = int(colour & 0xFF);
  EXPECT_TRUE(red > 0xC0 && red > green + 0x40 && red > blue + 0x40) << ink;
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
  const int windows = Windows();
  EXPECT_EQ(Ask("rclick " + spot, "rclick"), "rclick sent");
  EXPECT_EQ(AskUntil("drawnmenu " + Utf8(u8"导出"), "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; }),
            "drawnmenu sent")
      << Recent();
  ASSERT_EQ(Windows(windows + 1), windows + 1) << "the save chooser" << Recent();
  EXPECT_EQ(Ask("winpng " + (fs::current_path() / "TradeViewsShown-export-chooser.png").string(), "winpng"), "winpng 1");
  EXPECT_EQ(Ask("winkey 13", "winkey"), "winkey sent") << Recent();
  EXPECT_EQ(Windows(windows), windows) << Recent();
  bool written = false;
  for (int i = 0; i < 100 && !written; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      written = written || (entry.is_regular_file() && entry.file_size() > 0);
  }
  EXPECT_TRUE(written) << Recent() << inst.Logs();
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

}  // namespace shownviews
