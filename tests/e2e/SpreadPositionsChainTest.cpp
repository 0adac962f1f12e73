// TradeViews' spread position grids and order list columns in the whole
// chain: the chain tests' build of the plug-in stands in the installation
// in place of the shipped one, its grids are TradeLedger's tables on the
// real ServiceHost, filled from simfront through the CTP gateway. simfront's
// 10001 holds 2 lots of copper long and 5 lots of soybean meal short from
// earlier days.
#include <gtest/gtest.h>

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

namespace spreadchain {

using e2e::Field;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) out.push_back(item);
  return out;
}

// One grid row: the cells by their column title, a split cell as
// "<price>|<quantity>".
using Cells = std::map<std::string, std::string>;

class SpreadPositionsChain : public e2e::Chain {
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

  std::vector<Cells> HoldRows(int kind) {
    const std::vector<std::string> parts = Split(Ask("tv spdholdrows " + std::to_string(kind), "tv ").substr(3), ';');
    std::vector<Cells> rows;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      Cells row;
      for (const std::string& cell : Split(parts[i], '\t')) {
        const std::size_t eq = cell.find('=');
        if (eq != std::string::npos) row[cell.substr(0, eq)] = cell.substr(eq + 1);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Reads the grid until `want` holds (30 s at most); the last rows read.
  std::vector<Cells> WaitHoldRows(int kind, const std::function<bool(const std::vector<Cells>&)>& want) {
    std::vector<Cells> rows;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rows = HoldRows(kind);
      if (want(rows)) break;
    }
    return rows;
  }

  // One order through ClientLink's InsertOrder ("<contract> <type>
  // <direct><offset> <price> <qty>"): the hub's order id from the insert
  // answer.
  std::string Insert(const std::string& order) {
    const std::size_t since = inst.Seen().size();
    const std::string sent = Ask("lk order 10001 " + sign_ + " " + order, "lk order ");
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

  static inline std::string sign_;
};

// The earlier lots under their own side, without a sign: copper's 2 long
// under 买持仓, soybean meal's 5 short under 卖持仓, in both tables (kind 8 by
// contract, kind 9 by commodity); a copper lot bought today adds to the long
// side and leaves the short side empty. Every price shows whole: each split
// column leaves its price the room the measured text needs.
TEST_F(SpreadPositionsChain, EachPositionShowsUnderItsSideAndItsPriceWhole) {
  for (int kind : {8, 9}) ASSERT_EQ(Ask("tv spdhold " + std::to_string(kind), "tv ").rfind("tv spdhold ", 0), 0u) << Recent();
  auto lots = [](const std::string& cell) { return cell.substr(cell.find('|') + 1); };
  auto rowOf = [](const std::vector<Cells>& rows, const std::string& contract) {
    for (const Cells& r : rows)
      if (r.count("合约") != 0 && r.at("合约") == contract) return r;
    return Cells{};
  };
  const std::map<int, std::pair<std::string, std::string>> names = {{8, {"CU2309", "M2309"}}, {9, {"CU", "M"}}};
  for (const auto& [kind, contracts] : names) {
    auto earlier = [&](const std::vector<Cells>& rows) {
      const Cells cu = rowOf(rows, contracts.first), m = rowOf(rows, contracts.second);
      return !cu.empty() && !m.empty() && lots(cu.at("买持仓")) == "2" && lots(m.at("卖持仓")) == "5";
    };
    const std::vector<Cells> rows = WaitHoldRows(kind, earlier);
    ASSERT_TRUE(earlier(rows)) << kind << " " << Ask("tv spdholdrows " + std::to_string(kind), "tv ") << "\n" << Recent();
    const Cells cu = rowOf(rows, contracts.first), m = rowOf(rows, contracts.second);
    EXPECT_EQ(lots(cu.at("卖持仓")), "0") << kind;
    EXPECT_EQ(lots(m.at("买持仓")), "0") << kind << ": the short lots under the long heading";
    for (const Cells& r : rows)
      for (const auto& [title, text] : r)
        if (text.find('|') != std::string::npos) EXPECT_EQ(lots(text).find('-'), std::string::npos) << title << " " << text;
    EXPECT_GT(std::atof(cu.at("买持仓").c_str()), 0) << cu.at("买持仓");
    EXPECT_GT(std::atof(m.at("卖持仓").c_str()), 0) << m.at("卖持仓");
  }

  ASSERT_EQ(inst.Control("tick"), "OK");
  const std::size_t since = inst.Seen().size();
  const std::string sent = Ask("lk order 10001 " + sign_ + " SHFE|F|CU|2309 1 BO 0 1", "lk order ");
  ASSERT_EQ(sent.rfind("lk order 0 seq ", 0), 0u) << sent;
  ASSERT_TRUE(inst.WaitFor("lk fillrow push ", since, true)) << Recent() << inst.Logs();
  for (const auto& [kind, contracts] : names) {
    auto bought = [&](const std::vector<Cells>& rows) {
      const Cells cu = rowOf(rows, contracts.first);
      return !cu.empty() && lots(cu.at("买持仓")) == "3";
    };
    const std::vector<Cells> rows = WaitHoldRows(kind, bought);
    ASSERT_TRUE(bought(rows)) << kind << " " << Ask("tv spdholdrows " + std::to_string(kind), "tv ") << "\n" << Recent();
    const Cells cu = rowOf(rows, contracts.first);
    EXPECT_EQ(lots(cu.at("卖持仓")), "0") << kind << ": today's buy under the short heading";
    EXPECT_EQ(lots(cu.at("卖今仓")), "0") << kind;

    // "<title>:<room>:<text width>" per split column and row.
    const std::vector<std::string> fit = Split(Ask("tv spdholdfit " + std::to_string(kind), "tv ").substr(3), ';');
    ASSERT_GE(fit.size(), 3u) << kind;
    for (std::size_t r = 1; r < fit.size(); ++r)
      for (const std::string& column : Split(fit[r], ' ')) {
        const std::vector<std::string> parts = Split(column, ':');
        ASSERT_EQ(parts.size(), 3u) << column;
        EXPECT_GE(std::atoi(parts[1].c_str()), std::atoi(parts[2].c_str())) << kind << " row " << r << " " << column;
      }
  }
}

// The order lists' columns on simfront's orders: a market buy of copper
// fills, a buy resting low is cancelled from the working list. 来源 names
// the order's source as the hub keeps it from its first row on ("Tolvex"),
// 成交量 its filled lots, 下单时间 its insert time through the cancel; 时间 is
// the time of the order's last state, the cancel's for the cancelled one.
TEST_F(SpreadPositionsChain, TheOrderListsShowEachOrdersSourceFillsAndTimes) {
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
