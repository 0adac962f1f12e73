// A K-line chart's trade lines through the whole chain: 10001's position,
// its held condition order and its held stop, kept by simfront's order
// cloud (DolveGateway's session) and the hub, listed by SharedServices to
// QuoteHub's chart page, pushed through ServiceHost and ClientLink to
// QuoteBoard's chart of cu2309; a line's drag changes the held order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Chain.h"

namespace {

constexpr const char* kChartCopper = "SHFE|F|CU|2309";

class ChartLinesChain : public e2e::Chain {
 protected:
  // The lines chart 0 draws: "<number>:<price>:<quantity>:<flags>" of one
  // table ("conditions", "positions" or "stops").
  std::vector<std::string> Table(const std::string& lines, const std::string& table) {
    std::vector<std::string> out;
    const std::size_t at = lines.find(" " + table + "=");
    if (at == std::string::npos) return out;
    std::istringstream in(lines.substr(at + table.size() + 2));
    std::string list;
    in >> list;
    if (list == "-") return out;
    std::istringstream parts(list);
    for (std::string item; std::getline(parts, item, ',');) out.push_back(item);
    return out;
  }
  // Chart 0's lines once `done` holds for them (pushes are on their way).
  std::string LinesOnce(const std::function<bool(const std::string&)>& done) {
    return AskUntil("qb chartlines 0", "qb chartlines", done, 300);
  }
  // The first order row from `since` on that `fits`, waiting up to 30 s for
  // each new one; `since` moves past it.
  std::string OrderRow(std::size_t& since, const std::function<bool(const std::string&)>& fits) {
    for (std::size_t i = since;; ++i) {
      if (i == inst.Seen().size() && !inst.WaitFor("lk orderrow ", i, true, std::chrono::seconds(30))) return {};
      if (i >= inst.Seen().size()) return {};
      const std::string& line = inst.Seen()[i];
      if (line.rfind("lk orderrow ", 0) == 0 && fits(line)) {
        since = i + 1;
        return line;
      }
    }
  }
  // 10001's order of copper (`order`: the probe's order fields after the
  // contract) held by the cloud: its id once its row in state 2 came.
  std::string HeldOrder(const std::string& sign, const std::string& order, const std::string& way) {
    std::size_t since = inst.Seen().size();
    const std::string sent = Ask("lk order 10001 " + sign + " " + kChartCopper + " " + order, "lk order ");
    if (sent.rfind("lk order 0 ", 0) != 0) return {};
    const std::string wanted = std::string(" state 2 contract ") + kChartCopper + " " + way + " ";
    return e2e::Field(OrderRow(since, [&](const std::string& l) { return l.find(wanted) != std::string::npos; }), "id");
  }
  // The cloud session of `user` logged in (its login notice with cloud 1).
  bool CloudReady(const std::string& user) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::size_t i = 0; std::chrono::steady_clock::now() < until;) {
      for (; i < inst.Seen().size(); ++i) {
        const std::string& line = inst.Seen()[i];
        if (line.rfind("lk logincloud " + user + " ", 0) == 0 && line.size() >= 8 &&
            line.compare(line.size() - 8, 8, " cloud 1") == 0)
          return true;
      }
      inst.WaitFor("lk logincloud " + user + " ", i, true, std::chrono::seconds(5));
    }
    return false;
  }
  static bool Has(const std::vector<std::string>& items, const std::string& prefix) {
    for (const std::string& item : items)
      if (item.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

TEST_F(ChartLinesChain, PositionsHeldOrdersAndStopsAreTheChartsLines) {
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(CloudReady("10001")) << Recent() << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  const std::string made = Ask(std::string("qb chart ") + kChartCopper + " D 1 K 5", "qb chart");
  ASSERT_EQ(made.rfind("qb chart 0 ", 0), 0u) << Recent();

  // 10001's long 2 in simfront's account: a position line at its average.
  auto longTwo = [this](const std::string& l) {
    const std::vector<std::string> positions = Table(l, "positions");
    return positions.size() == 1 && positions[0].rfind("0:", 0) == 0 &&
           positions[0].size() > 5 && positions[0].compare(positions[0].size() - 5, 5, ":2:BT") == 0;
  };
  std::string lines = LinesOnce(longTwo);
  ASSERT_TRUE(longTwo(lines)) << lines << "\n" << Recent() << inst.Logs();
  const std::string average = Table(lines, "positions")[0].substr(2, Table(lines, "positions")[0].size() - 7);
  // simfront's own figure: its profit against the open price at the last
  // price 68000, for 2 lots of 5 tonnes.
  const std::string held = inst.Control("position 10001 cu2309");
  ASSERT_EQ(held.rfind("OK long 2 ", 0), 0u) << held;
  const double tradeProfit = std::atof(e2e::Field(held, "tradeprofit").c_str());
  EXPECT_NEAR(std::atof(average.c_str()), 68000 - tradeProfit / 10, 1e-3) << lines << " " << held;

  // A held condition order: a movable condition line at its trigger.
  const std::string conditionId = HeldOrder(sign, "2 BO 0 1 cond LG 68100 M", "BO");
  ASSERT_FALSE(conditionId.empty()) << Recent() << inst.Logs();
  auto conditionAt = [&](const std::string& price) {
    return [=, this](const std::string& l) { return Has(Table(l, "conditions"), conditionId + ":" + price + ":1:m"); };
  };
  lines = LinesOnce(conditionAt("68100"));
  ASSERT_TRUE(conditionAt("68100")(lines)) << lines << "\n" << Recent() << inst.Logs();

  // A held stop-loss on the position: a stop line on the position line.
  const std::string stopId = HeldOrder(sign, "2 SC 0 2 stop E 67500", "SC");
  ASSERT_FALSE(stopId.empty()) << Recent() << inst.Logs();
  auto stopLine = [&](const std::string& l) { return Has(Table(l, "stops"), stopId + ":67500:2:0/0"); };
  lines = LinesOnce(stopLine);
  ASSERT_TRUE(stopLine(lines)) << lines << "\n" << Recent() << inst.Logs();

  // The condition line dragged to 68150: the held order is changed in
  // place (the condition table holds it at the new trigger) and its line moves.
  EXPECT_EQ(Ask("lk topen 22 conds", "lk topen"), "lk topen 0");
  EXPECT_EQ(Ask("lk line6800 " + conditionId + " 68150 68000 1", "lk line6800"), "lk line6800 0");
  lines = LinesOnce(conditionAt("68150"));
  ASSERT_TRUE(conditionAt("68150")(lines)) << lines << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(Table(lines, "conditions").size(), 1u) << lines;
  const std::string row =
      AskUntil("lk tquerytable 22 conds", "lk tablerow conds id " + conditionId + " ", [](const std::string& l) {
        return l.find(" trigger 68150 ") != std::string::npos;
      });
  EXPECT_NE(row.find(" state 2 kind D trigger 68150 "), std::string::npos) << row << "\n" << Recent();

  // Cancelled: its line goes; a fill of one more lot changes the position line.
  EXPECT_EQ(Ask("lk cancel " + conditionId, "lk cancel"), "lk cancel 0");
  lines = LinesOnce([&](const std::string& l) { return Table(l, "conditions").empty(); });
  EXPECT_TRUE(Table(lines, "conditions").empty()) << lines << "\n" << Recent();
  std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("lk order 10001 " + sign + " " + kChartCopper + " 2 BO 68100 1", "lk order ").rfind("lk order 0 ", 0), 0u);
  const std::string bought = OrderRow(since, [](const std::string& l) {
    return l.find(" contract SHFE|F|CU|2309 BO ") != std::string::npos && l.find(" matched 1 at ") != std::string::npos;
  });
  ASSERT_FALSE(bought.empty()) << Recent();
  auto threeLots = [this](const std::string& l) {
    const std::vector<std::string> positions = Table(l, "positions");
    return positions.size() == 1 && positions[0].find(":3:BT") != std::string::npos;
  };
  lines = LinesOnce(threeLots);
  ASSERT_TRUE(threeLots(lines)) << lines << "\n" << Recent();
  const double moved = std::atof(Table(lines, "positions")[0].substr(2).c_str());
  EXPECT_NEAR(moved, (2 * std::atof(average.c_str()) + std::atof(e2e::Field(bought, "at").c_str())) / 3, 1e-3) << lines;
  EXPECT_TRUE(stopLine(lines)) << lines;
}

}  // namespace
