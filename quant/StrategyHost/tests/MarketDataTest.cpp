// The market-data side seen from inside: csv history, the locked copies the
// script threads read while the reader and the strategy thread write, the
// trading date of a stamp and the order of the history pass.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "StrategyHostRig.h"

namespace korvane::strategyhost {
namespace {

using testing::Bar;
using testing::ConfigOf;
using testing::Contract;
using testing::EngineRig;
using testing::MinuteBars;
using testing::Series;
using testing::Slot;
using testing::TraceLines;

constexpr int kDataWait = 30000;
constexpr const char* kDataCu = "SHFE|F|CU|2309";

// Reads eight bytes at a byte offset, for the tick quantities checked below by their place in the
// record. The copy through memcpy needs no alignment, but offset + 8 must stay within the record.
std::uint64_t At(const CltHisQuoteData& b, std::size_t offset) {
  std::uint64_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&b) + offset, 8);
  return v;
}

// The script loads its own series in [I], and the configuration sent afterwards asks for something
// else altogether. The test then checks the result of each call, the answer sent back and the rows
// stored.
TEST(StrategyHostCsv, SetHisDataReadsItsFileDuringInitialize) {
  EngineRig rig(1500);
  const std::string& dir = rig.dir;
  // The header holds ten numbers: read as a row it would add a bar.
  testing::WriteFile(dir + "/ticks.csv",
                     "20230901,1,2,3,4,5,6,7,8,9\n"
                     "20230901,20230901090000000,10,20,100.5,3,-2,100,101,5,6,7,8\n"
                     "20230901,20230901090000000,11,20,100.5,3,-2,100,101,5,6,7,8\r\n"
                     "20230901,20230901090000500,12,20,100.5,3,-2,100,101,5,6\n"
                     "20230901,20230901090001000,13,20,101.5,4,1,101,102,9,10,11,12\n"
                     "20230901,20230901090002000,14,20,102.5,5,0,102,103,15\n"
                     "20230901,20230901085959000,15,20,99.5,6,0,99,100,16,17,18,19\n");
  testing::WriteFile(dir + "/bars.csv",
                     "TradeDate,DateTimeStamp,TotalQty,PositionQty,LastPrice,KLineQty,Open,High,Low,Settle\n"
                     "20230901,20230901090000000,10,20,100,5,99,101,98,100\n");
  // The calls run in this order, and the results are checked by position: an upper-case extension,
  // a path with no file, two loads that succeed, then the second one's key again.
  std::string init = "[I]\nSetHisData SHFE|F|CU|2309 T 0 " + dir + "/data.CSV 2000 1\n" +
                     "SetHisData SHFE|F|CU|2309 T 0 " + dir + "/missing.csv 2000 1\n" +
                     "SetHisData SHFE|F|CU|2309 T 0 " + dir + "/ticks.csv 2000 1\n" +
                     "SetHisData SHFE|F|AL|2309 M 1 " + dir + "/bars.csv 2000 0\n" +
                     "SetHisData SHFE|F|CU|2309 T 0 " + dir + "/ticks.csv 2000 1\n";
  // Two series are held by now, so 48 of these 49 calls fill the limit of 50 and the last one is
  // refused. All of them read the same one-row file.
  for (int i = 0; i < 49; ++i) init += "SetHisData DCE|F|M|" + std::to_string(2401 + i) + " M 1 " + dir + "/bars.csv 2000 1\n";
  ASSERT_TRUE(rig.Start(init));
  // None of this may survive in the answer: the ZN series, the extra contract, the timers and
  // three of the four triggers are there to be dropped in favour of the csv series.
  StrategyConfig config = ConfigOf({Slot("SHFE|F|ZN|2309", 'M', 1)},
                                   kTriggerBars | kTriggerSnapshot | kTriggerPeriod | kTriggerSetTimes);
  config.TimeInterVal = 500;
  config.TimeCount = 2;
  config.TimeValue[0] = 93000;
  config.SubContCount = 1;
  std::strcpy(config.SubContNo[0], "SHFE|F|ZN|2310");
  ASSERT_TRUE(rig.ql.SendConfig(config));
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::ConfigAnswer, kDataWait));

  auto results = TraceLines(rig.Trace(), "SetHisData -> ");
  // Five calls written out and 49 from the loop.
  ASSERT_EQ(results.size(), 54u);
  EXPECT_EQ(results[0], "SetHisData -> false");
  EXPECT_EQ(results[1], "SetHisData -> false");
  EXPECT_EQ(results[2], "SetHisData -> true");
  EXPECT_EQ(results[3], "SetHisData -> true");
  EXPECT_EQ(results[4], "SetHisData -> false");  // a repeated key
  for (std::size_t i = 5; i < 53; ++i) EXPECT_EQ(results[i], "SetHisData -> true") << i;
  EXPECT_EQ(results[53], "SetHisData -> false");  // the 51st
  // Four calls return false but only two raise an error. The repeated key and the contract limit
  // are reported as log lines instead, which the two waits below look for.
  auto raised = TraceLines(rig.Trace(), "RaiseError ");
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_EQ(raised[0], "RaiseError Please input the file path of the historical data in CSV format.");
  EXPECT_EQ(raised[1], "RaiseError SetHisData: Failed to Open data, make sure that the file path is correct.");
  ASSERT_TRUE(rig.ql.WaitForLine("SetHisData has reached the contract limit: 50!", kDataWait));
  ASSERT_TRUE(rig.ql.WaitForLine("Contract SHFE|F|CU|2309^T^0 is subscribed repeatedly.", kDataWait));

  // The answer: the csv series alone, only the bar trigger left.
  auto answers = rig.ql.FramesOf(StrategyMsg::ConfigAnswer);
  StrategyConfig answer;
  std::memcpy(&answer, answers[0].Body(), sizeof answer);
  EXPECT_EQ(answer.ContCount, 50u);
  EXPECT_STREQ(answer.ContValue[0].ContractNo, kDataCu);
  // The last argument of SetHisData comes back here: 1 for the CU series, 0 for the AL series.
  EXPECT_EQ(answer.ContValue[0].IsTrigger, 1);
  EXPECT_STREQ(answer.ContValue[1].ContractNo, "SHFE|F|AL|2309");
  EXPECT_EQ(answer.ContValue[1].IsTrigger, 0);
  EXPECT_EQ(answer.SubContCount, 0u);
  EXPECT_EQ(answer.TriggerWay, kTriggerBars);
  EXPECT_EQ(answer.TimeInterVal, 0);
  EXPECT_EQ(answer.TimeCount, 0u);
  EXPECT_EQ(answer.TimeValue[0], 0u);
  // The first series that loaded is the default, not the ZN series of the configuration.
  EXPECT_EQ(rig.engine.DefaultBarKey(), "SHFE|F|CU|2309^T^0");
  EXPECT_EQ(rig.engine.DefaultContract(), kDataCu);

  // The rows taken, their indexes (equal stamps share one, a smaller stamp
  // keeps the last) and the tick fields.
  std::vector<BarEntry> ticks;
  // Six data rows give five entries. The row with total 12 has 12 fields, and only rows of 10 or
  // 13 are taken; the row ending in a carriage return still counts as 13.
  ASSERT_EQ(rig.engine.CopyHisBars("SHFE|F|CU|2309^T^0", &ticks), 5u);
  // Traced by stamp: 09:00:00 twice gives 1 and 1, 09:00:01 gives 2, 09:00:02 gives 3, and
  // 08:59:59 goes back in time and stays at 3. A tick index is therefore not unique.
  const std::uint32_t indexes[] = {1, 1, 2, 3, 3};
  const std::uint64_t totals[] = {10, 11, 13, 14, 15};
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ticks[i].Bar.Index, indexes[i]);
    EXPECT_EQ(ticks[i].Bar.TotalQty, totals[i]);
    EXPECT_EQ(ticks[i].SourceIndex, 0);
    EXPECT_EQ(ticks[i].IsDefaultSeries, 1);
    ASSERT_NE(ticks[i].Series, nullptr);
    EXPECT_EQ(ticks[i].Series->KLineType, 'T');
  }
  const CltHisQuoteData& t = ticks[2].Bar;  // 13 fields
  EXPECT_EQ(t.Close, 101.5);
  std::uint32_t lastQty;
  std::int32_t change;
  // For a tick the eight bytes at offset 40 hold two 32-bit values, the last quantity and then the
  // signed position change, so they are copied separately.
  std::memcpy(&lastQty, reinterpret_cast<const std::uint8_t*>(&t) + 40, 4);
  std::memcpy(&change, reinterpret_cast<const std::uint8_t*>(&t) + 44, 4);
  EXPECT_EQ(lastQty, 4u);
  EXPECT_EQ(change, 1);
  EXPECT_EQ(t.Open, 101.0);  // BuyPrice
  EXPECT_EQ(t.High, 102.0);  // SellPrice
  EXPECT_EQ(At(t, 64), 9u);   // BuyQty
  EXPECT_EQ(At(t, 72), 10u);  // SellQty
  EXPECT_EQ(At(t, 80), 11u);  // InnerSideQty
  EXPECT_EQ(At(t, 88), 12u);  // OutSideQty
  const CltHisQuoteData& ten = ticks[3].Bar;  // 10 fields: up to BuyQty
  EXPECT_EQ(At(ten, 64), 15u);
  // The short row ends at its tenth field, so the quantities after it read as zero.
  EXPECT_EQ(At(ten, 72), 0u);
  std::vector<BarEntry> bars;
  ASSERT_EQ(rig.engine.CopyHisBars("SHFE|F|AL|2309^M^1", &bars), 1u);
  EXPECT_EQ(bars[0].Bar.Qty, 5u);
  EXPECT_EQ(bars[0].Bar.Average, 100.0);
  EXPECT_EQ(bars[0].IsDefaultSeries, 0);
}

// Script threads copy bars, counts and quotes while the reader stores the
// history, pushes and snapshots and the strategy thread replays and appends.
TEST(StrategyBarAccessors, CopiesStayWholeWhileTheReplayAndPushesWrite) {
  EngineRig rig(1510);
  // A series key is the contract, the kind letter and the interval, joined by '^'.
  const std::string key = std::string(kDataCu) + "^M^1";
  // The script reads on the strategy thread as well.
  const std::string reads = "GetQuoteSnapshot " + std::string(kDataCu) + "\nGetLastPrice " + kDataCu +
                            "\nCopyScriptBars " + key + "\nGetLastBar " + key + "\nCurrentBarNumber 0\n";
  ASSERT_TRUE(rig.Start("[S]\n" + reads + "[K]\n" + reads));
  ASSERT_TRUE(rig.ql.SendConfig(ConfigOf({Slot(kDataCu, 'M', 1)}, kTriggerBars | kTriggerSnapshot)));
  const std::uint64_t t0 = 20230901090000000ULL;
  ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(kDataCu, 'M', 1), MinuteBars(250, t0, 20230901), 200));
  // The counts below hold only once the whole history is stored, so the test waits for this line
  // first.
  ASSERT_TRUE(rig.ql.WaitForLine("Historical data is ready!" + key, kDataWait));
  EXPECT_EQ(rig.engine.GetHisCount(key), 250);
  EXPECT_EQ(rig.engine.GetHisCount("SHFE|F|AL|2309^M^1"), 0);
  std::vector<BarEntry> copy;
  ASSERT_EQ(rig.engine.CopyHisBars(key, &copy), 250u);
  for (std::size_t i = 0; i < copy.size(); ++i) ASSERT_EQ(copy[i].Bar.Index, i + 1);
  // The history is loaded but not yet replayed, so the script has no bars. The current bar number
  // is 1 even then, never 0.
  EXPECT_EQ(rig.engine.CopyScriptBars(key, &copy), 0u);
  EXPECT_EQ(rig.engine.CurrentBarNumber(0), 1);

  std::atomic<bool> done{false};
  std::atomic<int> faults{0};
  // Both threads run this until done is set. It only counts faults; the expectation is checked on
  // the main thread after the join.
  auto reader = [&] {
    std::vector<BarEntry> bars;
    QuoteRecord q;
    BarEntry last;
    while (!done.load()) {
      rig.engine.CopyScriptBars(key, &bars);
      // Starting at 1 makes an empty or one-bar copy pass. Otherwise the indexes must rise by one,
      // so a copy taken halfway through an append or a reallocation would show as a gap.
      for (std::size_t i = 1; i < bars.size(); ++i) faults += bars[i].Bar.Index != bars[i - 1].Bar.Index + 1;
      // The size is not checked, because the replay empties this store while the threads run: 250
      // bars before it, none after. GetHisCount must stay at 250 throughout.
      rig.engine.CopyHisBars(key, &bars);
      faults += rig.engine.GetHisCount(key) != 250;
      faults += rig.engine.CurrentBarNumber(0) < 1;
      rig.engine.GetLastBar(key, &last);
      if (rig.engine.GetQuoteSnapshot(kDataCu, &q)) {
        // Every level of a pushed snapshot carries the same number.
        for (const TDepthLevel& l : q.Head.BidDepth.Levels) faults += l.Qty != q.Head.BidDepth.Levels[0].Qty;
      }
      rig.engine.GetLastPrice(kDataCu);
    }
  };
  // The readers start before the contracts are sent, because the replay follows from those and the
  // copies have to overlap it.
  std::thread a(reader), b(reader);
  ASSERT_TRUE(rig.ql.SendContracts({Contract(kDataCu)}));
  ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kDataWait));
  for (int i = 0; i < 20; ++i) {
    // The pushes carry on where the history stops: indexes 251 to 270 and closes 500 to 519. The
    // stamp is a plain decimal sum, so i = 10 gives 116000000 for the time part; it rises with
    // each bar but is not a clock time.
    ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarPush, Series(kDataCu, 'M', 1),
                                {Bar(251 + i, 20230901, t0 + 100000ULL * (250 + i), 10 * (251 + i), 500 + i)}));
  }
  for (int i = 0; i < 50; ++i) {
    TContractQuoteHead q;
    std::memset(&q, 0, sizeof q);
    std::strcpy(q.ContractNo, kDataCu);
    // All levels of snapshot i carry the quantity i + 1, so a copy mixing two snapshots shows
    // unequal levels to the readers.
    for (TDepthLevel& l : q.BidDepth.Levels) l = TDepthLevel{100.0, static_cast<std::uint64_t>(i + 1)};
    q.ChangeCount = 1;
    ASSERT_TRUE(rig.ql.SendSnapshot(q, {4}));
  }
  // Three batches and the history-over record, 20 bars, 49 snapshots.
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kDataWait, 4 + 20 + 49));
  // The readers are stopped only after the records above have arrived, so they have run across the
  // replay and the pushes.
  done = true;
  a.join();
  b.join();
  EXPECT_EQ(faults.load(), 0);

  // The replay has moved the history to the script's bars: 250 replayed and 20 pushed make 270.
  // The history count still tells how many were loaded.
  EXPECT_EQ(rig.engine.CopyHisBars(key, &copy), 0u);
  ASSERT_EQ(rig.engine.CopyScriptBars(key, &copy), 270u);
  for (std::size_t i = 0; i < copy.size(); ++i) ASSERT_EQ(copy[i].Bar.Index, i + 1);
  EXPECT_EQ(copy.back().Bar.Close, 519.0);
  EXPECT_EQ(rig.engine.GetHisCount(key), 250);
  EXPECT_EQ(rig.engine.CurrentBarNumber(0), 270);
  // The first argument counts back from the newest bar: 270 - 20 = 250. Going back past the start
  // stops at 1, and an unknown series gives 1 as well.
  EXPECT_EQ(rig.engine.CurrentBarNumber(20, key), 250);
  EXPECT_EQ(rig.engine.CurrentBarNumber(1000), 1);
  EXPECT_EQ(rig.engine.CurrentBarNumber(0, "SHFE|F|AL|2309^M^1"), 1);
  BarEntry last;
  ASSERT_TRUE(rig.engine.GetLastBar(key, &last));
  EXPECT_EQ(last.Bar.Index, 270u);
  QuoteRecord q;
  ASSERT_TRUE(rig.engine.GetQuoteSnapshot("", &q));  // the default contract
  EXPECT_EQ(q.Head.BidDepth.Levels[9].Qty, 50u);
}

TEST(StrategyHostTradeDate, TheSessionHoldingTheTimeGivesTheDate) {
  // Times are HHmmssSSS without a leading zero, so 23000000 is 02:30. The first session begins at
  // 21:00 and runs past midnight, so its end is smaller than its start and a plain range check
  // would not find 01:00 in it.
  const ContractRecord night =
      Contract(kDataCu, 10, {{210000000, '0', 23000000, '1'}, {90000000, '1', 150000000, '1'}, {80000000, '2', 83000000, '2'}});
  struct Case {
    std::uint64_t stamp;
    std::uint32_t date;
  };
  // 5 January 2024 is a Friday, so both the next weekday and the weekday before have to step over
  // a weekend. A time that no session holds keeps its calendar date.
  const Case cases[] = {
      {20240105213000000ULL, 20240108},  // Friday night: the next weekday
      {20240106010000000ULL, 20240108},  // past midnight, Saturday: Monday
      {20240105100000000ULL, 20240105},  // the day session
      {20240105170000000ULL, 20240105},  // no session holds it
      {20240108081500000ULL, 20240105},  // '2': the weekday before
      {20240105023000000ULL, 20240105},  // the night session's end is not in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    EXPECT_EQ(TradeDateOf(&night, c.stamp), c.date);
  }
  // Without a contract there are no sessions to search, and the date part of the stamp is returned
  // as it is, even for a Saturday.
  EXPECT_EQ(TradeDateOf(nullptr, 20240106010000000ULL), 20240106u);
  // A count past the sixteen points reads sixteen.
  ContractRecord many = night;
  // The count is overwritten in place with a value far past the array. The three sessions at the
  // front must still be found, giving the same date as the first case.
  const std::uint32_t count = 200;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&many) + 479, &count, 4);
  EXPECT_EQ(TradeDateOf(&many, 20240105213000000ULL), 20240108u);
}

// The keys are tried in turn, and a later one matters only when the earlier ones tie. The default
// series comes last at a stamp, and the larger index comes first.
TEST(StrategyHostReplayOrder, CompareReplayBarsOrdersByDateKindStampSeriesAndIndex) {
  SeriesDesc minute = Series(kDataCu, 'M', 1), day = Series(kDataCu, 'D', 1), tick = Series(kDataCu, 'T', 0);
  // The entry keeps a pointer to the series it is given, so callers must pass the named
  // descriptions above, which outlive the cases, and not a temporary.
  auto entry = [](const SeriesDesc& s, std::uint32_t date, std::uint64_t stamp, bool isDefault, std::uint32_t index) {
    BarEntry e{};
    e.Bar = Bar(index, date, stamp, 0, 0);
    e.Series = &s;
    e.IsDefaultSeries = isDefault ? 1 : 0;
    return e;
  };
  const std::uint64_t s1 = 20230901090000000ULL, s2 = 20230901150000000ULL;
  struct Case {
    const char* name;
    BarEntry a, b;
  };
  // In the first two cases the entry that must come first has the later stamp, so comparing by
  // stamp too early would fail them.
  const Case cases[] = {
      {"the earlier trading date", entry(minute, 20230831, s2, true, 9), entry(minute, 20230901, s1, false, 1)},
      {"a day bar before a minute bar of its date", entry(day, 20230901, s2, false, 1),
       entry(minute, 20230901, s1, true, 1)},
      {"the earlier stamp", entry(minute, 20230901, s1, true, 2), entry(minute, 20230901, s2, false, 1)},
      {"at one stamp the other series", entry(minute, 20230901, s1, false, 1), entry(minute, 20230901, s1, true, 2)},
      {"then the larger index", entry(minute, 20230901, s1, false, 5), entry(minute, 20230901, s1, false, 3)},
      {"other kinds: the earlier stamp", entry(tick, 20230901, s1, true, 1), entry(minute, 20230901, s2, false, 1)},
      {"other kinds at one stamp: the other series", entry(tick, 20230901, s1, false, 1),
       entry(minute, 20230901, s1, true, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(CompareReplayBars(c.a, c.b));
    // The swapped pair must give false, since a comparison that is true both ways is no ordering.
    EXPECT_FALSE(CompareReplayBars(c.b, c.a));
  }
}

}  // namespace
}  // namespace korvane::strategyhost
