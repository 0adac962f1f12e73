/*
 * Shows fills in one of three tables, single fills, sub-totals or totals, picked by the section
 * name given to the constructor. Filter state (checked accounts, search text, checked values) is
 * packed by FilterEntries and sent by ApplyFilter; the resulting rows arrive through UpdateRows
 * and are drawn from page_. A pushed value list waits under pendingLock_ until the next UpdateRows
 * takes it over. Other plug-ins add menu entries by message, and these are enabled by the
 * account's rights and called back with the selected record. A strip at the bottom names the
 * active filter and carries the button that clears it.
 */
#include "MatchInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Format.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "PageFill.h"
#include "Painter.h"
#include "UserFilter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/DataContainer.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCMenu.h"

namespace tradeviews {

namespace {

// Pairs a column id with the number of the server's sort field. A column missing from the table
// below cannot be sorted, gets no sort mark and no extra header width.
struct SortField {
  int column, field;
};
constexpr SortField kSortFields[] = {{0, 3},  {2, 2},   {3, 0},   {4, 6},   {6, 70},  {8, 38}, {9, 64},
                                     {10, 69}, {11, 60}, {12, 61}, {13, 67}, {14, 68}, {20, 71}};
// Columns the sub-total and total tables do not fill.
constexpr int kDetailOnly[] = {8, 11, 12, 16, 17};
// The columns of a sum row: the fill table and the total table end with
// one (the sub-total table has none); its contract, direction and the
// other texts are empty, so only the summed figures show.
constexpr int kTotalRowColumns[] = {6, 9, 10, 14, 20};

constexpr std::size_t kAccountKeyPiece = 100;

bool Contains(const int* begin, const int* end, int id) { return std::find(begin, end, id) != end; }

// The exchange part of a contract text ("EXCH|T|COMMODITY|MONTH" or
// "EXCH COMMODITY MONTH").
std::string ExchangeOf(const std::string& contract) {
  // "EXCH|F|CU|2409" gives "EXCH". A text with neither separator comes back whole, since the
  // search result then stands for the end of the string.
  const std::size_t end = contract.find_first_of("| ");
  return contract.substr(0, end);
}

}  // namespace

// Routes the menu's commands to the view.
class TMatchInfo::MenuSink : public VCCallback {
 public:
  // The view owns this sink and the menu that calls it, so the plain pointer is good as long as
  // both stay private to the view.
  explicit MenuSink(TMatchInfo* view) : view_(view) {}
  void OnCommand(void*, unsigned int id) { view_->RunCommand(id); }

 private:
  TMatchInfo* view_;
};

int TMatchInfo::SortFieldOf(int columnId) {
  for (const SortField& s : kSortFields)
    if (s.column == columnId) return s.field;
  return -1;
}

TMatchInfo::TMatchInfo(const wchar_t* section, bool headerFilters, std::uint8_t keepLight)
    : TDataInfo(keepLight), headerFilters_(headerFilters) {
  statusBar_ = 1;
  // A null section, like a name that matches neither test below, makes the single-fill table.
  const std::wstring name = section != nullptr ? section : L"DetailInfo";
  int title = 217;
  if (name == L"SubTotalInfo") {
    viewType_ = kSubTotal;
    key_.Kind = 3;
    title = 216;
  } else if (name == L"TotalInfo") {
    viewType_ = kTotal;
    key_.Kind = 4;
    title = 215;
  } else {
    viewType_ = kDetail;
    key_.Kind = 2;
  }
  title_ = GetDisplayLang().SelfDefineText(title);
  // Field 61 is the one kSortFields gives for column 12, the column InitView marks first in the
  // single-fill table.
  key_.SortColumn = 61;
  // Needs viewType_ and the row kind set above: InitView chooses the sort column and the available
  // columns by them and sends the first query at its end.
  InitView(name.c_str(), kColumns);
  ReadAllAccountsFlag();
  BuildMenu();
}

TMatchInfo::~TMatchInfo() {
  // The grid was given these by address in RefreshColumnLists, so they are released before the
  // members are destroyed.
  ReleaseFilterRows(&accounts_);
  ReleaseFilterRows(&values_);
  ReleaseFilterRows(search_);
  if (menu_ != nullptr) menu_->Hide();
}

void TMatchInfo::InitView(const wchar_t* section, int columnCount) {
  TDataInfo::InitView(section, columnCount);
  // Columns drag to new places; the account and commodity stay in view
  // when the grid scrolls sideways.
  if (grid_ != nullptr) {
    grid_->ColumnDrag = true;
    grid_->FixedCols = 2;
  }
  // The sum tables start on column 13, which has no sort field, so none of their header cells can
  // match it as the sorted one.
  sortColumn_ = viewType_ == kDetail ? 12 : 13;
  prevSortColumn_ = -1;
  // LoadColumns has to come before MarkAvailable, which walks columns_, and Reload comes last
  // because its query should meet a finished grid.
  LoadColumns();
  MarkAvailable();
  RefreshHeader();
  if (headerFilters_) RefreshColumnLists();
  ApplyColumnWidths();
  Reload();
}

void TMatchInfo::MarkAvailable() {
  for (TColumnEntry& e : columns_)
    e.available = viewType_ != kDetail && Contains(std::begin(kDetailOnly), std::end(kDetailOnly), e.id) ? 0 : 1;
}

void TMatchInfo::ReadAllAccountsFlag() {
  // Zero-filled first, so without a link the flag simply reads as false.
  std::uint8_t block[92] = {};
  if (korvane::IClientLink* link = TradeLink()) link->GetConfigBlock(0, block);
  allAccountsFlag_ = block[74] != 0;
}

void TMatchInfo::BuildMenu() {
  const TDisplayLang& lang = GetDisplayLang();
  menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  // Ids 4 to 7 are handled directly in RunCommand. Entries added by message are numbered from 48,
  // clear of these and of the separator's 38.
  menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 4).c_str(), 4);
  menu_->InsertMenu(-1, lang.SelfDefineText(51).c_str(), 5);
  menu_->InsertMenu(-1, lang.GetText(L"HoldMenu", 5).c_str(), 6);
  menu_->InsertMenu(-1, lang.SelfDefineText(252).c_str(), 7);
  menuSink_ = std::make_unique<MenuSink>(this);
  menu_->SetOnCommand(menuSink_.get(), static_cast<VCOnMenuCommand>(&MenuSink::OnCommand));
  ApplyMenuSkin(menu_.get());
}

// ---- Skin, rows and cells -----------------------------------------------------------

void TMatchInfo::ApplySkin() {
  ApplyMenuSkin(menu_.get());
  if (grid_ != nullptr) {
    grid_->Style.back = ThemeColour(0, false);
    grid_->Style.line = ThemeColour(29, false);
    grid_->Style.selection = ThemeColour(9, false);
  }
  MarkAvailable();
  ApplyStyle();
  if (headerFilters_) RefreshColumnLists();
}

void TMatchInfo::UpdateRows(const void*) {
  std::vector<std::string> pending;
  bool has = false;
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    // A flag of its own marks a new list, because an empty list is also news and must replace the
    // old one.
    if (hasPending_) {
      // The swap keeps the lock short; the filter rows are built and the grid is filled after it
      // is released.
      pending.swap(pendingValues_);
      hasPending_ = false;
      has = true;
    }
  }
  if (has) LoadValueList(pending);
  FillRows(GetTopRow());
}

void TMatchInfo::Reload() {
  // The list is released before its rows are rebuilt, as the grid's header filter refers to it by
  // address. The description and the query read accounts_, so they follow the refresh.
  ReleaseFilterRows(&accounts_);
  RefreshUserFilter(accounts_);
  RebuildDescription();
  ApplyFilter();
  RedrawLater();
}

void TMatchInfo::RefreshColumnLists() {
  if (grid_ == nullptr || grid_->ColCount <= 0) return;
  int search = ColumnPosition(2), accounts = ColumnPosition(0);
  if (search < 0) search = 0;
  if (accounts < 0) accounts = 0;
  grid_->SetHeaderFilter(search, 1, search_);
  grid_->SetHeaderFilter(accounts, 3, &accounts_);
}

void TMatchInfo::GetHeaderCell(TGridCellData& cell) {
  TDataInfo::GetHeaderCell(cell);
  cell.indent = 10;
  const int id = GetColumnId(cell.column);
  // The sorted column keeps its direction when the header is rebuilt.
  if (SortFieldOf(id) >= 0) MarkSortHeader(cell, id, sortColumn_, sortToggled_);
}

// The order number (the gateway's twenty characters, "0000000000000000002o")
// and the fill number (the exchange's twelve) start in columns wide enough
// to show them whole.
void TMatchInfo::GetColumnInfo(TColumnEntry& entry) {
  TDataInfo::GetColumnInfo(entry);
  const wchar_t* widest = entry.id == 8 ? L"0000000000000000000o" : entry.id == 13 ? L"000000000000" : nullptr;
  // This can widen a column but never narrow it: a measured 140 asks for 165, and a width already
  // at 200 stays.
  if (widest != nullptr)
    entry.width = std::max(entry.width, int(korvane::kit::MeasureText(widest, TextFormat()).width) + 25);
}

void TMatchInfo::OnHeaderWidth(int column, int* width) {
  if (width != nullptr && SortFieldOf(GetColumnId(column)) >= 0) *width += 15;
}

void TMatchInfo::FillRows(int topRow) {
  // Single fills and totals end with a sum row, which must be neither filled in full nor
  // selectable.
  const bool lastRowTotals = viewType_ != kSubTotal;
  FillPageCells(topRow, sizeof(korvane::TMatchData),
                [&](const std::uint8_t* record, int gridRow, const TColumnEntry& column, TGridCellData& cell) {
                  // Grid row 0 is the header, so with a total of 8 the records lie on rows 1 to 8
                  // and row 8 is the sum.
                  const bool totalRow = lastRowTotals && gridRow == page_.total;
                  if (!totalRow || Contains(std::begin(kTotalRowColumns), std::end(kTotalRowColumns), column.id))
                    GetCellData(record, column.id, cell);
                  // This comes after GetCellData so that the colour of a deleted fill wins over
                  // the direction, offset and profit colours set there.
                  if (reinterpret_cast<const korvane::TMatchData*>(record)->Deleted == 'Y')
                    cell.textColour = ThemeColour(7, keepLight_ != 0);
                });
  // The sum row and records too short to read keep an empty key, so SelectedRow cannot return
  // them.
  std::vector<std::string> keys(page_.count);
  for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r)
    if (page_.records[r].size() >= sizeof(korvane::TMatchData) && !(lastRowTotals && page_.first + int(r) + 1 == page_.total))
      keys[r] = MatchKey(page_.records[r].data());
  // Whole means that the page starts at 0 and holds at least the total: 30 of 30 is whole, 30 of
  // 31 is not.
  const bool whole = page_.first == 0 && std::int64_t(page_.count) >= std::int64_t(page_.total);
  kept_.Place(grid_, page_.first, std::move(keys), whole);
}

std::string TMatchInfo::MatchKey(const std::uint8_t* record) const {
  if (record == nullptr) return {};
  const auto& m = *reinterpret_cast<const korvane::TMatchData*>(record);
  std::string key = FieldText(m.UserNo) + '\x1f' + FieldText(m.Sign) + '\x1f' + FieldText(m.ContractNo) + '\x1f' +
                    m.Direct + m.Offset + m.Hedge;
  // Only a single fill has a fill number to tell it apart. A sum row is identified by account,
  // sign, contract, direction, offset and hedge alone.
  if (viewType_ == kDetail) key += '\x1f' + FieldText(m.MatchNo);
  return key;
}

const std::uint8_t* TMatchInfo::SelectedRow() const {
  // Found by identity: the page may have been replaced since it was shown.
  const std::string key = kept_.Chosen(grid_ != nullptr ? grid_->CurrentRow : 0);
  if (key.empty()) return nullptr;
  // The loop stays within both the stated count and the records really held. The result leads into
  // page_ and must not be kept past the next page.
  const std::uint32_t n = std::min<std::uint32_t>(page_.count, std::uint32_t(page_.records.size()));
  for (std::uint32_t r = 0; r < n; ++r)
    if (page_.records[r].size() >= sizeof(korvane::TMatchData) && MatchKey(page_.records[r].data()) == key)
      return page_.records[r].data();
  return nullptr;
}

void TMatchInfo::GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) {
  if (record == nullptr) return;
  const auto& m = *reinterpret_cast<const korvane::TMatchData*>(record);
  const std::string contract = FieldText(m.ContractNo);
  const bool light = keepLight_ != 0;
  const TDisplayLang& lang = GetDisplayLang();
  wchar_t text[260] = {};
  // Prices are formatted for the row's contract, whereas the amount helper below passes no
  // contract. Both write into the one text buffer and store it in the cell at once.
  auto price = [&](double value, int extra) {
    FormatPriceTextEx(contract.c_str(), value, text, 260, std::uint8_t(extra));
    SetCellText(cell, text);
  };
  auto amount = [&](double value, std::uint8_t grouping) {
    FormatPriceText(nullptr, value, text, 260, grouping);
    SetCellText(cell, text);
  };
  const int extra = viewType_ == kDetail ? 0 : 2;
  switch (columnId) {
    case 0: SetCellGbk(cell, FieldText(m.UserNo)); break;
    case 1: SetCellText(cell, CommodityNameText(contract.c_str())); break;
    case 2: SetCellText(cell, ContractNameText(contract.c_str())); break;
    case 3:
      SetCellText(cell, lang.DirectText(m.Direct));
      cell.textColour = ThemeColour(m.Direct == 'B' ? 4 : 5, light);
      break;
    case 4:
      SetCellText(cell, lang.OffsetText(m.Offset));
      cell.textColour = ThemeColour(m.Offset == 'O' ? 4 : 5, light);
      break;
    case 5: price(m.MatchPrice, extra); break;
    case 6: SetCellText(cell, std::to_wstring(m.MatchQty)); break;
    case 7: SetCellText(cell, lang.YesNoText(m.MatchFlag4)); break;
    case 8: SetCellGbk(cell, FieldText(m.OrderNo)); break;
    case 9: amount(m.MatchFee, 0); break;
    case 10: amount(m.Premium, 1); break;
    case 11: {
      const std::string time = FieldText(m.MatchDateTime2);
      // Takes the date out of "YYYY-MM-DD hh:mm:ss". A shorter text leaves the cell unfilled.
      if (time.size() >= 10) SetCellGbk(cell, time.substr(0, 10));
      break;
    }
    case 12: {
      const std::string time = FieldText(m.MatchDateTime2);
      // Characters 11 to 18 are the time. The length test comes first because substr throws when
      // its start lies past the end.
      if (time.size() >= 19) SetCellGbk(cell, time.substr(11, 8));
      break;
    }
    case 13: SetCellGbk(cell, FieldText(m.MatchNo)); break;
    case 14:
    case 20: {
      // Both columns are signed figures and share one colouring, in which zero counts as positive.
      const double value = columnId == 14 ? m.MatchValue2 : m.MatchValue3;
      amount(value, 1);
      cell.textColour = ThemeColour(value >= 0 ? 4 : 5, light);
      break;
    }
    case 15: SetCellGbk(cell, ExchangeOf(contract)); break;
    case 16: price(m.OrderPrice, extra); break;
    case 17: SetCellText(cell, lang.OrderWayText(m.OrderWay)); break;
    case 18: SetCellGbk(cell, FieldText(m.CurrencyNo)); break;
    case 19: SetCellGbk(cell, FieldText(m.OrderParticipantNo)); break;
    default: break;
  }
}

// ---- Sorting --------------------------------------------------------------------------

void TMatchInfo::OnCellClick(std::int64_t packedCell) {
  // The row is in the low half and the column position in the high half, so 0x0000000400000000 is
  // header row 0, position 4. Clicks below the header do not sort.
  const std::int32_t row = std::int32_t(std::uint32_t(packedCell));
  const std::int32_t column = std::int32_t(std::uint64_t(packedCell) >> 32);
  if (column < 0 || row != 0) return;
  const int id = GetColumnId(column);
  const int field = SortFieldOf(id);
  // A click on a column without a sort field changes nothing, neither the sort state nor the rows.
  if (field < 0) return;
  SortByHeader(sortColumn_, prevSortColumn_, sortToggled_, column, id, field);
  FillRows(0);
}

// ---- Filters --------------------------------------------------------------------------

std::vector<korvane::TTableConfigItem> TMatchInfo::FilterEntries() const {
  std::vector<korvane::TTableConfigItem> entries;
  const std::string accountKey = TFilterList::GetChecked(accounts_);
  // Room for the account pieces and the fixed entries after them: a key of 250 bytes reserves 8.
  // This only saves reallocation; the number sent is the vector's final size.
  entries.reserve(accountKey.size() / kAccountKeyPiece + 6);
  AppendFilterPieces(entries, 2, accountKey);
  entries.push_back(SearchFilterItem(11, search_));
  korvane::TTableConfigItem value{};
  value.ItemType = 0;
  const std::string valueKey = TFilterList::GetChecked(values_);
  // At most 100 bytes of the checked values are sent. With none checked, the entry still goes out
  // with an empty value.
  std::memcpy(value.Value, valueKey.data(), std::min(valueKey.size(), kAccountKeyPiece));
  entries.push_back(value);
  return entries;
}

void TMatchInfo::ApplyFilter() {
  const std::vector<korvane::TTableConfigItem> entries = FilterEntries();
  GetDataView().QueryTable(TableName(), entries.data(), std::uint32_t(entries.size()));
}

void TMatchInfo::OnFilterChanged() {
  ApplyFilter();
  RebuildDescription();
  RedrawLater();
}

void TMatchInfo::SetFilter(const korvane::TAccountFilterRecord* record) {
  // Without a record the filter is blank and this flag is false, which also greys the form-one
  // export and the added menu entries.
  hasUserFilter_ = record != nullptr;
  if (record != nullptr)
    userFilter_ = *record;
  else
    userFilter_ = korvane::TAccountFilterRecord{};
  // Read again here because the setting may have changed since the view was made, and the next
  // test depends on it.
  ReadAllAccountsFlag();
  std::string key;
  bool showAccount = false;
  // With the all-accounts setting on and the view not in its own multi-account mode, the key stays
  // empty and the account column is shown. Otherwise the key comes from the given filter.
  if (allAccountsFlag_ && !allMode_) {
    showAccount = true;
  } else {
    key = MakeFilterKey(userFilter_);
  }
  if (!allMode_) {
    const int position = ColumnPosition(0);
    // In multi-account mode the column's visibility belongs to the message that switched the mode,
    // so it is changed here only outside it.
    if (position >= 0) columns_[std::size_t(position)].ignored = showAccount ? 0 : 1;
    ApplyColumnWidths();
  }
  ReleaseFilterRows(&accounts_);
  RefreshUserFilter(accounts_);
  // Checking works on the rows of accounts_, so the list must be refilled first; the query then
  // reads the checks.
  TFilterList::SetChecked(accounts_, key);
  ApplyFilter();
  RebuildDescription();
  RedrawLater();
}

void TMatchInfo::ApplyUserFilter(const korvane::TAccountFilterRecord* record) {
  hasUserFilter_ = record != nullptr;
  userFilter_ = record != nullptr ? *record : korvane::TAccountFilterRecord{};
  ReleaseFilterRows(&accounts_);
  TFilterList::SetChecked(accounts_, MakeFilterKey(userFilter_));
  ApplyFilter();
  Reload();
}

void TMatchInfo::TakePushedValues(std::uint32_t, korvane::IDataContainer* rows) {
  // The texts are taken out of the container before the lock is held, and the container is not
  // used after this call. If two lists arrive before the next UpdateRows, the later one replaces
  // the earlier.
  std::vector<std::string> texts = PushedValueTexts(rows);
  std::lock_guard<std::mutex> guard(pendingLock_);
  pendingValues_ = std::move(texts);
  hasPending_ = true;
}

void TMatchInfo::LoadValueList(const std::vector<std::string>& texts) {
  rawValues_ = texts;
  ReleaseFilterRows(&values_);
  FillUserFilter(values_, texts);
}

void TMatchInfo::RebuildDescription() {
  description_.clear();
  // Accounts are named only in multi-account mode and when some are checked. A search for "CU"
  // under the title "Contract" adds "Contract=CU ". If neither applies the text stays empty, and
  // MsgDraw and MsgMouseUp then leave out the strip and its button.
  if (allMode_ && !TFilterList::GetChecked(accounts_).empty()) {
    const int position = ColumnPosition(0);
    const std::wstring title = position >= 0 ? columns_[std::size_t(position)].title : L"";
    description_ += title + L"=" + JoinCheckedNames(accounts_);
  }
  if (search_[0] != L'\0') {
    const int position = ColumnPosition(2);
    const std::wstring title = position >= 0 ? columns_[std::size_t(position)].title : L"";
    description_ += title + L"=" + search_ + L" ";
  }
}

void TMatchInfo::ClearFilter() {
  description_.clear();
  ReleaseFilterRows(search_);
  search_[0] = L'\0';
  ReleaseFilterRows(&accounts_);
  RefreshUserFilter(accounts_);
  // In the all-accounts modes clearing means that no account is checked. Otherwise the rows keep
  // the checks that the refresh gave them.
  if (allAccountsFlag_ || allMode_)
    for (TFilterRow& row : accounts_) row.checked = 0;
  ApplyFilter();
  RedrawLater();
}

// ---- Messages and the menu --------------------------------------------------------------

void TMatchInfo::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case korvane::kViewMsgAddMenuItem: {
      const auto* item = reinterpret_cast<const korvane::TViewMenuItem*>(object);
      if (item == nullptr || item->Text == nullptr || menu_ == nullptr) return;
      // The counter only goes up, so the id of a removed entry is never given to a later one.
      const int id = 48 + menuAdded_;
      const bool separator = std::wcscmp(item->Text, L"-") == 0;
      // Each entry asks for position 3, right after the first three fixed items, so a later one
      // lands above those added before it.
      menu_->InsertMenu(3, item->Text, separator ? 38u : unsigned(id));
      menuEntries_[id] = MenuEntry{item->ViewKind, item->Text, item->Callback, item->RightsId};
      ++menuAdded_;
      return;
    }
    case korvane::kViewMsgRemoveMenuItem: {
      const auto* item = reinterpret_cast<const korvane::TViewMenuItem*>(object);
      if (item == nullptr || item->Text == nullptr || menu_ == nullptr) return;
      // Only the menu item goes; its record stays in menuEntries_. OnContextMenu and RunCommand
      // therefore ask the menu whether the item still exists.
      const int index = menu_->GetMenuInd(item->Text);
      if (index >= 0) menu_->DeleteMenu(index);
      return;
    }
    case korvane::kViewMsgMultiAccount: {
      const bool flag = object != 0;
      allAccountsFlag_ = flag;
      allMode_ = flag;
      const int position = ColumnPosition(0);
      if (position >= 0) columns_[std::size_t(position)].ignored = flag ? 0 : 1;
      RefreshHeader();
      ResetScroll();
      RefreshColumnLists();
      ApplyColumnWidths();
      // Comes last because it reads the two mode flags set above to decide on unchecking, and then
      // sends the query.
      ClearFilter();
      return;
    }
    default:
      TDataInfo::OnMessage(msg, data, object);
  }
}

bool TMatchInfo::ExportFormOneAllowed() {
  // Needs rows, one chosen account, exactly one user record for it, and a login with the expected
  // gateway and user type. If a step fails the answer is false and the menu item is greyed.
  if (page_.total <= 0 || !hasUserFilter_) return false;
  std::string user, sign;
  if (!FilterAccount(userFilter_, user, sign)) return false;
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return false;
  const void* record = nullptr;
  if (link->GetUsers(user.c_str(), sign.c_str(), &record, 1, false) != 1 || record == nullptr) return false;
  const auto* u = static_cast<const korvane::TUserRecord*>(record);
  if (u->Login == nullptr) return false;
  return FieldText(u->Login->TradeApi) == "CindralGateway" && u->Login->UserType == 't';
}

void TMatchInfo::OnContextMenu(std::int64_t, int x, int y) {
  if (menu_ == nullptr) return;
  const int exportOne = menu_->GetMenuInd(7u);
  if (exportOne >= 0) menu_->SetEnabled(exportOne, ExportFormOneAllowed() ? 1 : 0);
  // An added entry needs the chosen account's right.
  const korvane::TUserRecord* user = nullptr;
  std::string userNo, sign;
  // Without a single chosen account, user stays null and every added entry below is disabled.
  if (hasUserFilter_ && userFilter_.Kind == 0 && FilterAccount(userFilter_, userNo, sign)) {
    const void* record = nullptr;
    if (korvane::IClientLink* link = TradeLink())
      if (link->GetUsers(userNo.c_str(), sign.c_str(), &record, 1, false) == 1)
        user = static_cast<const korvane::TUserRecord*>(record);
  }
  for (const auto& [id, entry] : menuEntries_) {
    const int index = menu_->GetMenuInd(unsigned(id));
    if (index < 0) continue;
    bool allowed = false;
    if (user != nullptr && user->Login != nullptr) {
      // The rights are copied into a local array before the search. An entry with rights id 12 is
      // enabled when one of the sixteen values is 12.
      std::uint32_t rights[16];
      std::memcpy(rights, user->Login->Rights, sizeof rights);
      allowed = std::find(std::begin(rights), std::end(rights), std::uint32_t(entry.rightsId)) != std::end(rights);
    }
    menu_->SetEnabled(index, allowed ? 1 : 0);
  }
  GridScreenPoint(x, y);
  menu_->Show(x, y);
}

void TMatchInfo::RunCommand(unsigned int id) {
  switch (id) {
    case 4: ShowColumnSetup(); return;
    case 5: AutoSizeColumns(); return;
    case 6: Export(0); return;
    case 7: Export(1); return;
    default: break;
  }
  // A separator's entry is stored but no item carries its id.
  auto found = menuEntries_.find(int(id));
  if (id < 48 || found == menuEntries_.end() || found->second.callback == nullptr) return;
  // An entry whose item was removed from the menu is still in the map, so it is refused here.
  if (menu_ == nullptr || menu_->GetMenuInd(id) < 0) return;
  // The record is null when nothing or the sum row is selected, so a callback must accept that.
  // The pointer leads into page_, so it is good for the call only.
  found->second.callback(int(id), found->second.text.c_str(), SelectedRow());
}

void TMatchInfo::Export(int form) {
  korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
  korvane::TSaveFileSel* chooser = panels != nullptr ? panels->GetSaveFileSel() : nullptr;
  if (chooser == nullptr) {
    LogLine("fills not exported: FuncPanels has no save-file chooser");
    return;
  }
  wchar_t path[1024] = {};
  const std::wstring title = form == 0 ? title_ : GetDisplayLang().SelfDefineText(252);
  chooser->Show(path, 1024, GetOwnerForm(), title.c_str(), L".csv;.txt", 0x30);
  // An empty path means that no file was chosen, and nothing is written.
  if (path[0] == L'\0') return;
  ExportTo(path, form);
}

bool TMatchInfo::ExportTo(const std::wstring& path, int form) {
  return ExportTableTo(TableName(), path, std::uint8_t(form), "fills");
}

// ---- Drawing and the clear button -------------------------------------------------------

void TMatchInfo::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const bool light = keepLight_ != 0;
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(0, light));
  if (description_.empty()) return;
  // Worked out anew on each draw because the button hangs on the bottom edge: at a height of 200
  // it spans 181 to 196. MsgMouseUp tests clicks against this rectangle.
  clearButton_ = D2D_RECT_F{9, h - 19, 24, h - 4};
  const TIconFont& icons = GetIconFont();
  if (icons.fontFile && icons.formats[0] != nullptr)
    painter.DrawGlyph(0xE64B, clearButton_, ThemeColour(6, light), icons.formats[0]);
  painter.DrawText(description_.c_str(), D2D_RECT_F{34, h - 23, w - 10, h}, ThemeColour(6, light), TextFormat(), 0, 2);
}

void TMatchInfo::MsgMouseUp(unsigned short keys, int x, int y) {
  TDataInfo::MsgMouseUp(keys, x, y);
  // Without a description no button is drawn and the rectangle may be left from earlier, so it
  // must not be tested.
  if (description_.empty()) return;
  // The edges count as inside. ClearFilter empties the description, so a second click at the same
  // spot does nothing.
  if (float(x) >= clearButton_.left && float(x) <= clearButton_.right && float(y) >= clearButton_.top &&
      float(y) <= clearButton_.bottom)
    ClearFilter();
}

}  // namespace tradeviews
