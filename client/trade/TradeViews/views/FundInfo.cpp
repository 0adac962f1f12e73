/*
 * Paints fund rows into a grid in one of two layouts picked by multi_: a label/value card for one
 * account and currency, or a table with a line per fund row. SetFilter and SendAccountFilter send
 * table queries, the rows arrive in the page_ that the base class holds, and FillRows draws from
 * that page without querying the table again. A layout change has to load the columns first, then
 * lay out the header or card, then fill in values, because laying out blanks the cells. In the
 * card, a click on the currency cell opens a pop-up list, and the choice made there sends a new
 * query.
 */
#include "FundInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "DataView.h"
#include "DisplayLang.h"
#include "Format.h"
#include "FundSummary.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "Lists.h"
#include "Painter.h"
#include "UserFilter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeTabApi.h"
#include "korvane/vorn/VCMenu.h"

namespace tradeviews {

namespace {

// These markers share a field with real byte offsets and stay distinct from them because an offset
// into a record is never negative.
constexpr int kTextAt303 = -1, kCurrencyAt42 = -2, kNoValue = -3;

// The card's 28 values in reading order: an amount's offset, or one of the
// two texts, or nothing; `percent` for the two ratios.
struct CardValue {
  // Byte position in the packed fund record; the amounts are not aligned there, so they are read
  // through FundAmount and not through a double pointer.
  int offset;
  bool percent;
};
// The index k also fixes the place on the card: row k / 3, column 2 * (k % 3) + 1, with label text
// 141 + k to its left. Entry 7 (offset 167) lands in row 2, column 3, beside label 148. Moving an
// entry therefore puts its value next to another label.
constexpr CardValue kCardValues[TFundInfo::kTableColumns] = {
    {kTextAt303, false}, {kCurrencyAt42, false}, {103, false}, {111, false}, {452, false}, {239, false},
    {231, false},        {167, false},           {175, false}, {183, false}, {95, false},  {kNoValue, false},
    {79, false},         {71, false},            {223, false}, {287, false}, {295, true},  {271, true},
    {151, false},        {87, false},            {119, false}, {191, false}, {199, false}, {356, false},
    {436, false},        {428, false},           {127, false}, {444, false},
};

// The table's columns by id: an amount's offset (0 and 1 texts, 20 and 21
// sums, 22 the account's name).
constexpr CardValue kColumnValues[TFundInfo::kTableColumns] = {
    {0, false},   {42, false},  {151, false}, {135, false}, {143, false}, {175, false}, {95, false},
    {87, false},  {167, false}, {159, false}, {103, false}, {119, false}, {111, false}, {127, false},
    {287, false}, {239, false}, {231, false}, {263, false}, {271, true},  {295, true},  {0, false},
    {0, false},   {0, false},   {71, false},  {79, false},  {436, false}, {428, false}, {444, false},
};

// The length is capped at the field's size, so a text that fills its field without a terminator
// does not run on into the next field. The bytes are GBK (code page 936).
std::wstring GbkField(const std::uint8_t* record, int offset, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(record + offset);
  const std::string gbk(text, strnlen(text, size));
  wchar_t wide[260] = {};
  MbToWide(gbk.c_str(), wide, 260, 936);
  wide[259] = L'\0';
  return wide;
}

// Cuts the text at 259 characters to leave room for the terminator.
void PutFundText(TGridCellData& cell, const std::wstring& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 259);
  std::wmemcpy(cell.text, text.data(), n);
  cell.text[n] = L'\0';
}

}  // namespace

// Routes the menu's commands to the view, and the currency list's loss of
// focus.
class TFundInfo::Sink : public VCCallback {
 public:
  // Keeps a plain pointer to the view that owns this object, so every callback registered with it
  // has to be dropped before the view goes.
  explicit Sink(TFundInfo* view) : view_(view) {}
  void OnCommand(void*, unsigned int id) { view_->RunCommand(id); }
  void OnListKillFocus(void*) {
    if (view_->currencyForm_ != nullptr) view_->currencyForm_->Hide();
  }

 private:
  TFundInfo* view_;
};

// The settings block starts zeroed, so without a client link byte 74 reads 0 and the view comes up
// as a card. multi_ has to be set before LoadColumns and RefreshHeader, which both branch on it.
TFundInfo::TFundInfo(std::uint8_t keepLight) : TDataInfo(keepLight) {
  SetViewType(11);
  std::uint8_t block[92] = {};
  if (korvane::IClientLink* link = TradeLink()) link->GetConfigBlock(0, block);
  multi_ = block[74] != 0;
  sink_ = std::make_unique<Sink>(this);
  menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  menu_->SetOnCommand(sink_.get(), static_cast<VCOnMenuCommand>(&Sink::OnCommand));
  ApplyMenuSkin(menu_.get());
  LoadColumns();
  RefreshHeader();
  ApplyColumnWidths();
}

// The list's callbacks are cleared before the form closes, so that losing focus or a selection
// during the close cannot call back into a view being destroyed. Removing the view from the data
// view comes last, and only if that object still exists.
TFundInfo::~TFundInfo() {
  if (menu_ != nullptr) menu_->Hide();
  if (currencyForm_ != nullptr) {
    currencyList_->OnSelect = nullptr;
    currencyList_->SetOnKillFocus(nullptr, nullptr);
    currencyForm_->Close();  // frees the list with it
  }
  if (DataViewExists()) GetDataView().RemoveView(this);
}

// ---- Layout and columns ----------------------------------------------------------------

void TFundInfo::LoadColumns() {
  // Each layout has its own section name, so the card's six column widths and the table's 28
  // columns are kept apart. The base class's InitView is named explicitly: this class's override
  // calls LoadColumns, and a plain call would recurse without end.
  if (multi_) TDataInfo::InitView(L"MultiFundInfo", kTableColumns);
  else TDataInfo::InitView(L"FundInfo", kCardColumns);
  TDataInfo::LoadColumns();
}

// Both arguments are ignored, since the section and the column count follow from multi_.
void TFundInfo::InitView(const wchar_t*, int) {
  LoadColumns();
  RefreshHeader();
  ApplyColumnWidths();
}

// The card is always treated as starting at row 0, so refilling it covers all its rows whatever
// the grid's scroll position.
int TFundInfo::GetTopRow() { return multi_ ? TDataInfo::GetTopRow() : 0; }

// For the table this leaves just the header row; FillAccountRows sets the full row count later.
// For the card it writes the labels and blanks the values, so a FillRows has to follow before
// amounts show.
void TFundInfo::RefreshHeader() {
  if (grid_ == nullptr) return;
  if (!multi_) {
    LayoutCard(0);
    return;
  }
  grid_->ColCount = kTableColumns;
  grid_->FixedRows = 1;
  grid_->FixedCols = 1;
  grid_->SetRowCount(1);
  for (int c = 0; c < kTableColumns; ++c) {
    TGridHeaderData cell;
    BlankCell(cell, 0, c);
    GetHeaderCell(cell);
    cell.flags |= kCellIndent;
    cell.indent = 10;
    grid_->SetCell(cell);
    if (cell.sortMark == 2 || cell.sortMark == 3) grid_->SortColumn = c;
  }
}

// Writes labels into the even columns and empties the odd ones, which FillCard then fills. Rows
// above fromRow keep their cells.
void TFundInfo::LayoutCard(int fromRow) {
  if (grid_ == nullptr) return;
  grid_->ColCount = kCardColumns;
  grid_->FixedRows = 0;
  grid_->FixedCols = 0;
  grid_->SetRowCount(kCardRows);
  grid_->ResetHorzScroll();
  const TDisplayLang& lang = GetDisplayLang();
  for (int r = std::max(fromRow, 0); r < kCardRows; ++r) {
    for (int c = 0; c < kCardColumns; ++c) {
      TGridHeaderData header;
      BlankCell(header, r, c);
      GetHeaderCell(header);
      // Starting from the header record carries over what GetHeaderCell set for this column, such
      // as the font; the fields a card cell needs different are overwritten below.
      TGridCellData cell = header;
      cell.kind = kCellText;
      cell.row = r;
      cell.column = c;
      cell.flags |= kCellIndent;
      cell.alignment = 0;
      cell.indent = 10;
      cell.text[0] = L'\0';
      // 28 pairs at three to a row fill nine rows and leave one pair for the tenth, so the last
      // row's columns 2 to 5 stay blank.
      const bool lastRowRest = r == kCardRows - 1 && c >= 2;
      if (c % 2 == 0 && !lastRowRest) {
        if (style_ != nullptr) {
          cell.textColour = RgbaColour(style_->text[1]);
          cell.backColour = RgbaColour(style_->back[1]);
        }
        // The label number runs in step with kCardValues: row 2, column 4 gives 141 + 2 + 6 = 149,
        // the label of value 8.
        PutFundText(cell, lang.Text(141 + c / 2 + 3 * r));
      }
      grid_->SetCell(cell);
    }
  }
}

// Each text starts as "--", so a missing record and the entry marked kNoValue both come out as
// dashes without further handling. The result has 28 entries in either case, which lets FillCard
// index it freely.
std::vector<std::wstring> TFundInfo::CardTexts(const std::uint8_t* record) {
  std::vector<std::wstring> texts(kTableColumns, L"--");
  if (record == nullptr) return texts;
  for (int k = 0; k < kTableColumns; ++k) {
    const CardValue& v = kCardValues[k];
    if (v.offset == kNoValue) continue;
    if (v.offset == kTextAt303) {
      texts[std::size_t(k)] = GbkField(record, 303, 21);
    } else if (v.offset == kCurrencyAt42) {
      texts[std::size_t(k)] = GbkField(record, 42, 21);
    } else if (v.percent) {
      // Ratios are stored as fractions and multiplied by 100 for display: 0.25 becomes "25.00%".
      texts[std::size_t(k)] = AmountText(FundAmount(record, v.offset), true);
    } else {
      wchar_t text[260] = {};
      FormatAmount(FundAmount(record, v.offset), text);
      texts[std::size_t(k)] = text;
    }
  }
  return texts;
}

// With no usable fund row the card still gets painted, with dashes, so values of an earlier
// account do not linger.
void TFundInfo::FillCard(int fromRow) {
  if (grid_ == nullptr) return;
  const std::vector<std::wstring> texts = CardTexts(CurrentFund());
  for (int k = 0; k < kTableColumns; ++k) {
    const int r = k / 3, c = 2 * (k % 3) + 1;
    if (r < fromRow) continue;
    TGridHeaderData header;
    BlankCell(header, r, c);
    GetHeaderCell(header);
    TGridCellData cell;
    BlankCell(cell, r, c);
    // Value 1, the currency, sits at row 0, column 3. OnNotify and ShowCurrencyList use the same
    // cell position, so all three have to change together.
    cell.kind = r == 0 && c == 3 ? kCellDropDown : kCellText;
    cell.flags = header.flags | kCellIndent;
    cell.alignment = 0;
    cell.indent = 10;
    if (style_ != nullptr) {
      cell.textColour = RgbaColour(style_->text[2]);
      cell.backColour = RgbaColour(style_->back[2]);
    }
    if (r % 2 == 1) cell.backColour.a = 0.5f;
    PutFundText(cell, texts[std::size_t(k)]);
    grid_->SetCell(cell);
  }
}

// Expects a grid; FillRows checks for it. The row count follows the whole table, plus one for the
// header, even when the loaded page cannot be drawn.
void TFundInfo::FillAccountRows() {
  grid_->SetRowCount(page_.total + 1);
  // A page loaded for another scroll position is not drawn, as its records would belong to rows
  // other than those on screen.
  if (page_.first != TDataInfo::GetTopRow()) return;
  TGridRange range;
  grid_->GetVisibleRange(range, false);
  for (std::uint32_t i = 0; i < page_.count && i < page_.records.size(); ++i) {
    // Page records count from 0 and grid row 0 is the header: with first = 40, record 3 goes to
    // row 44.
    const int row = page_.first + int(i) + 1;
    if (row < range.first || row > range.last) continue;
    const std::uint8_t* record = page_.records[i].data();
    // A record shorter than the structure is skipped, because the field reads below use fixed
    // offsets and the text reads do not check the length.
    if (page_.records[i].size() < sizeof(korvane::TMoneyData)) continue;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      TGridCellData cell;
      BlankCell(cell, row, int(c));
      cell.flags = 465;
      cell.alignment = columns_[c].alignment;
      cell.indent = 10;
      if (style_ != nullptr) {
        cell.textColour = RgbaColour(style_->text[2]);
        cell.backColour = RgbaColour(style_->back[2]);
      }
      if (row % 2 == 1) cell.backColour.a = 0.5f;
      // The cell's place comes from the position c and its content from the column's id, so the
      // column order can differ from the id order.
      GetCellData(record, columns_[c].id, cell);
      grid_->SetCell(cell);
    }
  }
}

// topRow matters only to the card; the table takes its range from the grid and the page. Updating
// is held during the fill, and one redraw is requested at the end.
void TFundInfo::FillRows(int topRow) {
  if (grid_ == nullptr) return;
  grid_->Updating = true;
  if (multi_) FillAccountRows();
  else FillCard(std::max(topRow, 0));
  grid_->Updating = false;
  grid_->RedrawLater();
}

// Leaves the cell's text untouched for a null record, an unknown id or an account that is not
// found, so callers pass in a blanked cell.
void TFundInfo::GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) {
  if (record == nullptr || columnId < 0 || columnId >= kTableColumns) return;
  switch (columnId) {
    case 0: PutFundText(cell, GbkField(record, 0, 21)); return;
    case 1: PutFundText(cell, GbkField(record, 42, 21)); return;
    case 20: PutFundText(cell, AmountText(FundAmount(record, 127) + FundAmount(record, 111), false)); return;
    case 21: PutFundText(cell, AmountText(FundAmount(record, 167) - FundAmount(record, 151), false)); return;
    case 22: {
      korvane::IClientLink* link = TradeLink();
      if (link == nullptr) return;
      char user[22] = {}, sign[22] = {};
      // Both keys are 21-byte fields copied into zeroed 22-byte buffers, so they end in a
      // terminator even when a field is full.
      std::memcpy(user, record, 21);
      std::memcpy(sign, record + 21, 21);
      const void* found = nullptr;
      if (link->GetUsers(user, sign, &found, 1, false) != 1 || found == nullptr) return;
      const auto* u = static_cast<const korvane::TUserRecord*>(found);
      std::wstring name;
      // The name in the user record is UTF-8, unlike the GBK texts of the fund row, and so takes a
      // different conversion.
      if (Utf8ToWstring(std::string(u->Name, strnlen(u->Name, sizeof u->Name)).c_str(), name)) PutFundText(cell, name);
      return;
    }
    default: {
      // Only ids 2 to 19 and 23 to 27 get here; the table's entries for the others are
      // placeholders that are never read.
      const CardValue& v = kColumnValues[columnId];
      PutFundText(cell, AmountText(FundAmount(record, v.offset), v.percent));
    }
  }
}

// The card measures the texts already in its cells, so it has to be filled first. The new widths
// are applied and saved at once.
void TFundInfo::AutoSizeColumns() {
  if (multi_) {
    TDataInfo::AutoSizeColumns();
    return;
  }
  if (grid_ == nullptr) return;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    int widest = -1;
    for (int r = 0; r < kCardRows; ++r) {
      const TGridCellData* cell = grid_->FindCell({r, int(c)});
      if (cell == nullptr || cell->text[0] == L'\0' || cell->font == nullptr) continue;
      // The measured width is cut to whole pixels before the margin is added: 82.7 gives 97.
      widest = std::max(widest, int(korvane::kit::MeasureText(cell->text, cell->font).width) + 15);
    }
    // A column with no measurable text leaves widest at -1 and keeps its present width.
    if (widest >= 0) columns_[c].width = widest;
  }
  ApplyColumnWidths();
  SaveColumns();
  grid_->RedrawLater();
}

// ---- Rows, filter and skin -----------------------------------------------------------

const std::uint8_t* TFundInfo::CurrentFund() const {
  // A page that starts further down does not hold row 0, so it counts as having no current fund.
  if (page_.total <= 0 || page_.first != 0 || page_.count == 0 || page_.records.empty()) return nullptr;
  if (page_.records[0].size() < sizeof(korvane::TMoneyData)) return nullptr;
  return page_.records[0].data();
}

// Redraws from the loaded page only; the query for another account is SetFilter's task.
void TFundInfo::ApplyFilter() { FillRows(GetTopRow()); }

void TFundInfo::UpdateRows(const void*) { ApplyFilter(); }

void TFundInfo::ApplySkin() {
  TDataInfo::ApplySkin();
  ApplyMenuSkin(menu_.get());
  // The list does not exist until the currency cell is first clicked, and it takes the current
  // colours when it is made.
  if (currencyList_ == nullptr) return;
  ApplyTvListColours(currencyList_, keepLight_ != 0);
  // Index 9 needs at least ten colours in the table; with fewer, a zeroed colour is used instead.
  currencyList_->SetBackColor(GetColorTable().Size() > 9 ? ThemeColour(9, keepLight_ != 0) : D3DCOLORVALUE{},
                              VC_STATUS_ALL);
}

std::vector<std::string> TFundInfo::AccountCurrencies(const std::string& sign) {
  std::vector<std::string> out;
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return out;
  const int count = link->GetTradeCurrencyCount(sign.c_str());
  if (count <= 0) return out;
  // Names come back in fixed slots of 21 bytes, so the third one starts at byte 42.
  std::vector<char> names(std::size_t(count) * 21, '\0');
  const int given = link->GetTradeCurrencies(sign.c_str(), "", names.data(), count, true);
  // The second call's count is held between 0 and the buffer's number of slots, so a negative or
  // larger answer cannot lead to reads outside it.
  for (int i = 0; i < std::clamp(given, 0, count); ++i) {
    const char* name = names.data() + std::size_t(i) * 21;
    out.emplace_back(name, strnlen(name, 21));
  }
  return out;
}

// The order of preference outranks the order of the list: USD, RMB, CNY gives CNY. The comparison
// is exact, case included.
std::string TFundInfo::PickDefaultCurrency(const std::vector<std::string>& currencies) {
  for (const char* wanted : {"Base", "CNY", "RMB"})
    for (const std::string& c : currencies)
      if (c == wanted) return c;
  return currencies.empty() ? std::string() : currencies.front();
}

// Sends nothing unless an account is set and FilterAccount can split it into user and sign. Values
// go out between carets, such as "^CNY^".
void TFundInfo::SendAccountFilter(const std::string& currency) {
  std::string user, sign;
  if (!hasAccount_ || !FilterAccount(account_, user, sign)) return;
  korvane::TTableConfigItem items[2]{};
  items[0].ItemType = 2;
  std::snprintf(items[0].Value, sizeof items[0].Value, "^%s^", user.c_str());
  items[1].ItemType = 12;
  // No currency, or one that does not fit, goes empty: the account alone
  // filters ("^^" would match no row).
  if (!currency.empty() && currency.size() + 2 < sizeof items[1].Value)
    std::snprintf(items[1].Value, sizeof items[1].Value, "^%s^", currency.c_str());
  GetDataView().QueryTable(TableName(), items, 2);
}

// The account is remembered in the table layout too, where it filters nothing, so that a later
// switch to the card can query for it.
void TFundInfo::SetFilter(const korvane::TAccountFilterRecord* record) {
  hasAccount_ = record != nullptr;
  account_ = record != nullptr ? *record : korvane::TAccountFilterRecord{};
  if (multi_) {
    // One blank entry asks for the table without a filter.
    const korvane::TTableConfigItem none{};
    GetDataView().QueryTable(TableName(), &none, 1);
    return;
  }
  if (!hasAccount_) return;
  std::string user, sign;
  if (!FilterAccount(account_, user, sign)) return;
  SendAccountFilter(PickDefaultCurrency(AccountCurrencies(sign)));
}

// ---- Currency list -------------------------------------------------------------------

void TFundInfo::ShowCurrencyList() {
  std::string user, sign;
  if (!hasAccount_ || !FilterAccount(account_, user, sign) || grid_ == nullptr) return;
  const bool light = keepLight_ != 0;
  // The form and list are built once and then only hidden and shown again; the destructor closes
  // them.
  if (currencyForm_ == nullptr) {
    currencyForm_ = new VLForm(GetOwnerForm());
    currencyForm_->SetSize(130, 80);
    currencyList_ = NewTvListCtrl(light);
    currencyList_->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
    currencyList_->SetBackColor(ThemeColour(9, light), VC_STATUS_ALL);
    currencyList_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
    currencyList_->SetPos(0, 0);
    currencyList_->SetSize(130, 80);
    currencyList_->SelectOwner = this;
    currencyList_->OnSelect = &TFundInfo::OnCurrencyChosen;
    currencyList_->SetOnKillFocus(sink_.get(), static_cast<VCOnNotify>(&Sink::OnListKillFocus));
    currencyForm_->AddInline(currencyList_);
  }
  // Refilled on each opening, because the account may have changed since the last one.
  currencyList_->ClearStrings();
  for (const std::string& currency : AccountCurrencies(sign)) {
    wchar_t wide[64] = {};
    MbToWide(currency.c_str(), wide, 64, 936);
    currencyList_->AddText(wide);
  }
  // Under the currency cell, in screen units.
  const D2D_RECT_F cell = grid_->GetCellFormRect({0, 3});
  float gx = 0, gy = 0, vx = 0, vy = 0;
  grid_->GetPos(gx, gy);
  GetFormPos(vx, vy);
  int fx = 0, fy = 0;
  if (VLForm* form = GetOwnerForm()) form->GetPos(fx, fy);
  // The offsets are added as floats and cut once: 10.6 + 0.6 + 5.0 gives 16, where cutting each
  // first would give 15.
  currencyForm_->SetPos(fx + int(vx + gx + cell.left), fy + int(vy + gy + cell.bottom));
  currencyForm_->ShowTop(1, GetOwnerForm());
  // The list needs the focus for its loss to be noticed, which is what hides the pop-up when the
  // user clicks elsewhere.
  currencyList_->SetFocus();
}

void TFundInfo::OnCurrencyChosen(void* owner, korvane::kit::TListCtrl*, int row) {
  if (owner != nullptr) static_cast<TFundInfo*>(owner)->ChooseCurrency(row);
}

// The row is checked against the list's current strings. A name that cannot be converted to GBK
// becomes empty, which filters by the account alone.
void TFundInfo::ChooseCurrency(int row) {
  if (currencyList_ == nullptr || row < 0 || std::size_t(row) >= currencyList_->Strings.size()) return;
  char gbk[102] = {};
  const std::wstring& text = currencyList_->Strings[std::size_t(row)];
  if (!text.empty() && WideToGbk(text.c_str(), gbk, 101) == 0) gbk[0] = '\0';
  SendAccountFilter(gbk);
  if (currencyForm_ != nullptr) currencyForm_->Hide();
}

// ---- Events and the menu --------------------------------------------------------------

void TFundInfo::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  if (!multi_ && type == kGridClick) {
    // The cell is packed into one value, row in the low 32 bits and column in the high 32:
    // 0x300000000 is row 0, column 3.
    const TCellKey key{std::int32_t(std::uint32_t(std::uint64_t(a))), std::int32_t(std::uint64_t(a) >> 32)};
    if (key.row == 0 && key.col == 3) ShowCurrencyList();
    return;
  }
  if (!multi_ && type == kGridScrolled) {
    // Laying out the card blanks its values, so the fill has to come straight after it.
    LayoutCard(GetTopRow());
    FillCard(GetTopRow());
    return;
  }
  TDataInfo::OnNotify(type, a, b, c);
}

// Rebuilt on every opening, since the labels follow the display language and the column setup
// entry belongs to the table only. The ids 4, 5 and 6 are the ones RunCommand handles.
void TFundInfo::OnContextMenu(std::int64_t, int x, int y) {
  if (menu_ == nullptr) return;
  const TDisplayLang& lang = GetDisplayLang();
  menu_->Clear();
  if (multi_) menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 4).c_str(), 4);
  menu_->InsertMenu(-1, lang.SelfDefineText(51).c_str(), 5);
  menu_->InsertMenu(-1, lang.GetText(L"HoldMenu", 5).c_str(), 6);
  // Looked up by id because the export entry's position is 2 in the table layout but 1 in the
  // card.
  const int exportAt = menu_->GetMenuInd(6u);
  if (exportAt >= 0) menu_->SetEnabled(exportAt, page_.total > 0 ? 1 : 0);
  float vx = 0, vy = 0, gx = 0, gy = 0;
  GetFormPos(vx, vy);
  if (grid_ != nullptr) grid_->GetPos(gx, gy);
  int fx = 0, fy = 0;
  if (VLForm* form = GetOwnerForm()) form->GetPos(fx, fy);
  menu_->Show(fx + int(vx + gx) + x, fy + int(vy + gy) + y);
}

void TFundInfo::RunCommand(unsigned int id) {
  switch (id) {
    case 4: ShowColumnSetup(); return;
    case 5: AutoSizeColumns(); return;
    case 6: Export(); return;
    default: return;
  }
}

// The link is given the table's name and a GBK path, so what is exported does not come from the
// grid's cells.
void TFundInfo::Export() {
  std::wstring path;
  if (!ChooseSaveFile(GetOwnerForm(), title_.c_str(), path, L".csv") || path.empty()) return;
  char gbk[2048] = {};
  if (WideToGbk(path.c_str(), gbk, sizeof gbk) == 0) {
    LogLine("funds not exported: the chosen path does not fit 2048 bytes");
    return;
  }
  if (korvane::IClientLink* link = TradeLink()) link->ExportTable(TableName(), gbk, 0);
}

void TFundInfo::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  if (msg != korvane::kViewMsgMultiAccount) {
    TDataInfo::OnMessage(msg, data, object);
    return;
  }
  const bool multi = object != 0;
  // multi_ changes before LoadColumns, which picks its section by it. The old cells are cleared
  // because both layouts use the same row and column keys, and leftovers would show through.
  if (multi != multi_) {
    multi_ = multi;
    LoadColumns();
    if (grid_ != nullptr) grid_->Cells.clear();
  }
  RefreshHeader();
  ApplyColumnWidths();
  FillRows(0);
  // The query comes last and runs even if the layout did not change: the card asks for its account
  // again, the table for all rows.
  SetFilter(hasAccount_ ? &account_ : nullptr);
}

}  // namespace tradeviews
