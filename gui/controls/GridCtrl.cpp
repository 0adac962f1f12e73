// VCGridCtrl: construction, columns, rows, scroll bars, colours, selection,
// geometry and the two events.
#include <cmath>
#include <algorithm>

#include "GridState.h"

using vorn::GridColumn;
using vorn::GridGeometry;

namespace {

constexpr float kBarThickness = 8;

void ToColumn(GridColumn& c, const wchar_t* title, const VC_COLUMN_INFO& info) {
  c.id = info.id;
  c.title = title ? title : L"";
  c.hasTitle = title && *title;
  c.headAlign = info.headAlign;
  c.cellAlign = info.cellAlign;
  c.hidden = info.hidden;
  c.sortMark = info.sortMark;
  c.type = info.type;
  c.width = info.width;
}

}  // namespace

GridGeometry VCGridState::Geometry() {
  GridGeometry g;
  self->GetPagePos(g.pageX, g.pageY);
  self->GetPageSize(g.pageW, g.pageH);
  g.hPos = hScroll->GetScrollPos();
  g.vPos = vScroll->GetScrollPos();
  g.hBarShown = hScroll->IsShow() != 0;
  return g;
}

void VCGridState::DoScroll(void* sender, char, float pos) {
  auto* bar = static_cast<VCScrollBar*>(sender);
  if (bar) bar->SetScrollPos(std::trunc(pos));
  self->VLCtrl::Redraw();
}

// ---- Life cycle -------------------------------------------------------------------------

VCGridCtrl::VCGridCtrl() : grid_(new VCGridState(this)) {
  VCGridState* s = grid_;
  s->vScroll = new VCScrollBar();
  s->hScroll = new VCScrollBar();
  s->vScroll->SetScrollInfo(1, 0, 0, 0);
  s->hScroll->SetScrollInfo(0, 0, 0, 0);
  for (VCScrollBar* bar : {s->vScroll, s->hScroll}) {
    bar->VCBaseCtrl::Hide();
    AddChild(bar);
    bar->SetOnScroll(s, static_cast<void (VCCallback::*)(void*, char, float)>(&VCGridState::DoScroll));
  }
  SetUseFocus(1);
  D3DCOLORVALUE back, text, fore;
  VCFrameCtrl::GetBackColor(back, VC_STATUS_NORMAL);
  VCFrameCtrl::SetBackColor(back, VC_STATUS_ALL);
  VCFrameCtrl::GetTextColor(text, VC_STATUS_NORMAL);
  VCFrameCtrl::SetTextColor(text, VC_STATUS_ALL);
  VCFrameCtrl::GetForeColor(fore, VC_STATUS_NORMAL);
  VCFrameCtrl::SetForeColor(fore, VC_STATUS_HOVER);
  VCFrameCtrl::SetForeColor(fore, VC_STATUS_DOWN);
  const D3DCOLORVALUE grey{0.25f, 0.25f, 0.25f, 1}, blue{0.0f, 0.48f, 0.8f, 1};
  SetFrameColor(grey, VC_STATUS_NORMAL);
  SetFrameColor(grey, VC_STATUS_DISABLE);
  SetFrameColor(blue, VC_STATUS_HOVER);
  SetFrameColor(blue, VC_STATUS_DOWN);
  s->colors[VCGridState::kHeadBack] = VCFrameCtrl::GetBackColor();
  s->colors[VCGridState::kHeadText] = VCFrameCtrl::GetForeColor();
  s->colors[VCGridState::kSelText] = VCFrameCtrl::GetForeColor();
  s->colors[VCGridState::kLine] = VCFrameCtrl::GetBackColor();
  s->colors[VCGridState::kSelBack] = {0.15f, 0.31f, 0.47f, 1.0f};
  SetText(L"");
}

VCGridCtrl::~VCGridCtrl() {
  VCBaseCtrl::ClearChilds();
  delete grid_->vScroll;
  delete grid_->hScroll;
  delete grid_;
  grid_ = nullptr;
}

void VCGridCtrl::MsgSize(float w, float h) {
  VCPanel::MsgSize(w, h);
  UpdateScroll();
}

// ---- Columns ----------------------------------------------------------------------------

unsigned VCGridCtrl::InsertColumn(unsigned index, const wchar_t* title, const VC_COLUMN_INFO& info) {
  auto& cols = grid_->model.columns;
  GridColumn c;
  ToColumn(c, title, info);
  if (index >= cols.size()) index = static_cast<unsigned>(cols.size());
  cols.insert(cols.begin() + index, std::move(c));
  UpdateScroll();
  return index;
}

void VCGridCtrl::DelColumn(unsigned index) {
  auto& cols = grid_->model.columns;
  if (index >= cols.size()) return;
  cols.erase(cols.begin() + index);
  UpdateScroll();
}

unsigned VCGridCtrl::GetColCount() { return static_cast<unsigned>(grid_->model.columns.size()); }

void VCGridCtrl::SetColumnInfo(unsigned index, const wchar_t* title, const VC_COLUMN_INFO& info) {
  auto& cols = grid_->model.columns;
  if (index >= cols.size()) return;
  ToColumn(cols[index], title, info);
  UpdateScroll();
}

const wchar_t* VCGridCtrl::GetColumnInfo(unsigned index, VC_COLUMN_INFO& info) {
  auto& cols = grid_->model.columns;
  if (index >= cols.size()) return nullptr;
  const GridColumn& c = cols[index];
  info.id = c.id;
  info.headAlign = static_cast<VC_H_ALIGN>(c.headAlign);
  info.cellAlign = static_cast<VC_H_ALIGN>(c.cellAlign);
  info.hidden = c.hidden;
  info.sortMark = c.sortMark;
  info.type = c.type;
  info.width = c.width;
  return c.hasTitle ? c.title.c_str() : nullptr;
}

void VCGridCtrl::SetFixColCount(unsigned count) {
  if (grid_->model.fixColCount == count) return;
  grid_->model.fixColCount = count;
  VLCtrl::Redraw();
}

unsigned VCGridCtrl::GetFixColCount() { return grid_->model.FixedCount(); }
void VCGridCtrl::SetColDragMode(VC_COLUMN_DRAG_MODE mode) { grid_->model.dragMode = mode; }
VC_COLUMN_DRAG_MODE VCGridCtrl::GetColDragMode() { return static_cast<VC_COLUMN_DRAG_MODE>(grid_->model.dragMode); }

// ---- Header, rows, lines -----------------------------------------------------------------

void VCGridCtrl::ShowHead() {
  if (grid_->model.showHead) return;
  grid_->model.showHead = true;
  VLCtrl::Redraw();
}

void VCGridCtrl::HideHead() {
  if (!grid_->model.showHead) return;
  grid_->model.showHead = false;
  VLCtrl::Redraw();
}

char VCGridCtrl::IsShowHead() { return grid_->model.showHead; }

void VCGridCtrl::SetRowHeight(unsigned height) {
  if (grid_->model.rowHeight == height) return;
  grid_->model.rowHeight = height;
  UpdateScroll();
}

unsigned VCGridCtrl::GetRowHeight() { return grid_->model.rowHeight; }

void VCGridCtrl::SetRowCount(unsigned count) {
  if (grid_->model.rowCount == count) return;
  grid_->model.rowCount = count;
  UpdateScroll();
  char vertical;
  float canvas, page;
  grid_->vScroll->GetScrollInfo(vertical, canvas, page);
  grid_->vScroll->SetScrollInfo(vertical, canvas, page, 0);  // auto-show once more
}

unsigned VCGridCtrl::GetRowCount() { return grid_->model.rowCount; }

void VCGridCtrl::ShowLine(char vertical) {
  bool& flag = vertical ? grid_->model.vertLines : grid_->model.horzLines;
  if (flag) return;
  flag = true;
  VLCtrl::Redraw();
}

void VCGridCtrl::HideLine(char vertical) {
  bool& flag = vertical ? grid_->model.vertLines : grid_->model.horzLines;
  if (!flag) return;
  flag = false;
  VLCtrl::Redraw();
}

char VCGridCtrl::IsShowLine(char vertical) { return vertical ? grid_->model.vertLines : grid_->model.horzLines; }

// ---- Scroll bars ------------------------------------------------------------------------

void VCGridCtrl::GetPageSize(float& w, float& h) {
  VCPanel::GetPageSize(w, h);
  if (grid_->vScroll->IsShow()) w = std::max(0.0f, w - grid_->vScroll->GetScrollWeight());
  if (grid_->hScroll->IsShow()) h = std::max(0.0f, h - grid_->hScroll->GetScrollWeight());
}

void VCGridCtrl::CalcLayoutPos(float& x, float& y) {
  x = -grid_->hScroll->GetScrollPos();
  y = -grid_->vScroll->GetScrollPos();
}

void VCGridCtrl::UpdateScroll() {
  VCGridState* s = grid_;
  vorn::GridModel& m = s->model;
  float px, py, pw, ph;
  GetPagePos(px, py);
  GetPageSize(pw, ph);
  if (s->vScroll->IsShow() && !s->vScroll->GetAutoShow()) s->vScroll->SetAutoShow(1);
  s->vScroll->SetScrollInfo(1, m.CanvasHeight(), ph - static_cast<float>(m.rowHeight), 0);

  GetPageSize(pw, ph);
  s->vScroll->SetPos(px + pw, py);
  s->vScroll->SetSize(kBarThickness, s->hScroll->IsShow() ? ph + kBarThickness : ph);

  if (s->hScroll->IsShow() && !s->hScroll->GetAutoShow()) s->hScroll->SetAutoShow(1);
  s->hScroll->SetPos(px, py + ph);
  s->hScroll->SetSize(pw, kBarThickness);
  s->hScroll->SetScrollInfo(0, m.CanvasWidth(), pw, 0);

  GetPageSize(pw, ph);
  if (pw > 0 && ph > 0) {
    m.LayoutColumns(s->Geometry());
    VLCtrl::Redraw();
  }
}

void VCGridCtrl::ShowScroll(char vertical) {
  VCScrollBar* bar = vertical ? grid_->vScroll : grid_->hScroll;
  bar->VCBaseCtrl::Show();
  UpdateScroll();
}

void VCGridCtrl::HideScroll(char vertical) {
  VCScrollBar* bar = vertical ? grid_->vScroll : grid_->hScroll;
  bar->VCBaseCtrl::Hide();
}

char VCGridCtrl::IsShowScroll(char vertical) { return (vertical ? grid_->vScroll : grid_->hScroll)->IsShow(); }

void VCGridCtrl::SetScrollPos(char vertical, unsigned pos, char redraw) {
  (vertical ? grid_->vScroll : grid_->hScroll)->SetScrollPos(static_cast<float>(pos));
  if (redraw) VLCtrl::Redraw();
}

float VCGridCtrl::GetScrollPos(char vertical) { return (vertical ? grid_->vScroll : grid_->hScroll)->GetScrollPos(); }

void VCGridCtrl::SetScrollBarBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  for (VCScrollBar* bar : {grid_->vScroll, grid_->hScroll}) {
    bar->SetBackColor(color, status);
    bar->VLCtrl::Redraw();
  }
}

void VCGridCtrl::SetScrollBarForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  for (VCScrollBar* bar : {grid_->vScroll, grid_->hScroll}) {
    bar->SetForeColor(color, status);
    bar->VLCtrl::Redraw();
  }
}

void VCGridCtrl::GetScrollBarBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  grid_->vScroll->GetBackColor(color, status);
}

void VCGridCtrl::GetScrollBarForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  grid_->vScroll->GetForeColor(color, status);
}

// ---- Colours ----------------------------------------------------------------------------

void VCGridCtrl::SetHeadBackColor(const D3DCOLORVALUE& c) { grid_->SetColor(VCGridState::kHeadBack, c); }
void VCGridCtrl::SetHeadTextColor(const D3DCOLORVALUE& c) { grid_->SetColor(VCGridState::kHeadText, c); }
void VCGridCtrl::SetSelBackColor(const D3DCOLORVALUE& c) { grid_->SetColor(VCGridState::kSelBack, c); }
void VCGridCtrl::SetSelTextColor(const D3DCOLORVALUE& c) { grid_->SetColor(VCGridState::kSelText, c); }
void VCGridCtrl::SetLineColor(const D3DCOLORVALUE& c) { grid_->SetColor(VCGridState::kLine, c); }
void VCGridCtrl::GetHeadBackColor(D3DCOLORVALUE& c) { c = grid_->colors[VCGridState::kHeadBack]; }
void VCGridCtrl::GetHeadTextColor(D3DCOLORVALUE& c) { c = grid_->colors[VCGridState::kHeadText]; }
void VCGridCtrl::GetSelBackColor(D3DCOLORVALUE& c) { c = grid_->colors[VCGridState::kSelBack]; }
void VCGridCtrl::GetSelTextColor(D3DCOLORVALUE& c) { c = grid_->colors[VCGridState::kSelText]; }
void VCGridCtrl::GetLineColor(D3DCOLORVALUE& c) { c = grid_->colors[VCGridState::kLine]; }

// ---- Selection --------------------------------------------------------------------------

void VCGridCtrl::SetMultiSelect(char on) { grid_->model.multiSelect = on != 0; }
char VCGridCtrl::GetMultiSelect() { return grid_->model.multiSelect; }

void VCGridCtrl::SetSelectRow(char on) {
  if (grid_->model.SetSelectRow(on != 0)) VLCtrl::Redraw();
}

char VCGridCtrl::GetSelectRow() { return grid_->model.selectRow; }

void VCGridCtrl::GetCurrCell(int& row, int& col) {
  row = grid_->model.curRow;
  col = grid_->model.curCol;
}

void VCGridCtrl::SelectCell(int row, int col) {
  grid_->model.SelectCell(row, col);
  VLCtrl::Redraw();
}

void VCGridCtrl::SelectAll() {
  if (!grid_->model.multiSelect) return;
  grid_->model.SelectAll();
  VLCtrl::Redraw();
}

void VCGridCtrl::DeleteSelect(int row, int col) {
  grid_->model.DeleteSelect(row, col);
  VLCtrl::Redraw();
}

unsigned VCGridCtrl::GetSelectCells(VC_GRID_CELL* out, unsigned max) {
  const auto& sel = grid_->model.selection;
  if (out && max) {
    unsigned i = 0;
    for (auto it = sel.begin(); it != sel.end() && i < max; ++it, ++i) {
      int r, c;
      vorn::GridModel::MakeCell(*it, r, c);
      out[i].row = r;
      out[i].col = c;
    }
  }
  return static_cast<unsigned>(sel.size());
}

char VCGridCtrl::IsSelected(int row, int col) { return grid_->model.IsSelected(row, col); }

void VCGridCtrl::ClearSelect() {
  grid_->model.selection.clear();
  VLCtrl::Redraw();
}

// ---- Geometry ---------------------------------------------------------------------------

void VCGridCtrl::HitTest(int x, int y, char& inHead, int& row, int& col) {
  vorn::GridHit h = grid_->model.HitTest(grid_->Geometry(), x, y);
  inHead = h.inHead;
  row = h.row;
  col = h.col;
}

void VCGridCtrl::GetHeadRect(D2D_RECT_F& rect) { rect = grid_->model.HeadRowRect(grid_->Geometry()); }

void VCGridCtrl::GetHeadRect(int col, char& visible, D2D_RECT_F& rect) {
  visible = grid_->model.GetHeadRect(grid_->Geometry(), col, rect);
}

void VCGridCtrl::GetCellRect(int row, int col, char& visible, D2D_RECT_F& rect) {
  visible = grid_->model.GetCellRect(grid_->Geometry(), row, col, rect);
}

void VCGridCtrl::GetGridRect(D2D_RECT_F& rect) { rect = grid_->model.GridRect(grid_->Geometry()); }

// ---- Events -----------------------------------------------------------------------------

void VCGridCtrl::SetOnGetCellData(void* owner, VCOnGetCellData fn) {
  grid_->cellDataOwner = owner;
  grid_->cellDataFn = fn;
}

void VCGridCtrl::SetOnCellNotify(void* owner, VCOnCellNotify fn) {
  grid_->cellNotifyOwner = owner;
  grid_->cellNotifyFn = fn;
}

void VCGridCtrl::DoMsgGetCellData(unsigned row, unsigned col, int colId, VC_GRID_CELL_DATA& data) {
  MsgGetCellData(row, col, colId, data);
  if (grid_->cellDataOwner && grid_->cellDataFn)
    (static_cast<VCCallback*>(grid_->cellDataOwner)->*grid_->cellDataFn)(this, row, col, colId, data);
}

void VCGridCtrl::DoMsgCellNotify(unsigned row, unsigned col, int colId, VC_GRID_CELL_NOTIFY& notify) {
  MsgCellNotify(row, col, colId, notify);
  if (grid_->cellNotifyOwner && grid_->cellNotifyFn)
    (static_cast<VCCallback*>(grid_->cellNotifyOwner)->*grid_->cellNotifyFn)(this, row, col, colId, notify);
}
