/*
 * Turns one command into one answer line: the window is looked up, its controls are collected into
 * a flat list, and each visible grid appends its cells to one shared string. Until a sink is
 * attached the answers are dropped, though the command still counts as handled.
 */
#include "GridSeenProbe.h"

#include <cstdio>
#include <cwchar>
#include <sstream>
#include <vector>

#include <korvane/VornCtrl.h>
#include <korvane/VornLib.h>
#include <korvane/vorn/VCGridCtrl.h>

#include "PlateTabs.h"
#include "SeenProbe.h"
#include "platform/Codepage.h"

namespace {

void (*g_gridSay)(const std::string&) = nullptr;

void GridSay(const std::string& line) {
  if (g_gridSay != nullptr) g_gridSay(line);
}

// The cells of one grid on view, appended to `out`.
void GridCells(VCGridCtrl* grid, std::string& out) {
  float gx = 0, gy = 0;
  // The grid's place in the window is added to each cell rectangle below: a grid at 10,40 with a
  // cell at 5,20 gives 15,60.
  if (!grid->GetFormPos(gx, gy)) return;
  const unsigned rows = grid->GetRowCount(), cols = grid->GetColCount();
  for (unsigned row = 0; row < rows; ++row)
    for (unsigned col = 0; col < cols; ++col) {
      VC_COLUMN_INFO info{};
      if (grid->GetColumnInfo(col, info) == nullptr || info.hidden) continue;
      char visible = 0;
      D2D_RECT_F cell{};
      grid->GetCellRect(int(row), int(col), visible, cell);
      if (visible == 0) continue;
      VC_GRID_CELL_DATA data{};
      grid->DoMsgGetCellData(row, col, info.id, data);
      if (data.text == nullptr || data.textLen == 0) continue;
      // The length is bounded by textLen, so the text needs no terminator, and an earlier NUL ends
      // it.
      const std::wstring text(data.text, wcsnlen(data.text, data.textLen));
      char box[96];
      // Positions are cut to whole numbers, sizes rounded to the nearest: a width of 21.6 gives
      // 22.
      std::snprintf(box, sizeof box, "%d,%d,%d,%d=", int(gx + cell.left), int(gy + cell.top),
                    int(cell.right - cell.left + 0.5f), int(cell.bottom - cell.top + 0.5f));
      out += (out.empty() ? "" : "\t") + std::string(box) + platform::FromWide(text, platform::kCodePageUtf8);
    }
}

}  // namespace

void GridSeenProbeAttach(void (*say)(const std::string&)) { g_gridSay = say; }

bool GridSeenProbeRun(const std::string& line) {
  if (line.rfind("seengrid ", 0) != 0) return false;
  std::istringstream in(line.substr(9));
  std::string module;
  int number = 0;
  in >> module >> number;
  VLForm* form = SeenShownWindow(module, number);
  if (form == nullptr) {
    GridSay("seengrid none");
    return true;
  }
  std::vector<VLCtrl*> all;
  CollectCtrls(form->GetInline(), all);
  std::string cells;
  for (VLCtrl* c : all) {
    auto* grid = dynamic_cast<VCGridCtrl*>(c);
    if (grid != nullptr && grid->IsVisible()) GridCells(grid, cells);
  }
  // A shown window without such cells answers with an empty list, which differs from "none".
  GridSay("seengrid " + cells);
  return true;
}
