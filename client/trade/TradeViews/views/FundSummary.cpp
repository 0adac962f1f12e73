/*
 * Turns a fund row into a one-line text of titled amounts and provides the page where the user
 * orders and hides those amounts. Both sides start from LoadSummaryItems, which repairs the saved
 * list so that it holds each item exactly once. The page edits its own copy in items_, and the
 * text follows only after the save message has written that copy to the configuration. FundAmount
 * and AmountText also serve the funds view.
 */
#include "FundSummary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <set>

#include "ColumnLayout.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "korvane/PipeRecords.h"

namespace tradeviews {

namespace {

constexpr const wchar_t* kSummarySection = L"FundSummaryCfg";

// The amount each item shows: its offset in the fund row and whether it is
// a ratio shown as a percentage.
struct SummaryValue {
  // Byte offset into the fund row, passed to FundAmount.
  int offset;
  bool percent;
};
// Indexed by item id, not by position in the user's order; ids 4 and 13 are the ratios.
constexpr SummaryValue kSummaryValues[kSummaryItems] = {
    {167, false}, {175, false}, {87, false},  {287, false}, {295, true},  {103, false}, {111, false}, {119, false},
    {127, false}, {95, false},  {79, false},  {71, false},  {223, false}, {271, true},  {191, false},
};

// Fills the title in the current display language, cut to 29 characters so that the terminator
// fits.
void SummaryTitle(TColumnEntry& item) {
  const std::wstring title = GetDisplayLang().GetText(kSummarySection, item.id);
  const std::size_t n = std::min<std::size_t>(title.size(), 29);
  std::wmemcpy(item.title, title.data(), n);
  item.title[n] = L'\0';
}

}  // namespace

// Copies the bytes because the offsets are not multiples of 8. A null row or an offset whose 8
// bytes would pass the end gives 0; in a 460-byte row the last offset that fits is 452.
double FundAmount(const void* fundRow460, int offset) {
  double value = 0;
  if (fundRow460 == nullptr || offset < 0 || std::size_t(offset) + sizeof value > sizeof(korvane::TMoneyData))
    return 0;
  std::memcpy(&value, static_cast<const std::uint8_t*>(fundRow460) + offset, sizeof value);
  return value;
}

// Two decimals in both forms: 1234.5 gives "1234.50", and as a percentage 0.1234 gives "12.34%".
std::wstring AmountText(double value, bool percent) {
  wchar_t text[64];
  if (percent) std::swprintf(text, 64, L"%0.2f%%", value * 100);
  else std::swprintf(text, 64, L"%0.2f", value);
  return text;
}

// Saved items keep their order and missing ones follow by id, visible. A saved list of 3, 3, 20, 1
// becomes 3, 1, 0, 2, 4 and so on to 14. Titles are set anew, so they follow the language and not
// the file.
std::vector<TColumnEntry> LoadSummaryItems() {
  std::vector<TColumnEntry> saved;
  bool newFormat = false;
  LoadHeaderConfig(kSummarySection, kSummaryItems, saved, newFormat);
  // The file is the user's: an item it names twice, or one outside the
  // fifteen, would show a value twice or none at all.
  std::vector<TColumnEntry> items;
  std::set<int> seen;
  for (TColumnEntry& item : saved) {
    // The range is tested before the insert, so an id outside it never enters the set.
    if (item.id < 0 || item.id >= kSummaryItems || !seen.insert(item.id).second) {
      LogLine("fund summary: saved item %d dropped (%s)", item.id,
              item.id < 0 || item.id >= kSummaryItems ? "no such item" : "named before");
      continue;
    }
    SummaryTitle(item);
    items.push_back(item);
  }
  for (int id = 0; id < kSummaryItems; ++id) {
    if (seen.count(id) != 0) continue;
    TColumnEntry item;
    item.id = id;
    item.visible = 1;
    item.width = 107;
    SummaryTitle(item);
    items.push_back(item);
  }
  return items;
}

// Reads the configuration on each call, so a saved change shows in the next text. Every visible
// item is followed by a space, the last one included.
std::wstring FormatFundSummary(const void* fundRow460) {
  if (fundRow460 == nullptr) return {};
  std::wstring text;
  for (const TColumnEntry& item : LoadSummaryItems()) {
    if (item.visible == 0) continue;
    if (item.id >= 0 && item.id < kSummaryItems) {
      const SummaryValue& v = kSummaryValues[item.id];
      text += std::wstring(item.title, wcsnlen(item.title, 30)) + L":" +
              AmountText(FundAmount(fundRow460, v.offset), v.percent);
    }
    text += L" ";
  }
  return text;
}

// ---- TFundSummary --------------------------------------------------------------------

TFundSummary::TFundSummary(std::uint8_t keepLight) : TParamInfo(keepLight) {
  rightHeader_ = true;
  // Has to precede InitView, which fills the grid from items_.
  items_ = LoadSummaryItems();
  InitView(L"FundSummary", 2);
  SetViewType(22);
  Listen({38});
  FillRows(GetTopRow());
}

void TFundSummary::InitView(const wchar_t* section, int columnCount) {
  TParamInfo::InitView(section, columnCount);
  ApplyFilter();
}

void TFundSummary::ApplyFilter() { FillRows(GetTopRow()); }

void TFundSummary::ApplyColumnWidths() { AlternateWidths(50, 100); }

// Row 0 is the header, so item i sits in row i + 1. Only rows in view are written; the argument is
// not used.
void TFundSummary::FillRows(int) {
  if (grid_ == nullptr) return;
  const int count = int(items_.size());
  grid_->Updating = true;
  grid_->SetRowCount(count + 1);
  TGridRange range;
  grid_->GetVisibleRange(range, false);
  for (int r = std::max(range.first, 1); r <= range.last && r <= count; ++r) {
    const TColumnEntry& item = items_[std::size_t(r - 1)];
    TGridCheckData check;
    CheckCell(check, r, item.visible != 0, &TFundSummary::OnSummaryCheckClick);
    grid_->SetCell(check);
    TGridCellData title;
    RowCell(title, r, 1, kAlignRight);
    std::wcsncpy(title.text, item.title, 29);
    grid_->SetCell(title);
  }
  grid_->Updating = false;
  grid_->RedrawLater();
}

// A static callback that gets the page through its user pointer. The row is checked because the
// header and rows past the list have no item.
void TFundSummary::OnSummaryCheckClick(void* user, TGridCellData* record, POINT) {
  auto* page = static_cast<TFundSummary*>(user);
  if (page == nullptr || record == nullptr || record->row < 1 || std::size_t(record->row) > page->items_.size())
    return;
  TColumnEntry& item = page->items_[std::size_t(record->row - 1)];
  item.visible = item.visible != 0 ? 0 : 1;
  // Kept in the working list until the host saves it (1246).
  page->ApplyFilter();
}

// Swaps the selected item with its neighbour and lets the selection follow it, so repeated moves
// carry the same item. From row 3, step -1 swaps items 2 and 1 and selects row 2. At either end
// nothing happens.
void TFundSummary::MoveCurrent(int step) {
  if (grid_ == nullptr || !grid_->SelectEnabled) return;
  const int index = grid_->CurrentRow - 1;
  const int target = index + step;
  if (index < 0 || std::size_t(index) >= items_.size() || target < 0 || std::size_t(target) >= items_.size()) return;
  std::swap(items_[std::size_t(index)], items_[std::size_t(target)]);
  FillRows(GetTopRow());
  grid_->SelectRow(target + 1);
}

void TFundSummary::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case korvane::kViewMsgSummaryUp:
      MoveCurrent(-1);
      return;
    case korvane::kViewMsgSummaryDown:
      MoveCurrent(1);
      return;
    case korvane::kViewMsgSummarySave:
      // The only place the order and the check marks are written out; without this message they
      // are lost with the page.
      SaveHeaderConfig(kSummarySection, items_);
      return;
    default:
      TParamInfo::OnMessage(msg, data, object);
  }
}

}  // namespace tradeviews
