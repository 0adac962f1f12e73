// VCGridCtrl painting: header row, the visible cells pulled from the owner,
// check boxes, menu chevrons, sort marks, grid lines and the floating header
// of a column being moved. Only visible rows and columns are asked for.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>
#include <unordered_map>

#include "Buttons.h"
#include "Glyph.h"
#include "GridState.h"

namespace gfx = platform::gfx;
using vorn::ColumnSpan;
using vorn::GridColumn;
using vorn::GridGeometry;

namespace {

gfx::TextAlignment AlignOf(int align) {
  if (align == 0) return gfx::TextAlignment::Leading;
  if (align == 2) return gfx::TextAlignment::Trailing;
  return gfx::TextAlignment::Center;
}

gfx::TextFormat& CellFormat(VCGridState* s, int align);

void PrepareCellFormat(VCGridState* s, const gfx::TextFormat* panel) {
  s->cellFormat = panel ? std::make_unique<gfx::TextFormat>(*panel)
                        : std::make_unique<gfx::TextFormat>(L"Times", DWRITE_FONT_WEIGHT(400), gfx::FontStyle::Normal,
                                                            gfx::FontStretch::Normal, 11.0f);
  s->cellFormat->SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  s->cellFormat->SetWordWrapping(gfx::WordWrapping::NoWrap);
  s->cellFormatAlign = -1;
  const gfx::TextFormat& f = *s->cellFormat;
  if (f.GetFontFamilyName() != s->cacheFamily || f.GetFontSize() != s->cacheSize ||
      static_cast<int>(f.GetFontWeight()) != s->cacheWeight) {
    s->cellTexts.clear();
    s->headTexts.clear();
    s->cacheFamily = f.GetFontFamilyName();
    s->cacheSize = f.GetFontSize();
    s->cacheWeight = static_cast<int>(f.GetFontWeight());
  }
}

void DrawCachedText(VCGridState* s, std::unordered_map<uint64_t, VCGridState::CachedText>& cache, uint64_t key,
                    gfx::RenderTarget* target, std::wstring_view text, int align, const D2D_RECT_F& r,
                    const gfx::SolidBrush& brush) {
  const float w = r.right - r.left, h = r.bottom - r.top;
  VCGridState::CachedText& e = cache[key];
  if (!e.layout || e.align != align || e.w != w || e.h != h || e.text != text) {
    e.text.assign(text);
    e.w = w;
    e.h = h;
    e.align = align;
    e.layout = std::make_unique<gfx::TextLayout>(text, CellFormat(s, align), w, h);
  }
  e.gen = s->paintGen;
  target->DrawTextLayout({r.left, r.top}, *e.layout, brush, gfx::kDrawTextClip);
}

void DropUnused(std::unordered_map<uint64_t, VCGridState::CachedText>& cache, uint32_t gen) {
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.gen != gen)
      it = cache.erase(it);
    else
      ++it;
  }
}

gfx::TextFormat& CellFormat(VCGridState* s, int align) {
  int a = align == 0 || align == 2 ? align : 1;
  if (a != s->cellFormatAlign) {
    s->cellFormat->SetTextAlignment(AlignOf(a));
    s->cellFormatAlign = a;
  }
  return *s->cellFormat;
}

void DrawLines(gfx::RenderTarget* t, const D2D_RECT_F& r, bool horz, bool vert, const gfx::SolidBrush& line) {
  if (!horz && !vert) return;
  t->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  if (horz) t->DrawLine({r.left, r.bottom - 0.5f}, {r.right, r.bottom - 0.5f}, line, 1);
  if (vert) t->DrawLine({r.right - 0.5f, r.top}, {r.right - 0.5f, r.bottom}, line, 1);
  t->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

D2D_RECT_F Inset(D2D_RECT_F r, float d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

}  // namespace

void VCGridCtrl::MsgDraw(void* renderTarget) {
  VCGridState* s = grid_;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  if (!target) return;
  if (!s->movingDraw) VCFrameCtrl::MsgDraw(renderTarget);
  if (renderTarget != s->brushTarget) {
    s->ReleaseBrushes();
    s->brushTarget = renderTarget;
  }
  for (int i = 0; i < VCGridState::kBrushes; ++i)
    if (!s->brushes[i]) s->brushes[i] = new gfx::SolidBrush(s->colors[i]);
  PrepareCellFormat(s, GetTxtFormat());
  ++s->paintGen;
  if (s->model.showHead) {
    D2D_RECT_F head;
    GetHeadRect(head);
    target->PushAxisAlignedClip(head, gfx::AntialiasMode::Aliased);
    DrawHead(renderTarget);
    target->PopAxisAlignedClip();
    if (s->movingDraw) return;
  }
  D2D_RECT_F body;
  GetGridRect(body);
  target->PushAxisAlignedClip(body, gfx::AntialiasMode::Aliased);
  DrawGrid(renderTarget);
  target->PopAxisAlignedClip();
  DropUnused(s->cellTexts, s->paintGen);
  DropUnused(s->headTexts, s->paintGen);
}

void VCGridCtrl::DrawHead(void* renderTarget) {
  VCGridState* s = grid_;
  GridGeometry g = s->Geometry();
  if (g.pageW <= 0 || g.pageH <= 0) return;
  const float top = g.pageY, bottom = g.pageY + static_cast<float>(s->model.rowHeight);
  s->model.LayoutColumns(g, &s->scrolledSpans, &s->fixedSpans);
  for (const ColumnSpan& c : s->scrolledSpans) DrawHeadCell(renderTarget, {c.left, top, c.right, bottom}, c.col);
  for (const ColumnSpan& c : s->fixedSpans) DrawHeadCell(renderTarget, {c.left, top, c.right, bottom}, c.col);
  if (!s->movingDraw || !s->model.ValidCol(s->model.pressedHeadCol)) return;
  // The moved column floats at the pointer.
  POINT cursor{0, 0};
  ComGetCursorPos(&cursor);
  int formX = 0, formY = 0;
  if (VLForm* form = GetOwnerForm()) form->GetPos(formX, formY);
  float ctrlX = 0, ctrlY = 0;
  GetFormPos(ctrlX, ctrlY);
  int pointerX = static_cast<int>(cursor.x) - formX - static_cast<int>(ctrlX);
  float right = static_cast<float>(s->model.dragStartValue - s->model.dragStartX + pointerX);
  const GridColumn& moved = s->model.columns[static_cast<unsigned>(s->model.pressedHeadCol)];
  D2D_RECT_F r{right - static_cast<float>(moved.width), top, right, bottom};
  DrawMoveHead(renderTarget, r, s->model.pressedHeadCol);
}

void VCGridCtrl::DrawHeadCell(void* renderTarget, D2D_RECT_F rect, unsigned col) {
  VCGridState* s = grid_;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  const GridColumn& c = s->model.columns[col];
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target->FillRectangle(rect, *s->brushes[VCGridState::kHeadBack]);
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
  DrawLines(target, rect, s->model.horzLines, s->model.vertLines, *s->brushes[VCGridState::kLine]);
  if (s->movingDraw && static_cast<int>(col) == s->model.pressedHeadCol) return;
  D2D_RECT_F in = Inset(rect, 3);
  if (in.right > in.left && in.bottom > in.top && !c.title.empty())
    DrawCachedText(s, s->headTexts, col, target, c.title, c.headAlign, in, *s->brushes[VCGridState::kHeadText]);
  if (c.sortMark == 2) {
    float cx = (in.left + in.right) / 2;
    D2D_RECT_F box{cx - 8, rect.top - 1, cx + 8, rect.top + 7};
    gfx::SolidBrush text(VCFrameCtrl::GetTextColor());
    vorn::DrawGlyph(0, &box, target, &text, 0.5f);
  }
}

void VCGridCtrl::DrawMoveHead(void* renderTarget, D2D_RECT_F& rect, int col) {
  VCGridState* s = grid_;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  const GridColumn& c = s->model.columns[static_cast<unsigned>(col)];
  gfx::SolidBrush fill(s->colors[VCGridState::kSelBack], 0.5f);
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target->FillRectangle(rect, fill);
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
  D2D_RECT_F in = Inset(rect, 3);
  if (in.right > in.left && in.bottom > in.top && !c.title.empty()) {
    target->DrawText(c.title, CellFormat(s, c.headAlign), in, *s->brushes[VCGridState::kHeadText], gfx::kDrawTextClip);
  }
}

float VCGridCtrl::CheckSize() { return std::max(12.0f, 0.6f * GetFirstLineHeight()); }

void VCGridCtrl::DrawGrid(void* renderTarget) {
  VCGridState* s = grid_;
  vorn::GridModel& m = s->model;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  GridGeometry g = s->Geometry();
  if (g.pageW <= 0 || g.pageH <= 0 || m.rowHeight == 0) return;
  const float rh = static_cast<float>(m.rowHeight);
  const unsigned first = static_cast<unsigned>(g.vPos / rh);
  float y = g.pageY + static_cast<float>(static_cast<double>(first + (m.showHead ? 1 : 0)) * rh) - g.vPos;
  const float checkSize = CheckSize();
  const float pageBottom = g.pageY + g.pageH;
  m.LayoutColumns(g, &s->scrolledSpans, &s->fixedSpans);
  bool ranOut = true;
  for (unsigned r = first; r < m.rowCount; ++r) {
    if (y > pageBottom) {
      ranOut = false;
      break;
    }
    for (const ColumnSpan& c : s->scrolledSpans) {
      D2D_RECT_F cell{c.left, y, c.right, y + rh};
      DrawCell(renderTarget, cell, r, c.col, checkSize);
    }
    for (const ColumnSpan& c : s->fixedSpans) {
      D2D_RECT_F cell{c.left, y, c.right, y + rh};
      DrawCell(renderTarget, cell, r, c.col, checkSize);
    }
    y += rh;
  }
  if (ranOut) {
    gfx::SolidBrush back(VCFrameCtrl::GetBackColor());
    target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
    target->FillRectangle({g.pageX, y, g.pageX + g.pageW, y + 1}, back);
    target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
  }
}

void VCGridCtrl::DrawCell(void* renderTarget, D2D_RECT_F& rect, unsigned row, unsigned col, float checkSize) {
  VCGridState* s = grid_;
  vorn::GridModel& m = s->model;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  const GridColumn& column = m.columns[col];
  VC_GRID_CELL_DATA data;
  std::memset(static_cast<void*>(&data), 0, sizeof data);
  DoMsgGetCellData(row, col, column.id, data);

  const bool selected = m.IsSelected(static_cast<int>(row), static_cast<int>(col));
  gfx::SolidBrush scratch(selected ? s->colors[VCGridState::kSelBack] : VCFrameCtrl::GetBackColor());
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target->FillRectangle(rect, scratch);
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);

  D2D_RECT_F c{rect.left + 3 + static_cast<float>(data.indent), rect.top + 3, rect.right - 3, rect.bottom - 3};
  const float h = c.bottom - c.top;
  if (column.type == 1) {
    float cx = c.left + h / 2, cy = (c.top + c.bottom) / 2, half = checkSize / 2;
    D2D_RECT_F box{cx - half, cy - half, cx + half, cy + half};
    D3DCOLORVALUE fore = VCFrameCtrl::GetForeColor();
    fore.a *= 0.7f;
    gfx::SolidBrush back(VCFrameCtrl::GetBackColor()), mark(fore);
    vorn::PaintCheckBox(data.checked, box, target, &back, &mark, GetFrameWeight());
    c.left = box.right + checkSize / 2;
  } else if (column.type == 2) {
    D2D_RECT_F square{c.right - h, c.top, c.right, c.bottom};
    if (static_cast<int>(row) == m.curRow) {
      gfx::SolidBrush text(VCFrameCtrl::GetTextColor());
      vorn::DrawGlyph(1, &square, target, &text, 0.5f);
    }
    c.right = square.left;
  }
  if (data.text && c.right > c.left) {
    D3DCOLORVALUE color = data.textColor.a != 0 ? data.textColor
                          : selected              ? s->colors[VCGridState::kSelText]
                                                  : VCFrameCtrl::GetTextColor();
    scratch.SetColor(color);
    // Never past the text's own terminator, whatever length the owner gives.
    size_t len = wcsnlen(data.text, data.textLen);
    DrawCachedText(s, s->cellTexts, (static_cast<uint64_t>(row) << 32) | col, target,
                   std::wstring_view(data.text, len), column.cellAlign, c, scratch);
  }
  DrawLines(target, rect, m.horzLines, m.vertLines, *s->brushes[VCGridState::kLine]);
}
