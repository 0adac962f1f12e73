// TGridCtrl's layout (rows that fit, scroll bars), drawing and input (wheel,
// presses, moves, releases, double clicks, keys).
#include <algorithm>
#include <cmath>

#include "GridCells.h"
#include "GridCtrl.h"
#include "Globals.h"
#include "KitBuild.h"
#include "Modal.h"
#include "Painter.h"
#include "platform/gfx/Gfx.h"

namespace tradeviews {
namespace {

using korvane::kit::TPainter;

// Works out how many rows and columns fit, places the scroll bars, draws the grid and turns mouse
// and keys into scrolling, selection, column resizing and header drags. UpdateHorzExtent supplies
// the counts and extents; the clamps then bound ScrollRow and HorzOffset, and LayoutScrollBars
// derives the thumbs that drawing and presses read. A mouse action runs from PressAt through
// MsgMouseMove to MsgMouseUp, carried by MouseMode, ThumbDrag, Pressed and PressedCell, and the
// release resets the mode and flags. Vertical scrolling ends in a notification, on which the owner
// refills the cells.
constexpr unsigned char kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

bool InRect(const D2D_RECT_F& r, float x, float y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

}  // namespace

// ---- Layout -------------------------------------------------------------------------

void TGridCtrl::MsgSize(float, float) {
  // Comes first because the bars and both clamps read the counts and extents it sets. The
  // message's own sizes are ignored; Width and Height ask for the current one.
  UpdateHorzExtent();
  LayoutScrollBars();
  ClampScroll(2);
  ClampScroll(1);
}

int TGridCtrl::UpdateHorzExtent() {
  const float w = Width(), h = Height();
  UpdateRowCapacity({1.5f, 1.5f, w - 1.5f, h - 1.5f});
  // Both values cover only the scrolling columns. At width 403 with 40 fixed and 500 scrolling
  // pixels, the extent is 500 + 5 = 505 and the view 400 - 40 - 9 = 351, so HorzOffset can reach
  // 154.
  HorzExtent = GetColumnOffset(ColCount) + HorzSlack - GetColumnOffset(FixedCols);
  HorzView = int((w - 1.5f) - 1.5f) - GetColumnOffset(FixedCols) - (RowCount > 0 ? 9 : 0);
  return HorzExtent;
}

float TGridCtrl::UpdateRowCapacity(const D2D_RECT_F& rect) {
  float usable = rect.bottom - rect.top;
  // Makes room for the horizontal bar. It compares the column widths directly, because
  // UpdateHorzExtent calls this before it sets HorzExtent and HorzView.
  if (float(GetColumnOffset(ColCount)) > rect.right - rect.left && !ArrowKeysToOwner && HorzBarAllowed) usable -= 12;
  // Whole rows only, fixed rows included. With RowHeight 25, 210 usable pixels hold 8 rows, and
  // 198, after the bar's 12, hold 7.
  VisibleRows = RowHeight < 1 ? 0 : int(usable) / (RowHeight + 1);
  ScrollRowCount = RowCount;
  return usable;
}

// 1 stands for the vertical and 2 for the horizontal direction; other values do nothing. Only the
// vertical clamp can notify the owner.
void TGridCtrl::ClampScroll(int which) {
  if (which == 1) return ClampVertScroll();
  if (which != 2) return;
  if (HorzBarShown()) HorzOffset = std::clamp(HorzOffset, 0, std::max(0, HorzExtent - HorzView));
  else HorzOffset = 0;
}

void TGridCtrl::ClampVertScroll() {
  const int before = ScrollRow;
  // The last position shows the final VisibleRows rows: 100 rows with 10 visible stop at 90.
  // Without a bar the grid goes back to the top.
  ScrollRow = HasVertScrollBar() ? std::min(std::max(ScrollRow, 0), ScrollRowCount - VisibleRows) : 0;
  if (ScrollRow != before) Notify(kGridScrolled, ScrollRow, 0, 0);
}

void TGridCtrl::LayoutScrollBars() {
  const D2D_RECT_F r{0.5f, 0.5f, Width() - 0.5f, Height() - 0.5f};
  LayoutVertScrollBar(r);
  LayoutHorzScrollBar(r);
}

void TGridCtrl::LayoutVertScrollBar(const D2D_RECT_F& rect) {
  // Track and thumb keep their old values when there is no bar, so whoever reads them checks
  // HasVertScrollBar first.
  if (!HasVertScrollBar()) return;
  VertTrack.right = rect.right - 3;
  VertTrack.left = VertTrack.right - 9;
  VertTrack.top = rect.top + 1;
  VertTrack.bottom = rect.bottom - 1 - (HorzBarShown() ? 9 : 0);
  // The 12 pixels held back here are added to the thumb below as its minimum length. On a 212
  // pixel track with 100 rows, 10 visible and ScrollRow 40, the thumb starts 80 pixels down and is
  // 32 long.
  const float track = VertTrack.bottom - VertTrack.top - 12;
  const float count = float(ScrollRowCount);
  VertThumbPos = VertTrack.top + float(ScrollRow) / count * track;
  VertThumbLength = float(VisibleRows) / count * track + 12;
  // At the last row the thumb is set flush with the track's end, so float rounding leaves no gap.
  if (ScrollRow + VisibleRows == ScrollRowCount) VertThumbPos = VertTrack.bottom - VertThumbLength;
}

void TGridCtrl::LayoutHorzScrollBar(const D2D_RECT_F& rect) {
  // The extent is a divisor below, so zero or less must not get through.
  if (!HorzBarShown() || HorzExtent <= 0) return;
  HorzTrack.left = rect.left + 1;
  HorzTrack.right = rect.right - 1 - (HasVertScrollBar() ? 9 : 0);
  HorzTrack.bottom = rect.bottom - 3;
  HorzTrack.top = HorzTrack.bottom - 9;
  const float track = HorzTrack.right - HorzTrack.left;
  HorzThumbPos = HorzTrack.left + float(HorzOffset) / float(HorzExtent) * track;
  HorzThumbLength = float(HorzView) / float(HorzExtent) * track;
  if (HorzOffset + HorzView == HorzExtent) HorzThumbPos = HorzTrack.right - HorzThumbLength;
}

void TGridCtrl::DragThumbTo(D2D_POINT_2F point, int which) {
  if (which == 1) return DragVertThumbTo(point);
  if (which != 2) return;
  const float track = HorzTrack.right - HorzTrack.left;
  if (!(track > 0)) return;  // a bar of no length moves nothing
  // The point is the thumb's centre, since callers have taken off the grab distance; half the
  // length gives its left edge.
  const float start = point.x - float(int(HorzThumbLength / 2)) - HorzTrack.left;
  // The reverse of LayoutHorzScrollBar: on a 300 pixel track with an extent of 600, a thumb 75
  // pixels in means offset 150.
  HorzOffset = int(start * float(HorzExtent) / track);
  ClampScroll(2);
  LayoutScrollBars();
}

void TGridCtrl::DragVertThumbTo(D2D_POINT_2F point) {
  // A grid a few rows tall can show its bar over a track shorter than the
  // thumb's minimum: such a drag leaves the scroll row as it is.
  const float track = VertTrack.bottom - VertTrack.top - 12;
  if (!(track > 0)) return;
  // Undoes LayoutVertScrollBar: on a track of 200 with 100 rows, a 32 pixel thumb centred 96 down
  // starts at 80, which is row 40.
  const float v = (point.y - float(int(VertThumbLength / 2)) - VertTrack.top) * float(ScrollRowCount) / track;
  const float whole = std::floor(v);
  // Rounds to the nearest row, with an exact half going down. A negative result from dragging
  // above the track is caught by the clamp.
  ScrollRow = int(whole) + (v - whole > 0.5f ? 1 : 0);
  ClampScroll(1);
  LayoutScrollBars();
  Notify(kGridScrolled, ScrollRow, 0, 0);
}

// ---- Drawing ---------------------------------------------------------------------------

void TGridCtrl::MsgDraw(void* renderTarget) { DrawGrid(renderTarget); }

void TGridCtrl::DrawGrid(void* renderTarget) {
  if (renderTarget == nullptr) return;
  // The painter is tied to one render target and kept between draws; a new target needs a new
  // painter.
  if (renderTarget != painterTarget_ || painter_ == nullptr) {
    painterTarget_ = renderTarget;
    painter_ = std::make_unique<TPainter>(renderTarget);
    painter_->untrimmed = false;  // one line per cell, cut at the cell's edge
  }
  TPainter& painter = *painter_;
  const float w = Width(), h = Height();
  painter.FillRect({0, 0, w, h}, Style.back);
  DrawRows(painter);
  DrawScrollBars(painter);
  DrawResizeLine(painter);
  if (DrawBorder) painter.DrawRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, Style.line, false);
}

void TGridCtrl::DrawRows(TPainter& painter) {
  const D2D_RECT_F client = GetClientRect();
  // Leaves before the clip is pushed, so each push below is matched by its pop.
  if (!(client.right > client.left) || !(client.bottom > client.top)) return;
  painter.Target()->PushAxisAlignedClip(client);
  float y = client.top;
  const int fixed = std::min(FixedRows, ScrollRowCount);
  for (int row = 0; row < fixed; ++row) {
    DrawRow(painter, row, {client.left, y, client.right, y + float(RowHeight)});
    y += float(RowHeight + 1);
  }
  const int visible = GetVisibleRowCount();
  const int n = visible < ScrollRowCount ? visible : ScrollRowCount;
  // n counts the fixed rows as well, so the loop ends at ScrollRow + n: with one fixed row,
  // ScrollRow 20 and n = 10, it draws rows 21 to 29.
  for (int row = ScrollRow + FixedRows; row < ScrollRowCount && row < ScrollRow + n; ++row) {
    const D2D_RECT_F rect{client.left, y, client.right, y + float(RowHeight)};
    DrawRow(painter, row, rect);
    if (FullRowSelect && IsSelected(row))
      painter.FillRect({rect.left - 1, rect.top - 1, rect.right + 2, rect.bottom - 1}, SelectionShade(Style.selection));
    y += float(RowHeight + 1);
  }
  painter.Target()->PopAxisAlignedClip();
}

void TGridCtrl::DrawRow(TPainter& painter, int row, const D2D_RECT_F& rect) {
  const float fixedRight = rect.left + float(GetColumnOffset(FixedCols));
  // Scrolling columns go first and may reach in under the fixed ones, which are painted over them
  // afterwards.
  float x = fixedRight - float(HorzOffset);
  for (int col = FixedCols; col < ColCount; ++col) {
    const float width = float(GetColumnWidth(col));
    const D2D_RECT_F cell{x, rect.top, x + width - 1, rect.bottom};
    // Columns wholly outside the visible strip are skipped, but x still advances past them.
    if (!(cell.right < fixedRight) && !(cell.left > rect.right)) DrawCell(painter, {row, col}, cell);
    x += width;
  }
  x = rect.left;
  for (int col = 0; col < FixedCols && col < ColCount; ++col) {
    const float width = float(GetColumnWidth(col));
    // The background hides whatever a scrolled column drew here; without it, its text would show
    // through the fixed cell.
    painter.FillRect({x, rect.top + 1, x + width - 1, rect.bottom}, Style.back);
    DrawCell(painter, {row, col}, {x, rect.top, x + width - 1, rect.bottom});
    x += width;
  }
  DrawRowLine(painter, {rect.left, rect.top, rect.right + 2, rect.bottom});
}

void TGridCtrl::DrawRowLine(TPainter& painter, const D2D_RECT_F& rect) {
  painter.DrawLine(rect.left, rect.bottom, rect.right, rect.bottom, Style.line, 1);
}

void TGridCtrl::RenderRecord(TPainter& painter, TGridCellData* record, TCellKey key, const D2D_RECT_F& rect,
                             bool selected) {
  // A missing record takes -1 and so the default branch, as do kinds without a case here, among
  // them the shaped, icon and control cells. DrawTextCell must therefore accept a null record.
  switch (record != nullptr ? record->kind : -1) {
    case kCellHeader: TGridCellHeader(record, &Style).Draw(painter, rect, key, FullRowSelect); break;
    case kCellSplit: TGridCellSplit(record, &Style, selected).Draw(painter, rect, key, FullRowSelect); break;
    case kCellCheck: TGridCellCheck(record, &Style, selected).Draw(painter, rect, key, FullRowSelect); break;
    case kCellDropDown: TGridCellDownBox(record, &Style, selected).Draw(painter, rect, key, FullRowSelect); break;
    case kCellTriple8:
    case kCellTriple9:
    case kCellTriple10: TGridCellGrid(record, &Style, selected).Draw(painter, rect, key, FullRowSelect); break;
    default: DrawTextCell(painter, rect, key, record); break;
  }
}

int TGridCtrl::DrawCell(TPainter& painter, TCellKey key, const D2D_RECT_F& rect) {
  TGridCellData* record = FindCell(key);
  // A zero-width column arrives as an empty rectangle and draws nothing, yet the kind is still
  // returned, or -1 without a record.
  if (!(rect.right > rect.left) || !(rect.bottom > rect.top)) return record != nullptr ? record->kind : -1;
  RenderRecord(painter, record, key, rect, IsSelected(key.row) && (FullRowSelect || key.col == CurrentCell.col));
  return record != nullptr ? record->kind : -1;
}

void TGridCtrl::DrawTextCell(TPainter& painter, const D2D_RECT_F& rect, TCellKey key, TGridCellData* record) {
  const bool selected = IsSelected(key.row) && (FullRowSelect || key.col == CurrentCell.col);
  TGridCellBase(record, &Style, selected).Draw(painter, rect, key, FullRowSelect);
}

void TGridCtrl::DrawScrollBars(TPainter& painter) {
  const float w = Width(), h = Height();
  const D3DCOLORVALUE thumb = ThemeColour(8, LightColours);
  if (HasVertScrollBar()) {
    // Clears the strip before the thumb is painted. Thumb and track come from the last
    // LayoutScrollBars, so a scroll change must lay out the bars before it redraws.
    painter.FillRect({VertTrack.left - 2, VertTrack.top, w + 0.5f, VertTrack.bottom}, Style.back);
    painter.FillRect({VertTrack.left, VertThumbPos, VertTrack.right, VertThumbPos + VertThumbLength}, thumb);
  }
  if (HorzBarShown()) {
    painter.FillRect({0.5f, HorzTrack.top - 2, w - 0.5f, h + 0.5f}, Style.back);
    painter.FillRect({HorzThumbPos, HorzTrack.top, HorzThumbPos + HorzThumbLength, HorzTrack.bottom}, thumb);
  }
}

void TGridCtrl::DrawResizeLine(TPainter& painter) {
  // During a resize only this line follows the pointer; the column keeps its width until
  // MsgMouseUp.
  if (MouseMode != 1) return;
  float x = 0, y = 0;
  if (!PointerInGrid(x, y)) return;
  const D2D_RECT_F client = GetClientRect();
  const float bottom =
      std::min(client.bottom, float(GetRowOffset(std::min(ScrollRowCount - ScrollRow, GetVisibleRowCount()))));
  D3DCOLORVALUE colour = Style.line;
  colour.a = 0.7f;
  painter.DrawLine(x, client.top, x, bottom, colour, 1);
}

// ---- Keys and wheel ---------------------------------------------------------------------

void TGridCtrl::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  if (vkey == kKeyUp || vkey == kKeyDown) {
    Selection.clear();
    // A click off the data rows leaves CurrentRow at -1. Starting from 0, Down then lands on row
    // 1, and the next line keeps both keys out of the fixed rows.
    if (CurrentRow < 0 || CurrentRow >= RowCount) CurrentRow = 0;
    CurrentRow += vkey == kKeyUp ? -1 : 1;
    CurrentRow = std::max(std::min(CurrentRow, RowCount - 1), FixedRows);
    // With no data rows the clamp yields FixedRows, which is not below RowCount, so nothing is
    // selected.
    if (SelectEnabled && CurrentRow >= FixedRows && CurrentRow < RowCount) Selection.push_back(CurrentRow);
    bool scrolled = false;
    if (CurrentRow <= ScrollRow + FixedRows) {
      scrolled = ScrollRow != CurrentRow - FixedRows;
      // Makes the row the first one under the fixed rows: with one fixed row and ScrollRow 20, Up
      // from 21 to 20 gives ScrollRow 19.
      ScrollRow = CurrentRow - FixedRows;
    } else if (CurrentRow >= ScrollRow + VisibleRows) {
      scrolled = true;
      // Makes the row the last whole one: with 10 visible rows and ScrollRow 20, Down to row 30
      // gives ScrollRow 21.
      ScrollRow = CurrentRow + 1 - VisibleRows;
    }
    if (scrolled) {
      ClampScroll(1);
      Notify(kGridScrolled, ScrollRow, 0, 0);
    }
  } else if (vkey == kKeyLeft || vkey == kKeyRight) {
    if (HorzBarShown()) {
      HorzOffset += vkey == kKeyLeft ? -10 : 10;
    } else if (ArrowKeysToOwner && KeyCallback != nullptr) {
      // The record lives on the stack, so the callback must not keep its address.
      const TGridKeyRecord key{vkey, flags};
      KeyCallback(KeyUser, &key, 0);
    }
    ClampScroll(2);
  }
  LayoutScrollBars();
  RedrawLater();
}

void TGridCtrl::MsgMouseWheel(unsigned short, short delta) {
  if (ScrollRowCount <= VisibleRows || delta == 0) return;
  // One row per message, whatever the size of delta. The owner is notified even when the limit
  // below leaves the row unchanged.
  ScrollRow += delta < 0 ? 1 : -1;
  ScrollRow = std::max(0, std::min(ScrollRow, ScrollRowCount - VisibleRows));
  LayoutScrollBars();
  Notify(kGridScrolled, ScrollRow, 0, 0);
  RedrawLater();
}

// ---- Mouse -----------------------------------------------------------------------------------

void TGridCtrl::MsgMouseDown(unsigned short, int x, int y) {
  const TCellKey key = HitTest({float(x), float(y)});
  // The record found under the pointer is used only for its filter button; PressAt hit-tests again
  // to set PressedCell.
  PressAt(x, y, key.Valid() ? FindCell(key) : nullptr);
}

void TGridCtrl::PressAt(int x, int y, TGridCellData* header) {
  const float px = float(x), py = float(y);
  const D2D_RECT_F vertThumb{VertTrack.left, VertThumbPos, VertTrack.right, VertThumbPos + VertThumbLength};
  const D2D_RECT_F horzThumb{HorzThumbPos, HorzTrack.top, HorzThumbPos + HorzThumbLength, HorzTrack.bottom};
  if (HasVertScrollBar() && InRect(vertThumb, px, py)) {
    ThumbDrag = true;
    DragBar = 1;
  } else if (HorzBarShown() && InRect(horzThumb, px, py)) {
    ThumbDrag = true;
    DragBar = 2;
  }
  if (ThumbDrag) {
    const D2D_RECT_F& thumb = DragBar == 1 ? vertThumb : horzThumb;
    // Keeps the pointer's distance from the thumb's centre so that the thumb does not jump. A
    // thumb from 100 to 132 pressed at 110 gives -6; moving to 150 then puts its centre at 156.
    GrabX = px - (thumb.left + thumb.right) / 2;
    GrabY = py - (thumb.top + thumb.bottom) / 2;
    SetCapture();  // the drag follows the pointer off the grid
  }
  if (MouseMode == 2) {
    MouseMode = 1;
    ComSetCursor(1);
    // OnHoverCell has put the column whose right edge is near into HoverCell, so this is the
    // column to resize even if the pointer is already over its neighbour.
    CurrentCell = HoverCell;
  } else if (MouseMode == 0) {
    PressX = px;
    PressY = py;
    PressedCell = CurrentCell = HitTest({px, py});
    Pressed = true;
    if (header != nullptr && header->kind == kCellHeader) {
      D2D_RECT_F rect = GetCellRect(PressedCell);
      if (PressedCell.col >= FixedCols) rect.left -= float(HorzOffset), rect.right -= float(HorzOffset);
      if (PressedCell.row >= FixedRows) {
        const float up = float(ScrollRow * RowHeight);
        rect.top -= up, rect.bottom -= up;
      }
      // When the filter button takes the press, clearing Pressed keeps the release from being
      // reported as a click on row 0 and the next move from starting a header drag.
      if (TGridCellHeader(header, &Style, FilterList).OnClick(rect, {x, y})) Pressed = false;
    }
  }
  RedrawLater();
}

void TGridCtrl::MsgMouseMove(unsigned short, int x, int y) {
  HoverCell = {};
  if (ThumbDrag) DragThumbTo({float(x) - GrabX, float(y) - GrabY}, DragBar);
  if (InRect(GetClientRect(), float(x), float(y))) {
    HoverCell = HitTest({float(x), float(y)});
    OnHoverCell(HoverCell, x, y);
  }
  // Outside the client test on purpose of the flow: the drag image keeps following the captured
  // pointer after it leaves the cells.
  if (MouseMode == 3 && Cursor != nullptr && Cursor->Form() != nullptr) {
    const POINT origin = ScreenOrigin();
    Cursor->MoveTo(origin.x + x + 5, origin.y + y + 5, GetColumnWidth(PressedCell.col), RowHeight);
  }
  RedrawLater();
}

void TGridCtrl::StartHeaderDrag(const wchar_t* text) {
  // Capture brings the release to this grid wherever the pointer is by then; MsgMouseUp gives it
  // back.
  SetCapture();
  MouseMode = 3;
  if (Cursor != nullptr) Cursor->SetDragImage(float(GetColumnWidth(PressedCell.col)), float(RowHeight), text);
}

void TGridCtrl::OnHoverCell(TCellKey key, int x, int y) {
  int edge = -1;
  if (key.Valid() && key.row < FixedRows && ColumnEdgeAt({float(x), float(y)}, edge)) {
    // Near an edge the hover cell names the column that ends there, and the press and the
    // notification below use that one.
    HoverCell.col = edge;
    if (MouseMode == 0 && ColumnResize) {
      MouseMode = 2;
      ComSetCursor(1);
    }
  } else if (MouseMode == 2) {
    // The pointer has left the edge without pressing. Mode 1 does not come here, so a running
    // resize survives leaving the header.
    MouseMode = 0;
    ComSetCursor(0);
  } else if (Pressed && ColumnDrag && MouseMode == 0 && PressedCell.col >= FixedCols && PressedCell.row >= 0 &&
             PressedCell.row < FixedRows && std::fabs(float(x) - PressX) > 2) {
    // A drag starts only after more than 2 pixels of sideways movement from a press on a scrolling
    // column's header, so a slightly shaky click stays a click.
    const TGridCellData* pressed = DraggedHeader();
    StartHeaderDrag(pressed != nullptr ? pressed->text : L"");
  }
  Notify(kGridHover, HoverCell.Value(), 0, 0);
}

void TGridCtrl::MsgMouseUp(unsigned short keys, int x, int y) {
  HoverCell = {};
  if (MouseMode == 1) {
    // Adds the scroll offset, because GetCellOrigin gives unscrolled positions. A column starting
    // at 100, released at x = 150 with offset 30, becomes 180 - 100 = 80 wide.
    const float released = float(x) + float(std::max(HorzOffset, 0));
    D2D_POINT_2F origin{};
    // Without columns the resize just ends.
    if (GetCellOrigin(CurrentCell, origin) && released != origin.x && !(x == 0 && y == 0)) {
      // At least 1, because width 0 counts as hidden and the edge could no longer be grabbed.
      const int width = std::max(1, int(released - origin.x));
      SetColumnWidth(CurrentCell.col, width);
      UpdateHorzExtent();
      ClampScroll(2);
      LayoutScrollBars();
      Notify(kGridColumnResized, GridPair(width, CurrentCell.col), 0, 0);
    }
    ComSetCursor(0);
  } else if (MouseMode == 3) {
    const TCellKey target = HitTest({float(x), float(y)});
    KillCapture();
    ComSetCursor(0);
    if (Cursor != nullptr) Cursor->Show(false);
    if (Updating && PressedCell.row >= 0 && PressedCell.row < FixedRows && target.row >= 0 &&
        target.row < FixedRows && target.col >= FixedCols)
      RedrawLater();
    // The grid does not reorder anything itself; moving the column is left to the owner.
    Notify(kGridColumnMoved, GridPair(PressedCell.col, target.col), 0, 0);
  } else if (MouseMode == 0 && !ThumbDrag) {
    // Runs while Pressed is still set, since OnCellEvent needs it to report a click on row 0. A
    // thumb drag is kept out, although its press set Pressed too.
    OnCellEvent(HitTest({float(x), float(y)}), x, y, (keys & 3) == 2 ? kGridRightClick : kGridClick);
  }
  if (ThumbDrag) {
    // Applies the release point as well, in case the pointer moved since the last move message.
    DragThumbTo({float(x) - GrabX, float(y) - GrabY}, DragBar);
    KillCapture();
  }
  ThumbDrag = false;
  Pressed = false;
  DragBar = 0;
  MouseMode = 0;
  RedrawLater();
}

void TGridCtrl::MsgDBClick(unsigned short, int x, int y) {
  // Takes the same path as a click, so it also changes the selection and reaches check cells.
  OnCellEvent(HitTest({float(x), float(y)}), x, y, kGridDoubleClick);
}

// Mode 2 is included so that the resize cursor shows before the button goes down; header drags use
// the plain one.
void TGridCtrl::OnSetCursor(unsigned short, int, int) { ComSetCursor(MouseMode == 1 || MouseMode == 2 ? 1 : 0); }

}  // namespace tradeviews
