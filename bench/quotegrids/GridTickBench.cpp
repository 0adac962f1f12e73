// The quote grid's tick: a 64 x 64 page on an image target; a tick is one
// 64 KB push with 200 changed cells (the reader's copy) followed by the
// paint, which redraws only those cells. Ticks alternate between two pages
// whose changed cells hold other prices: a cell marked changed but with
// the bytes it was last drawn with is not drawn again, and after the first
// ticks the texts come from the grid's cache of text layouts
// (BM_TickNewTexts brings new texts every tick). Beside it, in the same run: the
// floor (the same 200 rectangles filled and texts drawn with the painter,
// nothing else), the full repaint against 4,096 fills and texts, and the
// reader's copy against a bare 64 KB memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "D2dPainter.h"
#include "FakeClientLink.h"
#include "GridControl.h"
#include "GridSkin.h"
#include "MsgRelay.h"
#include "QuoteSkin.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace gfx = platform::gfx;
using quoteboard::GridControl;

constexpr int kSide = 64;
constexpr int kChanged = 200;
constexpr float kCellWidth = 70;

class BenchGrid final : public GridControl {
 public:
  BenchGrid() : GridControl('G', nullptr) {}
  void Paint(gfx::RenderTarget* target, bool full) { OnDraw(target, full ? 1 : 0); }
  int CellsDrawn() const { return paintedCells_; }
};

struct Setup {
  fakes::FakeClientLink link;
  quoteboard::PlateInfo plate;
  BenchGrid* grid = nullptr;
  std::unique_ptr<gfx::RenderTarget> target;
  std::vector<korvane::TGridCell> quiet, tick, tock;

  Setup() {
    quoteboard::Context().clientLink = link.Api();
    quoteboard::QuoteSkinConfig::Instance().Init();
    auto& skin = quoteboard::QuoteSkinConfig::Instance();
    skin.light().SizeSetting = skin.dark().SizeSetting = 20;
    skin.ApplyActive();
    link.AddCommodity("SHFE|F|CU", "CU", 2);
    for (int i = 0; i < kSide; ++i) {
      quoteboard::PlateRow row{};
      row.Contract = link.AddContract("SHFE|F|CU|" + std::to_string(2000 + i));
      row.Index = i;
      plate.Rows.push_back(row);
    }
    for (int c = 0; c < kSide; ++c) {
      korvane::PlateColumn column{};
      column.FieldId = static_cast<std::uint8_t>(c < 40 ? c + 3 : c % 10 + 3);
      column.Width = static_cast<std::uint16_t>(kCellWidth);
      column.Flag = 2;
      column.Visible = 1;
      plate.Columns[plate.ColumnCount++] = column;
    }
    grid = new BenchGrid();
    // Wide and tall enough for every row and column of the page.
    quoteboard::SetCtrlSize(grid, 15 + kSide * kCellWidth + 20, 28 + 8 + kSide * 20);
    grid->SetPlate(&plate, false);
    float w = 0, h = 0;
    grid->GetSize(w, h);
    target = gfx::RenderTarget::CreateImageTarget(static_cast<int>(w), static_cast<int>(h));
    const auto columns = grid->PageColumns();
    quiet.resize(kSide * kSide);
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        korvane::TGridCell& cell = quiet[r * kSide + c];
        cell.Bytes[korvane::kGridCellValueKind] = 1;
        const double v = 61000 + r * 10 + c;
        std::memcpy(cell.Bytes + korvane::kGridCellValue, &v, 8);
        cell.Bytes[korvane::kGridCellDirection] = '0';
        const std::uint32_t tag = static_cast<std::uint32_t>(r);
        std::memcpy(cell.Bytes + korvane::kGridCellRowTag, &tag, 4);
        cell.Bytes[korvane::kGridCellFieldId] = columns[c].FieldId;
      }
    tick = quiet;
    for (int k = 0; k < kChanged; ++k) tick[(k * 37) % (kSide * kSide)].Bytes[korvane::kGridCellChanged] = 1;
    tock = tick;
    for (int k = 0; k < kChanged; ++k) {
      korvane::TGridCell& cell = tock[(k * 37) % (kSide * kSide)];
      double v;
      std::memcpy(&v, cell.Bytes + korvane::kGridCellValue, 8);
      v += 1;
      std::memcpy(cell.Bytes + korvane::kGridCellValue, &v, 8);
    }
    Push(quiet);
    Paint(true);
  }
  void Push(const std::vector<korvane::TGridCell>& cells) {
    grid->OnGridCells(grid->pageKey().c_str(), cells.data(), static_cast<std::uint32_t>(cells.size()), false);
  }
  void Paint(bool full) {
    target->BeginDraw();
    grid->Paint(target.get(), full);
    target->EndDraw();
  }
  // The painter alone: n cell rectangles filled and their texts drawn.
  void Floor(int n) {
    const quoteboard::GridFonts fonts = quoteboard::CurrentGridFonts();
    target->BeginDraw();
    quoteboard::D2dPainter painter(target.get());
    for (int k = 0; k < n; ++k) {
      const int at = n == kChanged ? (k * 37) % (kSide * kSide) : k;
      const float x = 15 + (at % kSide) * kCellWidth, y = 28 + (at / kSide) * 20.0f;
      painter.FillRect({x + 1, y + 1, x + kCellWidth - 1, y + 19}, 0x202020);
      painter.DrawText(L"61234.00", fonts.number, {x + 8, y, x + kCellWidth - 8, y + 20}, 2 | 4, 0xDCDC0A, false,
                       false, 13);
    }
    target->EndDraw();
  }
};

Setup& Shared() {
  static Setup* setup = new Setup();
  return *setup;
}

void BM_Tick(benchmark::State& state) {
  Setup& s = Shared();
  bool odd = false;
  double drawn = 0;
  for (auto _ : state) {
    s.Push((odd = !odd) ? s.tick : s.tock);
    s.Paint(false);
    drawn += s.grid->CellsDrawn();
  }
  state.counters["cells_drawn"] = drawn / std::max<double>(1, double(state.iterations()));
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

// BM_Tick's two pages hold 400 prices, which after the first ticks the
// grid draws from its cache of text layouts. Here every tick brings 200
// prices no tick drew before: each text laid out and shaped anew.
void BM_TickNewTexts(benchmark::State& state) {
  Setup& s = Shared();
  std::vector<korvane::TGridCell> page = s.tick;
  double drawn = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    // Prices of the same length as BM_Tick's, none of the last thousands of ticks'.
    const double shift = double((++n * 7919) % 30000);
    for (int k = 0; k < kChanged; ++k) {
      korvane::TGridCell& cell = page[(k * 37) % (kSide * kSide)];
      double v;
      std::memcpy(&v, s.tick[(k * 37) % (kSide * kSide)].Bytes + korvane::kGridCellValue, 8);
      v += shift;
      std::memcpy(cell.Bytes + korvane::kGridCellValue, &v, 8);
    }
    s.Push(page);
    s.Paint(false);
    drawn += s.grid->CellsDrawn();
  }
  state.counters["cells_drawn"] = drawn / std::max<double>(1, double(state.iterations()));
}
BENCHMARK(BM_TickNewTexts)->Unit(benchmark::kMicrosecond);

void BM_TickFloor(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) s.Floor(kChanged);
}
BENCHMARK(BM_TickFloor)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) {
    s.Push(s.quiet);
    s.Paint(true);
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_FullFloor(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) s.Floor(kSide * kSide);
}
BENCHMARK(BM_FullFloor)->Unit(benchmark::kMicrosecond);

void BM_ReaderCopy(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) s.Push(s.tick);
}
BENCHMARK(BM_ReaderCopy);

void BM_BareMemcpy64K(benchmark::State& state) {
  Setup& s = Shared();
  std::vector<korvane::TGridCell> to(kSide * kSide);
  for (auto _ : state) {
    std::memcpy(to.data(), s.tick.data(), to.size() * sizeof(korvane::TGridCell));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareMemcpy64K);

}  // namespace

BENCHMARK_MAIN();
