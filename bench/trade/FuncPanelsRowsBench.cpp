// The contract selection dialog's list beside a bare VCListCtrl with the
// same texts: 20,000 contract rows added, then the visible page painted,
// in the same run. Median and p95 over the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "Panels.h"
#include "SelContract.h"
#include "korvane/vorn/VCListCtrl.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace {

constexpr int kRows = 20000;

// Built once, on first use, and shared by both benchmarks. The month part cycles through 12 values
// while the row number keeps every text distinct: row 13 reads "cu2602 Copper 13".
const std::vector<std::wstring>& Texts() {
  static const std::vector<std::wstring> texts = [] {
    std::vector<std::wstring> t;
    for (int i = 0; i < kRows; ++i) {
      wchar_t buf[64];
      std::swprintf(buf, 64, L"cu%04d Copper %d", 2601 + i % 12, i);
      t.emplace_back(buf);
    }
    return t;
  }();
  return texts;
}

gfx::RenderTarget& Target() {
  static auto target = gfx::RenderTarget::CreateImageTarget(240, 360);
  return *target;
}

void BM_SelContractRowsAddAndPaint(benchmark::State& state) {
  // The final 0 keeps a driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Closing the process's last form ends the process: one stays.
  static VLForm* keep = new VLForm(nullptr);
  (void)keep;
  // Fetched before the loop, so formatting the texts is never timed.
  const auto& texts = Texts();
  for (auto _ : state) {
    auto* dlg = new funcpanels::SelContractDlg(nullptr);
    // Ids start at 1: row 0 gets 1, the last row 20000.
    for (int i = 0; i < kRows; ++i) dlg->AddListItem(texts[size_t(i)].c_str(), std::uint64_t(i + 1), "cu");
    Target().BeginDraw();
    dlg->List()->Paint(&Target());
    Target().EndDraw();
    // Building the dialog is timed, destroying it with its rows is not.
    state.PauseTiming();
    delete dlg;
    state.ResumeTiming();
  }
}

void BM_BareListCtrlAddAndPaint(benchmark::State& state) {
  const auto& texts = Texts();
  for (auto _ : state) {
    auto list = std::make_unique<VCListCtrl>();
    // Fits inside the 240 by 360 target; at 22 a row, 350 has room for 15 whole rows.
    list->SetSize(230, 350);
    list->SetRowHeight(22);
    for (int i = 0; i < kRows; ++i) list->InsertString(unsigned(i), texts[size_t(i)].c_str(), nullptr);
    Target().BeginDraw();
    list->DoMsgDraw(&Target());
    Target().EndDraw();
    // Teardown stays untimed here too, so the two results compare like with like.
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}

// Sorts a copy and picks by rank. With 15 repetitions the index is size_t(14.25) = 14, the last,
// so this p95 is the slowest repetition.
double P95(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s.empty() ? 0 : s[std::min(s.size() - 1, size_t(0.95 * double(s.size())))];
}

}  // namespace

BENCHMARK(BM_SelContractRowsAddAndPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ComputeStatistics("p95", P95)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareListCtrlAddAndPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ComputeStatistics("p95", P95)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
