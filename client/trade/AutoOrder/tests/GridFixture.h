// A grid of the list windows on the controls' shown form: three text
// columns with ids 0, 1, 2 (widths 100, 120, 80), rows 24 high with the
// header, and what the receiver was told.
#pragma once
#include <string>
#include <vector>

#include "CFGridCtrl.h"
#include "ControlsForm.h"

namespace autoorder_grid_test {

struct Report {
  bool dbl, inHead;
  int row, column;
  unsigned short keys;
};

// Single and double clicks go into one list, so their order relative to each other is kept.
class Receiver : public autoorder::IGridCtrlSpi {
 public:
  std::vector<Report> reports;
  void OnGridClick(VLCtrl*, bool inHead, int row, int column, unsigned short keys) override {
    reports.push_back({false, inHead, row, column, keys});
  }
  void OnGridDBClick(VLCtrl*, bool inHead, int row, int column, unsigned short keys) override {
    reports.push_back({true, inHead, row, column, keys});
  }
};

// Alpha 0 makes the grid draw a cell's text in its default colour.
inline const D3DCOLORVALUE kNoColour = {0, 0, 0, 0};

class GridForm : public autoorder_controls_test::ControlsForm {
 protected:
  // Grid may be a class derived from CFGridCtrl that takes the same receiver pointer. The caller
  // takes the grid off the form and deletes it.
  template <class Grid = autoorder::CFGridCtrl>
  Grid* AddGrid(float w, float h, int checkColumn = -1) {
    auto* grid = new Grid(&receiver);
    grid->SetPos(20, 20);
    grid->SetSize(w, h);
    grid->SetRowHeight(24);
    grid->ShowHead();
    // With the grid at x 20, the columns span 20..120, 120..240 and 240..320 on the form; click
    // positions in the tests rely on this.
    const unsigned widths[] = {100, 120, 80};
    for (int i = 0; i < 3; ++i) {
      VC_COLUMN_INFO info{};
      info.id = i;
      info.width = widths[i];
      // Type 1 makes a check-box column; the default of -1 matches no index, leaving three text
      // columns.
      info.type = i == checkColumn ? 1 : 0;
      grid->InsertColumn(unsigned(i), (L"Col" + std::to_wstring(i)).c_str(), info);
    }
    form->AddInline(grid);
    vorntest::RunUntilIdle();
    return grid;
  }
  static std::wstring Cell(autoorder::CFGridCtrl* grid, int row, int column) {
    wchar_t buf[101] = {};
    if (!grid->GetCellText(row, column, buf, 101)) return L"<none>";
    return buf;
  }
  static std::vector<std::wstring> Column(autoorder::CFGridCtrl* grid, int column) {
    std::vector<std::wstring> out;
    for (int r = 0; r < grid->GetRowCount(); ++r) out.push_back(Cell(grid, r, column));
    return out;
  }

  Receiver receiver;
};

}  // namespace autoorder_grid_test
