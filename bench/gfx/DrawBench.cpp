// A busy frame of the client: 500 rounded cells and 500 short text runs (a
// quote board's worth) drawn on a 1920 × 1080 image target.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"

namespace {

using namespace platform::gfx;

// The grid in Board::Cell has 20 columns, so 500 cells make 25 rows that end at 25 * 43 = 1075,
// inside the 1080 target height. More than 500 would run off the bottom.
constexpr int kCells = 500;

// Shared fixture. Each benchmark function builds its own before its timed loop, so creating the
// target, format and strings is not measured.
struct Board {
  std::unique_ptr<RenderTarget> target = RenderTarget::CreateImageTarget(1920, 1080, 96, 96, AlphaMode::Ignore);
  TextFormat format{L"Microsoft Yahei", DWRITE_FONT_WEIGHT_NORMAL, FontStyle::Normal, FontStretch::Normal, 12};
  std::vector<std::wstring> texts;
  Board() {
    Startup();
    format.SetTextAlignment(TextAlignment::Trailing);
    format.SetParagraphAlignment(ParagraphAlignment::Center);
    format.SetWordWrapping(WordWrapping::NoWrap);
    // The first number repeats every 12 cells, but the second rises by 7 each time, from 68000 to
    // 71493, so no two strings are equal.
    for (int i = 0; i < kCells; ++i) texts.push_back(L"沪铜" + std::to_wstring(2400 + i % 12) + L" " + std::to_wstring(68000 + i * 7));
  }
  static D2D_RECT_F Cell(int i) {
    const float x = static_cast<float>((i % 20) * 96), y = static_cast<float>((i / 20) * 43);
    // The inset leaves a 92 by 39 box in each 96 by 43 slot. Cell 21 is column 1, row 1, giving
    // {98, 45, 190, 82}.
    return {x + 2, y + 2, x + 94, y + 41};
  }
};

void BM_RoundedRects(benchmark::State& state) {
  Board b;
  SolidBrush fill({0.25f, 0.25f, 0.25f, 1}), frame({0, 0.48f, 0.8f, 1});
  for (auto _ : state) {
    b.target->BeginDraw();
    b.target->Clear({0.1f, 0.1f, 0.1f, 1});
    for (int i = 0; i < kCells; ++i) {
      b.target->FillRoundedRectangle(RoundedRect(Board::Cell(i), 4, 4), fill);
      b.target->DrawRoundedRectangle(RoundedRect(Board::Cell(i), 4, 4), frame, 1);
    }
    benchmark::DoNotOptimize(b.target->EndDraw());
  }
  // One item is a cell, its fill and outline together.
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_RoundedRects)->Unit(benchmark::kMillisecond);

// Text drawn as the panels draw it: DrawText lays out each run on the spot.
void BM_TextRuns(benchmark::State& state) {
  Board b;
  SolidBrush text({0.85f, 0.85f, 0.85f, 1});
  for (auto _ : state) {
    b.target->BeginDraw();
    b.target->Clear({0.1f, 0.1f, 0.1f, 1});
    for (int i = 0; i < kCells; ++i) b.target->DrawText(b.texts[i], b.format, Board::Cell(i), text, kDrawTextClip);
    benchmark::DoNotOptimize(b.target->EndDraw());
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_TextRuns)->Unit(benchmark::kMillisecond);

// The whole frame with cached layouts, as controls keep them between paints.
void BM_FrameWithCachedLayouts(benchmark::State& state) {
  Board b;
  std::vector<std::unique_ptr<TextLayout>> layouts;
  // Layouts are built before timing starts. 92 and 39 repeat the box size from Board::Cell and
  // must change with it.
  for (int i = 0; i < kCells; ++i) layouts.push_back(std::make_unique<TextLayout>(b.texts[i], b.format, 92, 39));
  SolidBrush fill({0.25f, 0.25f, 0.25f, 1}), text({0.85f, 0.85f, 0.85f, 1});
  for (auto _ : state) {
    b.target->BeginDraw();
    b.target->Clear({0.1f, 0.1f, 0.1f, 1});
    for (int i = 0; i < kCells; ++i) {
      D2D_RECT_F r = Board::Cell(i);
      b.target->FillRoundedRectangle(RoundedRect(r, 4, 4), fill);
      b.target->DrawTextLayout({r.left, r.top}, *layouts[i], text, kDrawTextClip);
    }
    benchmark::DoNotOptimize(b.target->EndDraw());
  }
  // Fill and text count separately here, so a frame is 1000 items, against 500 in the other two
  // benchmarks.
  state.SetItemsProcessed(state.iterations() * kCells * 2);
}
BENCHMARK(BM_FrameWithCachedLayouts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
