// A page of 150 order rows (kind 0, 959 bytes each) delivered as ClientLink
// delivers it: three answer frames of 50, 50 and 50 rows from OnTableData
// into the data view's incoming page, then moved into the view on the UI
// thread. Beside it, in the same run, a plain memcpy of the same 143,850
// bytes. The "allocated" counter is the records the view's page had to
// allocate after the first page: it must stay 0.
#include <benchmark/benchmark.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "DataView.h"
#include "Globals.h"
#include "TestForms.h"
#include "View.h"

namespace {

constexpr int kRows = 150;
constexpr std::size_t kRowSize = 959;

class BenchView final : public tradeviews::TDataInfo {
 public:
  BenchView() : TDataInfo(0) { SetViewType(9); }
  int GetVisibleRowCount() override { return kRows; }
  int GetTopRow() override { return 0; }
  void UpdateRows(const void*) override { ++refreshed; }
  int refreshed = 0;
};

class FrameRowsOfBench final : public korvane::IDataContainer {
 public:
  int Count() const override { return int(items.size()); }
  const void* At(std::uint32_t index) const override { return items.at(index); }
  void Clear() override { items.clear(); }
  void Add(const void* record) override { items.push_back(record); }
  void Reserve(std::uint32_t n) override { items.reserve(n); }
  std::vector<const void*> items;
};

void BM_PageFromThreeFrames(benchmark::State& state) {
  vorntest::Prepare();
  tradeviews::TDataView& dataView = tradeviews::GetDataView();
  BenchView view;
  dataView.AddView(&view);
  std::vector<std::uint8_t> rows(kRows * kRowSize, 0x5a);
  FrameRowsOfBench frames[3];
  for (int f = 0; f < 3; ++f)
    for (int i = 0; i < 50; ++i) frames[f].items.push_back(rows.data() + (f * 50 + i) * kRowSize);
  tradeviews::TTradeDataSpi& sink = tradeviews::GetDisplaySinks().tradeData;
  // After two pages both buffers exist; any record seen later is a new allocation.
  std::set<const std::uint8_t*> known;
  std::size_t allocated = 0;
  int pages = 0;
  for (auto _ : state) {
    dataView.RequestTable(view.TableName(), false);
    for (auto& frame : frames) sink.OnTableData(view.TableName(), 0, 50, &frame, kRows);
    vorntest::RunUntilIdle();
    state.PauseTiming();
    for (const auto& record : view.Page().records)
      if (known.insert(record.data()).second && pages >= 2) ++allocated;
    ++pages;
    state.ResumeTiming();
  }
  state.counters["allocated"] = double(allocated);
  state.counters["refreshed"] = view.refreshed;
  state.SetBytesProcessed(state.iterations() * kRows * kRowSize);
  dataView.RemoveView(&view);
}
BENCHMARK(BM_PageFromThreeFrames)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfOnePage(benchmark::State& state) {
  std::vector<std::uint8_t> from(kRows * kRowSize, 0x5a), to(kRows * kRowSize);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kRows * kRowSize);
}
BENCHMARK(BM_MemcpyOfOnePage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
