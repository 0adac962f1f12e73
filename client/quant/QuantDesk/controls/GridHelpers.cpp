/*
 * Sets up grids and their menus with no state kept between calls: palette colours, centred
 * columns, a scroll position that follows added rows, and menu positions on the screen.
 */
#include "GridHelpers.h"

#include "Globals.h"
#include "QuantPalette.h"
#include "korvane/VornCtrl.h"

namespace quantdesk {

namespace {
enum : int {
  kGridBack = 13,
  kGridLine = 17,
  kGridText = 19,
  kGridHeadAndSelection = 22,
  kGridScrollBack = 23,
  kGridScrollThumb = 18,
};
}  // namespace

void SetRowCountScrolled(VCGridCtrl* grid, unsigned count, bool follow) {
  if (!grid) return;
  // Count and position are read before SetRowCount, so the test and the shift use the view as it
  // was before the rows came.
  const unsigned before = grid->GetRowCount();
  const float rowHeight = float(grid->GetRowHeight());
  D2D_RECT_F body{};
  grid->GetGridRect(body);
  const float pos = grid->GetScrollPos(1);
  // With 10 rows of 25 in a body 200 high at position 50, 250 <= 250.5 holds, and two added rows
  // move the position to 100. The half pixel absorbs rounding. An empty grid passes too, so its
  // first fill scrolls down.
  const bool showedLast = float(before) * rowHeight <= pos + (body.bottom - body.top) + 0.5f;
  grid->SetRowCount(count);
  if ((follow || showedLast) && count > before) {
    const float moved = pos + float(count - before) * rowHeight;
    grid->SetScrollPos(1, unsigned(moved), 1);
  }
}

void ShowMenuAt(VCMenu& menu, VLCtrl* ctrl, int x, int y) {
  float fx = 0, fy = 0;
  ctrl->GetFormPos(fx, fy);
  int ox = 0, oy = 0;
  // A control without an owner form leaves this offset at 0.
  if (VLForm* form = ctrl->GetOwnerForm()) form->GetPos(ox, oy);
  menu.Show(ox + int(fx) + x, oy + int(fy) + y);
}

void ApplyGridColours(VCGridCtrl* grid) {
  if (!grid) return;
  grid->SetBackColor(QuantColour(kGridBack), VC_STATUS_ALL);
  grid->SetFrameColor(QuantColour(kGridLine), VC_STATUS_ALL);
  grid->SetLineColor(QuantColour(kGridLine));
  grid->SetTextColor(QuantColour(kGridText), VC_STATUS_ALL);
  grid->SetHeadBackColor(QuantColour(kGridHeadAndSelection));
  grid->SetHeadTextColor(QuantColour(kGridText));
  grid->SetSelBackColor(QuantColour(kGridHeadAndSelection));
  grid->SetSelTextColor(QuantColour(kGridText));
  grid->SetScrollBarBackColor(QuantColour(kGridScrollBack), VC_STATUS_ALL);
  grid->SetScrollBarForeColor(QuantColour(kGridScrollThumb), VC_STATUS_ALL);
  grid->Redraw();
}

void InsertCentredColumns(VCGridCtrl* grid, const GridColumn* columns, std::size_t count) {
  for (unsigned c = 0; c < unsigned(count); ++c) {
    VC_COLUMN_INFO info{};
    info.id = int(c);
    info.headAlign = VC_H_ALIGN_CENTER;
    info.cellAlign = VC_H_ALIGN_CENTER;
    info.width = columns[c].width;
    grid->InsertColumn(c, QuantText(columns[c].text).c_str(), info);
  }
}

}  // namespace quantdesk
