// VCGridCtrl input: navigation keys and the wheel (which move the current
// cell and scroll only as far as that needs), selection by mouse, check-box
// clicks, the pop-up menu of menu cells, and header drags that resize or move
// columns.
#include <cmath>
#include <cstring>

#include "GridState.h"

using vorn::GridColumn;
using vorn::GridGeometry;

void VCGridCtrl::SelectAndShow(int row, int col) {
  VCGridState* s = grid_;
  GridGeometry g = s->Geometry();
  float v = g.vPos, h = g.hPos;
  s->model.ShowCellTarget(g, row, col, v, h);
  if (v != g.vPos) s->vScroll->SetScrollPos(v);
  if (h != g.hPos) s->hScroll->SetScrollPos(h);
  s->model.DoSelect(row, col, GetShiftState());
  VLCtrl::Redraw();
}

void VCGridCtrl::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  VCGridState* s = grid_;
  if (vkey == 0x41) {
    unsigned short shift = GetShiftState();
    if ((shift & vorn::kCtrlKeys) && !(shift & ~vorn::kCtrlKeys)) SelectAll();
    return;
  }
  int row, col;
  if (s->model.KeyTarget(vkey, s->model.GetViewCount(s->Geometry()), row, col)) SelectAndShow(row, col);
}

void VCGridCtrl::MsgMouseWheel(unsigned short keys, short delta) {
  int row, col;
  if (grid_->model.WheelTarget(delta, row, col)) SelectAndShow(row, col);
}

void VCGridCtrl::MsgMouseDown(unsigned short keys, int x, int y) {
  VCFrameCtrl::MsgMouseDown(keys, x, y);
  VCGridState* s = grid_;
  vorn::GridHit hit = s->model.HitTest(s->Geometry(), x, y);
  if (hit.col < 0) return;
  if (hit.inHead) {
    s->model.pressedHeadCol = hit.col;
    return;
  }
  if (hit.row < 0 || x < 0 || y < 0) return;
  s->model.pressedHeadCol = -1;
  s->model.DoSelect(hit.row, hit.col, GetShiftState());
  VLCtrl::Redraw();
  // Only a body cell opens its menu: a press on a menu column's header has
  // no cell to ask the owner about.
  if (s->model.columns[static_cast<unsigned>(hit.col)].type == 2) OpenCellMenu(hit.row, hit.col);
}

void VCGridCtrl::OpenCellMenu(int row, int col) {
  VCGridState* s = grid_;
  const GridColumn& column = s->model.columns[static_cast<unsigned>(col)];
  VC_GRID_CELL_DATA data;
  std::memset(static_cast<void*>(&data), 0, sizeof data);
  DoMsgGetCellData(static_cast<unsigned>(row), static_cast<unsigned>(col), column.id, data);
  if (!data.menuText || data.menuTextLen == 0) return;
  s->menu.Hide();
  s->menu.Clear();
  std::vector<std::wstring> lines = vorn::SplitLines(data.menuText);
  for (unsigned i = 0; i < lines.size(); ++i) s->menu.InsertMenu(-1, lines[i].c_str(), i, 0, 0, 0);
  s->menu.SetOnCommand(s, static_cast<VCOnMenuCommand>(&VCGridState::PopuCommand));
  D2D_RECT_F rect{0, 0, 0, 0};
  s->model.GetCellRect(s->Geometry(), row, col, rect);
  float fx = 0, fy = 0;
  GetFormPos(fx, fy);
  int formX = 0, formY = 0;
  if (VLForm* form = GetOwnerForm()) form->GetPos(formX, formY);
  s->menu.Show(static_cast<int>(rect.left) + static_cast<int>(fx) + formX,
               static_cast<int>(rect.bottom) + static_cast<int>(fy) + formY);
}

void VCGridState::PopuCommand(void*, unsigned id) {
  vorn::GridModel& m = model;
  if (m.ValidCol(m.curCol)) {
    VC_GRID_CELL_NOTIFY n{VC_GRID_NOTIFY_MENU, 0, static_cast<int64_t>(id)};
    self->DoMsgCellNotify(static_cast<unsigned>(m.curRow), static_cast<unsigned>(m.curCol),
                          m.columns[static_cast<unsigned>(m.curCol)].id, n);
  }
  self->VLCtrl::Redraw();
}

void VCGridCtrl::MsgClick(unsigned short keys, int x, int y) {
  VCGridState* s = grid_;
  vorn::GridModel& m = s->model;
  GridGeometry g = s->Geometry();
  vorn::GridHit hit = m.HitTest(g, x, y);
  if (hit.inHead || hit.row < 0 || hit.col < 0) return;
  if (!m.ValidCol(m.curCol) || m.columns[static_cast<unsigned>(m.curCol)].type != 1) return;
  const GridColumn& column = m.columns[static_cast<unsigned>(m.curCol)];
  D2D_RECT_F cell{0, 0, 0, 0};
  m.GetCellRect(g, m.curRow, m.curCol, cell);
  VC_GRID_CELL_DATA data;
  std::memset(static_cast<void*>(&data), 0, sizeof data);
  DoMsgGetCellData(static_cast<unsigned>(m.curRow), static_cast<unsigned>(m.curCol), column.id, data);
  float left = cell.left + 3 + static_cast<float>(data.indent), top = cell.top + 3, bottom = cell.bottom - 3;
  float h = bottom - top, half = CheckSize() / 2;
  float cx = left + h / 2, cy = (top + bottom) / 2;
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (fx < cx - half || fx > cx + half || fy < cy - half || fy > cy + half) return;
  VC_GRID_CELL_NOTIFY n{VC_GRID_NOTIFY_CHECK, 0, 0};
  DoMsgCellNotify(static_cast<unsigned>(m.curRow), static_cast<unsigned>(m.curCol), column.id, n);
  VLCtrl::Redraw();
}

void VCGridCtrl::MsgMouseMove(unsigned short keys, int x, int y) {
  VCGridState* s = grid_;
  if (s->model.dragState != 0) return;
  vorn::GridHit hit = s->model.HitTest(s->Geometry(), x, y);
  bool edge = hit.inHead && hit.col >= 0 && x + 3 >= s->model.columns[static_cast<unsigned>(hit.col)].rightEdge;
  s->sizingCursor = edge;
  ComSetCursor(edge ? 1 : 0);
}

void VCGridCtrl::OnSetCursor(unsigned short keys, int x, int y) {
  if (grid_->sizingCursor && (grid_->model.dragState == 1 || grid_->model.dragState == 0)) {
    if (ComGetCursor() != 1) ComSetCursor(1);
    return;
  }
  VLCtrl::OnSetCursor(keys, x, y);
}

void VCGridCtrl::MsgDragBegin(int dx, int dy, int x, int y, char& accept) {
  if (grid_->model.DragBegin(dx, x)) accept = 1;
}

void VCGridCtrl::MsgDragOver(int x, int y) {
  VCGridState* s = grid_;
  if (s->model.dragState == 1) {
    if (s->model.DragOver(x)) UpdateScroll();
    return;
  }
  if (s->model.dragState != 2 || !s->model.DragOver(x)) return;
  s->movingDraw = true;
  VLCtrl::Redraw();
  s->movingDraw = false;
}

void VCGridCtrl::MsgDragEnd(int x, int y) {
  bool moved = grid_->model.dragState == 2;
  grid_->model.DragEnd();
  if (moved) VLCtrl::Redraw();  // the header without the floating column
}
