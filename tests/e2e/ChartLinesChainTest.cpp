// A K-line chart's trade lines through the whole chain: 10001's position,
// its held condition order and its held stop, kept by simfront's order
// cloud (DolveGateway's session) and the hub, listed by SharedServices to
// QuoteHub's chart page, pushed through ServiceHost and ClientLink to
// QuoteBoard's chart of cu2309, read off what the chart draws (each line's
// label and price); a line dragged with the mouse changes the held order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"

namespace chartlines {

constexpr const char* kChartCopper = "SHFE|F|CU|2309";

class ChartLinesChain : public e2e::Chain {
 protected:
  // Chart 0's texts as its form draws them.
  std::vector<e2e::Seen> Drawn() { return e2e::SeenItems(Ask("qb chartruns 0", "qb chartruns"), "qb chartruns "); }
  // Chart 0's texts once `done` holds for them (pushes are on their way).
  std::vector<e2e::Seen> DrawnOnce(const std::function<bool(const std::vector<e2e::Seen>&)>& done) {
    std::vector<e2e::Seen> runs;
    AskUntil("qb chartruns 0", "qb chartruns", [&](const std::string& l) {
      runs = e2e::SeenItems(l, "qb chartruns ");
      return done(runs);
    }, 300);
    return runs;
  }
  static std::string Described(const std::vector<e2e::Seen>& runs) {
    std::string out;
    for (const e2e::Seen& r : runs)
      out += std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h) +
             "=" + r.text + "\n";
    return out;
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
};

// A trade line as chart 0 draws it: its label in the price axis's column
// ("多2手", "止损2手", "买1手(条件单)": the chart's own texts), the price
// drawn on its row beside the axis, and that row.
struct DrawnLine {
  std::string label, price;
  int row = 0;
};

bool PriceLike(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789.-") == std::string::npos &&
         text.find_first_of("0123456789") != std::string::npos;
}

// The lines whose label begins with one of `words` and ends with one of
// `ends` (the lots, or the lots and the movable mark). A
// condition's label stands on its row; a position's or a stop's above it,
// its profit under it.
std::vector<DrawnLine> LinesOf(const std::vector<e2e::Seen>& runs, const std::vector<std::string>& words,
                               const std::vector<std::string>& ends, bool labelOnRow) {
  std::vector<DrawnLine> lines;
  for (const e2e::Seen& label : runs) {
    const bool begins = std::any_of(words.begin(), words.end(), [&](const std::string& w) {
      return label.text.rfind(w, 0) == 0;
    });
    const bool ended = std::any_of(ends.begin(), ends.end(), [&](const std::string& e) {
      return label.text.size() >= e.size() && label.text.compare(label.text.size() - e.size(), e.size(), e) == 0;
    });
    if (!begins || !ended) continue;
    DrawnLine line;
    line.label = label.text;
    line.row = label.y + label.h / 2 + (labelOnRow ? 0 : 9);
    int best = 5;
    for (const e2e::Seen& price : runs) {
      const int off = std::abs(price.y + price.h / 2 - line.row);
      const bool beside = price.x + price.w <= label.x || price.x >= label.x + label.w;
      if (PriceLike(price.text) && beside && off < best) {
        best = off;
        line.price = price.text;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

const std::string kLots = e2e::Utf8(u8"手"), kMovable = e2e::Utf8(u8"手(条件单)");
std::vector<DrawnLine> Positions(const std::vector<e2e::Seen>& runs) {
  return LinesOf(runs, {e2e::Utf8(u8"多"), e2e::Utf8(u8"空")}, {kLots}, false);
}
std::vector<DrawnLine> Stops(const std::vector<e2e::Seen>& runs) {
  return LinesOf(runs, {e2e::Utf8(u8"止损"), e2e::Utf8(u8"止盈")}, {kLots}, false);
}
std::vector<DrawnLine> Conditions(const std::vector<e2e::Seen>& runs) {
  return LinesOf(runs, {e2e::Utf8(u8"买"), e2e::Utf8(u8"卖")}, {kLots, kMovable}, true);
}
bool HasLine(const std::vector<DrawnLine>& lines, const std::string& label, const std::string& price) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const DrawnLine& l) { return l.label == label && l.price == price; });
}

TEST_F(ChartLinesChain, PositionsHeldOrdersAndStopsAreTheChartsLines) {
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(CloudReady("10001")) << Recent() << inst.Logs();
  // The day's market dips to 67400 first, a lot trading there: the day's
  // bar then reaches down past the stop's price and the position's, so the
  // day chart's price scale holds every line (a line outside it is not
  // drawn: the chart says so instead).
  ASSERT_EQ(inst.Control("price cu2309 67400 67390 67410 1"), "OK");
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  const std::string made = Ask(std::string("qb chart ") + kChartCopper + " D 1 K 5", "qb chart");
  ASSERT_EQ(made.rfind("qb chart 0 ", 0), 0u) << Recent();

  // 10001's long 2 in simfront's account: a position line at its average.
  auto longTwo = [](const std::vector<e2e::Seen>& runs) {
    const std::vector<DrawnLine> positions = Positions(runs);
    return positions.size() == 1 && positions[0].label == e2e::Utf8(u8"多2") + kLots && !positions[0].price.empty();
  };
  std::vector<e2e::Seen> runs = DrawnOnce(longTwo);
  ASSERT_TRUE(longTwo(runs)) << Described(runs) << "\n" << Recent() << inst.Logs();
  const std::string average = Positions(runs)[0].price;
  // simfront's own figure: its profit against the open price at the last
  // price 68000, for 2 lots of 5 tonnes (the line's price is drawn with two
  // decimals more than the contract's, which holds an average of 2 lots).
  const std::string held = inst.Control("position 10001 cu2309");
  ASSERT_EQ(held.rfind("OK long 2 ", 0), 0u) << held;
  const double tradeProfit = std::atof(e2e::Field(held, "tradeprofit").c_str());
  EXPECT_NEAR(std::atof(average.c_str()), 68000 - tradeProfit / 10, 1e-3) << Described(runs) << " " << held;

  // A held condition order: a movable condition line of one lot at its trigger.
  const std::string conditionId = HeldOrder(sign, "2 BO 0 1 cond LG 68100 M", "BO");
  ASSERT_FALSE(conditionId.empty()) << Recent() << inst.Logs();
  const std::string buyOne = e2e::Utf8(u8"买1") + kMovable;
  auto conditionAt = [&](const std::string& price) {
    return [=](const std::vector<e2e::Seen>& r) { return HasLine(Conditions(r), buyOne, price); };
  };
  runs = DrawnOnce(conditionAt("68100"));
  ASSERT_TRUE(conditionAt("68100")(runs)) << Described(runs) << "\n" << Recent() << inst.Logs();

  // A held stop-loss on the position, under the position's open price of
  // 67500 (a stop at that price would draw its label over the position's):
  // a stop line on the position line.
  const std::string stopId = HeldOrder(sign, "2 SC 0 2 stop E 67600", "SC");
  ASSERT_FALSE(stopId.empty()) << Recent() << inst.Logs();
  auto stopLine = [&](const std::vector<e2e::Seen>& r) {
    return HasLine(Stops(r), e2e::Utf8(u8"止损2") + kLots, "67600");
  };
  runs = DrawnOnce(stopLine);
  ASSERT_TRUE(stopLine(runs)) << Described(runs) << "\n" << Recent() << inst.Logs();

  // The condition line dragged with the mouse to 68150's row, placed by the
  // rows the chart draws 68100 and 67600 on: the held order is changed in
  // place (the condition table holds it at the price of the row let go
  // on, which the moved line shows) and its line moves.
  EXPECT_EQ(Ask("lk topen 22 conds", "lk topen"), "lk topen 0");
  const int from = Conditions(runs)[0].row;
  const int stopRow = Stops(runs)[0].row;
  const int to = from + int(std::lround((68150.0 - 68100.0) * (stopRow - from) / (67600.0 - 68100.0)));
  ASSERT_LT(to, from) << Described(runs);
  const std::string x = "330 ";
  EXPECT_EQ(Ask("qb chartmouse 0 move " + x + std::to_string(from), "qb chartmouse"), "qb chartmouse 1");
  EXPECT_EQ(Ask("qb chartmouse 0 down " + x + std::to_string(from), "qb chartmouse"), "qb chartmouse 1");
  for (int step = 1; step <= 4; ++step)
    Ask("qb chartmouse 0 move " + x + std::to_string(from + (to - from) * step / 4), "qb chartmouse");
  EXPECT_EQ(Ask("qb chartmouse 0 up " + x + std::to_string(to), "qb chartmouse"), "qb chartmouse 1");
  auto moved = [&](const std::vector<e2e::Seen>& r) {
    const std::vector<DrawnLine> c = Conditions(r);
    return c.size() == 1 && c[0].label == buyOne && c[0].price != "68100" && !c[0].price.empty();
  };
  runs = DrawnOnce(moved);
  ASSERT_TRUE(moved(runs)) << Described(runs) << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(Conditions(runs).size(), 1u) << Described(runs);
  const double shown = std::atof(Conditions(runs)[0].price.c_str());
  // One row of the chart is a few yuan of copper: the row let go on is
  // 68150 give or take two rows.
  const double perRow = (68100.0 - 67600.0) / (stopRow - from);
  EXPECT_NEAR(shown, 68150, 2 * std::abs(perRow) + 1) << Described(runs);
  const std::string row =
      AskUntil("lk tquerytable 22 conds", "lk tablerow conds id " + conditionId + " ", [&](const std::string& l) {
        return std::abs(std::atof(e2e::Field(l, "trigger").c_str()) - shown) <= 0.5 + 1e-9;
      });
  EXPECT_NE(row.find(" state 2 kind D trigger "), std::string::npos) << row << "\n" << Recent();
  EXPECT_NEAR(std::atof(e2e::Field(row, "trigger").c_str()), shown, 0.5 + 1e-9) << row;
  const char* folder = std::getenv("KORVANE_SCREENSHOTS");
  const std::string picture = (folder != nullptr && *folder != '\0' ? std::string(folder) : std::string(".")) +
                              "/chartlines-moved.png";
  EXPECT_EQ(Ask("qb chartpng 0 " + picture, "qb chartpng"), "qb chartpng 1");

  // Cancelled: its line goes; a fill of one more lot changes the position line.
  EXPECT_EQ(Ask("lk cancel " + conditionId, "lk cancel"), "lk cancel 0");
  runs = DrawnOnce([](const std::vector<e2e::Seen>& r) { return Conditions(r).empty(); });
  EXPECT_TRUE(Conditions(runs).empty()) << Described(runs) << "\n" << Recent();
  std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("lk order 10001 " + sign + " " + kChartCopper + " 2 BO 68100 1", "lk order ").rfind("lk order 0 ", 0), 0u);
  const std::string bought = OrderRow(since, [](const std::string& l) {
    return l.find(" contract SHFE|F|CU|2309 BO ") != std::string::npos && l.find(" matched 1 at ") != std::string::npos;
  });
  ASSERT_FALSE(bought.empty()) << Recent();
  auto threeLots = [](const std::vector<e2e::Seen>& r) {
    const std::vector<DrawnLine> positions = Positions(r);
    return positions.size() == 1 && positions[0].label == e2e::Utf8(u8"多3") + kLots && !positions[0].price.empty();
  };
  runs = DrawnOnce(threeLots);
  ASSERT_TRUE(threeLots(runs)) << Described(runs) << "\n" << Recent();
  // The average of three lots, drawn with two decimals.
  const double average3 = std::atof(Positions(runs)[0].price.c_str());
  EXPECT_NEAR(average3, (2 * std::atof(average.c_str()) + std::atof(e2e::Field(bought, "at").c_str())) / 3, 0.005 + 1e-6)
      << Described(runs);
  EXPECT_TRUE(stopLine(runs)) << Described(runs);
}

}  // namespace chartlines
