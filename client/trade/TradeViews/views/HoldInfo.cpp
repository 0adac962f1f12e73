// The position lists: columns, cells, server sorting and filters, the
// summary in the status line and drawing. Clicks, the menu and the closing
// of positions are in HoldCommands.cpp.
#include "HoldInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <set>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Format.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Menu.h"
#include "PageFill.h"
#include "Painter.h"
#include "UserFilter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/DataContainer.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeTabApi.h"
#include "korvane/vorn/VCTextPanel.h"
#include "platform/Codepage.h"

namespace tradeviews {

namespace {

struct HoldSortField {
  int column, field;
};
// SortFieldOf answers -1 for a column missing here. Field 0 is a real field (column 2), so callers
// must test for >= 0 and not for non-zero.
constexpr HoldSortField kHoldSortFields[] = {{0, 4}, {1, 2}, {2, 0}, {5, 19}, {6, 24}, {7, 25}, {9, 20}, {12, 1}};
// The columns the group list shows; every other column stays out of it.
constexpr int kHoldGroupColumns[] = {1, 2, 3, 7, 8, 12, 16, 17, 18, 31, 33};
// The columns the total row of the positions and details lists fills.
constexpr int kHoldTotalColumns[] = {1, 3, 5, 7, 9, 20, 22, 23, 24, 25, 26, 27};
// The commodity-type texts of the type filter (first number 673).
constexpr int kHoldTypeTexts[] = {0, 1, 2, 6};

// The summary record: table name, then the position summary.
constexpr std::size_t kSummaryRecord = 21 + sizeof(korvane::TTablePositionSummary);
// summary_ and pendingSummary_ are plain 73-byte arrays, and the offsets read from them count from
// the start of the table name. If the summary struct changes size, this stops the build before a
// copy or an offset goes wrong.
static_assert(kSummaryRecord == 73);

bool HoldListed(const int* begin, const int* end, int id) { return std::find(begin, end, id) != end; }

// The format must take exactly one double. Text beyond 127 characters is cut.
std::wstring HoldPrintf(const char* format, double value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return platform::ToWide(text);
}

std::wstring HoldAmount(double value) {
  wchar_t text[260] = {};
  FormatAmount(value, text);
  return text;
}

// A price with the contract's decimals plus `extra` (at most 10 in all).
std::wstring HoldPrice(const std::string& contract, double price, int extra) {
  wchar_t text[260] = {};
  FormatPriceTextEx(contract.c_str(), price, text, 260, std::uint8_t(extra));
  return text;
}

// The exchange is the text before the first bar or space: "SHFE|F|CU" gives "SHFE". With neither
// present, find_first_of returns npos and the whole text comes back.
std::string HoldExchangeOf(const std::string& contract) { return contract.substr(0, contract.find_first_of("| ")); }

}  // namespace

int THoldInfo::SortFieldOf(int columnId) {
  for (const HoldSortField& s : kHoldSortFields)
    if (s.column == columnId) return s.field;
  return -1;
}

THoldInfo::THoldInfo(int viewType, std::uint8_t keepLight, bool standAlone)
    : TDataInfo(keepLight), standAlone_(standAlone) {
  statusBar_ = 1;
  // The view type, like standAlone_ and multiAccount_, must be set before InitView runs, because
  // InitView ends in ColumnAvailable, which reads all three.
  SetViewType(viewType);
  totalRow_ = viewType == kPositions || viewType == kDetails;
  const wchar_t* section = viewType == kDetails ? L"HoldDetail" : viewType == kGroups ? L"HoldGroup" : L"HoldInfo";
  // The block starts zeroed, so without a link multiAccount_ is false.
  std::uint8_t block[92] = {};
  if (korvane::IClientLink* link = TradeLink()) link->GetConfigBlock(0, block);
  multiAccount_ = block[74] != 0;
  // A virtual call from a constructor runs this class's own InitView. An override in a derived
  // class would not be reached here.
  InitView(section, kColumns);
  // Field 3 belongs to no entry of kHoldSortFields, so the starting order is not one that table
  // can yield.
  key_.SortColumn = 3;
  BuildMenu();
}

THoldInfo::~THoldInfo() {
  // The data view never keeps a view that is gone (whoever registered it).
  GetDataView().RemoveView(this);
  ReleaseFilterRows(&types_);
  ReleaseFilterRows(&contracts_);
  ReleaseFilterRows(&users_);
  if (menu_ != nullptr) menu_->Show(false);
}

// The type and user lists are filled before ApplyConfigColumns, which attaches them to the header.
// It must also follow LoadColumns, since it marks the entries of columns_.
void THoldInfo::InitView(const wchar_t* section, int columnCount) {
  TDataInfo::InitView(section, columnCount);
  if (grid_ != nullptr) grid_->FixedCols = 2;
  sortColumn_ = 0;
  prevSortColumn_ = -1;
  BuildTypeList();
  RebuildUserList(false);
  LoadColumns();
  ApplyConfigColumns();
}

// Column 17 depends on standAlone_, so the columns are worked out again after the flag changes.
void THoldInfo::SetInTab(bool inTab) {
  standAlone_ = inTab;
  ApplyConfigColumns();
  ResetScroll();
}

void THoldInfo::ApplyConfigColumns() {
  MarkAvailable();
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

void THoldInfo::GetColumnInfo(TColumnEntry& entry) {
  // Positions map to the default order: the user first, then 0, 1, ...
  const int position = entry.id;
  // Position 0 gives column 17, 1 gives 0, 17 gives 16, and from 18 on position and id are equal.
  // Each id comes up once, so no column is doubled or lost.
  entry.id = position == 0 ? 17 : position <= 17 ? position - 1 : position;
  TDataInfo::GetColumnInfo(entry);
  entry.alignment = 0;
}

bool THoldInfo::ColumnAvailable(int id) const {
  if (id == 11) return false;
  if (viewType_ == kGroups && !HoldListed(std::begin(kHoldGroupColumns), std::end(kHoldGroupColumns), id)) return false;
  if (id == 4 && viewType_ != kPositions) return false;
  if (id == 32 && viewType_ != kPositions) return false;
  if ((id == 20 || id == 21) && viewType_ == kDetails) return false;
  // The account column shows only where rows of several accounts may be expected: a stand-alone
  // list, an account filter with a non-zero Kind, or the multi-account setting. A change to any of
  // these needs ApplyConfigColumns to take effect.
  if (id == 17) return standAlone_ || (hasFilter_ && filter_.Kind != 0) || multiAccount_;
  return true;
}

void THoldInfo::MarkAvailable() {
  for (TColumnEntry& e : columns_) e.available = ColumnAvailable(e.id) ? 1 : 0;
}

void THoldInfo::BuildTypeList() {
  ReleaseFilterRows(&types_);
  // The checked codes are read before the list is cleared, so a rebuild keeps the trader's choice.
  // Rows are matched by code and not by their text, which comes from the display language.
  const std::string checked = TFilterList::GetChecked(types_);
  types_.clear();
  const TDisplayLang& lang = GetDisplayLang();
  for (int n : kHoldTypeTexts) {
    const std::wstring text = lang.Text(lang.base[32] + n);
    const char code = lang.ParsePosText(text.c_str());
    TFilterRow row{};
    char gbk[50] = {};
    WideToGbk(text.c_str(), gbk, sizeof gbk);
    std::memcpy(row.name, gbk, 49);
    row.value[0] = code;
    row.checked = checked.find(std::string("^") + code + "^") != std::string::npos ? 1 : 0;
    types_.push_back(row);
  }
}

// Rebuilds the list from the ready accounts. The names listed before are noted first, because only
// an account that was not yet listed may be checked by the filter below; one the trader has
// unchecked stays unchecked.
void THoldInfo::RebuildUserList(bool selectFromFilter) {
  std::set<std::string> listed;
  for (const TFilterRow& r : users_) listed.insert(std::string(r.value, strnlen(r.value, sizeof r.value)));
  ReleaseFilterRows(&users_);
  RefreshUserFilter(users_);  // the ready accounts, their checks kept
  const std::string key = hasFilter_ ? MakeFilterKey(filter_) : std::string();
  if (selectFromFilter) {
    TFilterList::SetChecked(users_, key);
    return;
  }
  // The list holds only accounts whose login is ready: an account the
  // filter names that was not ready when the filter came is checked once
  // it is, so the choice takes effect instead of being dropped.
  if (!filterChecks_ || key.empty()) return;
  for (TFilterRow& r : users_) {
    const std::string user(r.value, strnlen(r.value, sizeof r.value));
    // The carets on both sides make the match exact: user "12" is not found in "^123^". If the
    // filter names 1001 and 1002 and only 1001 was listed, 1002 gets its check when it appears and
    // 1001 is left as it is.
    if (listed.count(user) == 0 && key.find("^" + user + "^") != std::string::npos) r.checked = 1;
  }
}

// ---- Skin, rows and cells -----------------------------------------------------------

void THoldInfo::ApplySkin() {
  TDataInfo::ApplySkin();
  if (menu_ != nullptr && menu_->Panel() != nullptr) {
    const bool light = keepLight_ != 0;
    menu_->Panel()->SetBackColor(ThemeColour(22, light), VC_STATUS_ALL);
    menu_->Panel()->SetFrameColor(ThemeColour(19, light), VC_STATUS_ALL);
  }
}

// Takes in what the reader thread left, then fills the page. The summary comes before the rows
// because column 21 divides by a sum held in summary_.
void THoldInfo::UpdateRows(const void*) {
  std::vector<std::string> values;
  bool hasValues = false;
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    if (hasPendingValues_) {
      // Swapping keeps the lock short; contracts_ is touched only after it is released. The
      // separate flag lets an empty list count as a push, so it replaces an older one.
      values.swap(pendingValues_);
      hasPendingValues_ = false;
      hasValues = true;
    }
  }
  if (hasValues) {
    ReleaseFilterRows(&contracts_);
    FillUserFilter(contracts_, values);
  }
  TakePendingSummary();
  FillRows(GetTopRow());
}

void THoldInfo::Reload() {
  // The user list goes first, so that an account checked in this step is already in the summary
  // text and in the filter that is sent.
  RebuildUserList(false);
  RebuildFilterSummary();
  ApplyFilter();
  RedrawLater();
}

// Grid row 0 is the header, so data rows count from 1 and the last has the number page_.total.
// With a total of 12, row 12 is the total row and rows 1 to 11 are positions.
bool THoldInfo::IsTotalRow(int gridRow) const { return totalRow_ && page_.total > 0 && gridRow == page_.total; }

void THoldInfo::FillRows(int topRow) {
  FillPageCells(topRow, sizeof(korvane::TPositionData),
                [&](const std::uint8_t* record, int gridRow, const TColumnEntry& column, TGridCellData& cell) {
                  if (!IsTotalRow(gridRow)) return GetCellData(record, column.id, cell);
                  // In the total row the cells of other columns stay empty, since a single
                  // contract, direction or price would mean nothing there. Column 1 carries the
                  // label in place of a contract name.
                  if (!HoldListed(std::begin(kHoldTotalColumns), std::end(kHoldTotalColumns), column.id)) return;
                  if (column.id == 1)
                    SetCellText(cell, GetDisplayLang().SelfDefineText(303));
                  else
                    GetCellData(record, column.id, cell);
                });
  PlaceSelection();
}

// ---- The selection --------------------------------------------------------------------

std::string THoldInfo::PositionKey(const std::uint8_t* record) const {
  if (record == nullptr) return {};
  korvane::TPositionData p;
  std::memcpy(&p, record, sizeof p);
  // The '\x1f' separators keep neighbouring fields apart, so "A1" with "2" differs from "A" with
  // "12". A zero hedge counts as 'N', so rows that differ only in that have the same identity.
  std::string key = FieldText(p.UserNo) + '\x1f' + FieldText(p.Sign) + '\x1f' + FieldText(p.ContractNo) + '\x1f' +
                    p.Direct + (p.Hedge != 0 ? p.Hedge : 'N');
  // A details row is one opening of the position: several share the rest.
  if (viewType_ == kDetails) key += '\x1f' + FieldText(p.PositionNo);
  return key;
}

void THoldInfo::PlaceSelection() {
  std::vector<std::string> keys(page_.count);
  std::string wanted;
  for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r) {
    const std::vector<std::uint8_t>& record = page_.records[r];
    // A short record or the total row keeps an empty key. The slot itself stays, so keys[r] still
    // belongs to row r of the page.
    if (record.size() < sizeof(korvane::TPositionData) || IsTotalRow(page_.first + int(r) + 1)) continue;
    keys[r] = PositionKey(record.data());
    // A remembered row key picks the first row whose leading text it is.
    const char* leading = reinterpret_cast<const char*>(record.data());
    if (hasWanted_ && wanted.empty() && !wantedLeading_.empty() &&
        std::string(leading, strnlen(leading, 51)) == wantedLeading_)
      wanted = keys[r];
  }
  // True when the page holds the entire table. Only then does a missing key mean the position is
  // gone; otherwise it may lie on another page.
  const bool whole = page_.first == 0 && std::int64_t(page_.count) >= std::int64_t(page_.total);
  const bool useWanted = hasWanted_;
  // The remembered row is used for one refresh only, found or not. Without this reset a later
  // refresh would move the selection again.
  hasWanted_ = false;
  wantedLeading_.clear();
  kept_.Place(grid_, page_.first, std::move(keys), whole, useWanted ? &wanted : nullptr);
}

// Fills one cell, for position rows and for the total row. An unknown commodity is allowed: kind
// is then 0 and option false, and the cells that need an option stay blank.
void THoldInfo::GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) {
  if (record == nullptr) return;
  korvane::TPositionData p;
  std::memcpy(&p, record, sizeof p);
  const std::string contract = FieldText(p.ContractNo);
  const korvane::TCommodityEntry* commodity = GetCommodityInfo(contract.c_str());
  const char kind = commodity != nullptr ? commodity->Core.CoverMode : '\0';
  const bool option = commodity != nullptr && commodity->Core.CommodityType == 'O';
  const bool light = keepLight_ != 0;
  const TDisplayLang& lang = GetDisplayLang();
  auto signColour = [&](double value) { cell.textColour = ThemeColour(value >= 0 ? 4 : 5, light); };
  switch (columnId) {
    case 0: SetCellText(cell, CommodityNameText(contract.c_str())); break;
    case 1: SetCellText(cell, ContractNameText(contract.c_str())); break;
    case 2:
      SetCellText(cell, lang.DirectText(p.Direct));
      cell.textColour = ThemeColour(p.Direct == 'B' ? 4 : 5, light);
      break;
    case 3: SetCellText(cell, std::to_wstring(p.PositionQty)); break;
    case 4: SetCellText(cell, std::to_wstring(p.PositionNumber2)); break;
    case 5:
      SetCellText(cell, HoldAmount(p.FloatProfitTrade));
      signColour(p.FloatProfitTrade);
      break;
    case 6: {
      if (p.ProfitCalcPrice == 0 || p.OpenPrice == 0) break;
      // A bought option is measured against its value less the profit, everything else against the
      // deposit. With value 1200 and profit 200 the divisor is 1000 and the cell shows 20.00%. A
      // divisor below 10 in size leaves the cell blank, which also rules out dividing by zero.
      const double divisor = option && p.Direct == 'B' ? p.PositionValue3 - p.FloatProfitTrade : p.Deposit;
      if (std::fabs(divisor) < 10) break;
      SetCellText(cell, HoldPrintf("%0.2f%%", p.FloatProfitTrade / divisor * 100));
      // The colour follows the prices and not the percentage: a sold position is in favour when
      // the price is at or below its opening price.
      const bool favour = p.Direct == 'B' ? p.ProfitCalcPrice >= p.OpenPrice : p.ProfitCalcPrice <= p.OpenPrice;
      cell.textColour = ThemeColour(favour ? 4 : 5, light);
      break;
    }
    case 7: SetCellText(cell, HoldAmount(p.Deposit)); break;
    case 8: SetCellText(cell, HoldPrice(contract, p.OpenPrice, viewType_ == kPositions || kind == 'U' ? 2 : 0)); break;
    case 9:
      SetCellText(cell, HoldAmount(p.FloatProfit));
      signColour(p.FloatProfit);
      break;
    // The position less today's lots: the lots held from earlier days, which
    // the hub's row carries (today's are the rest).
    case 10: SetCellText(cell, std::to_wstring(p.PrePositionQty)); break;
    case 12: {
      const std::string exchange = HoldExchangeOf(contract);
      const char hedge[2] = {p.Hedge, '\0'};
      SetCellText(cell, lang.HedgeText(exchange.c_str(), hedge));
      break;
    }
    case 13: SetCellText(cell, HoldPrice(contract, p.ProfitCalcPrice, kind == 'U' || kind == 'N' ? 2 : 0)); break;
    case 14: SetCellText(cell, HoldPrice(contract, p.PreSettlePrice, kind == 'U' || kind == 'N' ? 1 : 0)); break;
    case 15:
      if (option) SetCellText(cell, lang.Text(lang.base[30] + (p.PositionValue2 > 0 ? 0 : p.PositionValue2 < 0 ? 1 : 2)));
      break;
    case 16: SetCellGbk(cell, FieldText(p.PositionNo)); break;
    case 17: SetCellGbk(cell, FieldText(p.UserNo)); break;
    case 18: SetCellGbk(cell, HoldExchangeOf(contract)); break;
    case 19: SetCellGbk(cell, FieldText(p.CurrencyNo)); break;
    case 20:
      // The total row is let through by its row number, whatever its contract resolves to.
      if (option || IsTotalRow(cell.row)) SetCellText(cell, HoldPrice(contract, p.PositionValue1, 0));
      break;
    case 21: {
      double margin = 0;
      // Offset 41 is the same sum the status line shows under the title of column 7. It is copied
      // out because a double at that offset is not aligned. A deposit of 500 against a sum of 2000
      // gives 25.00%; before a summary has arrived the sum is zero and the cell stays blank.
      std::memcpy(&margin, summary_ + 41, sizeof margin);
      if (margin != 0) SetCellText(cell, HoldPrintf("%0.2f%%", p.Deposit * 100 / (margin + 0.0001)));
      break;
    }
    case 22: {
      if (!option || commodity == nullptr) break;
      // The series is the contract's month part before its call or put letter.
      const std::size_t bar = contract.rfind('|');
      std::string month = bar == std::string::npos ? std::string() : contract.substr(bar + 1);
      // The search starts at index 1, so the first character never counts as the side letter and
      // the month cannot become empty. "2406C3000" and "2406-C-3000" both give "2406".
      const std::size_t side = month.find_first_of("CP-", 1);
      if (side != std::string::npos) month.resize(side);
      const std::string series = FieldText(commodity->Core.CommodityNo) + "|" + month;
      const korvane::TSeriesEntry* entry = nullptr;
      korvane::IClientLink* link = TradeLink();
      // The cell is filled only when exactly one series comes back and it has an underlying; any
      // other answer leaves it blank.
      if (link == nullptr || link->GetOptionSeries(FieldText(commodity->Core.CommodityNo).c_str(), series.c_str(),
                                                   &entry, 1, false) != 1 ||
          entry == nullptr || entry->Underlying == nullptr)
        break;
      SetCellText(cell, ContractNameText(entry->Underlying->ContractNo));
      break;
    }
    case 23: case 24: case 25: case 26: case 27:
      // Columns 23 to 27 read elements 1 to 5 of PositionValues. Adding a column to this case
      // means checking that the index still lies inside the array.
      if (option || IsTotalRow(cell.row)) SetCellText(cell, HoldPrintf("%0.4f", p.PositionValues[columnId - 22]));
      break;
    case 28: {
      if (!option || commodity == nullptr) break;
      korvane::IClientLink* link = TradeLink();
      if (link != nullptr) SetCellText(cell, std::to_wstring(link->GetOptionSeriesCount(FieldText(commodity->Core.CommodityNo).c_str())));
      break;
    }
    case 29: SetCellText(cell, HoldPrintf("%0.2f", p.PositionValue3)); break;
    case 30: {
      // The move is signed in the position's favour: opened at 100 and now at 97, a bought
      // position shows -3 and a sold one 3. Zero takes the gain colour.
      const double move = p.Direct == 'B' ? p.ProfitCalcPrice - p.OpenPrice : p.OpenPrice - p.ProfitCalcPrice;
      SetCellText(cell, HoldPrice(contract, move, 0));
      signColour(move);
      break;
    }
    case 31: SetCellGbk(cell, FieldText(p.PositionText3)); break;
    case 32: SetCellText(cell, HoldAmount(p.PositionValue4)); break;
    case 33: {
      // 32 bytes from the opening date on, as the row carries them.
      const char* text = reinterpret_cast<const char*>(record) + 223;
      SetCellGbk(cell, std::string(text, strnlen(text, 32)));
      break;
    }
    default: break;
  }
}

void THoldInfo::GetHeaderCell(TGridCellData& cell) {
  TDataInfo::GetHeaderCell(cell);
  cell.indent = 10;
  const int id = GetColumnId(cell.column);
  if (SortFieldOf(id) >= 0) MarkSortHeader(cell, id, sortColumn_, sortToggled_);
}

void THoldInfo::OnHeaderWidth(int column, int* width) {
  const int id = GetColumnId(column);
  // The room is for the sort mark or the filter button. Column 17 has no sort field but does carry
  // a filter, so it must be named here.
  if (width != nullptr && (SortFieldOf(id) >= 0 || id == 0 || id == 1 || id == 17)) *width += 15;
}

// ---- Filters --------------------------------------------------------------------------

void THoldInfo::RefreshColumnLists() {
  if (grid_ == nullptr || grid_->ColCount <= 0) return;
  const int types = ColumnPosition(0), contracts = ColumnPosition(1), users = ColumnPosition(17);
  // The grid is given the addresses of the member lists. Refill these vectors in place and do not
  // swap in other objects.
  if (types >= 0) grid_->SetHeaderFilter(types, 2, &types_);
  if (contracts >= 0 && viewType_ != kGroups) grid_->SetHeaderFilter(contracts, 3, &contracts_);
  if (users >= 0) grid_->SetHeaderFilter(users, 3, &users_);
}

std::vector<korvane::TTableConfigItem> THoldInfo::FilterEntries() const {
  std::vector<korvane::TTableConfigItem> entries;
  auto pieces = [&](const std::string& text, std::uint32_t kind) {
    // An entry's value takes 100 bytes, so a long choice is spread over several entries of the
    // same kind.
    for (const std::string& piece : TFilterList::SplitCheckedText(text, 100)) {
      korvane::TTableConfigItem item{};
      item.ItemType = kind;
      std::memcpy(item.Value, piece.data(), std::min<std::size_t>(piece.size(), 100));
      entries.push_back(item);
    }
  };
  pieces(TFilterList::GetChecked(contracts_), 0);
  pieces(TFilterList::GetChecked(users_), 2);
  korvane::TTableConfigItem types{};
  types.ItemType = 1;
  const std::string codes = TFilterList::GetChecked(types_);
  std::memcpy(types.Value, codes.data(), std::min<std::size_t>(codes.size(), 100));
  // The type entry is sent even with no type checked, so the query never goes out without entries.
  entries.push_back(types);
  return entries;
}

void THoldInfo::ApplyFilter() {
  const std::vector<korvane::TTableConfigItem> entries = FilterEntries();
  GetDataView().QueryTable(TableName(), entries.data(), std::uint32_t(entries.size()));
}

void THoldInfo::OnFilterChanged() {
  ApplyFilter();
  RebuildFilterSummary();
  RedrawLater();
}

void THoldInfo::SetUserFilter(const char* text) {
  korvane::TAccountFilterRecord record{};
  // A text that cannot be read leaves hasFilter_ false. RebuildUserList, ColumnAvailable and
  // SetFilter test that flag before they use filter_.
  hasFilter_ = ReadFilterRecord(text, record);
  filter_ = record;
  filterChecks_ = standAlone_;
  RebuildUserList(standAlone_);
  ApplyFilter();
  Reload();
}

void THoldInfo::SetFilter(const korvane::TAccountFilterRecord* record) {
  const std::string before = hasFilter_ ? MakeFilterKey(filter_) : std::string();
  hasFilter_ = record != nullptr;
  filter_ = record != nullptr ? *record : korvane::TAccountFilterRecord{};
  // In a multi-account list that does not stand alone the filter leaves the user checks alone, so
  // the trader's own choice there survives a change of filter.
  filterChecks_ = !multiAccount_ || standAlone_;
  RebuildUserList(filterChecks_);
  if (before != (hasFilter_ ? MakeFilterKey(filter_) : std::string())) ApplyFilter();
  RebuildFilterSummary();
  // The filter's Kind can show or hide column 17, so the columns are worked out again.
  ApplyConfigColumns();
  ApplyFilter();
  RedrawLater();
}

void THoldInfo::TakePushedValues(std::uint32_t, korvane::IDataContainer* rows) {
  if (viewType_ == kGroups) return;  // the group list has no contract filter
  std::vector<std::string> texts;
  if (rows != nullptr) {
    const int n = rows->Count();
    for (int i = 0; i < n; ++i) {
      const auto* entry = static_cast<const char*>(rows->At(std::uint32_t(i)));
      // Entries are 51 bytes, so at most 50 are read and one without a terminator does not run on.
      // The texts are gathered before the lock is taken, and null rows count as an empty list.
      if (entry != nullptr) texts.emplace_back(entry, strnlen(entry, 50));
    }
  }
  std::lock_guard<std::mutex> guard(pendingLock_);
  pendingValues_ = std::move(texts);
  hasPendingValues_ = true;
}

void THoldInfo::TakeSummary(const void* record73) {
  // Only the positions list has a summary; the record is the 73 bytes the
  // data view copied, nothing past them is read.
  if (record73 == nullptr || viewType_ != kPositions) return;
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    // A newer summary overwrites one the UI thread has not yet taken, so only the latest is shown.
    std::memcpy(pendingSummary_, record73, kSummaryRecord);
    hasPendingSummary_ = true;
  }
  RedrawLater();
}

void THoldInfo::TakePendingSummary() {
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    if (!hasPendingSummary_) return;
    std::memcpy(summary_, pendingSummary_, sizeof summary_);
    hasPendingSummary_ = false;
  }
  // Runs outside the lock, since BuildNotice reads only summary_, which belongs to the UI thread.
  BuildNotice();
}

const std::wstring& THoldInfo::Notice() {
  TakePendingSummary();
  return notice_;
}

// Offsets count from the start of the record, whose first 21 bytes are the table name. Counts are
// at 21, 65 and 69, amounts at 25, 33, 41 and 49; the eight bytes from 57 are not shown. Values
// are copied out because these offsets are not aligned.
void THoldInfo::BuildNotice() {
  auto i32 = [&](std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, summary_ + at, 4);
    return v;
  };
  // Amounts as the lists show theirs: two decimals, grouped by thousands.
  auto f64 = [&](std::size_t at) {
    double v;
    std::memcpy(&v, summary_ + at, 8);
    return HoldAmount(v);
  };
  const TDisplayLang& lang = GetDisplayLang();
  std::wstring title7;
  // The label is the current title of column 7. If the column has no position, the amount follows
  // a bare colon.
  const int position = ColumnPosition(7);
  if (position >= 0) title7 = columns_[std::size_t(position)].title;
  notice_ = lang.SelfDefineText(198) + L":" + std::to_wstring(i32(21)) + L" ";
  notice_ += lang.SelfDefineText(379) + L":" + std::to_wstring(i32(65)) + L" ";
  notice_ += lang.SelfDefineText(380) + L":" + std::to_wstring(i32(69)) + L" ";
  notice_ += lang.SelfDefineText(377) + L":" + f64(25) + L" ";
  notice_ += lang.SelfDefineText(378) + L":" + f64(33) + L" ";
  notice_ += title7 + L":" + f64(41) + L" ";
  notice_ += lang.SelfDefineText(316) + L":" + f64(49);
}

void THoldInfo::RebuildFilterSummary() {
  filterSummary_.clear();
  auto add = [&](int columnId, const std::vector<TFilterRow>& rows) {
    // A list with no choice adds nothing. MsgDraw shows the clear button only when this text is
    // not empty.
    if (TFilterList::GetChecked(rows).empty()) return;
    const int position = ColumnPosition(columnId);
    const std::wstring title = position >= 0 ? columns_[std::size_t(position)].title : L"";
    std::wstring names;
    for (const TFilterRow& r : rows)
      if (r.checked != 0 && r.value[0] != '\0') names += platform::ToWide(FieldText(r.name), 936) + L" ";
    filterSummary_ += title + L"=" + names;
  };
  // In other lists the account choice stays out of the text, so on its own it brings up no clear
  // button.
  if (multiAccount_ || standAlone_) add(17, users_);
  add(0, types_);
  add(1, contracts_);
}

void THoldInfo::ClearFilter() {
  filterSummary_.clear();
  filterChecks_ = false;  // the trader cleared the choice: accounts that become ready stay unchecked
  for (std::vector<TFilterRow>* rows : {&types_, &contracts_, &users_}) {
    ReleaseFilterRows(rows);
    for (TFilterRow& r : *rows) r.checked = 0;
  }
  // Sent after the checks are gone, since FilterEntries reads them from the lists.
  ApplyFilter();
  RedrawLater();
}

// ---- Drawing and the clear button -------------------------------------------------------

void THoldInfo::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  // A summary that has just arrived is taken in first, so this drawing already shows it.
  TakePendingSummary();
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const bool light = keepLight_ != 0;
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(0, light));
  const D2D_RECT_F line{5, h - 23, w - 10, h};
  if (filterSummary_.empty()) {
    // The empty rectangle drops the button's old place once there is no filter to clear.
    clearButton_ = D2D_RECT_F{};
    painter.DrawText(notice_.c_str(), line, ThemeColour(6, light), TextFormat(), 0, 2);
    return;
  }
  // MsgMouseUp tests clicks against this same rectangle, so it is set again on each drawing to
  // follow the height: at 400 it runs from 381 to 396. The text starts at 34, right of the
  // button's edge at 24.
  clearButton_ = D2D_RECT_F{9, h - 19, 24, h - 4};
  const TIconFont& icons = GetIconFont();
  // Without the icon font the glyph is left out, but the button still takes clicks.
  if (icons.fontFile && icons.formats[0] != nullptr)
    painter.DrawGlyph(0xE64B, clearButton_, ThemeColour(6, light), icons.formats[0]);
  const std::wstring text = filterSummary_ + L" " + notice_;
  painter.DrawText(text.c_str(), D2D_RECT_F{34, h - 23, w - 10, h}, ThemeColour(6, light), TextFormat(), 0, 2);
}

void THoldInfo::MsgMouseUp(unsigned short keys, int x, int y) {
  TDataInfo::MsgMouseUp(keys, x, y);
  if (filterSummary_.empty()) return;
  if (float(x) >= clearButton_.left && float(x) <= clearButton_.right && float(y) >= clearButton_.top &&
      float(y) <= clearButton_.bottom)
    ClearFilter();
}

}  // namespace tradeviews
