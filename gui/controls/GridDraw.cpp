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

// Sets up the one text format that heads and cells share for a paint. MsgDraw must call it before
// DrawHead or DrawGrid, since CellFormat dereferences s->cellFormat without a check.
void PrepareCellFormat(VCGridState* s, const gfx::TextFormat* panel) {
  s->cellFormat = panel ? std::make_unique<gfx::TextFormat>(*panel)
                        : std::make_unique<gfx::TextFormat>(L"Times", DWRITE_FONT_WEIGHT(400), gfx::FontStyle::Normal,
                                                            gfx::FontStretch::Normal, 11.0f);
  s->cellFormat->SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  s->cellFormat->SetWordWrapping(gfx::WordWrapping::NoWrap);
  // -1 matches none of the values CellFormat folds to (0, 1, 2), so the first request in this
  // paint sets the alignment on the new format.
  s->cellFormatAlign = -1;
  const gfx::TextFormat& f = *s->cellFormat;
  // A cached layout keeps the font it was built with, and DrawCachedText compares only text, size
  // and alignment. A change of family, size or weight therefore has to empty both caches here.
  if (f.GetFontFamilyName() != s->cacheFamily || f.GetFontSize() != s->cacheSize ||
      static_cast<int>(f.GetFontWeight()) != s->cacheWeight) {
    s->cellTexts.clear();
    s->headTexts.clear();
    s->cacheFamily = f.GetFontFamilyName();
    s->cacheSize = f.GetFontSize();
    s->cacheWeight = static_cast<int>(f.GetFontWeight());
  }
}

// Draws text through a layout kept under the caller's key. The key names a place (a column, or a
// row and column), not the content, so the entry is checked against text, alignment and box size
// and rebuilt in place when one of them differs.
void DrawCachedText(VCGridState* s, std::unordered_map<uint64_t, VCGridState::CachedText>& cache, uint64_t key,
                    gfx::RenderTarget* target, std::wstring_view text, int align, const D2D_RECT_F& r,
                    const gfx::SolidBrush& brush) {
  const float w = r.right - r.left, h = r.bottom - r.top;
  // A missing key gets an empty entry here; its null layout then forces the build below.
  VCGridState::CachedText& e = cache[key];
  if (!e.layout || e.align != align || e.w != w || e.h != h || e.text != text) {
    e.text.assign(text);
    e.w = w;
    e.h = h;
    e.align = align;
    e.layout = std::make_unique<gfx::TextLayout>(text, CellFormat(s, align), w, h);
  }
  // The stamp tells DropUnused that the entry was on view in this paint. textsUsed counts heads
  // and cells together.
  e.gen = s->paintGen;
  ++s->textsUsed;
  target->DrawTextLayout({r.left, r.top}, *e.layout, brush, gfx::kDrawTextClip);
}

// Trims a cache to the entries stamped with this paint's gen. With 100 texts used nothing happens
// up to 264 entries; at 265 the walk runs and removes every entry with another stamp.
void DropUnused(std::unordered_map<uint64_t, VCGridState::CachedText>& cache, uint32_t gen, size_t used) {
  // Entries off view go once they are as many as those in use: the walk
  // then runs seldom while a page stays where it is.
  if (cache.size() <= 2 * used + 64) return;
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.gen != gen)
      it = cache.erase(it);
    else
      ++it;
  }
}

// Returns the shared format with the wanted alignment set on it. The next call may change that
// same object, so use the result at once and don't hold on to it.
gfx::TextFormat& CellFormat(VCGridState* s, int align) {
  // Folds every other value to 1, in step with AlignOf, so that two different "centre" values
  // don't cause a needless change.
  int a = align == 0 || align == 2 ? align : 1;
  if (a != s->cellFormatAlign) {
    s->cellFormat->SetTextAlignment(AlignOf(a));
    s->cellFormatAlign = a;
  }
  return *s->cellFormat;
}

// Draws only the bottom and right edges, so neighbouring cells don't double their shared line. The
// half-unit shift keeps the line inside the cell: with r.bottom at 20 it is centred on 19.5 and
// covers 19 to 20. The antialias mode is left at PerPrimitive, whatever it was before.
void DrawLines(gfx::RenderTarget* t, const D2D_RECT_F& r, bool horz, bool vert, const gfx::SolidBrush& line) {
  if (!horz && !vert) return;
  t->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  if (horz) t->DrawLine({r.left, r.bottom - 0.5f}, {r.right, r.bottom - 0.5f}, line, 1);
  if (vert) t->DrawLine({r.right - 0.5f, r.top}, {r.right - 0.5f, r.bottom}, line, 1);
  t->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

// A small rectangle comes out inverted: a width of 5 inset by 3 gives left 3 and right 2. Callers
// test for that before drawing text.
D2D_RECT_F Inset(D2D_RECT_F r, float d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// The body is kept in an image of its own when that image can be copied
// back pixel for pixel: a transform that only moves, an opaque background.
bool KeepsBody(gfx::RenderTarget* target, const D3DCOLORVALUE& back, const D2D_RECT_F& body) {
  D2D_MATRIX_3X2_F tm;
  target->GetTransform(tm);
  // MsgDraw and DrawGrid both ask this with the same colour and body, and the answers have to
  // agree: MsgDraw leaves the frame's background unpainted under the body because DrawGrid copies
  // an opaque image there. The offsets _31 and _32 may have any value.
  return tm._11 == 1 && tm._22 == 1 && tm._12 == 0 && tm._21 == 0 && back.a >= 1 && body.right > body.left &&
         body.bottom > body.top;
}

}  // namespace

// Runs one paint in a fixed order: frame background, brushes, text format, paint counters, header,
// body, cache trimming. While a column is being moved the background is skipped, and with the
// header shown the paint ends after it.
void VCGridCtrl::MsgDraw(void* renderTarget) {
  VCGridState* s = grid_;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  if (!target) return;
  if (!s->movingDraw) {
    // Where the body is copied from its kept image the frame's background
    // is only painted around it (the body covers nearly the whole control).
    D2D_RECT_F body;
    GetGridRect(body);
    float w = 0, h = 0;
    GetSize(w, h);
    if (KeepsBody(target, VCFrameCtrl::GetBackColor(), body)) {
      // Together the strips cover the control minus the body, without overlap. For a 200 x 100
      // control with body (2, 20, 198, 98) they are the top 20 units, the left and right edges 2
      // wide between 20 and 98, and the bottom 2 units.
      const D2D_RECT_F strips[] = {{0, 0, w, body.top},
                                   {0, body.top, body.left, body.bottom},
                                   {body.right, body.top, w, body.bottom},
                                   {0, body.bottom, w, h}};
      for (const D2D_RECT_F& strip : strips) {
        // A body that touches an edge of the control gives an empty strip there.
        if (strip.right <= strip.left || strip.bottom <= strip.top) continue;
        target->PushAxisAlignedClip(strip, gfx::AntialiasMode::Aliased);
        VCFrameCtrl::MsgDraw(renderTarget);
        target->PopAxisAlignedClip();
      }
    } else {
      VCFrameCtrl::MsgDraw(renderTarget);
    }
  }
  // Brushes belong to the target they were made for, so a new target drops them. This has to come
  // before the loop below, which fills only the null slots and leaves an existing brush as it is.
  if (renderTarget != s->brushTarget) {
    s->ReleaseBrushes();
    s->brushTarget = renderTarget;
  }
  for (int i = 0; i < VCGridState::kBrushes; ++i)
    if (!s->brushes[i]) s->brushes[i] = new gfx::SolidBrush(s->colors[i]);
  PrepareCellFormat(s, GetTxtFormat());
  // The new generation and the zeroed count must be in place before the first text is drawn,
  // because DropUnused judges the entries by both.
  ++s->paintGen;
  s->textsUsed = 0;
  if (s->model.showHead) {
    D2D_RECT_F head;
    GetHeadRect(head);
    target->PushAxisAlignedClip(head, gfx::AntialiasMode::Aliased);
    DrawHead(renderTarget);
    target->PopAxisAlignedClip();
    // Returning here also skips DropUnused. The body's texts were not stamped in this paint and
    // would all count as unused.
    if (s->movingDraw) return;
  }
  D2D_RECT_F body;
  GetGridRect(body);
  target->PushAxisAlignedClip(body, gfx::AntialiasMode::Aliased);
  DrawGrid(renderTarget);
  target->PopAxisAlignedClip();
  DropUnused(s->cellTexts, s->paintGen, s->textsUsed);
  DropUnused(s->headTexts, s->paintGen, s->textsUsed);
}

// Draws the heads of the scrolled columns first and the fixed ones after them, so that a scrolled
// head sliding underneath is covered. The header is one row high.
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
  // Brings the cursor into the control's own coordinates: cursor 500, form at 100 and control at
  // 50 give 350. Without an owner form its offset stays 0.
  int pointerX = static_cast<int>(cursor.x) - formX - static_cast<int>(ctrlX);
  // The start value is shifted by the pointer's travel since the drag began: start value 220,
  // start X 300 and pointer 350 give a right edge of 270. A column 80 wide then floats from 190 to
  // 270.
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
  // The place the moved column came from shows only background and lines; DrawMoveHead draws its
  // title at the pointer.
  if (s->movingDraw && static_cast<int>(col) == s->model.pressedHeadCol) return;
  D2D_RECT_F in = Inset(rect, 3);
  if (in.right > in.left && in.bottom > in.top && !c.title.empty())
    DrawCachedText(s, s->headTexts, col, target, c.title, c.headAlign, in, *s->brushes[VCGridState::kHeadText]);
  if (c.sortMark == 2) {
    // An upward chevron over the mark's box (cx - 8, t - 1, cx + 8, t + 7),
    // large enough to be read at a glance.
    float cx = (in.left + in.right) / 2;
    D2D_RECT_F box{cx - 8, rect.top - 1, cx + 8, rect.top + 7};
    gfx::SolidBrush scratch(VCFrameCtrl::GetTextColor());
    // With rect.top at 0 and cx at 50 the points are (44, 6), (50, 0) and (56, 6), so the tip
    // touches the top edge of the head.
    vorn::DrawThreePointFigure(target, scratch, {box.left + 2, box.bottom - 1}, {cx, box.top + 1},
                               {box.right - 2, box.bottom - 1}, VCFrameCtrl::GetTextColor(), vorn::FigureMode::kFill,
                               0.5f);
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
    // Drawn without the cache, so it neither stamps an entry in headTexts nor adds to textsUsed.
    target->DrawText(c.title, CellFormat(s, c.headAlign), in, *s->brushes[VCGridState::kHeadText], gfx::kDrawTextClip);
  }
}

// Six tenths of the line height, but at least 12: a line of 15 gives 12, a line of 30 gives 18.
float VCGridCtrl::CheckSize() { return std::max(12.0f, 0.6f * GetFirstLineHeight()); }

namespace {

// The control's own colours a cell is drawn with.
struct CellLook {
  D3DCOLORVALUE back, fore, text;
  float frameWeight;
};

// The cell's own colour wins, then the selection colour, then the control's. Alpha 0 means the
// owner set no colour, which is what the zeroed data holds. DrawGrid stores the same result in its
// PageCell key, so the comparison follows what is really painted.
D3DCOLORVALUE CellTextColor(VCGridState* s, const VC_GRID_CELL_DATA& data, bool selected, const CellLook& look) {
  return data.textColor.a != 0 ? data.textColor : selected ? s->colors[VCGridState::kSelText] : look.text;
}

// Paints one cell from background to lines. The content box c starts 3 units inside the cell and
// is narrowed by the check box from the left or the menu square from the right; the text gets what
// remains. The background fill comes first, covering what a kept image held there.
void PaintCell(VCGridState* s, gfx::RenderTarget* target, const D2D_RECT_F& rect, unsigned row, unsigned col,
               float checkSize, const VC_GRID_CELL_DATA& data, bool selected, const CellLook& look) {
  vorn::GridModel& m = s->model;
  const GridColumn& column = m.columns[col];
  gfx::SolidBrush scratch(selected ? s->colors[VCGridState::kSelBack] : look.back);
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target->FillRectangle(rect, scratch);
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);

  D2D_RECT_F c{rect.left + 3 + static_cast<float>(data.indent), rect.top + 3, rect.right - 3, rect.bottom - 3};
  const float h = c.bottom - c.top;
  if (column.type == 1) {
    // The box is centred in a square at the left of the content. With a row height of 24, no
    // indent and a check size of 12, c.left is 3 and h is 18, so the box spans 6 to 18 and the
    // text begins at 24.
    float cx = c.left + h / 2, cy = (c.top + c.bottom) / 2, half = checkSize / 2;
    D2D_RECT_F box{cx - half, cy - half, cx + half, cy + half};
    D3DCOLORVALUE fore = look.fore;
    fore.a *= 0.7f;
    gfx::SolidBrush back(look.back), mark(fore);
    vorn::PaintCheckBox(data.checked, box, target, &back, &mark, look.frameWeight);
    c.left = box.right + checkSize / 2;
  } else if (column.type == 2) {
    D2D_RECT_F square{c.right - h, c.top, c.right, c.bottom};
    // Only the current row shows the chevron, but the square is taken off the text's width in
    // every row, so the text does not reflow when the current row changes.
    if (static_cast<int>(row) == m.curRow) {
      // A downward chevron half as wide as its square.
      const float cx = (square.left + square.right) / 2, cy = (square.top + square.bottom) / 2;
      gfx::SolidBrush scratch(look.text);
      vorn::DrawThreePointFigure(target, scratch, {cx - h / 4, cy - h / 8}, {cx, cy + h / 8}, {cx + h / 4, cy - h / 8},
                                 look.text, vorn::FigureMode::kFill, 0.5f);
    }
    c.right = square.left;
  }
  // A large indent or a narrow column can leave no room, or even an inverted box; the text is then
  // left out.
  if (data.text && c.right > c.left) {
    scratch.SetColor(CellTextColor(s, data, selected, look));
    // Never past the text's own terminator, whatever length the owner gives.
    size_t len = wcsnlen(data.text, data.textLen);
    // The row fills the upper 32 bits and the column the lower: row 2, column 3 gives
    // 0x0000000200000003. DrawGrid builds the same key to look up a cell it doesn't redraw, so the
    // two must change together.
    DrawCachedText(s, s->cellTexts, (static_cast<uint64_t>(row) << 32) | col, target,
                   std::wstring_view(data.text, len), column.cellAlign, c, scratch);
  }
  DrawLines(target, rect, m.horzLines, m.vertLines, *s->brushes[VCGridState::kLine]);
}

// Everything the body's pixels depend on besides the cells' own content.
void PageSignature(VCGridState* s, const GridGeometry& g, const D2D_RECT_F& body, const D2D_MATRIX_3X2_F& tm,
                   double sx, double sy, float checkSize, const CellLook& look, std::vector<double>& sig) {
  const vorn::GridModel& m = s->model;
  const gfx::TextFormat& f = *s->cellFormat;
  sig = {sx, sy, tm._31, tm._32, body.left, body.top, body.right, body.bottom, g.pageX, g.pageY, g.pageW, g.pageH,
         g.hPos, g.vPos, double(m.rowHeight), double(m.rowCount), double(m.showHead), double(m.horzLines),
         double(m.vertLines), checkSize, look.frameWeight, f.GetFontSize(), double(static_cast<int>(f.GetFontWeight())),
         double(static_cast<int>(f.GetFontStyle()))};
  for (const D3DCOLORVALUE& c : {look.back, look.fore, look.text, s->colors[VCGridState::kSelBack],
                                 s->colors[VCGridState::kSelText], s->colors[VCGridState::kLine]})
    sig.insert(sig.end(), {c.r, c.g, c.b, c.a});
  for (const auto* spans : {&s->scrolledSpans, &s->fixedSpans}) {
    // No column index is negative, so -1 marks where each list begins. Without it a column going
    // from the scrolled to the fixed list could leave the signature unchanged.
    sig.push_back(-1);
    for (const ColumnSpan& c : *spans) {
      const GridColumn& col = m.columns[c.col];
      sig.insert(sig.end(), {double(c.col), c.left, c.right, double(col.type), double(col.cellAlign)});
    }
  }
}

}  // namespace

// Paints the visible rows, into the kept image where KeepsBody allows it and straight to the
// target otherwise. With the image, a matching page signature means only cells whose PageCell key
// changed are painted again, and the image is then copied to the target.
void VCGridCtrl::DrawGrid(void* renderTarget) {
  VCGridState* s = grid_;
  vorn::GridModel& m = s->model;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  GridGeometry g = s->Geometry();
  if (g.pageW <= 0 || g.pageH <= 0 || m.rowHeight == 0) return;
  const float rh = static_cast<float>(m.rowHeight);
  const unsigned first = static_cast<unsigned>(g.vPos / rh);
  // Top of the first visible row, often above the visible area. With vPos 50, rows of 20 and a
  // header, first is 2 and y is pageY + 60 - 50, so half of row 2 lies behind the header and is
  // clipped.
  float y = g.pageY + static_cast<float>(static_cast<double>(first + (m.showHead ? 1 : 0)) * rh) - g.vPos;
  const float checkSize = CheckSize();
  const float pageBottom = g.pageY + g.pageH;
  m.LayoutColumns(g, &s->scrolledSpans, &s->fixedSpans);
  const CellLook look{VCFrameCtrl::GetBackColor(), VCFrameCtrl::GetForeColor(), VCFrameCtrl::GetTextColor(),
                      GetFrameWeight()};

  D2D_RECT_F body;
  GetGridRect(body);
  D2D_MATRIX_3X2_F tm;
  target->GetTransform(tm);
  float dpiX = 96, dpiY = 96;
  target->GetDpi(dpiX, dpiY);
  const double sx = dpiX / 96.0, sy = dpiY / 96.0;
  gfx::RenderTarget* out = target;
  bool full = true;
  double originX = 0, originY = 0;
  if (KeepsBody(target, look.back, body)) {
    // Rounds the body outwards to whole pixels. At 144 dpi sx is 1.5: with no offset, a body from
    // 10.4 to 100.4 covers pixels 15.6 to 150.6, so ox is 15 and pw is 136.
    const int ox = static_cast<int>(std::floor((body.left + tm._31) * sx));
    const int oy = static_cast<int>(std::floor((body.top + tm._32) * sy));
    const int pw = static_cast<int>(std::ceil((body.right + tm._31) * sx)) - ox;
    const int ph = static_cast<int>(std::ceil((body.bottom + tm._32) * sy)) - oy;
    if (!s->page || s->page->GetPixelSize().cx != pw || s->page->GetPixelSize().cy != ph) {
      // Same pixel layout as an opaque or a transparent target: copied as is.
      s->page = gfx::RenderTarget::CreateImageTarget(pw, ph, dpiX, dpiY, gfx::AlphaMode::Premultiplied);
      s->pageValid = false;
    } else {
      // The same pixel size can occur at another dpi, so the reused image gets the current one.
      s->page->SetDpi(dpiX, dpiY);
    }
    if (s->page) {
      std::vector<double> sig;
      PageSignature(s, g, body, tm, sx, sy, checkSize, look, sig);
      // Must be worked out before the lines below replace the stored signature and clear
      // pageValid.
      full = !s->pageValid || sig != s->pageSig || s->cellFormat->GetFontFamilyName() != s->pageFamily;
      s->pageSig.swap(sig);
      s->pageFamily = s->cellFormat->GetFontFamilyName();
      s->pageValid = false;  // until this paint ends well
      out = s->page.get();
      out->BeginDraw();
      // The image's first pixel in the control's coordinates: ox 15 at a scale of 1.5 with no
      // offset gives 10. Drawing is shifted by minus this value and the finished image is placed
      // at it, so image pixels land on whole target pixels.
      originX = ox / sx - tm._31;
      originY = oy / sy - tm._32;
      D2D_MATRIX_3X2_F move{};
      move._11 = move._22 = 1;
      move._31 = static_cast<float>(-originX);
      move._32 = static_cast<float>(-originY);
      out->SetTransform(move);
      out->PushAxisAlignedClip(body, gfx::AntialiasMode::Aliased);
      // Otherwise the image keeps its pixels from the last paint, and pageCells still describes
      // them.
      if (full) {
        gfx::SolidBrush back(look.back);
        out->SetAntialiasMode(gfx::AntialiasMode::Aliased);
        out->FillRectangle({static_cast<float>(originX), static_cast<float>(originY),
                            static_cast<float>(originX + pw / sx), static_cast<float>(originY + ph / sy)},
                           back);
        out->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
        s->pageCells.clear();
      }
    }
  }
  const bool kept = out != target;

  // A scrolled cell redrawn under the fixed columns paints over them: the
  // row's fixed cells are drawn again after it.
  const float fixedRight = s->fixedSpans.empty() ? -1e30f : s->fixedSpans.back().right;
  VCGridState::PageCell key;
  size_t slot = 0;
  VC_GRID_CELL_DATA data;
  // Draws one cell at the current y and tells whether it did. Slots are counted in call order, so
  // slot n means the same cell as last time only while the signature matches. The owner is asked
  // for the data even when the cell turns out unchanged; force repaints it regardless.
  auto cell = [&](unsigned r, const ColumnSpan& c, bool force) {
    // Cleared before each request, so that a field the owner leaves alone reads as zero and not as
    // the previous cell's value.
    std::memset(static_cast<void*>(&data), 0, sizeof data);
    DoMsgGetCellData(r, c.col, m.columns[c.col].id, data);
    const bool selected = m.IsSelected(static_cast<int>(r), static_cast<int>(c.col));
    if (kept) {
      key.row = r;
      key.col = c.col;
      if (data.text)
        key.text.assign(data.text, wcsnlen(data.text, data.textLen));
      else
        key.text.clear();
      key.color = CellTextColor(s, data, selected, look);
      key.indent = data.indent;
      key.checked = data.checked;
      key.selected = selected;
      key.chevron = m.columns[c.col].type == 2 && static_cast<int>(r) == m.curRow;
      bool same = false;
      if (slot < s->pageCells.size()) {
        same = !full && s->pageCells[slot] == key;
        if (!same) s->pageCells[slot] = key;
      } else {
        s->pageCells.push_back(key);
      }
      ++slot;
      if (same && !force) {
        // Still on view: its laid-out text stays cached.
        auto it = s->cellTexts.find((static_cast<uint64_t>(r) << 32) | c.col);
        if (it != s->cellTexts.end()) {
          it->second.gen = s->paintGen;
          ++s->textsUsed;
        }
        return false;
      }
    }
    D2D_RECT_F rect{c.left, y, c.right, y + rh};
    PaintCell(s, out, rect, r, c.col, checkSize, data, selected, look);
    return true;
  };
  bool ranOut = true;
  for (unsigned r = first; r < m.rowCount; ++r) {
    if (y > pageBottom) {
      ranOut = false;
      break;
    }
    bool overFixed = false;
    // cell() stands to the left of && so that it runs for every column, whatever the flag already
    // is. Without fixed columns fixedRight is -1e30 and overFixed stays false.
    for (const ColumnSpan& c : s->scrolledSpans) overFixed |= cell(r, c, false) && c.left < fixedRight;
    for (const ColumnSpan& c : s->fixedSpans) cell(r, c, overFixed);
    y += rh;
  }
  if (ranOut) {
    gfx::SolidBrush back(look.back);
    out->SetAntialiasMode(gfx::AntialiasMode::Aliased);
    out->FillRectangle({g.pageX, y, g.pageX + g.pageW, y + 1}, back);
    out->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
  }
  if (kept) {
    out->PopAxisAlignedClip();
    // A failed EndDraw leaves pageValid false, so the next paint that uses the image redraws all
    // of it.
    s->pageValid = out->EndDraw() == 0;
    target->DrawTarget(*out, {static_cast<float>(originX), static_cast<float>(originY)});
  }
}

// Paints a single cell straight to the given target, bypassing the kept image and its keys. The
// text format and the line brush must already exist, as MsgDraw sets them up, and col must be a
// valid index into columns.
void VCGridCtrl::DrawCell(void* renderTarget, D2D_RECT_F& rect, unsigned row, unsigned col, float checkSize) {
  VCGridState* s = grid_;
  VC_GRID_CELL_DATA data;
  std::memset(static_cast<void*>(&data), 0, sizeof data);
  DoMsgGetCellData(row, col, s->model.columns[col].id, data);
  const bool selected = s->model.IsSelected(static_cast<int>(row), static_cast<int>(col));
  const CellLook look{VCFrameCtrl::GetBackColor(), VCFrameCtrl::GetForeColor(), VCFrameCtrl::GetTextColor(),
                      GetFrameWeight()};
  PaintCell(s, static_cast<gfx::RenderTarget*>(renderTarget), rect, row, col, checkSize, data, selected, look);
}
