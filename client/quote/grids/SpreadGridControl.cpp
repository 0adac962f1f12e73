/*
 * Shows a plate of spreads and contracts either as cards or as the inherited table, under a tool
 * strip that switches the mode and opens the spread window. Many overrides ask Cards() first and
 * hand table mode to the base class, so card behaviour sits in the rest of each body. For cards,
 * BuildColumns fixes ten fields as cells 0 to 9, BuildRows fills the page, CopyIncomingCells takes
 * over the values and DrawCard paints them by cell number. Painting and mouse input share the
 * geometry of LayoutRects and BlockLeft, so a changed margin has to be changed in both. Answers
 * about spread definitions are posted through the relay and reach the plate in OnMessage.
 */
#include "SpreadGridControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "D2dPainter.h"
#include "GridSkin.h"
#include "GridUtils.h"
#include "NameDecoder.h"
#include "ContractText.h"
#include "QuoteSettings.h"
#include "RelayIds.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/FuncPanelsApi.h"
#include "platform/WinTypes.h"

namespace quoteboard {
namespace {

constexpr float kToolStrip = 25;
constexpr int kCardStep = 52;      // a card's slot: 4-pixel gap, 48-pixel card
constexpr int kCardGap = 4;
constexpr int kCardHeight = 48;
constexpr int kQuoteBlock = 110;   // bid and ask blocks
// The position in this list is the cell number used by the card code: field 4 is cell 3, field 17
// is cell 6, field 19 is cell 8. Reordering it means changing the cell numbers in DrawCard,
// CardQuotesOf and SendCardLinkage too.
constexpr int kCardFields[10] = {124, 11, 16, 4, 5, 6, 17, 18, 19, 20};

bool Inside(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The same bytes of a cell hold a double or a 64-bit integer, and nothing here checks which; the
// caller chooses by column. Cells 3, 4, 5, 6 and 8 are read as prices, cells 1, 2, 7 and 9 as
// quantities. memcpy avoids an unaligned read from the byte array.
double CardDouble(const korvane::TGridCell& c) {
  double v;
  std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
  return v;
}

std::int64_t CardInt(const korvane::TGridCell& c) {
  std::int64_t v;
  std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
  return v;
}

// Stops at the field's size, so a text that fills its array without a terminator is not read past
// the end.
std::string CardText(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

// The cast picks the IConfigSpi base of this object; the destructor has to pass the same pointer
// to take the registration back.
SpreadGridControl::SpreadGridControl(GridOwner* owner) : SelfGridControl(owner) {
  selfPlateMode_ = false;  // spread rows are not dragged
  spreadGrid_ = true;
  if (korvane::IClientLink* link = Context().clientLink)
    link->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
  RelayAddReceiver(this);
}

SpreadGridControl::~SpreadGridControl() {
  // Both ClientLink registrations go first, with no lock of ours held: no
  // notice or push meets a grid being taken down.
  if (korvane::IClientLink* link = Context().clientLink)
    link->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
  Detach();
  RelayRemoveReceiver(this);
}

bool SpreadGridControl::GetNameBlockWidth(int* out) const {
  if (out) *out = nameBlockWidth_;
  return out != nullptr;
}

// Left edge of a card block in control pixels, moved by the horizontal scroll, which is zero or
// negative after a thumb drag. With no scroll, a name block of 200 and a detail block of 524, the
// blocks start at 18, 222, 758 and 872.
float SpreadGridControl::BlockLeft(int block) const {
  const float x0 = static_cast<float>(cardScrollX_) + cardRowsRect_.left + 18;
  const float detail = x0 + static_cast<float>(nameBlockWidth_) + 4;
  const float bid = detail + static_cast<float>(detailBlockWidth_) + 12;
  switch (block) {
    case 0: return x0;
    case 1: return detail;
    case 2: return bid;
    default: return bid + kQuoteBlock + 4;
  }
}

// ---- Selection and edits ---------------------------------------------------------

bool SpreadGridControl::GetSelectedContractText(char* out101) const {
  // selectedRow_ counts plate rows, not page rows, and is checked against the plate because it can
  // be negative or past the end.
  if (!out101 || !plate_ || selectedRow_ < 0 || static_cast<std::size_t>(selectedRow_) >= plate_->Rows.size())
    return false;
  const PlateRow& row = plate_->Rows[selectedRow_];
  std::string text;
  if (row.IsSpread) {
    text = CardText(row.SpreadCode, sizeof(row.SpreadCode));
  } else {
    const auto* c = static_cast<const korvane::TContractEntry*>(row.Contract);
    // Unlike the base grid, a contract row also gives a text here, provided its commodity is of a
    // spread kind; its contract number then serves as the spread text.
    if (!IsSpreadCommodity(c)) return false;
    text = CardText(c->ContractNo, sizeof(c->ContractNo));
  }
  std::snprintf(out101, 101, "%s", text.c_str());
  return true;
}

// A contract row is deleted at once; without a selected contract the user is asked first. Closing
// the box, or having no box to show, leaves the plate as it is. The first button also asks
// ClientLink to delete the spread's definition, while any other answer removes only the row.
void SpreadGridControl::DeleteSelectedContract() {
  if (!plate_) return;
  if (!GetSelectedContract()) {
    BoardContext& context = Context();
    korvane::TMessageBox* box = context.funcPanels ? context.funcPanels->GetMessageBox() : nullptr;
    if (!box) return;
    const int answer = box->Show(GetOwnerForm(), Text(133), Text(132), nullptr, korvane::kBoxQuestion, nullptr, 0);
    if (answer == korvane::kBoxClosed) return;
    if (answer == korvane::kBoxFirst && selectedRow_ >= 0 &&
        static_cast<std::size_t>(selectedRow_) < plate_->Rows.size() && plate_->Rows[selectedRow_].IsSpread) {
      char text[101] = {};
      // The text is taken before DeleteSelectedRow below removes the row that holds it. The array
      // is one byte longer than the copy, so it stays terminated.
      std::memcpy(text, plate_->Rows[selectedRow_].SpreadCode, 100);
      if (context.clientLink) context.clientLink->SpreadConfigDel(text, 0);
    }
  }
  DeleteSelectedRow();
}

// ---- Notices --------------------------------------------------------------------

void SpreadGridControl::OnSpreadConfigResult(const void* data, std::uint8_t kind, std::uint32_t error) {
  // Only copies the text and posts it; the plate is edited later, in OnMessage. An 'a' answer with
  // an error posts nothing.
  if (!data) return;
  char text[101] = {};
  std::memcpy(text, data, 100);  // the spread text leads both records
  if (kind == 'a' && error == 0)
    RelayPost(kMsgSpreadAdded, this, text, sizeof(text));
  else if (kind == 'd')
    // ClientLink drops its definition on every delete answer: the rows go too.
    RelayPost(kMsgSpreadGrid, this, text, sizeof(text));
}

void SpreadGridControl::OnMessage(unsigned int id, const void* block) {
  if (!block) return;
  char text[101] = {};
  std::memcpy(text, block, 100);
  if (id == kMsgSpreadAdded) {
    if (owner_) owner_->AddSelfSpread(text);
  } else if (id == kMsgSpreadGrid) {
    // Takes out every row with this text, so duplicates go as well, and a row that
    // DeleteSelectedContract has already removed does no harm.
    RemoveSpreadRows(text);
  }
}

// ---- Layout and page ---------------------------------------------------------------

void SpreadGridControl::LayoutRects() {
  float w = 0, h = 0;
  GetSize(w, h);
  clientRect_ = {0, kToolStrip, w, h};
  headerRect_ = clientRect_;
  // The header is 26 pixels high for cards and 28 for the table, below the 25-pixel strip, hence
  // 51 and 53. In a control too low for that it ends at the bottom edge: with h = 40 the card
  // header stops at 40.
  if (Cards())
    headerRect_.bottom = h - kToolStrip > 26 ? 51 : h;
  else
    headerRect_.bottom = h - kToolStrip > 28 ? 53 : h;
  rowsRect_ = clientRect_;
  rowsRect_.top = headerRect_.bottom;
  toolStripRect_ = {0, 0, w, kToolStrip};
  newSpreadButtonRect_ = {w - 305, 0, w - 120, kToolStrip};
  modeTextRect_ = {w - 120, 0, w - 42, kToolStrip};
  modeButtonRect_ = {w - 37, 4, w - 20, 21};
  cardBackRect_ = {0, kToolStrip, w, h};
  cardHeaderRect_ = {0, kToolStrip, w, 51};
  cardRowsRect_ = {0, 51, w, h};
  // 276 is what a card needs besides its name and detail blocks: 18 left, gaps of 4, 12 and 4, two
  // quote blocks of 110, and 18 right. With w = 1000 and a name block of 200 the detail block gets
  // 524; with w = 600 the 124 left over is raised to 250 and the page scrolls sideways.
  detailBlockWidth_ = std::clamp(static_cast<int>(w) - (nameBlockWidth_ + 276), 250, 866);
}

void SpreadGridControl::OnResized() {
  if (!Cards()) {
    GridControl::OnResized();
    return;
  }
  LayoutRects();
  const float width = cardRowsRect_.right - cardRowsRect_.left, height = cardRowsRect_.bottom - cardRowsRect_.top;
  // Both bars lie inside the card area, along its bottom and right edges. The sizes are held at
  // zero or more because a control lower than the header gives a negative height, which must not
  // be converted to unsigned.
  hScroll_.Place(0, static_cast<int>(cardRowsRect_.bottom) - 8, static_cast<unsigned>(std::max(0.0f, width)), 8);
  vScroll_.Place(static_cast<int>(cardRowsRect_.right) - 8, static_cast<int>(cardRowsRect_.top), 8,
                 static_cast<unsigned>(std::max(0.0f, height)));
}

void SpreadGridControl::BuildColumns(int width) {
  if (!Cards()) {
    SelfGridControl::BuildColumns(width);
    return;
  }
  headerDirty_ = true;
  // Entries are one-based, with 0 for a field that has no column, so the old table mapping is
  // cleared first. Field 17, at index 6, gets the entry 7.
  std::fill(std::begin(fieldColumn_), std::end(fieldColumn_), 0);
  std::uint8_t ids[10];
  for (int i = 0; i < 10; ++i) {
    korvane::PlateColumn c{};
    c.FieldId = static_cast<std::uint8_t>(kCardFields[i]);
    c.Visible = 1;
    columns_[i] = c;
    fieldColumn_[kCardFields[i]] = i + 1;
    ids[i] = c.FieldId;
  }
  columnCount_ = 10;
  if (korvane::IClientLink* link = Context().clientLink) link->SetPageFields(pageKey_.c_str(), 10, ids);
  // The range is the full width of a card. While the detail block is not clamped this equals the
  // control's width and there is nothing to scroll: 200 + 524 + 276 = 1000.
  hScroll_.SetRange(static_cast<float>(nameBlockWidth_ + detailBlockWidth_ + 276), static_cast<float>(width));
}

void SpreadGridControl::BuildRows(int height, std::set<std::string>& added, std::set<std::string>& removed) {
  if (!Cards()) {
    SelfGridControl::BuildRows(height, added, removed);
    return;
  }
  if (!plate_) return;
  // 26 is the height of the card header. BuildSelfRows returns how many cards are on the page,
  // which the scroll range below needs.
  const int usable = height - 26;
  const std::size_t cards = BuildSelfRows(usable, kCardStep, true, added, removed);
  // The range is the rows not on the page, in card slots, plus one visible height. With 400 usable
  // pixels, 7 cards shown and 20 plate rows it is 13 * 52 + 400 = 1076; when the whole plate fits
  // it equals the usable height.
  vScroll_.SetRange(static_cast<float>((static_cast<int>(plate_->Rows.size()) - static_cast<int>(cards)) * kCardStep +
                                       usable),
                    static_cast<float>(usable));
}

void SpreadGridControl::CopyIncomingCells() {
  if (!Cards()) {
    SelfGridControl::CopyIncomingCells();
    return;
  }
  // The redraw request and the incoming cells are taken under one hold of the lock, so a request
  // goes with the values copied beside it. The request is cleared as it is served and so causes
  // one full repaint.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (redrawAsked_) {
    redrawAsked_ = false;
    InvalidateAll();
  }
  cells_ = incoming_;
}

// ---- Paint ---------------------------------------------------------------------------

void SpreadGridControl::OnDraw(void* renderTarget, char full) {
  GridControl::OnDraw(renderTarget, full);
  // The strip last: the table's header rule runs along the control's top.
  D2dPainter painter(renderTarget);
  if (!painter.target()) return;
  painter.FillRect(toolStripRect_, CurrentPanelSkin().panelBack);
  DrawToolStrip(painter);
}

void SpreadGridControl::DrawToolStrip(D2dPainter& painter) {
  const PanelSkin skin = CurrentPanelSkin();
  const GridColours colours = CurrentGridColours();
  const GridFonts fonts = CurrentGridFonts();
  if (modeButtonHover_) painter.FillRect(modeButtonRect_, skin.buttonHoverBack);
  // The rectangle shrinks to the middle of the button: 17 by 17 pixels less 5 at the sides and 6
  // above and below leaves 7 by 5 for the arrow.
  const D2D_RECT_F arrow{modeButtonRect_.left + 5, modeButtonRect_.top + 6, modeButtonRect_.right - 5,
                         modeButtonRect_.bottom - 6};
  painter.FillTriangle(arrow, 3, skin.buttonGlyph);
  painter.DrawText(Text(Cards() ? 126 : 127), fonts.header, modeTextRect_, 2 | 4, colours.headerText);
  const wchar_t glyph[2] = {wchar_t(0xE639), 0};
  painter.DrawText(glyph, skin.toolIconFont, newSpreadButtonRect_, 2 | 4, skin.toolIcon);
  D2D_RECT_F label = newSpreadButtonRect_;
  // Leaves the last 26 pixels of the button to the glyph, since both texts are drawn with the same
  // alignment.
  label.right -= 26;
  painter.DrawText(Text(110), fonts.header, label, 2 | 4, colours.headerText);
}

void SpreadGridControl::DrawBackground(D2dPainter& painter) {
  if (Cards()) {
    if (backgroundDirty_) painter.FillRect(cardBackRect_, paint_.colours.rowEven);
    return;
  }
  if (!backgroundDirty_) return;
  // The table's zebra bands start under its header, below the tool strip.
  const int rh = paint_.rowHeight;
  // Bands start from the first row's own tag, so a row keeps its colour while the page scrolls: a
  // first tag of 7 paints odd, the next even. They go on past the last row to the bottom of the
  // control, and an empty page starts at 0.
  std::int64_t tag = paint_.rows.empty() ? 0 : paint_.rows.front().rowTag;
  for (float top = rowsRect_.top; top < clientRect_.bottom; top += rh, ++tag) {
    painter.FillRect({0, top, clientRect_.right, top + rh}, (tag & 1) ? paint_.colours.rowOdd : paint_.colours.rowEven);
    if (paint_.settings.Base.bShowHoriLine)
      painter.DrawLine({0, top + rh - 0.5f}, {clientRect_.right, top + rh - 0.5f}, paint_.colours.gridLine);
  }
}

void SpreadGridControl::DrawHeader(D2dPainter& painter) {
  if (!Cards()) {
    SelfGridControl::DrawHeader(painter);
    return;
  }
  if (!headerDirty_) return;
  const PanelSkin skin = CurrentPanelSkin();
  const GridColours& colours = paint_.colours;
  platform::gfx::TextFormat* font = paint_.fonts.header;
  const float top = cardHeaderRect_.top + 4, bottom = cardHeaderRect_.bottom;
  painter.FillRect(cardHeaderRect_, colours.rowEven);
  painter.PushClip(cardHeaderRect_);
  // The header uses BlockLeft just as the cards do, so the titles stay above their blocks when the
  // page is scrolled sideways or the splitter is moved.
  const D2D_RECT_F name{BlockLeft(0), top, BlockLeft(0) + nameBlockWidth_, bottom};
  const D2D_RECT_F detail{BlockLeft(1), top, BlockLeft(1) + detailBlockWidth_, bottom};
  const D2D_RECT_F bid{BlockLeft(2), top, BlockLeft(2) + kQuoteBlock, bottom};
  const D2D_RECT_F ask{BlockLeft(3), top, BlockLeft(3) + kQuoteBlock, bottom};
  painter.FillRect(name, skin.panelBack);
  painter.DrawText(Text(128), font, name, 1 | 4, colours.headerText);
  painter.FillRect(detail, skin.panelBack);
  painter.DrawText(Text(15), font, {detail.left + 15, top, detail.right, bottom}, 4, colours.headerText);
  painter.FillRect(bid, skin.bidBack);
  painter.DrawText(Text(130), font, {bid.left, top, bid.right - 20, bottom}, 2 | 4, colours.headerText);
  painter.FillRect(ask, skin.askBack);
  painter.DrawText(Text(129), font, {ask.left + 20, top, ask.right, bottom}, 4, colours.headerText);
  painter.PopClip();
}

// For a spread, any value kind but 0 is shown, formatted by the spread's own precision and
// denominator. For a contract, only kinds 1 and 2 count, its commodity sets the format, and kind 2
// is marked with a star. No value, or a failed format, gives the dashes.
std::wstring SpreadGridControl::CardPrice(const SelfGridRow& row, const korvane::TGridCell& cell) const {
  const std::uint8_t kind = cell.Bytes[korvane::kGridCellValueKind];
  korvane::IClientLink* link = Context().clientLink;
  wchar_t buffer[64] = {};
  if (row.isSpread) {
    if (kind != 0 && FormatPriceW(link, CardDouble(cell), row.spreadInfo.Precision, row.spreadInfo.PriceDenominator,
                                  buffer, false))
      return buffer;
    return L"----";
  }
  if ((kind == 1 || kind == 2) && row.entry.contract &&
      FormatPriceByCommodity(link, CardDouble(cell), row.entry.contract->Commodity, buffer))
    return (kind == 2 ? L"*" : L"") + std::wstring(buffer);
  return L"----";
}

std::wstring SpreadGridControl::CardQuantity(const SelfGridRow& row, const korvane::TGridCell& cell) const {
  const std::uint8_t kind = cell.Bytes[korvane::kGridCellValueKind];
  if (row.isSpread) return kind != 0 ? std::to_wstring(CardInt(cell)) : L"----";
  if (kind == 1 || kind == 2) return (kind == 2 ? L"*" : L"") + std::to_wstring(CardInt(cell));
  return L"----";
}

SpreadGridControl::CardQuotes SpreadGridControl::CardQuotesOf(int pageRow, const SelfGridRow& row) const {
  return {CardPrice(row, Cell(pageRow, 6)), CardQuantity(row, Cell(pageRow, 7)), CardPrice(row, Cell(pageRow, 8)),
          CardQuantity(row, Cell(pageRow, 9))};
}

void SpreadGridControl::DrawRows(D2dPainter& painter) {
  if (!Cards()) {
    SelfGridControl::DrawRows(painter);
    return;
  }
  // Works on a copy of the page rows, so the list cannot change under the loop while the cards are
  // painted.
  const std::vector<SelfGridRow> rows = SelfRows();
  painter.PushClip(cardRowsRect_);
  for (std::size_t i = 0; i < rows.size(); ++i) DrawCard(painter, static_cast<int>(i), rows[i]);
  painter.PopClip();
  hScroll_.Draw(painter);
  vScroll_.Draw(painter);
}

void SpreadGridControl::DrawCard(D2dPainter& painter, int i, const SelfGridRow& row) {
  const PanelSkin skin = CurrentPanelSkin();
  const GridColours& colours = paint_.colours;
  // Card i starts 4 pixels into its slot of 52. With the card area at 51, card 2 runs from 51 +
  // 104 + 4 = 159 to 207, and its two text lines meet at 183.
  const float top = cardRowsRect_.top + static_cast<float>(kCardStep * i + kCardGap);
  const float bottom = top + kCardHeight, middle = top + kCardHeight / 2.0f;
  const auto changed = [this, i](int cell) { return Cell(i, cell).Bytes[korvane::kGridCellChanged] != 0; };
  // A change mark of 1 paints in the flash colour. Other nonzero marks still repaint the block but
  // in the normal colour, which is how a flash is taken off again.
  const auto colourOf = [&](int cell) {
    return Cell(i, cell).Bytes[korvane::kGridCellChanged] == 1 ? colours.flash : colours.cellText;
  };
  const D2D_RECT_F blocks[4] = {{BlockLeft(0), top, BlockLeft(0) + nameBlockWidth_, bottom},
                                {BlockLeft(1), top, BlockLeft(1) + detailBlockWidth_, bottom},
                                {BlockLeft(2), top, BlockLeft(2) + kQuoteBlock, bottom},
                                {BlockLeft(3), top, BlockLeft(3) + kQuoteBlock, bottom}};
  // No quote cell feeds the name block, so it is painted only on a full repaint. A contract row
  // shows dashes here and its code in the detail block.
  if (allCellsDirty_) {
    painter.FillRect(blocks[0], skin.panelBack);
    const std::wstring name =
        row.isSpread ? korvane::common::DecodeName(row.spreadInfo.Name, sizeof(row.spreadInfo.Name)) : L"----";
    painter.PushClip(blocks[0]);
    painter.DrawText(name, paint_.fonts.header, blocks[0], 1 | 4, colours.headerText);
    painter.PopClip();
  }
  // The fill wipes the whole block, so one changed cell means drawing all of its texts again, not
  // just the changed one.
  if (allCellsDirty_ || changed(0) || changed(1) || changed(2) || changed(3) || changed(4) || changed(5)) {
    const D2D_RECT_F& b = blocks[1];
    painter.FillRect(b, skin.panelBack);
    const float left = b.left + 15, right = b.right - 20;
    painter.PushClip(b);
    const std::string text = RowTextOf(row);
    wchar_t wide[101] = {};
    std::wstring code = GetContractCodeW(text.c_str(), wide) ? std::wstring(wide) : korvane::common::DecodeName(text.c_str());
    if (row.isSpread) code += Text(122);
    // Ends 110 pixels short of the right edge to leave room for the price drawn on the same line.
    // In the narrowest block, 250 wide, the code gets the pixels from 15 to 120.
    painter.DrawText(code, skin.cardPrimary, {left, top, std::max(left, right - 110), middle}, 8, colours.cellText);
    painter.DrawText(CardPrice(row, Cell(i, 4)), skin.cardSecondary, {left, top, right, middle}, 2 | 8, colourOf(4));
    // The five pieces form one line such as "12 , 30 @ 101.5". They are drawn one by one, each
    // starting where the measured width of the last one ended, so that only the price takes the
    // flash colour.
    const std::wstring runs[5] = {CardQuantity(row, Cell(i, 1)), L" , ", CardQuantity(row, Cell(i, 2)), L" @ ",
                                  CardPrice(row, Cell(i, 3))};
    float x = left;
    for (int k = 0; k < 5; ++k) {
      painter.DrawText(runs[k], skin.cardSecondary, {x, middle, right, bottom}, 0, k == 4 ? colourOf(3) : colours.cellText);
      D2D_SIZE_F size{};
      MeasureText(runs[k], skin.cardSecondary, size);
      x += size.width;
    }
    painter.DrawText(CardPrice(row, Cell(i, 5)), skin.cardSecondary, {left, middle, right, bottom}, 2, colourOf(5));
    painter.PopClip();
  }
  if (allCellsDirty_ || changed(6) || changed(7) || changed(8) || changed(9)) {
    const CardQuotes quotes = CardQuotesOf(i, row);
    if (allCellsDirty_ || changed(6) || changed(7)) {
      const D2D_RECT_F& b = blocks[2];
      painter.FillRect(b, skin.bidBack);
      painter.DrawText(quotes.bid, skin.cardPrimary, {b.left, top, b.right - 20, middle}, 2 | 8, colourOf(6));
      painter.DrawText(quotes.bidQuantity, skin.cardSecondary, {b.left, middle, b.right - 20, bottom}, 2,
                       colours.cellText);
    }
    if (allCellsDirty_ || changed(8) || changed(9)) {
      const D2D_RECT_F& b = blocks[3];
      painter.FillRect(b, skin.askBack);
      painter.DrawText(quotes.ask, skin.cardPrimary, {b.left + 20, top, b.right, middle}, 8, colourOf(8));
      painter.DrawText(quotes.askQuantity, skin.cardSecondary, {b.left + 20, middle, b.right, bottom}, 0,
                       colours.cellText);
    }
  }
  // Page row i is plate row topRow_ + i. The block is checked because it indexes the array, and
  // the half-pixel inset puts the one-pixel frame on whole pixels.
  if (topRow_ + i == selectedRow_ && selectedBlock_ >= 0 && selectedBlock_ < 4) {
    const D2D_RECT_F& b = blocks[selectedBlock_];
    painter.DrawRect({b.left + 0.5f, b.top + 0.5f, b.right - 0.5f, b.bottom - 0.5f}, colours.selectionFrame);
  }
}

// ---- Menus ---------------------------------------------------------------------------

void SpreadGridControl::ShowModeMenu() {
  auto* menu = new QMenuForm(GetOwnerForm(), this);
  menu->SetColumnWidth(92);
  menu->SetCheckStyle(1);
  // The item ids are the values OnMenuItem writes to displayMode_, and the check mark shows the
  // mode in force.
  menu->AddItem(0, Text(126), nullptr, Cards(), false);
  menu->AddItem(1, Text(127), nullptr, !Cards(), false);
  int x = static_cast<int>(modeButtonRect_.right), y = static_cast<int>(modeButtonRect_.bottom);
  CtrlToScreen(this, x, y);
  menu->Popup(x, y, 1);
  modeMenu_ = menu;
}

// A null item leaves the mode alone. Otherwise the view goes back to the first row, even if the
// current mode was picked again, because a scroll position in cards means nothing in table rows.
// Then the layout, the page and the paint are redone for the new mode.
void SpreadGridControl::OnMenuItem(const QMenuItem* item) {
  modeMenu_ = nullptr;
  if (!item) return;
  if (item->Id == 0) displayMode_ = 0;
  if (item->Id == 1) displayMode_ = 1;
  vScroll_.SetThumbPos(-1);
  ScrollToRow(0);
  vScroll_.SetRange(-1, 0);
  GridControl::OnResized();
  RebuildPage();
  InvalidateAll();
  Redraw();
}

void SpreadGridControl::BuildContextMenu() {
  // The menu object is made once and refilled on each call, so the enabled states follow the
  // current plate and selection.
  if (!menu_) menu_ = new VCMenu(nullptr, VC_MENUTEMP_0);
  menu_->Clear();
  menu_->SetOnCommand(static_cast<VCCallback*>(this), static_cast<VCOnMenuCommand>(&GridControl::OnMenuCommand));
  // SetEnabled takes a position, so this has to be called directly after the item it is meant for
  // was added.
  const auto last = [this] { return static_cast<int>(menu_->GetCount()) - 1; };
  AddMenuItem(menu_, 237, 32);
  AddMenuItem(menu_, 238, 33);
  if (VCMenu* charts = AddSubMenu(menu_)) {
    AddMenuItem(charts, 95, 34);
    AddMenuItem(charts, 96, 35);
  }
  AddMenuSeparator(menu_);
  AddMenuItem(menu_, 110, 46);
  AddMenuItem(menu_, 5, 28);
  AddMenuItem(menu_, 131, 29);
  menu_->SetEnabled(last(), plate_ && !plate_->Rows.empty());
  // Editing a spread and its position are off for an empty plate without a
  // selection, and for a selected contract that is not of a spread kind.
  bool spreadChosen = plate_ && !plate_->Rows.empty();
  if (plate_ && selectedRow_ >= 0 && static_cast<std::size_t>(selectedRow_) < plate_->Rows.size()) {
    const PlateRow& row = plate_->Rows[selectedRow_];
    spreadChosen = row.IsSpread || IsSpreadCommodity(static_cast<const korvane::TContractEntry*>(row.Contract));
  }
  AddMenuItem(menu_, 134, 30);
  menu_->SetEnabled(last(), spreadChosen);
  AddMenuItem(menu_, 492, 88);
  menu_->SetEnabled(last(), spreadChosen);
  if (!Cards()) {
    AddMenuSeparator(menu_);
    AddMenuItem(menu_, 105, 31);
    AddMenuItem(menu_, 4, 21);
  }
}

// ---- Input -----------------------------------------------------------------------------

// The pointer's screen position from an event's point (the splitter drags
// by screen positions: the control moves with the frame's layout).
POINT SpreadGridControl::ScreenPoint(int x, int y) {
  // CtrlToScreen rewrites x and y in place; the parameters are copies, so the caller keeps its own
  // point.
  CtrlToScreen(this, x, y);
  return POINT{x, y};
}

void SpreadGridControl::OpenSpreadWindow(const char* text) {
  auto* autoOrder = static_cast<korvane::IAutoOrderAPI*>(Context().autoOrder);
  if (!autoOrder) {
    LogOnce("spread-grid-autoorder", "spread grid: AutoOrder is not loaded; no spread window");
    return;
  }
  autoOrder->ShowSpreadConfigWin(text, 0);
}

// Tells the linked windows which card block was clicked. Only the values of that block are filled
// in and the others keep their zero texts: a click on a bid of 101.5 with quantity 12 sends
// field=17, BidP=101.5 and BidV=12, with LastP and AskP at 0.0. The caller passes blocks 1 to 3.
void SpreadGridControl::SendCardLinkage(const SelfGridRow& row, int pageRow, int block) {
  if (!owner_) return;
  const std::string text = RowTextOf(row);
  if (text.empty()) return;
  korvane::IClientLink* link = Context().clientLink;
  std::string values[5] = {"0.0", "0.0", "0", "0.0", "0"};
  const auto price = [&](int cell) {
    const korvane::TGridCell& c = Cell(pageRow, cell);
    const double v = c.Bytes[korvane::kGridCellValueKind] != 0 ? CardDouble(c) : 0;
    char out[64] = {};
    if (link && row.isSpread)
      link->FormatPrice(v, row.spreadInfo.Precision, row.spreadInfo.PriceDenominator, out, false, false);
    else if (link && row.entry.contract)
      link->FormatContractPrice(v, row.entry.contract->Commodity, out, false, false);
    // Cuts the price to 20 characters. Without ClientLink, or for a contract row with no contract,
    // nothing was formatted and the text is empty.
    out[20] = 0;
    return std::string(out);
  };
  const auto quantity = [&](int cell) {
    const korvane::TGridCell& c = Cell(pageRow, cell);
    return c.Bytes[korvane::kGridCellValueKind] != 0 ? std::to_string(CardInt(c)) : std::string("0");
  };
  int field = 4;
  {
    // Held across both reads, so the price and the quantity of a message come from the same state
    // of the cells.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (block == 1) {
      values[0] = price(3);
    } else if (block == 2) {
      field = 17;
      values[1] = price(6);
      values[2] = quantity(7);
    } else {
      field = 19;
      values[3] = price(8);
      values[4] = quantity(9);
    }
  }
  char message[556];
  std::snprintf(message, sizeof(message), "contractid=%s;field=%d;src=grid;LastP=%s;BidP=%s;BidV=%s;AskP=%s;AskV=%s;",
                text.c_str(), field, values[0].c_str(), values[1].c_str(), values[2].c_str(), values[3].c_str(),
                values[4].c_str());
  owner_->SendLinkMsg("LButtonDown", message, false);
}

void SpreadGridControl::OnMouseDown(unsigned short keys, int x, int y) {
  SetFocus();
  // The strip's buttons come before the mode test because they work in both modes and the table's
  // handler does not get these clicks.
  if ((keys & MK_LBUTTON) && Inside(modeButtonRect_, x, y)) {
    ShowModeMenu();
    return;
  }
  if ((keys & MK_LBUTTON) && Inside(newSpreadButtonRect_, x, y)) {
    OpenSpreadWindow(nullptr);
    return;
  }
  if (!Cards()) {
    SelfGridControl::OnMouseDown(keys, x, y);
    return;
  }
  if (keys & MK_LBUTTON) {
    // The thumbs are tested before the cards because the bars lie on top of the card area. The
    // capture keeps the drag going when the pointer leaves the control.
    if (hScroll_.HitThumb(x, y)) {
      hThumbDrag_ = true;
      SetCapture();
      return;
    }
    if (vScroll_.HitThumb(x, y)) {
      vThumbDrag_ = true;
      SetCapture();
      return;
    }
    // The splitter is the gap between the name and detail titles, widened for the pointer: with a
    // name block of 200 the gap is 218 to 222 and x from 217 to 223 takes hold.
    if (x > nameBlockWidth_ + 16 && x < nameBlockWidth_ + 24 && y > cardHeaderRect_.top && y < cardHeaderRect_.bottom) {
      SetCapture();
      dragPoint_ = ScreenPoint(x, y);
      dragMode_ = 2;
      return;
    }
  }
  if (!Inside(cardRowsRect_, x, y) || !plate_) return;
  const int offset = y - static_cast<int>(cardRowsRect_.top);
  const int r = offset / kCardStep;
  const std::vector<SelfGridRow> rows = SelfRows();
  // Clicks below the last card or in the gap above a card select nothing. An offset of 110 is slot
  // 2, 6 pixels in, and hits; 106 is slot 2, 2 pixels in, and does not.
  if (r >= static_cast<int>(rows.size()) || offset - r * kCardStep < 5) return;
  selectedRow_ = topRow_ + r;
  const float o = static_cast<float>(cardScrollX_);
  const float name = static_cast<float>(nameBlockWidth_), detail = static_cast<float>(detailBlockWidth_);
  // The sums are the block edges of BlockLeft written out. With 200 and 524 and no scroll, the bid
  // block lies between 758 and 868 and the ask block between 872 and 982.
  if (o + 18 < x && x < o + 18 + name)
    selectedBlock_ = 0;
  else if (o + name + 22 < x && x < o + name + 22 + detail)
    selectedBlock_ = 1;
  else if (o + name + detail + 34 < x && x < o + name + detail + 144)
    selectedBlock_ = 2;
  else if (o + name + detail + 148 < x && x < o + name + detail + 258)
    selectedBlock_ = 3;
  // The selection frame is drawn over the blocks, so the old one disappears only when all blocks
  // are filled again.
  allCellsDirty_ = true;
  const SelfGridRow& row = rows[r];
  if (selectedBlock_ >= 1 && selectedBlock_ <= 3) {
    SendCardLinkage(row, r, selectedBlock_);
  } else if (selectedBlock_ == 0) {
    if (row.isSpread)
      OpenSpreadWindow(row.spreadText.c_str());
    else if (IsSpreadCommodity(row.entry.contract))
      OpenSpreadWindow(RowTextOf(row).c_str());
  }
  NotifySelection();
  Redraw();
}

void SpreadGridControl::OnMouseMove(unsigned short keys, int x, int y) {
  const bool onSplitter = Cards() && x > nameBlockWidth_ + 16 && x < nameBlockWidth_ + 24 && y > cardHeaderRect_.top &&
                          y < cardHeaderRect_.bottom;
  if (Inside(modeButtonRect_, x, y)) {
    if (!modeButtonHover_) {
      modeButtonHover_ = true;
      Redraw();
    }
  } else if (dragMode_ != 2 && onSplitter) {
    ComSetCursor(1);
    return;
  } else if (modeButtonHover_) {
    modeButtonHover_ = false;
    Redraw();
  }
  if (!Cards()) {
    SelfGridControl::OnMouseMove(keys, x, y);
    return;
  }
  float p = 0;
  if (dragMode_ == 2) {
    ComSetCursor(1);
    const POINT cursor = ScreenPoint(x, y);
    const int d = cursor.x - dragPoint_.x;
    if (d == 0) return;
    const int width = nameBlockWidth_ + d;
    // A refused width leaves dragPoint_ where it was, so the distance keeps counting from the last
    // accepted position. At 560, a move of 30 is refused; coming back to 10 gives 570, and the
    // edge stays under the pointer.
    if (width < 48 || width > 578) return;  // the splitter stops
    dragPoint_ = cursor;
    nameBlockWidth_ = width;
    InvalidateAll();
    RebuildPage();
    LayoutRects();
    if (korvane::QGridSpi* spi = Spi()) spi->SaveLayout();
  } else {
    ComSetCursor(0);
    const float width = cardRowsRect_.right - cardRowsRect_.left, height = cardRowsRect_.bottom - cardRowsRect_.top;
    if (hThumbDrag_ && hScroll_.Drag(&p)) {
      // Turns the thumb's position into a shift of the content to the left. With a width of 600
      // and a content of 726, a thumb at 50 gives -60.
      cardScrollX_ = width > 0 ? -static_cast<int>((nameBlockWidth_ + detailBlockWidth_ + 276) * p / width) : 0;
      backgroundDirty_ = true;
      RebuildPage();
    } else if (vThumbDrag_ && vScroll_.Drag(&p)) {
      // The reverse of the thumb position set in OnMouseWheel, rounded up. With 20 rows, a height
      // of 400 and a top of 51, a thumb at 151 gives row 5. An empty area gives row 0 instead of a
      // division by zero.
      topRow_ = height > 0 ? std::max(0, static_cast<int>(std::ceil((p - cardRowsRect_.top) * PlateRowCount() / height))) : 0;
      InvalidateAll();
      RefreshRows(false);
    } else {
      return;
    }
  }
  Redraw();
}

void SpreadGridControl::OnMouseUp(unsigned short keys, int x, int y) {
  if (keys & MK_RBUTTON) {
    dragMode_ = 0;
    KillCapture();
  }
  SelfGridControl::OnMouseUp(keys, x, y);
}

void SpreadGridControl::OnMouseWheel(unsigned short keys, short delta) {
  if (!Cards()) {
    SelfGridControl::OnMouseWheel(keys, delta);
    return;
  }
  if (delta == 0 || !plate_) return;
  int d = delta;
  // A small step from a fine wheel or touchpad counts as one full notch, so 30 scrolls one card;
  // larger values are cut to whole notches, so 180 also scrolls one.
  if (d > 0 && d < 120) d = 120;
  if (d < 0 && d > -120) d = -120;
  const int t = topRow_ - d / 120;
  const float height = cardRowsRect_.bottom - cardRowsRect_.top;
  const int plateRows = PlateRowCount();
  // A step past either end is dropped, not shortened. With 20 rows and 400 pixels, 7 whole cards
  // fit and the last top row is 13; a plate that fits completely does not scroll at all.
  if (t < 0 || t > plateRows - static_cast<int>(height / kCardStep)) return;
  topRow_ = t;
  if (plateRows > 0) vScroll_.SetThumbPos(static_cast<float>(t) / plateRows * height + cardRowsRect_.top);
  InvalidateAll();
  RefreshRows(false);
  Redraw();
}

void SpreadGridControl::OnMouseDbClk(unsigned short keys, int x, int y) {
  if (!Cards()) {
    SelfGridControl::OnMouseDbClk(keys, x, y);
    return;
  }
  SetFocus();
  if (!Inside(cardRowsRect_, x, y) || !plate_) return;
  const int row = topRow_ + static_cast<int>((y - cardRowsRect_.top) / kCardStep);
  if (row >= PlateRowCount()) return;
  // Only the detail block opens a chart; a double click elsewhere on the card stops here.
  if (x < BlockLeft(1) || x >= BlockLeft(1) + detailBlockWidth_) return;
  korvane::QGridSpi* spi = Spi();
  if (!spi) return;
  if (QuoteSettings().Base.cQuoteDBClickEnterOper != 0)
    spi->ShowDayChart();
  else
    spi->ShowMinuteChart();
}

void SpreadGridControl::OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) {
  if (!Cards()) {
    SelfGridControl::OnKeyDown(vkey, lParam, sys);
    return;
  }
  // Enter has its own setting, separate from the double click's, but read the same way: 0 opens
  // the minute chart, anything else the day chart. The other keys are passed on as a key command.
  if (vkey == VK_RETURN) {
    korvane::QGridSpi* spi = Spi();
    if (!spi) return;
    if (QuoteSettings().Base.cQuoteEnterOper == 0)
      spi->ShowMinuteChart();
    else
      spi->ShowDayChart();
    return;
  }
  SendKeyCommand("OnKeyDown", vkey);
}

}  // namespace quoteboard
