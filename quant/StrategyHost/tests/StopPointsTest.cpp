// The stop points in the test host process: a long position of 2 lots
// bought at 100 on the first history bar, then bars that do or do not hit
// the take profit, the stop loss or the floating stop; the closing orders
// as the trade list answer shows them and the chart labels QuantLink gets.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BacktestRig.h"

namespace korvane::strategyhost {
namespace {

using testing::Ask;
using testing::BacktestRig;
using testing::Records;

constexpr const char* kStopAp = "ZCE|F|AP|605";

// The rows for a tick series leave High and Low at 0 and carry the price in Close.
struct Hlc {
  double High, Low, Close;
};

// A closing order expected in the trade list. OrderType is '1' in the case that closes at market
// and '2' in the others.
struct Close {
  double Price;
  std::uint64_t Qty;
  char OrderType;
};

struct Label {
  double Price;
  std::string Text;
};

// One run with its expected orders and labels. Closes and Labels are separate lists because a stop
// that fires still draws its label when its sell is refused, so there can be a label without an
// order.
struct StopCase {
  const char* Name;
  // Decides the language of the label text: the cases expect English for 2 and Chinese for 0.
  int Language;
  double Tick;
  char Commodity;
  char Kind;
  std::int32_t Period;
  std::string Setup;  // [I] lines
  std::vector<Hlc> Bars;  // after the first bar (100), where the buy is
  std::vector<Close> Closes;
  std::vector<Label> Labels;
  std::string Notice = {};  // a log line that holds it, when not empty
};

// The base configuration of all tests here; the quote test adds its trigger and its subscription
// to the result.
StrategyConfig StopConfig(char kind, std::int32_t period) {
  StrategyConfig c = testing::ConfigOf({testing::Slot(kStopAp, kind, period)});
  std::strcpy(c.UserNo[0], "A001");
  c.Hedge = 'T';
  c.OpenFeeValue = 0;
  c.CoverFeeValue = 0;
  return c;
}

// Puts the bar of the buy in front, flat at 100, so an empty argument still gives one bar to buy
// on. Indexes start at 1. The step of 100000 is one minute in a stamp that ends in milliseconds.
// It is plain decimal addition, so from 09:00 it gives valid times for up to 60 bars.
std::vector<CltHisQuoteData> StopBars(const std::vector<Hlc>& after) {
  std::vector<Hlc> all{{100, 100, 100}};
  all.insert(all.end(), after.begin(), after.end());
  std::vector<CltHisQuoteData> bars;
  for (std::size_t i = 0; i < all.size(); ++i) {
    CltHisQuoteData b = testing::Bar(static_cast<std::uint32_t>(i + 1), 20230901, 20230901090000000ULL + 100000ULL * i,
                                     10 * (i + 1), all[i].Close);
    b.Open = all[i].Close;
    b.High = all[i].High;
    b.Low = all[i].Low;
    bars.push_back(b);
  }
  return bars;
}

TEST(StopPoints, BarsFireTheirStopsCloseThePositionAndLabelTheChart) {
  // Distances are points of one tick, counted from the buy at 100. With a tick of 0.5, 4 points
  // put the take profit at 102, which a high of 102.2 reaches; the sell is expected at 101.5. A
  // stop loss of 10 points lies at 95, so a low of 96 misses it; one of 2 points lies at 99, and
  // 98.5 hits it. In the last case the first bar's low of 100 is already under 104 - 3.5 = 100.5,
  // but the gain is 4 and the stop waits for 5. The next bar gives 105.5 - 3.5 = 102, its low.
  const StopCase cases[] = {
      {"take profit", 2, 0.5, 'F', 'M', 1, "SetWinPoint - 4 0 1", {{102.2, 100.5, 101}}, {{101.5, 2, '2'}},
       {{101.5, "Stop Profit"}},
       "ZCE|F|AP|605 Stop-profit triggerd by buy position, High: 102.200000, Low: 100.500000"},
      {"take profit, Simplified Chinese", 0, 0.5, 'F', 'M', 1, "SetWinPoint - 4 0 1", {{102.2, 100.5, 101}},
       {{101.5, 2, '2'}}, {{101.5, "止盈"}}},
      {"a 10-point stop loss beside it does not fire at 96", 2, 0.5, 'F', 'M', 1,
       "SetWinPoint - 4 0 1\nSetStopPoint - 10 0 0", {{102.2, 96.0, 101}}, {{101.5, 2, '2'}}, {{101.5, "Stop Profit"}}},
      {"a stop loss of price type 3 closes at market", 2, 0.5, 'F', 'M', 1, "SetStopPoint - 2 3 0",
       {{100, 98.5, 99}}, {{99, 2, '1'}}, {{99, "stop loss"}}},
      {"the tick switch leaves a tick series unchecked", 2, 0.5, 'F', 'T', 0,
       "SetWinPoint - 4 0 1\nSetStopWinKtBlack 1 T", {{0, 0, 102.5}}, {}, {}},
      {"a tick series is checked at its last price", 2, 0.5, 'F', 'T', 0, "SetWinPoint - 4 0 1", {{0, 0, 102.5}},
       {{102.5, 2, '2'}}, {{102.5, "Stop Profit"}}},
      {"the tick switch leaves a minute series checked", 2, 0.5, 'F', 'M', 1,
       "SetWinPoint - 4 0 1\nSetStopWinKtBlack 1 T", {{102.2, 100.5, 101}}, {{101.5, 2, '2'}},
       {{101.5, "Stop Profit"}}},
      {"a spread commodity is never checked", 2, 0.5, 'S', 'M', 1, "SetWinPoint - 4 0 1\nSetStopPoint - 1 0 0",
       {{102.2, 96, 101}}, {}, {}},
      // It fires at 3.5 below the highest: the notice and the label at the
      // bar's low, whose price the sell refuses (not a multiple of the tick).
      {"a floating stop of 3 fires 3.5 below the highest", 2, 1, 'F', 'M', 1, "SetFloatStopPoint - 3 0 0 0",
       {{110, 109.5, 110}, {108, 106.5, 107}}, {}, {{106.5, "Tracking stop-loss"}},
       "ZCE|F|AP|605 Floatint stop-loss triggerd by buy position, High: 108.000000, Low: 106.500000"},
      {"a floating stop closes at the bar's low", 2, 1, 'F', 'M', 1, "SetFloatStopPoint - 3 0 0 0",
       {{110, 109.5, 110}, {108, 106, 107}}, {{106, 2, '2'}}, {{106, "Tracking stop-loss"}}},
      {"a floating stop waits for its start move", 2, 1, 'F', 'M', 1, "SetFloatStopPoint - 3 0 0 5",
       {{104, 100, 104}, {105.5, 102, 103}}, {{102, 2, '2'}}, {{102, "Tracking stop-loss"}}},
  };
  std::uint32_t id = 2200;
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new rig for each case, so the trades and frames counted below belong to this case alone.
    BacktestRig b(id++);
    ContractRecord contract = testing::Contract(kStopAp, c.Tick);
    contract.ContractSize = 10;
    contract.CoverMode = 'C';
    contract.CommodityType = c.Commodity;
    // The script line "once" keeps the buy to the first bar. Without it a closed position would be
    // bought again and the trade count would no longer be one plus the closes.
    ASSERT_TRUE(b.Run(StopConfig(c.Kind, c.Period), StopBars(c.Bars),
                      "[I]\n" + c.Setup + "\n[H]\nonce\nBuy - - 2 100 0 T\n", contract,
                      testing::Series(kStopAp, c.Kind, c.Period), c.Language));
    auto trades = Records(Ask(b.rig.ql, StrategyMsg::TradeListRequest, StrategyMsg::TradeListAnswer, 1));
    // The first trade is the opening buy, so the closes start at index 1. The count is asserted
    // before the loop because the loop reads trades[i + 1] unchecked.
    ASSERT_EQ(trades.size(), 1 + c.Closes.size()) << b.rig.Trace();
    for (std::size_t i = 0; i < c.Closes.size(); ++i) {
      TradeListRecord r;
      std::memcpy(&r, trades[i + 1].data(), sizeof r);
      EXPECT_EQ(r.Order.Direct, 'S');
      EXPECT_EQ(r.Order.Price, c.Closes[i].Price);
      EXPECT_EQ(r.Order.Qty, c.Closes[i].Qty);
      EXPECT_EQ(r.Order.OrderType, c.Closes[i].OrderType);
    }
    auto definitions = b.rig.ql.FramesOf(StrategyMsg::PlotSeriesNotice);
    std::size_t textDefinitions = 0;
    for (const auto& f : definitions) {
      PlotDefinition d;
      std::memcpy(&d, f.Body(), sizeof d);
      if (std::string(d.Name) != "Text") continue;
      ++textDefinitions;
      EXPECT_EQ(d.Style, 9);
      EXPECT_EQ(d.Color, 3100495);
      EXPECT_EQ(d.Width, 1);
      EXPECT_EQ(d.Axis, '1');
      EXPECT_STREQ(d.Group, "Text");
      EXPECT_EQ(d.Location, '0');
    }
    // One definition serves the labels of a run, and a run in which no stop fires must not send
    // it.
    EXPECT_EQ(textDefinitions, c.Labels.empty() ? 0u : 1u);
    std::vector<Label> labels;
    for (const auto& f : b.rig.ql.FramesOf(StrategyMsg::PlotPointNotice)) {
      PlotPointNoticeBody p;
      std::memcpy(&p, f.Body(), sizeof p);
      if (std::string(p.Name) != "Text") continue;
      // strnlen bounds the length at 20, so a text that fills those bytes without a closing zero
      // is not read past them.
      labels.push_back({p.Point.Value, std::string(reinterpret_cast<const char*>(p.Point.Extra),
                                                   strnlen(reinterpret_cast<const char*>(p.Point.Extra), 20))});
      // Bars count from 1 and the buy is on bar 1, so with two bars after it this expects 3. A new
      // case must therefore fire its stop on its last bar.
      EXPECT_EQ(p.Point.BarIndex, 2 + static_cast<int>(c.Bars.size()) - 1);
    }
    // Exactly one line is expected, so a stop that reported itself twice would fail here even with
    // the right orders.
    if (!c.Notice.empty()) EXPECT_EQ(b.rig.ql.CountLines(c.Notice), 1u);
    ASSERT_EQ(labels.size(), c.Labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i].Price, c.Labels[i].Price);
      EXPECT_EQ(labels[i].Text, c.Labels[i].Text);
    }
  }
}

TEST(StopPoints, TheLabelDefinitionGoesOnceForManyLabels) {
  // The position is bought again on every bar, and every bar takes profit.
  BacktestRig b(2230);
  ContractRecord contract = testing::Contract(kStopAp, 0.5);
  contract.ContractSize = 10;
  contract.CoverMode = 'C';
  contract.CommodityType = 'F';
  // There is no "once" here: bar 1 buys, then bars 2, 3 and 4 each reach 102, sell, and buy again
  // in the script. That makes three labels, and the last buy stays open.
  ASSERT_TRUE(b.Run(StopConfig('M', 1), StopBars({{102.2, 99.5, 100}, {102.2, 99.5, 100}, {102.2, 99.5, 100}}),
                    "[I]\nSetWinPoint - 4 0 1\n[H]\nBuy - - 2 100 0 T\n", contract,
                    testing::Series(kStopAp, 'M', 1)));
  std::size_t definitions = 0, points = 0;
  for (const auto& f : b.rig.ql.FramesOf(StrategyMsg::PlotSeriesNotice))
    definitions += std::string(reinterpret_cast<const PlotDefinition*>(f.Body())->Name) == "Text";
  for (const auto& f : b.rig.ql.FramesOf(StrategyMsg::PlotPointNotice))
    points += std::string(reinterpret_cast<const PlotPointNoticeBody*>(f.Body())->Name) == "Text";
  EXPECT_EQ(definitions, 1u);
  EXPECT_EQ(points, 3u);
}

TEST(StopPoints, ABookingAndANewSettingClearTheFloatingStopsActiveFlag) {
  // The lines run on every bar, so bar 1 already buys. The expected text is three adjacent trace
  // lines that start with an active flag, which shows that the step in the middle cleared it.
  struct Case {
    const char* name;
    std::string lines;  // [H]: on the second bar the check has made the stop active
    std::string expected;
  } cases[] = {
      {"a booking", "FloatStopActive\nBuy - - 1 0 0 T\nFloatStopActive",
       "FloatStopActive -> 1\nBuy -> done\nFloatStopActive -> 0"},
      {"a new setting", "FloatStopActive\nSetFloatStopPoint - 30 0 0 0\nFloatStopActive\nBuy - - 1 0 0 T",
       "FloatStopActive -> 1\nSetFloatStopPoint -> done\nFloatStopActive -> 0"},
  };
  std::uint32_t id = 2240;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BacktestRig b(id++);
    ContractRecord contract = testing::Contract(kStopAp, 1);
    contract.ContractSize = 10;
    contract.CoverMode = 'C';
    contract.CommodityType = 'F';
    // The stop stands 30 points away while the bars move between 99 and 101, so it becomes active
    // without firing. A stop that fired would close the position and hide what cleared the flag.
    ASSERT_TRUE(b.Run(StopConfig('M', 1), StopBars({{101, 99, 100}, {101, 99, 100}}),
                      "[I]\nSetFloatStopPoint - 30 0 0 0\n[H]\n" + c.lines + "\n[hisover]\nFloatStopActive\n",
                      contract, testing::Series(kStopAp, 'M', 1)));
    // The first bar has no position to check: the flag stays clear.
    const std::string trace = b.rig.Trace();
    const std::size_t first = trace.find("FloatStopActive -> ");
    // compare throws when its start is npos, so a trace without the line has to end the test here.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(trace.compare(first, 20, "FloatStopActive -> 0"), 0) << trace;
    EXPECT_NE(trace.find(c.expected), std::string::npos) << trace;
  }
}

TEST(StopPoints, QuotesAreCheckedWhileTheBarKindIsSwitchedOff) {
  BacktestRig b(2250);
  ContractRecord contract = testing::Contract(kStopAp, 0.5);
  contract.ContractSize = 10;
  contract.CoverMode = 'C';
  contract.CommodityType = 'F';
  StrategyConfig config = StopConfig('M', 1);
  config.TriggerWay = kTriggerBars | kTriggerSnapshot;
  config.SubContCount = 1;
  std::strcpy(config.SubContNo[0], kStopAp);
  // The empty list leaves just the bar of the buy, and the switch takes minute bars out of the
  // check, so the sell has to come from a quote.
  ASSERT_TRUE(b.Run(config, StopBars({}), "[I]\nSetWinPoint - 4 0 1\nSetStopWinKtBlack 1 M\n[H]\nonce\nBuy - - 2 100 0 T\n",
                    contract, testing::Series(kStopAp, 'M', 1)));
  // Everything is zeroed first, so the two snapshot fields marked here are the only ones set.
  // ChangeCount has to match the number of changed ids given to SendSnapshot, which is one in both
  // calls.
  auto quote = [](double last) {
    TContractQuoteHead q;
    std::memset(&q, 0, sizeof q);
    std::strcpy(q.ContractNo, kStopAp);
    q.Snapshot.Fields[kFieldLast].Set = 1;
    std::memcpy(q.Snapshot.Fields[kFieldLast].Value, &last, 8);
    const std::uint64_t stamp = 20230901090100000ULL;
    q.Snapshot.Fields[kFieldUpdateTime].Set = 1;
    std::memcpy(q.Snapshot.Fields[kFieldUpdateTime].Value, &stamp, 8);
    q.ChangeCount = 1;
    return q;
  };
  // The first quote of a contract is stored only; the second is delivered.
  ASSERT_TRUE(b.rig.ql.SendSnapshot(quote(100), {kFieldLast}));
  ASSERT_TRUE(b.rig.Sync());
  // 102.5 is over the take profit at 102; the first quote, at 100, is below it.
  ASSERT_TRUE(b.rig.ql.SendSnapshot(quote(102.5), {kFieldLast}));
  // The stop's sell is the second trade once the quote was checked (the
  // frames the history's end sends may still come after the first quote).
  std::vector<std::vector<std::uint8_t>> trades;
  // One deadline serves both waits below, so time spent waiting for the trade is taken from the
  // wait for the label.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kBtRunWait);
  for (std::uint32_t ask = 1;; ++ask) {  // each ask its own id: answers are told apart by it
    trades = Records(Ask(b.rig.ql, StrategyMsg::TradeListRequest, StrategyMsg::TradeListAnswer, ask));
    // The loop also ends at the deadline, and the assertion after it then reports the timeout as a
    // wrong count. More than two trades end the loop as well and fail the same assertion.
    if (trades.size() >= 2 || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(trades.size(), 2u) << b.rig.Trace();
  TradeListRecord r;
  std::memcpy(&r, trades[1].data(), sizeof r);
  EXPECT_EQ(r.Order.Direct, 'S');
  EXPECT_EQ(r.Order.Qty, 2u);
  // 102.5 - 4 * 0.5 = 100.5, and the label below is expected at the same price.
  EXPECT_EQ(r.Order.Price, 100.5);  // the quote's price rule: last price - 4 ticks
  // The stop's chart label follows its order.
  auto labels = [&] {
    // Goes through all frames received so far on each call, so the result grows as labels arrive.
    std::vector<PlotPointNoticeBody> out;
    for (const auto& f : b.rig.ql.FramesOf(StrategyMsg::PlotPointNotice)) {
      PlotPointNoticeBody p;
      std::memcpy(&p, f.Body(), sizeof p);
      if (std::string(p.Name) == "Text") out.push_back(p);
    }
    return out;
  };
  // Waits for one plot frame more than have come, in slices of 50 ms. A label that arrives between
  // the two looks at the frames is already in the count and would not end the wait, so the short
  // limit brings the loop back to look again.
  while (labels().empty() && std::chrono::steady_clock::now() < until)
    b.rig.ql.WaitFor(StrategyMsg::PlotPointNotice, 50, b.rig.ql.FramesOf(StrategyMsg::PlotPointNotice).size() + 1);
  ASSERT_TRUE(b.rig.Sync());  // and nothing more after it
  const std::vector<PlotPointNoticeBody> shown = labels();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Point.BarIndex, 1);  // the default series' current bar
  EXPECT_EQ(shown[0].Point.Value, 100.5);
}

}  // namespace
}  // namespace korvane::strategyhost
