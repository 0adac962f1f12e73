// The option grid's layout and paint: the top panel (lists and the
// underlying's strip), the strategy bar, the mirrored header and cells, the
// strike column with its at-the-money mark, leg boxes and expiry tip, the
// leg markers of AutoOrder's positions and the login prompt; the hit tests
// follow the layout. UI thread only; every paint redraws the whole control.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BoardContext.h"
#include "CheckedFormat.h"
#include "ContractText.h"
#include "D2dPainter.h"
#include "GridSkin.h"
#include "GridUtils.h"
#include "NameDecoder.h"
#include "OptionGridControl.h"
#include "QuoteSkin.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "platform/gfx/Gfx.h"

namespace quoteboard {
namespace {

using korvane::TGridCell;

// The option drawing's colours beside the grid's (palette slots).
struct OptionColours {
  // The order of the fields matters: CurrentOptionColours fills them by position, so a colour
  // added or moved here must be added or moved at the same place there.
  std::uint32_t inMoney, outMoney, tipBack, tipBorder, tipText, stripUp, stripDown;
  std::uint32_t barBack, barSelBack, barSelText, boxEnabled, boxDisabled, boxTick;
};
// The palette is read afresh at each call and nothing is cached, so a change of theme shows at the
// next paint.
OptionColours CurrentOptionColours() {
  const QuoteSkinConfig& s = QuoteSkinConfig::Instance();
  return {s.Colour(55), s.Colour(56), s.Colour(5),  s.Colour(17), s.Colour(7),  s.Colour(19), s.Colour(20),
          s.Colour(3),  s.Colour(1),  s.Colour(2),  s.Colour(27), s.Colour(54), s.Colour(69)};
}

// The cell keeps its value as raw bytes, and memcpy reads them without any demand on alignment.
// The cell does not say whether they hold a double or an integer; the caller must know it from the
// kind of the field.
double OptCellDouble(const TGridCell& c) {
  double v;
  std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
  return v;
}
// The same bytes read as a 64-bit integer, for the whole-number fields and the packed time.
std::int64_t OptCellInt(const TGridCell& c) {
  std::int64_t v;
  std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
  return v;
}
double FieldValue(const korvane::TQuoteField& f) {
  double v;
  std::memcpy(&v, f.Value, sizeof(v));
  return v;
}

// strnlen stops at the size of the array, so a code that fills it without a terminating zero is
// still read correctly. A null contract gives an empty string.
std::string OptCode(const korvane::TContractEntry* c) {
  return c ? std::string(c->ContractNo, strnlen(c->ContractNo, sizeof(c->ContractNo))) : std::string();
}

// The buffer starts zeroed and the converter is told of one element fewer than it has, so the
// result stays terminated. Texts are limited to 127 characters.
std::wstring WideOf(const std::string& text) {
  wchar_t out[128] = {};
  Utf8ToWideBuf(text.c_str(), out, 127);
  return out;
}

// Column alignment flags of the painter: put side as the column says, call
// side mirrored.
int AlignFlags(std::uint8_t flag, bool mirrored) {
  // Centring is the same on both halves. The other two alignments swap on the call side: flag 2
  // gives 2 for a put and 0 for a call, and the default gives 0 for a put and 2 for a call.
  if (flag == 1) return 1;
  if (flag == 2) return mirrored ? 0 : 2;
  return mirrored ? 2 : 0;
}

// Takes 8 off each side as padding. A rectangle no wider than 8 comes back unchanged.
D2D_RECT_F Inner(const D2D_RECT_F& r) {
  D2D_RECT_F in = r;
  if (r.right - r.left > 8) {
    in.left += 8;
    in.right -= 8;
  }
  return in;
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------

void OptionGridControl::LayoutRects() {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::IMainShellApi* shell = Context().mainShell;
  const int flags = shell ? shell->GetQuoteViewFlags() : 0;
  // The leg columns need both the strategy mode and bit 2 of the shell's view flags. Without a
  // shell the flags read as 0, so the leg columns and the strategy bar stay hidden.
  legColumnsShown_ = strategyMode_ && (flags & 2) != 0;
  // The 26 added to the top panel's 68 is the strategy bar's height. When the leg columns are off,
  // P equals 68 and the bar is an empty rectangle.
  const float P = legColumnsShown_ ? 94.0f : 68.0f;
  strikeColumnWidth_ = legColumnsShown_ ? 190 : 150;
  const float S = static_cast<float>(strikeColumnWidth_);
  OptionLayout& l = layout_;
  l.panelHeight = P;
  l.topPanel = {0, 0, w, 68};
  // Up to a width of 245 the list runs to the control's edge; beyond that it stops at 245 and the
  // underlying's box begins there.
  const float exchangeRight = w - 15 <= 230 ? w : 245;
  l.exchangeList = {15, 6, exchangeRight, 31};
  l.productList = {15, 37, 145, 62};
  // The maximum keeps the right edge from falling left of 151 in a narrow control, so the list's
  // width never becomes negative.
  l.seriesList = {151, 37, std::max(151.0f, exchangeRight), 62};
  const float E = exchangeRight;
  l.underlyingBox = {E, 0, w - E <= 162 ? w : E + 162, 68};
  l.strategyBar = {0, 68, w, P};
  // When the control is no higher than the top part, the top edge is set to h, which makes the
  // client area empty instead of inverted.
  clientRect_ = {0, h > P ? P : h, w, h};
  headerRect_ = {0, P, w, h - P > kHeaderHeight ? P + kHeaderHeight : P};
  rowsRect_ = {0, P + kHeaderHeight, w, h};
  // The strike column sits in the middle: with w = 1000 and S = 150, M is 425, the strikes take
  // 425 to 575 and the puts start at 575. If the width does not exceed S, the call half takes it
  // all and the other two parts start at the right edge.
  const float M = w > S ? (w - S) / 2 : w;
  l.middleHeader = {M, P, M + S, P + kHeaderHeight};
  l.callHeader = {0, P, M, P + kHeaderHeight};
  l.putHeader = {M + S, P, w, P + kHeaderHeight};
  l.callRows = {0, P + kHeaderHeight, M, h};
  l.strikeRows = {M, P + kHeaderHeight, M + S, h};
  // The put rows stop 9 short of the edge to leave room for the vertical scroll bar, which
  // OnResized places in the last 8.
  l.putRows = {M + S, P + kHeaderHeight, w - 9, h};
  // The boxes are 220 by 130, each centred in its own half below the header. With w = 1000 and S =
  // 150 the call box starts at 102.5 and the put box at (991 + 575 - 220) / 2 = 673.
  const float boxTop = (h + P + kHeaderHeight - 130) / 2;
  l.callLoginBox = {(M - 220) / 2, boxTop, (M - 220) / 2 + 220, boxTop + 130};
  l.putLoginBox = {(w - 9 + M + S - 220) / 2, boxTop, (w - 9 + M + S - 220) / 2 + 220, boxTop + 130};
  loginBoxRect_ = putSideSelected_ ? l.putLoginBox : l.callLoginBox;
  // The lists are child controls with positions of their own, so they have to be moved along with
  // the rectangles computed above.
  exchangeCombo_->SetPos(l.exchangeList.left, l.exchangeList.top);
  exchangeCombo_->SetSize(l.exchangeList.right - l.exchangeList.left, 25);
  commodityCombo_->SetPos(l.productList.left, l.productList.top);
  commodityCombo_->SetSize(130, 25);
  seriesCombo_->SetPos(l.seriesList.left, l.seriesList.top);
  seriesCombo_->SetSize(l.seriesList.right - l.seriesList.left, 25);
}

void OptionGridControl::OnResized() {
  // The layout must come first, because every scroll bar below is placed from its rectangles.
  LayoutRects();
  const OptionLayout& l = layout_;
  // A negative width is raised to 0 before the cast, since converting a negative float to unsigned
  // is undefined.
  const auto width = [](const D2D_RECT_F& r) { return static_cast<unsigned>(std::max(0.0f, r.right - r.left)); };
  // Each half has its own horizontal bar, laid over the last 8 pixels of its rows.
  hScroll_.Place(static_cast<int>(l.putRows.left), static_cast<int>(l.putRows.bottom) - 8, width(l.putRows), 8);
  callHScroll_.Place(0, static_cast<int>(l.callRows.bottom) - 8, width(l.callRows), 8);
  const float clientHeight = clientRect_.bottom - clientRect_.top;
  vScroll_.Place(static_cast<int>(clientRect_.right) - 8, static_cast<int>(rowsRect_.top), 8,
                 clientHeight > kHeaderHeight ? static_cast<unsigned>(clientHeight - kHeaderHeight) : 0);
}

// ---- Paint --------------------------------------------------------------------------

void OptionGridControl::CopyOptionCells() {
  // The incoming cells are shared under this lock. The paint takes its own copy here, so later
  // steps can read cells_ and putCells_ without holding the lock while they draw.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // A redraw asked for under the lock is consumed here once; the flag is cleared before the
  // repaint is set up.
  if (redrawAsked_) {
    redrawAsked_ = false;
    InvalidateAll();
  }
  for (int i = 0; i < static_cast<int>(strikeRows_.size()); ++i) {
    const std::uint32_t tag = static_cast<std::uint32_t>(strikeRows_[i].rowTag);
    // Cells are stored with a fixed stride of kPageColumns, not columnCount_, so a row's place
    // does not depend on how many columns are shown. Every index into the cell arrays must use the
    // same stride.
    for (int j = 0; j < columnCount_; ++j) {
      const std::size_t at = static_cast<std::size_t>(i * kPageColumns + j);
      for (int side = 0; side < 2; ++side) {
        const TGridCell& in = side == 0 ? incoming_[at] : incomingPutCells_[at];
        TGridCell& out = side == 0 ? cells_[at] : putCells_[at];
        std::uint32_t cellTag;
        std::memcpy(&cellTag, in.Bytes + korvane::kGridCellRowTag, sizeof(cellTag));
        // An incoming cell counts only if both its row tag and its field id match what this place
        // shows now. After a scroll or a change of columns the old values fail this test and the
        // place is emptied, so no value appears under a wrong strike or heading.
        out = cellTag == tag && in.Bytes[korvane::kGridCellFieldId] == columns_[j].FieldId ? in : TGridCell{};
      }
    }
  }
  // The underlying's figures are copied under the same lock, so the strip and the cells of one
  // paint are taken at the same moment.
  underlying_ = incomingUnderlying_;
}

// Gives each row its background by comparing the strike with the last price, and marks the cells
// of rows whose colours changed. It must run after CopyOptionCells, which overwrites the marks.
void OptionGridControl::ApplyRowColours() {
  const OptionColours colours = CurrentOptionColours();
  double p = 0;
  // The price is read once for all rows, so that one paint never judges two strikes against
  // different prices.
  const bool held = LastPrice(&p);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (int i = 0; i < static_cast<int>(strikeRows_.size()); ++i) {
    std::uint32_t call = colours.inMoney, put = colours.outMoney;
    // A call is in the money up to and including the last price. At a price of 3.05 the 3.0 row
    // has the call in the money, while the 3.1 row swaps the colours and has the put in the money.
    // Without a price no row is swapped.
    if (held && strikeRows_[i].strikeValue > p) std::swap(call, put);
    if (call == callRowColour_[i] && put == putRowColour_[i]) continue;
    callRowColour_[i] = call;
    putRowColour_[i] = put;
    for (int j = 0; j < columnCount_; ++j)
      for (auto* half : {&cells_, &putCells_}) {
        TGridCell& c = (*half)[static_cast<std::size_t>(i * kPageColumns + j)];
        // Mark 2 means "repaint without flashing": DrawRows skips only 0, and OptionCellText
        // flashes only on 1. A cell already marked 1 keeps its mark, so its flash is not lost.
        if (c.Bytes[korvane::kGridCellChanged] == 0) c.Bytes[korvane::kGridCellChanged] = 2;
      }
  }
}

void OptionGridControl::OnDraw(void* renderTarget, char) {
  CopyOptionCells();
  ApplyRowColours();
  InvalidateAll();
  D2dPainter painter(renderTarget);
  // Without a target nothing is drawn and paintDone_ is not set.
  if (!painter.target()) return;
  // The drawing methods below take their colours, fonts and row height from paint_, so it must be
  // filled before the first of them runs.
  paint_ = MakePaintContext();
  // The positions are read once per paint, so all markers of a paint come from one list.
  ReadLegPositions();
  float w = 0, h = 0;
  GetSize(w, h);
  if (backgroundDirty_) painter.FillRect({0, 0, w, h}, paint_.colours.rowEven);
  // The lists take the theme's colours at every paint (the theme may change).
  for (ComboBoxCtrl* c : {exchangeCombo_, commodityCombo_, seriesCombo_}) {
    c->SetBackColour(paint_.colours.headerBack);
    c->SetFrameColour(paint_.colours.movingBack);
    if (!combosShown_) c->Show();
  }
  combosShown_ = true;
  // The order from here on is the stacking order: the leg markers cover the inner edge of the
  // cells, and the login prompt comes last so that it lies on top.
  DrawUnderlyingBar(painter);
  DrawHeader(painter);
  DrawRows(painter);
  DrawStrategyBar(painter);
  DrawStrikeColumn(painter);
  DrawLegMarkers(painter);
  DrawLoginPrompt(painter);
  // infoDirty_ is not among these flags, because DrawUnderlyingBar clears it itself once it has an
  // underlying to show.
  headerDirty_ = backgroundDirty_ = allCellsDirty_ = false;
  // paintDone_ is written under the lock, like the other state shared with the incoming data.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  paintDone_ = true;
}

// Columns count outward from the strike column on both sides. With widths 80 and 60 and halves
// meeting the strikes at 425 and 575, column 1 ends at 285 on the call side and at 715 on the put
// side.
float OptionGridControl::ColumnRight(int side, int column) const {
  // The outer edge of column `column` (the far edge from the strike column).
  float x = side == 0 ? layout_.callRows.right : layout_.putRows.left;
  for (int j = 0; j <= column && j < columnCount_; ++j) x += side == 0 ? -columns_[j].Width : columns_[j].Width;
  return x;
}

D2D_RECT_F OptionGridControl::OptionCellRect(int side, int row, int column) const {
  // A bad side, row or column gives an empty rectangle. The row has no upper limit here, so a row
  // below the visible page gives a rectangle below the rows.
  if (side < 0 || side > 1 || row < 0 || column < 0 || column >= columnCount_) return {};
  const float outer = ColumnRight(side, column);
  // On the call side the outer edge is the left one, so inner and outer are put in order with min
  // and max before they form a rectangle.
  const float inner = side == 0 ? outer + columns_[column].Width : outer - columns_[column].Width;
  const float top = (side == 0 ? layout_.callRows : layout_.putRows).top + static_cast<float>(row * GridRowHeight());
  return {std::min(inner, outer), top, std::max(inner, outer), top + static_cast<float>(GridRowHeight())};
}

void OptionGridControl::DrawHeader(D2dPainter& painter) {
  if (!headerDirty_) return;
  const GridColours& colours = paint_.colours;
  const D2D_RECT_F row{0, headerRect_.top, clientRect_.right, headerRect_.bottom};
  painter.FillRect(row, colours.headerBack);
  // Columns are laid outward without regard to the width, so the outermost may run past the
  // control; the clip cuts them off.
  painter.PushClip(row);
  for (int side = 0; side < 2; ++side) {
    for (int j = 0; j < columnCount_; ++j) {
      const float outer = ColumnRight(side, j);
      const float inner = side == 0 ? outer + columns_[j].Width : outer - columns_[j].Width;
      const D2D_RECT_F cell{std::min(inner, outer), row.top, std::max(inner, outer), row.bottom};
      painter.DrawText(HeaderText(j), paint_.fonts.header, Inner(cell), AlignFlags(columns_[j].Flag, side == 0) | 4,
                       colours.headerText);
    }
  }
  if (series_) {
    // A count of 3600 days or more is shown as 0.
    const int days = series_->Days < 3600 ? series_->Days : 0;
    const std::wstring text =
        korvane::common::FormatChecked(Text(strategyMode_ && legColumnsShown_ ? 80 : 112), {days});
    painter.DrawText(text, paint_.fonts.header, layout_.middleHeader, 1 | 4, colours.headerText);
  }
  painter.PopClip();
}

void OptionGridControl::DrawRows(D2dPainter& painter) {
  const int R = paint_.rowHeight;
  // A local copy of the rows serves the whole loop, so both halves are drawn from the same set of
  // strikes.
  const std::vector<StrikeRow> rows = StrikeRows();
  for (int side = 0; side < 2; ++side) {
    const D2D_RECT_F& area = side == 0 ? layout_.callRows : layout_.putRows;
    painter.PushClip(area);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const float top = area.top + static_cast<float>(i * R);
      bool drawn = false;
      for (int j = 0; j < columnCount_; ++j) {
        const TGridCell& c = (side == 0 ? cells_ : putCells_)[static_cast<std::size_t>(i * kPageColumns + j)];
        // Cells without a change mark are skipped unless the whole grid is dirty.
        if (!allCellsDirty_ && c.Bytes[korvane::kGridCellChanged] == 0) continue;
        const float outer = ColumnRight(side, j);
        const float inner = side == 0 ? outer + columns_[j].Width : outer - columns_[j].Width;
        DrawOptionCell(painter, {std::min(inner, outer), top, std::max(inner, outer), top + R}, side, i, j);
        drawn = true;
      }
      // Only the half that holds the selection gets a frame, and only after its cells, since their
      // fill would cover it. The frame's outer edge lies outside the clip, so it shows closed at
      // the strike column and open towards the outside.
      if (selectedRow_ != rows[i].rowTag) continue;
      if (side == 0 && !putSideSelected_)
        painter.DrawRect({area.left - 0.5f, top + 0.5f, area.right - 0.5f, top + R - 0.5f}, paint_.colours.selectionFrame);
      if (side == 1 && putSideSelected_ && drawn)
        painter.DrawRect({area.left + 1.5f, top + 0.5f, area.right + 14.5f, top + R - 0.5f},
                         paint_.colours.selectionFrame);
    }
    painter.PopClip();
  }
  // The bars share space with the rows, so they are drawn after the cells and outside the clip of
  // either half.
  if (allCellsDirty_) {
    hScroll_.Draw(painter);
    callHScroll_.Draw(painter);
    vScroll_.Draw(painter);
  }
}

std::wstring OptionGridControl::OptionCellText(int side, int row, int column, std::uint32_t* colourOut) const {
  // Invalid places give an empty text and leave colourOut untouched, so a caller must set its
  // colour beforehand.
  if (row < 0 || row >= kPageRows || column < 0 || column >= columnCount_) return {};
  StrikeRow strike;
  {
    // The row is copied under the lock and used afterwards, so the lock is not held during the
    // formatting and the name lookups below.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (row >= static_cast<int>(strikeRows_.size())) return {};
    strike = strikeRows_[static_cast<std::size_t>(row)];
  }
  const TGridCell& cell = (side == 0 ? cells_ : putCells_)[static_cast<std::size_t>(row * kPageColumns + column)];
  // The top bit of the field id is not part of the field number and is masked off before any
  // comparison.
  const int f = columns_[column].FieldId & 0x7F;
  const int kind = QuoteFieldKind(f);
  const GridColours colours = CurrentGridColours();
  const korvane::TContractEntry* option = side == 0 ? strike.call : strike.put;
  const bool selected = selectedRow_ == strike.rowTag;
  const std::uint8_t changed = cell.Bytes[korvane::kGridCellChanged];
  const std::uint8_t valueKind = cell.Bytes[korvane::kGridCellValueKind];
  const char direction = static_cast<char>(cell.Bytes[korvane::kGridCellDirection]);
  korvane::IClientLink* link = Context().clientLink;
  std::uint32_t colour = colours.flat;
  // The dashes remain whenever the cell has no usable value or its formatting fails.
  std::wstring text = L"----";
  wchar_t buffer[128] = {};
  const bool flashes = changed == 1 && QuoteFieldFlashes(f);
  // Value kind 2 puts a star before prices and whole numbers; percentages and amounts do not carry
  // it.
  const std::wstring star = valueKind == 2 ? L"*" : L"";
  if (kind == 1 || kind == 3) {
    if (flashes)
      colour = colours.flash;
    else if (f == 110)
      colour = selected ? colours.selectedText : colours.cellText;
    else
      colour = (direction == '0' || direction == '3') ? colours.up : direction == '2' ? colours.flat : colours.down;
    const double v = OptCellDouble(cell);
    // This field holds a fraction and is multiplied by 100: 0.1234 reads "12.34%". Fields 110, 113
    // and 118 below are already in percent and only get the sign.
    if (f == 31) {
      if (FormatDecimalW(v * 100, 2, buffer)) text = std::wstring(buffer) + L"%";
    } else if (valueKind == 1 || valueKind == 2) {
      if (f == 27) {
        FormatAmountW(buffer, 64, v);
        text = buffer;
      } else if (f >= 32 && f <= 36) {
        if (FormatDecimalW(v, 4, buffer)) text = buffer;
      } else if (f == 110 || f == 113 || f == 118) {
        if (FormatDecimalW(v, 2, buffer)) text = std::wstring(buffer) + L"%";
      } else if (option && FormatPriceByCommodity(link, v, option->Commodity, buffer)) {
        text = star + buffer;
      }
    }
  } else if (kind == 2) {
    colour = flashes ? colours.flash : selected ? colours.selectedText : colours.cellText;
    // The row number comes from the row tag, which counts from 0, and not from the cell, so it
    // shows even before any data has arrived.
    if (f == 120)
      text = std::to_wstring(strike.rowTag + 1);
    else if (valueKind == 1 || valueKind == 2)
      text = star + std::to_wstring(OptCellInt(cell));
  } else if (kind == 4) {
    colour = selected ? colours.selectedText : colours.cellText;
    // Only the last nine digits matter, as HHMMSSmmm. A value ending in 093015250 gives 93015250,
    // which splits into 9, 30, 15 and 250 and reads "09:30:15 250".
    const std::uint64_t v = static_cast<std::uint64_t>(OptCellInt(cell)) % 1000000000ull;
    std::swprintf(buffer, 64, L"%02d:%02d:%02d %03d", int(v / 10000000), int(v / 100000 % 100), int(v / 1000 % 100),
                  int(v % 1000));
    text = buffer;
  } else if (kind == 8) {
    colour = selected ? colours.selectedText : colours.cellText;
    const std::string number = OptCode(option);
    wchar_t wide[101] = {};
    // Each lookup below reports whether it found a name. If none did, the contract's own code is
    // shown, so the cell does not stay blank for a contract whose name is unknown.
    bool named = false;
    if (f == 122) named = GetContractNameW(number.c_str(), wide);
    if (f == 124) named = GetContractCodeW(number.c_str(), wide);
    if (f == 123) {
      char info[101] = {};
      if (link && link->GetContractCodeInfo(number.c_str(), info)) {
        korvane::common::DecodeNameTo(info, 100, wide, 101);
        named = true;
      }
    }
    if (f == 121 && option && option->Commodity)
      named = GetCommodityNameW(link, option->Commodity->Core.CommodityNo, wide);
    text = named ? std::wstring(wide) : WideOf(number);
  } else {
    return {};
  }
  // The colour is optional because AutoFitColumns needs only the text.
  if (colourOut) *colourOut = colour;
  return text;
}

void OptionGridControl::DrawOptionCell(D2dPainter& painter, const D2D_RECT_F& rect, int side, int row, int column) {
  const int f = columns_[column].FieldId & 0x7F;
  // A field of an unknown kind is left entirely unpainted, without even its background.
  if (QuoteFieldKind(f) == 0) return;
  std::uint32_t colour = 0;
  const std::wstring text = OptionCellText(side, row, column, &colour);
  // The background comes from the colours ApplyRowColours set for this paint, and it wipes the old
  // text before the new one is drawn.
  painter.FillRect(rect, side == 0 ? callRowColour_[row] : putRowColour_[row]);
  float size = 0;
  platform::gfx::TextFormat* format = CellFormatIn(paint_, column, &size);
  // A text wider than its room keeps its end in view.
  painter.DrawText(text, format, Inner(rect), AlignFlags(columns_[column].Flag, side == 0) | 4 | 16, colour, false,
                   false, size);
}

platform::gfx::TextFormat* OptionGridControl::CellFormatIn(const PaintContext& paint, int column, float* size) const {
  const int f = column >= 0 && column < columnCount_ ? columns_[column].FieldId & 0x7F : 0;
  const bool name = f == 121 || f == 124;
  // The size follows the row height in whole numbers: a height of 25 gives 25 * 3 / 5 = 15, plus 1
  // for every field except 124. A column out of range counts as field 0 and gets the number font.
  if (size) *size = static_cast<float>(paint.rowHeight * 3 / 5 + (f == 124 ? 0 : 1));
  return name ? (paint.switches.useAltFonts ? paint.fonts.nameAlt : paint.fonts.name)
              : (paint.switches.useAltFonts ? paint.fonts.numberAlt : paint.fonts.number);
}

platform::gfx::TextFormat* OptionGridControl::CellFormat(int column, float* size) const {
  // This builds a full paint context at each call. Loops should build one and use CellFormatIn, as
  // AutoFitColumns does.
  return CellFormatIn(MakePaintContext(), column, size);
}

// ---- Strike column ------------------------------------------------------------------

std::wstring OptionGridControl::StrikeColumnText(int row) const {
  const std::vector<StrikeRow> rows = StrikeRows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return {};
  const korvane::TContractEntry* u = series_ ? series_->Underlying : nullptr;
  const auto* core = u && u->Commodity ? &u->Commodity->Core : nullptr;
  // Without a commodity the strike is shown with two decimals and a denominator of 1.
  const int p = core ? core->Precision : 2;
  const std::uint16_t denominator = core ? core->Denominator : 1;
  const double scale = std::pow(10.0, p);
  // The strike is scaled by the multiplier, then rounded to the commodity's decimals: with a
  // precision of 1 and a multiplier of 1, "12.34" becomes 123.4, then 123, then 12.3.
  const double value = std::round(std::atof(rows[row].strikeText) * StrikeMultiplier() * scale) / scale;
  char out[64] = {};
  korvane::IClientLink* link = Context().clientLink;
  // Without a link, or when it cannot format the price, plain decimals are printed so that the
  // column is never empty.
  if (!link || !link->FormatPrice(value, static_cast<std::uint8_t>(p), denominator, out, false, false))
    std::snprintf(out, sizeof(out), "%.*f", p, value);
  return WideOf(out);
}

// Finds the lowest shown strike at or above the last price, or -1. With strikes 3.0, 3.1 and 3.2,
// prices of 3.05 and 3.1 both give the 3.1 row.
int OptionGridControl::AtmMarkRow() const {
  double price = 0;
  if (!LastPrice(&price)) return -1;
  const std::vector<StrikeRow> rows = StrikeRows();
  const korvane::TContractEntry* u = series_ ? series_->Underlying : nullptr;
  const int p = u && u->Commodity ? u->Commodity->Core.Precision : 2;
  const double scale = std::pow(10.0, p);
  auto rounded = [&](int i) { return std::round(rows[i].strikeValue * scale) / scale; };
  const int n = static_cast<int>(rows.size());
  for (int i = 0; i < n; ++i) {
    // The neighbour is the next lower strike, which is the row above or below depending on the
    // sort order. The lowest row shown has none and is never marked, so a price at or below it, or
    // above the highest, gives no mark.
    const int neighbour = ascending_ ? i - 1 : i + 1;
    if (neighbour < 0 || neighbour >= n) continue;
    if (price <= rounded(i) && price > rounded(neighbour)) return i;
  }
  return -1;
}

void OptionGridControl::DrawStrikeColumn(D2dPainter& painter) {
  const D2D_RECT_F& area = layout_.strikeRows;
  // The strikes are drawn without a fill of their own, onto the background OnDraw has just
  // cleared. Drawing them without that fill would lay new text over old.
  if (!backgroundDirty_ || !series_ || area.right <= area.left || area.bottom <= area.top) return;
  const GridColours& colours = paint_.colours;
  const OptionColours option = CurrentOptionColours();
  const int R = paint_.rowHeight;
  const int rowCount = static_cast<int>(StrikeRows().size());
  const int mark = AtmMarkRow();
  painter.PushClip(area);
  for (int i = 0; i < rowCount; ++i) {
    const D2D_RECT_F cell{area.left, area.top + i * R, area.right, area.top + (i + 1) * R};
    const std::wstring text = StrikeColumnText(i);
    painter.DrawText(text, paint_.fonts.number, cell, 1 | 4, colours.headerText);
    if (i == mark) {
      // The mark is a line at the bottom of the cell, exactly as wide as the text, hence the
      // measuring.
      D2D_SIZE_F size{};
      MeasureText(text, paint_.fonts.number, size);
      const float mid = (cell.left + cell.right) / 2;
      painter.DrawLine({mid - size.width / 2, cell.bottom - 0.5f}, {mid + size.width / 2, cell.bottom - 0.5f},
                       colours.headerText);
    }
    if (strategyMode_ && legColumnsShown_) {
      // The margin leaves a box of about 22 in height: a row height of 26 gives (26 - 20) / 2 - 1
      // = 2, so the box is 26 - 4 = 22 high.
      const int a = (R - 20) / 2 - 1;
      const struct {
        int kind;
        float left, right;
      } boxes[4] = {{kSellCall, cell.left + 10, cell.left + 30},
                    {kBuyCall, cell.left + 36, cell.left + 56},
                    {kBuyPut, cell.right - 56, cell.right - 36},
                    {kSellPut, cell.right - 30, cell.right - 10}};
      for (const auto& b : boxes) {
        // The box is looked up by its row in the whole list, topRow_ + i, and not by its place on
        // the page, so a tick stays with its strike when the grid scrolls. Its rectangle is
        // renewed at each paint.
        LegCheckCell& box = legSelector_.GetCell(topRow_ + i, b.kind);
        box.rect = {b.left, cell.top + a, b.right, cell.bottom - a};
        box.Draw(painter, option.boxEnabled, option.boxDisabled, option.boxTick);
      }
    } else {
      D2D_RECT_F inner{cell.left + 20, cell.top, cell.right - 20, cell.bottom};
      painter.DrawText(L" C ", paint_.fonts.number, inner, 4, colours.headerText);
      painter.DrawText(L" P ", paint_.fonts.number, inner, 2 | 4, colours.headerText);
    }
  }
  painter.PopClip();
  // The expiry tip over the middle of the strike header.
  POINT cursor{};
  // The flag is reset first and set only if the tip is really drawn, so it always tells what the
  // last drawn strike column shows.
  expiryTipShown_ = false;
  if (ComGetCursorPos(&cursor) && ScreenToCtrl(this, cursor)) {
    const D2D_RECT_F& header = layout_.middleHeader;
    const float centre = (header.left + header.right) / 2;
    // The tip appears only within 30 of the header's centre. It hangs from the top of the rows at
    // the cursor's x, so it moves with the cursor.
    if (std::fabs(cursor.x - centre) <= 30 && cursor.y >= header.top && cursor.y < header.bottom) {
      const D2D_RECT_F tip{static_cast<float>(cursor.x), rowsRect_.top, static_cast<float>(cursor.x) + 80,
                           rowsRect_.top + 30};
      painter.FillRect(tip, option.tipBack);
      painter.DrawRect(tip, option.tipBorder);
      wchar_t date[32] = {};
      const std::uint32_t d = series_->ExpiryDate;
      // The expiry is one number, year * 10000 + month * 100 + day, taken apart by division and
      // remainder.
      std::swprintf(date, 32, L"%04d/%02d/%02d", int(d / 10000), int(d / 100 % 100), int(d % 100));
      painter.DrawText(date, paint_.fonts.header, tip, 1 | 4, option.tipText);
      expiryTipShown_ = true;
    }
  }
}

// ---- Underlying strip -----------------------------------------------------------------

void OptionGridControl::DrawUnderlyingBar(D2dPainter& painter) {
  if (!infoDirty_ || !series_ || layout_.topPanel.bottom <= layout_.topPanel.top) return;
  const GridColours& colours = paint_.colours;
  // The panel is cleared before the underlying is checked, so a series without one shows an empty
  // strip and not the figures of the series before.
  painter.FillRect(layout_.topPanel, colours.rowEven);
  const korvane::TContractEntry* u = series_->Underlying;
  if (!u) return;
  infoDirty_ = false;
  const bool fractional = u->Commodity && u->Commodity->Core.Denominator >= 2;
  // Prices with a denominator of 2 or more are written as fractions and need a wider zone.
  const float zone = fractional ? 120.0f : 90.0f;
  const D2D_RECT_F& box = layout_.underlyingBox;
  const float middle = (layout_.topPanel.top + layout_.topPanel.bottom) / 2;
  const std::string exchange = series_->Commodity && series_->Commodity->Exchange
                                   ? std::string(series_->Commodity->Exchange->Info.ExchangeNo)
                                   : std::string();
  float x0 = box.right;
  // For these exchanges the title and code are left out, and the figures start where that box
  // would be. In all other cases they start to its right.
  if (IsChinaFuturesExchange(exchange.c_str()) && exchange != "CFFEX") {
    x0 = box.left;
  } else {
    painter.DrawText(Text(82), paint_.fonts.header, {box.left, box.top, box.right, middle}, 1 | 4, colours.headerText);
    wchar_t code[101] = {};
    if (GetContractCodeW(OptCode(u).c_str(), code))
      painter.DrawText(code, paint_.fonts.name, {box.left, middle, box.left + 162, box.bottom}, 1 | 4,
                       colours.cellText);
  }
  // Label k stands above slot k of UnderlyingStripText, so the two orders must be kept in step.
  const int labels[10] = {48, 53, 54, 120, 51, 373, 55, 56, 57, 58};
  for (int k = 0; k < 10; ++k)
    painter.DrawText(Text(labels[k]), paint_.fonts.header, {x0 + k * zone, box.top, x0 + (k + 1) * zone, middle},
                     1 | 4, colours.headerText);
  for (int slot = 0; slot < 10; ++slot) {
    std::uint32_t colour = 0;
    const std::wstring text = UnderlyingStripText(slot, &colour);
    if (text.empty()) continue;
    painter.DrawText(text, paint_.fonts.number, {x0 + slot * zone, middle, x0 + (slot + 1) * zone, box.bottom}, 1 | 4,
                     colour);
  }
}

std::wstring OptionGridControl::UnderlyingStripText(int slot, std::uint32_t* colourOut) const {
  const korvane::TContractEntry* u = series_ ? series_->Underlying : nullptr;
  if (!u || slot < 0 || slot >= 10) return {};
  const GridColours colours = CurrentGridColours();
  const OptionColours option = CurrentOptionColours();
  korvane::IClientLink* link = Context().clientLink;
  const korvane::TOptionPageInfo info = Underlying();
  // Slots 0 to 2 share one colour, taken from the sign of the change in slot 1. An unset or zero
  // change gives the neutral colour.
  const korvane::TQuoteField& change = info.Fields[1];
  const double changeValue = FieldValue(change);
  const std::uint32_t moveColour = change.Set && changeValue != 0 ? (changeValue > 0 ? option.stripUp : option.stripDown)
                                                                 : colours.flat;
  const korvane::TQuoteField& f = info.Fields[slot];
  // An unset field gives an empty text, which the caller skips; colourOut stays as it was.
  if (!f.Set) return {};
  auto price = [&](double v) {
    wchar_t out[64] = {};
    if (!FormatPriceByCommodity(link, v, u->Commodity, out)) FormatDecimalW(v, 2, out);
    return std::wstring(out);
  };
  std::wstring text;
  std::uint32_t colour = colours.flat;
  const double v = FieldValue(f);
  if (slot <= 1) {
    text = price(v);
    colour = moveColour;
  } else if (slot == 2) {
    wchar_t out[64] = {};
    FormatDecimalW(v, 2, out);
    text = std::wstring(out) + L"%";
    colour = moveColour;
  } else if (slot <= 5) {
    std::uint32_t low;
    // Slots 3 to 5 hold a 32-bit signed integer in the first four bytes of the value, not a
    // double.
    std::memcpy(&low, f.Value, sizeof(low));
    text = std::to_wstring(static_cast<std::int32_t>(low));
    colour = colours.cellText;
  } else {
    text = price(v);
    // Slots 7 and 8 have fixed colours that do not depend on how the price moved.
    colour = slot == 7 ? option.stripUp : slot == 8 ? option.stripDown : colours.flat;
  }
  if (colourOut) *colourOut = colour;
  return text;
}

// ---- Strategy bar ----------------------------------------------------------------------

void OptionGridControl::DrawStrategyBar(D2dPainter& painter) {
  if (!backgroundDirty_ || !strategyMode_ || !legColumnsShown_) return;
  const GridColours& colours = paint_.colours;
  const OptionColours option = CurrentOptionColours();
  const D2D_RECT_F& bar = layout_.strategyBar;
  painter.FillRect(bar, option.barBack);
  // The icon strip, made once (UI thread) and kept for the process.
  static platform::gfx::Bitmap* icons = nullptr;
  // release() hands the bitmap to the static pointer, which nothing here frees. If loading gave
  // nothing, the pointer stays null and the next paint tries again.
  if (!icons && painter.target()) icons = LoadPngResource(*painter.target(), 121).release();
  float x = bar.left;
  // The bar holds at most nine strategies; later ones are not drawn and get no width.
  const std::size_t shown = std::min<std::size_t>(9, strategies_.size());
  for (std::size_t i = 0; i < shown; ++i) {
    StrategyDef& def = strategies_[i];
    const std::wstring name = Text(def.nameText);
    D2D_SIZE_F size{};
    MeasureText(name, paint_.fonts.header, size);
    const bool plain = def.id == 16;
    // The width is stored in the strategy itself, so it is current only once the bar has been
    // painted. A text of 60 gives 102: 37 for the icon, the text, and 5 behind it. The entry with
    // id 16 has no icon room and needs only 10 more than its text.
    def.buttonWidth = size.width + (plain ? 10 : 42);
    const D2D_RECT_F cell{x, bar.top, x + def.buttonWidth, bar.bottom - 1};
    const bool selected = def.id == currentStrategy_.id;
    if (selected) painter.FillRoundRect(cell, 3, option.barSelBack);
    const int icon = StrategyIconIndex(def.id);
    if (icon >= 0 && icons) {
      // The icons lie side by side, 32 wide and 24 high, so icon 3 is cut from 96 to 128.
      const float sx = static_cast<float>(icon * 32);
      painter.DrawBitmap(*icons, {x + 3, bar.top + 1, x + 35, bar.top + 25}, {sx, 0, sx + 32, 24});
    }
    painter.DrawText(name, paint_.fonts.header, {x + (plain ? 5.0f : 37.0f), cell.top, cell.right, cell.bottom}, 4,
                     selected ? option.barSelText : colours.headerText);
    x = cell.right;
  }
  x += 10;
  const float mid = (bar.top + bar.bottom) / 2;
  painter.DrawLine({x, mid - 5}, {x, mid + 5}, option.barSelBack);
  painter.DrawText(Text(289), paint_.fonts.header, {x, bar.top, x + 100, bar.bottom}, 1 | 4, colours.headerText);
}

// ---- Leg markers ----------------------------------------------------------------------

void OptionGridControl::ReadLegPositions() {
  // The list is emptied first, so that every early return below leaves no old markers behind.
  legPositions_.clear();
  auto* autoOrder = static_cast<korvane::IAutoOrderAPI*>(Context().autoOrder);
  if (!autoOrder) return;
  const int count = autoOrder->GetOptionLegCount();
  if (count <= 0) return;
  // At most 1024 positions are read; any beyond that get no marker.
  legPositions_.resize(static_cast<std::size_t>(std::min(count, 1024)));
  // The number of legs may change between the two calls, so the answer is clamped to the buffer:
  // with room for 5, a result of 3 keeps 3 entries and a negative one keeps none.
  const int n = autoOrder->GetOptionLegs(legPositions_.data(), static_cast<int>(legPositions_.size()));
  legPositions_.resize(static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(legPositions_.size()))));
}

// Walks all markers from the first row up to the one asked for, since a colour can depend on the
// one before. Each call starts anew, so the result does not depend on the order of calls.
std::uint32_t OptionGridControl::LegMarkerColour(int row, int side) const {
  const std::vector<StrikeRow> rows = StrikeRows();
  const GridColours colours = CurrentGridColours();
  std::uint32_t previous = colours.flash;
  // The colour of a marker without a rule of its own follows the one before
  // it in this paint's order (rows, call before put).
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    for (int s = 0; s < 2; ++s) {
      const std::string number = OptCode(s == 0 ? rows[i].call : rows[i].put);
      const korvane::TOptionLegPosition* leg = nullptr;
      for (const korvane::TOptionLegPosition& p : legPositions_)
        if (number == std::string(p.ContractNo, strnlen(p.ContractNo, sizeof(p.ContractNo)))) {
          leg = &p;
          break;
        }
      if (!leg) {
        // 0 means no marker here, and DrawLegMarkers skips it. A place without a position leaves
        // the previous colour as it is.
        if (i == row && s == side) return 0;
        continue;
      }
      const bool longSide = leg->QtyA != 0 || leg->QtyC > 0;
      const bool shortSide = leg->QtyB != 0 || leg->QtyD != 0;
      // The previous colour stands if no rule below applies, for example when all four quantities
      // are 0 or when the only one set is a negative QtyB.
      std::uint32_t colour = previous;
      if (longSide && shortSide)
        colour = colours.flash;
      else if (longSide)
        colour = colours.up;
      else if (leg->QtyA == 0 && leg->QtyC <= 0 && (leg->QtyB > 0 || leg->QtyD > 0))
        colour = colours.down;
      previous = colour;
      if (i == row && s == side) return colour;
    }
  }
  return 0;
}

void OptionGridControl::DrawLegMarkers(D2dPainter& painter) {
  if (legPositions_.empty()) return;
  const int R = paint_.rowHeight;
  const int rowCount = static_cast<int>(StrikeRows().size());
  for (int i = 0; i < rowCount; ++i) {
    const float top = layout_.callRows.top + i * R;
    for (int side = 0; side < 2; ++side) {
      const std::uint32_t colour = LegMarkerColour(i, side);
      if (!colour) continue;
      // The strips are 5 wide and touch the strike column from both sides, with 3 left free above
      // and below, so markers of adjoining rows stay apart.
      const D2D_RECT_F strip = side == 0 ? D2D_RECT_F{layout_.callRows.right - 5, top + 3, layout_.callRows.right,
                                                      top + R - 3}
                                         : D2D_RECT_F{layout_.putRows.left, top + 3, layout_.putRows.left + 5,
                                                      top + R - 3};
      painter.FillRect(strip, colour);
    }
  }
}

void OptionGridControl::DrawLoginPrompt(D2dPainter& painter) {
  // The box is chosen again at each paint, as the selected side may have changed since the last
  // layout.
  loginBoxRect_ = putSideSelected_ ? layout_.putLoginBox : layout_.callLoginBox;
  // The selected row's values are read on the call half.
  GridControl::DrawLoginPrompt(painter);
}

// ---- Widths -------------------------------------------------------------------------

void OptionGridControl::AutoFitColumns() {
  if (!plate_) return;
  // One context serves all measurements, so every column is measured with the same fonts and row
  // height.
  const PaintContext paint = MakePaintContext();
  const int rowCount = static_cast<int>(StrikeRows().size());
  for (int k = 0; k < columnCount_; ++k) {
    D2D_SIZE_F measured{};
    MeasureText(HeaderText(k), paint.fonts.header, measured);
    float widest = measured.width;
    float size = 0;
    platform::gfx::TextFormat* format = CellFormatIn(paint, k, &size);
    // Only the rows now on the page are measured, on both halves, because a column has the same
    // width on each side.
    for (int i = 0; i < rowCount; ++i)
      for (int side = 0; side < 2; ++side) {
        D2D_SIZE_F text{};
        MeasureText(OptionCellText(side, i, k, nullptr), format, text, size);
        widest = std::max(widest, text.width);
      }
    // The width goes to the plate's column with the same field id, not the same index. The 16
    // added is twice the padding of Inner: a text of 50.3 gives 51 + 16 = 67.
    for (int i = 0; i < plate_->ColumnCount; ++i)
      if (plate_->Columns[i].FieldId == columns_[k].FieldId)
        plate_->Columns[i].Width = static_cast<std::uint16_t>(std::ceil(widest) + 16);
  }
  // The page is rebuilt after all widths are in the plate, because the loop above still reads
  // columns_.
  RebuildPage();
  plate_->SaveQuoteFields();
  Redraw();
}

// ---- Hit tests ----------------------------------------------------------------------

int OptionGridControl::OptionHitColumn(int x) const {
  // Returns the column but not the side. With halves meeting the strikes at 425 and 575 and a
  // first width of 80, x from 346 to 425 and from 575 to 654 is column 0. The strike column
  // between them gives -1.
  const float L = layout_.callRows.right;
  const float S = static_cast<float>(strikeColumnWidth_);
  if (x >= L + S) {
    float start = L + S;
    for (int n = 0; n < columnCount_; ++n) {
      if (x >= start && x < start + columns_[n].Width) return n;
      start += columns_[n].Width;
    }
    return -1;
  }
  if (x <= L) {
    float start = L;
    for (int n = 0; n < columnCount_; ++n) {
      if (x > start - columns_[n].Width && x <= start) return n;
      start -= columns_[n].Width;
    }
  }
  return -1;
}

int OptionGridControl::OptionHitColumnEdge(int x) {
  const float L = layout_.callRows.right;
  const float S = static_cast<float>(strikeColumnWidth_);
  // The side is remembered as a by-product, and OptionDragDelta relies on it, so this test must
  // run before a drag is measured. A point over the strike column counts as the call side.
  edgeOnCallSide_ = x < L + S;
  float edge = edgeOnCallSide_ ? L : L + S;
  for (int n = 0; n < columnCount_; ++n) {
    edge += edgeOnCallSide_ ? -columns_[n].Width : columns_[n].Width;
    // An edge is caught within 5 to either side. Where narrow columns bring two edges into reach,
    // the one nearer the strike column wins.
    if (std::fabs(static_cast<float>(x) - edge) <= 5) return n;
  }
  return -1;
}

int OptionGridControl::OptionDragDelta(int x) const {
  // A positive result means a wider column on both sides. Call columns grow to the left, so
  // dragging an edge from 345 to 325 gives +20 there.
  return edgeOnCallSide_ ? static_cast<int>(dragPoint_.x) - x : x - static_cast<int>(dragPoint_.x);
}

bool OptionGridControl::OptionHitHeader(int x, int y) const {
  if (y < headerRect_.top || y >= headerRect_.bottom) return false;
  // True only near a column's edge, not anywhere in the header. The cast is needed because the
  // edge test stores the side, so this const method does change edgeOnCallSide_.
  return const_cast<OptionGridControl*>(this)->OptionHitColumnEdge(x) >= 0;
}

}  // namespace quoteboard
