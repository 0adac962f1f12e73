/*
 * Draws the strategies of the current list as a grid and turns clicks into a selection and a menu
 * of reports and settings. The grid is given no row data: DrawGrid asks for a cell, the callback
 * hands the question to CellText, and that finds the row in the manager's current list and fetches
 * figures from the quant API. A row number is therefore just a position in that list. A click goes
 * the other way and changes the manager first, because the charts read the selection from there.
 */
#include "StrategyRunning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "CheckedFormat.h"
#include "Globals.h"
#include "GridHelpers.h"
#include "Painter.h"
#include "QuantDesk.h"
#include "QuantPalette.h"
#include "ParamSettingDlg.h"
#include "ReportViews.h"
#include "StrategyManager.h"
#include "StrategyMonitor.h"
#include "korvane/ClientLinkApi.h"
#include "platform/Codepage.h"

namespace quantdesk {

namespace {

enum : int {
  kRunningHeadBack = 22,
  kRunningText = 19,
  kRunningStripeOdd = 58,
  kRunningStripeEven = 59,
  kRunningSelFrame = 60,
  kRunningFailedRow = 68,
  kRunningFailedGlyph = 57,
};
constexpr std::uint16_t kFailedGlyph = 0xE608;
constexpr std::size_t kShortTextChars = 20;

struct RunningColumn {
  int text;
  unsigned width;
};
// The position here is the column number that CellText switches on, and DrawGrid treats 0 and
// those from 10 on specially, so a column moved here must be moved there too.
constexpr RunningColumn kRunningColumns[StrategyRunning::kColumns] = {
    {5, 50},  {6, 110}, {8, 75},   {9, 75},  {7, 150}, {10, 75},  {11, 75},
    {40, 75}, {153, 75}, {41, 75}, {12, 75}, {13, 75}, {154, 75}, {158, 75}};

// A GBK text of a fixed field: it ends at its NUL or at the field's width.
std::wstring FieldText(const char* field, std::size_t width) {
  return platform::ToWide(std::string_view(field, strnlen(field, width)));
}

std::wstring Cut(std::wstring text, std::size_t chars) {
  if (text.size() > chars) text.resize(chars);
  return text;
}

// The offset counts bytes from the start of the structure and depends on its exact layout. Offsets
// such as 210 are not multiples of four, so the value is copied out instead of being read through
// an int pointer. The caller must keep offset plus size inside the structure.
std::int32_t I32At(const korvane::StrategyInfo& info, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&info) + offset, sizeof v);
  return v;
}

double F64At(const korvane::StrategyInfo& info, std::size_t offset) {
  double v;
  std::memcpy(&v, reinterpret_cast<const char*>(&info) + offset, sizeof v);
  return v;
}

// Two decimals and no grouping: 1234.5 becomes 1234.50.
std::wstring Amount(double v) {
  wchar_t buf[51];
  std::swprintf(buf, 51, L"%.2f", v);
  return buf;
}

}  // namespace

StrategyRunning::StrategyRunning(QuantDesk* panel, StrategyManager* manager, korvane::IClientLink* clientLink)
    : panel_(panel), manager_(manager), clientLink_(clientLink), menu_(nullptr, VC_MENUTEMP_0) {
  InitRunningColumns();
  ShowHead();
  SetFrameWeight(0);
  ShowScroll(0);
  ShowScroll(1);
  SetSelectRow(1);
  SetMultiSelect(0);
  ApplyGridColours(this);
  SetFont(L"SimSun", 13.0f, DWRITE_FONT_WEIGHT_NORMAL);
  SetColDragMode(VC_COLUMN_DRAG_NONE);
  // From here on the grid gets its cell texts by calling back, so nothing has to be stored per
  // row.
  SetOnGetCellData(this, static_cast<VCOnGetCellData>(&StrategyRunning::OnRunningCellData));
  menu_.SetOnCommand(this, static_cast<VCOnMenuCommand>(&StrategyRunning::OnMenuCommand));
}

// Takes down a menu that may still be open before the grid that handles its commands goes.
StrategyRunning::~StrategyRunning() { menu_.Hide(); }

// Titles and menu texts can be had without a manager too, through QuantText.
std::wstring StrategyRunning::Text(int id) const { return manager_ ? manager_->Text(id) : QuantText(id); }

void StrategyRunning::InitRunningColumns() {
  for (unsigned c = 0; c < unsigned(kColumns); ++c) {
    VC_COLUMN_INFO info{};
    // The id equals the insertion position, which is also the number CellText expects.
    info.id = int(c);
    info.headAlign = VC_H_ALIGN_LEFT;
    info.cellAlign = VC_H_ALIGN_LEFT;
    info.width = kRunningColumns[c].width;
    InsertColumn(c, Text(kRunningColumns[c].text).c_str(), info);
  }
  ShowScroll(1);
  SetRowHeight(25);
  SetRowCountScrolled(this, 0, false);
}

void StrategyRunning::ApplyColours() {
  ApplyGridColours(this);
  Redraw();
}

// Fetches the list anew on each call, so the answer follows the manager's present partition and
// order. A row past the end gives null, which can happen while the grid's row count lags behind
// the list.
StrategyEntry* StrategyRunning::EntryAt(unsigned row) const {
  if (!manager_) return nullptr;
  std::vector<StrategyEntry*> list;
  manager_->GetCurrentList(list);
  return row < list.size() ? list[row] : nullptr;
}

std::wstring StrategyRunning::CellText(unsigned row, unsigned col) {
  const StrategyEntry* entry = EntryAt(row);
  if (!entry || col >= unsigned(kColumns)) return {};
  // Zeroed first, so that without a quant API the cells have defined contents: strategy id 0,
  // amounts 0.00, an empty user.
  korvane::StrategyInfo info{};
  if (korvane::IQuantApi* quant = manager_->Quant()) quant->GetStrategyInfo(entry->id, &info);
  const korvane::StrategyStatus& s = info.Status;
  switch (col) {
    case 0:
      return std::to_wstring(s.StrategyId);
    case 1:
      return FieldText(info.UserNo, sizeof info.UserNo);
    case 2: {
      if (!clientLink_) return {};
      // One byte longer than the field, so the copy ends in a NUL even when the contract fills the
      // whole field.
      char contract[sizeof s.ContractNo + 1] = {};
      std::memcpy(contract, s.ContractNo, strnlen(s.ContractNo, sizeof s.ContractNo));
      char name[101] = {};
      if (!clientLink_->GetContractDisplayName(contract, name)) return {};
      return Cut(FieldText(name, 100), 100);
    }
    case 3: {
      // Kind 'T' with 0 is text 75 alone and any other 'T' puts the number before text 76. 'M' and
      // 'D' need a positive number: 'M' with 15 gives "15" followed by text 77. Other combinations
      // leave the cell empty.
      const int slice = int(s.Period);
      std::wstring unit;
      if (s.PeriodKind == 'T' && slice == 0) return Cut(Text(75), kShortTextChars);
      if (s.PeriodKind == 'T') unit = Text(76);
      else if (s.PeriodKind == 'M' && slice > 0) unit = Text(77);
      else if (s.PeriodKind == 'D' && slice > 0) unit = Text(78);
      else return {};
      return Cut(std::to_wstring(slice) + unit, kShortTextChars);
    }
    case 4:
      // The name may fill all its characters without a NUL, hence the bounded length.
      return std::wstring(entry->name, wcsnlen(entry->name, kNameChars));
    case 5:
      // The state is a character, so it is compared with '0' and not with zero; anything else
      // takes text 149.
      return Text(s.State == '0' ? 148 : 149);
    case 6:
      // Phases other than 'C' and 'H' share text 155, including the zero of an unfilled structure.
      return Text(info.RunPhase == 'C' ? 157 : info.RunPhase == 'H' ? 156 : 155);
    case 7:
    case 8:
    case 9: {
      // Each column shows two neighbouring 32-bit numbers through the pattern in text 159; column
      // 8 reads offsets 218 and 222.
      static constexpr std::size_t kPairs[3] = {210, 218, 242};
      const std::size_t at = kPairs[col - 7];
      const std::wstring format = Text(159);
      return Cut(korvane::common::FormatChecked(format.c_str(), {int(I32At(info, at)), int(I32At(info, at + 4))}),
                 kShortTextChars);
    }
    default: {
      // The offsets follow the column order, not the structure's: column 10 reads 290 and column
      // 12 goes back to 274. The column check at the top keeps the index within reach.
      static constexpr std::size_t kAmounts[4] = {290, 298, 274, 282};
      return Amount(F64At(info, kAmounts[col - 10]));
    }
  }
}

void StrategyRunning::OnRunningCellData(void*, unsigned row, unsigned col, int, VC_GRID_CELL_DATA& data) {
  if (col >= unsigned(kColumns)) return;
  // The grid receives a bare pointer, so the string has to outlive this call. There is one buffer
  // per column, and a pointer holds until the same column is asked for again, whatever the row.
  cells_[col] = CellText(row, col);
  // A row without an entry leaves data untouched, while an empty text of a real entry is still
  // handed over.
  if (cells_[col].empty() && !EntryAt(row)) return;
  data.text = cells_[col].c_str();
  data.textLen = unsigned(cells_[col].size());
}

// ---- Drawing ----

void StrategyRunning::DrawHead(void* renderTarget) {
  korvane::kit::TPainter painter(renderTarget);
  painter.untrimmed = false;
  D2D_RECT_F head{};
  GetHeadRect(head);
  painter.FillRect(head, QuantColour(kRunningHeadBack));
  // DrawGrid sums the widths in the same way, from the scroll position and without hidden columns;
  // if one changes alone, titles and cells drift apart.
  float x = head.left - GetScrollPos(0);
  for (unsigned c = 0; c < GetColCount(); ++c) {
    VC_COLUMN_INFO info{};
    const wchar_t* title = GetColumnInfo(c, info);
    if (info.hidden) continue;
    const D2D_RECT_F cell{x, head.top, x + float(info.width), head.bottom};
    // A column partly scrolled out shows no title.
    if (title && cell.left >= head.left - 0.5f && cell.right <= head.right + 0.5f) painter.DrawText(title, cell, QuantColour(kRunningText), Globals().text13, 2, 2);
    x += float(info.width);
  }
}

void StrategyRunning::DrawGrid(void* renderTarget) {
  korvane::kit::TPainter painter(renderTarget);
  painter.untrimmed = false;
  D2D_RECT_F body{};
  GetGridRect(body);
  const float h = float(GetRowHeight());
  // The row height is a divisor below.
  if (h <= 0) return;
  const float scrollY = GetScrollPos(1);
  const float scrollX = GetScrollPos(0);
  // Scrolled by 60 with rows of 25, the first row is floor(2.4) = 2 and its top lies 10 above the
  // body. In a body 200 high, rows 2 to 9 are painted, and row 10 would end at 215, so it is left
  // out.
  const unsigned first = unsigned(std::floor(std::fabs(scrollY) / h));
  const unsigned slots = unsigned(std::ceil((body.bottom - body.top) / h));
  auto top = [&](unsigned j) { return body.top + float(j) * h - scrollY; };
  // Stripes also fill the space below the last strategy. Their colour goes by row number, not by
  // screen position, so they move with the rows when scrolling. The extra slot makes up for a
  // first row that is partly scrolled out.
  for (unsigned j = first; j < first + slots + 1; ++j) {
    if (top(j) + h > body.bottom) break;
    painter.FillRect({body.left, top(j), body.right, top(j) + h},
                     QuantColour(j % 2 ? kRunningStripeOdd : kRunningStripeEven));
  }
  std::vector<StrategyEntry*> list;
  if (manager_) manager_->GetCurrentList(list);
  for (unsigned j = first; j < GetRowCount(); ++j) {
    const float y = top(j);
    if (y + h > body.bottom) break;
    // The row count is set apart from the list and may be larger for a moment.
    if (j >= list.size() || !list[j]) continue;
    const bool failed = list[j]->state == kStateFailed;
    // Painted over the stripe and before the texts, which would otherwise be covered.
    if (failed) painter.FillRect({body.left, y, body.right, y + h}, QuantColour(kRunningFailedRow));
    float x = body.left - scrollX;
    for (unsigned c = 0; c < GetColCount(); ++c) {
      VC_COLUMN_INFO info{};
      GetColumnInfo(c, info);
      if (info.hidden) continue;
      const float right = x + float(info.width);
      VC_GRID_CELL_DATA data{};
      DoMsgGetCellData(j, c, 0, data);
      // Copied at once, since the pointer leads into the callback's column buffer.
      const std::wstring text = data.text ? std::wstring(data.text, data.textLen) : std::wstring();
      D2D_RECT_F cell{x, y, right, y + h};
      int align = 2;
      if (c == 0) {
        cell.left += 5;
        if (failed && Globals().icon13 && x >= body.left - 0.5f)
          painter.DrawGlyph(kFailedGlyph, {cell.left, y, cell.left + 17, y + h}, QuantColour(kRunningFailedGlyph),
                            Globals().icon13);
        // The glyph's 17 pixels are reserved on rows that have not failed as well, so the ids line
        // up, 22 pixels in.
        cell.left += 17;
        align = 0;
      } else if (c >= 10) {
        align = 1;
      }
      // A cell cut off at either side shows no text, as in the head; half a pixel is allowed for
      // rounding.
      const bool whole = x >= body.left - 0.5f && right <= body.right + 0.5f;
      if (!text.empty() && whole) painter.DrawText(text.c_str(), cell, QuantColour(kRunningText), Globals().text13, align, 2);
      x = right;
    }
    // The frame comes after the cells so that nothing paints over it. A negative selectedRow_
    // matches no row.
    if (int(j) == selectedRow_) {
      platform::gfx::SolidBrush frame(QuantColour(kRunningSelFrame));
      painter.Target()->DrawRectangle({body.left - 0.5f, y + 0.5f, body.right + 1, y + h}, frame, 1.0f);
    }
  }
}

// ---- Click and menu ----

void StrategyRunning::MsgMouseDown(unsigned short keys, int x, int y) {
  // The base class handles the click first, then the selection and the menu follow.
  VCGridCtrl::MsgMouseDown(keys, x, y);
  OnRunningClick(this, keys, x, y);
}

void StrategyRunning::OnRunningClick(void*, unsigned short keys, int x, int y) {
  char inHead = 0;
  int row = -1, col = -1;
  HitTest(x, y, inHead, row, col);
  // A click on the head or on empty space keeps the earlier row, and the steps below go on with
  // that one.
  if (!inHead && row >= 0 && unsigned(row) < GetRowCount()) selectedRow_ = row;
  if (manager_ && selectedRow_ >= 0) {
    std::vector<StrategyEntry*> list;
    manager_->GetCurrentList(list);
    if (unsigned(selectedRow_) < list.size()) {
      const StrategyEntry* entry = list[unsigned(selectedRow_)];
      const StrategyEntry* selected = manager_->FindStrategy(manager_->CurrentPartition(), manager_->SelectedName());
      // Ids are compared so that a click on the strategy already selected does not rebuild its
      // charts.
      if (!selected || selected->id != entry->id) {
        // The manager must change before RefreshCharts, which asks it for the selected id; in the
        // other order the charts would show the previous strategy.
        manager_->SelectStrategy(std::wstring(entry->name, wcsnlen(entry->name, kNameChars)), false);
        if (panel_) {
          if (panel_->Monitor()) panel_->Monitor()->RefreshCharts();
          panel_->RefreshRunning(false);
          panel_->SelectStrategyNode(selectedRow_);
        }
        Redraw();
      }
    }
  }
  // The menu opens after the selection has moved, so its commands concern the row just clicked.
  if (keys != 2) return;
  BuildMenu();
  ShowMenuAt(menu_, this, x, y);
}

void StrategyRunning::BuildMenu() {
  menu_.Clear();
  const bool row = selectedRow_ >= 0;
  // Indexed by command id, so the order must follow the ids 0 to 3. Fitting the columns is
  // possible without a row; the other commands are greyed until one is selected.
  static constexpr int kTexts[4] = {18, 309, 251, 287};
  for (unsigned id = 0; id < 4; ++id) {
    menu_.InsertMenu(-1, Text(kTexts[id]).c_str(), id);
    menu_.SetEnabled(menu_.GetMenuInd(id), id == kCmdFitColumns || row ? 1 : 0);
  }
}

void StrategyRunning::OnMenuCommand(void*, unsigned id) {
  switch (id) {
    case kCmdReport:
      ShowBacktestReport();
      break;
    case kCmdCombination:
      ShowCombReport();
      break;
    case kCmdOptimise:
      OpenParamSetting();
      break;
    case kCmdFitColumns:
      AutoFitColumns();
      break;
    default:
      break;
  }
}

void StrategyRunning::OpenParamSetting() {
  OptimisationHost host;
  host.manager = manager_;
  host.poster = panel_ ? panel_->Poster() : nullptr;
  host.parallel = parallel_;
  // This callback writes into the grid, so the grid must live as long as the host can call it. The
  // number is kept for the next time the dialog opens.
  host.storeParallel = [this](int n) { parallel_ = n; };
  host.saveConfig = [panel = panel_] {
    if (panel) panel->SaveConfig();
  };
  RunParamSetting(GetOwnerForm(), std::move(host));
}

void StrategyRunning::AutoFitColumns() {
  D2D_RECT_F body{};
  GetGridRect(body);
  const float h = float(GetRowHeight());
  const float scrollY = GetScrollPos(1);
  // The same first row as in DrawGrid: just the rows in view are measured, so a longer text
  // scrolled out of sight does not widen its column.
  const unsigned first = h > 0 ? unsigned(std::floor(std::fabs(scrollY) / h)) : 0;
  for (unsigned c = 0; c < GetColCount(); ++c) {
    VC_COLUMN_INFO info{};
    const wchar_t* title = GetColumnInfo(c, info);
    // Copied because the same title is handed back to the grid with the new width.
    const std::wstring head = title ? title : L"";
    float widest = korvane::kit::MeasureText(head.c_str(), Globals().text13).width;
    for (unsigned j = first; h > 0 && j < GetRowCount(); ++j) {
      if (body.top + float(j + 1) * h - scrollY > body.bottom) break;
      const std::wstring text = CellText(j, c);
      if (!text.empty()) widest = std::max(widest, korvane::kit::MeasureText(text.c_str(), Globals().text13).width);
    }
    // A widest text of 63.7 pixels gives 63 + 16 = 79. The title is measured too, so an empty grid
    // still fits its heads.
    info.width = unsigned(std::floor(widest)) + 16;
    SetColumnInfo(c, head.c_str(), info);
  }
  Redraw();
}

}  // namespace quantdesk
