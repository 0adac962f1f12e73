/*
 * Draws one strategy log as a single-column grid whose lines stay in the strategy manager. Refresh
 * takes over the manager's line count; drawing then asks for each visible row through the cell
 * callback, which calls RowText and leaves the text and the error flag in two members. The current
 * cell decides which line the menu copies and which row gets a frame. kind_ selects the manager's
 * list for counting, reading and clearing alike.
 */
#include "LogListCtrl.h"

#include <cmath>

#include "Globals.h"
#include "GridHelpers.h"
#include "Helpers.h"
#include "Painter.h"
#include "QuantPalette.h"
#include "StrategyManager.h"
#include "Utf8Codec.h"
#include "korvane/QuantLinkApi.h"
#include "platform/OpenUrl.h"
#include "platform/window/Window.h"

namespace quantdesk {

LogListCtrl::LogListCtrl(int kind, StrategyManager* manager)
    : kind_(kind), manager_(manager), menu_(nullptr, VC_MENUTEMP_0) {
  HideHead();
  VC_COLUMN_INFO column{};
  column.id = 0;
  column.headAlign = VC_H_ALIGN_LEFT;
  column.cellAlign = VC_H_ALIGN_LEFT;
  column.width = 1080;
  InsertColumn(0, L"LogInfo", column);
  ShowScroll(1);
  ShowScroll(0);
  SetRowHeight(25);
  SetFrameWeight(0);
  SetFont(L"SimSun", 11.0f, DWRITE_FONT_WEIGHT_NORMAL);
  SetColDragMode(VC_COLUMN_DRAG_NONE);
  SetSelectRow(1);
  ApplyGridColours(this);
  SetOnGetCellData(this, static_cast<VCOnGetCellData>(&LogListCtrl::OnCellData));
  BuildMenu();
}

// The menu's command handler points at this object, so an open menu is closed before the members
// go.
LogListCtrl::~LogListCtrl() { menu_.Hide(); }

void LogListCtrl::BuildMenu() {
  menu_.Clear();
  menu_.InsertMenu(-1, QuantText(289).c_str(), kCmdClear);
  menu_.InsertMenu(-1, QuantText(299).c_str(), kCmdCopy);
  menu_.InsertMenu(-1, QuantText(294).c_str(), kCmdOpenFolder);
  menu_.SetOnCommand(this, static_cast<VCOnMenuCommand>(&LogListCtrl::OnMenuCommand));
}

void LogListCtrl::ApplyColours() {
  ApplyGridColours(this);
  Redraw();
}

// Clears both results first, so a caller that ignores the return value, as OnCellData does, gets
// an empty line that is no error. That is the case for a row beyond a list that has shrunk since
// the last Refresh.
bool LogListCtrl::RowText(int row, std::wstring& text, bool& error) const {
  text.clear();
  error = false;
  if (!manager_) return false;
  korvane::QuantLogRecord record{};
  const bool found = kind_ == 1 ? manager_->GetLogItem1(row, &record) : manager_->GetLogItem(row, &record);
  if (!found) return false;
  // The last byte of each array becomes a terminator, so the conversion stops inside the array
  // even when the text fills it.
  record.Time[sizeof record.Time - 1] = 0;
  record.Text[sizeof record.Text - 1] = 0;
  text = korvane::common::Utf8ToWideString(record.Time) + L" " + korvane::common::Utf8ToWideString(record.Text);
  error = record.Level == 'E';
  return true;
}

void LogListCtrl::OnCellData(void*, unsigned row, unsigned, int, VC_GRID_CELL_DATA& data) {
  RowText(int(row), cellText_, rowError_);
  // The grid gets a pointer into cellText_, which holds until the next cell is asked for.
  data.text = cellText_.c_str();
  data.textLen = unsigned(cellText_.size());
}

void LogListCtrl::Refresh(bool follow) {
  if (!manager_) return;
  const std::size_t count = kind_ == 1 ? manager_->SystemLogCount() : manager_->UserLogCount();
  SetRowCountScrolled(this, unsigned(count), follow);
  Redraw();
}

void LogListCtrl::DrawGrid(void* renderTarget) {
  korvane::kit::TPainter painter(renderTarget);
  D2D_RECT_F body{};
  GetGridRect(body);
  painter.FillRect(body, QuantColour(kRoleAltEditBack));
  const float rowHeight = float(GetRowHeight());
  if (rowHeight <= 0) return;
  const float scroll = GetScrollPos(1);
  const float scrollX = GetScrollPos(0);
  const unsigned count = GetRowCount();
  int currentRow = -1, currentCol = -1;
  GetCurrCell(currentRow, currentCol);
  // With rows of 25 and a position of 60, drawing starts at row 2, whose top lies 10 above the
  // body; a row cut off at the top is drawn.
  unsigned first = unsigned(std::floor(scroll / rowHeight));
  painter.untrimmed = false;
  for (unsigned r = first; r < count; ++r) {
    const float top = body.top + float(r) * rowHeight - scroll;
    const float bottom = top + rowHeight;
    if (bottom > body.bottom) break;  // a partly shown last row is not drawn
    VC_GRID_CELL_DATA data{};
    // Runs OnCellData for this row, which also sets rowError_; the colour below must be chosen
    // after this call, or it would be the previous row's.
    DoMsgGetCellData(r, 0, 0, data);
    const D2D_RECT_F row{body.left - scrollX, top, body.left - scrollX + 1080, bottom};
    if (data.text)
      painter.DrawText(std::wstring(data.text, data.textLen).c_str(), {row.left + 4, top, row.right, bottom},
                       QuantColour(rowError_ ? int(kSlotLogError) : int(kRoleAltText)), Globals().text13, 0, 2);
    if (int(r) == currentRow) {
      platform::gfx::SolidBrush frame(QuantColour(kSlotLogCurrentRow));
      painter.Target()->DrawRectangle({body.left + 0.5f, top + 0.5f, body.right - 0.5f, bottom - 0.5f}, frame, 1.0f);
    }
  }
}

void LogListCtrl::MsgMouseDown(unsigned short keys, int x, int y) {
  VCGridCtrl::MsgMouseDown(keys, x, y);
  if (!(keys & 2)) return;
  ShowMenuAt(menu_, this, x, y);
}

void LogListCtrl::CopySelection() {
  int row = -1, col = -1;
  GetCurrCell(row, col);
  std::wstring text;
  bool error = false;
  // The clipboard is emptied first: without a line it stays empty.
  if (row < 0 || !RowText(row, text, error)) text.clear();
  platform::window::SetClipboardText(text);
}

void LogListCtrl::OnMenuCommand(void*, unsigned id) {
  switch (id) {
    case kCmdClear: {
      if (!manager_) return;
      // The manager's list is emptied first, then QuantLink's if the selected strategy is still
      // found; the view is reset in both cases.
      manager_->ClearLogList(kind_ == 1);
      const StrategyEntry* entry = manager_->FindStrategy(manager_->CurrentPartition(), manager_->SelectedName());
      if (entry && manager_->Quant()) manager_->Quant()->ClearLogs(entry->id, kind_ == 1 ? 'S' : 'Y');
      SetRowCountScrolled(this, 0, false);
      // SetRowCountScrolled moves the view when rows are added, not when they go, so the position
      // is put back to 0 here.
      SetScrollPos(1, 0, 0);
      Redraw();
      break;
    }
    case kCmdCopy:
      CopySelection();
      break;
    case kCmdOpenFolder: {
      char folder[1024];
      GetModuleDirA1024(folder);
      std::string error;
      const std::string path = std::string(folder) + "/log/StrategyLog";
      if (!platform::OpenUrl(path, &error)) LogLine("QuantDesk: the log folder %s did not open: %s", path.c_str(), error.c_str());
      break;
    }
    default:
      break;
  }
}

}  // namespace quantdesk
