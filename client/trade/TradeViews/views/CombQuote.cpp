/*
 * Shows combinations as grid rows whose names come from reference data and whose prices and
 * quantities come from a quote page the server fills. SetKeys works out which keys are in view,
 * updates the subscriptions and places those rows on the page. Pushed cells land in receivePage_
 * under pageLock_, and OnBeforeDraw copies them to drawPage_, from which FillCell builds each
 * cell. Spread changes take a similar path: they are queued under changeLock_, announced by a
 * posted message and applied to keys_ when that message is handled. Page rows are counted from the
 * grid's top row, so SetPageContracts and PageCell must agree on it.
 */
#include "CombQuote.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "DataView.h"
#include "Format.h"
#include "Globals.h"
#include "KitBuild.h"
#include "Painter.h"
#include "QuoteGrid.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/QuoteHubApi.h"
#include "platform/Codepage.h"

namespace tradeviews {

namespace {

// The listener kind the data view hands this view's spread changes under.
constexpr int kCombChangeKind = 41;
constexpr std::size_t kCombKeyBytes = 101;

// Column id -> the server's quote field of its page cells.
struct CombColumnField {
  int column;
  std::uint8_t field;
};
// Columns 0 and 1 have no entry because their text comes from reference data, so PageCell gives
// null for them.
constexpr CombColumnField kCombColumnFields[] = {{2, 4}, {3, 17}, {4, 18}, {5, 19}, {6, 20}};

D3DCOLORVALUE CombStyleColour(const Rgba& c) { return D3DCOLORVALUE{c.r, c.g, c.b, c.a}; }

// Stops at the first NUL or at size, so a field filled to its last byte without a terminator is
// still read within bounds.
std::string CombField(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// A zeroed cell counts as empty, which is why clearing the page is enough to blank its quotes.
bool CombCellHasValue(const std::uint8_t* cell) { return cell != nullptr && cell[korvane::kGridCellValueKind] != 0; }

// Copies byte by byte because a cell need not be aligned for a double. There is no null check:
// callers test CombCellHasValue first.
double CombCellDouble(const std::uint8_t* cell) {
  double v = 0;
  std::memcpy(&v, cell + korvane::kGridCellValue, sizeof v);
  return v;
}

std::int64_t CombCellInteger(const std::uint8_t* cell) {
  std::int64_t v = 0;
  std::memcpy(&v, cell + korvane::kGridCellValue, sizeof v);
  return v;
}

// Asks for a single match and gives null when there is no link or no match, so callers need one
// test for both.
const korvane::TContractEntry* CombFindContract(const std::string& key) {
  korvane::IClientLink* link = TradeLink();
  const korvane::TContractEntry* contract = nullptr;
  if (link == nullptr || link->GetContracts("", key.c_str(), &contract, 1, false) <= 0) return nullptr;
  return contract;
}

// The commodity of a contract text: its contract's, else the commodity of
// its first three parts.
const korvane::TCommodityEntry* CombCommodityOf(const std::string& key) {
  if (const korvane::TContractEntry* contract = CombFindContract(key)) return contract->Commodity;
  // A key such as "X|F|AB|2501" that is no known contract is looked up as the commodity "X|F|AB";
  // with fewer than three parts there is nothing to look up.
  std::vector<std::string> parts;
  SplitAtBars(key, parts);
  if (parts.size() < 3) return nullptr;
  const std::string commodity = parts[0] + "|" + parts[1] + "|" + parts[2];
  korvane::IClientLink* link = TradeLink();
  const korvane::TCommodityEntry* entry = nullptr;
  if (link == nullptr || link->GetCommodities("", commodity.c_str(), &entry, 1, false) <= 0) return nullptr;
  return entry;
}

// Without a link the text is empty. A denominator other than 1 also turns on the flag passed after
// the buffer, so 1 and, say, 32 are formatted differently.
std::wstring CombPriceText(double value, std::uint8_t precision, std::uint16_t denominator) {
  korvane::IClientLink* link = TradeLink();
  char text[64] = {};
  if (link == nullptr) return {};
  link->FormatPrice(value, precision, denominator, text, denominator != 1, false);
  return platform::ToWide(CombField(text, sizeof text));
}

void NotifyCombQuote(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y) {
  if (user != nullptr) static_cast<TCombQuote*>(user)->OnNotify(code, value, x, y);
}

}  // namespace

// The server's spread configuration wins over a contract of the same key. The defined flag keeps
// the two apart afterwards, and SendSynContract relies on it.
TCombRecord LookupCombination(const std::string& key) {
  TCombRecord record;
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || key.empty()) return record;
  if (link->GetSpreadConfigs(key.c_str(), &record.config, 1, false) > 0) {
    record.defined = 1;
    record.name = CombField(record.config.SpreadName, sizeof record.config.SpreadName);
    record.precision = record.config.ByteValue;
    return record;
  }
  // Starts from a blank configuration again, so nothing the failed query may have written is left
  // in the record.
  record.config = korvane::TSpreadConfig{};
  if (const korvane::TContractEntry* contract = CombFindContract(key)) {
    platform::CopyTextToField(record.config.SpreadKey, sizeof record.config.SpreadKey, key);
    record.name = "A-B";
    record.precision = contract->Commodity != nullptr ? contract->Commodity->Core.Precision : 0;
    // FormatCombCell shows quotes only for a leg count above 0, so a plain contract needs this
    // value to get its prices drawn.
    record.config.LegCount = 2;
  }
  return record;
}

std::wstring FormatCombCell(const TCombRecord& record, const std::uint8_t* cell, int columnId) {
  const std::string key = CombField(record.config.SpreadKey, sizeof record.config.SpreadKey);
  // The two name columns are answered before the cell is tested, so a row shows its names even
  // while it has no page data.
  switch (columnId) {
    case 0: return platform::ToWide(record.name);
    case 1: {
      korvane::IClientLink* link = TradeLink();
      char name[kCombKeyBytes] = {};
      if (link == nullptr || key.empty() || link->GetContractDisplayName(key.c_str(), name) <= 0) return {};
      return platform::ToWide(CombField(name, sizeof name));
    }
    default: break;
  }
  if (cell == nullptr || record.config.LegCount <= 0) return {};
  switch (columnId) {
    case 2:
    case 3:
    case 5: {
      // A cell without a value gives "--", while a missing cell or an unknown key has already
      // given an empty text above.
      if (!CombCellHasValue(cell)) return L"--";
      std::uint16_t denominator = 1;
      korvane::TSpreadDefEntry def{};
      korvane::IClientLink* link = TradeLink();
      // The spread definition's denominator comes first, then that of the contract's commodity,
      // then 1. A stored 0 is turned into 1 below, so the formatter does not get a zero
      // denominator.
      if (link != nullptr && link->GetSpreadDefs(key.c_str(), &def, 1, false, 'N') > 0) {
        denominator = def.PriceDenominator;
      } else if (const korvane::TContractEntry* contract = CombFindContract(key)) {
        if (contract->Commodity != nullptr) denominator = contract->Commodity->Core.Denominator;
      }
      if (denominator == 0) denominator = 1;
      return CombPriceText(CombCellDouble(cell), record.precision, denominator);
    }
    case 4:
    case 6: {
      if (!CombCellHasValue(cell)) return L"--";
      return std::to_wstring(CombCellInteger(cell));
    }
    default: return {};
  }
}

TCombQuote::TCombQuote(std::uint8_t keepLight) : TQuoteView(keepLight) {
  if (korvane::IClientLink* link = TradeLink()) {
    // The class has several bases, so the cast picks the interface part that is registered. The
    // destructor must pass the same kind and the same part to undo it.
    link->RegisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(this));
    link->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
  }
  GetDataView().AttachView(kCombChangeKind, this);
  InitView(L"TCombQuote", kColumns);
}

// Takes back what the constructor and InitView set up: the change listener, both server callbacks
// and the quote page. The callbacks are unregistered before the page is freed.
TCombQuote::~TCombQuote() {
  GetDataView().DetachView(kCombChangeKind, this);
  if (korvane::IClientLink* link = TradeLink()) {
    link->UnregisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(this));
    link->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
    link->FreePage(pageRecord_);
  }
  if (TQuoteGrid* grid = QuoteGrid()) grid->ProviderUser = nullptr;
}

TQuoteGrid* TCombQuote::QuoteGrid() const { return static_cast<TQuoteGrid*>(grid_); }

// The grid is created on the first call and reused on later ones. Columns are loaded before the
// header and the page fields are built, because both depend on the column order, and the page is
// created before SetPageFields addresses it by its key.
void TCombQuote::InitView(const wchar_t* section, int columnCount) {
  section_ = section != nullptr ? section : L"";
  columnCount_ = columnCount;
  if (grid_ == nullptr) {
    auto* grid = new TQuoteGrid();
    grid->LightColours = keepLight_ != 0;
    grid->ColCount = columnCount;
    grid->FixedRows = 1;
    grid->FixedCols = 1;
    grid->DrawBorder = false;
    grid->Style.line = D3DCOLORVALUE{0, 0, 0, 0};
    grid->SelectEnabled = true;
    grid->ColumnDrag = true;
    grid->SetRowCount(1);
    grid_ = grid;
    AddChild(grid);
  }
  grid_->Style.back = ThemeColour(0, keepLight_ != 0);
  grid_->Style.selection = ThemeColour(9, keepLight_ != 0);
  ApplyFontSize();
  // A style overrides the background set from the theme just above, so this block has to come
  // after it.
  if (style_ != nullptr) {
    grid_->RowHeight = style_->rowHeight;
    grid_->Style.spare = CombStyleColour(style_->text[3]);
    grid_->Style.back = CombStyleColour(style_->back[2]);
  }
  grid_->DefaultFont = TextFormat();
  TQuoteGrid* grid = QuoteGrid();
  grid->ProviderUser = this;
  grid->CellProvider = &TCombQuote::OnGetCellData;
  grid->PreDraw = &TCombQuote::OnBeforeDraw;
  grid->NotifyUser = this;
  grid->NotifyCallback = &NotifyCombQuote;
  LoadColumns();
  // Aligns the price and quantity columns right after loading, whatever alignment the loaded
  // columns carry.
  for (TColumnEntry& e : columns_)
    if (e.id >= 2) e.alignment = kAlignRight;
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
  pageRecord_[0] = 'G';
  if (korvane::IClientLink* link = TradeLink()) link->CreatePage(pageRecord_);
  SetPageFields();
  FillRows(-1);
}

// Does nothing until InitView has made the grid. The style is applied after the theme colours, and
// the header and column lists are rebuilt from the result.
void TCombQuote::ApplySkin() {
  if (grid_ == nullptr) return;
  grid_->Style.back = ThemeColour(0, keepLight_ != 0);
  grid_->Style.selection = ThemeColour(9, keepLight_ != 0);
  ApplyMenuSkin(Menu());
  ApplyStyle();
  RefreshHeader();
  RefreshColumnLists();
  FillRows(-1);
}

void TCombQuote::GetHeaderCell(TGridCellData& cell) { TDataInfo::GetHeaderCell(cell); }

void TCombQuote::FillRows(int) {
  if (grid_ == nullptr) return;
  // One row more than there are keys, for the header: three keys give four grid rows, and key i
  // sits in grid row i + 1. The cell texts are fetched later, when the grid draws.
  grid_->SetRowCount(int(keys_.size()) + 1);
  grid_->RedrawLater();
}

// Sends the wanted fields in column order and remembers each column's place among them. With
// columns 0 to 6 in order, fields 4, 17, 18, 19, 20 go out and column 5 maps to place 3. PageCell
// reads by these places, so the map and the request must change together.
void TCombQuote::SetPageFields() {
  fieldMap_.clear();
  std::vector<std::uint8_t> fields;
  for (const TColumnEntry& e : columns_) {
    for (const CombColumnField& cf : kCombColumnFields) {
      if (cf.column != e.id) continue;
      fieldMap_[e.id] = int(fields.size());
      fields.push_back(cf.field);
    }
  }
  if (korvane::IClientLink* link = TradeLink())
    link->SetPageFields(PageKey(), std::uint32_t(fields.size()), fields.data());
}

// With a nonzero flag the list replaces keys_; with 0 only the rows in view are worked out again.
// The list is taken by value, so passing keys_ itself is fine.
void TCombQuote::SetKeys(std::vector<std::string> keys, int flag) {
  const int top = GetTopRow();
  const int n = GetVisibleRowCount();
  if (flag != 0) keys_ = std::move(keys);
  // Chosen after the move above, since keys is no longer usable once its content has gone to
  // keys_.
  const std::vector<std::string>& list = flag != 0 ? keys_ : keys;
  std::set<std::string> window, added, removed;
  // With top 2, three visible rows and four keys, the window holds the keys at 2 and 3. It is a
  // set, so a repeated key is subscribed once.
  for (int i = top; i < top + n && i >= 0 && std::size_t(i) < list.size(); ++i) window.insert(list[std::size_t(i)]);
  for (const std::string& key : window)
    if (subscribed_.count(key) == 0) added.insert(key);
  for (const std::string& key : subscribed_)
    if (window.count(key) == 0) removed.insert(key);
  // The window becomes the new state before any request goes out, so the next call compares
  // against it and sends just the differences.
  subscribed_ = window;
  if (flag != 0) FillRows(-1);
  SetPageContracts();
  if (!added.empty() || !removed.empty()) {
    Unsubscribe(removed);
    Subscribe(added);
  }
}

void TCombQuote::SetPageContracts() {
  korvane::IClientLink* link = TradeLink();
  const int top = GetTopRow();
  const int n = GetVisibleRowCount();
  // With no visible rows the page keeps its former contracts.
  if (link == nullptr || n < 1) return;
  std::vector<korvane::TPageRow> rows;
  for (int i = 0; i < n && i < int(kQuotePageRows); ++i) {
    const std::size_t at = std::size_t(top + i);
    if (top + i < 0 || at >= keys_.size()) break;
    korvane::TPageRow row{};
    platform::CopyTextToField(row.ContractNo, sizeof row.ContractNo, keys_[at]);
    // The tag is the offset from the top row, not the index in keys_: with top 5, the key at 7
    // gets tag 2. PageCell derives its page row from the same offset.
    row.RowTag = i;
    korvane::TSpreadDefEntry def{};
    row.StockFlag = link->GetSpreadDefs(keys_[at].c_str(), &def, 1, false, 'S') > 0 ? 1 : 0;
    rows.push_back(row);
  }
  link->SetPageContracts(PageKey(), std::uint32_t(rows.size()), rows.data());
}

void TCombQuote::Subscribe(const std::set<std::string>& keys) { SendKeys(keys, keys.size(), true); }
void TCombQuote::Unsubscribe(const std::set<std::string>& keys) { SendKeys(keys, keys.size(), false); }

void TCombQuote::OnGridCells(const char* key, const void* cells, std::uint32_t n, bool) {
  // Pushes for other pages are told apart by the first 21 characters of the key.
  if (key == nullptr || std::strncmp(key, PageKey(), 21) != 0) return;
  {
    std::lock_guard<std::mutex> guard(pageLock_);
    const std::size_t bytes = std::size_t(n) * kQuoteCellSize;
    // A block larger than the page, or none at all, clears the page instead of being copied, so
    // its price and quantity cells read "--" rather than old quotes.
    if (bytes > kQuotePageBytes || cells == nullptr)
      std::fill(receivePage_.begin(), receivePage_.end(), 0);
    else
      std::memcpy(receivePage_.data(), cells, bytes);
  }
  if (grid_ != nullptr) grid_->RedrawLater();
}

// Copies the page once before drawing, so all cells of one pass come from the same push and the
// lock is not held while the grid paints.
void TCombQuote::OnBeforeDraw(void* user, TQuoteGrid*) {
  auto* view = static_cast<TCombQuote*>(user);
  std::lock_guard<std::mutex> guard(view->pageLock_);
  view->drawPage_ = view->receivePage_;
}

// Cells lie row by row. With top row 5, grid row 8 is page row 2, and a column at place 3 starts
// at (2 * kQuotePageFields + 3) * kQuoteCellSize. The result points into drawPage_, so its content
// changes with the next copy.
const std::uint8_t* TCombQuote::PageCell(int row, int columnId) {
  auto field = fieldMap_.find(columnId);
  if (field == fieldMap_.end()) return nullptr;
  const int pageRow = row - (GetTopRow() + 1);
  if (pageRow < 0 || pageRow >= int(kQuotePageRows) || field->second < 0 || field->second >= int(kQuotePageFields))
    return nullptr;
  return drawPage_.data() + std::size_t(pageRow) * kQuotePageFields * kQuoteCellSize +
         std::size_t(field->second) * kQuoteCellSize;
}

void TCombQuote::OnGetCellData(void* user, TQuoteGrid*, TGridCellData* record) {
  if (user != nullptr && record != nullptr) static_cast<TCombQuote*>(user)->FillCell(*record);
}

void TCombQuote::FillCell(TGridCellData& cell) {
  const int r = cell.row;
  // Row 0 is the header and has no key; grid row 1 belongs to keys_[0]. Rows outside the list
  // leave the cell as it was passed in.
  if (r < 1 || std::size_t(r) > keys_.size()) return;
  const int columnId = GetColumnId(cell.column);
  if (columnId < 0) return;
  // Looked up anew for each cell, so a changed name or precision shows at the next redraw without
  // a cache to refresh.
  const TCombRecord record = LookupCombination(keys_[std::size_t(r - 1)]);
  cell.kind = kCellText;
  cell.flags = kCellDrawText | kCellFillBack | kCellOwnColour | kCellIndent;
  cell.indent = 10;
  cell.alignment = columns_[std::size_t(cell.column)].alignment;
  cell.font = TextFormat();
  if (style_ != nullptr) {
    cell.textColour = CombStyleColour(style_->text[2]);
    cell.backColour = CombStyleColour(style_->back[2]);
  }
  // Half transparency on odd rows gives the list its alternating bands.
  if (r % 2 == 1) cell.backColour.a = 0.5f;
  const std::uint8_t* pageCell = PageCell(r, columnId);
  if (columnId == 2 || columnId == 3 || columnId == 5) {
    cell.flags |= kCellSecondColour;
    // The direction byte is compared with the characters '0' and '1', not the numbers; with
    // another value the price keeps the style's colour.
    if (pageCell != nullptr && pageCell[korvane::kGridCellDirection] == '0')
      cell.textColour = ThemeColour(4, keepLight_ != 0);
    else if (pageCell != nullptr && pageCell[korvane::kGridCellDirection] == '1')
      cell.textColour = ThemeColour(5, keepLight_ != 0);
  }
  const std::wstring text = FormatCombCell(record, pageCell, columnId);
  std::wcsncpy(cell.text, text.c_str(), 259);
}

// Builds a cell through the same FillCell as the grid does, outside a draw. It reads drawPage_ as
// last copied, so callers who need current quotes copy the page first.
TGridCellData TCombQuote::DrawnCell(int row, int column) {
  TGridCellData cell;
  cell.row = row;
  cell.column = column;
  FillCell(cell);
  return cell;
}

std::wstring TCombQuote::CellText(int row, int column) { return DrawnCell(row, column).text; }

void TCombQuote::AutoSizeColumns() {
  if (grid_ == nullptr) return;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // Starts from the title's width plus 15, which OnHeaderWidth may adjust. The rows in view can
    // then only widen it: a start of 55 and a text measuring 62 give 77.
    int width = std::max(0, int(korvane::kit::MeasureText(columns_[i].title, TextFormat()).width) + 15);
    OnHeaderWidth(int(i), &width);
    columns_[i].width = width;
  }
  {
    // CellText reads drawPage_, so the newest page is copied in first, and the lock is released
    // before the slower measuring.
    std::lock_guard<std::mutex> guard(pageLock_);
    drawPage_ = receivePage_;
  }
  const int top = GetTopRow(), n = GetVisibleRowCount();
  for (int r = top + 1; r <= top + n && r >= 1 && std::size_t(r) <= keys_.size(); ++r) {
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      const std::wstring text = CellText(r, int(k));
      const int width = int(korvane::kit::MeasureText(text.c_str(), TextFormat()).width) + 15;
      columns_[k].width = std::max(columns_[k].width, width);
    }
  }
  ApplyColumnWidths();
  SaveColumns();
  grid_->RedrawLater();
}

void TCombQuote::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  // The row is packed in the low 32 bits and the column in the high 32: 0x0000000300000002 is row
  // 2, column 3.
  const std::int32_t row = std::int32_t(std::uint32_t(a));
  const std::int32_t column = std::int32_t(std::uint64_t(a) >> 32);
  switch (type) {
    case 2:
    case 4: SendSynContract(row, column); return;
    case 3: ShowMenuAt(int(b), int(c)); return;
    // Flag 0 keeps the list and just moves the subscriptions and page rows to what is now in view.
    case 8: SetKeys(keys_, 0); return;
    default: TDataInfo::OnNotify(type, a, b, c); return;
  }
}

void TCombQuote::SendSynContract(int row, int column) {
  if (row < 1 || std::size_t(row) > keys_.size()) return;
  const std::string contract = keys_[std::size_t(row - 1)];
  const int columnId = GetColumnId(column);
  // Columns 3 and 4 give 'B' with the price of column 3; a click on another column gives 'S' with
  // the price of column 5.
  const char direct = columnId == 3 || columnId == 4 ? 'B' : 'S';
  const int priceColumn = direct == 'B' ? 3 : 5;
  const TCombRecord record = LookupCombination(contract);
  if (record.defined == 0) {
    if (const korvane::TContractEntry* found = CombFindContract(contract)) {
      // A key without a spread configuration that is a known contract goes on only for these three
      // commodity types.
      const char type = found->Commodity != nullptr ? found->Commodity->Core.CommodityType : 0;
      if (type != 'm' && type != 's' && type != 'y') return;
    }
  }
  {
    // Takes the newest page, so the price sent is the last one received and not the last one
    // drawn.
    std::lock_guard<std::mutex> guard(pageLock_);
    drawPage_ = receivePage_;
  }
  std::string price;
  const std::uint8_t* cell = PageCell(row, priceColumn);
  if (CombCellHasValue(cell)) {
    const korvane::TCommodityEntry* commodity = CombCommodityOf(contract);
    PriceFormat format;
    GetPriceFormat(commodity, &format);
    // For a fractional format the price is sent as a decimal number with 16 places; otherwise it
    // is formatted with denominator 1 at the commodity's precision, or the record's when no
    // commodity is found.
    if (format.fraction != 0) {
      char text[64];
      std::snprintf(text, sizeof text, "%.16f", CombCellDouble(cell));
      price = text;
    } else if (korvane::IClientLink* link = TradeLink()) {
      char text[64] = {};
      const std::uint8_t precision = commodity != nullptr ? commodity->Core.Precision : record.precision;
      link->FormatPrice(CombCellDouble(cell), precision, 1, text, false, false);
      price = CombField(text, sizeof text);
    }
  }
  char text[512];
  // Without a quote the price part stays empty and the command is still sent, for example
  // "contractid=K;direct=B;price=;".
  std::snprintf(text, sizeof text, "contractid=%s;direct=%c;price=%s;", contract.c_str(), direct, price.c_str());
  if (korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell)
    shell->SendCommand(static_cast<TView*>(this), "CombQuote", "SynContract", text);
  if (grid_ != nullptr) grid_->SelectRow(row);
}

// Copies the key out of the caller's data and queues it before posting, so the change is already
// there when the message is handled. The message itself carries no content.
void TCombQuote::OnSpreadConfigResult(const void* data, std::uint8_t kind, std::uint32_t flag) {
  if (data == nullptr || (kind != 'a' && kind != 'd')) return;
  // Both the 'a' record and the 'd' key begin with the 101-byte key.
  SpreadChange change;
  change.key = CombField(static_cast<const char*>(data), kCombKeyBytes);
  change.kind = kind;
  change.flag = flag;
  {
    std::lock_guard<std::mutex> guard(changeLock_);
    changes_.push_back(std::move(change));
  }
  GetDataView().PostUserMsg(kMsgSpreadChange, kCombChangeKind, 0);
}

void TCombQuote::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  if (msg == kMsgSpreadChange) {
    ApplySpreadChanges();
    return;
  }
  TDataInfo::OnMessage(msg, data, object);
}

void TCombQuote::ApplySpreadChanges() {
  std::deque<SpreadChange> pending;
  {
    std::lock_guard<std::mutex> guard(changeLock_);
    // Swapping empties the queue in one short lock. One message may thus handle several changes,
    // and a later one that finds nothing returns without saving.
    pending.swap(changes_);
  }
  bool changed = false;
  // Changes are applied in arrival order, since adding and then deleting a key must end
  // differently from the reverse. An addition needs flag 1 and a key not yet listed, which keeps
  // the list free of repeats from here.
  for (const SpreadChange& change : pending) {
    auto found = std::find(keys_.begin(), keys_.end(), change.key);
    if (change.kind == 'd' && found != keys_.end()) {
      keys_.erase(found);
      changed = true;
    } else if (change.kind == 'a' && change.flag == 1 && found == keys_.end()) {
      keys_.push_back(change.key);
      changed = true;
    }
  }
  if (!changed) return;
  // Saves the new list once for the whole batch, then SetKeys resizes the grid and brings the
  // subscriptions in line.
  SaveKeys();
  SetKeys(keys_, 1);
}

}  // namespace tradeviews
