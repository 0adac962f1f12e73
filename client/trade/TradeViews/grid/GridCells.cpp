/*
 * Paints the grid's cells and answers clicks on them through short-lived objects that point at a
 * record and the grid's style. Draw is the way in for painting: it runs the kind's DrawContent,
 * then lays the separator and the selection shade over it. OnClick returns whether the cell took
 * the press; header, check box and icon act on it through the filter list or the record's
 * callback. The subclasses cast the record to their own data type unchecked, so the object must
 * match the record's kind.
 */
#include "GridCells.h"

#include <algorithm>
#include <cwchar>

#include "GridCtrl.h"
#include "GridFilter.h"
#include "Globals.h"
#include "Painter.h"

namespace tradeviews {
namespace {

using korvane::kit::TPainter;

// TPainter's horizontal alignment for the record's alignment bits.
int HAlignOf(std::int32_t alignment) {
  return (alignment & kAlignCentre) != 0 ? 2 : (alignment & kAlignRight) != 0 ? 1 : 0;
}

// Written with negated comparisons so that a NaN edge also counts as empty.
bool EmptyRect(const D2D_RECT_F& r) { return !(r.right > r.left) || !(r.bottom > r.top); }

float TextWidth(const wchar_t* text, platform::gfx::TextFormat* font) {
  return text[0] == 0 ? 0.0f : korvane::kit::MeasureText(text, font).width;
}

// A text in its span by an alignment and the 0x80 indent from the aligned side.
void DrawAligned(TPainter& painter, const wchar_t* text, D2D_RECT_F r, std::int32_t alignment, std::int32_t indent,
                 bool indented, const D3DCOLORVALUE& colour, platform::gfx::TextFormat* font) {
  // The indent is taken off before the emptiness test, as it can use up the whole span: 10 wide
  // with an indent of 12 draws nothing. Centred text gets no indent.
  if (indented) {
    if ((alignment & kAlignRight) != 0) r.right -= float(indent);
    else if ((alignment & kAlignCentre) == 0) r.left += float(indent);
  }
  if (EmptyRect(r) || text[0] == 0) return;
  painter.DrawText(text, r, colour, font, HAlignOf(alignment), 2);
}

}  // namespace

D3DCOLORVALUE SelectionShade(const D3DCOLORVALUE& colour) { return {colour.r, colour.g, colour.b, 0.4f}; }

void TGridCellSplit::InitRecord(TGridSplitData* record) {
  *record = TGridSplitData{};
  record->kind = kCellSplit;
  record->alignment = kAlignCentre;
  record->ratio = 0.38f;
}

// ---- Base ------------------------------------------------------------------------

bool TGridCellBase::DrawIcon(TPainter&, const D2D_RECT_F&) { return true; }
bool TGridCellBase::OnClick(const D2D_RECT_F&, POINT) { return false; }

// The shade comes last because a background filled after it would cover it. With fullRowSelect it
// is left out here, even for a selected cell. It spills one unit over the left, top and right
// edges and stops one short of the bottom: a cell from 10,10 to 50,30 is shaded from 9,9 to 51,29.
void TGridCellBase::Draw(TPainter& painter, const D2D_RECT_F& rect, TCellKey key, bool fullRowSelect) {
  DrawContent(painter, rect, key);
  if (record_ != nullptr && (record_->flags & kCellSeparator) != 0)
    painter.DrawLine(rect.right, rect.top - 1, rect.right, rect.bottom, style_->line, 1);
  if (selected_ && !fullRowSelect)
    painter.FillRect({rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom - 1}, SelectionShade(style_->selection));
}

platform::gfx::TextFormat* TGridCellBase::Font() const {
  if (record_ != nullptr && record_->font != nullptr) return record_->font;
  return style_->grid != nullptr ? style_->grid->DefaultFont : nullptr;
}

// Needs a record, unlike Font, so callers test record_ first. kCellSecondColour also switches the
// main text to textColour, not just the second text to its own colour.
D3DCOLORVALUE TGridCellBase::TextColour() const {
  return (record_->flags & (kCellOwnColour | kCellSecondColour)) != 0 ? record_->textColour : style_->line;
}

void TGridCellBase::DrawBase(TPainter& painter, D2D_RECT_F rect) {
  if (record_ == nullptr) return;
  if ((record_->flags & kCellFillBack) != 0) painter.FillRect(rect, record_->backColour);
  if ((record_->flags & kCellDrawText) == 0) return;
  DrawAligned(painter, record_->text, rect, record_->alignment, record_->indent,
              (record_->flags & kCellIndent) != 0, TextColour(), Font());
}

void TGridCellBase::DrawContent(TPainter& painter, const D2D_RECT_F& rect, TCellKey) { DrawBase(painter, rect); }

// ---- Header ------------------------------------------------------------------------

void TGridCellHeader::DrawContent(TPainter& painter, const D2D_RECT_F& rect, TCellKey key) {
  if (record_ == nullptr) return;
  const auto* header = static_cast<const TGridHeaderData*>(record_);
  // A header without sort mark and filter gives its whole width to the text; otherwise the
  // rightmost 20 units are kept for the button.
  if (header->sortMark == 0 && header->ext == nullptr) return DrawBase(painter, rect);
  DrawBase(painter, {rect.left, rect.top, rect.right - 20, rect.bottom});
  const D2D_RECT_F button{rect.right - 20, rect.top, rect.right, rect.bottom};
  painter.FillRect(button, header->backColour);
  const D3DCOLORVALUE mark = (header->flags & kCellOwnColour) != 0 ? header->textColour : style_->line;
  // The marks hang at fixed distances from the top right corner, whatever the row height. For
  // right 100 and top 0, x0 is 86, y0 is 11 and the triangle's area is 86-93 by 11-15.
  const float x0 = rect.right - 20 + 6, y0 = rect.top + 11;
  if (header->ext != nullptr) {
    float px = 0, py = 0;
    // The hover fill precedes line and triangle so that they stay visible. The pointer is compared
    // with the cell's rectangle directly, so both must be in the same coordinates.
    if (style_->grid != nullptr && style_->grid->PointerInGrid(px, py) && px >= button.left && px <= button.right && py >= button.top &&
        py <= button.bottom)
      painter.FillRect(button, {140 / 255.0f, 143 / 255.0f, 150 / 255.0f, 1});
    const float lineX = float(int(x0 - 2));
    // The filter line lies below the triangle for sort mark 2 and above it otherwise: at 19 or 8
    // when y0 is 11.
    const float lineY = header->sortMark == 2 ? y0 + 8 : y0 - 3;
    if (GridFilterActive(header->ext, header->filterMode))
      painter.DrawLine(lineX, lineY, lineX + 11, lineY, mark, 1);
    else
      painter.DrawDashedLine(lineX, lineY, lineX + 11, lineY, mark, 1);
  }
  const D2D_RECT_F area{x0, y0, rect.right - 7, y0 + 4};
  // Tested only after the filter line is drawn, so an unsorted column with a filter still shows
  // its line.
  if (header->sortMark < 1 || header->sortMark > 3) return;
  if (!painter.MakeTriangle(area, header->sortMark == 2 ? 1 : 2)) return;
  if (header->sortMark != 1) painter.FillPath(mark);
  painter.StrokePath(mark, 1);
  (void)key;
}

bool TGridCellHeader::OnClick(const D2D_RECT_F& rect, POINT point) {
  if (record_ == nullptr || record_->ext == nullptr || filterList_ == nullptr) return false;
  // This is the same 20-unit strip that DrawContent paints as the button; change both together. A
  // press elsewhere in the header is left to the caller.
  if (float(point.x) < rect.right - 20 || float(point.x) > rect.right || float(point.y) < rect.top ||
      float(point.y) > rect.bottom)
    return false;
  const auto* header = static_cast<const TGridHeaderData*>(record_);
  filterList_->SetSource(header->ext, FilterListMode(header->filterMode));
  const POINT origin = style_->grid != nullptr ? style_->grid->ScreenOrigin() : POINT{};
  filterList_->Popup(origin.x + int(rect.left), origin.y + int(rect.bottom));
  return true;
}

// ---- Split ---------------------------------------------------------------------------

void TGridCellSplit::DrawContent(TPainter& painter, const D2D_RECT_F& rect, TCellKey) {
  if (record_ == nullptr) return;
  const auto* split = static_cast<const TGridSplitData*>(record_);
  // The ratio is the left part's share: from 10 to 110 at 0.38 the divider is at 48. The main text
  // goes to the right of it, the second text to the left, and kCellFillBack fills the right part
  // only.
  const float splitX = rect.left + (rect.right - rect.left) * split->ratio;
  DrawBase(painter, {splitX, rect.top, rect.right, rect.bottom});
  D2D_RECT_F left{rect.left, rect.top, splitX, rect.bottom};
  if ((split->flags & kCellIndent) != 0 && (split->alignment & kAlignCentre) == 0) {
    if ((split->alignment & kAlignRight) != 0) left.right -= float(split->indent);
    else left.left += float(split->indent);
  }
  const D3DCOLORVALUE colour = (split->flags & kCellOwnColour) != 0 ? split->textColour : style_->line;
  if (!EmptyRect(left) && split->second[0] != 0)
    painter.DrawText(split->second, left, colour, Font(), HAlignOf(split->alignment), 2);
  painter.DrawLine(splitX, rect.top, splitX, rect.bottom, style_->line, 1);
}

// ---- Check box and drop-down ------------------------------------------------------------

void TGridCellCheck::DrawContent(TPainter& painter, const D2D_RECT_F& rect, TCellKey) {
  if (record_ == nullptr) return;
  const auto* check = static_cast<const TGridCheckData*>(record_);
  // Centres a 16-unit box: in a cell 40 by 24 it sits 12 in and 4 down. The record's text and
  // background flags play no part here.
  const float left = rect.left + (rect.right - rect.left - 16) / 2;
  const float top = rect.top + (rect.bottom - rect.top - 16) / 2;
  painter.DrawRect({left, top, left + 16, top + 16}, check->checkColour, check->checked != 0);
}

bool TGridCellCheck::OnClick(const D2D_RECT_F&, POINT point) {
  auto* check = static_cast<TGridCheckData*>(record_);
  // The checked state is not toggled here; the callback gets the record itself and can change it.
  // The press counts as taken even without a callback.
  if (check != nullptr && check->user != nullptr && check->click != nullptr) check->click(check->user, check, point);
  return true;
}

void TGridCellDownBox::DrawContent(TPainter& painter, const D2D_RECT_F& rect, TCellKey key) {
  if (record_ == nullptr) return;
  // Whole-number arithmetic sizes the arrow from the row height. At 24, d is 20, so the arrow is 5
  // wide and 2 high, starts 10 from the right edge and lies 11 below the top. At a height of 4 or
  // less none is drawn.
  const int d = int(rect.bottom - rect.top - 4);
  const float arrowLeft = rect.right - 5 - float(d / 4);
  const float top = rect.top + float((d - d / 7) / 2) + 2;
  const bool light = style_->grid != nullptr && style_->grid->LightColours;
  const Rgba c = GetThemeColor(6, light);
  const D3DCOLORVALUE arrow{c.r, c.g, c.b, c.a};
  if (d > 0 && painter.MakeTriangle({arrowLeft, top, rect.right - 5, top + float(d / 7)}, 2)) {
    painter.FillPath(arrow);
    painter.StrokePath(arrow, 1);
  }
  TGridCellBase::DrawContent(painter, {rect.left, rect.top, arrowLeft - 2, rect.bottom}, key);
}

// A drop-down record has no extension, so it carries no click callback: the
// click is taken and nothing is called.
bool TGridCellDownBox::OnClick(const D2D_RECT_F&, POINT) { return true; }

// ---- Three texts ------------------------------------------------------------------------

void TGridCellGrid::DrawContent(TPainter& painter, const D2D_RECT_F& rect, TCellKey) {
  if (record_ == nullptr) return;
  const auto* cell = static_cast<const TGridTripleData*>(record_);
  platform::gfx::TextFormat* font = Font();
  const float main = TextWidth(cell->text, font), second = TextWidth(cell->second, font);
  const float third = TextWidth(cell->third, font), fourth = TextWidth(cell->fourth, font);
  const float width = rect.right - rect.left;
  float h = rect.left;
  D2D_RECT_F thirdSpan{}, secondSpan{}, fourthSpan = rect;
  if (cell->kind == kCellTriple9) {
    // Kind 9 shares the width among main, second and fourth text by their measured widths, while
    // the third keeps its natural width. With widths 30, 50 and 20, and 10 for the third, in a
    // cell of 200 the scale is 2: the third spans 59-69, the second 68-168, and the fourth gets
    // the rest, 167-200.
    const float sum = main + second + fourth;
    const float scale = sum > 0 ? width / sum : 0;
    h = rect.left + main * scale;
    thirdSpan = {h - 1, rect.top, h - 1 + third, rect.bottom};
    secondSpan = {thirdSpan.right - 1, rect.top, thirdSpan.right - 1 + second * scale, rect.bottom};
    fourthSpan = {secondSpan.right - 1, rect.top, rect.right, rect.bottom};
  } else {
    // Kind 8 packs third and second text against the right edge: in a width of 200 with a second
    // text of 40, an indent of 5 and a third of 10, the third starts at 145. Other kinds centre
    // the third text, here at 95.
    h = cell->kind == kCellTriple8 ? rect.right - second - float(cell->indent) - third
                                   : rect.left + (width - third) / 2;
    thirdSpan = {h, rect.top, h + third, rect.bottom};
    secondSpan = {thirdSpan.right, rect.top, rect.right, rect.bottom};
  }
  if ((cell->flags & kCellFillBack) != 0) painter.FillRect(rect, cell->backColour);
  // The flag governs the main text only; the other three are drawn whenever they are not empty and
  // have room.
  if ((cell->flags & kCellDrawText) != 0)
    DrawAligned(painter, cell->text, {rect.left, rect.top, h, rect.bottom}, cell->alignment, cell->indent,
                (cell->flags & kCellIndent) != 0, TextColour(), font);
  DrawAligned(painter, cell->third, thirdSpan, kAlignCentre, 0, false, cell->thirdTextColour, font);
  const bool indented = (cell->flags & kCellIndent) != 0;
  DrawAligned(painter, cell->second, secondSpan, cell->secondAlignment, cell->indent, indented,
              (cell->flags & kCellSecondColour) != 0 ? cell->secondColour : style_->line, font);
  // The fourth text's own colour sits in thirdColour; the third text uses thirdTextColour, without
  // a flag.
  DrawAligned(painter, cell->fourth, fourthSpan, cell->secondAlignment, cell->indent, indented,
              (cell->flags & kCellFourthColour) != 0 ? cell->thirdColour : style_->line, font);
  if ((cell->flags & kCellTopLine) != 0)
    painter.DrawLine(rect.left, rect.top, rect.right + 1, rect.top, cell->lineColour, 1);
  if ((cell->flags & kCellBottomLine) != 0)
    painter.DrawLine(rect.left, rect.bottom - 1, rect.right + 1, rect.bottom - 1, cell->lineColour, 1);
  if ((cell->flags & kCellFrame) != 0)
    painter.DrawRect({rect.left - 1, rect.top, rect.right, rect.bottom - 1}, cell->frameColour, false);
}

// ---- Shaped lines and icons -----------------------------------------------------------------

void TGridCellShaped::DrawContent(TPainter& painter, const D2D_RECT_F& rect, TCellKey) {
  if (record_ == nullptr) return;
  const auto* shaped = static_cast<const TGridShapedData*>(record_);
  const D3DCOLORVALUE colour = (shaped->flags & kCellOwnColour) != 0 ? shaped->textColour : style_->line;
  const float indent = float(shaped->indent);
  // Each line gets a band of unit_ height, so at 18 the line with index 2 spans 36-54 below the
  // top. The bands are not cut at the cell's bottom, so lineCount times unit_ has to fit the cell.
  for (int i = 0; i < shaped->lineCount && shaped->lines != nullptr; ++i) {
    const TShapedLine& line = shaped->lines[i];
    const D2D_RECT_F band{rect.left, rect.top + float(i * unit_), rect.right, rect.top + float((i + 1) * unit_)};
    painter.FillRect(band, line.band);
    if (line.first[0] != 0)
      painter.DrawText(line.first, {band.left + indent, band.top, band.right, band.bottom}, colour, Font(), 0, 2);
    if (line.second[0] != 0)
      painter.DrawText(line.second, {band.left, band.top, band.right - indent, band.bottom}, colour, Font(), 1, 2);
  }
}

bool TGridCellIcon::DrawIcon(TPainter& painter, const D2D_RECT_F& rect) {
  const auto* icon = static_cast<const TGridIconData*>(record_);
  // False tells the caller that nothing was drawn. fontCollection is not used for the drawing but
  // has to be set too.
  if (icon == nullptr || icon->fontCollection == nullptr || icon->font == nullptr) return false;
  // Takes hoverColour whatever hovered_ says, unlike DrawContent.
  painter.DrawGlyph(icon->glyph, rect, icon->hoverColour, icon->font);
  return true;
}

void TGridCellIcon::DrawContent(TPainter& painter, const D2D_RECT_F& rect, TCellKey key) {
  TGridCellBase::DrawContent(painter, rect, key);
  const auto* icon = static_cast<const TGridIconData*>(record_);
  if (icon == nullptr || icon->fontCollection == nullptr || icon->font == nullptr) return;
  const D3DCOLORVALUE colour = hovered_ ? icon->hoverColour
                               : (icon->flags & kCellOwnColour) != 0 ? icon->textColour
                                                                     : style_->line;
  painter.DrawGlyph(icon->glyph, rect, colour, icon->font);
}

bool TGridCellIcon::OnClick(const D2D_RECT_F&, POINT point) {
  auto* icon = static_cast<TGridIconData*>(record_);
  // Runs only with both user and click set; the press is taken either way.
  if (icon != nullptr && icon->user != nullptr && icon->click != nullptr) icon->click(icon->user, icon, point);
  return true;
}

}  // namespace tradeviews
