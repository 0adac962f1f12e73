// The tick statistics dialog's SetTicks of 100,000 rows from a reader
// thread until the UI thread has taken them and painted the table, beside a
// bare copy of the same bytes handed from a thread under a lock, in the same
// run. Median and p95 over the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "TickStatistics.h"
#include "Utf16Field.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace {

constexpr int kRows = 100000;

const std::vector<korvane::TickStatRow>& Rows() {
  static const std::vector<korvane::TickStatRow> rows = [] {
    std::vector<korvane::TickStatRow> v(kRows);
    for (int i = 0; i < kRows; ++i) {
      korvane::TickStatRow& r = v[size_t(i)];
      const std::uint64_t ms = 9ull * 3600000 + std::uint64_t(i) * 100;
      r.Time = 20240301ull * 1000000000ull + ms / 3600000 * 10000000 + ms / 60000 % 60 * 100000 + ms % 60000;
      funcpanels::WriteUtf16(r.Price, 21, std::to_wstring(68000 + i % 13 * 10));
      funcpanels::WriteUtf16(r.Volume, 21, std::to_wstring(1 + i % 9));
      funcpanels::WriteUtf16(r.OpenInterestChange, 21, std::to_wstring(i % 5 - 2));
      r.Kind = std::uint8_t('0' + i % 9);
      r.PriceDirection = r.VolumeDirection = std::uint8_t('0' + i % 2);
    }
    return v;
  }();
  return rows;
}

gfx::RenderTarget& Target() {
  static auto target = gfx::RenderTarget::CreateImageTarget(620, 420);
  return *target;
}

// Ends the UI loop when its message comes, after every message posted
// before it.
class Waker : public VLForm {
 public:
  Waker() : VLForm(nullptr) {}
  char OnCloseQuery() override { return 0; }

 protected:
  void OnUserMsg(unsigned int, uint64_t, uint64_t) override { VL_QuitLoop(); }
};

void BM_SetTicksOnReaderThreadUntilPainted(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  static Waker* waker = new Waker();  // lives for the process, like the dialog
  funcpanels::TickStatistics& dialog = *funcpanels::TickStatistics::Instance().Open(nullptr);
  dialog.SetFuturesFlag(1);
  dialog.Show();
  const auto& rows = Rows();
  for (auto _ : state) {
    std::thread reader([&] {
      dialog.SetTicks(rows.data(), kRows, 1);
      waker->PostUserMsg(0x6000, 0, 0);
    });
    VL_MsgLoop();  // takes the rows, then the waker ends it
    reader.join();
    if (dialog.Shown().size() != size_t(kRows)) state.SkipWithError("rows not taken");
    Target().BeginDraw();
    dialog.Form()->Table()->Paint(&Target());
    Target().EndDraw();
  }
}

void BM_BareCopyFromThread(benchmark::State& state) {
  const auto& rows = Rows();
  std::mutex lock;
  std::vector<korvane::TickStatRow> copy;
  for (auto _ : state) {
    std::thread reader([&] {
      std::lock_guard<std::mutex> guard(lock);
      copy.assign(rows.begin(), rows.end());
    });
    reader.join();
    std::lock_guard<std::mutex> guard(lock);
    benchmark::DoNotOptimize(copy.data());
  }
}

double P95(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s.empty() ? 0 : s[std::min(s.size() - 1, size_t(0.95 * double(s.size())))];
}

}  // namespace

BENCHMARK(BM_SetTicksOnReaderThreadUntilPainted)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ComputeStatistics("p95", P95)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareCopyFromThread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ComputeStatistics("p95", P95)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
