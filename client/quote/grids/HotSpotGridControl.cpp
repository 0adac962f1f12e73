/*
 * Shows a ranked list of contracts under two panels, six market boxes and twelve sector bars, all
 * fed from the cells of one page. SetPlate binds a plate and asks ClientLink for a ranking;
 * OnGridRows splits the answer into groups and posts a refresh, and BuildRows then lays out the
 * page with the panels' rows ahead of the visible part of the list. CopyIncomingCells takes over
 * the arriving values and asks for a new ranking when the panels fall out of order. The groups,
 * page rows and sort state are shared under lock_, while ClientLink calls and posted messages are
 * made after it is released.
 */
#include "HotSpotGridControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ContractText.h"
#include "D2dPainter.h"
#include "DataDealTimer.h"
#include "GridSkin.h"
#include "GridUtils.h"
#include "NameDecoder.h"
#include "RelayIds.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/WinTypes.h"

namespace quoteboard {
namespace {

// Page rows 0 to 5 are the boxes, 6 to 11 their pairs and 12 to 23 the bars. The painting and the
// order check use these positions directly, which presumes six market keys and at least six
// sectors in the answer.
constexpr int kPanelRows = 24;  // market boxes, their pairs, twelve sector bars

std::string HotField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// NaN compares false with everything and would break the ordering std::stable_sort requires. As
// minus infinity it comes last in a falling ranking and first in a rising one.
double HotValue(const korvane::TSortRow& r) {
  double v;
  std::memcpy(&v, r.Value, sizeof(v));
  return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v;
}

// Copied byte by byte because the value sits in a raw byte array. It means something only if the
// cell's kind byte says a value is there.
double HotCellDouble(const korvane::TGridCell& c) {
  double v;
  std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
  return v;
}

// The code of a key (after its last '|'); empty without a '|'.
std::string HotCode(const char* key) {
  const char* bar = key ? std::strrchr(key, '|') : nullptr;
  return bar ? std::string(bar + 1) : std::string();
}

bool Digit18(char c) { return c >= '1' && c <= '8'; }

const korvane::TContractEntry* HotResolve(korvane::IClientLink* link, const std::string& code) {
  const korvane::TContractEntry* c = nullptr;
  if (!link || code.empty()) return nullptr;
  return link->GetContracts("", code.c_str(), &c, 1, false) > 0 ? c : nullptr;
}

// FormatAmountW writes the minus itself, so only the plus is added; zero has no sign.
std::wstring SignedAmount(double v) {
  wchar_t buffer[64] = {};
  FormatAmountW(buffer, 64, v);
  return (v > 0 ? L"+" : L"") + std::wstring(buffer);
}

bool InsideStrict(const D2D_RECT_F& r, int x, int y) { return x > r.left && x < r.right && y > r.top && y < r.bottom; }

}  // namespace

// Works on the six characters after the last '|'. "A10000" is a market key (0), "A10001" the pair
// of one (1) and "AB1000" a sector (2); anything else is an ordinary contract for the list (3).
int ClassifyHotSpotKey(const char* key) {
  if (!key || !std::strchr(key, '|')) return 3;
  const std::string code = HotCode(key);
  if (code.size() != 6) return 3;
  const char c2 = code[1], c3 = code[2], c6 = code[5];
  if (Digit18(c2) && c6 == '0') return 0;
  if (Digit18(c2) && c6 == '1') return 1;
  if (!Digit18(c2) && Digit18(c3) && c6 == '0') return 2;
  return 3;
}

// Gives a market key's pair by turning the last '0' of its code into '1': "A10000" becomes
// "A10001". Any other key is copied unchanged. The result is in out101; the return value is false
// on every path.
bool MarkHotSpotKey(const char* key, char* out101) {
  if (!out101) return false;
  std::snprintf(out101, 101, "%s", key ? key : "");
  const char* bar = std::strrchr(out101, '|');
  // bar[2] and bar[6] are the code's second and sixth characters. bar points to const text, so the
  // write goes through out101 at the same offset.
  if (bar && std::strlen(bar + 1) == 6 && Digit18(bar[2]) && bar[6] == '0') out101[bar - out101 + 6] = '1';
  return false;
}

// The text may fill all eight bytes without a NUL, so its length is bounded.
std::string CellValueText(const korvane::TGridCell& cell) {
  const char* bytes = reinterpret_cast<const char*>(cell.Bytes + korvane::kGridCellValue);
  return std::string(bytes, strnlen(bytes, 8));
}

// The order matters: these fields are read back from the columns at columnCount_, columnCount_ + 1
// and columnCount_ + 2 as commodity, exchange and value.
HotSpotGridControl::HotSpotGridControl(GridOwner* owner) : GridControl('G', owner) { extraFields_ = {29, 38, 27}; }

HotSpotGridControl::~HotSpotGridControl() { Detach(); }

// ---- Plate, sort and answer ---------------------------------------------------------

void HotSpotGridControl::SetPlate(PlateInfo* plate, bool keepPosition) {
  // While a ranking is out, the call changes nothing and the old plate stays bound.
  if (SortAnswerPending()) return;
  plate_ = plate;
  if (!keepPosition) ResetPosition();
  {
    // OnGridRows compares its row count with plateRowCount_, so both fields are set under the lock
    // before the request goes out.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    plateKey_ = plate ? plate->KeyText() : "";
    plateRowCount_ = plate ? plate->Rows.size() : 0;
  }
  RequestHotSpotSort();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // 2 ranks from the largest value down; only 1 ranks upwards.
  sortState_ = 2;
  plateBound_ = true;
}

void HotSpotGridControl::RequestHotSpotSort() {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    reSortPosted_ = false;  // the facade has taken the last 2043
  }
  if (!plate_) return;
  if (SortAnswerPending()) return;  // one ranking at a time; a lost one ends with its time-out
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    sortReady_ = false;
    sortAskedAt_ = std::chrono::steady_clock::now();
    sortField_ = 27;
    // Taken anew with each request, because OnGridRows accepts only an answer with this many rows.
    plateRowCount_ = plate_->Rows.size();
  }
  std::vector<std::string> codes;
  codes.reserve(plate_->Rows.size());
  for (const PlateRow& row : plate_->Rows) {
    // Spreads and rows without a contract send an empty code instead of being left out, which
    // keeps the number of codes equal to the plate's rows.
    const auto* c = row.IsSpread ? nullptr : static_cast<const korvane::TContractEntry*>(row.Contract);
    codes.push_back(c ? HotField(c->ContractNo, sizeof(c->ContractNo)) : std::string());
  }
  if (korvane::IClientLink* link = Context().clientLink)
    link->SortPage(pageKey_.c_str(), '1', static_cast<int>(codes.size()), CodeFields(codes).data());
}

void HotSpotGridControl::OnGridRows(const char* key, const void* rowsIn, std::uint32_t n) {
  // Answers for other pages are dropped.
  if (!key || pageKey_ != key) return;
  const auto* rows = static_cast<const korvane::TSortRow*>(rowsIn);
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // An answer that is empty or of another length leaves the groups of the last good ranking in
    // place and only resets the sort state.
    if (rows && n != 0 && n == plateRowCount_) {
      marketRows_.clear();
      marketPairRows_.clear();
      sectorRows_.clear();
      sortRows_.clear();
      for (std::uint32_t i = 0; i < n; ++i) {
        korvane::TSortRow row = rows[i];
        // The row is a copy, so its key can be terminated here before it is searched as a string.
        row.ContractNo[sizeof(row.ContractNo) - 1] = 0;
        switch (ClassifyHotSpotKey(row.ContractNo)) {
          case 0: {
            marketRows_.push_back(row);
            // The pair is made from the market key with a zeroed value and added in the same step,
            // so both lists keep the same order and the pair of box i is entry i.
            korvane::TSortRow pair{};
            MarkHotSpotKey(row.ContractNo, pair.ContractNo);
            marketPairRows_.push_back(pair);
            break;
          }
          // Pair keys in the answer are skipped, as they were already made from their market keys;
          // taking them would list them twice.
          case 1:
            break;
          case 2:
            sectorRows_.push_back(row);
            break;
          default:
            sortRows_.push_back(row);
            break;
        }
      }
      const int state = sortState_;
      // Only the list is sorted here. The market and sector groups keep the order of the answer,
      // and rows of equal value do too.
      std::stable_sort(sortRows_.begin(), sortRows_.end(), [state](const auto& a, const auto& b) {
        return state == 1 ? HotValue(a) < HotValue(b) : HotValue(a) > HotValue(b);
      });
      rankedCount_ = sortRows_.size();
      reSortPosted_ = false;
    } else {
      sortState_ = 0;
    }
    // Set for a refused answer as well, so that header clicks are not held off by it.
    sortReady_ = true;
  }
  // Last, and never flagged: the rebuild it starts reads the groups above,
  // and a new ranking is no change of the frame's rows.
  if (receiver_) {
    const std::uint8_t flag = 0;
    RelayPost(kMsgGridRefresh, receiver_, &flag, 1);
  }
}

// Only the column of field 27 sorts, and a click on a column edge is left to resizing. After
// SetPlate the state is 2, so the first click turns the ranking upwards and the next one back.
void HotSpotGridControl::OnHeaderClick(int x) {
  if (HitColumnEdge(x) >= 0) return;
  const int c = HitColumn(x);
  if (c < 0 || !plate_ || columns_[c].FieldId != 27) return;
  if (!sortReady()) return;
  // The direction is turned only once the request has been accepted; otherwise the state would no
  // longer match the rows shown.
  if (!SortBy(27)) return;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    sortState_ = sortState_ == 1 ? 2 : 1;
    reSortPosted_ = false;
  }
  headerDirty_ = true;
  if (owner_) owner_->SendLinkMsg("ContractsSort", "field=27", false);
  // Ends the press, so that the same click does not go on as a column move.
  pressedColumn_ = -1;
  movingColumn_ = false;
}

// This and the next two return copies taken under the lock, so a caller can walk them while
// OnGridRows replaces the originals.
std::vector<korvane::TSortRow> HotSpotGridControl::marketRows() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return marketRows_;
}

std::vector<korvane::TSortRow> HotSpotGridControl::sectorRows() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return sectorRows_;
}

std::vector<korvane::TSortRow> HotSpotGridControl::rankedRows() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return sortRows_;
}

// ---- Page --------------------------------------------------------------------------

void HotSpotGridControl::LayoutRects() {
  float w = 0, h = 0;
  GetSize(w, h);
  marketPanelRect_ = {0, 0, w, 200};
  sectorPanelRect_ = {0, 200, w, 480};
  D2D_SIZE_F title{};
  MeasureText(Text(507), CurrentPanelSkin().panelTitle, title);
  const float t = title.width;
  // The title is drawn from x 20, so it ends at t + 20, where the icon begins.
  sortIconRect_ = {t + 20, 200, t + 40, 260};
  // In a window less than 480 high the bottom is held at 480, which leaves the list empty instead
  // of upside down. At height 490 the header gets 10 pixels and the rows none.
  clientRect_ = headerRect_ = rowsRect_ = {0, 480, w, std::max(480.0f, h)};
  headerRect_.bottom = std::min(508.0f, clientRect_.bottom);
  rowsRect_.top = headerRect_.bottom;
}

void HotSpotGridControl::OnResized() {
  // Must come before PlaceBars, which is given the new rowsRect_.
  LayoutRects();
  float w = 0, h = 0;
  GetSize(w, h);
  PlaceBars(static_cast<int>(w), static_cast<int>(h), static_cast<int>(rowsRect_.top),
            static_cast<int>(std::max(0.0f, rowsRect_.bottom - rowsRect_.top)));
}

void HotSpotGridControl::BuildColumns(int width) {
  if (plate_) {
    for (int i = 0; i < plate_->ColumnCount; ++i) {
      korvane::PlateColumn& c = plate_->Columns[i];
      // Writes the title into the plate's own column, and does so before the base class builds its
      // columns from the plate.
      if (c.FieldId != 27 || !c.Visible) continue;
      const wchar_t* title = Text(509);
      std::memset(c.Name, 0, sizeof(c.Name));
      for (int k = 0; k < 20 && title && title[k]; ++k) c.Name[k] = static_cast<char16_t>(title[k]);
    }
  }
  GridControl::BuildColumns(width);
  // Depends on the columnCount_ of the build just done, so it has to follow the base call.
  valueColumn_ = columnCount_ + 2;
}

void HotSpotGridControl::BuildRows(int height, std::set<std::string>& added, std::set<std::string>& removed) {
  if (!plate_) return;
  korvane::IClientLink* link = Context().clientLink;
  // removed starts with every subscribed text and loses those placed on the page; placed texts not
  // found in it go to added. With A and B subscribed and B and C on the page, A is removed and C
  // added.
  for (const std::string& text : SubscribedTexts()) removed.insert(text);
  std::vector<korvane::TSortRow> market, pairs, sectors, ranked;
  std::size_t rankedCount = 0;
  {
    // The groups are copied so that the lookups in ClientLink below run without the lock.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    market = marketRows_;
    pairs = marketPairRows_;
    sectors = sectorRows_;
    ranked = sortRows_;
    rankedCount = rankedCount_;
  }
  plate_->HotSpotRowCount = static_cast<std::uint32_t>(rankedCount);
  std::vector<GridRowEntry> rows;
  std::vector<std::string> texts;
  std::map<std::string, int> rowOf;
  std::set<std::string> placed;
  const auto append = [&](const korvane::TSortRow& source, std::int64_t tag, bool mark, bool indexed) {
    GridRowEntry entry;
    const std::string text = HotField(source.ContractNo, sizeof(source.ContractNo));
    entry.rowTag = tag;
    entry.contract = HotResolve(link, text);
    if (entry.contract && mark) {
      char mainKey[101] = {};
      entry.markCode = CheckMainContract(link, text.c_str(), mainKey);
    }
    if (entry.contract) {
      if (indexed) rowOf.emplace(text, static_cast<int>(rows.size()));
      // A text can be on the page twice. Without placed, its second row would not find it in
      // removed any more and would report it as newly added.
      if (placed.insert(text).second && removed.erase(text) == 0) added.insert(text);
    }
    // A row whose contract is not found still takes its place, because the panels go by position.
    texts.push_back(text);
    rows.push_back(entry);
    return entry.contract != nullptr;
  };
  const auto next = [&rows] { return static_cast<std::int64_t>(rows.size()); };
  for (const auto& r : market) append(r, next(), false, false);
  for (const auto& r : pairs) append(r, next(), false, false);
  // The first six and the last six sectors; with 8 of them, entries 2 to 5 appear in both halves.
  // Only the first half enters the contract index.
  for (std::size_t i = 0; i < sectors.size() && i < 6; ++i) append(sectors[i], next(), false, true);
  if (sectors.size() >= 6)
    for (std::size_t i = sectors.size() - 6; i < sectors.size(); ++i) append(sectors[i], next(), false, false);
  const std::int64_t panelRows = next();
  const int rowHeight = GridRowHeight();
  const int usable = height - (kHeaderHeight + 8);
  int y = 0;
  // Rows are added until the height is used up, the last one possibly cut off by the lower edge.
  for (std::size_t index = static_cast<std::size_t>(std::max(0, topRow_));
       index < ranked.size() && rows.size() < kPageRows && y <= usable; ++index) {
    // The tag works out as 24 panel rows plus the rank index, whatever the scroll position. With
    // topRow_ 5 the first list row has tag 29, and CellTextIn shows 29 - 24 + 1 = 6.
    if (append(ranked[index], topRow_ + next(), true, true)) y += rowHeight;
  }
  std::vector<korvane::TPageRow> page(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::memset(&page[i], 0, sizeof(page[i]));
    std::snprintf(page[i].ContractNo, sizeof(page[i].ContractNo), "%s", texts[i].c_str());
    page[i].RowTag = static_cast<std::int32_t>(static_cast<std::uint32_t>(rows[i].rowTag));
  }
  // Taken before the move below empties rows.
  const std::size_t rowCount = rows.size();
  {
    // The rows and the index into them change under one lock, so no reader meets an index that
    // belongs to the old page.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    rows_ = std::move(rows);
    rowOfContract_ = std::move(rowOf);
    plateRowCount_ = plate_->Rows.size();
    allCellsDirty_ = true;
    firstDrawnRow_ = kPanelRows;
    panelRowCount_ = panelRows;
  }
  // Sent once rows_ is in place, so that cells arriving for the new tags find their rows.
  if (link) link->SetPageContracts(pageKey_.c_str(), static_cast<std::uint32_t>(rowCount), page.data());
  if (!vScroll_.IsAtEnd())
    vScroll_.SetRange(static_cast<float>(ranked.size()) * rowHeight,
                      static_cast<float>(std::max<int>(0, static_cast<int>(rowCount) - kPanelRows)) * rowHeight);
}

void HotSpotGridControl::CopyIncomingCells() {
  bool post = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (redrawAsked_) {
      redrawAsked_ = false;
      InvalidateAll();
    }
    cells_ = incoming_;
    // fieldColumn_ counts from 1, and 0 means the field is not shown. The visible column takes its
    // value from the hidden one, so both always agree.
    const int shown = fieldColumn_[27] - 1;
    if (shown >= 0 && valueColumn_ < kPageColumns)
      for (int r = 0; r < kPageRows; ++r) cells_[r * kPageColumns + shown] = cells_[r * kPageColumns + valueColumn_];
    if (plate_ && valueColumn_ < kPageColumns) {
      // The panels show the server's order: a value missing or above the
      // one before it asks for a new ranking.
      const auto outOfOrder = [this](int from, int to) {
        for (int r = from; r <= to; ++r) {
          const korvane::TGridCell& cell = cells_[r * kPageColumns + valueColumn_];
          const korvane::TGridCell& before = cells_[(r - 1) * kPageColumns + valueColumn_];
          if (cell.Bytes[korvane::kGridCellValueKind] != 1 || HotCellDouble(cell) > HotCellDouble(before)) return true;
        }
        return false;
      };
      // Each row is compared with the one above, so the ranges start at the second row of a group:
      // 1 for the boxes, 13 for the bars. The pairs in rows 6 to 11 have no order of their own and
      // are left out.
      if ((outOfOrder(1, 5) || outOfOrder(13, 23)) && !reSortPosted_) post = true;
    }
  }
  // One request at a time: none while a ranking is out (until its time-out).
  if (post && !SortAnswerPending() && receiver_) {
    {
      // Set before the message is posted. RequestHotSpotSort clears it, and setting it afterwards
      // could undo that and hold back later requests.
      std::lock_guard<std::recursive_mutex> guard(lock_);
      reSortPosted_ = true;
    }
    RelayPost(kMsgHotSpotRefresh, receiver_, nullptr, 0);
  }
}

// ---- Texts ---------------------------------------------------------------------------

std::string HotSpotGridControl::RowCommodityKey(int pageRow) const {
  // Builds a key such as "SHFE|F|CU" from the hidden commodity and exchange cells. Until the
  // commodity cell holds a value, the key comes from ClientLink by the row's contract; an empty
  // string means neither source had one.
  if (pageRow < 0 || pageRow >= kPageRows || columnCount_ + 1 >= kPageColumns) return {};
  const korvane::TGridCell& commodity = Cell(pageRow, columnCount_);
  const korvane::TGridCell& exchange = Cell(pageRow, columnCount_ + 1);
  if (commodity.Bytes[korvane::kGridCellValueKind] == 1) {
    char key[64];
    std::snprintf(key, sizeof(key), "%s|F|%s", CellValueText(exchange).c_str(), CellValueText(commodity).c_str());
    return key;
  }
  const std::vector<GridRowEntry> rows = PageRows();
  if (pageRow >= static_cast<int>(rows.size()) || !rows[pageRow].contract) return {};
  korvane::IClientLink* link = Context().clientLink;
  char info[101] = {};
  if (!link || !link->GetContractCodeInfo(rows[pageRow].contract->ContractNo, info)) return {};
  return HotField(info, sizeof(info));
}

std::wstring HotSpotGridControl::RowCode(int pageRow) const {
  const std::string key = RowCommodityKey(pageRow);
  if (key.empty()) return L"----";
  wchar_t wide[101] = {};
  // If the code cannot be looked up, the key itself is shown.
  return GetContractCodeW(key.c_str(), wide) ? std::wstring(wide) : korvane::common::DecodeName(key.c_str());
}

std::wstring HotSpotGridControl::RowCommodityName(int pageRow) const {
  const std::string key = RowCommodityKey(pageRow);
  if (key.empty()) return L"----";
  wchar_t wide[101] = {};
  if (GetCommodityNameW(Context().clientLink, key.c_str(), wide)) return wide;
  return korvane::common::DecodeName(CellValueText(Cell(pageRow, columnCount_)).c_str());
}

// held tells whether the cell has a value and may be null; the number is returned either way.
double HotSpotGridControl::RowAmount(int pageRow, bool* held) const {
  const korvane::TGridCell& cell = Cell(pageRow, valueColumn_);
  if (held) *held = cell.Bytes[korvane::kGridCellValueKind] == 1;
  return HotCellDouble(cell);
}

std::wstring HotSpotGridControl::CellTextIn(const PaintContext& paint, int row, int column,
                                            std::uint32_t* colour) const {
  std::wstring text = GridControl::CellTextIn(paint, row, column, colour);
  // paint.rows and columns_ are indexed below, so anything out of range leaves with the base
  // class's text.
  if (row < 0 || row >= static_cast<int>(paint.rows.size()) || column < 0 || column >= columnCount_) return text;
  const int f = columns_[column].FieldId & 0x7F;
  const int kind = QuoteFieldKind(f);
  // Only the text fields take the selection's colour here.
  if (colour && (kind == 2 || kind == 4 || f == 110)) *colour = paint.colours.cellText;
  if (f == 124) return RowCode(row);
  // The row number is the rank: the row tag keeps counting the panels' page
  // rows (the cells come back by it), the number shown does not.
  if (f == 120) return std::to_wstring(paint.rows[static_cast<std::size_t>(row)].rowTag - panelRowCount_ + 1);
  return text;
}

void HotSpotGridControl::DrawCell(D2dPainter& painter, const D2D_RECT_F& rect, int row, int column) {
  if (row < static_cast<int>(paint_.rows.size()) && QuoteFieldKind(columns_[column].FieldId) != 0) {
    // The stripe follows the tag, not the place on the page. A list row keeps its tag while
    // scrolling, so its colour moves with it.
    const std::int64_t tag = paint_.rows[row].rowTag;
    painter.FillRect(rect, (tag & 1) ? paint_.colours.rowOdd : paint_.colours.rowEven);
  }
  GridControl::DrawCell(painter, rect, row, column);
}

// ---- Input ---------------------------------------------------------------------------

bool HotSpotGridControl::UpdateHover(int x, int y) {
  // Only reports a change. iconHover_ is updated by DrawPanels during the redraw this leads to.
  const bool inside = InsideStrict(sortIconRect_, x, y);
  return inside != iconHover_;
}

void HotSpotGridControl::OnMouseDown(unsigned short keys, int x, int y) {
  GridControl::OnMouseDown(keys, x, y);
  // Clicks made while a ranking is out have no effect, as RequestHotSpotSort turns them away.
  if ((keys & MK_LBUTTON) && InsideStrict(sortIconRect_, x, y)) RequestHotSpotSort();
}

void HotSpotGridControl::OnMouseMove(unsigned short keys, int x, int y) {
  GridControl::OnMouseMove(keys, x, y);
  // The position is stored before the redraw, because DrawPanels works out the hover from it.
  pointerInside_ = true;
  pointerX_ = x;
  pointerY_ = y;
  if (UpdateHover(x, y)) Redraw();
}

void HotSpotGridControl::OnMouseLeave() {
  pointerInside_ = false;
  if (iconHover_) Redraw();
}

// ---- Paint ---------------------------------------------------------------------------

void HotSpotGridControl::OnDraw(void* renderTarget, char full) {
  // The base class draws first; the fill below then covers whatever it left in the top 480 pixels
  // before the panels go on.
  GridControl::OnDraw(renderTarget, full);
  D2dPainter painter(renderTarget);
  if (!painter.target()) return;
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect({0, 0, w, 480}, CurrentGridColours().rowEven);
  DrawPanels(painter);
}

void HotSpotGridControl::DrawPanels(D2dPainter& painter) {
  const PanelSkin skin = CurrentPanelSkin();
  const GridColours colours = CurrentGridColours();
  const GridFonts fonts = CurrentGridFonts();
  // Done before the early return, so that iconHover_ catches up with the pointer even when no
  // panel is drawn; otherwise every mouse move would ask for another redraw.
  iconHover_ = pointerInside_ && InsideStrict(sortIconRect_, pointerX_, pointerY_);
  // Guards the fixed positions used below, such as rows[i] and page row 23.
  if (PageRowCount() < kPanelRows) return;
  const float right = marketPanelRect_.right;
  const float T = marketPanelRect_.top, S = sectorPanelRect_.top;
  painter.DrawText(Text(506), skin.panelTitle, {20, T, right, T + 60}, 4, skin.panelText);
  const std::vector<GridRowEntry> rows = PageRows();
  for (int i = 0; i < 6; ++i) {
    // Boxes are 200 wide with gaps of 20, so the third starts at 460.
    const float x = 20.0f + 220.0f * i;
    painter.FillRect({x, T + 60, x + 200, T + 180}, skin.panelBoxBack);
    std::wstring code = L"----";
    if (rows[i].contract) {
      wchar_t wide[101] = {};
      code = GetContractCodeW(rows[i].contract->ContractNo, wide) ? std::wstring(wide)
                                                                : korvane::common::DecodeName(rows[i].contract->ContractNo);
    }
    painter.DrawText(code, skin.panel, {x, T + 60, x + 200, T + 100}, 1 | 8, skin.panelText);
    bool held = false;
    const double v = RowAmount(i, &held);
    // Zero takes the same colour as a loss.
    painter.DrawText(SignedAmount(v), skin.panel, {x, T + 100, x + 200, T + 140}, 1 | 4, v > 0 ? colours.up : colours.down);
    // Page row 6 + i is the pair of box i.
    painter.DrawText(RowCode(6 + i), fonts.name, {x, T + 140, x + 95, T + 180}, 2, skin.panelText);
    const double pair = RowAmount(6 + i, &held);
    painter.DrawText(SignedAmount(pair), fonts.name, {x + 100, T + 140, x + 200, T + 180}, 0,
                     pair > 0 ? colours.up : colours.down);
  }
  painter.DrawText(Text(507), skin.panelTitle, {20, S, right, S + 60}, 4, skin.panelText);
  const wchar_t glyph[2] = {wchar_t(0xE6D4), 0};
  painter.DrawText(glyph, fonts.promptIcon, sortIconRect_, 1 | 4, skin.panelText, false, false, 0, iconHover_ ? 0.5f : 1.0f);
  bool first = false, last = false;
  const double a = RowAmount(12, &first), b = RowAmount(23, &last);
  // The bars fall from the largest value to the smallest, so the greatest magnitude is at one of
  // the two ends. Without both there is no scale and no bar is drawn.
  if (first && last) {
    const double m = std::max(std::fabs(a), std::fabs(b));
    for (int k = 0; k < 12; ++k) {
      const float x = 40.0f + 90.0f * k;
      const double v = RowAmount(12 + k, nullptr);
      // At most 100 pixels: with ends of 400 and -800, m is 800 and a value of 400 gives 50. The
      // limit of 1.0 holds a bar in its panel when values have moved ahead of the ranking, and m
      // at 0 would otherwise divide by zero.
      const float bar = m > 0 ? static_cast<float>(std::trunc(std::min(std::fabs(v) / m, 1.0) * 100)) : 0;
      // Bars grow upwards for losses too; only the colour shows the sign.
      painter.FillRect({x, S + 180 - bar, x + 50, S + 180}, v > 0 ? colours.up : colours.down);
      painter.DrawText(SignedAmount(v), fonts.name, {x - 10, S + 160 - bar, x + 60, S + 180 - bar}, 1 | 4, skin.panelText);
      painter.DrawText(RowCommodityName(12 + k), fonts.name, {x - 10, S + 180, x + 60, S + 200}, 1 | 8, skin.panelText);
    }
  }
  painter.DrawText(Text(508), skin.panelTitle, {20, S + 200, right, S + 280}, 4, skin.panelText);
}

}  // namespace quoteboard
