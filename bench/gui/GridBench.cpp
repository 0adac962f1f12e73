// The grid as every quote view uses it: 2,000 rows x 30 columns filling a
// 1920x1080 off-screen target, the owner's table changing 200 cells every
// 50 ms tick. Measured: repainting the visible page, applying one tick's
// changes, a whole tick (changes, then the repaint) with and without cell
// texts, and a paint that moves the page. The budget of a tick is 50 ms;
// a quote board repaints several grids in it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <random>
#include <vector>

#include "korvane/vorn/VCGridCtrl.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace {

constexpr unsigned kRows = 2000, kCols = 30, kChanges = 200;

// The owner's quote table: fixed-size text per cell and the colour of its
// last move, as a quote page keeps them.
class QuoteTable : public VCCallback {
 public:
  struct Cell {
    wchar_t text[16];
    uint32_t len;
    D3DCOLORVALUE color;
  };
  QuoteTable() : cells_(kRows * kCols), rng_(7) {
    for (unsigned r = 0; r < kRows; ++r)
      for (unsigned c = 0; c < kCols; ++c) Set(r, c, 3800.0 + r * 0.2 + c, 0);
  }
  void Set(unsigned r, unsigned c, double price, int move) {
    Cell& cell = cells_[r * kCols + c];
    int n = std::swprintf(cell.text, 16, L"%.2f", price);
    cell.len = n > 0 ? static_cast<uint32_t>(n) : 0;
    cell.color = move > 0 ? D3DCOLORVALUE{0.9f, 0.2f, 0.2f, 1} : move < 0 ? D3DCOLORVALUE{0.2f, 0.8f, 0.3f, 1}
                                                                            : D3DCOLORVALUE{0, 0, 0, 0};
  }
  // One tick: 200 cells anywhere in the table get a new price.
  void Tick() {
    std::uniform_int_distribution<unsigned> row(0, kRows - 1), col(0, kCols - 1);
    std::uniform_int_distribution<int> step(-3, 3);
    for (unsigned i = 0; i < kChanges; ++i) {
      int s = step(rng_);
      Set(row(rng_), col(rng_), 3800.0 + s * 0.2 + i, s);
    }
  }
  bool textOn = true;  // off: fills and lines only, to see what the text costs
  void GetCell(void*, unsigned row, unsigned col, int, VC_GRID_CELL_DATA& d) {
    if (!textOn || row >= kRows || col >= kCols) return;
    const Cell& cell = cells_[row * kCols + col];
    d.text = cell.text;
    d.textLen = cell.len;
    d.textColor = cell.color;
  }

 private:
  std::vector<Cell> cells_;
  std::mt19937 rng_;
};

struct Fixture {
  Fixture() {
    target = gfx::RenderTarget::CreateImageTarget(1920, 1080);
    grid = std::make_unique<VCGridCtrl>();
    grid->SetSize(1920, 1080);
    for (unsigned c = 0; c < kCols; ++c) {
      VC_COLUMN_INFO info{};
      info.id = static_cast<int>(c);
      info.width = 72;
      info.cellAlign = VC_H_ALIGN_RIGHT;
      info.headAlign = VC_H_ALIGN_CENTER;
      wchar_t title[16];
      std::swprintf(title, 16, L"Col %u", c);
      grid->InsertColumn(c, title, info);
    }
    grid->SetFixColCount(2);
    grid->SetRowCount(kRows);
    grid->SetLineColor({0.25f, 0.25f, 0.25f, 1});
    grid->ShowScroll(1);
    grid->ShowScroll(0);
    grid->SetOnGetCellData(&table, static_cast<VCOnGetCellData>(&QuoteTable::GetCell));
    grid->SelectCell(5, 0);
  }
  void Paint() {
    target->BeginDraw();
    grid->DoMsgDraw(target.get());
    target->EndDraw();
  }
  QuoteTable table;
  std::unique_ptr<gfx::RenderTarget> target;
  std::unique_ptr<VCGridCtrl> grid;
};

Fixture& Shared() {
  static Fixture* f = new Fixture();
  return *f;
}

void BM_GridRedrawVisiblePage(benchmark::State& state) {
  Fixture& f = Shared();
  f.grid->SetScrollPos(1, static_cast<unsigned>(state.range(0)), 0);
  f.Paint();
  for (auto _ : state) f.Paint();
  state.counters["cells"] = 44 * 27;  // about 44 rows x 27 columns on view
}
BENCHMARK(BM_GridRedrawVisiblePage)->Arg(0)->Arg(24000)->Unit(benchmark::kMillisecond);

void BM_GridRedrawWithoutText(benchmark::State& state) {
  Fixture& f = Shared();
  f.table.textOn = false;
  f.Paint();
  for (auto _ : state) f.Paint();
  f.table.textOn = true;
}
BENCHMARK(BM_GridRedrawWithoutText)->Unit(benchmark::kMillisecond);

void BM_GridApplyChanges(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    f.table.Tick();
    f.grid->VLCtrl::RedrawLater();
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_GridApplyChanges)->Unit(benchmark::kMicrosecond);

void BM_GridTick(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    f.table.Tick();
    f.Paint();
  }
}
BENCHMARK(BM_GridTick)->Unit(benchmark::kMillisecond);

// The same tick with the owner giving no texts: the difference to
// BM_GridTick is what the cell texts cost.
void BM_GridTickWithoutText(benchmark::State& state) {
  Fixture& f = Shared();
  f.table.textOn = false;
  f.Paint();
  for (auto _ : state) {
    f.table.Tick();
    f.Paint();
  }
  f.table.textOn = true;
}
BENCHMARK(BM_GridTickWithoutText)->Unit(benchmark::kMillisecond);

// A paint after which nothing of the last one can be kept: the page moves by
// a row each time, so every visible cell is drawn (texts laid out again only
// for the row coming into view).
void BM_GridScrollByARow(benchmark::State& state) {
  Fixture& f = Shared();
  unsigned row = 100;
  for (auto _ : state) {
    f.grid->SetScrollPos(1, row * 24 % 24000, 0);
    ++row;
    f.Paint();
  }
}
BENCHMARK(BM_GridScrollByARow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
