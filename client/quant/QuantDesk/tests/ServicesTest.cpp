// The selected strategy's logs, QuantLink's batches, and the ranking of
// optimisation results.
#include <cmath>
#include <limits>

#include "StoreFixture.h"

namespace qdtest {
namespace {

using korvane::OptimizeResult;
using korvane::QuantLogRecord;

// Each text ends in its index, so a text read back shows which record sits at a position.
std::vector<QuantLogRecord> Logs(char level, int count, const std::string& prefix) {
  std::vector<QuantLogRecord> out;
  for (int i = 0; i < count; ++i) out.push_back(fakes::FakeQuantLink::Log(level, prefix + std::to_string(i)));
  return out;
}

TEST_F(StoreTest, TheUserListKeepsTheNewestThousandTheSystemListEverything) {
  // One record more than the user list holds: u0 drops out, u1 moves to index 0 and u1000 is at
  // 999. The system list has no such limit at 1500.
  for (const auto& r : Logs('U', 1001, "u")) manager_.AddLog(&r);
  for (const auto& r : Logs('S', 1500, "s")) manager_.AddLog(&r);
  // A null record is ignored, as the two counts below show.
  manager_.AddLog(nullptr);
  EXPECT_EQ(manager_.UserLogCount(), 1000u);
  EXPECT_EQ(manager_.SystemLogCount(), 1500u);
  QuantLogRecord r{};
  ASSERT_TRUE(manager_.GetLogItem(0, &r));
  EXPECT_STREQ(r.Text, "u1") << "the oldest went";
  ASSERT_TRUE(manager_.GetLogItem(999, &r));
  EXPECT_STREQ(r.Text, "u1000");
  ASSERT_TRUE(manager_.GetLogItem1(0, &r));
  EXPECT_STREQ(r.Text, "s0");
  // Valid indexes run from 0 to count minus one. Both getters answer false outside that range.
  for (int bad : {-1, 1000}) EXPECT_FALSE(manager_.GetLogItem(bad, &r)) << bad;
  EXPECT_FALSE(manager_.GetLogItem1(1500, &r));
}

TEST_F(StoreTest, AReloadReadsFullBatchesUntilAShortOne) {
  // The id is fixed and the logs are stored under it before Add, because Add itself starts the run
  // and triggers the reload being tested.
  quant_.SetNextId(5);
  quant_.SetLogs(5, 'S', Logs('S', 2500, "s"));
  // The strategy list: each record goes where its own letter sends it.
  auto user = Logs('U', 1100, "u");
  // One system record inside the user batch goes to the system list, making 2500 + 1 = 2501 there.
  // The other 1099 exceed the user limit, so only the newest 1000 stay.
  user[3].Level = 'S';
  quant_.SetLogs(5, 'U', user);
  Add(L"P", L"A", true);  // selects it and reloads

  std::vector<std::pair<char, std::int32_t>> batches;
  for (const auto& c : quant_.Journal())
    if (c.operation == "GetLogs") {
      EXPECT_EQ(c.id, 5u);
      EXPECT_EQ(c.max, 1024);
      batches.emplace_back(c.letter, c.skip);
    }
  // The system logs come first: 2500 is 1024 + 1024 + 452, and the short third batch ends the
  // reading. The user logs, 1100, take 1024 + 76. Each request skips what was already read.
  EXPECT_EQ(batches, (std::vector<std::pair<char, std::int32_t>>{{'S', 0}, {'S', 1024}, {'S', 2048}, {'U', 0}, {'U', 1024}}));
  EXPECT_EQ(manager_.SystemLogCount(), 2501u);
  EXPECT_EQ(manager_.UserLogCount(), 1000u);
  QuantLogRecord r{};
  ASSERT_TRUE(manager_.GetLogItem(999, &r));
  EXPECT_STREQ(r.Text, "u1099");

  // Selecting the selected name again: false, and no reload.
  quant_.ClearJournal();
  EXPECT_FALSE(manager_.SelectStrategy(L"A", true));
  EXPECT_EQ(quant_.Journal().size(), 0u);
}

TEST_F(StoreTest, LogsMayArriveFromAnotherThreadWhileTheUiReads) {
  Add(L"P", L"A", true);
  std::thread writer([this] {
    // Level 'Y' records land in the user list, so the writer keeps pushing it past its limit while
    // the reads go on.
    const QuantLogRecord r = fakes::FakeQuantLink::Log('Y', "notice");
    for (int i = 0; i < 3000; ++i) manager_.AddLog(&r);
  });
  QuantLogRecord r{};
  // The return value is ignored because the index may not exist yet while the list is filling. The
  // test is about overlapping access, not about which record is read.
  for (int i = 0; i < 3000; ++i) manager_.GetLogItem(i % 1000, &r);
  // The join must come before the count, so that all 3000 records have been added.
  writer.join();
  EXPECT_EQ(manager_.UserLogCount(), 1000u);
}

TEST_F(StoreTest, ReportRequestsGoToTheSelectedOrEveryRunningEntry) {
  quant_.SetNextId(1);
  Add(L"P", L"A", true);                                 // 1
  auto* b = Add(L"P", L"B", true);                       // 2
  // A failed entry still has id 3, but RequestReportAll must pass over it. D was never started and
  // is passed over too.
  Add(L"P", L"C", true)->state = '3';                    // 3
  Add(L"P", L"D", false);
  quant_.ClearJournal();
  manager_.SelectStrategy(L"B", false);
  quant_.ClearJournal();
  manager_.RequestReport('R');
  manager_.RequestReportAll('F');
  std::vector<std::pair<std::uint32_t, char>> asked;
  for (const auto& c : quant_.Journal())
    if (c.operation == "QueryReport") asked.emplace_back(c.id, c.letter);
  // 'R' goes once, to the selected B. 'F' goes to runs 1 and 2 in list order, whichever entry is
  // selected.
  EXPECT_EQ(asked, (std::vector<std::pair<std::uint32_t, char>>{{b->id, 'R'}, {1, 'F'}, {2, 'F'}}));
}

TEST_F(StoreTest, PositionsWithALongOrShortQuantityAreKept) {
  std::vector<korvane::PositionSummary> rows(4);
  // The row number in the contract name shows which rows were kept, and that they keep their
  // order.
  for (std::size_t i = 0; i < rows.size(); ++i) std::snprintf(rows[i].ContractNo, sizeof rows[i].ContractNo, "C%zu", i);
  rows[1].AccountQty = 3;   // the long quantity at 144
  rows[3].StrategyQty = 2;  // the short quantity at 164
  quant_.SetPositionSummaries(rows);
  std::vector<korvane::PositionSummary> out;
  manager_.CollectStrategyPositions(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_STREQ(out[0].ContractNo, "C1");
  EXPECT_STREQ(out[1].ContractNo, "C3");
  const auto journal = quant_.Journal();
  // Four rows are fewer than the 1024 asked for, so no second request follows.
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].skip, 0);
  EXPECT_EQ(journal[0].max, 1024);
}

TEST_F(StoreTest, AStrategyFileGivesItsParametersAndNothingElse) {
  korvane::StrategyConfig file{};
  file.ParamCount = 2;
  file.Balance = 5.0;
  file.TriggerWay = 0x10;
  // All thirty records are filled although ParamCount is 2, to show that the copy doesn't stop at
  // the count.
  for (int i = 0; i < 30; ++i) {
    file.Param[i].ValueType = 0;
    file.Param[i].Value.Int = 100 + i;
  }
  quant_.SetStrategyFile(file, 1);
  korvane::StrategyConfig out = korvane::DefaultStrategyConfig();
  // The marker -1 makes sure that the 129 expected below can only come from the file.
  out.Param[29].Value.Int = -1;
  manager_.FetchStrategyParams(L"/x/ma.py", &out);
  EXPECT_EQ(out.ParamCount, 2u);
  EXPECT_EQ(out.Param[0].Value.Int, 100);
  EXPECT_EQ(out.Param[29].Value.Int, 129) << "all thirty records";
  EXPECT_EQ(out.Balance, 1000000.0);
  EXPECT_EQ(out.TriggerWay, korvane::kTriggerBars);
  // A null output is accepted; the test only has to get past this call.
  manager_.FetchStrategyParams(L"/x/ma.py", nullptr);
}

OptimizeResult Result(double yield, double avgProfit, double win, std::uint32_t trades, double winLose,
                      double retracement, int tag) {
  // The tag is kept in ParamCount, which plays no part in the ranking, so the order can be read
  // back after sorting. Some metrics are narrowed to float because the record stores them that
  // way.
  OptimizeResult r{};
  r.Report.Return = static_cast<float>(yield);
  r.Report.MeanTrip = avgProfit;
  r.Report.WinRatio = static_cast<float>(win);
  r.Report.Trips = trades;
  r.Report.ProfitRatioWeighted = static_cast<float>(winLose);
  r.Report.MeanTripToDrawdown = static_cast<float>(retracement);
  r.ParamCount = static_cast<std::uint32_t>(tag);
  return r;
}

TEST_F(StoreTest, ResultsAreFetchedInBatchesOf128) {
  Add(L"P", L"A", true);
  std::vector<OptimizeResult> results;
  for (int i = 0; i < 300; ++i) results.push_back(Result(i, 0, 0, 0, 0, 0, i));
  // The results are stored under the id of the selected run, so Add has to come first.
  quant_.SetOptimizeResults(manager_.SelectedId(), results);
  // The loop below expects a limit of 128 from every journalled call, so the log requests made by
  // Add must be gone.
  quant_.ClearJournal();
  manager_.FetchOptimizeResults();
  std::vector<std::int32_t> skips;
  for (const auto& c : quant_.Journal()) {
    EXPECT_EQ(c.max, 128);
    skips.push_back(c.skip);
  }
  // 300 results arrive as 128 + 128 + 44, and the short third batch ends the fetch.
  EXPECT_EQ(skips, (std::vector<std::int32_t>{0, 128, 256}));
  ASSERT_EQ(manager_.OptimizeResults().size(), 300u);
  EXPECT_EQ(manager_.OptimizeResults()[299].ParamCount, 299u);
}

// The weights the offsets are read by: the ranked fields of the record.
TEST(StoreRecords, TheRankedMetricsLieWhereQuantLinkPutsThem) {
  OptimizeResult r{};
  // Offsets are counted in bytes from the start of the whole OptimizeResult, so a resized or moved
  // field ahead of a metric shifts it and fails the test.
  auto at = [&](const void* field) { return static_cast<const char*>(field) - reinterpret_cast<const char*>(&r); };
  EXPECT_EQ(at(&r.Report.Return), 5264);
  EXPECT_EQ(at(&r.Report.WinRatio), 5284);
  EXPECT_EQ(at(&r.Report.ProfitRatioWeighted), 5288);
  EXPECT_EQ(at(&r.Report.Trips), 5332);
  EXPECT_EQ(at(&r.Report.MeanTrip), 5352);
}

TEST_F(StoreTest, RankingOrdersByTheWeightedScoreAndKeepsTiesInQuantLinksOrder) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  quantdesk::ParamWeight initial;
  quantdesk::ParamWeight equal{1, 1, 1, 1, 1, 1};
  quantdesk::ParamWeight retracementOnly{0, 0, 0, 0, 0, 1};
  struct Case {
    const char* what;
    quantdesk::ParamWeight weights;
    std::vector<OptimizeResult> results;
    std::vector<int> order;  // tags, best first
  };
  // With equal weights the sums are 6, 7, 6 and 2, so result 1 leads and the tied 0 and 2 keep
  // their order. In the last case zero times infinity would be NaN, so a metric under weight 0
  // must be left out of the sum: the scores are then 1, 2 and 1.
  const std::vector<Case> cases = {
      {"initial weights: by YieldRate", initial,
       {Result(0.1, 900, 0.9, 90, 9, 9, 0), Result(0.3, 0, 0, 0, 0, 0, 1), Result(0.2, 5, 0, 0, 0, 0, 2)},
       {1, 2, 0}},
      {"six equal weights: by the sum of the six, ties in order", equal,
       {Result(1, 1, 1, 1, 1, 1, 0), Result(0, 0, 0, 0, 0, 7, 1), Result(6, 0, 0, 0, 0, 0, 2),
        Result(0, 0, 0, 2, 0, 0, 3)},
       {1, 0, 2, 3}},
      {"AvgWinMaxRetracement alone", retracementOnly,
       {Result(9, 9, 0, 9, 0, 0.5, 0), Result(0, 0, 0, 0, 0, 2.5, 1), Result(0, 0, 0, 0, 0, -1, 2)},
       {1, 0, 2}},
      {"NaN scores last, in QuantLink's order", initial,
       {Result(nan, 0, 0, 0, 0, 0, 0), Result(-5, 0, 0, 0, 0, 0, 1), Result(nan, 0, 0, 0, 0, 0, 2),
        Result(3, 0, 0, 0, 0, 0, 3)},
       {3, 1, 0, 2}},
      {"+inf first, -inf by value", initial,
       {Result(-inf, 0, 0, 0, 0, 0, 0), Result(1, 0, 0, 0, 0, 0, 1), Result(inf, 0, 0, 0, 0, 0, 2)},
       {2, 1, 0}},
      {"an infinite metric under weight 0 changes nothing", initial,
       {Result(1, inf, 0, 0, 0, -inf, 0), Result(2, -inf, 0, 0, 0, nan, 1), Result(1, 0, 0, 0, 0, 0, 2)},
       {1, 0, 2}},
  };
  for (const Case& c : cases) {
    // Weights and OptimizeResults give access to the manager's own data, so each case replaces
    // what the previous one left.
    manager_.Weights() = c.weights;
    manager_.OptimizeResults() = c.results;
    manager_.SortOptimizeResults();
    std::vector<int> order;
    for (const auto& r : manager_.OptimizeResults()) order.push_back(static_cast<int>(r.ParamCount));
    EXPECT_EQ(order, c.order) << c.what;
    // A strict weak order: never a before itself, never both ways.
    for (const auto& a : c.results) {
      // Standard sorting needs a comparison that never puts a record before itself or two records
      // before each other. NaN scores could easily break that, so every pair of each case is tried
      // both ways.
      EXPECT_FALSE(quantdesk::RankByWeights(c.weights, a, a)) << c.what;
      for (const auto& b : c.results)
        EXPECT_FALSE(quantdesk::RankByWeights(c.weights, a, b) && quantdesk::RankByWeights(c.weights, b, a)) << c.what;
    }
  }
}

}  // namespace
}  // namespace qdtest
