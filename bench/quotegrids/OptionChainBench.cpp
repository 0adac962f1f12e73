// The option chain grid repaints everything at each paint: 20 strikes with
// 12 columns a side on an image target, one push of both halves (the
// reader's copies) and a paint. Beside it the floor: the same 480 cell
// fills and texts and the 20 strike texts drawn with the painter alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "D2dPainter.h"
#include "FakeClientLink.h"
#include "GridSkin.h"
#include "OptionGridControl.h"
#include "QuoteSkin.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace gfx = platform::gfx;

constexpr int kStrikes = 20;
constexpr int kColumnsASide = 12;
constexpr float kChainCellWidth = 70;

class BenchChain final : public quoteboard::OptionGridControl {
 public:
  BenchChain() : OptionGridControl(false, nullptr) {}
  // The 1 asks for a full paint, as BenchGrid's `full ? 1 : 0` does, so no run depends on what the
  // last one left on the target.
  void Paint(gfx::RenderTarget* target) { OnDraw(target, 1); }
};

struct ChainSetup {
  fakes::FakeClientLink link;
  quoteboard::PlateInfo plate;
  BenchChain* grid = nullptr;
  std::unique_ptr<gfx::RenderTarget> target;
  std::vector<korvane::TGridCell> calls, puts;

  ChainSetup() {
    quoteboard::Context().clientLink = link.Api();
    quoteboard::QuoteSkinConfig::Instance().Init();
    auto& skin = quoteboard::QuoteSkinConfig::Instance();
    // Both skins get size 20 before ApplyActive, so the row height does not depend on which skin
    // is active. Floor's row step of 20 is written to match.
    skin.light().SizeSetting = skin.dark().SizeSetting = 20;
    skin.ApplyActive();
    link.AddExchange("ZCE", "ZCE");
    link.SetCommodityTerms("ZCE|F|SR", 0, 1, 1, 10);
    link.SetCommodityTerms("ZCE|O|SR", 1, 0.5, 1, 10);
    link.AddSeries("ZCE|O|SR|2501", "ZCE|O|SR");
    link.SetSeriesTerms("ZCE|O|SR|2501", "ZCE|F|SR|2501", 30);
    for (int i = 0; i < kStrikes; ++i) {
      // Strikes run from 5000 to 6900. The same text ends both contract codes, so i = 3 gives 5300
      // with a call ending in C5300 and a put ending in P5300.
      const std::string strike = std::to_string(5000 + 100 * i);
      link.AddStrike("ZCE|O|SR|2501", 5000 + 100 * i, strike, "ZCE|O|SR|2501C" + strike, "ZCE|O|SR|2501P" + strike);
    }
    plate.IsOption = true;
    for (int c = 0; c < kColumnsASide; ++c) {
      korvane::PlateColumn column{};
      column.FieldId = static_cast<std::uint8_t>(c + 3);
      column.Width = static_cast<std::uint16_t>(kChainCellWidth);
      column.Flag = 2;
      column.Visible = 1;
      plate.Columns[plate.ColumnCount++] = column;
    }
    grid = new BenchChain();
    // Twelve columns a side fit: half of (width - strike column - 8) is 800.
    quoteboard::SetCtrlSize(grid, 2 * 800 + 158, 68 + 28 + kStrikes * 20);
    grid->SetPlate(&plate, false);
    float w = 0, h = 0;
    grid->GetSize(w, h);
    target = gfx::RenderTarget::CreateImageTarget(static_cast<int>(w), static_cast<int>(h));
    const auto columns = grid->PageColumns();
    // A half is pushed as a whole 64 x 64 page although only 20 rows are filled. The row stride is
    // therefore 64, not the column count: row 2, column 3 is cell 131.
    calls.resize(64 * 64);
    for (int r = 0; r < kStrikes; ++r)
      for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        korvane::TGridCell& cell = calls[r * 64 + c];
        cell.Bytes[korvane::kGridCellValueKind] = 1;
        // Neighbouring cells get different prices, so their texts differ: row 3, column 2 holds
        // 125.5.
        const double v = 120.5 + r + c;
        // The cell is a plain byte array, so the double is copied in at its offset rather than
        // stored through a cast pointer, which could be misaligned.
        std::memcpy(cell.Bytes + korvane::kGridCellValue, &v, 8);
        cell.Bytes[korvane::kGridCellDirection] = '0';
        const std::uint32_t tag = static_cast<std::uint32_t>(r);
        std::memcpy(cell.Bytes + korvane::kGridCellRowTag, &tag, 4);
        cell.Bytes[korvane::kGridCellFieldId] = columns[c].FieldId;
      }
    puts = calls;
  }
  // Both halves go in under the same page key before the paint, so one iteration covers two
  // 4,096-cell copies and one full draw.
  void PushAndPaint() {
    const char* key = grid->pageKey().c_str();
    grid->OnGridCells(key, calls.data(), static_cast<std::uint32_t>(calls.size()), false);
    grid->OnOptionCells(key, puts.data(), static_cast<std::uint32_t>(puts.size()), false);
    target->BeginDraw();
    grid->Paint(target.get());
    target->EndDraw();
  }
  // Uses fixed texts and no grid data, so the gap to PushAndPaint is what the grid adds. The fonts
  // are fetched on every run and count towards the floor.
  void Floor() {
    const quoteboard::GridFonts fonts = quoteboard::CurrentGridFonts();
    target->BeginDraw();
    quoteboard::D2dPainter painter(target.get());
    for (int r = 0; r < kStrikes; ++r) {
      // 96 is the 68 + 28 above the rows in the control's height, so the last row spans 476 to
      // 496, the bottom edge.
      const float y = 96 + r * 20.0f;
      for (int side = 0; side < 2; ++side)
        for (int c = 0; c < kColumnsASide; ++c) {
          // Calls run leftwards from 800 and puts rightwards from 950, leaving 150 between them
          // for the strike. Column 0 starts at 730 on the call side and 950 on the put side;
          // column 1 at 660 and 1020.
          const float x = side == 0 ? 800 - (c + 1) * kChainCellWidth : 950 + c * kChainCellWidth;
          painter.FillRect({x, y, x + kChainCellWidth, y + 20}, 0x4F1A1B);
          painter.DrawText(L"132.5", fonts.number, {x + 8, y, x + kChainCellWidth - 8, y + 20}, 2 | 4, 0xDCDC0A,
                           false, false, 13);
        }
      painter.DrawText(L"6500", fonts.number, {800, y, 950, y + 20}, 1 | 4, 0xDCDCDC);
    }
    target->EndDraw();
  }
};

// Built on the first call and shared by both benchmarks, which call it before their loops so setup
// is not timed. It is never deleted, so the link and plate handed out by address outlive every use
// of the grid.
ChainSetup& Chain() {
  static ChainSetup* setup = new ChainSetup();
  return *setup;
}

void BM_OptionChainPushAndPaint(benchmark::State& state) {
  ChainSetup& s = Chain();
  for (auto _ : state) s.PushAndPaint();
}
BENCHMARK(BM_OptionChainPushAndPaint)->Unit(benchmark::kMicrosecond);

void BM_OptionChainFloor(benchmark::State& state) {
  ChainSetup& s = Chain();
  for (auto _ : state) s.Floor();
}
BENCHMARK(BM_OptionChainFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
