/*
 * Lists spread orders from the server and lets the user cancel, change or inspect them. Rows
 * arrive as raw TExt1Data records, and CellText turns each column into text, joining the values of
 * up to four legs with slashes. A click on the price column opens one of two editors over the
 * cell; committing it cancels the old order and then sends a copy with the new price. The
 * selection is kept by order key and not by row number, so menu commands still find their order
 * after the table has moved. The sink, the editors and the detail panel all point back to the view
 * or live inside it, which fixes the order of set-up and tear-down.
 */
#include "SpdOrderInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "FastModify.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "ModifyDialogs.h"
#include "PageFill.h"
#include "Painter.h"
#include "SpinEdits.h"
#include "UserFilter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/vorn/VCMenu.h"

namespace tradeviews {

namespace {

using korvane::TExt1Data;

constexpr std::size_t kSpdRowSize = sizeof(TExt1Data);
constexpr std::size_t kSpdFilterPiece = 100;
constexpr int kSpdLegs = 4;

// The server's sort fields of the three sortable columns.
int SpdSortFieldOf(int columnId) {
  switch (columnId) {
    case 0: return 32;
    case 2: return 9;
    case 6: return 31;
    default: return -1;
  }
}

// The order states the header's filter list offers.
constexpr char kSpdFilterStates[] = "12ABGH";

// Takes the field by value, so later code works on an aligned copy and never binds a reference to
// a member of a packed record.
template <class T>
T SpdCopied(T packed) {
  return packed;
}

// Reads the i-th of four 32-bit numbers in the machine's byte order; i must be 0 to 3. The copy
// avoids an unaligned read.
std::uint32_t SpdU32At(const std::uint8_t (&block)[16], int i) {
  std::uint32_t v = 0;
  std::memcpy(&v, block + 4 * i, 4);
  return v;
}

// Takes the text before the first bar or space: "XX|F|AB" gives "XX". Without either, the whole
// text is returned.
std::string SpdExchangeOf(const std::string& contract) { return contract.substr(0, contract.find_first_of("| ")); }

// The spread definition's price terms: precision and denominator (2 and 1
// without one).
void SpdSpreadTerms(const std::string& contract, int& precision, int& denominator) {
  precision = 2;
  denominator = 1;
  korvane::IClientLink* link = TradeLink();
  korvane::TSpreadDefEntry def{};
  // With no link or no definition found, the defaults set above stand, so callers need no error
  // check.
  if (link == nullptr || link->GetSpreadDefs(contract.c_str(), &def, 1, false, 'N') <= 0) return;
  precision = def.Precision;
  const std::uint16_t d = def.PriceDenominator;
  // A denominator of 0 is treated as 1, which callers take as a decimal price; it also keeps 0 out
  // of the fraction formatting.
  denominator = d == 0 ? 1 : d;
}

std::wstring SpdFractionText(double value, int precision, int denominator) {
  korvane::IClientLink* link = TradeLink();
  // If there is no link or the formatting fails, the value is shown as a decimal with the same
  // precision. The length is bounded by the buffer, so a text without a terminator is not read
  // past its end.
  char text[128] = {};
  if (link == nullptr ||
      link->FormatPrice(value, std::uint8_t(std::clamp(precision, 0, 255)), std::uint16_t(denominator), text, true,
                        false) < 0)
    return FixedWide(value, precision);
  return platform::ToWide(std::string(text, strnlen(text, sizeof text)), platform::kCodePageGbk);
}

// Puts a slash between legs and none at the ends: three legs give "1/2/1", and no legs give an
// empty text.
std::wstring SpdJoined(int legs, const std::function<std::wstring(int)>& textOf) {
  std::wstring out;
  for (int i = 0; i < legs; ++i) {
    if (i > 0) out += L'/';
    out += textOf(i);
  }
  return out;
}

// Splits a number written as hhmmss: 93005 becomes 09:30:05. The remainders hold each part to two
// digits, so any input fits the buffer.
std::wstring SpdTimeText(std::uint32_t hhmmss) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%02u:%02u:%02u", (hhmmss / 10000) % 100, (hhmmss / 100) % 100, hhmmss % 100);
  return text;
}

TFilterRow SpdStateRow(const std::wstring& text, char state) {
  TFilterRow row{};
  WideToGbk(text.c_str(), row.name, sizeof row.name);
  // A long state name can fill the field, so the last byte is forced to zero.
  row.name[sizeof row.name - 1] = '\0';
  // The zeroed row supplies the terminator, which makes the value a one-character string.
  row.value[0] = state;
  return row;
}

}  // namespace

class TSpdOrderInfo::Sink : public VCCallback {
 public:
  explicit Sink(TSpdOrderInfo* view) : view_(view) {}
  void OnCommand(void*, unsigned int id) { view_->RunCommand(id); }
  void OnEditorLeft(void*) { view_->CommitPriceEdit(); }
  // A mouse release inside the editor also ends the pending state, as BeginPriceEdit does once the
  // editor is open.
  void OnEditorMouseUp(void*, unsigned short, int, int) { view_->editPending_ = false; }
  static void OnFractionLeft(void* owner, korvane::kit::TFractEdit*) {
    static_cast<TSpdOrderInfo*>(owner)->CommitPriceEdit();
  }
  static void OnSpin(void* owner, korvane::kit::TNumberEdit*, unsigned short, short delta) {
    static_cast<TSpdOrderInfo*>(owner)->StepPrice(delta);
  }

 private:
  TSpdOrderInfo* view_;
};

TSpdOrderInfo::TSpdOrderInfo(std::uint8_t keepLight) : TDataInfo(keepLight) {
  SetViewType(18);
  // The sink has to exist before InitView, which hands it to the price editor.
  sink_ = std::make_unique<Sink>(this);
  InitView(L"TSpdOrderInfo", kColumns);
  key_.SortColumn = 3;
  const TDisplayLang& lang = GetDisplayLang();
  menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  // The ids here are the cases of RunCommand, and EnableMenuItems looks up 40 and 34 by them.
  menu_->InsertMenu(-1, lang.SelfDefineText(233).c_str(), 40);
  menu_->InsertMenu(-1, lang.GetText(L"ConditionMenu", 3).c_str(), 34);
  menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 4).c_str(), 4);
  menu_->InsertMenu(-1, lang.SelfDefineText(51).c_str(), 5);
  menu_->InsertMenu(-1, lang.GetText(L"HoldMenu", 5).c_str(), 6);
  menu_->SetOnCommand(sink_.get(), static_cast<VCOnMenuCommand>(&Sink::OnCommand));
  ApplyMenuSkin(menu_.get());
  // InitView has already given the header the address of the still empty list; this fills the list
  // and refreshes the header.
  BuildStateRows();
}

TSpdOrderInfo::~TSpdOrderInfo() {
  // The panel and its frame go first: nothing of theirs outlives the view.
  detail_.reset();
  // Unregistered before the members go, so no update arrives at a half-destroyed view.
  GetDataView().RemoveView(this);
  ReleaseFilterRows(&states_);
  if (menu_ != nullptr) menu_->Hide();
}

// Makes the editors and the detail panel as well as the columns. The earlier editors are not
// looked at, so it should run once per view.
void TSpdOrderInfo::InitView(const wchar_t* section, int columnCount) {
  TDataInfo::InitView(section, columnCount);
  if (grid_ != nullptr) grid_->FixedCols = 1;
  auto* sink = static_cast<VCCallback*>(sink_.get());
  priceEdit_ = NewTvPriceEdit();
  priceEdit_->SetOnKillFocus(sink, static_cast<VCOnNotify>(&Sink::OnEditorLeft));
  priceEdit_->SetOnMouseUp(sink, static_cast<VCOnMouse>(&Sink::OnEditorMouseUp));
  priceEdit_->WheelOwner = this;
  priceEdit_->OnWheel = &Sink::OnSpin;
  fractEdit_ = NewTvFractEdit(keepLight_ != 0);
  fractEdit_->FrameColor = ThemeColour(9, false);
  fractEdit_->Owner = this;
  fractEdit_->OnChanged = &Sink::OnFractionLeft;
  fractEdit_->Hide();
  if (grid_ != nullptr) {
    // The editors are children of the grid, so BeginPriceEdit can place them with the cell's own
    // rectangle.
    grid_->AddChild(priceEdit_);
    grid_->AddChild(fractEdit_);
  }
  // The detail panel, hidden until a double click, centred on the monitor
  // under the cursor.
  detail_ = std::make_unique<TSpdSubDetail<TExt1Data>>();
  if (korvane::IBaseFrm* frame = detail_->Frame()) {
    RECT area{};
    GetCursorMonitorRect(&area);
    frame->SetSize(760, 450);
    // On a monitor area of 1920 by 1040 starting at 0,0 the panel lands at 580,295. Adding left
    // and top keeps it on a second monitor whose origin is not zero.
    frame->SetPos(area.left + (area.right - area.left - 760) / 2, area.top + (area.bottom - area.top - 450) / 2);
  }
  sortColumn_ = 0;
  prevSortColumn_ = -1;
  LoadColumns();
  // Column 1, the account text, is the one withheld from the view and the column dialog.
  for (TColumnEntry& e : columns_) e.available = e.id == 1 ? 0 : 1;
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

// Makes one row for each character of kSpdFilterStates. The rows are replaced, so earlier check
// marks are lost.
void TSpdOrderInfo::BuildStateRows() {
  const TDisplayLang& lang = GetDisplayLang();
  states_.clear();
  for (const char* s = kSpdFilterStates; *s != '\0'; ++s) states_.push_back(SpdStateRow(lang.OrderStateText(*s, 'N'), *s));
  RefreshColumnLists();
}

void TSpdOrderInfo::ApplySkin() {
  TDataInfo::ApplySkin();
  // Only the light variant changes the frame colours; the dark one keeps those set when the
  // editors were made.
  if (keepLight_ != 0) {
    if (fractEdit_ != nullptr) fractEdit_->FrameColor = ThemeColour(21, true);
    if (priceEdit_ != nullptr) priceEdit_->SetFrameColor(ThemeColour(21, true), VC_STATUS_ALL);
  }
  ApplyMenuSkin(menu_.get());
}

// ---- Filters ----------------------------------------------------------------------------

std::vector<korvane::TTableConfigItem> TSpdOrderInfo::BuildFilters() const {
  std::vector<korvane::TTableConfigItem> out;
  // The state entry is sent even when nothing is checked, with a blank value. The item is zeroed
  // first because the copy adds no terminator.
  korvane::TTableConfigItem states{};
  states.ItemType = 13;
  const std::string checked = TFilterList::GetChecked(states_);
  std::memcpy(states.Value, checked.data(), std::min(checked.size(), kSpdFilterPiece));
  out.push_back(states);
  // Without a host choice the states are the only restriction sent.
  if (!hasFilter_) return out;
  // A key longer than one entry goes in whole "^user^" pieces, each an
  // entry of its own (the server joins consecutive account entries): an
  // empty entry would show every account's orders.
  AppendFilterPieces(out, 2, MakeFilterKey(filter_));
  return out;
}

void TSpdOrderInfo::ApplyFilter() {
  const std::vector<korvane::TTableConfigItem> entries = BuildFilters();
  GetDataView().QueryTable(TableName(), entries.data(), std::uint32_t(entries.size()));
}

// Copies the host's record, or clears the choice on null, so the pointer is not needed afterwards.
// The count is limited before ApplyFilter makes a key from it.
void TSpdOrderInfo::SetFilter(const korvane::TAccountFilterRecord* record) {
  hasFilter_ = record != nullptr;
  filter_ = record != nullptr ? *record : korvane::TAccountFilterRecord{};
  if (filter_.Count > korvane::kAccountFilterMax) filter_.Count = korvane::kAccountFilterMax;
  ApplyFilter();
  for (TColumnEntry& e : columns_)
    if (e.id == 1) e.available = 0;
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

void TSpdOrderInfo::RefreshColumnLists() {
  if (grid_ == nullptr || grid_->ColCount <= 0) return;
  // The list is attached by position while the state column is known by id, so this has to run
  // again whenever the columns are rebuilt. A column that is not there gives a negative position
  // and is skipped.
  const int position = ColumnPosition(2);
  if (position >= 0) grid_->SetHeaderFilter(position, 2, &states_);
}

// ---- Rows and cells ---------------------------------------------------------------------

void TSpdOrderInfo::UpdateRows(const void*) { FillRows(GetTopRow()); }

// Counts legs up to the first empty contract text, four at most. Texts in places 1, 2 and 4
// therefore count as two legs, because the gap at place 3 ends the count.
int TSpdOrderInfo::LegCount(const TExt1Data& row) {
  int legs = 0;
  while (legs < kSpdLegs && row.Insert.LegText[legs][0] != '\0') ++legs;
  return legs;
}

// Fills the cells and then gives kept_ a key for each row, so that the selection can follow its
// order to another row.
void TSpdOrderInfo::FillRows(int topRow) {
  FillPageCells(topRow, kSpdRowSize, [&](const std::uint8_t* record, int, const TColumnEntry& column, TGridCellData& cell) {
    if (record[offsetof(TExt1Data, Highlight)] != 0) cell.textColour = ThemeColour(7, keepLight_ != 0);
    GetCellData(record, column.id, cell);
  });
  std::vector<std::string> keys(page_.count);
  for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r)
    if (page_.records[r].size() >= kSpdRowSize) keys[r] = SpreadOrderKey(page_.records[r].data());
  // True only when this page holds the entire table; otherwise an order missing from it may simply
  // be on another page. Both counts are widened to 64 bits, which avoids comparing signed with
  // unsigned.
  const bool whole = page_.first == 0 && std::int64_t(page_.count) >= std::int64_t(page_.total);
  kept_.Place(grid_, page_.first, std::move(keys), whole);
}

std::string TSpdOrderInfo::SpreadOrderKey(const std::uint8_t* record) {
  if (record == nullptr) return {};
  auto row = std::make_unique<TExt1Data>();
  std::memcpy(row.get(), record, sizeof *row);
  // The separator keeps neighbouring fields apart: without it "AB" with "C" and "A" with "BC"
  // would give the same key.
  return FieldText(row->Insert.Text0) + '\x1f' + FieldText(row->Insert.Text21) + '\x1f' +
         std::to_string(SpdCopied(row->RecordId)) + '\x1f' + FieldText(row->Insert.Text42);
}

void TSpdOrderInfo::GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) {
  if (record == nullptr) return;
  auto row = std::make_unique<TExt1Data>();
  std::memcpy(row.get(), record, sizeof *row);
  SetCellText(cell, CellText(*row, columnId));
}

// Gives the text for one column of one order, and an empty text for an unknown column. Per-leg
// columns run over LegCount legs, so unused leg slots never show.
std::wstring TSpdOrderInfo::CellText(const TExt1Data& row, int columnId) {
  const TDisplayLang& lang = GetDisplayLang();
  const korvane::TExt1InsertReq& q = row.Insert;
  const int legs = LegCount(row);
  // Decimals come from the server's row: held to 0-10.
  const int decimals = ClampDecimals(std::uint32_t(SpdCopied(q.PriceDecimals)));  // a u32 on the wire
  const std::string spread = FieldText(q.Text42);
  auto number = [](long long v) { return std::to_wstring(v); };
  auto priceOf = [&](double value) {
    int precision = 2, denominator = 1;
    // A decimal spread uses the decimals of the order row, while a fractional one uses the
    // precision of the spread definition.
    SpdSpreadTerms(spread, precision, denominator);
    return denominator == 1 ? FixedWide(value, decimals) : SpdFractionText(value, precision, denominator);
  };
  switch (columnId) {
    case 0: {
      wchar_t text[32];
      // Padded with zeros to eight digits: 1234 shows as 00001234.
      std::swprintf(text, 32, L"%08d", int(SpdCopied(row.RecordId)));
      return text;
    }
    case 1: return platform::ToWide(FieldText(q.Text21), platform::kCodePageGbk);
    case 2: return lang.OrderStateText(row.State, 'N');
    case 3: {
      std::wstring name = ContractNameText(spread.c_str());
      // The contract text itself is shown when no name is known for it.
      return name.empty() ? platform::ToWide(spread, platform::kCodePageGbk) : name;
    }
    case 4:
      return SpdJoined(legs, [&](int i) {
        char side = char(q.LegByte1[i]);
        // The leg sides are stored as for a buy order, so they are turned round for any other
        // direction: stored B and S show as sell/buy on a sell.
        if (q.Direct != 'B') side = side == 'B' ? 'S' : 'B';
        return lang.DirectText(side);
      });
    case 5: return SpdJoined(legs, [&](int i) { return lang.OffsetText(char(q.LegByte2[i])); });
    case 6: return lang.PriceSideText(char(q.PriceSide));
    case 7: return lang.TriggerCondText(char(q.TriggerCond));
    // The price is shown only for an order with a trigger condition; otherwise the cell stays
    // empty.
    case 8: return q.TriggerCond != 0 ? priceOf(SpdCopied(q.OrderPrice)) : std::wstring();
    case 9: return SpdJoined(legs, [&](int i) { return number(SpdCopied(row.LegOrderQty[i])); });
    case 10: {
      int precision = 2, denominator = 1;
      SpdSpreadTerms(spread, precision, denominator);
      return SpdJoined(legs, [&](int i) {
        const std::wstring type = lang.OrderTypeText(char(q.LegByte4[i]));
        // Type 'm' stands alone; every other type is followed by its offset.
        if (q.LegByte4[i] == 'm') return type;
        const double offset = SpdCopied(q.LegValue2[i]);
        if (denominator == 1) return type + L"+" + FixedWide(offset, decimals);
        return L"(" + type + L"+" + SpdFractionText(offset, precision, denominator) + L")";
      });
    }
    case 11: return number(SpdCopied(q.Value830));
    case 12:
      return SpdJoined(legs, [&](int i) {
        const std::string exchange = SpdExchangeOf(FieldText(q.LegText[i]));
        // HedgeText takes a string, so the single byte is given a terminator. It also gets the
        // leg's own exchange, since legs can be on different ones.
        const char hedge[2] = {char(q.LegByte3[i]), '\0'};
        return lang.HedgeText(exchange.c_str(), hedge);
      });
    case 13: {
      std::wstring out;
      bool any = false;
      for (int i = 0; i < legs; ++i) {
        const double b = SpdCopied(q.LegValue4[i]);
        // Legs with a zero here are left out, so the position in this text does not tell which leg
        // it is. The interval is added once at the end, and only if some leg was shown.
        if (b == 0) continue;
        if (any) out += L'/';
        any = true;
        out += lang.OrderTypeText(char(q.LegByte7[i])) + L"+" + FixedWide(SpdCopied(q.LegValue3[i]), decimals) + L"(" +
               FixedWide(b, decimals) + L")";
      }
      if (any) out += L"  " + number(SpdCopied(q.AddInterval)) + L"s";
      return out;
    }
    case 14: return lang.SpreadStateText(short(SpdCopied(q.SpreadState)));
    case 15: return platform::ToWide(FieldText(row.DateTime).substr(0, 10), platform::kCodePageGbk);
    case 16: {
      const std::string when = FieldText(row.DateTime);
      // Skips the 10 characters of the date and one separator. The length is checked first because
      // substr throws when it starts beyond the end.
      return when.size() > 11 ? platform::ToWide(when.substr(11, 8), platform::kCodePageGbk) : std::wstring();
    }
    case 17: return SpdJoined(legs, [&](int i) { return number(SpdCopied(q.LegValue1[i])); });
    case 18: return SpdJoined(legs, [&](int i) { return number(SpdCopied(row.LegMatchQty[i])); });
    case 19: {
      std::wstring message;
      // This text is UTF-8, while the other fields here are converted from GBK. The code is always
      // shown, and the message follows after a comma if there is one.
      Utf8ToWstring(FieldText(row.MessageText).c_str(), message);
      const std::wstring code = number(SpdCopied(row.MessageCode));
      return message.empty() ? code : code + L"," + message;
    }
    case 20: return platform::ToWide(FieldText(row.KeyText), platform::kCodePageGbk);
    case 21: {
      std::wstring out;
      // Each flag that is set adds its text and a bar, and the number closes the line: two flags
      // and 3 give "a|b|3", no flags give "3".
      auto add = [&](const std::wstring& text) { out += text + L"|"; };
      if (SpdCopied(q.Value968) != 0) add(lang.SelfDefineText(299));
      if (q.Byte967 != 0) add(lang.SelfDefineText(300));
      if (q.Byte825 == '1') add(lang.SelfDefineText(301));
      bool windows = false;
      for (int i = 0; i < 4; ++i) windows = windows || SpdU32At(q.WindowBegin, i) != 0 || SpdU32At(q.WindowEnd, i) != 0;
      if (windows) add(lang.SelfDefineText(249));
      return out + number(SpdCopied(q.Value834));
    }
    case 22: {
      std::wstring out;
      for (int i = 0; i < 4; ++i) {
        const std::uint32_t begin = SpdU32At(q.WindowBegin, i), end = SpdU32At(q.WindowEnd, i);
        // A pair is left out only if both ends are zero; one that starts at zero and ends at 93000
        // shows as "00:00:00 - 09:30:00".
        if (begin == 0 && end == 0) continue;
        if (!out.empty()) out += L'/';
        out += SpdTimeText(begin) + L" - " + SpdTimeText(end);
      }
      return out;
    }
    default: return {};
  }
}

// ---- Header -----------------------------------------------------------------------------

void TSpdOrderInfo::GetHeaderCell(TGridCellData& cell) {
  TDataInfo::GetHeaderCell(cell);
  cell.flags |= kCellIndent;
  cell.indent = 10;
  const int id = GetColumnId(cell.column);
  // Columns without a server sort field get no sort mark.
  if (SpdSortFieldOf(id) >= 0) MarkSortHeader(cell, id, sortColumn_, sortToggled_);
}

void TSpdOrderInfo::OnHeaderWidth(int column, int* width) {
  // Leaves 15 more for the sort mark in sortable headers.
  if (width != nullptr && SpdSortFieldOf(GetColumnId(column)) >= 0) *width += 15;
}

// ---- Clicks, the editor and the menu ---------------------------------------------------

void TSpdOrderInfo::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  // The editor sits at a fixed cell rectangle and would cover another order after scrolling, so it
  // is closed and the typed price dropped.
  if (type == kGridScrolled) HidePriceEditor();
  TDataInfo::OnNotify(type, a, b, c);
}

// Row and column come packed in one number, the row in the low half. A header click sorts if the
// column allows it, and any other click selects the row; in column 8 it also tries to open the
// price editor.
void TSpdOrderInfo::OnCellClick(std::int64_t packedCell) {
  const std::int32_t row = std::int32_t(std::uint32_t(packedCell));
  const std::int32_t column = std::int32_t(std::uint64_t(packedCell) >> 32);
  if (column < 0) return;
  const int id = GetColumnId(column);
  if (row == 0) {
    const int field = SpdSortFieldOf(id);
    if (field < 0) return;
    SortByHeader(sortColumn_, prevSortColumn_, sortToggled_, column, id, field);
    FillRows(GetTopRow());
    return;
  }
  if (grid_ != nullptr) grid_->CurrentRow = row;
  if (id == 8) BeginPriceEdit(row);
}

// Finds the chosen order by key among the loaded records, so it is null when nothing is chosen or
// the order is not on this page. The pointer leads into page_ and must not be kept once the page
// can change.
const TExt1Data* TSpdOrderInfo::SelectedRecord() const {
  const std::string key = kept_.Chosen(grid_ != nullptr ? grid_->CurrentRow : 0);
  if (key.empty()) return nullptr;
  const std::uint32_t n = std::min<std::uint32_t>(page_.count, std::uint32_t(page_.records.size()));
  for (std::uint32_t r = 0; r < n; ++r)
    if (page_.records[r].size() >= kSpdRowSize && SpreadOrderKey(page_.records[r].data()) == key)
      return reinterpret_cast<const TExt1Data*>(page_.records[r].data());
  return nullptr;
}

// Opens the editor that suits the spread's price format and returns false if the row cannot be
// edited. Only orders in state '2' can.
bool TSpdOrderInfo::BeginPriceEdit(int gridRow) {
  if (grid_ == nullptr || priceEdit_ == nullptr || fractEdit_ == nullptr) return false;
  if (gridRow < 1 || gridRow >= grid_->RowCount) return false;
  const std::uint8_t* record = GetRowData(gridRow);
  // Row 0 is the header, so with page_.first 40 grid row 43 is record 2. The null test on the
  // record comes before the index is used.
  const std::size_t index = std::size_t(gridRow - 1 - page_.first);
  if (record == nullptr || page_.records[index].size() < kSpdRowSize) return false;
  auto row = std::make_unique<TExt1Data>();
  std::memcpy(row.get(), record, sizeof *row);
  if (row->State != '2') return false;
  HidePriceEditor();
  // A copy of the record is kept because the page may be replaced while the user types;
  // CommitPriceEdit works from this copy.
  editRow_.assign(record, record + kSpdRowSize);
  GetSpreadPriceFormat(&editFormat_, row.get());
  const double price = SpdCopied(row->Insert.OrderPrice);
  const int column = ColumnPosition(8);
  const D2D_RECT_F cell = grid_->GetCellRect(TCellKey{gridRow, column < 0 ? 0 : column});
  VCBaseCtrl* editor;
  if (editFormat_.fraction != 0) {
    const int denominator = std::max(editFormat_.precisionOrDenominator, 1);
    const int whole = int(price);
    fractEdit_->SetDenominator(denominator);
    fractEdit_->SetInteger(whole);
    // A price of 101.25 with denominator 32 gives 101 and 8. Rounding matters, as cutting off
    // could turn a binary 7.9999 into 7.
    fractEdit_->SetNumerator(int(std::lround((price - whole) * denominator)));
    editor = fractEdit_;
  } else {
    const int decimals = ClampDecimals(editFormat_.precisionOrDenominator);
    priceEdit_->SetText(FixedWide(price, decimals).c_str());
    priceEdit_->AllowDecimal = decimals > 0;
    priceEdit_->AllowMinus = editFormat_.isSigned != 0;
    editor = priceEdit_;
  }
  editor->SetPos(cell.left, cell.top);
  editor->SetSize(cell.right - cell.left + 1, cell.bottom - cell.top - 1);
  editor->Show();
  shownEditor_ = editor;
  // Focus is taken only once the control is on a form.
  if (editor == priceEdit_ && GetOwnerForm() != nullptr) priceEdit_->SetFocus();
  editPending_ = false;
  return true;
}

std::wstring TSpdOrderInfo::PriceEditText() const { return PriceEditorText(shownEditor_, fractEdit_, priceEdit_); }

void TSpdOrderInfo::SetPriceEditText(const std::wstring& text) {
  if (priceEdit_ != nullptr) priceEdit_->SetText(text.c_str());
}

void TSpdOrderInfo::StepPrice(int delta) {
  // Applies to the decimal editor alone; the wheel does nothing while the fraction editor is open.
  if (delta == 0 || shownEditor_ != priceEdit_ || priceEdit_ == nullptr) return;
  double value = std::wcstod(PriceEditText().c_str(), nullptr);
  // A step that is zero, negative or not finite falls back to 1.
  const double step = editFormat_.step > 0 && std::isfinite(editFormat_.step) ? editFormat_.step : 1.0;
  value += delta > 0 ? step : -step;
  // Unsigned prices stop at zero: 0.5 stepped down by 1 gives 0 and not -0.5.
  if (value < 0 && editFormat_.isSigned == 0) value = 0;
  priceEdit_->SetText(FixedWide(value, ClampDecimals(editFormat_.precisionOrDenominator)).c_str());
}

void TSpdOrderInfo::HidePriceEditor() {
  if (shownEditor_ == nullptr) return;
  VLCtrl* editor = shownEditor_;
  shownEditor_ = nullptr;  // before Hide: losing the focus must not commit
  editor->Hide();
}

// Replaces the order with one at the typed price. Nothing is sent if no editor is open, the price
// is unchanged or the user declines.
void TSpdOrderInfo::CommitPriceEdit() {
  if (shownEditor_ == nullptr || editRow_.size() < kSpdRowSize) return;
  const bool fraction = shownEditor_ == fractEdit_;
  // Read before the editor is hidden, because PriceEditText needs shownEditor_, which hiding
  // clears.
  const std::wstring text = PriceEditText();
  HidePriceEditor();
  auto row = std::make_unique<TExt1Data>();
  std::memcpy(row.get(), editRow_.data(), sizeof *row);
  double price;
  if (fraction) {
    price = FractionEditValue(text, editFormat_.precisionOrDenominator);
  } else {
    price = std::wcstod(text.c_str(), nullptr);
  }
  // The tolerance absorbs the rounding of converting the price to text and back, so leaving the
  // editor untouched sends no orders.
  if (std::fabs(price - SpdCopied(row->Insert.OrderPrice)) < 1e-10) return;
  if (!ConfirmFastModify(*row, price, GetOwnerForm())) return;
  korvane::IClientLink* link = TradeLink();
  std::uint32_t request = 0;
  // The old order must be gone before the new one goes in: a cancel that
  // was not written sends nothing more (two orders would work).
  if (link == nullptr || link->CancelExt1(std::uint32_t(SpdCopied(row->RecordId)), &request) != 0) {
    LogLine("spread order %d: the cancel was not written, no new order sent", int(SpdCopied(row->RecordId)));
    ShowMessageBox(GetOwnerForm(), GetDisplayLang().SelfDefineText(47).c_str(), GetDisplayLang().Text(992).c_str(), 0,
                   0, 0);
    return;
  }
  // The new request repeats the old one in everything but the price.
  korvane::TExt1InsertReq insert = row->Insert;
  insert.OrderPrice = price;
  // The cancel has already been sent by now and is not taken back, so this failure has its own
  // message: the user is left without the order.
  if (link->InsertExt1(&insert, &request) != 0) {
    LogLine("spread order %d: cancelled, the new order was not written", int(SpdCopied(row->RecordId)));
    ShowMessageBox(GetOwnerForm(), GetDisplayLang().SelfDefineText(47).c_str(), GetDisplayLang().Text(993).c_str(), 0,
                   0, 0);
  }
}

void TSpdOrderInfo::EnableMenuItems() {
  if (menu_ == nullptr) return;
  const TExt1Data* r = SelectedRecord();
  const char state = r != nullptr ? r->State : 0;
  // strchr also finds the terminating zero, so a state of 0 counts as listed and the order is not
  // offered for cancelling.
  bool cancellable = r != nullptr && std::strchr("9AFI", state) == nullptr;
  // In state 'H' an order can be cancelled while some leg is not fully matched: quantities 2/2
  // with matches 2/1 still count as open.
  if (cancellable && state == 'H') {
    bool open = false;
    for (int i = 0; i < LegCount(*r); ++i) open = open || SpdCopied(r->LegMatchQty[i]) != SpdCopied(r->LegOrderQty[i]);
    cancellable = open;
  }
  menu_->SetEnabled(menu_->GetMenuInd(40u), r != nullptr && state == '2' ? 1 : 0);
  menu_->SetEnabled(menu_->GetMenuInd(34u), cancellable ? 1 : 0);
}

void TSpdOrderInfo::OnContextMenu(std::int64_t packedCell, int x, int y) {
  // The right click first acts as a normal click, so the row under the cursor is selected before
  // the menu items are enabled for it.
  OnCellClick(packedCell);
  if (menu_ == nullptr) return;
  EnableMenuItems();
  GridScreenPoint(x, y);
  menu_->Show(x, y);
}

void TSpdOrderInfo::RunCommand(unsigned int id) {
  switch (id) {
    case 4: ShowColumnSetup(); return;
    case 5: AutoSizeColumns(); return;
    case 6: {
      std::wstring path;
      if (ChooseSaveFile(GetOwnerForm(), title_.c_str(), path, L".csv;.txt") && !path.empty())
        ExportTableTo(TableName(), path, 0, "spread orders");
      return;
    }
    case 34: {
      // The order is looked up again here, because the page may have changed while the menu was
      // open.
      const TExt1Data* r = SelectedRecord();
      korvane::IClientLink* link = TradeLink();
      if (r == nullptr || link == nullptr) return;
      std::uint32_t request = 0;
      // A failed cancel from the menu is only logged; no message box appears.
      if (link->CancelExt1(std::uint32_t(SpdCopied(r->RecordId)), &request) != 0)
        LogLine("spread order %d: the cancel was not written", int(SpdCopied(r->RecordId)));
      return;
    }
    case 40: {
      const TExt1Data* r = SelectedRecord();
      if (r != nullptr) ShowModifySpdOrder(reinterpret_cast<const std::uint8_t*>(r), this);
      return;
    }
    default: return;
  }
}

void TSpdOrderInfo::OnCellDblClick(std::int64_t packedCell) {
  const std::int32_t gridRow = std::int32_t(std::uint32_t(packedCell));
  // The header row opens nothing.
  if (detail_ == nullptr || gridRow <= 0) return;
  const std::uint8_t* record = GetRowData(gridRow);
  const std::size_t index = std::size_t(gridRow - 1 - page_.first);
  if (record == nullptr || page_.records[index].size() < kSpdRowSize) return;
  auto row = std::make_unique<TExt1Data>();
  std::memcpy(row.get(), record, sizeof *row);
  // The panel is given an aligned copy of the order together with its record id.
  detail_->Open(*row, std::uint32_t(SpdCopied(row->RecordId)));
}

// ---- Drawing and layout -----------------------------------------------------------------

void TSpdOrderInfo::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const bool light = keepLight_ != 0;
  // The whole area is painted first and the caption band over it; MsgSize places the grid just
  // below the band.
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(0, light));
  painter.FillRect(D2D_RECT_F{0, 0, w, 22}, ThemeColour(11, light));
  painter.DrawText(GetDisplayLang().SelfDefineText(257).c_str(), D2D_RECT_F{8, 0, w, 22}, ThemeColour(6, light),
                   TextFormat(), 0, 2);
}

void TSpdOrderInfo::MsgSize(float w, float h) {
  if (grid_ != nullptr) {
    grid_->SetPos(0, 23);
    grid_->SetSize(w, std::max(h - 23, 0.0f));
  }
  // Shows the loaded rows in the new size at once, then requests the table again for the changed
  // height.
  FillRows(GetTopRow());
  GetDataView().RequestTable(TableName(), false);
}

}  // namespace tradeviews
