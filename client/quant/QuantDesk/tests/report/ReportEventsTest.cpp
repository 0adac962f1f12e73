// The report answers reaching the panel on QuantLink's threads: written at
// once for one strategy, buffered in combination mode until every running
// strategy of the partition has answered, and never read from QuantLink's
// lists after the event.
#include <thread>

#include "PanelFixture.h"
#include "ReportFixture.h"

namespace qdtest {
namespace {

using nlohmann::json;

class ReportEventsTest : public PanelTest, public ReportFiles {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    UseReportFolder(folder_.path(), &lang_);
  }
  korvane::QuantEventHead Head(std::int32_t type, std::uint32_t id) {
    korvane::QuantEventHead head{};
    head.EventType = type;
    head.Status.StrategyId = id;
    return head;
  }
  // Raises one event from a thread of its own, as QuantLink does; the
  // data lives only while the event lasts.
  void RaiseFromThread(std::int32_t type, std::uint32_t id, const void* data) {
    std::thread t([&] { quant_.Raise(Head(type, id), data); });
    t.join();
  }
  void RaiseEquity(std::uint32_t id, std::vector<korvane::EquityRecord> points) {
    korvane::ReplyBlock block{5, std::uint32_t(points.size()), points.data()};
    RaiseFromThread(korvane::kQuantEquity, id, &block);
    // QuantLink empties its list at its next answer: the panel must have
    // taken its own copy.
    points.assign(points.size(), EquityPoint(19700101, 0, -1));
    std::vector<korvane::EquityRecord>().swap(points);
  }
};

TEST_F(ReportEventsTest, OneStrategysAnswersAreWrittenAtOnceAndPostedWithoutTheirLists) {
  quantdesk::StrategyEntry* alpha = Add(Default(0), L"Alpha", true);
  OpenPanel();
  const korvane::BacktestReport summary = ReportSummary(250000, 'M', 1);
  RaiseFromThread(korvane::kQuantReport, alpha->id, &summary);
  EXPECT_EQ(Doc("ReportInfo.json")[0]["value"], "250000.00") << "written on QuantLink's thread";
  RaiseEquity(alpha->id, {EquityPoint(20240105, 93000000, 1000), EquityPoint(20240105, 93100000, 1010)});
  EXPECT_EQ(Doc("EquityCurve.json")["Dynamic"], json({1000.0, 1010.0}));
  std::vector<korvane::StageRecord> stages = {StagePeriod(2, 202401, 10, 1)};
  korvane::ReplyBlock stageBlock{6, 1, stages.data()};
  RaiseFromThread(korvane::kQuantStages, alpha->id, &stageBlock);
  EXPECT_EQ(Doc("StageStatis.json").size(), 1u);
  std::vector<korvane::TradeListRecord> fills = {OrderFill("SHFE|F|CU|2405", '2', 'B', 'O', 70000, 1, 20240105093127500ULL)};
  korvane::ReplyBlock fillBlock{7, 1, fills.data()};
  RaiseFromThread(korvane::kQuantTradeList, alpha->id, &fillBlock);
  EXPECT_EQ(Doc("OrderInfo.json")[0]["DateTime"], "20240105 09:31");
  RaiseFromThread(korvane::kQuantEquity, alpha->id, nullptr);  // no data: ignored
  ASSERT_TRUE(poster_.WaitFor(4));
  EXPECT_EQ(poster_.Ids(), (std::vector<unsigned>{2030, 2029, 2031, 2032}));
  poster_.Deliver();  // no report window: nothing to reload
  EXPECT_FALSE(Has("CombReportInfo.json"));
  EXPECT_EQ(panel_->BufferedReports() + panel_->BufferedEquities() + panel_->BufferedStages(), 0u);
}

TEST_F(ReportEventsTest, TheCombinationWaitsForEveryRunningStrategy) {
  std::vector<quantdesk::StrategyEntry*> running;
  for (const wchar_t* name : {L"A", L"B", L"C"}) running.push_back(Add(Default(0), name, true));
  Add(Default(0), L"Stopped", false);
  OpenPanel();
  ASSERT_EQ(manager_.RunningCount(), 3);
  manager_.SetCombinationMode(true);
  for (int i = 0; i < 3; ++i) {
    const korvane::BacktestReport summary = ReportSummary(100000.0 * (i + 1), 'M', 1);
    RaiseFromThread(korvane::kQuantReport, running[std::size_t(i)]->id, &summary);
    ASSERT_TRUE(poster_.WaitFor(1));
    poster_.Deliver();
    if (i < 2) {
      EXPECT_FALSE(Has("CombReportInfo.json")) << i + 1 << " of 3";
      EXPECT_EQ(panel_->BufferedReports(), std::size_t(i + 1));
    }
  }
  EXPECT_EQ(Doc("CombReportInfo.json")[0]["value"], "600000.00");
  EXPECT_EQ(panel_->BufferedReports(), 0u);
  EXPECT_FALSE(Has("ReportInfo.json")) << "combination mode writes no single summary";

  // Equity lists emptied by QuantLink right after their events still merge.
  RaiseEquity(running[0]->id, {EquityPoint(20240105, 93000000, 100), EquityPoint(20240105, 93200000, 130)});
  RaiseEquity(running[1]->id, {EquityPoint(20240105, 93100000, 50)});
  RaiseEquity(running[2]->id, {EquityPoint(20240105, 93000000, 7)});
  ASSERT_TRUE(poster_.WaitFor(3));
  poster_.Deliver();
  const json equity = Doc("CombEquityCurve.json");
  EXPECT_EQ(equity["length"], 4);
  EXPECT_EQ(equity["DataList"][3], json({157.0, 157.0, 187.0}));
  EXPECT_EQ(equity["NameList"][0], U(L"策略:") + std::to_string(running[0]->id));
  EXPECT_FALSE(Has("EquityCurve.json"));

  // Orders are written in both modes.
  std::vector<korvane::TradeListRecord> fills = {OrderFill("SHFE|F|CU|2405", '1', 'S', 'C', 70000, 1, 20240105100000000ULL)};
  korvane::ReplyBlock fillBlock{8, 1, fills.data()};
  RaiseFromThread(korvane::kQuantTradeList, running[0]->id, &fillBlock);
  EXPECT_EQ(Doc("OrderInfo.json")[0]["Cont"], "SHFE|F|CU|2405");

  // A tab change empties the buffers before asking again.
  std::vector<korvane::StageRecord> stages = {StagePeriod(2, 202401, 10, 1)};
  korvane::ReplyBlock stageBlock{9, 1, stages.data()};
  RaiseFromThread(korvane::kQuantStages, running[0]->id, &stageBlock);
  EXPECT_EQ(panel_->BufferedStages(), 1u);
  panel_->ClearCombination();
  EXPECT_EQ(panel_->BufferedStages(), 0u);
  poster_.WaitFor(2);
  poster_.Deliver();
  EXPECT_FALSE(Has("CombStageStatis.json")) << "an emptied buffer merges nothing";
}

}  // namespace
}  // namespace qdtest
