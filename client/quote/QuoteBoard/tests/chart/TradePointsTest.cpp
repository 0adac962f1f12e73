// The trade-point series: markers stacked per bar, the pairing of opening
// with closing signals, QuantLink's signal pages, and where a price outside
// its bar is drawn. The series is drawn alone into an image over a small
// bar store; QuantLink is its shared fake.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BarAxis.h"
#include "BoardContext.h"
#include "BoardFixture.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "FakeQuantLink.h"
#include "SeriesData.h"
#include "TradePointSeries.h"
#include "korvane/QuoteHubApi.h"
#include "platform/gfx/Gfx.h"

namespace boardtest {
namespace {

namespace gfx = platform::gfx;
using korvane::CltHisQuoteData;
using korvane::QuaSignalItem;
using quoteboard::CTradePointSeries;

// Packed fields by value (gtest binds its arguments to references).
template <class T>
T ByValue(T value) {
  return value;
}

class HoverRecorder final : public quoteboard::ITradePointHover {
 public:
  struct Item {
    D2D_RECT_F rect;
    std::wstring tip;
  };
  std::vector<Item> items;
  void ForwardHover(const D2D_RECT_F& rect, const std::wstring& tip) override { items.push_back({rect, tip}); }
};

class TradePointsTest : public BoardTest {
 protected:
  static constexpr std::uint32_t kStrategy = 7;

  void SetUp() override {
    BoardTest::SetUp();
    loader_.apis[L"QuantLink"] = quant_.Api();
    Start();
    link_.AddContract("SHFE|F|CU|2309");
    // Ten bars: low 90, high 110, close 100.
    std::vector<CltHisQuoteData> bars(10);
    for (std::size_t i = 0; i < bars.size(); ++i) {
      bars[i].Index = static_cast<std::uint32_t>(i);
      bars[i].Low = 90;
      bars[i].High = 110;
      bars[i].Close = 100;
      bars[i].Open = 95;
    }
    store_.SetData(bars.data(), static_cast<int>(bars.size()), false);
    axis_.SetBarStore(&store_);
    axis_.firstBar = 0;
    axis_.lastBar = 9;
    axis_.zoomLevel = 10;
    axis_.band[0] = 10;
    axis_.band[2] = 410;
    series_.axis = &axis_;
    series_.area = &hovers_;
    series_.key = L"S1";
    series_.valueAxis.multiplier = 100;
    series_.valueAxis.low = 8000;
    series_.valueAxis.high = 12000;
    series_.valueAxis.band[1] = 50;
    series_.valueAxis.band[3] = 250;
  }
  void Strategy(const std::vector<QuaSignalItem>& signals) {
    fakes::FakeQuantLink::Strategy s;
    s.status = fakes::FakeQuantLink::Status(kStrategy, "Alpha", "SHFE|F|CU|2309", 'M', 1);
    s.signals = signals;
    quant_.SetStrategy(s);
  }
  static QuaSignalItem Sig(int bar, char direction, char offset, std::uint64_t qty, double price = 100) {
    return fakes::FakeQuantLink::Signal(bar, direction, offset, price, qty);
  }
  // Draws the series into a fresh white image.
  void Draw() {
    target_ = gfx::RenderTarget::CreateImageTarget(420, 300);
    target_->BeginDraw();
    target_->Clear({1, 1, 1, 1});
    quoteboard::D2dPainter painter(target_.get());
    hovers_.items.clear();
    series_.Draw(painter);
    target_->EndDraw();
  }
  int Y(double v) const { return series_.valueAxis.ValueToY(v, true, false); }
  // The topmost row holding the colour (-1 when none).
  int TopRowOf(std::uint32_t colour) const {
    const auto near = [](std::uint32_t a, std::uint32_t b) {
      for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
      return true;
    };
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 420; ++x)
        if (near(target_->ReadPixel(x, y) & 0xFFFFFF, colour)) return y;
    return -1;
  }

  fakes::FakeQuantLink quant_;
  quoteboard::CSeriesData<CltHisQuoteData> store_;
  quoteboard::BarAxis axis_{nullptr};
  CTradePointSeries series_;
  HoverRecorder hovers_;
  std::unique_ptr<gfx::RenderTarget> target_;
};

TEST_F(TradePointsTest, BuysOnOneBarStackThirtyPixelsApartAndStopBelowThePane) {
  lang_.texts[250] = L"Buy to open";
  lang_.texts[254] = L"Contract ";
  lang_.texts[256] = L"Price ";
  lang_.texts[255] = L"Qty ";
  Strategy({Sig(4, 'B', 'O', 1), Sig(4, 'B', 'O', 2), Sig(4, 'B', 'O', 3), Sig(4, 'B', 'O', 4), Sig(4, 'B', 'O', 5),
            Sig(6, 'S', 'O', 1), Sig(6, 'S', 'O', 1)});
  series_.LoadSignals(kStrategy, false, 100);
  ASSERT_EQ(series_.signals().GetCount(), 7);
  Draw();
  std::vector<float> buyTops, sellTops;
  for (const auto& item : hovers_.items)
    (item.tip.rfind(L"Buy", 0) == 0 ? buyTops : sellTops).push_back(item.rect.top);
  // Below the bar's low, 30 pixels apart; the marker that lies 20 or more
  // pixels below the pane (bottom 250) is the last one drawn.
  const float low = static_cast<float>(Y(90));
  ASSERT_EQ(buyTops.size(), 4u);
  for (std::size_t i = 0; i < buyTops.size(); ++i) EXPECT_EQ(buyTops[i], low + 30.0f * float(i) - 6) << i;
  EXPECT_GE(low + 30.0f * 3, 250 + 20);
  EXPECT_LT(low + 30.0f * 2, 250 + 20);
  // Sells stack upwards from the bar's high.
  ASSERT_EQ(sellTops.size(), 2u);
  EXPECT_GT(sellTops[0], sellTops[1]);
  EXPECT_EQ(hovers_.items[0].tip, L"Buy to open#Contract SHFE|F|CU|2309#Price 100#Qty 1#");
}

TEST_F(TradePointsTest, OpeningAndClosingSignalsPairAsTheirQuantitiesAllow) {
  // Open-buy 5, then close-sell 3 on a later bar: one long pair, 2 left open.
  Strategy({Sig(2, 'B', 'O', 5), Sig(4, 'S', 'C', 3)});
  series_.LoadSignals(kStrategy, false, 100);
  ASSERT_EQ(series_.pairs().size(), 1u);
  EXPECT_EQ(series_.pairs()[0].openIndex, 0);
  EXPECT_EQ(series_.pairs()[0].closeIndex, 1);
  EXPECT_FALSE(series_.pairs()[0].shortTrade);
  EXPECT_EQ(ByValue(series_.pairWork()[0].Qty), 2u);
  // A later close-sell of 2 pairs with the same open.
  Strategy({Sig(2, 'B', 'O', 5), Sig(4, 'S', 'C', 3), Sig(6, 'S', 'T', 2)});
  series_.LoadSignals(kStrategy, false, 100);
  ASSERT_EQ(series_.pairs().size(), 2u);
  EXPECT_EQ(series_.pairs()[1].openIndex, 0);
  EXPECT_EQ(series_.pairs()[1].closeIndex, 2);
  EXPECT_EQ(ByValue(series_.pairWork()[0].Qty), 0u);

  // Fewer signals than before: the pairing starts again. An open and a close
  // on one bar use each other up without a pair line; a short trade pairs a
  // buy that closes.
  Strategy({Sig(3, 'B', 'O', 1), Sig(3, 'S', 'C', 1)});
  series_.LoadSignals(kStrategy, false, 100);
  EXPECT_TRUE(series_.pairs().empty());
  EXPECT_EQ(ByValue(series_.pairWork()[0].Qty), 0u);
  EXPECT_EQ(ByValue(series_.pairWork()[1].Qty), 0u);
  Strategy({Sig(3, 'B', 'O', 1), Sig(3, 'S', 'C', 1), Sig(5, 'S', 'O', 2), Sig(7, 'B', 'C', 2)});
  series_.LoadSignals(kStrategy, false, 100);
  ASSERT_EQ(series_.pairs().size(), 1u);
  EXPECT_TRUE(series_.pairs()[0].shortTrade);
  EXPECT_EQ(series_.pairs()[0].openIndex, 2);
}

TEST_F(TradePointsTest, SignalPagesContinueFromTheirOldestBarAndAPageOnOneBarEndsThem) {
  struct Case {
    const char* name;
    std::vector<QuaSignalItem> signals;
    int count;           // signals kept
    std::size_t asks;    // pages asked of QuantLink
  };
  std::vector<QuaSignalItem> spread, split, oneBar;
  for (int i = 0; i < 2500; ++i) spread.push_back(Sig(i, 'B', 'O', 1));
  for (int i = 0; i < 2; ++i) split.push_back(Sig(5, 'B', 'O', 1));
  for (int i = 0; i < 1999; ++i) split.push_back(Sig(8, 'S', 'C', 1));
  for (int i = 0; i < 3; ++i) oneBar.push_back(Sig(3, 'B', 'O', 1));
  for (int i = 0; i < 2000; ++i) oneBar.push_back(Sig(9, 'B', 'O', 1));
  const Case cases[] = {
      {"one signal a bar", spread, 2500, 2},
      {"a bar across the page end", split, 2001, 2},
      {"a full page on one bar", oneBar, 2000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = quant_.MarkRequests().size();
    Strategy(c.signals);
    series_.LoadSignals(kStrategy, false, 100000);
    EXPECT_EQ(series_.signals().GetCount(), c.count);
    EXPECT_EQ(quant_.MarkRequests().size() - before, c.asks);
    // Oldest first, no signal twice.
    const auto& items = series_.signals().items();
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                               [](const QuaSignalItem& a, const QuaSignalItem& b) { return a.BarIndex < b.BarIndex; }));
  }
}

TEST_F(TradePointsTest, APriceOutsideItsBarIsDrawnAtTheCloseExceptOnATickChart) {
  Strategy({Sig(4, 'B', 'O', 1, 115)});  // above the bar's high of 110
  series_.LoadSignals(kStrategy, false, 100);
  const std::uint32_t down = quoteboard::ChartColour(quoteboard::ChartRole::kDown);
  ASSERT_NE(down, quoteboard::ChartColour(quoteboard::ChartRole::kUp));
  Draw();
  EXPECT_NEAR(TopRowOf(down), Y(100), 1);  // the price triangle, at the close
  axis_.kind = 'T';
  Draw();
  EXPECT_NEAR(TopRowOf(down), Y(115), 1);
}

TEST_F(TradePointsTest, ReviewTradesReplaceTheSignalsWithoutPairing) {
  std::vector<korvane::TReviewTrade> trades(2);
  trades[0] = {3, 0, 'B', 'O', 100.5, 2};
  trades[1] = {5, 0, 'S', 'C', 101.5, 2};
  series_.SetSignals(trades.data(), 2);
  ASSERT_EQ(series_.signals().GetCount(), 2);
  EXPECT_EQ(ByValue(series_.signals().GetAt(1).BarIndex), 5);
  EXPECT_EQ(ByValue(series_.signals().GetAt(1).Qty), 2u);
  EXPECT_EQ(ByValue(series_.signals().GetAt(0).Price), 100.5);
  EXPECT_TRUE(series_.pairs().empty());
  series_.SetSignals(nullptr, 0);
  EXPECT_EQ(series_.signals().GetCount(), 0);
}

TEST_F(TradePointsTest, WithoutQuantLinkNothingIsLoaded) {
  Strategy({Sig(4, 'B', 'O', 1)});
  quoteboard::Context().quantLink = nullptr;
  series_.LoadSignals(kStrategy, false, 100);
  EXPECT_EQ(series_.signals().GetCount(), 0);
  EXPECT_EQ(quant_.Calls("GetTradeMarks"), 0);
}

}  // namespace
}  // namespace boardtest
