// The strategy monitor: the chart grid of the multi-chart mode, the cap of
// eleven charts, the split bar's limits, the log tabs, the enlarged chart
// that takes the whole middle column, and the multi-chart flag in the file.
#include "MonitorFixture.h"
#include "ParamModifyCtrl.h"

namespace qdtest {
namespace {

class StrategyMonitorTest : public MonitorTest {
 protected:
  static D2D_RECT_F RectOf(VLCtrl* c) {
    float x = 0, y = 0, w = 0, h = 0;
    c->GetPos(x, y);
    c->GetSize(w, h);
    return {x, y, x + w, y + h};
  }
};

TEST_F(StrategyMonitorTest, FiveChartsTileThreeByTwoAndTwelveStrategiesGetEleven) {
  ASSERT_NE(LoadQuoteBoard(), nullptr) << ::dlerror();
  Started(5);
  std::vector<std::pair<int, int>> notices;
  Monitor()->Charts().notice = [&](int text, int caption) { notices.emplace_back(text, caption); };
  Monitor()->SetMultiCharts(true);
  Monitor()->UpdateCharts();
  auto& charts = Monitor()->Charts();
  ASSERT_EQ(charts.Holders().size(), 5u);
  charts.Layout(0, 0, 1000, 400);
  for (std::size_t i = 0; i < 5; ++i) {
    const D2D_RECT_F r = RectOf(charts.Holders()[i]->ChartCtrl());
    EXPECT_EQ(r.left, float(int(i % 3) * 333)) << i;
    EXPECT_EQ(r.top, float(int(i / 3) * 200)) << i;
    EXPECT_EQ(r.right - r.left, 333) << i;
    EXPECT_EQ(r.bottom - r.top, 200) << i;
    EXPECT_EQ(charts.Holders()[i]->Chart()->GetStrategyId(), int(i + 1));
    EXPECT_EQ(charts.Holders()[i]->active, i == 0);
  }
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(FileJson()["bMulCharts"], true);
  panel_->Relayout();
  vorntest::RunUntilIdle();
  Shot("monitor-five-charts");

  for (int i = 6; i <= 12; ++i) Add(Default(0), L"s" + std::to_wstring(i), true);
  Monitor()->UpdateCharts();
  EXPECT_EQ(charts.Holders().size(), 11u);
  EXPECT_EQ(notices, (std::vector<std::pair<int, int>>{{307, 139}}));

  // Back to one chart, bound to the selected strategy.
  Monitor()->SetMultiCharts(false);
  Monitor()->RefreshCharts();
  ASSERT_EQ(charts.Holders().size(), 1u);
  EXPECT_EQ(charts.Holders()[0]->Chart()->GetStrategyId(), int(manager_.SelectedId()));
  EXPECT_EQ(FileJson()["bMulCharts"], false);
}

// The strategy the list makes current is the one the chart shows: one
// added through the list's dialog (the tool bar's "New strategy" runs the
// same command) and one clicked in the tree of another partition.
TEST_F(StrategyMonitorTest, TheChartShowsTheStrategyTheListMakesCurrent) {
  ASSERT_NE(LoadQuoteBoard(), nullptr) << ::dlerror();
  Started(1, false);
  quantdesk::StrategyEntry* other = Add(Default(1), L"t1", true);
  manager_.SetCurrentPartition(Default(0));
  manager_.SelectStrategy(L"s1", false);
  OpenPanel(1200, 700, false);
  auto chartId = [this] {
    const auto& holders = Monitor()->Charts().Holders();
    return holders.empty() || !holders.front()->Chart() ? -1 : holders.front()->Chart()->GetStrategyId();
  };

  quantdesk::StrategyEntry* added = nullptr;
  panel_->List()->SetDialog([&](unsigned command) {
    if (command != quantdesk::kCmdAddStrategy) return false;
    added = Add(Default(0), L"s2", true);
    quant_.SetInfo(Info(added->id, "10001", "ZCE|F|SR|2501", 'M', 1));
    return true;
  });
  Command(RowOf(Default(0)), quantdesk::kCmdAddStrategy);
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(manager_.SelectedName(), L"s2");
  EXPECT_EQ(chartId(), int(added->id));

  panel_->List()->OnNodeClick(nullptr, 1, 60, RowY(panel_->List(), RowOf(L"t1")));
  ASSERT_EQ(manager_.SelectedName(), L"t1");
  EXPECT_EQ(chartId(), int(other->id));
}

// A strategy started from the list (its menu's start, or a double click on
// the stopped node) becomes current under a new QuantLink id: the chart
// shows that one, not the strategy shown before.
TEST_F(StrategyMonitorTest, TheChartShowsTheStrategyTheListStarts) {
  ASSERT_NE(LoadQuoteBoard(), nullptr) << ::dlerror();
  Started(1, false);
  quantdesk::StrategyEntry* menuStarted = Add(Default(0), L"m", false);
  quantdesk::StrategyEntry* clickStarted = Add(Default(0), L"d", false);
  OpenPanel(1200, 700, false);
  auto chartId = [this] {
    const auto& holders = Monitor()->Charts().Holders();
    return holders.empty() || !holders.front()->Chart() ? -1 : holders.front()->Chart()->GetStrategyId();
  };
  panel_->List()->OnNodeClick(nullptr, 1, 60, RowY(panel_->List(), RowOf(L"s1")));
  ASSERT_EQ(chartId(), 1);

  Command(RowOf(L"m"), quantdesk::kCmdStart);
  ASSERT_EQ(manager_.SelectedName(), L"m");
  ASSERT_NE(menuStarted->id, 0u);
  EXPECT_EQ(chartId(), int(menuStarted->id));

  panel_->List()->OnNodeDblClick(nullptr, 1, 60, RowY(panel_->List(), RowOf(L"d")));
  ASSERT_EQ(manager_.SelectedName(), L"d");
  ASSERT_NE(clickStarted->id, 0u);
  EXPECT_EQ(chartId(), int(clickStarted->id));
}

TEST_F(StrategyMonitorTest, SplitBarStopsAtItsLimitsAndTabsSwitchTheLogLists) {
  Started(1);
  const D2D_RECT_F m = panel_->MonitorRect();
  const int H = int(m.bottom - m.top);
  Monitor()->OnSplitMove(0, 100000);
  EXPECT_EQ(Monitor()->ChartHeight(), 150);
  EXPECT_DOUBLE_EQ(Monitor()->ChartShare(), 150.0 / H);
  EXPECT_EQ(RectOf(Monitor()->Bar()).top, 150);
  Monitor()->OnSplitMove(0, -100000);
  EXPECT_EQ(Monitor()->ChartHeight(), (4 * H) / 5);
  EXPECT_EQ(RectOf(Monitor()->Log(0)).top, (4 * H) / 5 + 3);
  EXPECT_EQ(RectOf(Monitor()->Log(0)).left, 25);

  EXPECT_TRUE(Monitor()->Log(0)->IsShow());
  EXPECT_FALSE(Monitor()->Log(1)->IsShow());
  Monitor()->OnTabChange(1, 1);
  EXPECT_FALSE(Monitor()->Log(0)->IsShow());
  EXPECT_TRUE(Monitor()->Log(1)->IsShow());
  Monitor()->OnTabChange(1, 0);
  EXPECT_TRUE(Monitor()->Log(0)->IsShow());
  vorntest::RunUntilIdle();
  Shot("monitor-one-chart");
}

TEST_F(StrategyMonitorTest, TheEnlargedChartTakesTheMiddleColumn) {
  ASSERT_NE(LoadQuoteBoard(), nullptr) << ::dlerror();
  Started(2);
  auto& charts = Monitor()->Charts();
  ASSERT_FALSE(charts.Holders().empty());
  charts.Holders()[0]->ToggleMaximize();
  EXPECT_TRUE(charts.Enlarged());
  EXPECT_FALSE(Grid()->IsShow());
  EXPECT_FALSE(panel_->Bar(1)->IsShow());
  EXPECT_FALSE(Monitor()->Bar()->IsShow());
  EXPECT_FALSE(Monitor()->Log(0)->IsShow());
  EXPECT_FALSE(Monitor()->Tabs()->IsShow());
  const D2D_RECT_F m = panel_->MonitorRect();
  EXPECT_EQ(m.top, 0);
  EXPECT_EQ(m.bottom, 700);
  const D2D_RECT_F chart = RectOf(charts.Holders()[0]->ChartCtrl());
  EXPECT_EQ(chart.right - chart.left, m.right - m.left);
  EXPECT_EQ(chart.bottom - chart.top, 700);
  vorntest::RunUntilIdle();
  Shot("monitor-enlarged");
  charts.Holders()[0]->ToggleMaximize();
  EXPECT_TRUE(Grid()->IsShow());
  EXPECT_TRUE(Monitor()->Log(0)->IsShow());
  EXPECT_EQ(panel_->MonitorRect().top, 393);
}

TEST_F(StrategyMonitorTest, TheChartParameterSwitchShowsThePaneOfTheSelectedStrategy) {
  Started(1);
  panel_->RefreshRunning(false);
  quantdesk::ParamModifyCtrl* pane = Monitor()->ParamPane();
  quantdesk::StrategyEntry* entry = pane->Entry();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->id, manager_.SelectedId());
  panel_->RefreshRunning(false);
  EXPECT_EQ(Monitor()->ParamPane()->Entry(), entry) << "rebuilt on the same strategy";
  pane = Monitor()->ParamPane();
  EXPECT_FALSE(pane->IsShow());
  // The parameter side hides the charts and shows the pane over their area.
  Monitor()->OnTabChange(0, 1);
  for (auto* holder : Monitor()->Charts().Holders()) {
    if (holder->ChartCtrl()) {
      EXPECT_FALSE(holder->ChartCtrl()->IsShow());
    }
  }
  EXPECT_TRUE(pane->IsShow());
  float w = 0, h = 0;
  pane->GetSize(w, h);
  EXPECT_EQ(int(h), Monitor()->ChartHeight());
  // A rebuild keeps it shown; the chart side hides it again.
  panel_->RefreshRunning(false);
  EXPECT_TRUE(Monitor()->ParamPane()->IsShow());
  Monitor()->OnTabChange(0, 2);
  EXPECT_FALSE(Monitor()->ParamPane()->IsShow());
}

}  // namespace
}  // namespace qdtest
