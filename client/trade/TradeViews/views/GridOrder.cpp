/*
 * Shows one contract as a price ladder in a grid: row 0 holds the titles, row 1 the totals, and
 * each row below one price step. TakeQuote stores a new quote and asks for a redraw; before
 * drawing, BeforeDraw settles the ladder's offset, the selection and the totals, the cell provider
 * then formats the price rows, and AfterDraw remembers the reference used. Clicks go either to the
 * host's callback as an order side and price, or to ClientLink as cancels. Order records and login
 * changes arrive on the reader thread, so map_, requery_ and queryId_ are touched under mapLock_.
 */
#include "GridOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "DataView.h"
#include "DisplayLang.h"
#include "Format.h"
#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Numbers.h"
#include "Painter.h"
#include "QuoteGrid.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PipeRecords.h"
#include "platform/Codepage.h"

namespace tradeviews {

namespace {

// The listener kind the data view hands the ladder's re-query under.
constexpr int kLadderRequeryKind = 42;
// The two login states OnLogin acts on; a login in another state leaves the orders and the query
// alone.
constexpr std::uint8_t kLadderLoginReady = 8, kLadderLoginDropped = 10;

// Record fields may fill their whole array without a terminating zero, so the length is bounded by
// the field's size.
std::string LadderField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

D3DCOLORVALUE LadderRgb(int r, int g, int b) { return D3DCOLORVALUE{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }
// The colour is taken by value, so the caller's theme colour keeps its own alpha.
D3DCOLORVALUE LadderAlpha(D3DCOLORVALUE c, float a) { return c.a = a, c; }
const D3DCOLORVALUE kLadderMarkYellow = LadderRgb(245, 230, 132);

// The fifth reference price ("L") lies in the record's bytes after the
// four it names.
korvane::TContractPriceSlot LadderReference(const korvane::TContractData& q, int i) {
  // i runs from 0 to 4. The copy goes through memcpy because the fifth slot is only raw bytes in
  // the record, not a member of the slot type.
  korvane::TContractPriceSlot slot{};
  if (i < 4) return q.References[i];
  std::memcpy(&slot, q.Reserved722, sizeof slot);
  return slot;
}

std::optional<double> LadderSlotValue(const korvane::TContractPriceSlot& slot) {
  if (slot.Present == 0) return std::nullopt;
  const double value = slot.Value;  // a packed field: copied, never bound
  return value;
}

// An absent slot equals no price, even when its Value happens to hold a matching number.
bool LadderSlotEquals(const korvane::TContractPriceSlot& slot, double price) {
  return slot.Present != 0 && IsNearlyEqual(slot.Value, price, 0);
}

// Text that does not fit is cut to size - 1 characters so that the terminator has room; size must
// be at least 1.
void LadderSetText(wchar_t* out, std::size_t size, const std::wstring& text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::wmemcpy(out, text.data(), n);
  out[n] = L'\0';
}

template <std::size_t N>
void LadderSetText(wchar_t (&out)[N], const std::wstring& text) {
  LadderSetText(out, N, text);
}

// Falls back to the view's own text format while the icon font has no format in slot 1.
platform::gfx::TextFormat* LadderFont(platform::gfx::TextFormat* fallback) {
  platform::gfx::TextFormat* format = GetIconFont().formats[1];
  return format != nullptr ? format : fallback;
}

// The ladder's grid: the wheel moves the ladder, leaving it ends the hover,
// and every pass ends by remembering the reference drawn.
class TLadderGrid final : public TQuoteGrid {
 public:
  // The grid calls back into its owner, so the owner must call Detach before it goes away; the
  // overrides below test for null.
  explicit TLadderGrid(TGridOrder* owner) : owner_(owner) {}
  void Detach() { owner_ = nullptr; }

 protected:
  // The base class draws first, because AfterDraw must record the reference this pass used. A pass
  // without a target, or one made while the grid is updating, leaves the remembered reference as
  // it was, so the next BeforeDraw still sees the whole price move.
  void MsgDraw(void* renderTarget) override {
    TQuoteGrid::MsgDraw(renderTarget);
    if (owner_ != nullptr && renderTarget != nullptr && !Updating) owner_->AfterDraw();
  }
  // The base handler is not called: the grid's rows stay where they are and the prices in them
  // shift instead.
  void MsgMouseWheel(unsigned short, short delta) override {
    if (owner_ != nullptr) owner_->OnWheel(delta);
  }
  void MsgMouseLeave() override {
    if (owner_ != nullptr) owner_->OnGridLeave();
  }

 private:
  TGridOrder* owner_;
};

void LadderNotify(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y) {
  if (user != nullptr) static_cast<TGridOrder*>(user)->OnNotify(code, value, x, y);
}

void LadderPreDraw(void* user, TQuoteGrid*) {
  if (user != nullptr) static_cast<TGridOrder*>(user)->BeforeDraw();
}

}  // namespace

// InitView runs before the view is attached and registered, so the grid exists by the time a
// message or an order record can arrive. Called from a constructor, it resolves to this class's
// version.
TGridOrder::TGridOrder(korvane::GridClickCallback callback, std::uint8_t keepLight)
    : TDataInfo(keepLight), callback_(callback) {
  viewType_ = 19;
  key_.Kind = 255;
  title_ = L"TGridOrder";
  InitView(L"TGridOrder", kColumns);
  GetDataView().AttachView(kLadderRequeryKind, this);
  if (korvane::IClientLink* link = TradeLink())
    link->RegisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(this));
}

// Unregisters before anything is taken apart. With ProviderUser null and the grid detached, the
// cell provider and the grid's overrides return without reaching this object.
TGridOrder::~TGridOrder() {
  if (korvane::IClientLink* link = TradeLink())
    link->UnregisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(this));
  GetDataView().DetachView(kLadderRequeryKind, this);
  if (auto* grid = static_cast<TLadderGrid*>(LadderGrid())) {
    grid->ProviderUser = nullptr;
    grid->Detach();
  }
}

TQuoteGrid* TGridOrder::LadderGrid() const { return static_cast<TQuoteGrid*>(grid_); }

// May be called again: an existing grid is removed from the children and deleted first. grid_ has
// to be assigned before the refresh calls at the end, since those return at once while it is null.
void TGridOrder::InitView(const wchar_t* section, int columnCount) {
  section_ = section != nullptr ? section : L"";
  columnCount_ = columnCount;
  const bool light = keepLight_ != 0;
  if (grid_ != nullptr) {
    DelChild(grid_);
    delete grid_;
    grid_ = nullptr;
  }
  auto* grid = new TLadderGrid(this);
  grid->LightColours = light;
  grid->ColCount = columnCount;
  grid->FixedRows = 2;
  grid->FixedCols = 0;
  grid->FullRowSelect = false;
  grid->SelectEnabled = true;
  grid->MultiSelect = false;
  grid->ColumnResize = false;
  grid->ColumnDrag = true;
  grid->RowHeight = rowHeight_ - 1;
  grid->Style.back = ThemeColour(0, light);
  grid->Style.line = ThemeColour(29, light);
  grid->Style.selection = ThemeColour(9, light);
  ApplyFontSize();
  grid->DefaultFont = LadderFont(TextFormat());
  grid->ProviderUser = this;
  grid->CellProvider = &TGridOrder::OnLadderCellData;
  grid->PreDraw = &LadderPreDraw;
  grid->NotifyUser = this;
  grid->NotifyCallback = &LadderNotify;
  // At least two rows are kept, for the titles and the totals, even when the view is too low for a
  // price row.
  grid->SetRowCount(std::max(rows_, 2));
  grid_ = grid;
  AddChild(grid);
  grid->HideScrollBar(true);
  grid->HideScrollBar(false);
  LoadColumns();
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

void TGridOrder::ApplySkin() {
  if (grid_ == nullptr) return;
  const bool light = keepLight_ != 0;
  grid_->Style.back = ThemeColour(0, light);
  grid_->Style.line = ThemeColour(29, light);
  grid_->Style.selection = ThemeColour(9, light);
  RefreshHeader();
  grid_->RedrawLater();
}

// The filter decides whose orders the ladder shows and cancels, through Account(). QueryOrders
// instead asks for the account named in the quote's key.
void TGridOrder::SetFilter(const korvane::TAccountFilterRecord* record) {
  if (record == nullptr) return;
  filter_ = *record;
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
  if (grid_ != nullptr) grid_->RedrawLater();
}

AccountId TGridOrder::Account() const {
  return {LadderField(filter_.User, sizeof filter_.User), LadderField(filter_.Sign, sizeof filter_.Sign)};
}

std::string TGridOrder::Contract() const { return LadderField(quote_.Key.ContractNo, sizeof quote_.Key.ContractNo); }
// A quote without a hedge flag counts as 'N', so the map lookups always get a real character.
char TGridOrder::Hedge() const { return quote_.Key.Hedge != 0 ? quote_.Key.Hedge : 'N'; }

void TGridOrder::GetHeaderCell(TGridCellData& cell) {
  TDataInfo::GetHeaderCell(cell);
  cell.flags = 209;
  cell.alignment = kAlignCentre | 4;
}

void TGridOrder::RefreshHeader() {
  if (grid_ == nullptr) return;
  for (int c = 0; c < grid_->ColCount; ++c) {
    TGridHeaderData cell;
    BlankCell(cell, 0, c);
    GetHeaderCell(cell);
    grid_->SetCell(cell);
  }
  FillTotalsRow();
}

// Rows 0 and 1 are stored in the grid with SetCell, unlike the price rows, which the provider
// formats on demand. The totals must therefore be written again whenever a quote or an order
// changes them; BeforeDraw does so on each pass.
void TGridOrder::FillTotalsRow() {
  if (grid_ == nullptr) return;
  const bool light = keepLight_ != 0;
  for (int c = 0; c < grid_->ColCount; ++c) {
    TGridHeaderData cell;
    BlankCell(cell, 1, c);
    cell.kind = kCellHeader;
    cell.flags = 209;
    cell.alignment = kAlignCentre | 4;
    cell.indent = 10;
    cell.font = LadderFont(TextFormat());
    cell.textColour = ThemeColour(6, light);
    cell.backColour = ThemeColour(0, light);
    FormatTotalsCell(GetColumnId(c), cell);
    grid_->SetCell(cell);
  }
}

// Columns are sized by id, not by position, so a reordered layout keeps its proportions. Column 3
// takes what the others leave, which also absorbs the integer rounding: for a total of 403, ids 0
// and 4 get 60 each, 1 gets 80, 2 gets 120 and 3 gets 83.
void TGridOrder::ApplyColumnWidths() {
  if (grid_ == nullptr) return;
  float w = 0, h = 0;
  grid_->GetSize(w, h);
  const int total = std::max(0, int(w) - 2);
  auto share = [total](int id) {
    switch (id) {
      case 0:
      case 4: return total * 15 / 100;
      case 1: return total * 20 / 100;
      case 2: return total * 30 / 100;
      default: return 0;
    }
  };
  int used = 0;
  for (const TColumnEntry& e : columns_)
    if (e.id != 3) used += share(e.id);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const TColumnEntry& e = columns_[i];
    const int width = e.id == 3 ? std::max(0, total - used) : share(e.id);
    SetColumnWidth(int(i), e.visible != 0 ? width : 0, 1);
  }
  grid_->UpdateHorzExtent();
  grid_->LayoutScrollBars();
}

// ---- Prices ------------------------------------------------------------------------

std::optional<double> TGridOrder::GetReference() const {
  if (Contract().empty()) return std::nullopt;
  // Mode 3 reads the snapshot in frozen_, so incoming quotes do not move its reference.
  const korvane::TContractData& q = mode_ == 3 ? frozen_ : quote_;
  switch (mode_) {
    // Each mode takes the first price present. Mode 0 prefers reference 0 to the bid and ask, mode
    // 3 tries it last, and modes 1 and 2 have no substitute: with no bid, mode 1 has no reference.
    case 0:
      if (auto v = LadderSlotValue(q.Last)) return v;
      if (auto v = LadderSlotValue(LadderReference(q, 0))) return v;
      if (auto v = LadderSlotValue(q.Bid)) return v;
      return LadderSlotValue(q.Ask);
    case 1: return LadderSlotValue(q.Bid);
    case 2: return LadderSlotValue(q.Ask);
    default:
      if (auto v = LadderSlotValue(q.Last)) return v;
      if (auto v = LadderSlotValue(q.Bid)) return v;
      if (auto v = LadderSlotValue(q.Ask)) return v;
      return LadderSlotValue(LadderReference(q, 0));
  }
}

int TGridOrder::EffectiveRows() const { return rows_; }

// Prices fall by one step per row, and a larger centre_ lowers them all. With 22 rows, centre_ 0,
// reference 100 and step 0.5, row 12 has k = 0 and shows 100, row 2 has k = 10 and shows 105, and
// row 21 has k = -9 and shows 95.5. Without a reference the base is 0, so callers check for one
// first.
double TGridOrder::LadderPrice(int row) const {
  const std::optional<double> reference = GetReference();
  const int k = (EffectiveRows() - 2) / 2 - centre_ - row + 2;
  return reference.value_or(0) + double(k) * step_;
}

// Gives the price the row had at the last drawing pass, which can differ from LadderPrice once a
// newer quote has arrived. Clicks and selection use this one, so they act on the price the user
// saw.
double TGridOrder::ShownPrice(int row) const {
  if (row >= 2 && std::size_t(row) < shownPrices_.size()) return shownPrices_[std::size_t(row)];
  return LadderPrice(row);
}

// Turns a price into a whole number so that two computed prices can be compared exactly: with step
// 0.25, 100.25 becomes 401. Without a step the price is scaled by 1e8 instead. SelectedPrice
// reverses this with the same step, so a key is meaningful only while step_ stays the same.
std::int64_t TGridOrder::PriceKey(double price) const {
  return step_ > 0 ? std::llround(price / step_) : std::llround(price * 1e8);
}

std::optional<double> TGridOrder::SelectedPrice() const {
  if (!selectedKey_) return std::nullopt;
  return step_ > 0 ? double(*selectedKey_) * step_ : double(*selectedKey_) / 1e8;
}

// Ties the selection to a price instead of a row. With step 0.5 and row 5 chosen at 101, the key
// is 202; when the reference rises by one step, 101 moves to row 6 and the selection follows it.
void TGridOrder::KeepSelection() {
  // A row the trader chose since the last pass (a click, a key) names the
  // price it showed then.
  if (grid_ != nullptr && grid_->CurrentRow != placedRow_) {
    selectedKey_.reset();
    const int row = grid_->CurrentRow;
    if (row >= 2 && row < EffectiveRows() && (!shownPrices_.empty() || HasReference()))
      selectedKey_ = PriceKey(ShownPrice(row));
  }
  // Cleared only now, because the block above needs the previous pass's prices to learn what the
  // user picked.
  shownPrices_.clear();
  if (HasReference()) {
    shownPrices_.assign(std::size_t(std::max(EffectiveRows(), 0)), 0.0);
    for (int r = 2; r < EffectiveRows(); ++r) shownPrices_[std::size_t(r)] = LadderPrice(r);
  }
  // 0 means that the chosen price is not on the ladder. The key is kept, so the selection comes
  // back when that price returns to view.
  int placed = 0;
  if (selectedKey_)
    for (int r = 2; r < int(shownPrices_.size()) && placed == 0; ++r)
      if (PriceKey(shownPrices_[std::size_t(r)]) == *selectedKey_) placed = r;
  // Remembering the row set here is what lets the next pass tell a user's move from this method's
  // own placing.
  placedRow_ = placed;
  if (grid_ == nullptr) return;
  // Set during the pass itself: no redraw is asked for.
  grid_->CurrentRow = placed;
  grid_->Selection.clear();
  if (placed > 0) grid_->Selection.push_back(placed);
}

std::wstring TGridOrder::PriceText(double price) const {
  korvane::IClientLink* link = TradeLink();
  char text[64] = {};
  if (link == nullptr) return {};
  // A denominator of 0 is treated as 1, which stands for plain decimal prices; any other value
  // asks FormatPrice for the fractional form.
  const std::uint16_t denominator = denominator_ == 0 ? 1 : denominator_;
  link->FormatPrice(price, precision_, denominator, text, denominator != 1, false);
  return platform::ToWide(LadderField(text, sizeof text));
}

// ---- Drawing -----------------------------------------------------------------------

void TGridOrder::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, ThemeColour(0, keepLight_ != 0));
}

void TGridOrder::MsgSize(float w, float h) {
  // rows_ counts the title and totals rows too: a height of 402 with rowHeight_ 20 gives 20 rows,
  // 18 of them prices. The grid itself is given a height one less than rowHeight_.
  if (rowHeight_ > 0) rows_ = std::max(0, (int(h) - 2) / rowHeight_);
  if (grid_ != nullptr) {
    grid_->SetPos(0, 0);
    grid_->SetSize(std::max(w, 0.0f), std::max(h, 0.0f));
    grid_->RowHeight = rowHeight_ - 1;
    grid_->SetRowCount(std::max(rows_, 2));
  }
  ApplyColumnWidths();
}

// Runs before the grid formats its cells. The offset must be settled first, since KeepSelection
// computes the row prices from it. When the reference moves and the mouse is not over the ladder,
// centre_ returns to 0, which also undoes wheel scrolling; mode 3 keeps its offset.
void TGridOrder::BeforeDraw() {
  const std::optional<double> reference = GetReference();
  if (reference && drawnReference_ && !IsNearlyEqual(*reference, *drawnReference_, 0)) {
    if (hover_ && step_ > 0) {
      // Under the mouse the rows keep their prices: the ladder moves with
      // the reference by whole steps (rounded half away from zero).
      centre_ += int(std::lround((*reference - *drawnReference_) / step_));
    } else if (mode_ != 3) {
      centre_ = 0;
    }
  }
  KeepSelection();
  FillTotalsRow();
}

void TGridOrder::AfterDraw() { drawnReference_ = GetReference(); }

// Turning the wheel down raises centre_ by one, which shows prices one step lower. The size of
// delta does not matter, only its sign.
void TGridOrder::OnWheel(short delta) {
  centre_ += delta < 0 ? 1 : -1;
  if (grid_ != nullptr) grid_->RedrawLater();
}

void TGridOrder::OnGridLeave() {
  hover_ = false;
  if (grid_ != nullptr) grid_->RedrawLater();
}

// Rows 0 and 1 are left out because their cells are already stored in the grid. For price rows the
// record has to be a TGridTripleData, which the cast relies on.
void TGridOrder::OnLadderCellData(void* user, TQuoteGrid*, TGridCellData* record) {
  if (user == nullptr || record == nullptr || record->row < 2) return;
  auto* view = static_cast<TGridOrder*>(user);
  view->FormatLadderCell(view->GetColumnId(record->column), *static_cast<TGridTripleData*>(record));
}

// Builds a cell through the same formatters the grid uses, without drawing. Row 0 comes back
// blank.
TGridTripleData TGridOrder::DrawnCell(int row, int column) {
  TGridTripleData cell;
  cell.row = row;
  cell.column = column;
  if (row >= 2) {
    FormatLadderCell(GetColumnId(column), cell);
  } else if (row == 1) {
    FormatTotalsCell(GetColumnId(column), cell);
  }
  return cell;
}

void TGridOrder::FormatLadderCell(int columnId, TGridTripleData& cell) {
  const bool light = keepLight_ != 0;
  const bool skin2 = EffectiveSkin() == 2;
  cell.kind = kCellText;
  cell.font = LadderFont(TextFormat());
  cell.flags = 209;
  cell.alignment = kAlignCentre | 4;
  cell.indent = 10;
  cell.textColour = ThemeColour(6, light);
  cell.backColour = ThemeColour(0, light);
  if (columnId == 1) cell.backColour = skin2 ? LadderRgb(144, 37, 37) : LadderAlpha(ThemeColour(4, light), 0.6f);
  if (columnId == 3) cell.backColour = skin2 ? LadderRgb(1, 103, 20) : LadderAlpha(ThemeColour(5, light), 0.6f);
  // Without a reference or a tick size no price can be given to the row, so the cell keeps only
  // its background.
  if (!HasReference() || step_ <= 0) return;
  const double price = LadderPrice(cell.row);
  // Worked out for the row, not the column, so the best bid and ask lines run through all columns.
  // If bid and ask are equal, both lines are drawn but share one colour, that of the ask, because
  // it is set second.
  const bool bidRow = LadderSlotEquals(quote_.Bid, price), askRow = LadderSlotEquals(quote_.Ask, price);
  if (bidRow) {
    cell.kind = kCellTriple9;
    cell.flags |= kCellTopLine;
    cell.lineColour = ThemeColour(4, light);
  }
  if (askRow) {
    cell.kind = kCellTriple9;
    cell.flags |= kCellBottomLine;
    cell.lineColour = ThemeColour(5, light);
  }
  switch (columnId) {
    case 0:
    case 4: {
      LadderQty q;
      {
        std::lock_guard<std::mutex> guard(mapLock_);
        // The quantities are copied out under the lock and formatted after it is released, so the
        // reader thread waits only for the lookup.
        q = map_.GetQtyAtPrice(Account(), Contract(), Hedge(), price);
      }
      const bool buy = columnId == 0;
      const std::int32_t plain = buy ? q.buyPlain : q.sellPlain, special = buy ? q.buySpecial : q.sellSpecial;
      const std::int32_t pending = buy ? q.buyPending : q.sellPending;
      std::wstring main, bracket;
      // Zero parts are left out: plain 5, special 2 and pending 3 give "5(2)" with "[3]" as the
      // yellow second text, while special 2 alone gives "(2)". A pending quantity on its own moves
      // to the main text and colours it yellow.
      if (plain > 0) main = std::to_wstring(plain);
      if (special > 0) main += L"(" + std::to_wstring(special) + L")";
      if (pending > 0) bracket = L"[" + std::to_wstring(pending) + L"]";
      if (main.empty() && bracket.empty()) return;
      cell.kind = kCellTriple9;
      cell.textColour = ThemeColour(buy ? 4 : 5, light);
      if (!main.empty() && !bracket.empty()) {
        LadderSetText(cell.text, main);
        LadderSetText(cell.second, bracket);
        cell.secondColour = kLadderMarkYellow;
        cell.flags |= kCellSecondColour;
      } else if (!main.empty()) {
        LadderSetText(cell.text, main);
      } else {
        LadderSetText(cell.text, bracket);
        cell.textColour = kLadderMarkYellow;
      }
      return;
    }
    case 1:
    case 3: {
      const bool bid = columnId == 1;
      const korvane::TContractDepth* depth = bid ? quote_.BidDepth : quote_.AskDepth;
      for (int i = 0; i < 10; ++i) {
        // Levels with quantity 0 are skipped as empty; their price field could otherwise match the
        // row. The first matching level wins.
        if (depth[i].Qty == 0 || !IsNearlyEqual(depth[i].Price, price, 0)) continue;
        LadderSetText(cell.text, std::to_wstring(depth[i].Qty));
        break;
      }
      if (bid ? bidRow : askRow) {
        if (skin2) {
          cell.textColour = ThemeColour(3, light);
          cell.backColour = bid ? LadderRgb(210, 54, 54) : ThemeColour(5, light);
        } else {
          // The best price's cell stands out by going from the column's 0.6 alpha to full opacity;
          // skin 2 swaps the colours instead.
          cell.backColour.a = 1.0f;
        }
      }
      return;
    }
    case 2: {
      cell.kind = kCellTriple8;
      cell.alignment = 4;
      cell.indent = 5;
      LadderSetText(cell.text, PriceText(price));
      cell.secondColour = cell.textColour;
      cell.flags |= kCellSecondColour;
      if (LadderSlotEquals(quote_.Last, price)) {
        cell.flags |= kCellFrame;
        cell.frameColour = kLadderMarkYellow;
        const std::int64_t volume = quote_.LastQty.Present != 0 ? quote_.LastQty.Value : 0;
        LadderSetText(cell.second, volume != 0 ? std::to_wstring(volume) : std::wstring(L"--"));
      }
      // The marks in the order H, L, O, C, S: the last that matches shows.
      static const int kMarkOrder[] = {3, 4, 2, 1, 0};
      // Indexed by reference number, not by drawing order. At a price that is both L (4) and O (2)
      // the cell ends with O, and a mark also replaces the last quantity written above.
      static const wchar_t* const kMarks[] = {L"S", L"C", L"O", L"H", L"L"};
      for (int i : kMarkOrder)
        if (LadderSlotEquals(LadderReference(quote_, i), price)) LadderSetText(cell.second, kMarks[i]);
      return;
    }
    default: return;
  }
}

void TGridOrder::FormatTotalsCell(int columnId, TGridCellData& cell) {
  // Cleared first, so that a missing contract or price leaves the cell blank instead of showing an
  // older total.
  cell.text[0] = L'\0';
  if (Contract().empty()) return;
  const bool light = keepLight_ != 0;
  switch (columnId) {
    case 0:
    case 4: {
      LadderQty q;
      {
        std::lock_guard<std::mutex> guard(mapLock_);
        q = map_.GetOpenQty(Account(), Contract(), Hedge());
      }
      const bool buy = columnId == 0;
      // Zeros are written here, unlike in the price rows: a side without open orders reads "0(0)".
      const std::wstring text = std::to_wstring(buy ? q.buyPlain : q.sellPlain) + L"(" +
                                std::to_wstring(buy ? q.buySpecial : q.sellSpecial) + L")";
      LadderSetText(cell.text, 260, text);
      cell.textColour = ThemeColour(buy ? 4 : 5, light);
      return;
    }
    case 1:
    case 3: {
      const korvane::TContractDepth* depth = columnId == 1 ? quote_.BidDepth : quote_.AskDepth;
      std::uint64_t sum = 0;
      for (int i = 0; i < 10; ++i) sum += depth[i].Qty;
      LadderSetText(cell.text, 260, std::to_wstring(sum));
      return;
    }
    case 2: {
      std::uint8_t block[154] = {};
      if (korvane::IClientLink* link = TradeLink()) link->GetConfigBlock(5, block);
      // The setting chooses which reference the change is measured from: 0 and 1 pick that
      // reference, anything else picks reference 2. Without a link the block stays zero and
      // reference 0 is used. With a last price of 101.5 and a base of 100, the cell shows the text
      // for 1.5.
      const int baseIndex = block[48] == 0 ? 0 : block[48] == 1 ? 1 : 2;
      const korvane::TContractPriceSlot base = LadderReference(quote_, baseIndex);
      if (quote_.Last.Present == 0 || base.Present == 0) return;
      LadderSetText(cell.text, 260, PriceText(quote_.Last.Value - base.Value));
      return;
    }
    default: return;
  }
}

// ---- Input -------------------------------------------------------------------------

void TGridOrder::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  if (type == 1) {
    OnHoverCell(a);
    return;
  }
  TDataInfo::OnNotify(type, a, b, c);
}

void TGridOrder::OnHoverCell(std::int64_t packedCell) {
  // The row is in the low 32 bits and the column in the high 32 bits: 0x300000007 is column 3, row
  // 7.
  const std::int32_t row = std::int32_t(std::uint32_t(packedCell));
  const int columnId = GetColumnId(std::int32_t(std::uint64_t(packedCell) >> 32));
  const bool was = hover_;
  hover_ = row >= 2 && (columnId == 0 || columnId == 1 || columnId == 3);
  if (hover_ && !was && grid_ != nullptr) grid_->RedrawLater();
}

// Columns 1 and 3 hand the host a 'B' or 'S' click with the row's price and the current quotes;
// nothing is sent to ClientLink from here. Columns 0 and 4 cancel the orders resting at that
// price. Column 2 does nothing.
void TGridOrder::OnCellClick(std::int64_t packedCell) {
  const std::int32_t row = std::int32_t(std::uint32_t(packedCell));
  const std::int32_t column = std::int32_t(std::uint64_t(packedCell) >> 32);
  if (row < 2 || column < 0 || column >= kColumns) return;
  const int columnId = GetColumnId(column);
  const TDisplayLang& lang = GetDisplayLang();
  if (!HasReference()) {
    if (columnId == 1 || columnId == 3)
      ShowMessageBox(GetOwnerForm(), lang.SelfDefineText(47).c_str(), lang.SelfDefineText(322).c_str(), 0, 0, 0);
    return;
  }
  const double price = ShownPrice(row);
  if (columnId == 1 || columnId == 3) {
    korvane::TGridClickRec click{};
    click.kind = 0;
    click.direction = columnId == 1 ? 'B' : 'S';
    click.price = price;
    click.ask = {quote_.Ask.Present, quote_.Ask.Value};
    click.bid = {quote_.Bid.Present, quote_.Bid.Value};
    click.last = {quote_.Last.Present, quote_.Last.Value};
    if (callback_ != nullptr) callback_(GetParentCtrl(), &click);
    return;
  }
  if (columnId != 0 && columnId != 4) return;
  std::vector<std::uint32_t> ids;
  {
    std::lock_guard<std::mutex> guard(mapLock_);
    // The ids are copied and the lock released before the question is shown; otherwise the reader
    // thread would block for as long as the box stays open.
    ids = map_.GetOrders(Account(), Contract(), Hedge(), price);
  }
  if (ids.empty() || !ConfirmCancel('N', false)) return;
  CancelIds(ids);
}

// Returns true at once when the user's configuration turns the question off. Otherwise answers 1
// and 4 refuse, and any other answer lets the cancel go ahead.
bool TGridOrder::ConfirmCancel(char direction, bool byDirection) {
  std::uint8_t block[92] = {};
  if (korvane::IClientLink* link = TradeLink()) link->GetConfigBlock(0, block);
  if (block[82] == 0) return true;
  int text = 112;
  if (byDirection) text = direction == 'B' ? 471 : direction == 'S' ? 472 : 480;
  const TDisplayLang& lang = GetDisplayLang();
  const int answer =
      ShowMessageBox(GetOwnerForm(), lang.SelfDefineText(47).c_str(), lang.SelfDefineText(text).c_str(), 1, 0, 0);
  return answer != 1 && answer != 4;
}

// Sends the requests without changing map_; the ladder's quantities change when OnOrder brings the
// updated records.
void TGridOrder::CancelIds(const std::vector<std::uint32_t>& ids) {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  for (std::uint32_t id : ids) {
    std::uint32_t request = 0;
    link->CancelOrder(id, &request);
  }
}

// ---- Messages ------------------------------------------------------------------------

void TGridOrder::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case korvane::kViewMsgUserText:
      SetAccountFromText(reinterpret_cast<const char*>(object));
      return;
    case korvane::kViewMsgCancelSide: {
      const char direction = char(object);
      // The side of the account and contract shown when asked: the host
      // may switch the ladder to another contract while the box is open.
      const AccountId account = Account();
      const std::string contract = Contract();
      const char hedge = Hedge();
      if (contract.empty() || !ConfirmCancel(direction, true)) return;
      std::vector<std::uint32_t> ids;
      {
        std::lock_guard<std::mutex> guard(mapLock_);
        ids = map_.OrdersOfSide(account, contract, hedge, direction);
      }
      CancelIds(ids);
      return;
    }
    case korvane::kViewMsgShowPositions:
      if (object != 0) TakeQuote(char(data), *reinterpret_cast<const korvane::TContractData*>(object));
      return;
    case korvane::kViewMsgRowHeightStep: {
      rowHeight_ = std::clamp(rowHeight_ + int(object), kMinRowHeight, kMaxRowHeight);
      float w = 0, h = 0;
      GetSize(w, h);
      rows_ = std::max(0, (int(h) - 2) / rowHeight_);
      if (grid_ != nullptr) {
        grid_->RowHeight = rowHeight_ - 1;
        grid_->SetRowCount(std::max(rows_, 2));
        grid_->RedrawLater();
      }
      return;
    }
    case korvane::kViewMsgCentring: {
      // Values outside the range go to its nearest end, so 7 selects mode 3 and -1 mode 0.
      const int mode = int(std::clamp<std::int64_t>(object, 0, 3));
      if (mode == 3) {
        // Sending mode 3 again takes a fresh snapshot, but modeBefore3_ keeps the mode that was
        // active before the first one.
        frozen_ = quote_;
        if (mode_ != 3) modeBefore3_ = mode_;
      }
      mode_ = mode;
      if (grid_ != nullptr) grid_->RedrawLater();
      return;
    }
    case kMsgRequery: {
      std::set<AccountId> ready;
      {
        std::lock_guard<std::mutex> guard(mapLock_);
        // Takes the whole set in one step under the lock. A login added afterwards stays in
        // requery_ for the message posted with it.
        ready.swap(requery_);
      }
      const AccountId account{LadderField(quote_.Key.UserNo, sizeof quote_.Key.UserNo),
                              LadderField(quote_.Key.Sign, sizeof quote_.Key.Sign)};
      // requery_ holds logins, not accounts, so the shown account is first mapped to its login.
      if (!account.first.empty() && ready.count(LoginOf(account)) != 0) QueryOrders();
      return;
    }
    default:
      TDataInfo::OnMessage(msg, data, object);
      return;
  }
}

// Looks for a user with this number whose login is ready, and makes it the filter. The filter
// stays unchanged when none is found.
void TGridOrder::SetAccountFromText(const char* accountNumber) {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || accountNumber == nullptr) return;
  const std::string wanted = LadderField(accountNumber, 21);
  const void* page[64];
  std::string user, sign;
  int n = link->GetUsers("", "", page, 64, true);
  while (n > 0) {
    for (int i = 0; i < n; ++i) {
      const auto* record = static_cast<const korvane::TUserRecord*>(page[i]);
      if (record == nullptr) continue;
      if (LadderField(record->User, sizeof record->User) == wanted && record->Login != nullptr &&
          record->Login->IsReady != 0) {
        korvane::TAccountFilterRecord filter{};
        filter.Kind = 1;
        std::memcpy(filter.User, record->User, sizeof filter.User);
        std::memcpy(filter.Sign, record->Sign, sizeof filter.Sign);
        SetFilter(&filter);
        return;
      }
    }
    // A full page of 64 may have more behind it, so its last record becomes the starting key of
    // the next call; a shorter page ends the search.
    const auto* last = static_cast<const korvane::TUserRecord*>(page[n - 1]);
    if (last == nullptr || n < 64) break;
    user = LadderField(last->User, sizeof last->User);
    sign = LadderField(last->Sign, sizeof last->Sign);
    n = link->GetUsers(user.c_str(), sign.c_str(), page, 64, true);
  }
}

// The keys are compared before quote_ is overwritten, and the queries run after it, because
// QueryOrders and LookUpContract read the contract from quote_. A quote for the same account and
// contract only refreshes prices and keeps the offset and selection.
void TGridOrder::TakeQuote(char openCover, const korvane::TContractData& quote) {
  const bool accountChanged = std::strncmp(quote.Key.UserNo, quote_.Key.UserNo, sizeof quote.Key.UserNo) != 0 ||
                              std::strncmp(quote.Key.Sign, quote_.Key.Sign, sizeof quote.Key.Sign) != 0;
  const bool contractChanged =
      std::strncmp(quote.Key.ContractNo, quote_.Key.ContractNo, sizeof quote.Key.ContractNo) != 0;
  quote_ = quote;
  openCover_ = openCover;
  if (accountChanged || contractChanged) {
    centre_ = 0;
    QueryOrders();
  }
  if (contractChanged) {
    LookUpContract();
    // Mode 3 would otherwise go on taking its reference from the previous contract's snapshot.
    frozen_ = quote_;
    // Another contract's prices: nothing chosen, nothing shown yet.
    selectedKey_.reset();
    shownPrices_.clear();
    if (grid_ != nullptr) {
      // Both are set to 0 together, so KeepSelection does not take the reset for a row chosen by
      // the user.
      grid_->CurrentRow = placedRow_ = 0;
      grid_->Selection.clear();
    }
  }
  if (grid_ != nullptr) grid_->RedrawLater();
}

void TGridOrder::QueryOrders() {
  korvane::IClientLink* link = TradeLink();
  const std::string user = LadderField(quote_.Key.UserNo, sizeof quote_.Key.UserNo);
  const std::string sign = LadderField(quote_.Key.Sign, sizeof quote_.Key.Sign);
  const std::string contract = Contract();
  if (link == nullptr || user.empty() || contract.empty()) return;
  std::uint32_t id = 0;
  if (link->QryOrder(user.c_str(), sign.c_str(), contract.c_str(), &id) != 0) {
    LogLine("ladder: the order query of %s %s failed", user.c_str(), contract.c_str());
    return;
  }
  std::lock_guard<std::mutex> guard(mapLock_);
  // OnOrder compares incoming records with this id, so a newer query makes it ignore what is left
  // of an older one's answer.
  queryId_ = id;
}

std::uint32_t TGridOrder::OrderQueryId() {
  std::lock_guard<std::mutex> guard(mapLock_);
  return std::uint32_t(queryId_);
}

void TGridOrder::LookUpContract() {
  // Resets everything first: if the contract is not found, step_ stays 0 and the price rows are
  // drawn without text. Spread definitions are tried before ordinary contracts.
  step_ = 0;
  precision_ = 0;
  denominator_ = 1;
  spread_ = false;
  korvane::IClientLink* link = TradeLink();
  const std::string contract = Contract();
  if (link == nullptr || contract.empty()) return;
  korvane::TSpreadDefEntry def{};
  if (link->GetSpreadDefs(contract.c_str(), &def, 1, false, 'N') > 0) {
    spread_ = true;
    step_ = def.PriceTick;
    precision_ = def.Precision;
    denominator_ = def.PriceDenominator;
    return;
  }
  const korvane::TContractEntry* entry = nullptr;
  if (link->GetContracts("", contract.c_str(), &entry, 1, false) > 0 && entry != nullptr &&
      entry->Commodity != nullptr) {
    step_ = entry->Commodity->Core.TickSize;
    precision_ = entry->Commodity->Core.Precision;
    denominator_ = entry->Commodity->Core.Denominator;
  }
}

// Falls back to the account itself when ClientLink has no record of it or the record has no login.
AccountId TGridOrder::LoginOf(const AccountId& account) const {
  korvane::IClientLink* link = TradeLink();
  const void* found = nullptr;
  if (link == nullptr || link->GetUsers(account.first.c_str(), account.second.c_str(), &found, 1, false) <= 0 ||
      found == nullptr)
    return account;
  const auto* record = static_cast<const korvane::TUserRecord*>(found);
  if (record->Login == nullptr) return account;
  return {LadderField(record->Login->UserNo, sizeof record->Login->UserNo),
          LadderField(record->Login->Sign, sizeof record->Login->Sign)};
}

// ---- ClientLink (reader thread) ----------------------------------------------------------

void TGridOrder::OnLogin(const korvane::TLoginInfo* login) {
  if (login == nullptr) return;
  const AccountId key{LadderField(login->UserNo, sizeof login->UserNo), LadderField(login->Sign, sizeof login->Sign)};
  if (login->LoginState == kLadderLoginDropped) {
    {
      std::lock_guard<std::mutex> guard(mapLock_);
      map_.RemoveLogin(key);
    }
    if (grid_ != nullptr) grid_->RedrawLater();
  } else if (login->LoginState == kLadderLoginReady) {
    {
      std::lock_guard<std::mutex> guard(mapLock_);
      // The login is stored before the message is posted, so the handler finds it in the set. The
      // query itself is left to the kMsgRequery handler.
      requery_.insert(key);
    }
    GetDataView().PostUserMsg(kMsgRequery, kLadderRequeryKind, 0);
  }
}

void TGridOrder::OnOrder(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) {
  const auto* rows = static_cast<const korvane::TOrderData*>(records);
  // Each account's login, asked of ClientLink before our lock is taken.
  std::map<AccountId, AccountId> logins;
  for (std::uint16_t i = 0; rows != nullptr && i < count; ++i) {
    const AccountId account{LadderField(rows[i].Insert.UserNo, sizeof rows[i].Insert.UserNo),
                            LadderField(rows[i].Insert.Sign, sizeof rows[i].Insert.Sign)};
    // Each account is looked up once per batch, however many of its orders the batch holds.
    if (logins.count(account) == 0) logins[account] = LoginOf(account);
  }
  bool redraw;
  {
    std::lock_guard<std::mutex> guard(mapLock_);
    // Sequence 0 is accepted whatever query is running; other records count only if they answer
    // the current query.
    if (sequence == 0 || std::int64_t(sequence) == queryId_) {
      for (std::uint16_t i = 0; rows != nullptr && i < count; ++i) {
        const AccountId account{LadderField(rows[i].Insert.UserNo, sizeof rows[i].Insert.UserNo),
                                LadderField(rows[i].Insert.Sign, sizeof rows[i].Insert.Sign)};
        map_.Update(account, logins[account], rows[i]);
      }
    }
    // Parts of the current query's answer do not redraw until the last one: an answer in three
    // parts causes one redraw. Records under another sequence ask for one at once.
    redraw = last || std::int64_t(sequence) != queryId_;
  }
  if (redraw && grid_ != nullptr) grid_->RedrawLater();
}

}  // namespace tradeviews
