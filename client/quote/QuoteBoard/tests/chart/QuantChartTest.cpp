// The quant chart against QuantLink's fake: showing a strategy, the events
// QuantLink raises on its own thread (copied, posted, acted on by the UI
// thread), the plots and signal series they bring, the menu item, and the
// scroll to the strategy's first bar.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "ChartFacade.h"
#include "ChartSpiStubs.h"
#include "FakeQuantLink.h"
#include "IndicatorSeries.h"
#include "KLineContract.h"
#include "KLineControl.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "korvane/vorn/VCMenu.h"
#include "platform/gfx/Gfx.h"

namespace boardtest {
namespace {

using fakes::FakeQuantLink;
using quoteboard::QChartControl;

class QuantSpi final : public korvane::stubs::QChartSpiStub {
 public:
  bool multi = false;
  int changed = 0;
  std::vector<bool> multiSet;
  bool IsMultiChart() override { return multi; }
  int ChartChanged(bool) override { return ++changed; }
  void SetMultiChart(bool on) override { multiSet.push_back(on); }
};

class QuantChartTest : public BoardTest {
 protected:
  static constexpr std::uint32_t kStrategy = 7;

  void SetUp() override {
    BoardTest::SetUp();
    loader_.apis[L"QuantLink"] = quant_.Api();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    AddStrategy(kStrategy, 1000);
  }
  void TearDown() override {
    quant_.StopStream();
    for (auto* c : charts_) {
      delete c->GetCtrl();
      factory_->FreeChartCtrl(c);
    }
    Pump();
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
  }
  void AddStrategy(std::uint32_t id, int bars) {
    FakeQuantLink::Strategy s;
    s.status = FakeQuantLink::Status(id, "Alpha", "SHFE|F|CU|2309", 'M', 1);
    s.bars = FakeQuantLink::Bars(bars, 68000);
    s.plots = {FakeQuantLink::Plot("MA5", 'A', '0'), FakeQuantLink::Plot("RSI", 'B', '1')};
    s.signalDefs = {FakeQuantLink::Plot("Trades", 'T', '0'), FakeQuantLink::Plot("Sub", 'U', '1')};
    s.signals = {FakeQuantLink::Signal(bars - 5, 'B', 'O', 68000 + bars - 5, 1)};
    quant_.SetStrategy(s);
  }
  QChartControl* Make() {
    auto* chart = static_cast<QChartControl*>(factory_->CreateChartCtrl(1));
    charts_.push_back(chart);
    chart->SetSpi(&spi_);
    chart->SetRect(0, 0, 660, 400);
    return chart;
  }
  QChartControl* Showing(std::uint32_t id) {
    QChartControl* chart = Make();
    chart->SetStrategy(static_cast<int>(id));
    Pump();
    return chart;
  }
  void Raise(std::int32_t type, std::uint32_t id, char periodKind = 'M', const void* data = nullptr) {
    korvane::QuantEventHead head = quant_.Head(type, id);
    head.Status.PeriodKind = periodKind;
    quant_.Raise(head, data);  // on the test thread: the chart only posts
    Pump();
  }

  FakeQuantLink quant_;
  quoteboard::QuoteBoardFactory factoryObject_;
  korvane::IQuoteBoardFactoryApi* factory_ = &factoryObject_;
  std::vector<QChartControl*> charts_;
  QuantSpi spi_;
  const korvane::TContractEntry* cu_ = nullptr;
};

TEST_F(QuantChartTest, AStrategyShowsItsBarsPlotsAndSignalSeries) {
  QChartControl* chart = Showing(kStrategy);
  EXPECT_EQ(quant_.Receivers(), 1);
  EXPECT_EQ(chart->GetStrategyId(), 7);
  EXPECT_EQ(chart->holder()->ContractCode(), "SHFE|F|CU|2309");
  const auto bars = chart->holder()->Bars();
  ASSERT_EQ(bars.size(), 1000u);
  EXPECT_EQ(bars.front().Index, 0u);  // stored oldest first
  EXPECT_EQ(bars.back().Index, 999u);
  // The sub-pane plot got a pane of its key; the main-pane signal definition
  // a trade-point series on pane 0, which fetched the strategy's signals.
  EXPECT_EQ(chart->chart()->AreaCount(), 2);
  EXPECT_EQ(chart->chart()->PaneOfKey('B'), 1);
  EXPECT_EQ(chart->chart()->PaneOfKey('A'), -1);
  ASSERT_NE(chart->chart()->Area(0)->TradePoints('T'), nullptr);
  EXPECT_EQ(chart->chart()->Area(0)->TradePoints('U'), nullptr);
  EXPECT_EQ(chart->chart()->Area(0)->TradePoints('T')->signals().GetCount(), 1);
  EXPECT_EQ(quant_.MarkRequests().back(), 999u);  // up to the newest bar held
  // The same strategy again changes nothing; an unknown one is only kept.
  const int asked = quant_.Calls("GetStrategyBars");
  chart->SetStrategy(7);
  EXPECT_EQ(quant_.Calls("GetStrategyBars"), asked);
  chart->SetStrategy(99);
  EXPECT_EQ(chart->GetStrategyId(), 99);
  EXPECT_EQ(quant_.Calls("GetStrategyBars"), asked);
  EXPECT_EQ(chart->chart()->Area(0)->TradePointCount(), 0);  // the old strategy's series went
}

TEST_F(QuantChartTest, ASignalsMarkIsPaintedAndShowsItsTipUnderThePointer) {
  QChartControl* chart = Showing(kStrategy);
  lang_.texts[250] = L"Buy to open";
  auto target = platform::gfx::RenderTarget::CreateImageTarget(660, 400);
  target->BeginDraw();
  chart->chart()->PaintTo(target.get(), true);
  target->EndDraw();
  const auto& items = chart->chart()->hoverItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text.rfind(L"Buy to open#", 0), 0u);
  const D2D_RECT_F r = items[0].rect;
  chart->chart()->OnMouseMove(0, int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
  EXPECT_EQ(chart->chart()->hoverItem(), 0);
  chart->chart()->OnMouseMove(0, int(r.right) + 40, int(r.bottom) + 40);
  EXPECT_EQ(chart->chart()->hoverItem(), -1);
}

TEST_F(QuantChartTest, StrategyEventsReloadOnlyWhatTheyName) {
  QChartControl* chart = Showing(kStrategy);
  const auto barsAsked = [&] { return quant_.Calls("GetStrategyBars"); };
  struct Case {
    const char* name;
    std::int32_t type;
    std::uint32_t id;
    char periodKind;
    int reloads;
  };
  const Case cases[] = {
      {"bars stored, another period kind", 1, kStrategy, 'D', 0},
      {"bars stored, another strategy", 1, 8, 'M', 0},
      {"bars done", 5, kStrategy, 'M', 0},
      {"an unknown type", 42, kStrategy, 'M', 0},
      {"bars stored for the chart", 1, kStrategy, 'M', 1},
      {"one bar stored for the chart", 4, kStrategy, 'M', 1},
      {"one bar of another strategy", 4, 8, 'M', 0},
  };
  AddStrategy(8, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = barsAsked();
    Raise(c.type, c.id, c.periodKind);
    EXPECT_EQ(barsAsked() - before, c.reloads);
  }

  // One bar older than the newest held leaves the bars as they are; a newer
  // one is appended.
  korvane::CltHisQuoteData older = FakeQuantLink::Bars(1, 1)[0];
  quant_.AppendBar(kStrategy, older);
  const auto before = chart->holder()->Bars();
  Raise(4, kStrategy);
  const auto after = chart->holder()->Bars();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.back().DateTimeStamp, before.back().DateTimeStamp);
  EXPECT_EQ(after.back().Close, before.back().Close);
  korvane::CltHisQuoteData newer = before.back();
  newer.Index += 1;
  newer.DateTimeStamp += 1000000000ull;
  quant_.AppendBar(kStrategy, newer);
  Raise(4, kStrategy);
  EXPECT_EQ(chart->holder()->Bars().size(), before.size() + 1);
}

TEST_F(QuantChartTest, PlotAndSignalEventsOfAnotherStrategyAreIgnored) {
  QChartControl* chart = Showing(kStrategy);
  const int panes = chart->chart()->AreaCount();
  const korvane::QuantPlotRecord plot = FakeQuantLink::Plot("KDJ", 'C', '1');
  const korvane::QuantPlotRecord marks = FakeQuantLink::Plot("More", 'M', '0');
  Raise(2, 8, 'M', &plot);
  Raise(3, 8, 'M', &marks);
  EXPECT_EQ(chart->chart()->AreaCount(), panes);
  EXPECT_EQ(chart->chart()->Area(0)->TradePoints('M'), nullptr);
  Raise(2, kStrategy, 'M', &plot);
  Raise(3, kStrategy, 'M', &marks);
  EXPECT_EQ(chart->chart()->AreaCount(), panes + 1);
  EXPECT_EQ(chart->chart()->PaneOfKey('C'), panes);
  EXPECT_NE(chart->chart()->Area(0)->TradePoints('M'), nullptr);
  // The same key again reuses its pane.
  Raise(2, kStrategy, 'M', &plot);
  EXPECT_EQ(chart->chart()->AreaCount(), panes + 1);
  // A state change moves the main pane's price marker.
  korvane::QuantEventHead head = quant_.Head(6, kStrategy);
  head.Status.State = '1';
  quant_.Raise(head, nullptr);
  Pump();
  EXPECT_FALSE(chart->chart()->mainPriceMarker());
  head.Status.State = '0';
  quant_.Raise(head, nullptr);
  Pump();
  EXPECT_TRUE(chart->chart()->mainPriceMarker());
}

// The plot records declare lines in the groups of their pane keys; the
// lines take the strategy's points of their names for the bars held, and a
// line on the second axis stays out of its group's range.
TEST_F(QuantChartTest, PlotLinesJoinTheGroupsOfTheirKeysAndTakeTheStrategysPoints) {
  FakeQuantLink::Strategy s;
  s.status = FakeQuantLink::Status(kStrategy, "Alpha", "SHFE|F|CU|2309", 'M', 1);
  s.bars = FakeQuantLink::Bars(1000, 68000);
  korvane::QuantPlotRecord ma = FakeQuantLink::Plot("MA5", 'A', '0');
  korvane::QuantPlotRecord dif = FakeQuantLink::Plot("DIF", 'B', '1');
  korvane::QuantPlotRecord far = FakeQuantLink::Plot("FAR", 'B', '1');
  std::snprintf(dif.GroupName, sizeof dif.GroupName, "MACD");
  std::snprintf(far.GroupName, sizeof far.GroupName, "MACD");
  far.Axis = '0';  // the second value axis
  far.Width = 0;
  dif.ParamCount = 3;
  const double params[3] = {12, 26, 9};
  for (int i = 0; i < 3; ++i) std::memcpy(&dif.Params[i].Value, &params[i], 8);
  s.plots = {ma, dif, far};
  auto points = [](double base, double step) {
    std::vector<korvane::SeriesItem> v(1000);
    for (std::size_t i = 0; i < v.size(); ++i) v[i].Value = base + step * static_cast<double>(i);
    return v;
  };
  s.plotPoints["MA5"] = points(68000, 1);
  s.plotPoints["DIF"] = points(-5, 0.01);
  s.plotPoints["FAR"] = points(1e6, 0);
  quant_.SetStrategy(s);
  QChartControl* chart = Showing(kStrategy);
  quoteboard::KLineControl* k = chart->chart();
  ASSERT_EQ(k->AreaCount(), 2);
  quoteboard::CIndicatorGroup* main = k->Area(0)->FindIndicator('A');
  quoteboard::CIndicatorGroup* sub = k->Area(1)->FindIndicator('B');
  ASSERT_NE(main, nullptr);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(main->name, L"MA5");
  ASSERT_EQ(main->series.size(), 1u);
  const quoteboard::CIndicatorSeries& maLine = *main->series[0];
  EXPECT_EQ(maLine.GetCount(), 1000);
  EXPECT_EQ(maLine.GetAt(0).Value, 68000);  // oldest first, as the bars
  EXPECT_EQ(maLine.GetAt(999).Value, 68999);
  EXPECT_EQ(maLine.decimals, 2);  // main pane, copper's precision 0
  EXPECT_FALSE(maLine.useSkinColour);
  EXPECT_EQ(maLine.colour, 0xFF8000);
  // Both sub-pane lines in the one group its first record named.
  EXPECT_EQ(sub->name, L"MACD");
  EXPECT_EQ(sub->FormatTitle(), L"MACD(12,26,9)");
  ASSERT_EQ(sub->series.size(), 2u);
  EXPECT_EQ(sub->series[0]->decimals, 4);
  EXPECT_TRUE(sub->series[1]->onSecondAxis);
  EXPECT_EQ(sub->series[1]->lineWidth, 1);
  // The layout leaves the strategy's groups out: the strategy places them.
  std::wstring name;
  int count = 0;
  float values[6] = {};
  EXPECT_FALSE(sub->PaneRecordEntry(name, count, values));
  // The group's range is DIF's only; FAR widens its own axis.
  double low = 0, high = 0;
  ASSERT_TRUE(sub->GetGroupRange(low, high, 100));
  EXPECT_LT(high, 10);
  EXPECT_GE(low, -5);
  EXPECT_EQ(sub->series[1]->valueAxis.high, 1e8);
  double low2 = 0, high2 = 0;
  sub->GetSecondAxisRange(low2, high2);
  EXPECT_EQ(high2, 1e6);
  // The plot event of a line already shown adds no second copy.
  Raise(2, kStrategy, 'M', &dif);
  EXPECT_EQ(k->Area(1)->FindIndicator('B')->series.size(), 2u);
  // A new bar: the lines are fetched again from the scroll offset.
  const int asked = quant_.Calls("GetPlotPoints");
  Raise(4, kStrategy);
  EXPECT_EQ(quant_.Calls("GetPlotPoints"), asked + 3);
}

TEST_F(QuantChartTest, StatusEventsShowTheStrategyAgainInItsOwnPanes) {
  shell_.mainForm = vorntest::KeepAliveForm();
  shell_.mainForm->GetHwnd()->SetKind(platform::window::WindowKind::TopLevel);
  QChartControl* chart = Showing(kStrategy);
  const int panes = chart->chart()->AreaCount();
  for (int i = 0; i < 8; ++i) Raise(0, kStrategy);
  // The main window comes to the top and stays a top-level window with its
  // task-bar button (never turned into a tool window).
  EXPECT_EQ(shell_.mainForm->GetHwnd()->GetKind(), platform::window::WindowKind::TopLevel);
  EXPECT_EQ(chart->chart()->AreaCount(), panes);
  EXPECT_EQ(chart->chart()->PaneOfKey('B'), 1);
  EXPECT_NE(chart->chart()->Area(0)->TradePoints('T'), nullptr);
  EXPECT_EQ(chart->holder()->Bars().size(), 1000u);
  const int asked = quant_.Calls("GetPlotDefs");
  Raise(0, 8);  // another strategy's status
  EXPECT_EQ(quant_.Calls("GetPlotDefs"), asked);
}

TEST_F(QuantChartTest, TheMenuItemSwitchesTheMultiChartLayout) {
  struct Case {
    bool multi;
    unsigned id;
    const wchar_t* text;
    bool switchesTo;
  };
  const Case cases[] = {{true, 230, L"#375", false}, {false, 231, L"#374", true}};
  QChartControl* chart = Showing(kStrategy);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multi);
    spi_.multi = c.multi;
    spi_.multiSet.clear();
    const int changed = spi_.changed;
    chart->chart()->ShowContextMenu();
    VCMenu* menu = chart->chart()->mainMenu();
    ASSERT_EQ(menu->GetCount(), 1u);
    EXPECT_EQ(menu->GetMenuId(0), c.id);
    wchar_t name[32];
    menu->GetMenuName(0, name, 32);
    EXPECT_STREQ(name, c.text);
    chart->chart()->OnMenuCommand(0, static_cast<int>(c.id));
    EXPECT_EQ(spi_.multiSet, std::vector<bool>{c.switchesTo});
    EXPECT_EQ(spi_.changed, changed);  // no ChartChanged
  }
}

TEST_F(QuantChartTest, WithoutQuantLinkNoRegistrationNoMenuNoBars) {
  quoteboard::Context().quantLink = nullptr;
  QChartControl* chart = Make();
  EXPECT_EQ(quant_.Receivers(), 0);
  chart->SetContract(cu_, 'M', 1, 'K', false, true, false, 0);
  chart->chart()->ShowContextMenu();
  EXPECT_EQ(chart->chart()->mainMenu()->GetCount(), 0u);
  chart->SetStrategy(7);
  EXPECT_TRUE(chart->holder()->Bars().empty());
}

TEST_F(QuantChartTest, ScrollingToTheStrategysFirstBar) {
  QChartControl* chart = Showing(kStrategy);
  quoteboard::KLineControl* k = chart->chart();
  // 1,000 bars with 100 shown: the first bar goes to the left.
  k->axis().firstBar = 0;
  k->axis().lastBar = 99;
  int changed = spi_.changed;
  k->OnMenuCommand(0, 224);
  EXPECT_EQ(chart->GetScrollOffset(), 900);
  EXPECT_EQ(chart->holder()->Bars().size(), 100u);  // reloaded from there
  EXPECT_EQ(quant_.BarRequests().back().first, 900u);
  EXPECT_EQ(spi_.changed, changed + 1);
  // Every bar shown: nothing but the change call.
  k->axis().firstBar = 0;
  k->axis().lastBar = 999;
  changed = spi_.changed;
  const int asked = quant_.Calls("GetStrategyBars");
  k->OnMenuCommand(0, 224);
  EXPECT_EQ(chart->GetScrollOffset(), 900);
  EXPECT_EQ(quant_.Calls("GetStrategyBars"), asked);
  EXPECT_EQ(spi_.changed, changed + 1);
}

// Events stream from QuantLink's thread while the UI thread handles them and
// paints, and the chart is destroyed under the stream (the race detector's
// case: nothing the stream reaches is freed under it).
TEST_F(QuantChartTest, EventsStreamWhileTheChartPaintsAndIsDestroyed) {
  AddStrategy(kStrategy, 60);
  QChartControl* chart = Showing(kStrategy);
  const korvane::QuantPlotRecord plot = FakeQuantLink::Plot("MA", 'A', '0');
  std::vector<korvane::QuantEventHead> heads;
  for (std::int32_t type : {1, 4, 2, 6}) heads.push_back(quant_.Head(type, kStrategy));
  quant_.StartStream(heads, &plot, std::chrono::milliseconds(10));
  auto target = platform::gfx::RenderTarget::CreateImageTarget(660, 400);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int paints = 0;
  while ((quant_.Streamed() < 100 || paints < 8) && std::chrono::steady_clock::now() < deadline) {
    Pump();
    target->BeginDraw();
    chart->chart()->PaintTo(target.get(), true);
    target->EndDraw();
    ++paints;
  }
  EXPECT_GE(quant_.Streamed(), 100u);
  // The window tree ends the control while events still come.
  const std::uint64_t before = quant_.Streamed();
  delete chart->GetCtrl();
  EXPECT_EQ(quant_.Receivers(), 0);
  while (quant_.Streamed() < before + 20 && std::chrono::steady_clock::now() < deadline) Pump();
  factory_->FreeChartCtrl(chart);
  charts_.clear();
  quant_.StopStream();
  Pump();
  EXPECT_EQ(quant_.Receivers(), 0);
}

}  // namespace
}  // namespace boardtest
