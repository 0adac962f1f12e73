// The chart holder over QuoteBoard's own plug-in: its constant answers, the
// active chart only in multi-chart mode, maximising that hides the other
// charts, and multi-chart mode switched off through the chart's command.
#include "PanelFixture.h"
#include "QQuantChartCtrl.h"
#include "QuoteBoardLoader.h"

namespace qdtest {
namespace {

struct MonitorRecord final : quantdesk::ChartMonitorSpi {
  std::vector<bool> multi;
  int updates = 0;
  quantdesk::ChartHolderList* list = nullptr;
  void SetMultiCharts(bool on) override {
    multi.push_back(on);
    list->multiChart = on;
    for (auto* holder : list->holders) holder->multiChart = on;
  }
  void UpdateCharts() override { ++updates; }
};

class ChartHolderTest : public PanelTest {
 protected:
  static korvane::IQuoteBoardFactoryApi* Board() { return LoadQuoteBoard(); }
};

TEST_F(ChartHolderTest, AnswersAndMultiChartState) {
  ASSERT_NE(Board(), nullptr) << ::dlerror();
  OpenPanel();
  quantdesk::ChartHolderList list;
  MonitorRecord monitor;
  monitor.list = &list;
  std::vector<std::unique_ptr<quantdesk::QQuantChartCtrl>> holders;
  for (int i = 0; i < 3; ++i) {
    holders.push_back(std::make_unique<quantdesk::QQuantChartCtrl>(panel_, &monitor, &list, Board()));
    list.holders.push_back(holders.back().get());
    ASSERT_NE(holders.back()->ChartCtrl(), nullptr);
    panel_->AddChild(holders.back()->ChartCtrl());
  }
  quantdesk::QQuantChartCtrl& a = *holders[0];
  quantdesk::QQuantChartCtrl& b = *holders[1];
  korvane::QChartSpi& spi = a;
  EXPECT_FALSE(spi.IsSidePanelShown());   // 3
  EXPECT_TRUE(spi.GetSidePanelDepth());   // 4
  EXPECT_FALSE(spi.IsSidePanelAlt());     // 5
  EXPECT_EQ(spi.GetPlateOption(), 0);     // 10
  EXPECT_FALSE(spi.IsMaximized());        // 28
  EXPECT_EQ(spi.GetIconChoice(), 0);      // 32

  // 8 and 9 work only with both multi-chart flags.
  const struct {
    bool holder, listFlag, active;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  for (const auto& c : cases) {
    for (auto& h : holders) {
      h->multiChart = c.holder;
      h->active = false;
    }
    list.multiChart = c.listFlag;
    b.active = true;
    a.SetActiveChart(true);
    EXPECT_EQ(a.IsActiveChart(), c.active) << c.holder << c.listFlag;
    EXPECT_EQ(b.active, !c.active);
  }

  // 17 in multi-chart mode: the others hidden while maximised, all shown after.
  for (auto& h : holders) h->ChartCtrl()->Show();
  a.ToggleMaximize();
  EXPECT_TRUE(list.maximised);
  EXPECT_EQ(list.lastMaximised, &a);
  EXPECT_TRUE(a.ChartCtrl()->IsShow());
  EXPECT_FALSE(b.ChartCtrl()->IsShow());
  EXPECT_FALSE(holders[2]->ChartCtrl()->IsShow());
  a.ToggleMaximize();
  EXPECT_FALSE(list.maximised);
  EXPECT_TRUE(b.ChartCtrl()->IsShow());

  // 20 off: the monitor applies it; 8 and 9 answer false and do nothing.
  a.SetMultiChart(false);
  EXPECT_EQ(monitor.multi, std::vector<bool>{false});
  EXPECT_EQ(monitor.updates, 1);
  EXPECT_FALSE(a.IsMultiChart());
  b.active = true;
  a.SetActiveChart(true);
  EXPECT_FALSE(a.IsActiveChart());
  EXPECT_TRUE(b.active);
  holders.clear();  // each gives its chart back; the panel ends the controls
  EXPECT_TRUE(list.holders.empty());
}

}  // namespace
}  // namespace qdtest
