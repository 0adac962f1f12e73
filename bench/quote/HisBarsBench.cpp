// Source 0's history reads: GetHisQuote of 100,000 minute bars by slice 5,
// of 10,000 day bars by calendar month, and a two-leg spread read of 50,000
// bars, each beside a plain copy of the same bars in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "HisBars.h"
#include "HisStore.h"
#include "TimeTemplates.h"

namespace {

using korvane::CltHisQuoteData;
using marketfeed::kDateScale;

// A template with one session opening at time 0 and a second entry that marks the end of the day.
// Fields not set here stay zero from the memset, among them the first entry's End.
std::unique_ptr<korvane::TTimeTemplate> ClockTemplate() {
  auto t = std::make_unique<korvane::TTimeTemplate>();
  std::memset(t.get(), 0, sizeof *t);
  t->Sessions[0].Begin = 0;
  t->Sessions[0].Kind = '3';
  t->Sessions[0].DayFlag = '1';
  t->Sessions[1].Begin = t->Sessions[1].End = marketfeed::kEndOfDay;
  t->Sessions[1].Kind = '5';
  t->Sessions[1].DayFlag = '1';
  t->SessionPointCount = 2;
  // Runs after the session entries are complete, since it works from them. Minutes below relies on
  // the MinuteCount and Minutes table of the expanded template.
  marketfeed::ExpandTemplate(t.get());
  return t;
}

// n minute bars over whole weekdays, oldest first.
std::deque<CltHisQuoteData> Minutes(const korvane::TTimeTemplate& t, std::size_t n) {
  std::deque<CltHisQuoteData> bars;
  // A Monday. The template must hold at least one minute, or the outer loop would add no bar and
  // not come to an end.
  std::uint32_t date = 20200106;
  while (bars.size() < n) {
    // The second condition stops in the middle of a day once n bars exist, so the last day may be
    // partial.
    for (std::uint32_t i = 0; i < t.MinuteCount && bars.size() < n; ++i) {
      CltHisQuoteData b{};
      b.Index = i;
      b.TradeDate = date;
      // A minute that ends at 0 ends at midnight, which belongs to the next calendar day. Without
      // the shift its stamp would be lower than those before it and break the oldest-first order.
      // TradeDate stays on the day the session began.
      b.DateTimeStamp = (t.Minutes[i].End == 0 ? marketfeed::ShiftDate(date, 1) : date) * kDateScale + t.Minutes[i].End;
      // Prices cycle through 100 to 116 and quantities through 1 to 5. The price cycle of 17 does
      // not divide by 5, so successive slices of five bars differ in content.
      b.Close = b.Open = b.High = b.Low = b.Average = 100 + (i % 17);
      b.Qty = 1 + i % 5;
      bars.push_back(b);
    }
    // Moves on at least one day, then past the weekend: from a Friday it takes three steps and
    // lands on Monday.
    do date = marketfeed::ShiftDate(date, 1);
    while (marketfeed::WeekdayOf(date) == 0 || marketfeed::WeekdayOf(date) == 6);
  }
  return bars;
}

std::deque<CltHisQuoteData> Days(std::size_t n) {
  std::deque<CltHisQuoteData> bars;
  std::uint32_t date = 19900102;
  while (bars.size() < n) {
    if (marketfeed::WeekdayOf(date) != 0 && marketfeed::WeekdayOf(date) != 6) {
      CltHisQuoteData b{};
      b.TradeDate = date;
      // The time part is zero, so a day bar's stamp carries its date alone.
      b.DateTimeStamp = date * kDateScale;
      // The size before the push serves as the bar's number: the first bar gets 100, the 31st 130,
      // and the 32nd starts again at 100.
      b.Close = b.Open = b.High = b.Low = b.Average = 100 + bars.size() % 31;
      b.Qty = 10;
      bars.push_back(b);
    }
    date = marketfeed::ShiftDate(date, 1);
  }
  return bars;
}

// The floor for the read benchmarks. The output is allocated before timing, as it is there, so
// only the element copies are measured. With three bars the order read is 2, 1, 0, because i is
// lowered before it is used.
void Copy(benchmark::State& state, const std::deque<CltHisQuoteData>& bars) {
  std::vector<CltHisQuoteData> out(bars.size());
  for (auto _ : state) {
    std::size_t i = bars.size();
    for (CltHisQuoteData& o : out) o = bars[--i];  // newest first, as the reads give them
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bars.size()));
}

void BM_MinuteBarsSlice5(benchmark::State& state) {
  const auto t = ClockTemplate();
  const auto bars = Minutes(*t, 100000);
  // Room for one output bar per source bar, so the capacity does not cut the merged result short.
  std::vector<CltHisQuoteData> out(bars.size());
  for (auto _ : state) {
    const int n = marketfeed::AggregateBars(t.get(), bars, bars.size(), 'M', 5, 0, 0, 0, out.data(),
                                            static_cast<int>(out.size()), "SHFE|F|CU|2309", false, {});
    benchmark::DoNotOptimize(n);
  }
  // Items are the source bars read, not the merged bars written. That keeps the rate comparable
  // with the plain copy, although slices of five give far fewer bars.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bars.size()));
}
BENCHMARK(BM_MinuteBarsSlice5)->Unit(benchmark::kMicrosecond);

void BM_MinuteBarsPlainCopy(benchmark::State& state) {
  // The template is needed only to build the same bars as the slice benchmark reads, and the copy
  // itself does not use it.
  const auto t = ClockTemplate();
  Copy(state, Minutes(*t, 100000));
}
BENCHMARK(BM_MinuteBarsPlainCopy)->Unit(benchmark::kMicrosecond);

void BM_DayBarsCalendarMonth(benchmark::State& state) {
  const auto bars = Days(10000);
  std::vector<CltHisQuoteData> out(bars.size());
  for (auto _ : state) {
    // Day bars are grouped without a session template, hence the null pointer. Slice 30 of kind
    // 'D' is the calendar month read.
    const int n = marketfeed::AggregateBars(nullptr, bars, bars.size(), 'D', 30, 0, 0, 0, out.data(),
                                            static_cast<int>(out.size()), "SHFE|F|CU|2309", true, {});
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bars.size()));
}
BENCHMARK(BM_DayBarsCalendarMonth)->Unit(benchmark::kMicrosecond);

void BM_DayBarsPlainCopy(benchmark::State& state) { Copy(state, Days(10000)); }
BENCHMARK(BM_DayBarsPlainCopy)->Unit(benchmark::kMicrosecond);

// A two-leg spread read of 50,000 bars composed from the legs' bars, beside
// a plain copy of one leg's bars.
void BM_SpreadTwoLegs(benchmark::State& state) {
  const auto t = ClockTemplate();
  const auto minutes = Minutes(*t, 50000);
  // The legs are handed over as plain pointers, so the bars must be contiguous and a deque will
  // not do. Walking it backwards also turns oldest first into newest first.
  std::vector<CltHisQuoteData> a(minutes.rbegin(), minutes.rend()), b = a;  // newest first
  // Lowers only the second leg's close, so the two legs' closes differ by 3: 100 against 97 gives
  // a spread of 3.
  for (auto& bar : b) bar.Close -= 3;
  // The legs hold pointers into a and b, so neither vector may be resized or go away while the
  // legs are in use.
  marketfeed::SpreadLeg legs[2] = {{a.data(), 50000, 1}, {b.data(), 50000, 1}};
  const marketfeed::SpreadFormula formula = [](const double* v) { return v[0] - v[1]; };
  std::vector<CltHisQuoteData> out(50000);
  for (auto _ : state) {
    const int n = marketfeed::ComposeSpreadBars(t.get(), 'M', legs, 2, formula, 0, out.data(), 50000);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 50000));
}
BENCHMARK(BM_SpreadTwoLegs)->Unit(benchmark::kMicrosecond);

void BM_SpreadLegPlainCopy(benchmark::State& state) {
  const auto t = ClockTemplate();
  Copy(state, Minutes(*t, 50000));
}
BENCHMARK(BM_SpreadLegPlainCopy)->Unit(benchmark::kMicrosecond);

// The whole read through the store (its lock and lookup) of the minute bars.
void BM_StoreGetHisQuoteSlice5(benchmark::State& state) {
  // Declared before the store, which is given the bare pointer, so the template is destroyed after
  // it.
  const auto t = ClockTemplate();
  const auto bars = Minutes(*t, 100000);
  marketfeed::THisStore store({}, 100000);
  // Overrides nothing, so the store's notifications fall to the interface's default bodies and
  // cost the benchmark no work of its own.
  struct Spi : korvane::IVHisQuoteSpi {} spi;
  std::int32_t id = 0;
  store.Subscribe("SHFE|F|CU|2309", 'M', 0, 100000, {t.get(), false, 0}, &spi, &id, false);
  // One answer page per 300 bars, newest first, then the end of the page.
  for (std::size_t at = bars.size(); at > 0;) {
    // 100,000 bars make 333 full pages and a last one of 100. All loading happens before the timed
    // loop.
    const std::size_t n = std::min<std::size_t>(300, at);
    // 52 head bytes and then 96 per bar, so a full page is 28,852 bytes. The same 96 is passed to
    // OnBars as the record size and must stay equal to the bytes copied per bar.
    std::vector<std::uint8_t> body(52 + 96 * n, 0);
    body[51] = 'M';
    // Counts back from the end of what is left: the first page carries bars 99,999 down to 99,700.
    for (std::size_t i = 0; i < n; ++i) std::memcpy(body.data() + 52 + 96 * i, &bars[at - 1 - i], 96);
    store.OnBars(id, body.data(), body.size(), 96, static_cast<std::uint16_t>(n));
    at -= n;
  }
  std::uint8_t end[72] = {};
  end[55] = 'M';
  // Sent after the last page and under the same id as the bars, so the store has the whole answer
  // before the first timed read.
  store.OnPageEnd(id, end, sizeof end);
  std::vector<CltHisQuoteData> out(bars.size());
  for (auto _ : state) {
    // No template is passed here. The one given to Subscribe has to serve, which is part of what
    // this case measures beyond the bare AggregateBars call.
    const int n = store.GetHisQuote("SHFE|F|CU|2309", 'M', 5, 0, out.data(), static_cast<int>(out.size()), false);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bars.size()));
}
BENCHMARK(BM_StoreGetHisQuoteSlice5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
