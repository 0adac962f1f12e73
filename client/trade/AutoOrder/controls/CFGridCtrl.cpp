#include "CFGridCtrl.h"

#include <cwchar>
#include <iterator>

namespace autoorder {

namespace {

void CopyCut(wchar_t* out, const wchar_t* text) {
  std::wcsncpy(out, text ? text : L"", CFGridCell::kMaxText);
  out[CFGridCell::kMaxText] = 0;
}

const wchar_t* TextOf(const CFGridCtrl::Row& row, int column) {
  auto it = row.find(column);
  return it == row.end() ? L"" : it->second.text;
}

}  // namespace

CFGridCtrl::CFGridCtrl(IGridCtrlSpi* receiver) : receiver_(receiver) {
  auto* self = static_cast<VCCallback*>(this);
  SetOnGetCellData(self, static_cast<VCOnGetCellData>(&CFGridCtrl::OnCellData));
  SetOnCellNotify(self, static_cast<VCOnCellNotify>(&CFGridCtrl::OnCellNotify));
}

CFGridCtrl::~CFGridCtrl() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  rows_.clear();
}

CFGridCtrl::Row* CFGridCtrl::RowAt(int row) {
  if (row < 0 || size_t(row) >= rows_.size()) return nullptr;
  return &*std::next(rows_.begin(), row);
}

void CFGridCtrl::InsertRow(int index, const wchar_t* text, const D3DCOLORVALUE& colour) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Row row;
  CFGridCell& cell = row[0];
  CopyCut(cell.text, text);
  cell.colour = colour;
  if (index >= 0 && size_t(index) < rows_.size()) {
    rows_.insert(std::next(rows_.begin(), index), std::move(row));
  } else {
    rows_.push_back(std::move(row));
  }
  VCGridCtrl::SetRowCount(unsigned(rows_.size()));
  UpdateVScroll();
}

void CFGridCtrl::SetCellText(int row, int column, const wchar_t* text, const D3DCOLORVALUE& colour) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Row* r = RowAt(row);
  if (r == nullptr) return;
  CFGridCell& cell = (*r)[column];
  CopyCut(cell.text, text);
  cell.colour = colour;
}

bool CFGridCtrl::GetCellText(int row, int column, wchar_t* buf, unsigned size) {
  Row* r = RowAt(row);
  if (r == nullptr || buf == nullptr || size == 0) return false;
  std::wcsncpy(buf, TextOf(*r, column), size - 1);
  buf[size - 1] = 0;
  return true;
}

void CFGridCtrl::SetCellFlag(int row, int column, bool value) {
  Row* r = RowAt(row);
  if (r == nullptr) return;
  (*r)[column].flag = value ? 1 : 0;
  RedrawLater();
}

std::uint8_t CFGridCtrl::GetCellFlag(int row, int column) {
  Row* r = RowAt(row);
  if (r == nullptr) return 0;
  auto it = r->find(column);
  return it == r->end() ? 0 : it->second.flag;
}

int CFGridCtrl::FindRow(const wchar_t* text) {
  const wchar_t* wanted = text ? text : L"";
  int n = 0;
  for (const Row& row : rows_) {
    if (std::wcscmp(TextOf(row, 0), wanted) == 0) return n;
    ++n;
  }
  return -1;
}

bool CFGridCtrl::DeleteRow(int row) {
  if (row < 0 || size_t(row) >= rows_.size()) return false;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (size_t(row) >= rows_.size()) return false;  // changed while waiting
  rows_.erase(std::next(rows_.begin(), row));
  VCGridCtrl::SetRowCount(unsigned(rows_.size()));
  ClearSelect();
  UpdateVScroll();
  return true;
}

void CFGridCtrl::DeleteAllRows() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  rows_.clear();
  ClearSelect();
  VCGridCtrl::SetRowCount(0);
  UpdateVScroll();
}

int CFGridCtrl::GetRowCount() { return int(rows_.size()); }

void CFGridCtrl::SortByColumn(int column) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (rows_.size() < 2) return;
  // std::list::sort is stable.
  rows_.sort([column](const Row& a, const Row& b) { return std::wcscmp(TextOf(a, column), TextOf(b, column)) > 0; });
}

void CFGridCtrl::UpdateVScroll() {
  const unsigned rows = unsigned(rows_.size()) + (IsShowHead() ? 1u : 0u);
  const long long needed = (long long)GetRowHeight() * rows;
  float w = 0, h = 0;
  GetSize(w, h);
  if ((long long)(int(h)) < needed) {
    ShowScroll(1);
  } else {
    SetScrollPos(1, 0, 1);
    HideScroll(1);
  }
}

void CFGridCtrl::UpdateHScroll() {
  int total = 0;
  const unsigned count = GetColCount();
  for (unsigned i = 0; i < count; ++i) {
    char visible = 0;
    D2D_RECT_F rect{};
    GetHeadRect(int(i), visible, rect);
    total = int(float(total) + (rect.right - rect.left));
  }
  float w = 0, h = 0;
  GetSize(w, h);
  if (float(total) > w) {
    ShowScroll(0);
  } else {
    HideScroll(0);
  }
}

void CFGridCtrl::OnCellData(void*, unsigned row, unsigned, int colId, VC_GRID_CELL_DATA& data) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Row* r = RowAt(int(row));
  if (r == nullptr || row >= rows_.size()) return;
  auto it = r->find(colId);
  if (it == r->end()) return;
  const CFGridCell& cell = it->second;
  data.text = cell.text;
  data.textLen = unsigned(std::wcslen(cell.text));
  data.checked = char(cell.flag);
  if (cell.colour.a != 0) data.textColor = cell.colour;
}

// A check-box click is the receiver's to act on (through OnGridClick).
void CFGridCtrl::OnCellNotify(void*, unsigned, unsigned, int, VC_GRID_CELL_NOTIFY) {}

void CFGridCtrl::MsgDraw(void* renderTarget) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  VCGridCtrl::MsgDraw(renderTarget);
}

void CFGridCtrl::MsgMouseWheel(unsigned short keys, short delta) { VCGridCtrl::MsgMouseWheel(keys, delta); }

void CFGridCtrl::MsgMouseDown(unsigned short keys, int x, int y) { VCGridCtrl::MsgMouseDown(keys, x, y); }

void CFGridCtrl::MsgClick(unsigned short keys, int x, int y) {
  VCGridCtrl::MsgClick(keys, x, y);
  char inHead = 0;
  int row = -1, column = -1;
  HitTest(x, y, inHead, row, column);
  if (receiver_) receiver_->OnGridClick(this, inHead != 0, row, column, keys);
}

void CFGridCtrl::MsgDBClick(unsigned short keys, int x, int y) {
  VCBaseCtrl::MsgDBClick(keys, x, y);
  char inHead = 0;
  int row = -1, column = -1;
  HitTest(x, y, inHead, row, column);
  if (receiver_) receiver_->OnGridDBClick(this, inHead != 0, row, column, keys);
}

void CFGridCtrl::MsgDragEnd(int x, int y) {
  VCGridCtrl::MsgDragEnd(x, y);
  UpdateHScroll();
  RedrawLater();
}

void CFGridCtrl::OnSetCursor(unsigned short, int, int) {}

}  // namespace autoorder
