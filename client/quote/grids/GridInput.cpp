// The base grid's keys, mouse and linkage: selection and scrolling, column
// resizing and moving, header clicks that sort, and the command-bus
// messages that tell the rest of the terminal which contract was picked.
// UI thread only; the frame is reached through the owner (the facade).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "DataDealTimer.h"
#include "GridControl.h"
#include "GridSkin.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/WinTypes.h"

namespace quoteboard {
namespace {

std::string InputField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

bool AltHeld(char sys) { return sys || ComGetAsyncKeyState(VK_MENU); }
bool CtrlHeld() { return ComGetAsyncKeyState(VK_CONTROL); }

// A price of the click linkage as a plain decimal.
std::string LinkagePrice(double value, const korvane::TContractEntry* contract, const korvane::TSpreadDefEntry* spread) {
  korvane::IClientLink* link = Context().clientLink;
  char out[64] = {};
  if (link && spread) {
    link->FormatPrice(value, spread->Precision, spread->PriceDenominator, out, false, false);
    out[20] = 0;
    return out;
  }
  if (!link || !contract || !contract->Commodity) {
    std::snprintf(out, sizeof(out), "%g", value);
    return out;
  }
  const auto& core = contract->Commodity->Core;
  if (core.Denominator > 1)
    link->FormatPrice(value, core.Precision, 1, out, false, false);
  else
    link->FormatContractPrice(value, contract->Commodity, out, false, false);
  out[sizeof(out) - 1] = 0;
  return out;
}

}  // namespace

// ---- Geometry -------------------------------------------------------------------

int GridControl::VisibleRowCount() const {
  const int h = GridRowHeight();
  return h > 0 ? static_cast<int>((rowsRect_.bottom - rowsRect_.top) / h) : 0;
}

int GridControl::FittingRowCount() const {
  const int h = GridRowHeight();
  return h > 0 ? static_cast<int>(std::ceil((rowsRect_.bottom - rowsRect_.top) / h)) : 0;
}

int GridControl::PageRowCount() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return static_cast<int>(rows_.size());
}

float GridControl::ColumnsLeft() const { return MarkColumnShown() ? kMarkColumnWidth : 0; }

bool GridControl::HitHeader(int x, int y) const {
  return headerRect_.top <= y && y < headerRect_.bottom && headerRect_.left < x && x <= headerRect_.right;
}

int GridControl::HitColumnEdge(int x) const {
  float edge = ColumnsLeft();
  for (int k = 0; k < columnCount_; ++k) {
    edge += columns_[k].Width;
    if (edge - 5 <= x && x <= edge + 5) return k;
  }
  return -1;
}

int GridControl::HitColumn(int x) const {
  float left = ColumnsLeft();
  for (int k = 0; k < columnCount_; ++k) {
    if (left <= x && x < left + columns_[k].Width) return k;
    left += columns_[k].Width;
  }
  return -1;
}

void GridControl::MoveVerticalThumb() {
  const int plateRows = PlateRowCount();
  if (plateRows > 0)
    vScroll_.SetThumbPos(static_cast<float>(topRow_) / plateRows * (rowsRect_.bottom - rowsRect_.top) + rowsRect_.top);
}

bool GridControl::sortReady() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return sortReady_;
}

void GridControl::NotifySelection() {
  if (korvane::QGridSpi* spi = Spi()) spi->OnSelectionChanged();
}

// ---- Selected contract ----------------------------------------------------------

std::string GridControl::SelectedRowText() const {
  if (!plate_ || selectedRow_ < 0) return {};
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (sortState_ != 0) {
      if (static_cast<std::size_t>(selectedRow_) >= sortRows_.size()) return {};
      return InputField(sortRows_[selectedRow_].ContractNo, sizeof(sortRows_[selectedRow_].ContractNo));
    }
  }
  if (static_cast<std::size_t>(selectedRow_) >= plate_->Rows.size()) return {};
  const PlateRow& row = plate_->Rows[selectedRow_];
  if (row.IsSpread) return InputField(row.SpreadCode, sizeof(row.SpreadCode));
  const auto* c = static_cast<const korvane::TContractEntry*>(row.Contract);
  return c ? InputField(c->ContractNo, sizeof(c->ContractNo)) : std::string();
}

bool GridControl::GetSelectedContractText(char* out101) const {
  if (!out101) return false;
  const std::string text = SelectedRowText();
  if (text.empty()) return false;
  std::snprintf(out101, 101, "%s", text.c_str());
  return true;
}

void GridControl::SendContractCommand(const char* name, const korvane::TContractEntry* contract) {
  if (!owner_) return;
  std::string code;
  if (contract)
    code = InputField(contract->ContractNo, sizeof(contract->ContractNo));
  else
    code = SelectedRowText();
  char text[160];
  std::snprintf(text, sizeof(text), "contractid=%s;field=126;src=grid", code.c_str());
  owner_->SendLinkMsg(name, code.empty() ? "" : text, false);
}

void GridControl::SendSelectedContractCommand(const char* name) {
  const korvane::TContractEntry* contract = GetSelectedContract();
  if (!contract && SelectedRowText().empty()) return;
  SendContractCommand(name, contract);
}

void GridControl::SendKeyCommand(const char* name, std::uint64_t key) {
  if (!owner_ || key > 135) return;
  char text[24];
  std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(key));
  owner_->SendLinkMsg(name, text, false);
}

// ---- Keys -----------------------------------------------------------------------

bool GridControl::SelectPrevRow() {
  const int plateRows = PlateRowCount();
  if (!plate_ || selectedRow_ >= plateRows) return false;
  --selectedRow_;
  const bool scrolled = selectedRow_ < topRow_;
  if (scrolled) {
    if (selectedRow_ < 0) {
      selectedRow_ = plateRows - 1;
      topRow_ = plateRows >= FittingRowCount() ? std::max(0, plateRows + 1 - PageRowCount()) : 0;
    } else {
      topRow_ = std::max(0, topRow_ - 1);
    }
  }
  FollowSelection(scrolled);
  return true;
}

bool GridControl::SelectNextRow() {
  const int plateRows = PlateRowCount();
  if (!plate_ || selectedRow_ < 0) return false;
  ++selectedRow_;
  const int rowCount = PageRowCount();
  const bool fills = plateRows >= FittingRowCount();
  const bool scrolled =
      (fills && selectedRow_ + 1 >= topRow_ + rowCount) || (!fills && selectedRow_ >= topRow_ + rowCount);
  if (scrolled) {
    if (selectedRow_ < plateRows) {
      ++topRow_;
    } else {
      selectedRow_ = 0;
      topRow_ = 0;
    }
  }
  FollowSelection(scrolled);
  return true;
}

// After a key step: the page follows a scrolled selection; otherwise only
// the selection's paint changes.
void GridControl::FollowSelection(bool scrolled) {
  if (!scrolled) {
    InvalidateAll();
    return;
  }
  MoveVerticalThumb();
  RefreshRows(false);
  headerDirty_ = true;
}

void GridControl::OnKeyDown(uint64_t vkey, uint64_t, char sys) {
  korvane::QGridSpi* spi = Spi();
  const int plateRows = PlateRowCount();
  const bool option = plate_ && plate_->IsOption;
  switch (vkey) {
    case VK_RETURN:
      if (!spi) return;
      if (QuoteSettings().Base.cQuoteEnterOper == 0)
        spi->ShowMinuteChart();
      else
        spi->ShowDayChart();
      return;
    case VK_F8:
      if (spi) spi->ShowDayChart();
      return;
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_ESCAPE:
    case VK_F2:
    case VK_F5:
    case VK_NUMLOCK:
      return;
    case VK_PRIOR:
      if (!plate_ || topRow_ < 1) return;
      topRow_ = std::max(0, topRow_ - VisibleRowCount());
      MoveVerticalThumb();
      RefreshRows(false);
      Redraw();
      return;
    case VK_NEXT:
      if (!plate_ || topRow_ + PageRowCount() >= plateRows) return;
      topRow_ = std::max(0, std::min(topRow_ + VisibleRowCount(), plateRows - VisibleRowCount()));
      MoveVerticalThumb();
      RefreshRows(false);
      Redraw();
      return;
    case VK_LEFT:
    case VK_RIGHT: {
      if (!plate_ || option) return;
      if (vkey == VK_LEFT) {
        if (firstColumn_ < 1) return;
        --firstColumn_;
      } else {
        if (firstColumn_ >= plate_->VisibleColumnCount() - 1 || hScroll_.IsAtEnd()) return;
        ++firstColumn_;
      }
      float w = 0, h = 0;
      GetSize(w, h);
      const int all = plate_->VisibleColumnsWidth();
      if (all > 0) hScroll_.SetThumbPos(static_cast<float>(plate_->VisibleColumnsWidthFrom(firstColumn_)) / all * w);
      backgroundDirty_ = true;
      RebuildPage();
      Redraw();
      return;
    }
    case VK_UP:
    case VK_DOWN:
      if (!(vkey == VK_UP ? SelectPrevRow() : SelectNextRow())) return;
      NotifySelection();
      Redraw();
      SendContractCommand(vkey == VK_UP ? "VK_UP" : "VK_DOWN", GetSelectedContract());
      return;
    case VK_F3:
      if (spi) spi->ShowSseIndex();
      return;
    case VK_F4:
      if (spi) spi->ShowSzseIndex();
      return;
    case VK_F6:
      if (spi) spi->ShowUserPlates();
      return;
    case VK_F10:
      ShowCommodityInfo();
      return;
    default:
      break;
  }
  int digit = 0;
  if (vkey >= '1' && vkey <= '5') digit = static_cast<int>(vkey - '0');
  if (vkey >= VK_NUMPAD1 && vkey <= VK_NUMPAD5) digit = static_cast<int>(vkey - VK_NUMPAD0);
  if (digit > 0 && AltHeld(sys)) {
    AddToUserPlateN(digit);
    return;
  }
  if (vkey == 'D' && AltHeld(sys)) {
    DeleteSelectedContract();
    if (owner_) owner_->SendLinkMsg("Switch_Plate", "", false);
    return;
  }
  if (vkey == 'F') {
    if (AltHeld(sys)) HideSelectedCommodity();
    return;
  }
  if ((vkey == 'M' || vkey == 'X') && CtrlHeld() && PageRowCount() > 0 && plate_ && !option) {
    if (!spi) return;
    if (vkey == 'M')
      spi->ShowMultiContractCharts(MultiContractCount(), QuoteSettings().Base.cQuoteDBClickEnterOper == 0 ? 1 : 0);
    else
      spi->ShowMultiPeriodCharts(MultiPeriodCount(), 1);
    return;
  }
  SendKeyCommand("OnKeyDown", vkey);
}

void GridControl::OnMouseWheel(unsigned short, short delta) {
  if (delta == 0 || !plate_) return;
  int d = delta;
  if (d > 0 && d <= 120) d = 120;
  if (d < 0 && d >= -120) d = -120;
  const int n = d / 120;
  const int v = VisibleRowCount();
  const int plateRows = PlateRowCount();
  const int top = topRow_ - n;
  const bool refused = top < 0 || plateRows - v < top || plateRows < v;
  if (refused && !(n > 0 && top >= 0 && plateRows < v + top)) return;
  topRow_ = top;
  MoveVerticalThumb();
  InvalidateAll();
  RefreshRows(false);
  Redraw();
}

// ---- Mouse ----------------------------------------------------------------------

void GridControl::OnMouseDown(unsigned short keys, int x, int y) {
  SetFocus();
  korvane::QGridSpi* spi = Spi();
  if (spi && !spi->IsActive()) {
    spi->Activate(1);
    if (owner_) owner_->SendLinkMsg("SetActiveWindow", "false", true);
  }
  float w = 0, h = 0;
  GetSize(w, h);
  const bool inRows = x >= 0 && x < w - 8 && y >= headerRect_.bottom && y < rowsRect_.bottom;
  if (keys & MK_LBUTTON) {
    leftDown_ = true;
    pressX_ = x;
    pressY_ = y;
    if (hScroll_.HitThumb(x, y)) {
      hThumbDrag_ = true;
      SetCapture();
      return;
    }
    if (vScroll_.HitThumb(x, y)) {
      vThumbDrag_ = true;
      if (refreshTimer_) refreshTimer_->SetTimer(100);
      SetCapture();
      return;
    }
    if (inRows) {
      rowPressed_ = true;
      OnRowClick(x, y);
    } else if (plate_ && y >= headerRect_.top && y < headerRect_.bottom) {
      if (x >= markIconRect_.left && x < markIconRect_.right && y >= markIconRect_.top && y < markIconRect_.bottom &&
          markIconRect_.right > markIconRect_.left) {
        if (owner_) owner_->CallUserSink3(x, y);
        return;
      }
      PressColumnEdge(x);
    }
    return;
  }
  if ((keys & MK_RBUTTON) && inRows) OnRowClick(x, y);
}

void GridControl::PressColumnEdge(int x) {
  resizingField_ = -1;
  const int edge = HitColumnEdge(x);
  if (edge >= 0 && plate_) {
    resizingField_ = columns_[edge].FieldId;
    SetCapture();
    POINT cursor{};
    ComGetCursorPos(&cursor);
    ScreenToCtrl(this, cursor);
    dragPoint_ = cursor;
    dragPoint_.x = x;
    dragMode_ = 2;
    return;
  }
  pressedColumn_ = HitColumn(x);
}

void GridControl::OnMouseMove(unsigned short keys, int x, int y) {
  if (!plate_) return;
  float w = 0, h = 0;
  GetSize(w, h);
  float pos = 0;
  if (hThumbDrag_) {
    if (hScroll_.Drag(&pos) && w > 0) {
      firstColumn_ = std::max(0, plate_->ColumnAtOffset(static_cast<int>(plate_->VisibleColumnsWidth() * pos / w)));
      backgroundDirty_ = true;
      RebuildPage();
      Redraw();
    }
    return;
  }
  if (vThumbDrag_) {
    if (vScroll_.Drag(&pos)) {
      const float height = rowsRect_.bottom - rowsRect_.top;
      const int plateRows = PlateRowCount();
      const float p = pos - rowsRect_.top;
      int top = height > 0 ? std::max(0, static_cast<int>(std::ceil(plateRows * p / height))) : 0;
      if (vScroll_.IsAtEnd() && !plate_->IsOption) ++top;
      topRow_ = top;
      InvalidateAll();
      RefreshRows(true);
      Redraw();
    }
    return;
  }
  const bool onEdge = HitColumnEdge(x) >= 0;
  if (HitHeader(x, y)) {
    ComSetCursor(movingColumn_ || !onEdge ? 0 : 1);
    if ((keys & MK_LBUTTON) && !draggingRow_ && pressedColumn_ >= 0 && !movingColumn_ && dragMode_ != 2) {
      movingColumn_ = true;
      SetCapture();
    }
  } else if (dragMode_ != 2) {
    ComSetCursor(0);
    if (selfPlateMode_ && (keys & MK_LBUTTON) && selectedRow_ >= 0 && rowPressed_ && y >= rowsRect_.top &&
        y < rowsRect_.bottom && (std::abs(x - pressX_) > 1 || std::abs(y - pressY_) > 1) && !draggingRow_) {
      draggingRow_ = true;
      backgroundDirty_ = headerDirty_ = true;
      SetCapture();
    }
  }
  if (movingColumn_) {
    const int c = HitColumn(x);
    if (c >= 0 && c != dropColumn_) {
      dropColumn_ = c;
      headerDirty_ = allCellsDirty_ = true;
      Redraw();
    }
  } else if (dragMode_ == 2) {
    const int d = x - dragPoint_.x;
    for (int i = 0; i < plate_->ColumnCount; ++i) {
      korvane::PlateColumn& column = plate_->Columns[i];
      if (column.FieldId != resizingField_) continue;
      const int width = column.Width + d;
      if (width < 15 || width > 800) break;
      dragPoint_.x = x;
      column.Width = static_cast<std::uint16_t>(width);
      RebuildPage();
      plate_->SaveQuoteFields();
      Redraw();
      break;
    }
  } else if (draggingRow_) {
    const int row = static_cast<int>((y - rowsRect_.top) / std::max(1, GridRowHeight())) + topRow_;
    if (row >= 0 && row < PlateRowCount()) {
      dropRow_ = row;
      allCellsDirty_ = true;
      Redraw();
    }
  }
  if (loginPromptShown_) {
    // The prompt's link lights up under the pointer.
    loginLinkHover_ = x >= loginButtonRect_.left && x < loginButtonRect_.right && y >= loginButtonRect_.top &&
                      y < loginButtonRect_.bottom;
    Redraw();
  }
}

void GridControl::OnMouseUp(unsigned short keys, int x, int y) {
  if (keys & MK_RBUTTON) {
    if (plate_ && plate_->IsHotSpot) return;
    BuildContextMenu();
    int sx = x, sy = y;
    CtrlToScreen(this, sx, sy);
    if (menu_ && menu_->GetCount() > 0) menu_->Show(sx, sy);
    return;
  }
  const bool thumb = hThumbDrag_ || vThumbDrag_;
  if (hThumbDrag_) hScroll_.EndDrag();
  if (vThumbDrag_) vScroll_.EndDrag();
  hThumbDrag_ = vThumbDrag_ = false;
  if (refreshTimer_) {
    refreshTimer_->Flush();
    refreshTimer_->SetTimer(0);
  }
  const bool wasResizing = dragMode_ == 2;
  dragMode_ = 0;
  resizingField_ = -1;
  leftDown_ = false;
  rowPressed_ = false;
  KillCapture();
  if (thumb) return;
  if (movingColumn_ && pressedColumn_ >= 0 && dropColumn_ >= 0) {
    DropColumn();
    movingColumn_ = false;
    pressedColumn_ = -1;
    dropColumn_ = -1;
    headerDirty_ = allCellsDirty_ = true;
  } else if (draggingRow_ && dropRow_ >= 0) {
    DropRow();
    draggingRow_ = false;
    dropRow_ = -1;
    InvalidateAll();
  } else if (!wasResizing && y >= headerRect_.top && y < headerRect_.bottom) {
    OnHeaderClick(x);
  }
  movingColumn_ = false;
  draggingRow_ = false;
  Redraw();
}

void GridControl::OnMouseDbClk(unsigned short, int x, int y) {
  SetFocus();
  if (!plate_ || plate_->IsHotSpot) return;
  float w = 0, h = 0;
  GetSize(w, h);
  if (!(x >= 0 && x < w - 8 && y >= headerRect_.bottom && y < rowsRect_.bottom)) return;
  const int row = static_cast<int>((y - headerRect_.bottom) / std::max(1, GridRowHeight())) + topRow_;
  if (row >= PlateRowCount() || HitColumn(x) < 0) return;
  korvane::QGridSpi* spi = Spi();
  if (!spi) return;
  if (QuoteSettings().Base.cQuoteDBClickEnterOper != 0)
    spi->ShowDayChart();
  else
    spi->ShowMinuteChart();
}

void GridControl::OnHeaderClick(int x) {
  if (HitColumnEdge(x) >= 0) return;
  const int c = HitColumn(x);
  if (c < 0 || !plate_) return;
  const int field = columns_[c].FieldId;
  const int kind = owner_ ? owner_->GetPlateBarKind() : 1;
  if (kind != 1 && kind != 2 && (field == 27 || field == 114)) return;
  if (!sortReady()) return;
  if (!SortBy(field)) return;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    sortState_ = sortState_ == 2 ? 1 : 2;
  }
  headerDirty_ = true;
  char text[24];
  std::snprintf(text, sizeof(text), "field=%d", field);
  if (owner_) owner_->SendLinkMsg("ContractsSort", text, false);
  pressedColumn_ = -1;
  movingColumn_ = false;
}

void GridControl::OnRowClick(int x, int y) {
  if (!plate_ || plate_->IsHotSpot) return;
  if (loginPromptShown_) {
    const auto inside = [x, y](const D2D_RECT_F& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    if (inside(loginButtonRect_)) {
      if (owner_) owner_->SendLinkMsg("ShowQuoteLogin", "", false);
      return;
    }
    if (inside(loginBoxRect_)) return;
  }
  const int row = static_cast<int>((y - headerRect_.bottom) / std::max(1, GridRowHeight())) + topRow_;
  if (row < 0 || row >= PlateRowCount()) return;
  selectedRow_ = row;
  SendClickLinkage("LButtonDown", x, y);
  InvalidateAll();
  NotifySelection();
  Redraw();
}

void GridControl::SendClickLinkage(const char* name, int x, int y) {
  if (!plate_ || !owner_ || std::strcmp(name, "LButtonDown") != 0) return;
  const int r = static_cast<int>((y - headerRect_.bottom) / std::max(1, GridRowHeight()));
  const int c = HitColumn(x);
  const std::vector<GridRowEntry> rows = PageRows();
  if (r < 0 || r >= static_cast<int>(rows.size()) || c < 0 || !rows[r].contract) return;
  const korvane::TContractEntry* contract = rows[r].contract;
  std::string values[5];
  LinkageValues(r, contract, nullptr, values);
  char text[556];
  std::snprintf(text, sizeof(text), "contractid=%s;field=%d;src=grid;LastP=%s;BidP=%s;BidV=%s;AskP=%s;AskV=%s;",
                InputField(contract->ContractNo, sizeof(contract->ContractNo)).c_str(), columns_[c].FieldId,
                values[0].c_str(), values[1].c_str(), values[2].c_str(), values[3].c_str(), values[4].c_str());
  owner_->SendLinkMsg(name, text, false);
}

void GridControl::LinkageValues(int r, const korvane::TContractEntry* contract, const korvane::TSpreadDefEntry* spread,
                                std::string out[5]) const {
  const int fields[5] = {4, 17, 18, 19, 20};
  if (r < 0 || r >= kPageRows) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (int i = 0; i < 5; ++i) {
    const int at = fieldColumn_[fields[i]] - 1;
    if (at < 0) continue;
    const korvane::TGridCell& cell = Cell(r, at);
    if (cell.Bytes[korvane::kGridCellValueKind] == 0 || cell.Bytes[korvane::kGridCellFieldId] != fields[i]) continue;
    if (fields[i] == 18 || fields[i] == 20) {
      std::int64_t v;
      std::memcpy(&v, cell.Bytes + korvane::kGridCellValue, sizeof(v));
      out[i] = std::to_string(v);
    } else {
      double v;
      std::memcpy(&v, cell.Bytes + korvane::kGridCellValue, sizeof(v));
      out[i] = LinkagePrice(v, contract, spread);
    }
  }
}

void GridControl::DropColumn() {
  const int i = pressedColumn_, c = dropColumn_;
  if (!plate_ || i == c || i < 0 || c < 0 || i >= columnCount_ || c >= columnCount_) return;
  const korvane::PlateColumn moved = columns_[i];
  if (i < c)
    std::copy(columns_ + i + 1, columns_ + c + 1, columns_ + i);
  else
    std::copy_backward(columns_ + c, columns_ + i, columns_ + i + 1);
  columns_[c] = moved;
  // Back into the plate: its first visible column takes on-screen column 0,
  // visible column j > firstColumn on screen takes on-screen column j - firstColumn.
  int j = 0;
  for (int k = 0; k < plate_->ColumnCount; ++k) {
    korvane::PlateColumn& column = plate_->Columns[k];
    if (!column.Visible) continue;
    if (j == 0) {
      column = columns_[0];
    } else if (j > firstColumn_ && j - firstColumn_ < columnCount_) {
      column = columns_[j - firstColumn_];
    }
    ++j;
  }
  plate_->SaveQuoteFields();
  RebuildPage();
}

}  // namespace quoteboard
