// The trade-view grid's painting beside its floor, in the same run: a page
// of 40 order rows by 43 columns (1,720 text cells with flags 465, right
// aligned) painted from scratch and after a one-row scroll with the owner's
// refill, and a 26 x 5 quote grid pass through its provider. Each floor
// draws the same rectangles and texts straight on the render target.
#include <benchmark/benchmark.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "GridCtrl.h"
#include "Globals.h"
#include "IconFont.h"
#include "QuoteGrid.h"
#include "TestForms.h"
#include "platform/gfx/Gfx.h"

namespace {

using namespace tradeviews;
namespace gfx = platform::gfx;

constexpr int kPageRows = 40, kPageCols = 43, kColWidth = 60, kPitch = 26;

void PrepareGridBench() {
  vorntest::Prepare();
  if (GetColorTable().Size() == 0) GetColorTable().Fill();
  if (GetIconFont().formats[1] == nullptr) LoadIconFont(GetIconFont(), KORVANE_SOURCE_DIR);
}

std::wstring CellText(int row, int col) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%d.%02d", 60000 + row * 7 + col, (row + col) % 100);
  return text;
}

void FillPage(TGridCtrl& grid, int rows) {
  grid.Updating = true;
  grid.SetRowCount(rows);
  TGridRange range;
  grid.GetVisibleRange(range, false);
  for (int r = range.first; r <= range.last; ++r)
    for (int c = 0; c < grid.ColCount; ++c) {
      TGridCellData cell;
      cell.row = r;
      cell.column = c;
      cell.flags = 465;
      cell.alignment = 2;
      cell.indent = 10;
      cell.backColour = {1, 1, 1, 1};
      cell.textColour = {0.2f, 0.2f, 0.2f, 1};
      const std::wstring text = CellText(r, c);
      std::wcsncpy(cell.text, text.c_str(), 259);
      grid.SetCell(cell);
    }
  grid.Updating = false;
}

struct OrderPage {
  OrderPage() {
    PrepareGridBench();
    grid = std::make_unique<TGridCtrl>(false);
    grid->ColCount = kPageCols;
    grid->FixedRows = 1;
    for (int c = 0; c < kPageCols; ++c) grid->SetColumnWidth(c, kColWidth);
    width = kPageCols * kColWidth + 30;
    height = (kPageRows + 1) * kPitch + 3;
    grid->SetSize(float(width), float(height));
    FillPage(*grid, 400);
    target = gfx::RenderTarget::CreateImageTarget(width, height);
    Paint();  // fonts and glyph caches warm before timing
  }
  void Paint() {
    target->BeginDraw();
    grid->DoMsgDraw(target.get());
    target->EndDraw();
  }
  std::unique_ptr<TGridCtrl> grid;
  std::unique_ptr<gfx::RenderTarget> target;
  int width = 0, height = 0;
};

// The floor: every visible cell's background and right-aligned text, and a
// line under each row, drawn straight.
void PaintFloor(gfx::RenderTarget& target, gfx::TextFormat& format, int rows, int cols, int colWidth,
                const std::vector<std::wstring>& texts) {
  target.BeginDraw();
  gfx::SolidBrush back({1, 1, 1, 1}), ink({0.2f, 0.2f, 0.2f, 1}), line({0.86f, 0.86f, 0.86f, 1});
  format.SetTextAlignment(gfx::TextAlignment::Trailing);
  format.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  format.SetWordWrapping(gfx::WordWrapping::NoWrap);
  target.FillRectangle({0, 0, float(cols * colWidth), float((rows + 1) * kPitch)}, back);
  for (int r = 0; r < rows; ++r) {
    const float top = 1.5f + float((r + 1) * kPitch);
    for (int c = 0; c < cols; ++c) {
      const D2D_RECT_F cell{1.5f + float(c * colWidth), top, 1.5f + float((c + 1) * colWidth - 1), top + 25};
      target.FillRectangle(cell, back);
      target.DrawText(texts[std::size_t(r * cols + c)], format, {cell.left, cell.top, cell.right - 10, cell.bottom},
                      ink);
    }
    target.DrawLine({1.5f, top + 25}, {float(cols * colWidth), top + 25}, line);
  }
  target.EndDraw();
}

std::vector<std::wstring> FloorTexts(int rows, int cols) {
  std::vector<std::wstring> texts;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) texts.push_back(CellText(r + 1, c));
  return texts;
}

void BM_OrderPagePaint(benchmark::State& state) {
  OrderPage page;
  for (auto _ : state) page.Paint();
  state.counters["cells"] = double(kPageRows * kPageCols);
}
BENCHMARK(BM_OrderPagePaint)->Unit(benchmark::kMillisecond);

void BM_OrderPageScrollRefillPaint(benchmark::State& state) {
  OrderPage page;
  bool down = true;
  for (auto _ : state) {
    page.grid->DoMsgMouseWheel(0, down ? -120 : 120);
    down = !down;
    FillPage(*page.grid, 400);
    page.Paint();
  }
}
BENCHMARK(BM_OrderPageScrollRefillPaint)->Unit(benchmark::kMillisecond);

void BM_OrderPageFloor(benchmark::State& state) {
  PrepareGridBench();
  auto target = gfx::RenderTarget::CreateImageTarget(kPageCols * kColWidth + 30, (kPageRows + 1) * kPitch + 3);
  gfx::TextFormat format(*GetIconFont().formats[1]);
  const std::vector<std::wstring> texts = FloorTexts(kPageRows, kPageCols);
  PaintFloor(*target, format, kPageRows, kPageCols, kColWidth, texts);
  for (auto _ : state) PaintFloor(*target, format, kPageRows, kPageCols, kColWidth, texts);
}
BENCHMARK(BM_OrderPageFloor)->Unit(benchmark::kMillisecond);

void BM_QuoteGridPass(benchmark::State& state) {
  PrepareGridBench();
  TQuoteGrid grid;
  grid.ColCount = 5;
  grid.FixedRows = 1;
  for (int c = 0; c < 5; ++c) grid.SetColumnWidth(c, 80);
  const int width = 5 * 80 + 30, height = 27 * kPitch + 3;
  grid.SetSize(float(width), float(height));
  grid.SetRowCount(27);
  int provided = 0;
  grid.ProviderUser = &provided;
  grid.CellProvider = [](void* user, TQuoteGrid*, TGridCellData* record) {
    ++*static_cast<int*>(user);
    record->flags = 465;
    record->alignment = 2;
    record->indent = 10;
    record->backColour = {1, 1, 1, 1};
    record->textColour = {0.2f, 0.2f, 0.2f, 1};
    std::swprintf(record->text, 260, L"%d.%02d", 60000 + record->row * 7 + record->column,
                  (record->row + record->column) % 100);
  };
  auto target = gfx::RenderTarget::CreateImageTarget(width, height);
  for (auto _ : state) {
    target->BeginDraw();
    grid.DoMsgDraw(target.get());
    target->EndDraw();
  }
  state.counters["cells/pass"] = double(provided) / double(state.iterations());
}
BENCHMARK(BM_QuoteGridPass)->Unit(benchmark::kMicrosecond);

void BM_QuoteGridFloor(benchmark::State& state) {
  PrepareGridBench();
  auto target = gfx::RenderTarget::CreateImageTarget(5 * 80 + 30, 27 * kPitch + 3);
  gfx::TextFormat format(*GetIconFont().formats[1]);
  const std::vector<std::wstring> texts = FloorTexts(26, 5);
  for (auto _ : state) PaintFloor(*target, format, 26, 5, 80, texts);
}
BENCHMARK(BM_QuoteGridFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
