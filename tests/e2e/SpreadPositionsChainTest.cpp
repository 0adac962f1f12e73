// TradeViews' spread position grids and order list columns in the whole
// chain, on TradeLedger's tables of the real ServiceHost, filled from
// simfront through the CTP gateway. simfront's 10001 holds 2 lots of copper
// long and 5 lots of soybean meal short from earlier days.
// SpreadPositionsChain runs the installation's own TradeViews and reads its
// windows as a trader does: page 3's spread positions and page 2's order
// lists by the texts they draw, an order cancelled by a double click on its
// drawn row. SpreadViewsReadOutChain reads the spread position grid
// other plug-ins embed (a view they ask TradeViews for, shown in a window of
// ClickTrader's cloud spread page) on the chain tests' build, which shows it
// on a form of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
#include "platform/Codepage.h"

namespace spreadchain {

using e2e::DrawnList;
using e2e::Field;
using e2e::Utf8;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) out.push_back(item);
  return out;
}

// One grid row: the cells by their column title, a split cell as
// "<price>|<quantity>".
using Cells = std::map<std::string, std::string>;

// The contracts' rows of a spread position grid, `earlier` the rows holding
// simfront's lots from earlier days, `bought` those with today's copper lot.
const Cells* RowOf(const std::vector<Cells>& rows, const std::string& contract) {
  for (const Cells& r : rows)
    if (r.count(Utf8(u8"合约")) != 0 && r.at(Utf8(u8"合约")) == contract) return &r;
  return nullptr;
}
std::string Lots(const Cells& row, const std::string& title) {
  const auto found = row.find(title);
  return found == row.end() ? std::string() : found->second.substr(found->second.find('|') + 1);
}
bool HoldsEarlierLots(const std::vector<Cells>& rows, const std::string& copper, const std::string& meal) {
  const Cells *cu = RowOf(rows, copper), *m = RowOf(rows, meal);
  return cu != nullptr && m != nullptr && Lots(*cu, Utf8(u8"买持仓")) == "2" && Lots(*m, Utf8(u8"卖持仓")) == "5";
}
bool HoldsTodaysCopper(const std::vector<Cells>& rows, const std::string& copper) {
  const Cells* cu = RowOf(rows, copper);
  return cu != nullptr && Lots(*cu, Utf8(u8"买持仓")) == "3";
}

// The checks both grids meet: each side's lots under its own heading, none
// negative, the held side priced.
void ExpectEarlierLotsUnderTheirSides(const std::vector<Cells>& rows, const std::string& copper,
                                      const std::string& meal, const std::string& what) {
  SCOPED_TRACE(what);
  const Cells *cu = RowOf(rows, copper), *m = RowOf(rows, meal);
  ASSERT_TRUE(cu != nullptr && m != nullptr);
  EXPECT_EQ(Lots(*cu, Utf8(u8"卖持仓")), "0");
  EXPECT_EQ(Lots(*m, Utf8(u8"买持仓")), "0") << "the short lots under the long heading";
  for (const Cells& r : rows)
    for (const auto& [title, text] : r)
      if (text.find('|') != std::string::npos) EXPECT_EQ(text.substr(text.find('|') + 1).find('-'), std::string::npos) << title << " " << text;
  EXPECT_GT(std::atof(cu->at(Utf8(u8"买持仓")).c_str()), 0) << cu->at(Utf8(u8"买持仓"));
  EXPECT_GT(std::atof(m->at(Utf8(u8"卖持仓")).c_str()), 0) << m->at(Utf8(u8"卖持仓"));
}
void ExpectTodaysCopperLong(const std::vector<Cells>& rows, const std::string& copper, const std::string& what) {
  SCOPED_TRACE(what);
  const Cells* cu = RowOf(rows, copper);
  ASSERT_NE(cu, nullptr);
  EXPECT_EQ(Lots(*cu, Utf8(u8"卖持仓")), "0") << "today's buy under the short heading";
  EXPECT_EQ(Lots(*cu, Utf8(u8"卖今仓")), "0");
}

class SpreadChainBase : public e2e::Chain {
 protected:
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

  // One order through ClientLink's InsertOrder ("<contract> <type>
  // <direct><offset> <price> <qty>"): the hub's order id from the insert
  // answer.
  std::string Insert(const std::string& order) {
    return InsertFor("10001", sign_, order);
  }
  // A market buy of a copper lot, filled.
  void BuyACopperLot() {
    ASSERT_EQ(inst.Control("tick"), "OK");
    const std::size_t since = inst.Seen().size();
    const std::string sent = Ask("lk order 10001 " + sign_ + " SHFE|F|CU|2309 1 BO 0 1", "lk order ");
    ASSERT_EQ(sent.rfind("lk order 0 seq ", 0), 0u) << sent;
    ASSERT_TRUE(inst.WaitFor("lk fillrow push ", since, true)) << Recent() << inst.Logs();
  }

  static inline std::string sign_;
};

// The installation's own TradeViews, read off the main window.
class SpreadPositionsChain : public SpreadChainBase {
 protected:
  static void SetUpTestSuite() { StartSuite(nullptr); }

  // The frame of that zone as the main window draws it, once `want` holds
  // (30 s at most): the last list read.
  DrawnList FrameListUntil(const std::string& zone, const std::function<bool(const DrawnList&)>& want) {
    DrawnList list;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      list = e2e::ReadDrawnList(Ask("seen frame " + zone, "seen frame"));
      if (want(list)) break;
    }
    return list;
  }
  // Page 3's spread positions ("SpeadHold", by commodity) as its rows'
  // drawn texts show them: a split cell's two texts as "<price>|<lots>"
  // (the price right of the split).
  static std::vector<Cells> HoldCells(const DrawnList& list) {
    std::vector<Cells> rows;
    for (const DrawnList::Row& row : list.rows) {
      Cells cells;
      for (const auto& [head, parts] : row.parts) {
        std::string text = parts.size() == 2 ? parts[1].text + "|" + parts[0].text : parts.front().text;
        cells[head] = text;
      }
      rows.push_back(cells);
    }
    return rows;
  }
  std::vector<Cells> HoldRowsUntil(const std::function<bool(const std::vector<Cells>&)>& want) {
    return HoldCells(FrameListUntil("SpeadHold", [&](const DrawnList& l) { return want(HoldCells(l)); }));
  }
  // Every split price shows whole: no text of the frame drawn cut off, and
  // each price within its column, clear of its lots.
  void ExpectPricesWhole(const std::string& what) {
    SCOPED_TRACE(what);
    const std::string cut = Ask("seen cutframe SpeadHold", "seen cutframe");
    EXPECT_EQ(cut, "seen cutframe ") << "texts drawn cut off";
    const DrawnList list = e2e::ReadDrawnList(Ask("seen frame SpeadHold", "seen frame"));
    int splits = 0;
    for (const DrawnList::Row& row : list.rows)
      for (const auto& [head, parts] : row.parts) {
        if (parts.size() != 2) continue;
        ++splits;
        const auto next = std::find_if(list.heads.begin(), list.heads.end(), [&](const e2e::Seen& h) {
          return h.x > parts[1].x;
        });
        EXPECT_GE(parts[1].x, parts[0].x + parts[0].w) << head << ": the price over its lots";
        if (next != list.heads.end()) EXPECT_LE(parts[1].x + parts[1].w, next->x) << head << " " << parts[1].text;
      }
    EXPECT_GE(splits, 4) << list.Describe();
  }
};

// The earlier lots under their own side, without a sign: copper's 2 long
// under 买持仓, soybean meal's 5 short under 卖持仓 on page 3's spread
// positions (by commodity); a copper lot bought today adds to the long side
// and leaves the short side empty. Every price shows whole: each split
// column leaves its price the room the text needs.
TEST_F(SpreadPositionsChain, EachPositionShowsUnderItsSideAndItsPriceWhole) {
  ASSERT_EQ(ShowPageByItsTab(3), "mainstate shown 1 page 3") << Recent();
  auto earlier = [](const std::vector<Cells>& rows) { return HoldsEarlierLots(rows, "CU", "M"); };
  const std::vector<Cells> rows = HoldRowsUntil(earlier);
  ASSERT_TRUE(earlier(rows)) << Ask("seen frame SpeadHold", "seen frame") << "\n" << Recent();
  ExpectEarlierLotsUnderTheirSides(rows, "CU", "M", "earlier days");
  ExpectPricesWhole("earlier days");

  BuyACopperLot();
  auto bought = [](const std::vector<Cells>& rows) { return HoldsTodaysCopper(rows, "CU"); };
  const std::vector<Cells> after = HoldRowsUntil(bought);
  ASSERT_TRUE(bought(after)) << Ask("seen frame SpeadHold", "seen frame") << "\n" << Recent();
  ExpectTodaysCopperLong(after, "CU", "today");
  ExpectPricesWhole("today");
}

// The order lists' columns on simfront's orders: a market buy of copper
// fills, a buy resting low is cancelled by a double click on its row of
// page 2's working orders. 来源 names the order's source as the hub keeps it
// from its first row on ("Tolvex"), 成交量 its filled lots; 时间 is the
// time of the order's last state, the cancel's for the cancelled one.
TEST_F(SpreadPositionsChain, TheOrderListsShowEachOrdersSourceFillsAndTimes) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  const std::string all = "OrderInfo", working = "PendInfo";
  const std::string idHead = Utf8(u8"委托号"), timeHead = Utf8(u8"时间"), stateHead = Utf8(u8"状态"),
                    sourceHead = Utf8(u8"来源"), filledHead = Utf8(u8"成交量");
  const std::string source = "Tolvex";
  std::set<std::string> sources;  // every source either list showed
  auto stateText = [&](int n) { return Ask("seen text TradeViews " + std::to_string(n), "seen text").substr(10); };
  const std::string done = stateText(570), queued = stateText(568), cancelled = stateText(573);
  ASSERT_FALSE(done.empty() || queued.empty() || cancelled.empty());
  auto rowOf = [&](const DrawnList& l, const std::string& id) { return l.RowWith(idHead, id); };
  auto waitRows = [&](const std::string& zone, const std::function<bool(const DrawnList&)>& want) {
    return FrameListUntil(zone, [&](const DrawnList& l) {
      for (const DrawnList::Row& row : l.rows) sources.insert(l.Cell(row, sourceHead));
      return want(l);
    });
  };
  ASSERT_EQ(inst.Control("tick"), "OK");
  const std::string filled = Insert("SHFE|F|CU|2309 1 BO 0 1"), resting = Insert("SHFE|F|CU|2309 2 BO 61200 1");
  ASSERT_FALSE(filled.empty());
  ASSERT_FALSE(resting.empty());
  auto both = [&](const std::string& filledState, const std::string& restingState) {
    return [&, filledState, restingState](const DrawnList& l) {
      const DrawnList::Row *f = rowOf(l, filled), *r = rowOf(l, resting);
      return f != nullptr && r != nullptr && l.Cell(*f, stateHead) == filledState && l.Cell(*r, stateHead) == restingState;
    };
  };
  const DrawnList before = waitRows(all, both(done, queued));
  ASSERT_TRUE(both(done, queued)(before)) << before.Describe() << "\n" << Recent();
  const std::string queuedAt = before.Cell(*rowOf(before, resting), timeHead);
  ASSERT_EQ(queuedAt.size(), 8u) << queuedAt << "\n" << before.Describe();

  // The cancel: a double click on the resting order's drawn row of the
  // working orders, once the page's layout has settled (the same spot three
  // reads running); the cancel question confirmed when it comes.
  const std::string spot = e2e::SettledCellSpot(
      [&] { return e2e::ReadDrawnList(Ask("seen frame " + working, "seen frame")); },
      [&](const DrawnList& l) { return rowOf(l, resting); }, idHead);
  ASSERT_FALSE(spot.empty()) << Ask("seen frame " + working, "seen frame") << "\n" << Recent();
  const int windows = Windows();
  EXPECT_EQ(Ask("dblclick " + spot, "dblclick"), "dblclick sent");
  const DrawnList after = waitRows(all, [&](const DrawnList& l) {
    if (Windows() > windows) Ask("box enter", "box ");
    return both(done, cancelled)(l);
  });
  ASSERT_TRUE(both(done, cancelled)(after)) << after.Describe() << "\n" << Recent();

  sources.erase("");
  EXPECT_EQ(sources, std::set<std::string>{source}) << "an order shown under another source";
  const DrawnList::Row &f = *rowOf(after, filled), &r = *rowOf(after, resting);
  EXPECT_EQ(after.Cell(f, filledHead), "1");
  EXPECT_EQ(after.Cell(r, filledHead), "0");
  EXPECT_GE(after.Cell(r, timeHead), queuedAt) << "the last state's time before the order queued";
  EXPECT_EQ(after.Cell(f, timeHead).size(), 8u) << after.Cell(f, timeHead);
}

// The chain tests' build of TradeViews, which puts its views on forms of
// their own and reads their cells and columns.
class SpreadViewsReadOutChain : public SpreadChainBase {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN); });
  }

  std::vector<Cells> HoldRows() {
    const std::vector<std::string> parts = Split(Ask("tv spdholdrows 8", "tv ").substr(3), ';');
    std::vector<Cells> rows;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      Cells row;
      for (const std::string& cell : Split(parts[i], '\t')) {
        const std::size_t eq = cell.find('=');
        // The titles come in GBK.
        if (eq != std::string::npos)
          row[platform::FromWide(platform::ToWide(cell.substr(0, eq), platform::kCodePageGbk),
                                 platform::kCodePageUtf8)] = cell.substr(eq + 1);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Reads the grid until `want` holds (30 s at most); the last rows read.
  std::vector<Cells> WaitHoldRows(const std::function<bool(const std::vector<Cells>&)>& want) {
    std::vector<Cells> rows;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rows = HoldRows();
      if (want(rows)) break;
    }
    return rows;
  }
};

// The same sides and whole prices in the embedded grid, by contract.
TEST_F(SpreadViewsReadOutChain, EachPositionShowsUnderItsSideAndItsPriceWhole) {
  ASSERT_EQ(Ask("tv spdhold 8", "tv ").rfind("tv spdhold ", 0), 0u) << Recent();
  auto earlier = [](const std::vector<Cells>& rows) { return HoldsEarlierLots(rows, "CU2309", "M2309"); };
  const std::vector<Cells> rows = WaitHoldRows(earlier);
  ASSERT_TRUE(earlier(rows)) << Ask("tv spdholdrows 8", "tv ") << "\n" << Recent();
  ExpectEarlierLotsUnderTheirSides(rows, "CU2309", "M2309", "earlier days");

  BuyACopperLot();
  auto bought = [](const std::vector<Cells>& rows) { return HoldsTodaysCopper(rows, "CU2309"); };
  const std::vector<Cells> after = WaitHoldRows(bought);
  ASSERT_TRUE(bought(after)) << Ask("tv spdholdrows 8", "tv ") << "\n" << Recent();
  ExpectTodaysCopperLong(after, "CU2309", "today");

  // "<title>:<room>:<text width>" per split column and row.
  const std::vector<std::string> fit = Split(Ask("tv spdholdfit 8", "tv ").substr(3), ';');
  ASSERT_GE(fit.size(), 3u);
  for (std::size_t r = 1; r < fit.size(); ++r)
    for (const std::string& column : Split(fit[r], ' ')) {
      const std::vector<std::string> parts = Split(column, ':');
      ASSERT_EQ(parts.size(), 3u) << column;
      EXPECT_GE(std::atoi(parts[1].c_str()), std::atoi(parts[2].c_str())) << "row " << r << " " << column;
    }
}

// The order lists' columns on the chain tests' build, with the insert time
// column (下单时间, which the installation's lists do not show until a
// trader adds it): a market buy of copper
// fills, a buy resting low is cancelled from the working list. 来源 names
// the order's source as the hub keeps it from its first row on ("Tolvex"),
// 成交量 its filled lots, 下单时间 its insert time through the cancel; 时间 is
// the time of the order's last state, the cancel's for the cancelled one.
TEST_F(SpreadViewsReadOutChain, TheOrderListsKeepEachOrdersInsertTime) {
  const std::string all = Split(Ask("tv orders 1", "tv ").substr(3), ' ')[0];
  const std::string working = Split(Ask("tv orders 2", "tv ").substr(3), ' ')[0];
  // Rows as cells of columns 0 (id), 1 (时间), 3 (state), 8 (来源), 9 (成交量), 21 (下单时间).
  auto cells = [&](const std::string& slot) {
    std::map<std::string, std::vector<std::string>> rows;
    const std::vector<std::string> parts = Split(Ask("tv listcells " + slot + " 0 1 3 8 9 21", "tv ").substr(3), ';');
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const std::vector<std::string> row = Split(parts[i], '\t');
      if (row.size() == 6) rows[row[0]] = row;
    }
    return rows;
  };
  const std::string source = Ask("tv sourcetext E", "tv ").substr(3);
  ASSERT_FALSE(source.empty());
  std::set<std::string> sources;  // every source either list showed
  auto waitRows = [&](const std::string& slot, const std::function<bool(std::map<std::string, std::vector<std::string>>&)>& want) {
    std::map<std::string, std::vector<std::string>> rows;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rows = cells(slot);
      for (const auto& [id, row] : rows) sources.insert(row[3]);
      if (want(rows)) break;
    }
    return rows;
  };
  ASSERT_EQ(inst.Control("tick"), "OK");
  const std::string filled = Insert("SHFE|F|CU|2309 1 BO 0 1"), resting = Insert("SHFE|F|CU|2309 2 BO 61200 1");
  ASSERT_FALSE(filled.empty());
  ASSERT_FALSE(resting.empty());
  const std::string done = Ask("tv statetext 6", "tv ").substr(3), queued = Ask("tv statetext 4", "tv ").substr(3),
                    cancelled = Ask("tv statetext 9", "tv ").substr(3);
  auto both = [&](const std::string& filledState, const std::string& restingState) {
    return [&, filledState, restingState](std::map<std::string, std::vector<std::string>>& rows) {
      return rows.count(filled) != 0 && rows.count(resting) != 0 && rows[filled][2] == filledState &&
             rows[resting][2] == restingState;
    };
  };
  auto before = waitRows(all, both(done, queued));
  ASSERT_TRUE(both(done, queued)(before)) << Ask("tv listcells " + all + " 0 1 3 8 9 21", "tv ") << "\n" << Recent();
  const std::string inserted = before[resting][5];
  ASSERT_EQ(inserted.size(), 8u) << inserted;

  // The cancel, from the working list.
  int row = 0;
  for (int i = 0; i < 300 && row == 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<std::string> parts = Split(Ask("tv listcells " + working + " 0", "tv ").substr(3), ';');
    for (std::size_t r = 1; r < parts.size(); ++r)
      if (parts[r] == resting) row = int(r);
  }
  ASSERT_GT(row, 0) << Recent();
  EXPECT_EQ(Ask("tv orderdbl " + working + " " + std::to_string(row), "tv "), "tv done");
  auto after = waitRows(all, both(done, cancelled));
  ASSERT_TRUE(both(done, cancelled)(after)) << Ask("tv listcells " + all + " 0 1 3 8 9 21", "tv ") << "\n" << Recent();

  EXPECT_EQ(sources, std::set<std::string>{source}) << "an order shown under another source";
  EXPECT_EQ(after[filled][4], "1");
  EXPECT_EQ(after[resting][4], "0");
  EXPECT_EQ(after[resting][5], inserted) << "the cancel moved the insert time";
  EXPECT_GE(after[resting][1], inserted) << "the last state's time before the insert";
  EXPECT_EQ(after[filled][1].size(), 8u) << after[filled][1];
}

}  // namespace spreadchain
