// The grid's lock under the race detector: a second thread rewrites cells
// while the UI thread draws the grid and sorts it. Each written text is
// one character repeated, and every cell the drawing reads (inside the
// grid's lock) must be whole.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "GridFixture.h"

namespace autoorder_grid_test {

// Checks, inside the drawing and so inside the grid's lock, that each cell
// of column 1 is one character repeated over its whole length.
class CheckedGrid : public autoorder::CFGridCtrl {
 public:
  using CFGridCtrl::CFGridCtrl;
  int draws = 0, torn = 0;

 protected:
  void DrawGrid(void* renderTarget) override {
    CFGridCtrl::DrawGrid(renderTarget);
    ++draws;
    for (int r = 0; r < GetRowCount(); ++r) {
      VC_GRID_CELL_DATA data{};
      DoMsgGetCellData(unsigned(r), 1, 1, data);
      if (data.text == nullptr) continue;
      for (unsigned i = 1; i < data.textLen; ++i)
        if (data.text[i] != data.text[0]) {
          ++torn;
          break;
        }
    }
  }
};

class AutoOrderGridRace : public GridForm {};

TEST_F(AutoOrderGridRace, CellsWrittenFromASecondThreadWhileTheUIThreadDrawsAndSorts) {
  auto* grid = AddGrid<CheckedGrid>(400, 300);
  constexpr int kRows = 8;
  for (int i = 0; i < kRows; ++i) {
    grid->InsertRow(-1, std::to_wstring(i).c_str(), kNoColour);
    grid->SetCellText(i, 1, std::wstring(60, L'A').c_str(), kNoColour);
  }
  std::atomic<int> written{0};
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int n = 0; !stop.load(); ++n) {
      const std::wstring text(n % 2 ? 90 : 30, wchar_t(L'A' + n % 26));
      grid->SetCellText(n % kRows, 1, text.c_str(), kNoColour);
      written.fetch_add(1);
    }
  });
  // Until the writer has been busy across many draws and sorts.
  for (int round = 0; round < 60 || written.load() < 200; ++round) {
    grid->SortByColumn(1);
    form->Redraw();
    vorntest::RunUntilIdle();
    if (round > 5000) break;
  }
  stop.store(true);
  writer.join();
  EXPECT_GE(grid->draws, 60);
  EXPECT_GE(written.load(), 200);
  EXPECT_EQ(grid->torn, 0) << "a half-written text was drawn";
  form->DelInline(grid);
  delete grid;
}

}  // namespace autoorder_grid_test
