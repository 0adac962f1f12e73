// The order lists' rows, columns, sorting, filters and drawing. The menu,
// the row actions and the quick price change are in OrderCommands.cpp.
#include "OrderInfo.h"
#include "SubOrderInfo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Edits.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Painter.h"
#include "SpinEdits.h"
#include "UserFilter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/StageStamps.h"
#include "korvane/vorn/VCMenu.h"

#if defined(KORVANE_STAGE_STAMPS) && KORVANE_STAGE_STAMPS
#include <map>
#include <unordered_map>
#endif

namespace tradeviews {

namespace {

using korvane::TOrderData;

// Ties a column id to the sort key that a table query uses. A column with no entry here can't be
// sorted.
struct SortKey {
  int column, key;
};
// Example: column 1 sorts by key 33, while column 3 is absent, so SortKeyOf gives -1 for it and
// its header gets no sort mark.
constexpr SortKey kSortKeys[] = {{0, 32}, {1, 33}, {2, 2}, {4, 0}, {5, 6}, {10, 1}, {11, 34}, {21, 39}};

// MarkAvailable tests these ids before the view type, so they win over the other lists.
// GetCellData has no case for them either, so such a cell would stay blank.
constexpr int kNeverShown[] = {16, 17, 30, 31};
// The columns for view type 14. Compared with kStopColumns it adds 15, 28, 29 and 42 and lacks 33.
constexpr int kConditionColumns[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 15, 21, 23, 28, 29, 32, 42};
constexpr int kStopColumns[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 21, 23, 32, 33};

// Filter list codes: states of each kind of list, order types, sources.
constexpr char kOrderStates[] = "0124356789ABCDEFGHI";
// The order of the characters is the order of the rows in the drop-down list. View type 10 uses
// this shorter set.
constexpr char kWorkingStates[] = "012457DE";
// Must keep '2' and 'D': InitView ticks these two codes in a new condition list, and a code
// without a row can't be ticked.
constexpr char kConditionStates[] = "0129BDH";
constexpr char kOrderTypes[] = "123456789ABCDFG";
constexpr char kSources[] = "EPJMCDSeacp";


// The array is taken by reference so that its length is deduced; a list can grow without a count
// to maintain.
template <std::size_t N>
bool OrderColumnListed(const int (&ids)[N], int id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

D3DCOLORVALUE OrderRgba(const Rgba& c) { return D3DCOLORVALUE{c.r, c.g, c.b, c.a}; }

// Makes an unticked filter row: the zeroed record leaves checked at 0 and ends the one-character
// value. The name is stored in GBK and its last byte forced to zero, in case a long text fills the
// field.
TFilterRow OrderCodeRow(const std::wstring& text, char code) {
  TFilterRow row{};
  WideToGbk(text.c_str(), row.name, sizeof row.name);
  row.name[sizeof row.name - 1] = '\0';
  row.value[0] = code;
  return row;
}

// Reads the configuration again at each call, so a changed setting is seen at the next one. With
// no link or a failed read it returns 0, which callers take as "off". The offset must stay below
// 256.
std::uint8_t OrderConfigByte(std::size_t offset) {
  std::uint8_t block[256] = {};
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || link->GetConfigBlock(0, block) != 1) return 0;
  return block[offset];
}

// The section name handed to InitView. View types without a case, 9 among them, share "OrderInfo".
const wchar_t* OrderSectionOf(int viewType) {
  switch (viewType) {
    case 10: return L"PendInfo";
    case 14: return L"NewCondition";
    case 15: return L"NewStopLoss";
    default: return L"OrderInfo";
  }
}

// "EXCH|T|COMMODITY|MONTH" or "EXCH COMMODITY MONTH".
std::string ExchangeOfContract(const std::string& contract) { return contract.substr(0, contract.find_first_of("| ")); }

// An extra above 0 selects the extended formatter and is passed on as one byte; callers here use 0
// to 3. The buffer starts zeroed, so a formatter that writes nothing gives an empty string.
std::wstring OrderPriceText(const char* contract, double price, int extra) {
  wchar_t text[260] = {};
  if (extra > 0)
    FormatPriceTextEx(contract, price, text, 260, std::uint8_t(extra));
  else
    FormatPriceText(contract, price, text, 260, 0);
  return text;
}

// The filter records of one "^" list, whole, in records of 100 characters.
void AddListRecords(std::vector<korvane::TTableConfigItem>& out, std::uint32_t kind, const std::string& text) {
  // An empty list still adds one record with its kind and a zeroed value, so the kind is present
  // in the query. Callers that want the kind left out must test for empty themselves, as
  // BuildFilters does for the accounts.
  if (text.empty()) {
    korvane::TTableConfigItem item{};
    item.ItemType = kind;
    out.push_back(item);
    return;
  }
  AppendFilterPieces(out, kind, text);
}

#if defined(KORVANE_STAGE_STAMPS) && KORVANE_STAGE_STAMPS
// The chain benchmark's stamp of a list's paint (stage-stamp builds only):
// once the grid has drawn, each row it drew whose order shows a state from
// the broker (the hub's own state 0 left out) that this list had not drawn
// for the order before. Key: the view type << 32 | the order id.
class TRowPaintStamps : public VCCallback {
 public:
  // One object serves all the lists. It is built at first use and tells the views apart by their
  // serial.
  static TRowPaintStamps& Get() {
    static TRowPaintStamps one;
    return one;
  }
  void Watch(TGridCtrl* grid) {
    if (grid != nullptr) grid->SetOnDrawAfter(this, static_cast<VCOnDraw>(&TRowPaintStamps::Drawn));
  }
  // Called from the view's destructor, so the map doesn't keep the states of closed lists.
  void Forget(std::uint64_t serial) { drawn_.erase(serial); }

 private:
  void Drawn(void* sender, void*) {
    // A void pointer must first go back to the base type it was made from; casting straight to
    // TGridCtrl could give a wrong address. NotifyUser is unwrapped through TDataInfo in the same
    // way.
    auto* grid = static_cast<TGridCtrl*>(static_cast<VCBaseCtrl*>(sender));
    auto* view = static_cast<TOrderInfo*>(static_cast<TDataInfo*>(grid->NotifyUser));
    if (view == nullptr) return;
    const TViewPage& page = view->Page();
    if (page.first != grid->ScrollRow) return;  // the cells drawn are not this page's (FillRows)
    std::unordered_map<std::int32_t, char>& drawn = drawn_[view->Serial()];
    // The rows DrawRows drew.
    const int shown = grid->ScrollRow + std::min(grid->GetVisibleRowCount(), grid->ScrollRowCount);
    for (std::uint32_t r = 0; r < page.count && r < page.records.size(); ++r) {
      // Page rows count from 0, grid rows include the fixed ones: with page.first 40, r 2 and one
      // fixed row this is grid row 43.
      const int row = page.first + int(r) + grid->FixedRows;
      if (row >= grid->ScrollRowCount || row >= shown) break;
      if (page.records[r].size() < sizeof(TOrderData)) continue;
      const auto* o = reinterpret_cast<const TOrderData*>(page.records[r].data());
      const char state = o->OrderState;
      const std::int32_t id = o->OrderId;
      // An order seen for the first time gets a '\0' entry from drawn[id], which differs from
      // every state that reaches this test. Just the last stamped state is kept, so an order that
      // goes from one state to another and back is stamped again.
      if (state == '0' || state == '\0' || drawn[id] == state) continue;
      drawn[id] = state;
      // The id is made unsigned before it is widened, otherwise a negative id would set all the
      // upper bits and spoil the view type. View type 9 with order 5 gives 0x900000005.
      korvane::stamps::Stamp(korvane::stamps::kOrderViewRow,
                             std::uint64_t(std::uint32_t(view->ViewType())) << 32 | std::uint32_t(id));
    }
  }

  std::map<std::uint64_t, std::unordered_map<std::int32_t, char>> drawn_;  // by view serial (UI thread)
};
#endif

}  // namespace

// The result -1 doubles as the test for "not sortable" in GetHeaderCell and OnHeaderWidth.
int TOrderInfo::SortKeyOf(int columnId) {
  for (const SortKey& s : kSortKeys)
    if (s.column == columnId) return s.key;
  return -1;
}

// The order matters: standAlone_ has to be set before InitView, whose MarkAvailable reads it
// through UserColumnShown. multiAccount_ is a snapshot taken here, while UserColumnShown reads the
// same configuration byte afresh.
TOrderInfo::TOrderInfo(int viewType, std::uint8_t keepLight, bool titleBar) : TDataInfo(keepLight) {
  statusBar_ = 1;
  titleBar_ = titleBar ? 1 : 0;
  SetViewType(viewType);
  // 32 is the key that kSortKeys gives to column 0, the order id.
  key_.SortColumn = 32;
  key_.SortDescending = 1;  // the first direction
  standAlone_ = IsSubOrderList();
  multiAccount_ = OrderConfigByte(74) != 0;
  InitView(OrderSectionOf(viewType), kColumns);
  BuildMenu();
}

// The view leaves the data view first, before its filter rows are released and its members
// destroyed.
TOrderInfo::~TOrderInfo() {
  GetDataView().RemoveView(this);
#if defined(KORVANE_STAGE_STAMPS) && KORVANE_STAGE_STAMPS
  TRowPaintStamps::Get().Forget(Serial());
#endif
  ReleaseFilterRows(&states_);
  ReleaseFilterRows(&types_);
  ReleaseFilterRows(&sources_);
  ReleaseFilterRows(&users_);
  ReleaseFilterRows(search_);
  if (menu_ != nullptr) menu_->Hide();
}

// Builds the parts on top of the base grid. The grid may be missing, so each use of it is guarded,
// but the editors are created in any case.
void TOrderInfo::InitView(const wchar_t* section, int columnCount) {
  TDataInfo::InitView(section, columnCount);
  if (grid_ != nullptr) grid_->FixedCols = 1;
#if defined(KORVANE_STAGE_STAMPS) && KORVANE_STAGE_STAMPS
  TRowPaintStamps::Get().Watch(grid_);
#endif
  // The cancel button is a read-only edit box without decoration. Its size here is provisional:
  // MsgSize gives it the width for the language and a height of 20.
  cancelAll_ = NewTvEdit(keepLight_ != 0);
  cancelAll_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  cancelAll_->Decoration = 0;
  cancelAll_->SetReadOnly(1);
  // Its text in the middle of the 20-unit strip, whole (from the top it
  // was cut at the bottom).
  cancelAll_->SetVAlign(VC_V_ALIGN_CENTER);
  cancelAll_->SetHAlign(VC_H_ALIGN_CENTER);
  cancelAll_->SetText(GetDisplayLang().GetText(L"OrderMenu", 1).c_str());
  cancelAll_->SetSize(70, 28);
  AddChild(cancelAll_);
  priceEdit_ = NewTvPriceEdit();
  fractEdit_ = NewTvFractEdit(keepLight_ != 0);
  fractEdit_->Hide();
  if (grid_ != nullptr) {
    // The two price editors are children of the grid, not of the view, so their positions are
    // relative to the grid.
    grid_->AddChild(priceEdit_);
    grid_->AddChild(fractEdit_);
  }
  sortColumn_ = 1;
  LoadColumns();
  MarkAvailable();
  // The lists must exist before the next step, which ticks rows in states_, and before
  // RefreshColumnLists hands their addresses to the grid.
  BuildFilterLists();
  // Condition lists open with states 2 and D ticked; the codes stand between "^" marks. The other
  // lists start with no state ticked, since OrderCodeRow makes unticked rows.
  if (IsConditionList()) TFilterList::SetChecked(states_, "^2^D^");
  // The new editors and button take the skin's colours at once, not only
  // at the next skin change (the edits' own defaults are light text).
  ColourEditors();
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

// Decides per column id whether this list may show it. Example: 30 is off everywhere, 33 is on
// just for view type 15, 28 just for 14, and 35 is on for the ordinary lists alone. It must run
// again whenever something that UserColumnShown reads has changed.
void TOrderInfo::MarkAvailable() {
  // Asked once before the loop, as the answer may need a configuration read through the link.
  const bool userShown = UserColumnShown();
  for (TColumnEntry& e : columns_) {
    bool available;
    if (OrderColumnListed(kNeverShown, e.id))
      available = false;
    else if (viewType_ == 14)
      available = OrderColumnListed(kConditionColumns, e.id);
    else if (viewType_ == 15)
      available = OrderColumnListed(kStopColumns, e.id);
    else
      available = e.id < 27 || e.id > 33;
    if (e.id == 34) {
      // This can take the account column away but not add it: for view types 14 and 15 it is
      // already off, because 34 is in neither list.
      available = available && userShown;
      if (IsSubOrderList()) e.keepOut = 0;  // the column dialog always lists it
    }
    e.available = available ? 1 : 0;
  }
}

// A sub-order list stays stand-alone even when false is passed. The flag decides on the account
// column, so availability, header, filter bindings and widths are all redone, in that order.
void TOrderInfo::SetStandAlone(bool standAlone) {
  standAlone_ = standAlone || IsSubOrderList();
  MarkAvailable();
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
  RebuildUsers();
}

// The configuration byte is tested last, so the link is asked only when none of the cheaper
// conditions already holds.
bool TOrderInfo::UserColumnShown() const {
  return standAlone_ || (hasFilter_ && filter_.Kind == 2) || IsSubOrderList() || OrderConfigByte(74) != 0;
}

// Each row pairs a text in the display language with its code. The texts are copied into the rows,
// so another language needs a new build. The vectors are refilled in place, which keeps the
// addresses given to the grid's headers valid.
void TOrderInfo::BuildFilterLists() {
  const TDisplayLang& lang = GetDisplayLang();
  const char* states = viewType_ == 10 ? kWorkingStates : IsConditionList() ? kConditionStates : kOrderStates;
  states_.clear();
  for (const char* c = states; *c != '\0'; ++c) states_.push_back(OrderCodeRow(lang.OrderStateText(*c, 0), *c));
  types_.clear();
  for (const char* c = kOrderTypes; *c != '\0'; ++c) types_.push_back(OrderCodeRow(lang.OrderFlagText(*c), *c));
  sources_.clear();
  for (const char* c = kSources; *c != '\0'; ++c) sources_.push_back(OrderCodeRow(lang.OrderWayText(*c), *c));
  RebuildUsers();
}

std::string TOrderInfo::FilterKey() const { return hasFilter_ ? MakeFilterKey(filter_) : std::string(); }

// With an account filter set, the ticks are put back from the filter after the refresh, so they
// follow the filter and not earlier clicks. Without one they stay as RefreshUserFilter leaves
// them.
void TOrderInfo::RebuildUsers() {
  ReleaseFilterRows(&users_);
  RefreshUserFilter(users_);
  if (hasFilter_) TFilterList::SetChecked(users_, FilterKey());
}

// ---- Account filter -------------------------------------------------------------------

void TOrderInfo::SetUserFilter(const char* text) {
  // The text is the board id of a copy of the filter record ("0": none).
  // Every view of the link group copies it; its sender drops it.
  korvane::TAccountFilterRecord record{};
  bool found = false;
  // Null or text that isn't a number gives 0, which takes the path that removes the filter. A
  // missing shell leads there too, even for a positive id.
  const long long id = text != nullptr ? std::atoll(text) : 0;
  korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell;
  if (id > 0 && shell != nullptr) {
    const int size = shell->GetBoardRecord(id, &record, int(sizeof record));
    // A record shorter than the full structure is accepted once its head is complete; what wasn't
    // filled stays zero from the initialisation.
    if (size >= int(korvane::kAccountFilterHead)) {
      found = true;
    } else {
      LogLine("order list: account filter %lld is not on the board", id);
      // Returns before any member is touched, so the filter in force stays as it was when the id
      // is no longer on the board.
      return;
    }
  }
  hasFilter_ = found;
  filter_ = found ? record : korvane::TAccountFilterRecord{};
  // The count comes from the sender, so it is capped before RebuildUsers builds the filter key
  // from the record.
  if (filter_.Count > korvane::kAccountFilterMax) filter_.Count = korvane::kAccountFilterMax;
  RebuildUsers();
  // RebuildUsers sets ticks only while a filter exists, so the ticks of the removed one have to be
  // cleared here.
  if (!found) TFilterList::SetChecked(users_, std::string());
  MarkAvailable();
  ApplyColumnWidths();
  ApplyFilter();
  OnTableReset();
}

// Takes the filter directly instead of by board id; null removes it. The record is copied, so the
// caller may drop its own afterwards. Availability follows the filter because kind 2 turns the
// account column on.
void TOrderInfo::SetFilter(const korvane::TAccountFilterRecord* record) {
  hasFilter_ = record != nullptr;
  filter_ = record != nullptr ? *record : korvane::TAccountFilterRecord{};
  if (filter_.Count > korvane::kAccountFilterMax) filter_.Count = korvane::kAccountFilterMax;
  RebuildUsers();
  ApplyFilter();
  MarkAvailable();
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

// The accounts come first: both the summary and the query read the ticks in users_, so the other
// way round they would work with the old ones.
void TOrderInfo::OnTableReset() {
  RebuildUsers();
  RebuildSummary();
  ApplyFilter();
  RedrawLater();
}

void TOrderInfo::Reload() { OnTableReset(); }

// ---- Filters ----------------------------------------------------------------------------

std::vector<korvane::TTableConfigItem> TOrderInfo::BuildFilters() const {
  std::vector<korvane::TTableConfigItem> out;
  // Accounts restrict the query only when at least one is ticked. The search item and the kinds 13
  // (states), 3 (types) and 4 (sources) are sent every time, ticked or not.
  const std::string users = TFilterList::GetChecked(users_);
  if (!users.empty()) AddListRecords(out, 2, users);
  out.push_back(SearchFilterItem(0, search_));
  AddListRecords(out, 13, TFilterList::GetChecked(states_));
  AddListRecords(out, 3, TFilterList::GetChecked(types_));
  AddListRecords(out, 4, TFilterList::GetChecked(sources_));
  return out;
}

// Sends the full set of filters each time, not just the change, so the ticks and the search text
// remain the single source of what is asked for.
void TOrderInfo::ApplyFilter() {
  const std::vector<korvane::TTableConfigItem> filters = BuildFilters();
  GetDataView().QueryTable(TableName(), filters.data(), std::uint32_t(filters.size()));
}

// Called after the user's change has reached the lists; query and summary are both derived from
// them again.
void TOrderInfo::OnFilterChanged() {
  ApplyFilter();
  RebuildSummary();
  RedrawLater();
}

void TOrderInfo::RefreshColumnLists() {
  if (grid_ == nullptr || grid_->ColCount <= 0) return;
  // The real type behind items depends on the mode: 1 is the wide search text, 2 and 3 are vectors
  // of TFilterRow. A wrong pairing compiles, as the pointer is untyped.
  struct Binding {
    int id, mode;
    void* items;
  };
  const Binding bindings[] = {
      {2, 1, search_}, {3, 2, &states_}, {14, 2, &types_}, {8, 2, &sources_}, {34, 3, &users_}};
  for (const Binding& b : bindings) {
    // Ids are fixed but positions depend on the current layout, so the bindings must be renewed
    // after the columns change. A column that isn't placed gives a negative position and is left
    // out.
    const int position = ColumnPosition(b.id);
    if (position >= 0) grid_->SetHeaderFilter(position, b.mode, b.items);
  }
}

// Builds the filter text of the status strip. Whether it is empty also matters: MsgDraw shows the
// clear button and MsgMouseUp accepts its click only when there is text.
void TOrderInfo::RebuildSummary() {
  summary_.clear();
  auto title = [&](int id) {
    const int position = ColumnPosition(id);
    return position >= 0 ? std::wstring(columns_[std::size_t(position)].title) : std::wstring();
  };
  if (multiAccount_ || standAlone_) {
    // Account names are the values themselves.
    if (!TFilterList::GetChecked(users_).empty()) summary_ += title(34) + L"=" + JoinCheckedNames(users_);
  }
  if (search_[0] != L'\0') summary_ += title(2) + L"=" + search_ + L" ";
  // States, sources and types show their texts, not their codes.
  auto addNames = [&](int id, const std::vector<TFilterRow>& rows) {
    std::wstring names;
    for (const TFilterRow& r : rows) {
      if (r.checked == 0 || r.value[0] == '\0') continue;
      wchar_t wide[60] = {};
      // strnlen stops at the end of the field when a name fills it without a terminator. 936 is
      // the GBK code page, matching what OrderCodeRow stored.
      MbToWide(std::string(r.name, strnlen(r.name, sizeof r.name)).c_str(), wide, 60, 936);
      names += wide;
      names += L' ';
    }
    if (!names.empty()) summary_ += title(id) + L"=" + names;
  };
  addNames(3, states_);
  addNames(8, sources_);
  addNames(14, types_);
}

// Drops the ticks and the search text, then queries again. An account filter in filter_ is not
// removed, so the next RebuildUsers ticks its accounts again.
void TOrderInfo::ClearFilters() {
  summary_.clear();
  ReleaseFilterRows(search_);
  search_[0] = L'\0';
  for (auto* rows : {&states_, &types_, &sources_, &users_}) {
    ReleaseFilterRows(rows);
    for (TFilterRow& r : *rows) r.checked = 0;
  }
  ApplyFilter();
  RedrawLater();
}

// ---- Header and sorting -----------------------------------------------------------------

void TOrderInfo::GetHeaderCell(TGridCellData& cell) {
  TDataInfo::GetHeaderCell(cell);
  // The cell must really be a TGridHeaderData here; the cast isn't checked.
  auto& header = static_cast<TGridHeaderData&>(cell);
  const int id = GetColumnId(cell.column);
  if (SortKeyOf(id) < 0) return;
  // 1 marks a sortable column that isn't the current one, 2 and 3 mark the current one with its
  // direction, 3 standing for sortFirst_.
  header.sortMark = id == sortColumn_ ? (sortFirst_ ? 3 : 2) : 1;
}

// Gives the default column order, with the account column in third place. Positions 0 to 4 become
// ids 0, 1, 34, 2, 3; position 34 becomes 33, and from 35 on both are equal. Each id still occurs
// once, so nothing is lost or doubled.
void TOrderInfo::GetColumnInfo(TColumnEntry& entry) {
  const int position = entry.id;
  entry.id = position == 2 ? 34 : position > 2 && position <= 34 ? position - 1 : position;
  TDataInfo::GetColumnInfo(entry);
}

void TOrderInfo::OnHeaderWidth(int column, int* width) {
  if (width == nullptr) return;
  const int id = GetColumnId(column);
  // Leaves room for a sort mark or a filter button, 15 units once even where a column has both, as
  // column 2 does. The ids named here are those bound in RefreshColumnLists and should change
  // together with them.
  if (SortKeyOf(id) >= 0 || id == 2 || id == 3 || id == 8 || id == 14 || id == 34) *width += 15;
}

void TOrderInfo::OnCellWidth(int column, const std::uint8_t*, int* width) {
  if (width != nullptr && GetColumnId(column) == 1) *width = std::min(*width, 165);
}

// ---- Rows and cells ---------------------------------------------------------------------

void TOrderInfo::UpdateRows(const void*) { FillRows(GetTopRow()); }

// Puts the current page into the grid. A negative topRow leaves the scroll position alone.
void TOrderInfo::FillRows(int topRow) {
  if (grid_ == nullptr) return;
  const std::uint8_t* selected = SelectedRow();
  if (shownEditor_ != nullptr) {
    std::int32_t id = -1;
    if (selected != nullptr) std::memcpy(&id, selected + offsetof(TOrderData, OrderId), 4);
    // The price editor belongs to one order. When that order has left the page or another is
    // selected, the editor is hidden, so a typed price can't end up on a different row.
    if (selected == nullptr || std::uint32_t(id) != editOrderId_) HidePriceEditor();
  }
  grid_->Updating = true;
  // One row more than the table has, for the header.
  grid_->SetRowCount(page_.total + 1);
  if (topRow >= 0) grid_->ScrollRow = topRow;
  // A page fetched for another scroll position isn't drawn, since its rows are not the ones in
  // view. The keys and the status text below are still updated.
  if (page_.first == GetTopRow()) {
    for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r) {
      const std::uint8_t* record = page_.records[r].data();
      // GetCellData reads the bytes as a TOrderData without a size check, so a short record must
      // be stopped here.
      if (page_.records[r].size() < sizeof(TOrderData)) continue;
      const bool grey = reinterpret_cast<const TOrderData*>(record)->IsDeleted == 'Y';
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        TGridCellData cell;
        BlankCell(cell, page_.first + int(r) + 1, int(c));
        cell.flags = 465;
        cell.indent = 5;
        cell.alignment = columns_[c].alignment;
        // Colours are laid in three layers: the style's, then those GetCellData sets for columns 4
        // and 5, then grey for a deleted order, which overrides both.
        if (style_ != nullptr) {
          cell.textColour = OrderRgba(style_->text[2]);
          cell.backColour = OrderRgba(style_->back[2]);
        }
        GetCellData(record, columns_[c].id, cell);
        if (grey) cell.textColour = ThemeColour(7, keepLight_ != 0);
        grid_->SetCell(cell);
      }
    }
  }
  grid_->Updating = false;
  // One key per page row. A missing or short record keeps an empty key, so the later keys still
  // line up with their rows.
  std::vector<std::string> keys(page_.count);
  for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r)
    if (page_.records[r].size() >= sizeof(TOrderData)) keys[r] = OrderKey(page_.records[r].data());
  // True when the page holds the entire table, such as first 0, count 30 and total 30. The
  // comparison is in 64 bits so that mixed signedness can't distort it.
  const bool whole = page_.first == 0 && std::int64_t(page_.count) >= std::int64_t(page_.total);
  kept_.Place(grid_, page_.first, std::move(keys), whole);
  // Must follow Place, because the status text comes from the selected row, which is looked up
  // through kept_.
  UpdateStatusText();
}

// Fills one cell from a raw record, which must be at least the size of TOrderData. Ids without a
// case leave the cell as the caller prepared it.
void TOrderInfo::GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) {
  if (record == nullptr) return;
  const auto& o = *reinterpret_cast<const TOrderData*>(record);
  const korvane::TOrderInsertReq& q = o.Insert;
  const std::string contract = FieldText(q.ContractNo);
  const bool light = keepLight_ != 0;
  const TDisplayLang& lang = GetDisplayLang();
  // Text for a trigger: side, condition and price. A side of 0 or 'N' means there is none, and the
  // cell stays empty instead of showing a price of zero.
  auto trigger = [&](char side, char condition, double price) {
    if (side == 0 || side == 'N') return std::wstring();
    return lang.PriceSideText(side) + L" " + lang.TriggerCondText(condition) + L" " +
           OrderPriceText(contract.c_str(), price, 0);
  };
  // Shared by columns 33 and 42. 'D' puts a label before the price, 'P' shows the bare price, and
  // other values give nothing.
  auto modeTrigger = [&]() {
    if (q.ReqFlag8 == 'D') return lang.SelfDefineText(227) + OrderPriceText(contract.c_str(), q.TriggerPrice, 0);
    if (q.ReqFlag8 == 'P') return OrderPriceText(contract.c_str(), q.TriggerPrice, 0);
    return std::wstring();
  };
  // For text shaped YYYY-MM-DD hh:mm:ss the time starts at position 11 and has 8 characters.
  // Shorter text gives an empty cell; without the length test substr could throw.
  auto timePart = [&](const std::string& when) { return when.size() >= 19 ? when.substr(11, 8) : std::string(); };
  auto datePart = [&](const std::string& when) { return when.size() >= 10 ? when.substr(0, 10) : std::string(); };
  switch (columnId) {
    case 0: SetCellText(cell, std::to_wstring(o.OrderId)); break;
    case 1: SetCellGbk(cell, timePart(FieldText(o.UpdateTime))); break;
    case 2: {
      // Zeroed, so with no link the cell shows an empty name.
      char name[101] = {};
      if (korvane::IClientLink* link = TradeLink()) link->GetContractDisplayName(contract.c_str(), name);
      name[100] = '\0';
      SetCellGbk(cell, name);
      break;
    }
    case 3: SetCellText(cell, lang.OrderStateText(o.OrderState, q.StrategyType)); break;
    case 4:
      SetCellText(cell, lang.DirectText(q.Direct));
      cell.textColour = ThemeColour(q.Direct == 'B' ? 4 : 5, light);
      break;
    case 5: {
      std::wstring text;
      // The order of the tests counts: for order type 'B' every offset but 'O' shows text 4,
      // whatever the strategy. Strategy 'J' changes the text for offsets 'C' and 'T' alone.
      if (q.OrderType == 'B')
        text = lang.GetText(L"OrderInfo", q.Offset == 'O' ? 3 : 4);
      else if (q.StrategyType == 'J' && (q.Offset == 'C' || q.Offset == 'T'))
        text = lang.GetText(L"OrderInfo", 4);
      else
        text = lang.OffsetText(q.Offset);
      SetCellText(cell, text);
      cell.textColour = ThemeColour(q.Offset == 'O' ? 4 : 5, light);
      break;
    }
    case 6: {
      // Two flags in one number: 2 for order way 'C' and 1 for StateFlag1 'Y', so both together
      // give 3. With 0 the plain formatter is used.
      const int extra = (q.OrderWay == 'C' ? 2 : 0) + (o.StateFlag1 == 'Y' ? 1 : 0);
      if (q.OrderType == '8') {
        SetCellText(cell, OrderPriceText(contract.c_str(), q.OrderPrice, extra) + L"/" +
                              OrderPriceText(contract.c_str(), q.OrderPrice2, extra));
        break;
      }
      // Here the order price is a distance from the price type, not a price, so it is shown in
      // ticks; a distance of 0 shows the type alone.
      if (IsConditionList() && q.ReqFlag5 != 'A') {
        const std::wstring type = lang.OrderPriceTypeText(q.ReqFlag5);
        if (q.OrderPrice == 0) {
          SetCellText(cell, type);
          break;
        }
        const std::wstring price = OrderPriceText(contract.c_str(), q.OrderPrice, extra);
        const double tick = GetCommodityRatio(contract.c_str());
        // Rounding is needed because the division is inexact: 0.6 / 0.2 gives slightly less than
        // 3, and cutting it off would show 2. A tick of 0 or less gives 0 ticks instead of a
        // division by zero.
        const long ticks = tick > 0 ? std::lround(std::fabs(q.OrderPrice) / tick) : 0;
        // The sign is taken from the formatted text, since fabs removed it from the count. With a
        // tick of 0.2, a distance of 0.6 reads as the type and " + 3".
        const bool minus = price.find(L'-') != std::wstring::npos;
        SetCellText(cell, type + (minus ? L" - " : L" + ") + std::to_wstring(ticks));
        break;
      }
      SetCellText(cell, OrderPriceText(contract.c_str(), q.OrderPrice, extra));
      break;
    }
    case 7:
      SetCellText(cell, q.OrderType == '8' ? std::to_wstring(q.OrderQty) + L"/" + std::to_wstring(q.OrderQty2)
                                           : std::to_wstring(q.OrderQty));
      break;
    case 8: SetCellText(cell, lang.OrderWayText(q.OrderWay)); break;
    case 9: SetCellText(cell, std::to_wstring(o.MatchQty)); break;
    case 10: {
      const std::string exchange = ExchangeOfContract(contract);
      const char hedge[2] = {q.Hedge, 0};
      std::wstring text = lang.HedgeText(exchange.c_str(), hedge);
      // Order types 'C' and 'E' carry a second hedge value, shown after a slash.
      if (q.OrderType == 'C' || q.OrderType == 'E') {
        const char second[2] = {q.Hedge2, 0};
        text += L"/" + lang.HedgeText(exchange.c_str(), second);
      }
      SetCellText(cell, text);
      break;
    }
    case 11: SetCellText(cell, lang.TriggerPriceText(q.AddOneIsValid)); break;
    case 12: SetCellGbk(cell, FieldText(o.OrderNo)); break;
    case 13:
      SetCellText(cell, q.OrderType == '8' ? OrderPriceText(contract.c_str(), o.MatchPrice, 2) + L"/" +
                                                 OrderPriceText(contract.c_str(), o.MatchPrice2, 2)
                                           : OrderPriceText(contract.c_str(), o.MatchPrice, 2));
      break;
    case 14: SetCellText(cell, lang.OrderFlagText(q.OrderType)); break;
    case 15:
      // Types '3' and '4' show a label and the trigger price; side and condition are not consulted
      // for them.
      if (q.OrderType == '3' || q.OrderType == '4')
        SetCellText(cell, lang.GetText(L"OrderInfo", 17) + OrderPriceText(contract.c_str(), q.TriggerPrice, 0));
      else
        SetCellText(cell, trigger(q.TriggerMode, q.TriggerCondition, q.TriggerPrice));
      break;
    case 18: SetCellGbk(cell, FieldText(o.SystemNo)); break;
    // Read as yes or no here, whereas column 42 reads the same field as an order kind when the
    // strategy is 'X'.
    case 19: SetCellText(cell, lang.YesNoText(q.ReqFlag4)); break;
    case 20: SetCellGbk(cell, FieldText(o.OperNo)); break;
    case 21: SetCellGbk(cell, timePart(FieldText(o.InsertTime))); break;
    case 22: SetCellGbk(cell, FieldText(o.UpdateDateTime)); break;
    case 23: SetCellText(cell, lang.ValidTypeText(q.ValidType)); break;
    case 24:
      if (q.ValidType == '2') SetCellGbk(cell, FieldText(q.ValidTime));
      break;
    case 25: SetCellText(cell, std::to_wstring(q.ReqQty2)); break;
    case 26: SetCellText(cell, std::to_wstring(q.ReqQty3)); break;
    case 27: SetCellText(cell, lang.OrderPriceTypeText(q.ReqFlag5)); break;
    case 28: SetCellGbk(cell, FieldText(q.ReqCode1)); break;
    case 29: SetCellText(cell, trigger(q.ReqFlag6, q.ReqFlag7, q.ReqPrice1)); break;
    case 32: SetCellText(cell, lang.OrderKindText(q.StrategyType)); break;
    case 33: SetCellText(cell, modeTrigger()); break;
    case 34: SetCellGbk(cell, FieldText(q.UserNo)); break;
    case 35: SetCellText(cell, lang.YesNoText(q.ForceClose)); break;
    case 36: SetCellGbk(cell, FieldText(o.ParticipantNo)); break;
    case 37: SetCellGbk(cell, FieldText(o.TraderNo)); break;
    case 38: SetCellGbk(cell, ExchangeOfContract(contract)); break;
    case 39: {
      std::wstring error;
      // The error text is UTF-8, unlike the fields shown through SetCellGbk, so it needs its own
      // conversion.
      Utf8ToWstring(FieldText(o.ErrorText).c_str(), error);
      SetCellText(cell, std::to_wstring(o.ErrorCode) + L" : " + error);
      break;
    }
    case 40: SetCellGbk(cell, datePart(FieldText(o.UpdateTime))); break;
    case 41: SetCellGbk(cell, datePart(FieldText(o.InsertTime))); break;
    case 42:
      if (q.StrategyType == 'X') SetCellText(cell, lang.OrderKindText(q.ReqFlag4) + L" " + modeTrigger());
      break;
    default: break;
  }
}

// Identity of an order across page changes. The \x1f separators keep neighbouring fields apart:
// without them "A1" and "2" would give the same key as "A" and "12". Null gives an empty key,
// which FindOrder takes as no order.
std::string TOrderInfo::OrderKey(const std::uint8_t* record) {
  if (record == nullptr) return {};
  const auto& o = *reinterpret_cast<const TOrderData*>(record);
  const korvane::TOrderInsertReq& q = o.Insert;
  return FieldText(q.UserNo) + '\x1f' + FieldText(q.Sign) + '\x1f' + std::to_string(o.OrderId) + '\x1f' +
         FieldText(q.ContractNo) + '\x1f' + q.Direct;
}

const std::uint8_t* TOrderInfo::SelectedRow() const {
  // Found by identity: the page may have been replaced since it was shown.
  return FindOrder(kept_.Chosen(grid_ != nullptr ? grid_->CurrentRow : 0));
}

// Searches just the current page, so an order that has scrolled off gives null. The result points
// into page_ and is valid only until the page is replaced.
const std::uint8_t* TOrderInfo::FindOrder(const std::string& key) const {
  if (key.empty()) return nullptr;
  const std::uint32_t n = std::min<std::uint32_t>(page_.count, std::uint32_t(page_.records.size()));
  for (std::uint32_t r = 0; r < n; ++r)
    if (page_.records[r].size() >= sizeof(TOrderData) && OrderKey(page_.records[r].data()) == key)
      return page_.records[r].data();
  return nullptr;
}

void TOrderInfo::UpdateStatusText() {
  // Cleared first, so the strip loses the old message when no row is selected. A selected order
  // without an error still shows its code, as "0 : ".
  statusText_.clear();
  const std::uint8_t* row = SelectedRow();
  if (row == nullptr) return;
  const auto& o = *reinterpret_cast<const TOrderData*>(row);
  std::wstring error;
  Utf8ToWstring(FieldText(o.ErrorText).c_str(), error);
  statusText_ = std::to_wstring(o.ErrorCode) + L" : " + error;
}

// ---- Skin, drawing and layout -----------------------------------------------------------

void TOrderInfo::ApplySkin() {
  ApplyMenuSkin(menu_.get());
  const bool light = keepLight_ != 0;
  if (grid_ != nullptr) {
    grid_->Style.back = ThemeColour(0, light);
    grid_->Style.line = ThemeColour(29, light);
    grid_->Style.selection = ThemeColour(9, light);
  }
  ColourEditors();
  MarkAvailable();
  ApplyStyle();
}

namespace {
const D3DCOLORVALUE kStatusLightBack{1, 0.95686275f, 0.8745098f, 1};
const D3DCOLORVALUE kStatusText{0.9607843f, 0.6509804f, 0.1372549f, 1};
}  // namespace

void TOrderInfo::ColourEditors() {
  const bool light = keepLight_ != 0;
  // The cast gives both pointers one type, which the initialiser list needs.
  for (korvane::kit::TEdit* edit : {static_cast<korvane::kit::TEdit*>(priceEdit_), cancelAll_}) {
    if (edit == nullptr) continue;
    edit->SetBackColor(ThemeColour(0, light), VC_STATUS_ALL);
    edit->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
    edit->SetFrameColor(ThemeColour(9, light), VC_STATUS_ALL);
  }
  const int skin = CurrentSkin();
  // The same test as in MsgDraw: the button has to take the background of the status strip it lies
  // on. In the dark case the colour set in the loop already matches.
  if (cancelAll_ != nullptr && !(skin == 2 || (skin == 1 && !light)))
    cancelAll_->SetBackColor(kStatusLightBack, VC_STATUS_ALL);
}

// Paints from back to front: background, title bar, then the 23-unit strip at the bottom.
void TOrderInfo::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const bool light = keepLight_ != 0;
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(0, light));
  if (titleBar_ != 0) {
    painter.FillRect(D2D_RECT_F{0, 0, w, float(titleBarHeight_)}, ThemeColour(11, light));
    const std::wstring title = GetDisplayLang().SelfDefineText(viewType_ == 9 ? 171 : 431);
    painter.DrawText(title.c_str(), D2D_RECT_F{20, 0, w - 70, float(titleBarHeight_)}, ThemeColour(6, light),
                     TextFormat(), 0, 2);
  }
  const int skin = CurrentSkin();
  const bool darkStatus = skin == 2 || (skin == 1 && !light);
  const D3DCOLORVALUE statusBack = darkStatus ? ThemeColour(0, light) : kStatusLightBack;
  painter.FillRect(D2D_RECT_F{0, h - 23, w, h}, statusBack);
  float x = 5;
  if (!summary_.empty()) {
    // Also the click area that MsgMouseUp tests, so it is set at each paint. At height 400 it runs
    // from 381 to 396 and is 15 units square. It stays active even when the icon font is missing
    // and no glyph is drawn.
    clearButton_ = D2D_RECT_F{5, h - 19, 20, h - 4};
    const TIconFont& icons = GetIconFont();
    if (icons.fontFile && icons.formats[0] != nullptr)
      painter.DrawGlyph(0xE64B, clearButton_, kStatusText, icons.formats[0]);
    x = 25;
    const std::wstring text = summary_ + L" " + statusText_;
    painter.DrawText(text.c_str(), D2D_RECT_F{x, h - 23, w - 80, h}, kStatusText, TextFormat(), 0, 2);
  } else {
    clearButton_ = D2D_RECT_F{};
    painter.DrawText(statusText_.c_str(), D2D_RECT_F{x, h - 23, w - 80, h}, kStatusText, TextFormat(), 0, 2);
  }
}

void TOrderInfo::MsgSize(float w, float h) {
  TDataInfo::MsgSize(w, h);
  if (cancelAll_ != nullptr) {
    // 1033 is the language id of US English, whose button text needs more room.
    const float width = GetDisplayGlobals().languageId == 1033 ? 150.0f : 80.0f;
    // At height 400 the button spans 378 to 398, inside the strip that starts at 377.
    cancelAll_->SetPos(w - width, h - 22);
    cancelAll_->SetSize(width, 20);
    ColourEditors();
  }
}

// The base class handles the click first. The edges of the button count as hits.
void TOrderInfo::MsgMouseUp(unsigned short keys, int x, int y) {
  TDataInfo::MsgMouseUp(keys, x, y);
  if (summary_.empty()) return;
  if (float(x) >= clearButton_.left && float(x) <= clearButton_.right && float(y) >= clearButton_.top &&
      float(y) <= clearButton_.bottom)
    ClearFilters();
}

// Unlike the text filters, Value holds the raw bytes of a double, so the reader must copy them
// back as one. Every 32-bit id fits a double exactly. memcpy avoids any demand on the field's
// alignment.
korvane::TTableConfigItem ParentFilterItem(std::uint32_t parentId) {
  korvane::TTableConfigItem item{};
  item.ItemType = 14;
  const double value = double(parentId);
  std::memcpy(item.Value, &value, sizeof value);
  return item;
}

}  // namespace tradeviews
