// The K-line chart's paint: a 1600 x 900 chart holding 10,000 daily bars
// (fixed seed) on an image target. (a) full paints at zoom levels 0, 5 and
// 23; (b) a scroll step: ScrollOlder, the ClientLink fake answers the new
// subscription with 10,000 bars, message 2033, paint; (c) a zoom step
// (BarAxis::ZoomIn) and paint. The floor, in the same run: the same visible
// candles (one filled rectangle and one line each, in the same colours) and
// as many texts as the chart's paint writes, drawn straight on the target.
// Reported per case: CPU time, median and p95 of the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartSkin.h"
#include "FakeClientLink.h"
#include "KLineControl.h"
#include "QuoteSkin.h"
#include "RelayIds.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace gfx = platform::gfx;
using korvane::CltHisQuoteData;

constexpr int kWidth = 1600, kHeight = 900, kBars = 10000;

std::vector<CltHisQuoteData> DailyBars() {
  // The fixed seed gives the same bars on each run, so results can be compared.
  std::mt19937 random(20230601);
  std::uniform_int_distribution<int> move(-30, 30), reach(0, 25);
  std::vector<CltHisQuoteData> bars(kBars);
  int price = 6800;  // ticks of 10
  // Months are cut at 28 days, which avoids month lengths and leap years: 0128 is followed by
  // 0201, and 1228 by 0101 of the next year. That is 336 bars a year, so 10,000 bars span almost
  // 30 years.
  std::uint32_t date = 19900101;
  for (int i = 0; i < kBars; ++i) {
    CltHisQuoteData& b = bars[static_cast<std::size_t>(i)];
    const int open = price;
    // The floor of 100 ticks keeps prices positive: the lowest possible low is 75 ticks, or 750.
    // Each open is the previous close, so the series has no gaps.
    price = std::max(100, price + move(random));
    b.Index = static_cast<std::uint32_t>(i);
    b.TradeDate = date;
    b.DateTimeStamp = std::uint64_t(date) * 1000000000ULL;
    b.Open = open * 10.0;
    b.Close = price * 10.0;
    // High and low reach out from the further of open and close, so they enclose both. An open of
    // 6,800 and a close of 6,812 with a reach of 5 give a high of 68,170.
    b.High = (std::max(open, price) + reach(random)) * 10.0;
    b.Low = (std::min(open, price) - reach(random)) * 10.0;
    b.Qty = 1000 + static_cast<std::uint64_t>(reach(random));
    // One trading day after another, calendar days skipped at month ends.
    date = date % 100 >= 28 ? (date / 100 % 100 == 12 ? (date / 10000 + 1) * 10000 + 101 : date - date % 100 + 101)
                            : date + 1;
  }
  return bars;
}

struct Setup {
  fakes::FakeClientLink link;
  quoteboard::QChartControl* chart = nullptr;
  quoteboard::KLineControl* control = nullptr;
  std::unique_ptr<gfx::RenderTarget> target;
  std::vector<CltHisQuoteData> bars = DailyBars();
  std::string key;
  int texts = 0;

  Setup() {
    quoteboard::Context().clientLink = link.Api();
    quoteboard::QuoteSkinConfig::Instance().Init();
    const korvane::TContractEntry* cu = link.AddContract("SHFE|F|CU|2309");
    link.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5, 1);
    chart = new quoteboard::QChartControl(false);
    control = chart->chart();
    chart->SetRect(0, 0, kWidth, kHeight);
    chart->SetContract(cu, 'D', 1, 'K', false, true, false, 1);
    char page[21] = {};
    chart->GetPageKey(page);
    // The page key is taken once the contract is set, and Answer sends its bars under it from then
    // on.
    key = page;
    Answer();
    target = gfx::RenderTarget::CreateImageTarget(kWidth, kHeight);
    Paint();
  }
  // Plays the server's part: hands all 10,000 bars to the link's subscriber under the stored key,
  // within this call.
  void Answer() {
    link.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
      s->OnKLine(key.c_str(), 0, false, bars.data(), static_cast<std::uint32_t>(bars.size()));
    });
  }
  void Paint() {
    target->BeginDraw();
    control->PaintTo(target.get(), true);
    target->EndDraw();
  }
  // The texts one paint writes at the current zoom level.
  int CountTexts() {
    int n = 0;
    // The hook holds a reference to the local counter, so it must be removed before this function
    // returns. Callers set the zoom level first, as the count holds only for that level.
    quoteboard::SetChartTextHook([&n](const quoteboard::ChartTextRecord&) { ++n; });
    Paint();
    quoteboard::SetChartTextHook(nullptr);
    return n;
  }
  void Floor(int textCount) {
    // Reads the chart's own axis and pane, so the floor draws the bars at the places the chart
    // gives them. A paint at the wanted zoom level must come first.
    const quoteboard::BarAxis& axis = control->axis();
    const quoteboard::ChartArea* pane = control->Area(0);
    const gfx::SolidBrush up(gfx::ColorF(0.99f, 0.13f, 0.18f)), down(gfx::ColorF(0.0f, 0.99f, 1.0f));
    const gfx::SolidBrush back(gfx::ColorF(0, 0, 0)), ink(gfx::ColorF(0.7f, 0.7f, 0.7f));
    gfx::TextFormat* format = quoteboard::ChartFormat(quoteboard::ChartFont::kSmall);
    target->BeginDraw();
    target->FillRectangle(D2D_RECT_F{0, 0, float(kWidth), float(kHeight)}, back);
    // Cut to whole pixels, and w / 2 below is an integer division: a width of 9 puts the wick 4
    // pixels from the left.
    const int w = static_cast<int>(axis.BarWidth());
    for (int i = axis.firstBar; i <= axis.lastBar; ++i) {
      const CltHisQuoteData& b = bars[static_cast<std::size_t>(i)];
      const float x = axis.band[0] + static_cast<float>(axis.BarsToPixels(i - axis.firstBar));
      // A bar that closes where it opened counts as up.
      const gfx::SolidBrush& brush = b.Close >= b.Open ? up : down;
      const float yo = static_cast<float>(pane->ValueToY(b.Open, false)),
                  yc = static_cast<float>(pane->ValueToY(b.Close, false));
      target->DrawLine(D2D_POINT_2F{x + w / 2, static_cast<float>(pane->ValueToY(b.High, false))},
                       D2D_POINT_2F{x + w / 2, static_cast<float>(pane->ValueToY(b.Low, false))}, brush);
      // The body leaves one pixel free on each side. The extra pixel below keeps a bar with equal
      // open and close visible: with both at 200 it fills 200 to 201.
      target->FillRectangle(D2D_RECT_F{x + 1, std::min(yo, yc), x + w - 1, std::max(yo, yc) + 1}, brush);
    }
    // Texts fill a grid of 20 columns and 40 rows: number 45 lands at x 400 and y 40, and number
    // 800 starts over at the upper left corner. Without a format no text is drawn.
    for (int t = 0; t < textCount && format; ++t) {
      const float x = static_cast<float>(t % 20) * 80, y = static_cast<float>(t / 20 % 40) * 20;
      target->DrawText(L"68000", *format, D2D_RECT_F{x, y, x + 80, y + 18}, ink);
    }
    target->EndDraw();
  }
};

// All cases work on one chart, so what one leaves behind is where the next begins. Each case
// therefore sets its zoom level before it measures.
Setup& Shared() {
  static Setup* setup = new Setup();
  return *setup;
}

// Works on a sorted copy. With 15 repetitions the index is 14, the last, so the reported p95 is
// the slowest repetition.
double P95(const std::vector<double>& v) {
  std::vector<double> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size())))];
}

void BM_FullPaint(benchmark::State& state) {
  Setup& s = Shared();
  s.control->axis().zoomLevel = static_cast<int>(state.range(0));
  // One paint outside the timing, so the first measured one does not carry the cost of the zoom
  // change.
  s.Paint();
  for (auto _ : state) s.Paint();
  // Both ends of the visible range are included, hence the 1.
  state.counters["visible"] = s.control->axis().lastBar - s.control->axis().firstBar + 1;
}

void BM_FullPaintFloor(benchmark::State& state) {
  Setup& s = Shared();
  s.control->axis().zoomLevel = static_cast<int>(state.range(0));
  // Also paints once at the level just set, before Floor reads the axis.
  const int texts = s.CountTexts();
  for (auto _ : state) s.Floor(texts);
  state.counters["texts"] = texts;
}

void BM_ScrollStep(benchmark::State& state) {
  Setup& s = Shared();
  s.control->axis().zoomLevel = 5;
  s.Paint();
  const std::uint8_t fresh = 0;
  for (auto _ : state) {
    // The order matters: the scroll asks for bars, Answer delivers them, the message makes the
    // control take them up, and only then is there something new to paint.
    s.chart->ScrollOlder();
    s.Answer();
    // Called directly instead of through the relay, so the step needs no message loop and its
    // waiting time stays out of the result.
    s.control->OnMessage(quoteboard::kMsgChartContract, &fresh);
    s.Paint();
  }
}

void BM_ZoomStep(benchmark::State& state) {
  Setup& s = Shared();
  s.control->axis().zoomLevel = 0;
  for (auto _ : state) {
    // When ZoomIn reports that it can go no further, the level returns to 0 and that is what gets
    // painted. The result is therefore an average over the zoom levels.
    if (!s.control->axis().ZoomIn()) s.control->axis().zoomLevel = 0;
    s.Paint();
  }
}

// The floor for the scroll and zoom steps, taken at the scroll step's level 5.
void BM_StepFloor(benchmark::State& state) {
  Setup& s = Shared();
  s.control->axis().zoomLevel = 5;
  const int texts = s.CountTexts();
  for (auto _ : state) s.Floor(texts);
}

// The macro ends without a semicolon so that a case can add its own arguments. Only the aggregates
// of the 15 repetitions are printed, with P95 added to the library's own.
#define CHART_CASE(fn) \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true)->ComputeStatistics("p95", P95)

// The three arguments are the zoom levels that the functions read through range(0), the same for
// the paint and its floor.
CHART_CASE(BM_FullPaint)->Arg(0)->Arg(5)->Arg(23);
CHART_CASE(BM_FullPaintFloor)->Arg(0)->Arg(5)->Arg(23);
CHART_CASE(BM_ScrollStep);
CHART_CASE(BM_ZoomStep);
CHART_CASE(BM_StepFloor);

}  // namespace

BENCHMARK_MAIN();
