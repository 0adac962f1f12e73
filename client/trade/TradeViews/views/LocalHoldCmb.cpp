/*
 * Turns pages of raw combined-position records into grid cells and sends the user's filter, sort
 * and menu actions back out. The constructor sets the view type and sort state, then builds
 * columns and menu; after that UpdateRows refills the grid from page_ whenever new rows come.
 * FillRows also gives kept_ one identity key per loaded row, and the menu states, the double click
 * and the commands find their record again through SelectedRow by that key. Filter texts live in
 * two member buffers that the header edits share with BuildFilters, so a query sends what the
 * buffers hold at that moment.
 */
#include "LocalHoldCmb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Factory.h"
#include "Format.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "PageFill.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/MainShellApi.h"
#include "korvane/vorn/VCMenu.h"
#include "platform/Codepage.h"

namespace tradeviews {

namespace {

constexpr std::size_t kCmbRowSize = sizeof(korvane::TSpreadRowData);
// The user cell reads the record's bytes at this offset. The field may fill all 42 bytes without a
// terminator, so it is read with strnlen.
constexpr std::size_t kCmbUserOffset = 554;  // the user number, 42 bytes
constexpr std::size_t kCmbLegs = 4;

// ClientLink's name of a contract, else its code.
std::wstring CmbContractName(const std::string& contract) {
  std::wstring name = ContractNameText(contract.c_str());
  return name.empty() ? platform::ToWide(contract, platform::kCodePageGbk) : name;
}

std::string CmbUpperGbk(const wchar_t* text) {
  char gbk[101] = {};
  WideToGbk(text, gbk, sizeof gbk);
  std::string out(gbk, strnlen(gbk, sizeof gbk));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

}  // namespace

class TLocalHoldCmb::MenuSink : public VCCallback {
 public:
  // Holds a plain pointer back to the view. The view owns both the sink and the menu that calls
  // it, so neither may be handed to something that outlives the view.
  explicit MenuSink(TLocalHoldCmb* view) : view_(view) {}
  void OnCommand(void*, unsigned int id) { view_->RunCommand(id); }

 private:
  TLocalHoldCmb* view_;
};

TLocalHoldCmb::TLocalHoldCmb(int viewType, std::uint8_t keepLight) : TDataInfo(keepLight) {
  // The view type must be set before SetTitle runs, because MarkAvailable reads it to decide on
  // column 9.
  SetViewType(viewType);
  sortColumn_ = 2;
  // Sort field 0 belongs to column 2, the same pair that OnCellClick passes on, so the first query
  // and the header mark agree.
  key_.SortColumn = 0;
  key_.IntervalMs = 150;
  // A virtual call inside a constructor reaches this class's own SetTitle, never an override in a
  // derived class.
  SetTitle(L"LocalHoldCmb");
  const TDisplayLang& lang = GetDisplayLang();
  menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  // The ids given here are the ones RunCommand switches on and UpdateMenuStates looks up; change
  // them together. Id 38 marks the separator and has no command.
  menu_->InsertMenu(-1, lang.SelfDefineText(399).c_str(), 46);
  menu_->InsertMenu(-1, lang.SelfDefineText(401).c_str(), 47);
  menu_->InsertMenu(-1, L"-", 38);
  menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 4).c_str(), 4);
  menu_->InsertMenu(-1, lang.SelfDefineText(51).c_str(), 5);
  menu_->InsertMenu(-1, lang.GetText(L"HoldMenu", 5).c_str(), 6);
  menuSink_ = std::make_unique<MenuSink>(this);
  menu_->SetOnCommand(menuSink_.get(), static_cast<VCOnMenuCommand>(&MenuSink::OnCommand));
  ApplyMenuSkin(menu_.get());
}

TLocalHoldCmb::~TLocalHoldCmb() {
  GetDataView().RemoveView(this);
  // Both buffers were given to the grid by address as header filters, so they are released while
  // they still exist.
  ReleaseFilterRows(contractText_);
  ReleaseFilterRows(userText_);
  // A command from an open menu would go through the sink into this view, so the menu is hidden
  // before the members go.
  if (menu_ != nullptr) menu_->Hide();
}

void TLocalHoldCmb::SetTitle(const wchar_t* title) {
  // The order matters: LoadColumns comes before MarkAvailable, which walks columns_, and the
  // header and widths are built once availability is settled.
  InitView(title, kColumns);
  LoadColumns();
  MarkAvailable();
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

void TLocalHoldCmb::MarkAvailable() {
  // Column 9 is switched off for view type 22 alone; type 23 keeps all ten columns.
  for (TColumnEntry& e : columns_) e.available = e.id == 9 && viewType_ == 22 ? 0 : 1;
}

// ---- Filters ----------------------------------------------------------------------------

int TLocalHoldCmb::BuildFilters(korvane::TTableConfigItem* out, int room) const {
  // Writes 0, 1 or 2 records. The contract record goes out even when its text is empty, while the
  // user record needs both a text and room for two. A user text "ab" is sent as "^ab^". Each
  // buffer holds at most 48 characters, so 96 GBK bytes plus the two carets make 98 and fit the
  // 100 copied.
  if (out == nullptr || room <= 0) return 0;
  out[0] = korvane::TTableConfigItem{};
  out[0].ItemType = 0;
  const std::string contract = CmbUpperGbk(contractText_);
  std::memcpy(out[0].Value, contract.data(), std::min<std::size_t>(contract.size(), 100));
  if (userText_[0] == L'\0' || room < 2) return 1;
  out[1] = korvane::TTableConfigItem{};
  out[1].ItemType = 2;
  char gbk[101] = {};
  WideToGbk(userText_, gbk, sizeof gbk);
  const std::string user = "^" + std::string(gbk, strnlen(gbk, sizeof gbk)) + "^";
  std::memcpy(out[1].Value, user.data(), std::min<std::size_t>(user.size(), 100));
  return 2;
}

void TLocalHoldCmb::ApplyFilter() {
  korvane::TTableConfigItem records[6];
  // BuildFilters is virtual: this class writes at most two records, and the room for six leaves
  // space for an override that adds more.
  const int n = BuildFilters(records, 6);
  GetDataView().QueryTable(TableName(), records, std::uint32_t(n));
}

void TLocalHoldCmb::SetFilter(const korvane::TAccountFilterRecord*) {
  // The account filter is not used: the view's own records go out.
  korvane::TTableConfigItem records[2];
  const int n = BuildFilters(records, 2);
  GetDataView().QueryTable(TableName(), records, std::uint32_t(n));
}

void TLocalHoldCmb::RefreshColumnLists() {
  if (grid_ == nullptr || grid_->ColCount <= 0) return;
  const int user = ColumnPosition(0), contract = ColumnPosition(1);
  // A negative position means the column is not in the grid now, and its filter is then left out.
  if (user >= 0) grid_->SetHeaderFilter(user, 1, userText_);
  if (contract >= 0) grid_->SetHeaderFilter(contract, 1, contractText_);
}

// ---- Rows and cells -------------------------------------------------------------------

void TLocalHoldCmb::UpdateRows(const void*) { FillRows(GetTopRow()); }

void TLocalHoldCmb::FillRows(int topRow) {
  FillPageCells(topRow, kCmbRowSize,
                [&](const std::uint8_t* record, int gridRow, const TColumnEntry& column, TGridCellData& cell) {
                  if (gridRow % 2 == 1) cell.backColour.a *= 0.5f;  // odd rows half see-through
                  GetCellData(record, column.id, cell);
                });
  // Keys run parallel to the page's rows. A row that is not loaded or is too short keeps an empty
  // key, which SelectedRow treats as no selection.
  std::vector<std::string> keys(page_.count);
  for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r)
    if (page_.records[r].size() >= kCmbRowSize) keys[r] = CombinedKey(page_.records[r].data());
  // True when the page is the complete table: first 0 with 12 of 12 rows is whole, 50 of 200 is
  // not. Only in a whole page does a missing key prove that the position is gone. Both counts are
  // widened so that signed and unsigned compare by value.
  const bool whole = page_.first == 0 && std::int64_t(page_.count) >= std::int64_t(page_.total);
  kept_.Place(grid_, page_.first, std::move(keys), whole);
}

std::string TLocalHoldCmb::CombinedKey(const std::uint8_t* record) {
  if (record == nullptr) return {};
  korvane::TSpreadRowData row;
  // Copied out because the record is a plain byte buffer with no promised alignment. The caller
  // must have checked that it holds kCmbRowSize bytes.
  std::memcpy(&row, record, sizeof row);
  // Everything but the quantity, which a partial close changes: a row that
  // differs otherwise is another position (or none), never this one.
  std::string key = FieldText(row.UserNo) + '\x1f' + FieldText(row.Sign) + '\x1f' + FieldText(row.SpreadNo) + '\x1f' +
                    char(row.Direct);
  // Every leg slot goes into the key, used or not. The separator keeps neighbouring fields apart:
  // "1" with "23" must not equal "12" with "3".
  for (const auto& leg : row.LegContractNo) key += '\x1f' + FieldText(leg);
  const double price = row.Price;  // a copy: the record is packed
  char text[40];
  // Ten significant digits make a stable text, so 3520.5 always gives "3520.5". The longest result
  // is under 20 characters and fits the buffer.
  std::snprintf(text, sizeof text, "\x1f%.10g", price);
  return key + text;
}

void TLocalHoldCmb::GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) {
  if (record == nullptr) return;
  korvane::TSpreadRowData row;
  std::memcpy(&row, record, sizeof row);
  const TDisplayLang& lang = GetDisplayLang();
  const std::uint64_t legCount = row.LegCount;  // a copy: the record is packed
  // The leg count comes with the record, so it is capped at the four slots the row has: a count of
  // 7 shows four legs, and 0 leaves the joined cells empty.
  const std::size_t legs = std::min<std::uint64_t>(legCount, kCmbLegs);
  // Calls textOf for each leg in turn and puts the separator between legs only, so a single leg
  // shows without one.
  auto joined = [&](auto&& textOf, const wchar_t* separator) {
    std::wstring out;
    for (std::size_t i = 0; i < legs; ++i) {
      if (i > 0) out += separator;
      out += textOf(i);
    }
    return out;
  };
  switch (columnId) {
    case 0: {
      const char* user = reinterpret_cast<const char*>(record) + kCmbUserOffset;
      SetCellText(cell, platform::ToWide(std::string(user, strnlen(user, 42)), 936));
      break;
    }
    case 1: SetCellText(cell, CmbContractName(FieldText(row.SpreadNo))); break;
    case 2:
      SetCellText(cell, lang.DirectText(char(row.Direct)));
      cell.textColour = ThemeColour(row.Direct == 'B' ? 4 : 5, keepLight_ != 0);
      break;
    case 3: SetCellText(cell, std::to_wstring(std::int32_t(row.Qty))); break;
    case 4: {
      wchar_t text[260] = {};
      FormatPriceText(FieldText(row.SpreadNo).c_str(), row.Price, text, 260, 1);
      SetCellText(cell, text);
      break;
    }
    case 5:
      SetCellText(cell, joined(
                           [&](std::size_t i) {
                             // The ratio is copied from the leg's bytes into an aligned integer. A
                             // two-leg row then reads like "name:1,name:2".
                             std::int64_t qty = 0;
                             std::memcpy(&qty, row.LegRatio[i], sizeof qty);
                             return CmbContractName(FieldText(row.LegContractNo[i])) + L":" +
                                    std::to_wstring(std::int32_t(qty));
                           },
                           L","));
      break;
    case 6:
      SetCellText(cell, joined(
                           [&](std::size_t i) {
                             // A leg field of "CFFEX" takes that exchange's texts.
                             const bool cffex = std::memcmp(row.LegContractNo[i], "CFFEX", 6) == 0;
                             // HedgeText takes a string, so the single code character gets its own
                             // terminator.
                             const char hedge[2] = {char(row.LegHedge[i]), '\0'};
                             return lang.HedgeText(cffex ? "CFFEX" : "", hedge);
                           },
                           L"/"));
      break;
    case 7:
      SetCellText(cell, joined([&](std::size_t i) { return lang.SideText(char(row.LegDirect[i])); }, L"/"));
      break;
    case 8: SetCellText(cell, std::to_wstring(row.Value0)); break;
    case 9: SetCellText(cell, std::to_wstring(row.Value4)); break;
    default: break;
  }
}

// ---- Header, clicks and the menu -------------------------------------------------------

void TLocalHoldCmb::GetHeaderCell(TGridCellData& cell) {
  TDataInfo::GetHeaderCell(cell);
  const int id = GetColumnId(cell.column);
  // These two ids are the sortable ones and must match those OnCellClick accepts.
  if (id == 2 || id == 6) MarkSortHeader(cell, id, sortColumn_, sortToggled_);
}

void TLocalHoldCmb::OnHeaderWidth(int column, int* width) {
  const int id = GetColumnId(column);
  // Leaves 15 more for the columns whose header carries a filter edit (0 and 1) or a sort mark (2
  // and 6).
  if (width != nullptr && (id == 0 || id == 1 || id == 2 || id == 6)) *width += 15;
}

void TLocalHoldCmb::OnCellClick(std::int64_t packedCell) {
  // The low 32 bits hold the row and the high 32 bits the column position: 0x0000000300000000 is
  // header row 0, position 3. The position becomes a column id below because the shown columns can
  // differ from the full list.
  const std::int32_t row = std::int32_t(std::uint32_t(packedCell));
  const std::int32_t column = std::int32_t(std::uint64_t(packedCell) >> 32);
  if (row != 0 || column < 0) return;
  const int id = GetColumnId(column);
  if (id != 2 && id != 6) return;
  // Column 2 sorts by server field 0 and column 6 by field 1.
  SortByHeader(sortColumn_, prevSortColumn_, sortToggled_, column, id, id == 2 ? 0 : 1);
  FillRows(GetTopRow());
}

const std::uint8_t* TLocalHoldCmb::SelectedRow() const {
  const std::string key = kept_.Chosen(grid_ != nullptr ? grid_->CurrentRow : 0);
  if (key.empty()) return nullptr;
  // The count and the loaded records can differ, so the search stops at the smaller. The pointer
  // returned leads into page_ and lasts only until the page is replaced.
  const std::uint32_t n = std::min<std::uint32_t>(page_.count, std::uint32_t(page_.records.size()));
  for (std::uint32_t r = 0; r < n; ++r)
    if (page_.records[r].size() >= kCmbRowSize && CombinedKey(page_.records[r].data()) == key)
      return page_.records[r].data();
  return nullptr;
}

void TLocalHoldCmb::UpdateMenuStates() {
  if (menu_ == nullptr) return;
  // Export depends on the table having rows, while 46 and 47 need a selected row that is still in
  // the loaded page.
  const bool selected = SelectedRow() != nullptr;
  const int exportItem = menu_->GetMenuInd(6u);
  if (exportItem >= 0) menu_->SetEnabled(exportItem, page_.total > 0 ? 1 : 0);
  for (unsigned id : {46u, 47u}) {
    const int index = menu_->GetMenuInd(id);
    if (index >= 0) menu_->SetEnabled(index, selected ? 1 : 0);
  }
}

void TLocalHoldCmb::OnContextMenu(std::int64_t, int x, int y) {
  if (menu_ == nullptr) return;
  UpdateMenuStates();
  GridScreenPoint(x, y);
  menu_->Show(x, y);
}

void TLocalHoldCmb::OnCellDblClick(std::int64_t) {
  // The row goes on the board; the receiver takes it by id and drops it
  // (an untaken one gives way to newer records after 60 s).
  SendBoardCommand(static_cast<TView*>(this), "SysLocalHold", SelectedRow(), int(kCmbRowSize), "combined position");
}

void TLocalHoldCmb::RunCommand(unsigned int id) {
  switch (id) {
    case 4: ShowColumnSetup(); return;
    case 5: AutoSizeColumns(); return;
    case 6: {
      std::wstring path;
      if (ChooseSaveFile(GetOwnerForm(), title_.c_str(), path, L".csv") && !path.empty()) ExportTo(path);
      return;
    }
    case 46: {
      // The row is looked up again when the command runs, since the page may have changed after
      // the menu opened.
      const std::uint8_t* row = SelectedRow();
      if (row == nullptr) return;
      korvane::TSpreadRowData data;
      // A local copy keeps the texts independent of page_ while the other window is being opened.
      std::memcpy(&data, row, sizeof data);
      TDisplayFactory().ShowSpreadHoldModify(FieldText(data.SpreadNo).c_str(), FieldText(data.UserNo).c_str());
      return;
    }
    case 47: {
      const std::uint8_t* row = SelectedRow();
      korvane::IClientLink* link = TradeLink();
      if (row == nullptr || link == nullptr) return;
      std::uint32_t request = 0;
      // A result other than 0 means that the request was not accepted; that is logged and the view
      // is left as it is.
      if (link->Req6265(row, &request) != 0) LogLine("combined position not sent: ClientLink refused the write");
      return;
    }
    default: return;
  }
}

bool TLocalHoldCmb::ExportTo(const std::wstring& path) {
  return ExportTableTo(TableName(), path, 0, "combined positions");
}

}  // namespace tradeviews
