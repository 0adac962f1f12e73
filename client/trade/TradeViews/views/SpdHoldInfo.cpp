/*
 * Shows spread positions in a server-sorted, server-filtered grid, and builds the window and the
 * embedded variant around it. Filter choices go out through ApplyFilter as table entries; rows
 * come back as raw byte records in page_, which FillRows turns into cells by way of CellText.
 * Value lists arrive on another thread, wait under pendingLock_ and are taken over by the next
 * UpdateRows. The window owns the grid, and its pop-ups work directly on the grid's two row
 * vectors. InitView has to run before a grid is used, since it loads the columns and resets the
 * sort state.
 */
#include "SpdHoldInfo.h"

#include <algorithm>
#include <cstring>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Factory.h"
#include "Format.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "Lists.h"
#include "PageFill.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "SpdLocalHoldTab.h"
#include "Startup.h"
#include "TabButton.h"
#include "ThemeControls.h"
#include "UserFilter.h"
#include "KitContractKey.h"
#include "korvane/ContractKey.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/vorn/VCMenu.h"

namespace tradeviews {

namespace {

using korvane::TSpreadPositionData;

constexpr float kSplitRatio = 0.38f;
constexpr std::size_t kFilterBytes = 100;

int HoldTextWidth(const wchar_t* text, platform::gfx::TextFormat* format) {
  return std::max(0, int(korvane::kit::MeasureText(text, format).width));
}

// Columns 2 to 5 hold two texts in one cell, a price and a quantity; only columns 0 and 1 answer a
// header click with a sort.
bool IsSplitColumn(int id) { return id >= 2 && id <= 5; }
bool IsSortable(int id) { return id == 0 || id == 1; }

std::wstring SpreadHoldPriceText(const std::string& contract, double value) {
  wchar_t text[260] = {};
  FormatPriceTextEx(contract.c_str(), value, text, 260, 2);
  return text;
}

// Copies at most 100 bytes and writes no terminator, so the item has to be zeroed beforehand, as
// BuildFilterRecords does with its braces.
void CopyBounded(korvane::TTableConfigItem& item, const std::string& text) {
  std::memcpy(item.Value, text.data(), std::min(text.size(), kFilterBytes));
}

}  // namespace

// Carries menu commands back to the view; it holds a plain pointer, so it must not be called after
// the view is gone.
class TSpdHoldInfo::Sink : public VCCallback {
 public:
  explicit Sink(TSpdHoldInfo* view) : view_(view) {}
  void OnCommand(void*, unsigned int id) { view_->RunCommand(id); }

 private:
  TSpdHoldInfo* view_;
};

// Leaves the columns unset: whoever creates the plain grid calls InitView afterwards. Menu ids 4
// and 5 are the ones RunCommand answers.
TSpdHoldInfo::TSpdHoldInfo(std::uint8_t keepLight) : TDataInfo(keepLight) {
  SetViewType(2);
  key_.SortColumn = 3;
  key_.PushEnabled = 1;
  sink_ = std::make_unique<Sink>(this);
  const TDisplayLang& lang = GetDisplayLang();
  menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 4).c_str(), 4);
  menu_->InsertMenu(-1, lang.SelfDefineText(51).c_str(), 5);
  menu_->SetOnCommand(sink_.get(), static_cast<VCOnMenuCommand>(&Sink::OnCommand));
  ApplyMenuSkin(menu_.get());
  LoadAccountList();
}

TSpdHoldInfo::~TSpdHoldInfo() {
  // Members are destroyed in reverse order of declaration, so sink_ goes before menu_; the menu is
  // hidden while its command target still exists.
  if (menu_ != nullptr) menu_->Hide();
}

void TSpdHoldInfo::InitView(const wchar_t* section, int columnCount) {
  TDataInfo::InitView(section, columnCount);
  if (grid_ != nullptr) {
    grid_->FixedCols = 1;
    grid_->DrawBorder = false;
  }
  // Back to the first column with no previous one, so that SortByHeader starts from a known state
  // whenever the grid is set up.
  sortColumn_ = 0;
  prevSortColumn_ = -1;
  LoadColumns();
  RefreshHeader();
  ApplyColumnWidths();
}

void TSpdHoldInfo::ApplySkin() {
  TDataInfo::ApplySkin();
  ApplyMenuSkin(menu_.get());
}

void TSpdHoldInfo::LoadAccountList() { RefreshUserFilter(accounts_); }

// The account list is refreshed first because the filter built next reads its checked rows through
// AccountKey.
void TSpdHoldInfo::Reload() {
  LoadAccountList();
  ApplyFilter();
}

std::string TSpdHoldInfo::AccountKey() const { return TFilterList::GetChecked(accounts_); }

std::vector<korvane::TTableConfigItem> TSpdHoldInfo::BuildFilterRecords() const {
  std::vector<korvane::TTableConfigItem> out;
  // A long account list goes whole, in pieces the server joins: cut at
  // 100 characters it would name a wrong account.
  AppendFilterPieces(out, 2, AccountKey());
  // With no account key there are no pieces, yet one blank account entry is still added, so the
  // result always holds an account entry followed by the value entry.
  if (out.empty()) out.push_back(korvane::TTableConfigItem{2, {}});
  korvane::TTableConfigItem values{};
  values.ItemType = 0;
  CopyBounded(values, TFilterList::GetChecked(values_));
  out.push_back(values);
  return out;
}

void TSpdHoldInfo::ApplyFilter() {
  const std::vector<korvane::TTableConfigItem> entries = BuildFilterRecords();
  GetDataView().QueryTable(TableName(), entries.data(), std::uint32_t(entries.size()));
}

// Runs outside the UI thread, so it only parks the texts and touches no list or control. They are
// extracted before the lock is taken, which keeps the lock short. A second push before the next
// UpdateRows replaces the first.
void TSpdHoldInfo::TakePushedValues(std::uint32_t, korvane::IDataContainer* rows) {
  std::vector<std::string> texts = PushedValueTexts(rows);
  std::lock_guard<std::mutex> guard(pendingLock_);
  pendingValues_ = std::move(texts);
  hasPending_ = true;
}

// The old rows are released before the list is refilled from the new texts.
void TSpdHoldInfo::LoadValueList(const std::vector<std::string>& texts) {
  ReleaseFilterRows(&values_);
  FillUserFilter(values_, texts);
}

// Swapping under the lock takes the parked texts and clears the flag in one step, so a push is
// consumed once. The list itself is rebuilt after the lock is released, so a pushing thread never
// waits for UI work.
void TSpdHoldInfo::UpdateRows(const void*) {
  std::vector<std::string> values;
  bool pending = false;
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    std::swap(pending, hasPending_);
    values.swap(pendingValues_);
  }
  if (pending) LoadValueList(values);
  FillRows(GetTopRow());
}

// Changes the view type and empties the value list, whose entries belong to the table being left.
// It asks the server for nothing: SwitchTable re-registers the grid and sends the filter when that
// is needed.
void TSpdHoldInfo::SwitchKind(bool combined) {
  SetViewType(combined ? 2 : 1);
  title_ = GetDisplayLang().SelfDefineText(220);
  ReleaseFilterRows(&values_);
  values_.clear();
  FillRows(0);
  ResetScroll();
}

// Returns the cell's main text and, for the split columns, writes the quantity to second, which
// may be null when the caller does not want it. An unknown column gives an empty text.
std::wstring TSpdHoldInfo::CellText(const TSpreadPositionData& row, int columnId, std::wstring* second) {
  const std::string contract = FieldText(row.ContractNo);
  auto pair = [&](double price, std::uint32_t qty) {
    // The cast makes a quantity stored unsigned show its sign: 4294967293 reads as -3. The cut at
    // 29 characters matches what FillRows copies into the cell.
    if (second != nullptr) *second = CutText(std::to_wstring(std::int32_t(qty)), 29);
    return SpreadHoldPriceText(contract, price);
  };
  switch (columnId) {
    // The contract text is parsed into a key and put together again in short form. Commodity AB,
    // number 2406, flag C and strike 80 give "AB2406C80" for type O, while the same type without a
    // number gives "ABO". Types not listed leave the cell empty.
    case 0: {
      korvane::TContractKey key{};
      korvane::common::ContractTextToKey(contract, key);
      const std::string commodity = FieldText(key.CommodityNo), number = FieldText(key.ContractNo1);
      std::string text;
      switch (key.CommodityType) {
        case 'F':
        case 'P':
        case 'Y': text = commodity + number; break;
        case 'O':
          text = number.empty() ? commodity + "O"
                                : commodity + number + std::string(1, key.CallOrPutFlag1) + FieldText(key.StrikePrice1);
          break;
        default: break;
      }
      return platform::ToWide(text, platform::kCodePageGbk);
    }
    case 1: return platform::ToWide(FieldText(row.Account), platform::kCodePageGbk);
    // The headings name a side each: the long and short totals, and the
    // day's buy and sell fills. The row's first pairs are the summary's
    // net figures (a short position is a negative quantity there), which
    // belong under no side.
    case 2: return pair(row.Price248, std::uint32_t(row.Count256));
    case 3: return pair(row.Price191, row.Qty199);
    case 4: return pair(row.Price260, std::uint32_t(row.Count268));
    case 5: return pair(row.Price203, row.Qty211);
    case 6: return SpreadHoldPriceText(contract, row.Value215);
    case 7: return SpreadHoldPriceText(contract, row.Value223);
    case 8: return SpreadHoldPriceText(contract, row.Value231);
    // Columns 9 and 10 repeat the quantities of columns 2 and 4 as plain cells of their own.
    case 9: return std::to_wstring(row.Count256);
    case 10: return std::to_wstring(row.Count268);
    default: return {};
  }
}

// The second text gets 0.38 of the column and the main text the rest, so each width plus 15 of
// margin is divided by its share and the larger result wins. Widths 50 and 20 give 104 and 92, so
// 104; widths 50 and 40 give 104 and 144, so 144.
int TSpdHoldInfo::SplitWidth(int mainWidth, int secondWidth) {
  return std::max(int(float(mainWidth + 15) / (1 - kSplitRatio)), int(float(secondWidth + 15) / kSplitRatio));
}

void TSpdHoldInfo::WidenSplitColumns() {
  if (grid_ == nullptr || TextFormat() == nullptr) return;
  bool widened = false;
  for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r) {
    // A record shorter than the row structure is skipped, as copying it would read past its end.
    if (page_.records[r].size() < sizeof(TSpreadPositionData)) continue;
    auto row = std::make_unique<TSpreadPositionData>();
    // The record is a plain byte buffer, so it is copied into a real row object before its fields
    // are read.
    std::memcpy(row.get(), page_.records[r].data(), sizeof *row);
    for (TColumnEntry& column : columns_) {
      if (!IsSplitColumn(column.id)) continue;
      std::wstring second;
      const int main = HoldTextWidth(CellText(*row, column.id, &second).c_str(), TextFormat());
      const int need = SplitWidth(main, HoldTextWidth(second.c_str(), TextFormat()));
      // Widths are raised in place, so after the last row each split column fits the widest loaded
      // row.
      if (column.width >= need) continue;
      column.width = need;
      widened = true;
    }
  }
  // Only ever wider, and not saved: the user's own widths stay in the file.
  if (widened) ApplyColumnWidths();
}

// Rebuilds the cells from the loaded page. A topRow of zero or more scrolls there first; a
// negative one keeps the present position.
void TSpdHoldInfo::FillRows(int topRow) {
  if (grid_ == nullptr) return;
  // A price cut short ("68013···") reads as another price: a split column
  // too narrow for a row's price grows to fit it.
  if (page_.first == GetTopRow()) WidenSplitColumns();
  // Updating stays set for the whole refill and is cleared just before the single redraw request,
  // so any return added in between must clear it too.
  grid_->Updating = true;
  // One row more than the table has, because grid row 0 is the header.
  grid_->SetRowCount(page_.total + 1);
  if (topRow >= 0) grid_->ScrollRow = topRow;
  const bool light = keepLight_ != 0;
  // Tested again because the scroll position may have changed just above. If the page starts
  // elsewhere its records belong to other rows, so no cells are written until the matching page
  // arrives.
  if (page_.first == GetTopRow()) {
    for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r) {
      if (page_.records[r].size() < sizeof(TSpreadPositionData)) continue;
      auto row = std::make_unique<TSpreadPositionData>();
      std::memcpy(row.get(), page_.records[r].data(), sizeof *row);
      // The record's place in the whole table: with page_.first 40, the third record has index 42
      // and goes to grid row 43.
      const int index = page_.first + int(r);
      const int gridRow = index + 1;
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        const int id = columns_[c].id;
        TGridSplitData cell;
        RowCell(cell, gridRow, int(c));
        // Striped rows: every even row of the table half transparent.
        if (index % 2 == 0) cell.backColour.a *= 0.5f;
        std::wstring second;
        SetCellText(cell, CellText(*row, id, IsSplitColumn(id) ? &second : nullptr));
        // Columns 7 and 8 are coloured by sign, and zero takes the same colour as a gain.
        if (id == 7 || id == 8) {
          const double value = id == 7 ? row->Value223 : row->Value231;
          cell.textColour = ThemeColour(value >= 0 ? 4 : 5, light);
        }
        if (IsSplitColumn(id)) {
          cell.kind = kCellSplit;
          cell.ratio = kSplitRatio;
          std::wcsncpy(cell.second, second.c_str(), 29);
          grid_->SetCell(cell);
        } else {
          // Passed as the base type, so a column without a second text is stored as an ordinary
          // cell.
          grid_->SetCell(static_cast<const TGridCellData&>(cell));
        }
      }
    }
  }
  grid_->Updating = false;
  grid_->RedrawLater();
}

void TSpdHoldInfo::GetHeaderCell(TGridCellData& cell) {
  TDataInfo::GetHeaderCell(cell);
  cell.indent = 10;
  const int id = GetColumnId(cell.column);
  // The downcast relies on the grid handing in a TGridHeaderData here; any other cell object would
  // be written out of bounds.
  auto& header = static_cast<TGridHeaderData&>(cell);
  if (id == 0) header.sortMark = 3;
  if (id == 1) header.sortMark = 1;
}

// Column 3 starts hidden, after the base class has filled in the entry; CellText still serves it
// once the user turns it on.
void TSpdHoldInfo::GetColumnInfo(TColumnEntry& entry) {
  TDataInfo::GetColumnInfo(entry);
  if (entry.id == 3) entry.visible = 0;
}

// The low 32 bits hold the row and the high 32 bits the column, so 0x200000000 is column 2 of the
// header row. Clicks below the header are ignored.
void TSpdHoldInfo::OnCellClick(std::int64_t packedCell) {
  const std::int32_t row = std::int32_t(std::uint32_t(packedCell));
  const std::int32_t column = std::int32_t(std::uint64_t(packedCell) >> 32);
  if (column < 0 || row != 0) return;
  const int id = GetColumnId(column);
  // Column 0 sorts by server field 2 and column 1 by field 3, the field the constructor starts
  // with.
  if (IsSortable(id)) SortByHeader(sortColumn_, prevSortColumn_, sortToggled_, column, id, id == 0 ? 2 : 3);
  FillRows(0);
}

void TSpdHoldInfo::OnContextMenu(std::int64_t, int x, int y) {
  if (menu_ == nullptr) return;
  // Turns the grid's coordinates into screen coordinates in place, which is what the menu is shown
  // with.
  GridScreenPoint(x, y);
  menu_->Show(x, y);
}

void TSpdHoldInfo::RunCommand(unsigned int id) {
  if (id == 4) ShowColumnSetup();
  if (id == 5) AutoSizeColumns();
}

// Measures from scratch, so unlike WidenSplitColumns it can also narrow a column, and it saves the
// result. Each column starts from its title plus 20, and 15 more if sortable: a sortable title 40
// wide starts at 75. Only the rows already loaded are measured.
void TSpdHoldInfo::AutoSizeColumns() {
  if (grid_ == nullptr || TextFormat() == nullptr) return;
  std::vector<int> widths(columns_.size());
  for (std::size_t c = 0; c < columns_.size(); ++c)
    widths[c] = HoldTextWidth(columns_[c].title, TextFormat()) + 20 + (IsSortable(columns_[c].id) ? 15 : 0);
  grid_->ScrollRow = 0;
  grid_->HorzOffset = 0;
  for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r) {
    if (page_.records[r].size() < sizeof(TSpreadPositionData)) continue;
    auto row = std::make_unique<TSpreadPositionData>();
    std::memcpy(row.get(), page_.records[r].data(), sizeof *row);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const int id = columns_[c].id;
      std::wstring second;
      const int main = HoldTextWidth(CellText(*row, id, &second).c_str(), TextFormat()) + 15;
      if (!IsSplitColumn(id)) {
        widths[c] = std::max(widths[c], main);
        continue;
      }
      // SplitWidth adds its own margin of 15, so the one added above is taken off again first.
      widths[c] = std::max(widths[c], SplitWidth(main - 15, HoldTextWidth(second.c_str(), TextFormat())));
    }
  }
  for (std::size_t c = 0; c < columns_.size(); ++c) columns_[c].width = widths[c];
  ApplyColumnWidths();  // a column the view never shows stays at 0
  SaveColumns();
  FillRows(0);
}

// ---- The embedded kind-8 grid -----------------------------------------------------------

TSpdHoldInfoEx::TSpdHoldInfoEx(std::uint8_t keepLight) : TSpdHoldInfo(keepLight) {
  // Called from the constructor body, where the object is already a TSpdHoldInfoEx, so InitView
  // reaches this class's LoadColumns and the account column is withdrawn from the start.
  InitView(L"SpdHoldInfo", kColumns);
  SetViewType(1);
  title_ = GetDisplayLang().SelfDefineText(220);
  FillRows(GetTopRow());
  ResetScroll();
}

void TSpdHoldInfoEx::LoadColumns() {
  TDataInfo::LoadColumns();
  auto found = std::find_if(columns_.begin(), columns_.end(), [](const TColumnEntry& e) { return e.id == 1; });
  // If the saved columns lack id 1, the first column is withdrawn instead; an empty list is left
  // alone.
  if (found == columns_.end()) found = columns_.begin();
  // Unavailable: no width, and kept out of the column dialog.
  if (found != columns_.end()) found->available = 0;
}

// Without a host choice the key is empty, and BuildFilterRecords then sends its blank account
// entry.
std::string TSpdHoldInfoEx::AccountKey() const { return hasFilter_ ? MakeFilterKey(filter_) : std::string(); }

// Null clears the choice. The record is copied and its count limited to the array's maximum before
// ApplyFilter builds a key from it, so the host need not keep its record.
void TSpdHoldInfoEx::SetFilter(const korvane::TAccountFilterRecord* record) {
  hasFilter_ = record != nullptr;
  filter_ = record != nullptr ? *record : korvane::TAccountFilterRecord{};
  if (filter_.Count > korvane::kAccountFilterMax) filter_.Count = korvane::kAccountFilterMax;
  ApplyFilter();
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

void TSpdHoldInfoEx::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  // A skin change is handled completely here and does not reach the base class.
  if (msg == kMsgSkinChanged) {
    ApplySkin();
    return;
  }
  TSpdHoldInfo::OnMessage(msg, data, object);
}

void TSpdHoldInfoEx::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  TSpdHoldInfo::MsgDraw(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  const bool light = keepLight_ != 0;
  korvane::kit::TPainter painter(renderTarget);
  // The caption band takes the top 22 units; MsgSize starts the grid at 23, so the two never
  // overlap.
  painter.FillRect(D2D_RECT_F{0, 0, w, 22}, ThemeColour(11, light));
  painter.DrawText(GetDisplayLang().SelfDefineText(0).c_str(), D2D_RECT_F{8, 0, w, 22}, ThemeColour(6, light),
                   TextFormat(), 0, 2);
}

void TSpdHoldInfoEx::MsgSize(float w, float h) {
  if (grid_ != nullptr) {
    grid_->SetPos(0, 23);
    grid_->SetSize(w, std::max(h - 23, 0.0f));
  }
  // The new height can show a different number of rows, so the loaded ones are laid out at once
  // and the table is requested again.
  FillRows(GetTopRow());
  GetDataView().RequestTable(TableName(), false);
}

// ---- The "SpeadHold" window -------------------------------------------------------------

class TSpreadHoldView::Sink : public VCCallback, public korvane::kit::baseproc {
 public:
  explicit Sink(TSpreadHoldView* view) : view_(view) {}
  void OnMessage(int msg, std::int64_t, std::int64_t) override {
    // The check box reports here because the constructor makes this sink its Owner; the other
    // messages are dropped.
    if (msg == 1329) view_->SwitchTable(true);
  }
  void OnDown(void* sender, unsigned short, int, int) {
    view_->OpenFilter(sender == view_->DropDown(0) ? 0 : 1);
  }
  // Both static callbacks cast owner back to the window, so Owner must be set to the window itself
  // and not to this sink.
  static void OnTab(void* owner, int position) { static_cast<TSpreadHoldView*>(owner)->SelectTab(position); }
  static void OnPopupChanged(void* owner, TFilterList*) { static_cast<TSpreadHoldView*>(owner)->Grid()->ApplyFilter(); }

 private:
  TSpreadHoldView* view_;
};

TSpreadHoldView::TSpreadHoldView() {
  sink_ = std::make_unique<Sink>(this);
  GetDataView().AttachView(38, this);
  const TDisplayLang& lang = GetDisplayLang();
  for (int i = 0; i < 2; ++i) {
    downs_[i] = CreateThemeDownBoxRO(this, lang.SelfDefineText(20 + i).c_str(), false);
    downs_[i]->SetOnClick(sink_.get(), static_cast<VCOnMouse>(&Sink::OnDown));
  }
  check_ = CreateThemeCheck(this, lang.SelfDefineText(22).c_str(), false);
  check_->SetChecked(1);
  // The box must report after it has toggled, because SwitchTable reads its state to choose the
  // table.
  check_->AnnounceBeforeToggle = false;
  check_->Owner = sink_.get();
  grid_ = new TSpdHoldInfo(0);
  grid_->InitView(L"SpdHoldInfo", TSpdHoldInfo::kColumns);
  GetDataView().AddView(grid_);
  grid_->ApplyFilter();
  AddChild(grid_);
  local_ = new TSpdLocalHoldTab();
  AddChild(local_);
  tabs_ = new TabButton(0);
  tabs_->Owner = this;
  tabs_->OnChange = &Sink::OnTab;
  AddChild(tabs_);
  // Sets the grid's kind and title from the box without registering it again: the box starts
  // checked, which matches the view type the grid was added with.
  SwitchTable(false);
  tabs_->AddTab(0, lang.SelfDefineText(0).c_str(), grid_);
  tabs_->AddTab(1, lang.SelfDefineText(385).c_str(), local_);
  tabs_->Selected = 0;
  local_->Hide();
  Recolour();
}

TSpreadHoldView::~TSpreadHoldView() {
  // The pop-ups go first, as their source is the pair of row vectors inside the grid deleted
  // below.
  for (TFilterList*& popup : popups_) {
    delete popup;
    popup = nullptr;
  }
  // The grid leaves the data view before it is deleted, so no update can reach a dead view.
  GetDataView().RemoveView(grid_);
  GetDataView().DetachView(38, this);
  DelChild(grid_);
  delete grid_;
  DelChild(local_);
  delete local_;
}

// On a click the grid leaves the data view under its old type, changes kind, and is added again
// under the new one. Then its key and its filter go out, so the order of these calls matters.
void TSpreadHoldView::SwitchTable(bool click) {
  const bool combined = check_->GetChecked() != 0;
  if (click) GetDataView().RemoveView(grid_);
  grid_->SwitchKind(combined);
  if (!click) return;
  GetDataView().AddView(grid_);
  GetDataView().SendTableKey(grid_->Key());
  grid_->ApplyFilter();
}

void TSpreadHoldView::SelectTab(int position) {
  // Position 1 is the local page; the filter bar acts on the server grid alone, so it is hidden
  // there.
  const bool local = position == 1;
  tabs_->Selected = position;
  if (local) {
    grid_->Hide();
    for (auto* d : downs_) d->Hide();
    check_->Hide();
    local_->Show();
  } else {
    local_->Hide();
    grid_->Show();
    for (auto* d : downs_) d->Show();
    check_->Show();
  }
  RedrawLater();
}

void TSpreadHoldView::OpenFilter(int which) {
  // The pop-up gets the address of the grid's own vector, so its check marks are what
  // BuildFilterRecords reads when OnPopupChanged applies the filter.
  OpenDropDownFilter(popups_[which], downs_[which], which == 0 ? &grid_->AccountRows() : &grid_->ValueRows(), this,
                     &Sink::OnPopupChanged);
}

// Gives the pop-ups that exist their rows again after the lists have changed; one never opened is
// still null and gets its rows in OpenFilter.
void TSpreadHoldView::Reload() {
  for (int i = 0; i < 2; ++i)
    if (popups_[i] != nullptr) popups_[i]->SetSource(i == 0 ? &grid_->AccountRows() : &grid_->ValueRows(), 2);
}

void TSpreadHoldView::Recolour() {
  const bool light = keepLight_ != 0;
  for (auto* d : downs_) ColourFilterDropDown(d, light);
  check_->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
  check_->BoxBack = ThemeColour(11, light);
  check_->SetFrameColor(ThemeColour(9, light), VC_STATUS_ALL);
  ColourSideTabs(tabs_, light);
  for (TFilterList* popup : popups_)
    if (popup != nullptr) popup->ApplySkin();
  RedrawLater();
}

void TSpreadHoldView::OnMessage(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg == kMsgSkinChanged) Recolour();
}

void TSpreadHoldView::MsgDraw(void* renderTarget) {
  TSpreadView::MsgDraw(renderTarget);
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.DrawText(GetDisplayLang().SelfDefineText(0).c_str(), D2D_RECT_F{20, 0.5f, w - 0.5f, float(bandHeight_)},
                   ThemeColour(6, keepLight_ != 0), TextFormat(), 0, 2);
}

// The grid leaves room for the tabs above and the filter bar below, while the local page has no
// bar and reaches the bottom. With h 400 and a band of 24 the grid is 352 high, the local page
// 376, and the bar's controls sit at 377.
void TSpreadHoldView::MsgSize(float w, float h) {
  const float t = float(bandHeight_);
  tabs_->SetPos(0, 0);
  tabs_->SetSize(120, t);
  grid_->SetPos(0, t);
  grid_->SetSize(w, std::max(h - 2 * t, 0.0f));
  local_->SetPos(0, t);
  local_->SetSize(w, std::max(h - t, 0.0f));
  const float x[3] = {0, 95, 225};
  VCBaseCtrl* bar[3] = {downs_[0], downs_[1], check_};
  for (int i = 0; i < 3; ++i) {
    bar[i]->SetPos(x[i], h - t + 1);
    bar[i]->SetSize(90, std::max(t - 2, 0.0f));
  }
}

// ---- The drop-downs' pop-ups ------------------------------------------------------------

void OpenDropDownFilter(TFilterList*& popup, VCBaseCtrl* dropDown, std::vector<TFilterRow>* rows, void* owner,
                        FilterListChanged changed) {
  // Owner and callback are set only when the pop-up is created, so later calls with another owner
  // have no effect on it. If none can be created, nothing opens.
  if (popup == nullptr) {
    popup = TFilterList::Create(dropDown->GetOwnerForm());
    if (popup == nullptr) return;
    popup->Owner = owner;
    popup->OnChanged = changed;
  }
  popup->SetSource(rows, 2);
  float x = 0, y = 0;
  // The control's place in its form plus the form's own position gives the screen point; without a
  // form the offset stays zero.
  dropDown->GetFormPos(x, y);
  int fx = 0, fy = 0;
  if (VLForm* form = dropDown->GetOwnerForm()) form->GetPos(fx, fy);
  // Above the drop-down: its bottom at the drop-down's top.
  popup->Popup(int(float(fx) + x + 10), int(float(fy) + y) - popup->PopupHeight());
  popup->ShowTop();
}

void ColourFilterDropDown(korvane::kit::TDownBox* box, bool light) {
  box->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
  box->SetBackColor(ThemeColour(11, light), VC_STATUS_ALL);
  box->SetFrameColor(ThemeColour(11, light), VC_STATUS_ALL);
  box->SetCaretColor(ThemeColour(11, light));
}

// ---- Makers -----------------------------------------------------------------------------

namespace {

TDataInfo* MakeSpreadPositions(int, std::uint8_t keepLight, korvane::GridClickCallback, std::uint8_t) {
  return new TSpdHoldInfoEx(keepLight);
}

VLCtrlZone* MakeSpreadHoldWindow(int group) {
  auto* view = new TSpreadHoldView();
  view->SetZoneName(L"SpeadHold");
  view->SetLinkGroup(group, &LinkHandlerViews);
  return view;
}

}  // namespace

// Has to run before the host asks for either view, as it enters both makers in their tables.
void RegisterSpreadHoldViews() {
  SetViewMaker(korvane::kViewSpreadPositions, &MakeSpreadPositions);
  SetFrameMaker(998, &MakeSpreadHoldWindow);
}

}  // namespace tradeviews
