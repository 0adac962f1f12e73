// Bar series in the test host process: the history kept until every series
// has its bars and its contract, the replay in its order with the strategy
// bars in batches, the real-time stage, and the bar pushes that form bars.
#include <gtest/gtest.h>

#include <algorithm>

#include "StrategyHostRig.h"
#include "TimeText.h"

namespace korvane::strategyhost {
namespace {

using testing::Bar;
using testing::ConfigOf;
using testing::Contract;
using testing::CountLines;
using testing::HostRig;
using testing::MinuteBars;
using testing::Series;
using testing::Slot;
using testing::States;
using testing::TraceLines;

constexpr int kHistoryWait = 30000;
constexpr const char* kCu = "SHFE|F|CU|2309";
constexpr std::uint64_t kT0 = 20230901090000000ULL;
constexpr std::uint64_t kMinute = 100000ULL;

// The OnEvent lines of a trace as "<letter> <contract> <kind> <index>".
std::vector<std::string> Deliveries(const std::string& trace) {
  std::vector<std::string> out;
  for (const std::string& l : TraceLines(trace, "OnEvent ")) {
    if (l.rfind("OnEvent ->", 0) == 0) continue;
    std::istringstream in(l);
    std::string word, phase, letter, contract, kind, slice, date, stamp, data, index;
    in >> word >> phase >> letter >> contract >> kind >> slice >> date >> stamp >> data >> index;
    out.push_back(letter + " " + contract + " " + kind + " " + index.substr(index.find('=') + 1));
  }
  return out;
}

std::size_t FirstFrameIndex(testing::QuantLinkEnd& ql, const std::string& text) {
  auto frames = ql.Frames();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].Line.find(text) != std::string::npos) return i;
  }
  return frames.size();
}

TEST(StrategyHostHistory, ReplaysTheHistoryOnceItsContractHasArrived) {
  HostRig rig(1300);
  const std::string key = std::string(kCu) + "^M^1";
  ASSERT_TRUE(rig.Start("[H]\nevery 100\nwaitfile " + rig.FlagPath("go") + "\nCopyScriptBars " + key +
                        "\n[hisover]\ndump\nGetHisCount " + key + "\nCopyScriptBars " + key + "\nCopyHisBars " + key +
                        "\n"));
  ASSERT_TRUE(rig.ql.SendConfig(ConfigOf({Slot(kCu, 'M', 1)})));
  // 250 bars sent newest first: the replay sorts them and numbers them anew.
  auto bars = MinuteBars(250, kT0, 20230901);
  std::reverse(bars.begin(), bars.end());
  ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(kCu, 'M', 1), bars, 200));
  ASSERT_TRUE(rig.ql.WaitForLine("Historical data is ready!" + key, kHistoryWait));
  // No replay without the contract: the readiness wait looks every 100 ms,
  // so half a second holds several of its rounds.
  EXPECT_FALSE(rig.ql.WaitForLine("phase=H", 500));
  // The series' contract in the first frame of a longer answer: the replay
  // waits for the answer's end, whose notice comes before it.
  const ContractRecord first = Contract(kCu, 10);
  ASSERT_TRUE(rig.ql.SendMessage(StrategyMsg::ContractData, &first, sizeof first, sizeof first, 1, 0, 1));
  EXPECT_FALSE(rig.ql.WaitForLine("phase=H", 500));
  ASSERT_TRUE(rig.ql.SendContracts({Contract("SHFE|F|AL|2309", 5)}));
  ASSERT_TRUE(rig.ql.WaitForLine("phase=H", kHistoryWait));
  // Another history answer while the replay holds at bar 100: refused.
  ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(kCu, 'M', 1), MinuteBars(5, kT0, 20230901)));
  ASSERT_TRUE(rig.Sync());
  rig.Raise("go");
  ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kHistoryWait));
  EXPECT_EQ(rig.ql.CountLines("Exception: During processing historical data, new historical data response was "
                              "received!"),
            1u);
  EXPECT_LT(FirstFrameIndex(rig.ql, "Contract initialization completed!"), FirstFrameIndex(rig.ql, "phase=H"));

  std::string trace = rig.Trace();
  auto h = TraceLines(trace, "OnEvent H H ");
  ASSERT_EQ(h.size(), 250u) << trace;
  for (std::size_t i = 0; i < h.size(); ++i) {
    ASSERT_NE(h[i].find(quant::FormatString(" index=%zu close=%g ", i + 1, 100.0 + static_cast<double>(i))),
              std::string::npos)
        << h[i];
    ASSERT_NE(h[i].find("SHFE|F|CU|2309 M 1 20230901 "), std::string::npos) << h[i];
  }
  // The script's bars so far at bars 100 and 200, oldest first.
  auto copies = TraceLines(trace, "CopyScriptBars -> ");
  ASSERT_EQ(copies.size(), 3u);
  auto upTo = [](int n) {
    std::string s = "CopyScriptBars -> " + std::to_string(n);
    for (int i = 1; i <= n; ++i) s += " " + std::to_string(i);
    return s;
  };
  EXPECT_EQ(copies[0], upTo(100));
  EXPECT_EQ(copies[1], upTo(200));
  EXPECT_EQ(copies[2], upTo(250));
  EXPECT_EQ(TraceLines(trace, "GetHisCount -> "), std::vector<std::string>{"GetHisCount -> 250"});
  EXPECT_EQ(TraceLines(trace, "CopyHisBars -> "), std::vector<std::string>{"CopyHisBars -> 0"});
  // hisover_callback once, still in the history phase.
  EXPECT_EQ(CountLines(trace, "OnHisOver"), 1);
  auto dumps = TraceLines(trace, "dump -> ");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(dumps[0].find("state=0 phase=H"), std::string::npos);

  // The default series' bars in batches at indexes 100 and 200 and at the end.
  auto batches = rig.ql.FramesOf(StrategyMsg::StrategyBars);
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_NE(batches[0].Line.find("bars=100 first=1 last=100"), std::string::npos) << batches[0].Line;
  EXPECT_NE(batches[1].Line.find("bars=100 first=101 last=200"), std::string::npos) << batches[1].Line;
  EXPECT_NE(batches[2].Line.find("bars=50 first=201 last=250"), std::string::npos) << batches[2].Line;
  EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::SignalNotice).size(), 1u);
  // The states: running in 'H', then 'C' after the real-time notice.
  std::vector<std::string> phases;
  for (const auto& s : States(rig.ql)) phases.push_back(std::string(1, s.State) + s.Phase);
  // The syncs answer with the phase of their time.
  phases.erase(std::remove(phases.begin(), phases.end(), "0P"), phases.end());
  phases.erase(std::unique(phases.begin(), phases.end()), phases.end());
  EXPECT_EQ(phases, (std::vector<std::string>{"0H", "0C"}));
  EXPECT_LT(FirstFrameIndex(rig.ql, "Enter the real-time stage!"), FirstFrameIndex(rig.ql, "phase=C"));
  EXPECT_LT(FirstFrameIndex(rig.ql, "first=201 last=250"), FirstFrameIndex(rig.ql, "Enter the real-time stage!"));
}

// A strategy that starts without history ('N', or an empty answer) still
// announces its trade-mark series before real time: a chart adds the
// series its marks are drawn from only when told of it.
TEST(StrategyHostHistory, AStartWithoutHistoryAnnouncesTheSignalSeries) {
  for (const char start : {'N', 'A'}) {
    SCOPED_TRACE(start);
    HostRig rig(start == 'N' ? 1305 : 1306);
    ASSERT_TRUE(rig.Start("[I]\n"));
    ASSERT_TRUE(rig.ql.SendConfig(ConfigOf({Slot(kCu, 'T', 0, start)})));
    ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(kCu, 'T', 0), {}));
    ASSERT_TRUE(rig.ql.SendContracts({Contract(kCu)}));
    ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kHistoryWait));
    ASSERT_TRUE(rig.Sync());
    EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::StrategyBars).size(), 0u);
    ASSERT_EQ(rig.ql.FramesOf(StrategyMsg::SignalNotice).size(), 1u);
    EXPECT_LT(FirstFrameIndex(rig.ql, "ZquantSignal"), FirstFrameIndex(rig.ql, "phase=C"));
  }
}

TEST(StrategyHostHistory, SeriesReplayInTheirOrderAndDeliverByTheirSettings) {
  HostRig rig(1310);
  const std::uint64_t t1 = kT0 + kMinute, t2 = kT0 + 2 * kMinute, t3 = kT0 + 3 * kMinute;
  const char* al = "SHFE|F|AL|2309";
  const char* zn = "SHFE|F|ZN|2309";
  const char* pb = "SHFE|F|PB|2309";
  const char* sn = "SHFE|F|SN|2309";
  ASSERT_TRUE(rig.Start("[I]\n"));
  ASSERT_TRUE(rig.ql.SendConfig(ConfigOf({Slot(kCu, 'M', 1), Slot(al, 'D', 1), Slot(zn, 'M', 1, 'N'),
                                          Slot(pb, 'M', 1, 'D', 1, t1), Slot(sn, 'M', 1, 'A', 0)})));
  const std::uint32_t d = 20230901;
  ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(kCu, 'M', 1),
                              {Bar(1, d, kT0, 10, 1), Bar(2, d, t1, 20, 2), Bar(3, d, t2, 30, 3)}));
  ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(al, 'D', 1), {Bar(1, d, 20230901150000000ULL, 10, 1)}));
  ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(zn, 'M', 1), {Bar(1, d, t1, 10, 1)}));
  ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(pb, 'M', 1), {Bar(1, d, kT0, 10, 1), Bar(2, d, t2, 20, 2)}));
  ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(sn, 'M', 1), {Bar(1, d, kT0, 10, 1)}));
  ASSERT_TRUE(rig.ql.SendContracts({Contract(kCu), Contract(al), Contract(zn), Contract(pb), Contract(sn)}));
  ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kHistoryWait));
  // The end of the replay's batch and the history-over record.
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kHistoryWait, 2));
  // A day bar before the minute bars of its trading date; at equal stamps
  // the other series first; the 'N' series, the one without trigger and
  // PB's bar after its end date stay silent.
  EXPECT_EQ(Deliveries(rig.Trace()),
            (std::vector<std::string>{"H SHFE|F|AL|2309 D 1", "H SHFE|F|PB|2309 M 1", "H SHFE|F|CU|2309 M 1",
                                      "H SHFE|F|CU|2309 M 2", "H SHFE|F|CU|2309 M 3"}));

  // Real time: the 'N' series now delivers, the one without trigger never,
  // PB's bar after its end date is skipped without BarsDone.
  for (const char* c : {zn, sn, pb, static_cast<const char*>(kCu)})
    ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarPush, Series(c, 'M', 1), {Bar(9, d, t3, 100, 9)}));
  ASSERT_TRUE(rig.WaitTrace("OnEvent C K SHFE|F|CU|2309", kHistoryWait));
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kHistoryWait, 5));
  ASSERT_TRUE(rig.Sync());
  EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::BarsDone).size(), 5u);
  auto all = Deliveries(rig.Trace());
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[5], "K SHFE|F|ZN|2309 M 2");
  EXPECT_EQ(all[6], "K SHFE|F|CU|2309 M 4");
  // Only the default series' bar went to QuantLink on its own.
  EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::StrategyBar).size(), 1u);
}

// One series in real time after its history: the pushes as the script sees
// them. With OrderWay 2 each update is stored (event 10) and a bar reaches
// the script once the next one begins, the last history bar first.
struct PushCase {
  const char* name;
  const char* contract;
  char kind;
  std::int8_t orderWay;
  std::vector<CltHisQuoteData> history;
  std::vector<CltHisQuoteData> pushes;
  std::size_t events;                  // records the pushes queue
  std::vector<std::string> delivered;  // "<index> <total qty>" of each 'K'
  std::size_t strategyBars;            // StrategyBar (524) frames
};

TEST(StrategyHostBarPush, UpdatesFormBarsAsTheSeriesAndTheOrderWayWant) {
  const std::uint32_t d = 20230901;
  const std::uint64_t t1 = kT0 + kMinute, t2 = kT0 + 2 * kMinute, t3 = kT0 + 3 * kMinute, t4 = kT0 + 4 * kMinute;
  const std::vector<CltHisQuoteData> minutes = {Bar(1, d, kT0, 10, 1), Bar(2, d, t1, 20, 2), Bar(3, d, t2, 30, 3)};
  const std::vector<PushCase> cases = {
      {"minute bars", kCu, 'M', 1, minutes,
       {Bar(7, d, t1, 100, 7), Bar(3, d, t2, 30, 3), Bar(4, d, t3, 40, 4), Bar(4, d, t3, 45, 4),
        Bar(5, d, t4, 50, 5)},
       3, {"4 40", "4 45", "5 50"}, 3},
      {"HKEX takes a repeated total", "HKEX|F|HSI|2309", 'M', 1, minutes, {Bar(3, d, t2, 30, 3)}, 1, {"3 30"}, 1},
      {"a day series follows its source index", kCu, 'D', 1,
       {Bar(100, 20230831, 20230831150000000ULL, 10, 1), Bar(101, d, 20230901090000000ULL, 20, 2)},
       {Bar(101, d, 20230901100000000ULL, 30, 3), Bar(102, 20230904, 20230904090000000ULL, 40, 4)}, 2,
       {"2 30", "3 40"}, 2},
      {"OrderWay 2 delivers completed bars", kCu, 'M', 2, minutes,
       {Bar(4, d, t3, 40, 4), Bar(4, d, t3, 45, 4), Bar(5, d, t4, 50, 5)}, 5, {"3 30", "4 45"}, 5},
  };
  std::uint32_t id = 1320;
  for (const PushCase& c : cases) {
    SCOPED_TRACE(c.name);
    HostRig rig(++id);
    ASSERT_TRUE(rig.Start("[K]\nSetBarInterval DCE|F|M|2401 M 1\n"));
    StrategyConfig config = ConfigOf({Slot(c.contract, c.kind, 1)});
    config.OrderWay = c.orderWay;
    ASSERT_TRUE(rig.ql.SendConfig(config));
    // A push before the history answer is not taken.
    ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarPush, Series(c.contract, c.kind, 1),
                                {Bar(50, 20231231, 20231231090000000ULL, 999, 50)}));
    ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(c.contract, c.kind, 1), c.history));
    ASSERT_TRUE(rig.ql.SendContracts({Contract(c.contract)}));
    ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kHistoryWait));
    ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kHistoryWait, 2));
    ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarPush, Series(c.contract, c.kind, 1), c.pushes, 1));
    ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kHistoryWait, 2 + c.events));
    ASSERT_TRUE(rig.Sync());
    EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::BarsDone).size(), 2 + c.events);
    std::vector<std::string> got;
    std::string trace = rig.Trace();
    for (const std::string& l : TraceLines(trace, "OnEvent C K ")) {
      std::size_t i = l.find("index=");
      std::size_t q = l.find("qty=");
      got.push_back(l.substr(i + 6, l.find(' ', i) - i - 6) + " " + l.substr(q + 4));
    }
    EXPECT_EQ(got, c.delivered) << trace;
    EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::StrategyBar).size(), c.strategyBars);
    // SetBarInterval belongs to initialize.
    EXPECT_EQ(CountLines(trace, "RaiseError Please call SetBarInterval in the initialization function "
                                "initialize,The call here will not take effect!"),
              static_cast<int>(c.delivered.size()));
    EXPECT_EQ(CountLines(trace, "SetBarInterval -> false"), static_cast<int>(c.delivered.size()));
  }
}

}  // namespace
}  // namespace korvane::strategyhost
