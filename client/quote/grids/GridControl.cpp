/*
 * Holds the visible page of a quote grid: the columns and rows of a plate that fit the window,
 * their subscriptions, their order and their cells. On the UI thread BuildColumns and BuildRows
 * work the page out, tell ClientLink its fields and contracts, and yield the codes to subscribe or
 * drop. Answers come in on a reader thread: OnGridRows orders and stores a sort answer and posts a
 * refresh, OnGridCells stores cells that CopyIncomingCells later takes over on the UI thread.
 * lock_ guards the state both threads touch and is let go before ClientLink is called. Attach
 * starts the pushes and Detach ends them for good.
 */
#include "GridControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "DataDealTimer.h"
#include "GridSkin.h"
#include "GridUtils.h"
#include "PageKey.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "RelayIds.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteboard {
namespace {

using korvane::TContractEntry;
using korvane::TGridCell;



// Looks up the one entry with this code; null without a link, for a null or empty code, or when
// ClientLink returns none.
const TContractEntry* Resolve(korvane::IClientLink* link, const char* code) {
  const TContractEntry* c = nullptr;
  if (!link || !code || !code[0]) return nullptr;
  return link->GetContracts("", code, &c, 1, false) > 0 ? c : nullptr;
}

// The text of a plate row as the server knows it: a contract's number or a
// spread's own text.
std::string RowText(const PlateRow& row) {
  // A spread row has no contract entry to take a number from.
  return row.IsSpread ? FixedText(row.SpreadCode, sizeof(row.SpreadCode))
                      : ContractNumber(static_cast<const TContractEntry*>(row.Contract));
}

// A value that is not a number sorts as the lowest, so the order stays a
// strict weak order whatever the server sends.
double SortValue(const korvane::TSortRow& r) {
  double v;
  // The value is kept as raw bytes, and copying them avoids any demand on alignment. A NaN becomes
  // minus infinity: first in ascending order, last in descending.
  std::memcpy(&v, r.Value, sizeof(v));
  return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v;
}

// The sort key of a field; 0 for a field the server does not sort by.
char SortKey(int field) {
  // The keys are characters, so '0' is a valid key and differs from the 0 that makes SortBy refuse
  // the field.
  switch (field) {
    case 11: return '0';
    case 27: return '1';
    case 12: return '2';
    case 114: return '3';
    case 112: return '5';
    case 113: return '6';
    default: return 0;
  }
}

// The plates whose sorted rows OnGridRows may regroup by commodity tab.
bool GroupsByCommodity(const std::string& plateKey) {
  for (const char* e : {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "GFEX"})
    if (plateKey == e) return true;
  return false;
}

}  // namespace

GridControl::GridControl(char pageKind, GridOwner* owner)
    : owner_(owner), receiver_(owner ? owner->GridReceiver() : nullptr), pageKind_(pageKind), cells_(korvane::kGridCells), incoming_(korvane::kGridCells) {
  // The key comes first because the timer and the CreatePage call below both use it.
  pageKey_ = NextPageKey();
  menuGeneration_ = RegisterMenuGrid(this);
  refreshTimer_ = new DataDealTimer(pageKey_);
  AddChild(refreshTimer_);
  if (korvane::IClientLink* link = Context().clientLink) link->CreatePage(PageId(pageKind_, pageKey_).data());
}

void GridControl::Attach() {
  // Kept apart from the constructor: pushes can arrive on the reader thread once the grid is
  // registered, and a derived grid's overrides are not in place while its base is still being
  // constructed.
  korvane::IClientLink* link = Context().clientLink;
  // Without a link attached_ stays false, so a later call can still succeed. After Detach the grid
  // cannot be attached again.
  if (attached_ || detached_ || !link) return;
  attached_ = true;
  link->RegisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(this));
}

GridControl::~GridControl() {
  // Virtual calls made from here reach this class's versions, as the derived part is already gone.
  // A grid with a SubscribedTexts of its own has to call Detach in its own destructor; this call
  // then does nothing.
  Detach();
  UnregisterMenuGrid(menuGeneration_);
  if (menu_) {
    menu_->Hide();
    delete menu_;
  }
}

void GridControl::Detach() {
  if (detached_) return;
  detached_ = true;
  korvane::IClientLink* link = Context().clientLink;
  if (!link) return;
  // First out of ClientLink's list, with no lock of ours held: ClientLink
  // waits for a push under way, and none comes after.
  if (attached_) link->UnregisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(this));
  // The page's texts of the most-derived grid's own table: a self or
  // spread grid subscribes spread texts the base's rows do not hold.
  const std::vector<std::string> subscribed = SubscribedTexts();
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    rows_.clear();
  }
  // Sent after lock_ is released, from the copy taken before the rows were cleared.
  for (const std::string& code : subscribed) link->HubUnsubscribeQuote(CodeFields({code}).data(), 1);
  link->FreePage(PageId(pageKind_, pageKey_).data());
}

std::vector<std::string> GridControl::SubscribedTexts() const {
  std::vector<std::string> texts;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (const GridRowEntry& r : rows_)
    if (r.contract) texts.push_back(ContractNumber(r.contract));
  return texts;
}

// ---- Plate and page -----------------------------------------------------------

void GridControl::ResetPosition() {
  backgroundDirty_ = true;
  firstColumn_ = 0;
  topRow_ = 0;
  selectedRow_ = 0;
  movingColumn_ = false;
  draggingRow_ = false;
  // -1 stands for no column pressed and, below, no row to drop on; 0 would be a real one.
  pressedColumn_ = -1;
  dropRow_ = -1;
  ScrollToRow(0);
  vScroll_.SetRange(-1, 0);
}

void GridControl::SetPlate(PlateInfo* plate, bool keepPosition) {
  plate_ = plate;
  if (!keepPosition) ResetPosition();
  {
    // OnGridRows needs the plate's key and tabs on the reader thread. It works from these copies
    // under the lock and does not touch plate_, which belongs to the UI thread.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    plateKey_ = plate ? plate->KeyText() : "";
    tabCommodities_.clear();
    if (plate) {
      for (int i = 0; i < plate->CommodityTabCount; ++i) {
        const PlateRow* first = plate->CommodityTabs[i].FirstRow;
        const auto* c = first && !first->IsSpread ? static_cast<const TContractEntry*>(first->Contract) : nullptr;
        // A tab that starts with a spread or has no commodity gets an empty text, so positions
        // here still match the plate's tabs; OnGridRows skips the empty ones.
        tabCommodities_.push_back(c && c->Commodity ? FixedText(c->Commodity->Core.CommodityNo, 21) : "");
      }
    }
  }
  // Outside the lock, because it calls ClientLink.
  RebuildPage();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Set last: OnGridCells ignores pushes until the first page has been built.
  plateBound_ = true;
}

void GridControl::LayoutRects() {
  float w = 0, h = 0;
  GetSize(w, h);
  clientRect_ = headerRect_ = rowsRect_ = {0, 0, w, h};
  // In a window no taller than the header, the header takes it all and the rows' rectangle has no
  // height.
  if (h > kHeaderHeight) headerRect_.bottom = kHeaderHeight;
  rowsRect_.top = headerRect_.bottom;
  // Centres a box of 220 by 130 in the area below the header: at a width of 620 it runs from 200
  // to 420.
  const float left = (w - 220) / 2;
  const float top = headerRect_.bottom + (h - headerRect_.bottom - 130) / 2;
  loginBoxRect_ = {left, top, left + 220, top + 130};
}

void GridControl::OnResized() {
  LayoutRects();
  float w = 0, h = 0;
  GetSize(w, h);
  PlaceBars(static_cast<int>(w), static_cast<int>(h), kHeaderHeight,
            h >= 29 ? static_cast<int>(h - kHeaderHeight) : 0);
}

void GridControl::PlaceBars(int width, int height, int verticalTop, int verticalHeight) {
  // Negative sizes become 0 before the conversion; as unsigned, -5 would turn into a huge width.
  const unsigned across = static_cast<unsigned>(std::max(0, width));
  const unsigned down = static_cast<unsigned>(std::max(0, verticalHeight));
  hScroll_.Place(0, height - 8, across, 8);
  vScroll_.Place(width - 8, verticalTop, 8, down);
  // The record of what was last drawn is reset, so the bars' new places are not compared with old
  // state.
  hBarDrawn_ = {};
  vBarDrawn_ = {};
  hBarDrawn_.place = {0, float(height - 8), float(across), float(height)};
  vBarDrawn_.place = {float(width - 8), float(verticalTop), float(width), float(verticalTop) + float(down)};
}

void GridControl::RebuildPage() {
  float w = 0, h = 0;
  GetSize(w, h);
  std::set<std::string> added, removed;
  // Columns and rows are announced to ClientLink first, and the subscriptions follow from what
  // BuildRows found changed.
  BuildColumns(static_cast<int>(w));
  BuildRows(static_cast<int>(h), added, removed);
  SendSubscriptions(added, removed);
}

void GridControl::RefreshRows(bool deferred) {
  float w = 0, h = 0;
  GetSize(w, h);
  std::set<std::string> added, removed;
  BuildRows(static_cast<int>(h), added, removed);
  // The page has already been rebuilt and announced at this point; in the deferred case only the
  // subscriptions wait for the timer's flush.
  if (deferred && refreshTimer_) {
    refreshTimer_->AddContractSets(std::move(added), std::move(removed));
    return;
  }
  SendSubscriptions(added, removed);
}

void GridControl::SendSubscriptions(const std::set<std::string>& added, const std::set<std::string>& removed) {
  korvane::IClientLink* link = Context().clientLink;
  if (!link) return;
  if (!added.empty()) {
    const std::vector<std::string> codes(added.begin(), added.end());
    link->HubSubscribeQuote(CodeFields(codes).data(), static_cast<int>(codes.size()));
  }
  if (!removed.empty()) {
    const std::vector<std::string> codes(removed.begin(), removed.end());
    link->HubUnsubscribeQuote(CodeFields(codes).data(), static_cast<int>(codes.size()));
  }
}

void GridControl::BuildColumns(int width) {
  columnCount_ = 0;
  headerDirty_ = true;
  // Maps a field id to its column on the page, counted from 1, so that 0 can mean the field is not
  // shown. That is why columnCount_ is stored after its increment below.
  std::fill(std::begin(fieldColumn_), std::end(fieldColumn_), 0);
  int w = 10;
  if (plate_) {
    int skip = firstColumn_;
    bool fixedTaken = false;
    for (int i = 0; i < plate_->ColumnCount && columnCount_ < kPageColumns; ++i) {
      const korvane::PlateColumn& c = plate_->Columns[i];
      if (!c.Visible) continue;
      // The first visible column stays in place while the others scroll, so firstColumn_ skips
      // only those after it. With A, B, C and D visible and firstColumn_ at 2, the page shows A
      // and D.
      if (!fixedTaken) {
        fixedTaken = true;
        columns_[columnCount_++] = c;
        fieldColumn_[c.FieldId & 0x7F] = columnCount_;
        w = c.Width + 10;
        continue;
      }
      if (skip > 0) {
        --skip;
        continue;
      }
      // Tested before the column's own width is added, so the last one may be cut by the edge.
      // With columns of 100 in a width of 300, w runs 110, 210, 310: three columns are taken, the
      // third reaching from 210 to 310.
      if (w > width) break;
      columns_[columnCount_++] = c;
      fieldColumn_[c.FieldId & 0x7F] = columnCount_;
      w += c.Width;
    }
  }
  std::vector<std::uint8_t> ids;
  for (int i = 0; i < columnCount_; ++i) ids.push_back(columns_[i].FieldId);
  // Extra fields are requested without having a column. They come after the shown ones, so cell
  // positions still match the columns, and they use just the room left up to kPageColumns.
  for (std::uint8_t f : extraFields_)
    if (ids.size() < kPageColumns) ids.push_back(f);
  if (korvane::IClientLink* link = Context().clientLink)
    link->SetPageFields(pageKey_.c_str(), static_cast<std::uint32_t>(ids.size()), ids.data());
  hScroll_.SetRange(plate_ ? static_cast<float>(plate_->VisibleColumnsWidth()) : 0, static_cast<float>(width));
}

void GridControl::BuildRows(int height, std::set<std::string>& added, std::set<std::string>& removed) {
  if (!plate_) return;
  korvane::IClientLink* link = Context().clientLink;
  std::vector<korvane::TSortRow> sorted;
  bool isSorted = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Starts with every contract of the old page; those met again on the new page are erased
    // below, so what remains has left. Going from A, B, C to B, C, D leaves A in removed and puts
    // D in added.
    for (const GridRowEntry& r : rows_)
      if (r.contract) removed.insert(ContractNumber(r.contract));
    isSorted = sortState_ != 0;
    // Copied, so that the rows can be resolved through ClientLink after the lock is released.
    if (isSorted) sorted = sortRows_;
  }
  // Resolved with no lock of ours held.
  const int rowHeight = GridRowHeight();
  const int usable = height - (kHeaderHeight + 8);
  const std::size_t sourceSize = isSorted ? sorted.size() : plate_->Rows.size();
  std::vector<GridRowEntry> rows;
  std::map<std::string, int> rowOf;
  std::set<std::string> placed;
  int y = 0;
  for (std::size_t index = static_cast<std::size_t>(std::max(0, topRow_));
       index < sourceSize && rows.size() < kPageRows && y <= usable; ++index) {
    GridRowEntry entry;
    // The row's index in the plate or in the sorted list: with topRow_ at 20 the third row gets
    // 22. ClientLink returns the tag in each cell, and CopyIncomingCells matches on it.
    entry.rowTag = topRow_ + static_cast<std::int64_t>(rows.size());
    if (isSorted) {
      entry.contract = Resolve(link, FixedText(sorted[index].ContractNo, sizeof(sorted[index].ContractNo)).c_str());
    } else {
      const PlateRow& row = plate_->Rows[index];
      entry.contract = row.IsSpread ? nullptr : static_cast<const TContractEntry*>(row.Contract);
    }
    if (entry.contract) {
      const std::string number = ContractNumber(entry.contract);
      char mainKey[101] = {};
      entry.markCode = CheckMainContract(link, number.c_str(), mainKey);
      entry.inUserPlate = IsUserPlateContract(number);
      rowOf.emplace(number, static_cast<int>(rows.size()));
      // placed counts a contract once even if the plate lists it twice. Without it the second
      // occurrence would find nothing left in removed and be reported as newly added.
      if (placed.insert(number).second && removed.erase(number) == 0) added.insert(number);
    }
    // A sorted row that cannot be resolved takes up no height but keeps its slot, so the tags of
    // the rows after it stay equal to their indexes.
    if (entry.contract || !isSorted) y += rowHeight;
    rows.push_back(entry);
  }
  std::vector<korvane::TPageRow> page(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::memset(&page[i], 0, sizeof(page[i]));
    std::string text = rows[i].contract ? ContractNumber(rows[i].contract) : std::string();
    // For a spread the server gets its own text. The tag doubles as the index into the plate here,
    // which holds only while the grid is unsorted.
    if (!rows[i].contract && !isSorted) text = RowText(plate_->Rows[static_cast<std::size_t>(rows[i].rowTag)]);
    std::strncpy(page[i].ContractNo, text.c_str(), 100);
    page[i].RowTag = static_cast<std::int32_t>(static_cast<std::uint32_t>(rows[i].rowTag));
    page[i].StockFlag = 0;
  }
  // Taken now, because rows is moved away below.
  const std::size_t rowCount = rows.size();
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The rows and the map into them change under one lock, so a reader never sees new rows with
    // old positions.
    rows_ = std::move(rows);
    rowOfContract_ = std::move(rowOf);
    // Lets OnGridRows check on the reader thread that a sort answer covers the whole plate.
    plateRowCount_ = plate_->Rows.size();
    allCellsDirty_ = true;
    firstDrawnRow_ = 0;
  }
  if (link) link->SetPageContracts(pageKey_.c_str(), static_cast<std::uint32_t>(rowCount), page.data());
  if (!vScroll_.IsAtEnd())
    vScroll_.SetRange(static_cast<float>(plate_->Rows.size()) * rowHeight, static_cast<float>(rowCount) * rowHeight);
}

void GridControl::InvalidateAll() { backgroundDirty_ = allCellsDirty_ = headerDirty_ = true; }

void GridControl::ScrollToRow(int row) {
  const int plateRows = plate_ ? static_cast<int>(plate_->Rows.size()) : 0;
  int rowCount = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    rowCount = static_cast<int>(rows_.size());
  }
  // Keeps the last page full: with 100 plate rows and 20 on the page the top row stops at 80. The
  // page size is that of the last build, and the rows themselves change only when the caller
  // refreshes them.
  if (plateRows >= rowCount) row = std::min(row, plateRows - rowCount);
  topRow_ = std::max(0, row);
  // Scales the top row to the height of the rows' area: row 50 of 100 puts the thumb halfway down
  // it.
  if (plateRows > 0)
    vScroll_.SetThumbPos(static_cast<float>(topRow_) / plateRows * (rowsRect_.bottom - rowsRect_.top) + rowsRect_.top);
}

void GridControl::RebindPlate() {
  // The same plate is bound again to pick up changed rows or columns without losing the scroll
  // position.
  SetPlate(plate_, true);
  Redraw();
}

bool GridControl::IsPlainPlate() const { return plate_ && !plate_->IsOption && !plate_->IsSelfSpread; }

bool GridControl::IsUserPlateContract(const std::string& number) {
  PlateManager& manager = PlateManager::Instance();
  // Searches the plates of the kClassSelf class. A plate without sub-plates is searched itself;
  // otherwise just those of its sub-plates that hold the user's rows count.
  auto found = manager.classes().find(kClassSelf);
  if (found == manager.classes().end()) return false;
  for (PlateInfo* plate : found->second) {
    if (plate->SubPlates.empty()) {
      if (manager.PlateHasContract(plate, number)) return true;
      continue;
    }
    for (auto& sub : plate->SubPlates)
      if (sub->IsUserRows && manager.PlateHasContract(sub.get(), number)) return true;
  }
  return false;
}

std::vector<GridRowEntry> GridControl::PageRows() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Returns a copy, so the caller can go through the rows without holding the lock.
  return rows_;
}

// ---- Sorting ----------------------------------------------------------------

bool GridControl::SortBy(int field) {
  const char key = SortKey(field);
  if (!key || !plate_) return false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // One request at a time: while an answer is outstanding a new one is refused, until
    // sortTimeout_ has passed and the old one is given up.
    if (!sortReady_) {
      if (std::chrono::steady_clock::now() - sortAskedAt_ < sortTimeout_) return false;
      Log("grid page %s: no sort answer within %lld ms; sorting may be asked again", pageKey_.c_str(),
          static_cast<long long>(sortTimeout_.count()));
    }
    sortField_ = field;
    sortReady_ = false;
    sortAskedAt_ = std::chrono::steady_clock::now();
  }
  std::vector<std::string> codes;
  codes.reserve(plate_->Rows.size());
  // The whole plate is sent, not just the page, because OnGridRows accepts an answer only if its
  // row count equals the plate's.
  for (const PlateRow& row : plate_->Rows) codes.push_back(RowText(row));
  if (korvane::IClientLink* link = Context().clientLink)
    link->SortPage(pageKey_.c_str(), static_cast<std::uint8_t>(key), static_cast<int>(codes.size()),
                   CodeFields(codes).data());
  // True means the request was made; the order itself arrives later in OnGridRows.
  return true;
}

bool GridControl::SortAnswerPending() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Uses the same time limit as SortBy, so an overdue answer stops counting as pending just when a
  // new request becomes possible.
  return !sortReady_ && std::chrono::steady_clock::now() - sortAskedAt_ < sortTimeout_;
}

void GridControl::SetSortState(int state) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // 0 is unsorted and 1 ascending; OnGridRows sorts descending for other values.
  sortState_ = state;
}

int GridControl::sortState() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return sortState_;
}

std::vector<korvane::TSortRow> GridControl::SortAnswer() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // After sorting is switched off sortRows_ may still hold the last answer, so the state decides
  // and not the rows.
  return sortState_ != 0 ? sortRows_ : std::vector<korvane::TSortRow>();
}

// ---- Reader thread ------------------------------------------------------------

void GridControl::OnGridRows(const char* key, const void* rowsIn, std::uint32_t n) {
  // An answer meant for another page is ignored.
  if (!key || pageKey_ != key) return;
  const auto* rows = static_cast<const korvane::TSortRow*>(rowsIn);
  std::size_t plateRows = 0;
  int state = 0;
  std::string plateKey;
  std::vector<std::string> tabs;
  {
    // Copies what is needed, so that sorting and resolving run without the lock.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    plateRows = plateRowCount_;
    state = sortState_;
    plateKey = plateKey_;
    tabs = tabCommodities_;
  }
  bool taken = false;
  // An answer with another row count belongs to a plate that has changed since or is incomplete;
  // it is dropped and the grid falls back to the plate's own order.
  if (rows && n > 0 && n == plateRows) {
    std::vector<korvane::TSortRow> sorted(rows, rows + n);
    // The sort is stable, so rows with equal values keep the order of the answer.
    std::stable_sort(sorted.begin(), sorted.end(), [state](const auto& a, const auto& b) {
      return state == 1 ? SortValue(a) < SortValue(b) : SortValue(a) > SortValue(b);
    });
    if (QuoteSettings().Base.bSortInCommodity && GroupsByCommodity(plateKey)) {
      // Resolved before our lock is taken: ClientLink is never called under it.
      korvane::IClientLink* link = Context().clientLink;
      std::vector<std::string> commodity(sorted.size());
      for (std::size_t i = 0; i < sorted.size(); ++i) {
        const TContractEntry* c = Resolve(link, FixedText(sorted[i].ContractNo, sizeof(sorted[i].ContractNo)).c_str());
        if (c && c->Commodity) commodity[i] = FixedText(c->Commodity->Core.CommodityNo, 21);
      }
      std::vector<korvane::TSortRow> grouped;
      // Collects the rows tab by tab, and within a tab the sorted order is kept: tabs A, B with
      // a2, b1, a1 give a2, a1, b1.
      for (const std::string& tab : tabs) {
        if (tab.empty()) continue;
        for (std::size_t i = 0; i < sorted.size(); ++i)
          if (!commodity[i].empty() && (SameContractBody(commodity[i].c_str(), tab.c_str()) ||
                                        commodity[i].find(tab) != std::string::npos))
            grouped.push_back(sorted[i]);
      }
      sorted = std::move(grouped);
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    sortRows_ = std::move(sorted);
    taken = true;
  } else {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    sortState_ = 0;
  }
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Set whether or not the answer was taken, so that SortBy accepts the next request at once.
    sortReady_ = true;
  }
  // Last, so the rebuild it starts reads the rows and state set above.
  if (receiver_) {
    const std::uint8_t flag = taken ? 1 : 0;
    RelayPost(kMsgGridRefresh, receiver_, &flag, 1);
  }
}

void GridControl::OnGridCells(const char* key, const void* cells, std::uint32_t n, bool redraw) {
  if (!key || pageKey_ != key) return;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!plateBound_) return;
    // A push without cells, or with more than the buffer holds, blanks the page instead of being
    // copied.
    if (n > static_cast<std::uint32_t>(korvane::kGridCells) || !cells) {
      std::fill(incoming_.begin(), incoming_.end(), TGridCell{});
    } else {
      // Only the first n cells are replaced. Older ones behind them do no harm, because
      // CopyIncomingCells checks the tag and field of each cell.
      std::memcpy(incoming_.data(), cells, std::size_t(n) * sizeof(TGridCell));
    }
    // The repaint of everything is the UI thread's to start (CopyIncomingCells).
    if (redraw) redrawAsked_ = true;
  }
  // Called after the lock is released; the drawing itself is left to the UI thread.
  RedrawLater();
}

void GridControl::CopyIncomingCells() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (redrawAsked_) {
    redrawAsked_ = false;
    InvalidateAll();
  }
  const int rowCount = static_cast<int>(rows_.size());
  for (int i = 0; i < rowCount; ++i) {
    const std::uint32_t tag = static_cast<std::uint32_t>(rows_[i].rowTag);
    for (int j = 0; j < columnCount_; ++j) {
      // Rows are kPageColumns cells apart whatever the number of columns shown, so row 2, column 3
      // is at 2 * kPageColumns + 3.
      const TGridCell& in = incoming_[i * kPageColumns + j];
      std::uint32_t cellTag;
      std::memcpy(&cellTag, in.Bytes + korvane::kGridCellRowTag, sizeof(cellTag));
      TGridCell& out = cells_[i * kPageColumns + j];
      // Both tag and field have to match. Cells pushed for the page before a scroll or a column
      // change are thus blanked and not shown under the wrong contract or heading.
      if (cellTag == tag && in.Bytes[korvane::kGridCellFieldId] == columns_[j].FieldId)
        out = in;
      else
        out = TGridCell{};
    }
  }
}

const korvane::TContractEntry* GridControl::GetSelectedContract() const {
  // selectedRow_ counts through the whole plate or sorted list, not the page, so the selection may
  // be scrolled out of view.
  if (!plate_ || plate_->IsHotSpot || selectedRow_ < 0) return nullptr;
  std::string text;
  bool sorted = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    sorted = sortState_ != 0;
    if (sorted) {
      if (static_cast<std::size_t>(selectedRow_) >= sortRows_.size()) return nullptr;
      text = FixedText(sortRows_[selectedRow_].ContractNo, sizeof(sortRows_[selectedRow_].ContractNo));
    }
  }
  // Resolved after the lock is released, from the text copied under it.
  if (sorted) return Resolve(Context().clientLink, text.c_str());
  if (static_cast<std::size_t>(selectedRow_) >= plate_->Rows.size()) return nullptr;
  const PlateRow& row = plate_->Rows[selectedRow_];
  return row.IsSpread ? nullptr : static_cast<const TContractEntry*>(row.Contract);
}

}  // namespace quoteboard

namespace quoteboard {

// ---- Selection and neighbours -------------------------------------------------

namespace {

// The selection source: sort rows' texts when sorted, else plate rows.
struct SourceRow {
  // Null for a spread and for a sorted row ClientLink does not know; the text is filled in either
  // case.
  const korvane::TContractEntry* contract = nullptr;
  std::string text;
};

}  // namespace

// Gives sorted and unsorted grids one common form, in display order. Callers pass a copy of the
// sort rows and hold no lock, since resolving calls ClientLink.
static std::vector<SourceRow> SourceRows(const PlateInfo* plate, const std::vector<korvane::TSortRow>& sorted,
                                         bool isSorted) {
  std::vector<SourceRow> rows;
  if (isSorted) {
    korvane::IClientLink* link = Context().clientLink;
    for (const korvane::TSortRow& r : sorted) {
      SourceRow s;
      s.text = FixedText(r.ContractNo, sizeof(r.ContractNo));
      s.contract = Resolve(link, s.text.c_str());
      rows.push_back(s);
    }
  } else if (plate) {
    for (const PlateRow& r : plate->Rows) {
      SourceRow s;
      s.text = RowText(r);
      s.contract = r.IsSpread ? nullptr : static_cast<const korvane::TContractEntry*>(r.Contract);
      rows.push_back(s);
    }
  }
  return rows;
}

static void Fill(GridControl::ContractEntry102& e, const SourceRow& row) {
  // Cleared first, so the text copied below is terminated even at 100 characters.
  std::memset(&e, 0, sizeof(e));
  if (row.contract) {
    e.Contract = row.contract;
    e.IsText = 0;
  } else {
    std::strncpy(e.Text, row.text.c_str(), 100);
    e.IsText = 1;
  }
}

int GridControl::GetNextContracts(ContractEntry102* out, int count) {
  if (!out || count <= 0) return 0;
  std::vector<korvane::TSortRow> sorted;
  bool isSorted;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    isSorted = sortState_ != 0;
    if (isSorted) sorted = sortRows_;
  }
  const std::vector<SourceRow> rows = SourceRows(plate_, sorted, isSorted);
  const int n = static_cast<int>(rows.size());
  const int a = selectedRow_;
  int given = 0;
  // Starts at the selected row and wraps past the end, but gives no row twice. With 10 rows, row 8
  // selected and a count of 4, it gives 8, 9, 0, 1.
  for (int i = 0; i < count && i < n; ++i) {
    int at = a + i;
    if (at >= n) at -= n;
    if (at < 0) continue;
    Fill(out[given++], rows[at]);
  }
  if (given > 0) {
    // The selection moves to the last row given, here 8 + 4 - 1 = 11, wrapped to 1. The next call
    // starts with that row again, so successive blocks overlap by one.
    int last = a + given - 1;
    if (last >= n) last -= n;
    selectedRow_ = last;
  }
  return given;
}

int GridControl::GetPrevContracts(ContractEntry102* out, int count) {
  if (!out || count <= 0) return 0;
  std::vector<korvane::TSortRow> sorted;
  bool isSorted;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    isSorted = sortState_ != 0;
    if (isSorted) sorted = sortRows_;
  }
  const std::vector<SourceRow> rows = SourceRows(plate_, sorted, isSorted);
  const int n = static_cast<int>(rows.size());
  if (n == 0) return 0;
  // Steps back over the current block and then a further one, sharing a row with it. With 10 rows,
  // row 1 selected and a count of 4, b is -5 and wraps to 5, which gives 5, 6, 7, 8.
  int b = selectedRow_ - 2 * count + 2;
  if (b < 0) b += n;
  int given = 0;
  for (int i = 0; i < count && i < n; ++i) {
    int at = b + i;
    if (at >= n) at -= n;
    // One added n may not be enough when the count is large compared with the number of rows, so a
    // position can still be negative here.
    if (at < 0) at += n;
    if (at < 0 || at >= n) continue;
    Fill(out[given++], rows[at]);
  }
  // Lands on the last row given: 1 - 4 + 1 = -2, wrapped to 8 in the example above.
  selectedRow_ = selectedRow_ - given + 1;
  if (selectedRow_ < 0) selectedRow_ += n;
  return given;
}

bool GridControl::SelectContractText(const char* text) { return SelectSpreadRow(text, 1); }

bool GridControl::SelectSpreadRow(const char* text, int fromBottom) {
  if (!plate_ || !text) return false;
  for (const PlateRow& row : plate_->Rows) {
    if (!row.IsSpread || FixedText(row.SpreadCode, sizeof(row.SpreadCode)) != text) continue;
    const int s = static_cast<int>(row.Index);
    const std::vector<GridRowEntry> rows = PageRows();
    const int rowCount = static_cast<int>(rows.size());
    // Below the page the row is brought up to its bottom: with 20 rows, s at 50 and fromBottom 1
    // the top becomes 31 and the page ends at 50. Otherwise the page moves only if the row lies
    // above its top.
    if (!rows.empty() && s > rows.back().rowTag)
      ScrollToRow(s - rowCount + fromBottom);
    else
      ScrollToRow(std::min<int>(s, rows.empty() ? s : static_cast<int>(rows.front().rowTag)));
    selectedRow_ = s;
    // ScrollToRow only sets the top row; this rebuilds the page from it and subscribes the
    // contracts that came in.
    RefreshRows(false);
    Redraw();
    return true;
  }
  return false;
}

bool GridControl::SelectContract(const korvane::TContractEntry* contract, bool keepTop) {
  if (!plate_ || !contract) return false;
  std::vector<korvane::TSortRow> sorted;
  bool isSorted;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    isSorted = sortState_ != 0;
    if (isSorted) sorted = sortRows_;
  }
  int s = -1;
  const std::vector<SourceRow> source = SourceRows(plate_, sorted, isSorted);
  // Entries are compared by address. In a sorted grid the position is that in the sort answer,
  // otherwise the row's index in the plate.
  for (std::size_t i = 0; i < source.size() && s < 0; ++i)
    if (source[i].contract == contract) s = isSorted ? static_cast<int>(i) : static_cast<int>(plate_->Rows[i].Index);
  if (s < 0) return false;
  const std::vector<GridRowEntry> rows = PageRows();
  const int rowCount = static_cast<int>(rows.size());
  int top;
  // With keepTop the contract becomes the top row if a full page fits from there: s at 70 with 20
  // rows on the page and 100 in all reaches 89, so the top is 70.
  if (keepTop && s + rowCount - 1 < static_cast<int>(source.size()))
    top = s;
  else if (!rows.empty() && s < rows.back().rowTag)
    top = std::min<int>(s, static_cast<int>(rows.front().rowTag));
  else
    top = s - rowCount + 2;
  if (isSorted || rowCount > 0) ScrollToRow(top);
  selectedRow_ = s;
  RefreshRows(false);
  Redraw();
  return true;
}

void GridControl::GetSelectedRowExtras(std::uint64_t* a, std::uint64_t* b) const {
  const int row = selectedRow_ - topRow_;
  // For a selection outside the page the caller's values are left untouched.
  if (row < 0 || row >= kPageRows) return;
  if (a) *a = 0;  // the grids keep no per-row extras
  if (b) *b = 0;
}

}  // namespace quoteboard
