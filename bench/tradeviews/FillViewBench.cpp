// The fill view's refill beside its floor, in the same run: a page of 50 fill
// rows by 21 columns through the view's UpdateRows (FillRows, the cell texts
// and colours of every column) and the grid's paint, beside the same 1,050
// cells handed to the grid ready-made and painted.
#include <benchmark/benchmark.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "GridCtrl.h"
#include "Globals.h"
#include "IconFont.h"
#include "MatchInfo.h"
#include "TestForms.h"
#include "korvane/PipeRecords.h"
#include "platform/gfx/Gfx.h"

namespace {

using namespace tradeviews;
namespace gfx = platform::gfx;

constexpr int kFillRows = 50, kFillCols = 21;

void PrepareFillBench() {
  vorntest::Prepare();
  if (GetColorTable().Size() == 0) GetColorTable().Fill();
  if (GetIconFont().formats[1] == nullptr) LoadIconFont(GetIconFont(), KORVANE_SOURCE_DIR);
}

std::vector<std::uint8_t> FillRow(int i) {
  korvane::TMatchData m{};
  std::snprintf(m.MatchNo, sizeof m.MatchNo, "F%06d", i);
  std::strcpy(m.UserNo, "10001");
  std::strcpy(m.ContractNo, i % 2 ? "SHFE|F|CU|2309" : "DCE|F|M|2309");
  std::snprintf(m.OrderNo, sizeof m.OrderNo, "O%06d", i);
  std::strcpy(m.MatchDateTime2, "2023-06-01 09:31:07");
  std::strcpy(m.CurrencyNo, "CNY");
  m.Direct = i % 3 ? 'B' : 'S';
  m.Offset = i % 2 ? 'O' : 'C';
  m.MatchPrice = 68000 + i * 10;
  m.MatchQty = 1 + i % 7;
  m.MatchFee = 3.4 + i;
  m.Premium = 0;
  m.MatchValue2 = i % 2 ? 125.5 * i : -40.0 * i;
  m.MatchValue3 = -m.MatchValue2;
  m.OrderPrice = m.MatchPrice;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&m);
  return std::vector<std::uint8_t>(bytes, bytes + sizeof m);
}

struct FillViewPage {
  FillViewPage() {
    PrepareFillBench();
    view = std::make_unique<TMatchInfo>(L"DetailInfo", false, 0);
    TViewPage& page = view->Page();
    page.first = 0;
    page.count = kFillRows;
    page.total = kFillRows;
    page.rowSize = sizeof(korvane::TMatchData);
    for (int i = 0; i < kFillRows; ++i) page.records.push_back(FillRow(i));
    int width = 30;
    for (int c = 0; c < kFillCols; ++c) width += view->Grid()->GetColumnWidth(c);
    const int height = (kFillRows + 1) * view->Grid()->RowHeight + 30;
    view->Grid()->SetSize(float(width), float(height));
    target = gfx::RenderTarget::CreateImageTarget(width, height);
    view->UpdateRows(nullptr);
    Paint();  // fonts and glyph caches warm before timing
  }
  void Paint() {
    target->BeginDraw();
    view->Grid()->DoMsgDraw(target.get());
    target->EndDraw();
  }
  std::unique_ptr<TMatchInfo> view;
  std::unique_ptr<gfx::RenderTarget> target;
};

void BM_FillViewRefillPaint(benchmark::State& state) {
  FillViewPage page;
  for (auto _ : state) {
    page.view->UpdateRows(nullptr);
    page.Paint();
  }
  state.counters["cells"] = double(kFillRows * kFillCols);
}
BENCHMARK(BM_FillViewRefillPaint)->Unit(benchmark::kMillisecond);

// The floor: the cells the view made, copied once, handed to the same grid
// again and painted.
void BM_FillViewGridFloor(benchmark::State& state) {
  FillViewPage page;
  TGridCtrl& grid = *page.view->Grid();
  std::vector<TGridCellData> cells;
  for (int r = 1; r <= kFillRows; ++r)
    for (int c = 0; c < kFillCols; ++c)
      if (const TGridCellData* cell = grid.FindCell({r, c})) cells.push_back(*cell);
  for (auto _ : state) {
    grid.Updating = true;
    grid.SetRowCount(kFillRows + 1);
    for (const TGridCellData& cell : cells) grid.SetCell(cell);
    grid.Updating = false;
    page.Paint();
  }
  state.counters["cells"] = double(cells.size());
}
BENCHMARK(BM_FillViewGridFloor)->Unit(benchmark::kMillisecond);

}  // namespace
