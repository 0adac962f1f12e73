/*
 * Grid pages over lists kept in GetParamContainers, with a shared base that fills the visible
 * rows, listens for data kinds and finds a remembered key again after a refresh. The lot page
 * draws its rows straight from its list and passes a clicked row to the main shell as a command.
 * The cover page loads its commodities from ClientLink once, at construction, and takes the tick
 * boxes from the container list at each fill. A tick is sent to ClientLink and not written to the
 * list here, so the drawn state follows the list.
 */
#include "ParamPages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "DataView.h"
#include "DisplayLang.h"
#include "Format.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "korvane/SettingsStoreApi.h"
#include "platform/Codepage.h"

namespace tradeviews {

namespace {

// A field that uses all N bytes has no terminator, so the length is bounded by the array and not
// by a zero byte.
template <std::size_t N>
std::string PageField(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The last place is set by hand, so the text ends even when the converted name fills all 260
// characters.
void PutGbkText(TGridCellData& cell, const std::string& gbk) {
  MbToWide(gbk.c_str(), cell.text, 260, 936);
  cell.text[259] = L'\0';
}

}  // namespace

// ---- TParamInfo ---------------------------------------------------------------------

TParamInfo::TParamInfo(std::uint8_t keepLight) : TDataInfo(keepLight) {}

TParamInfo::~TParamInfo() {
  if (!DataViewExists()) return;
  TDataView& dataView = GetDataView();
  for (int kind : kinds_) dataView.DetachView(kind, this);
  // A caller that frees the page without DestroyView leaves no name behind.
  dataView.RemoveView(this);
}

// Each attached kind is kept in kinds_, because the destructor detaches exactly those.
void TParamInfo::Listen(std::initializer_list<int> kinds) {
  for (int kind : kinds) {
    GetDataView().AttachView(kind, this);
    kinds_.push_back(kind);
  }
}

void TParamInfo::AlternateWidths(int even, int odd) {
  if (grid_ == nullptr) return;
  for (int c = 0; c < grid_->ColCount; ++c) SetColumnWidth(c, c % 2 == 0 ? even : odd, 1);
  grid_->UpdateHorzExtent();
  grid_->LayoutScrollBars();
}

void TParamInfo::SelectionColour() {
  if (grid_ != nullptr && themed_) grid_->Style.selection = ThemeColour(9, false);
}

// Grid row 0 is the header, so the grid gets count + 1 rows and row r shows record r - 1: with 50
// records and rows 10 to 20 visible, records 9 to 19 are drawn. The row count is set before the
// visible range is asked for. topRow does not scroll the grid; it matters here only by being 0 or
// not.
void TParamInfo::FillListRows(const ConfigList& list, int topRow, std::int32_t alignment, const ListCellText& text) {
  if (grid_ == nullptr) return;
  const int count = int(list.Count());
  grid_->Updating = true;
  grid_->SetRowCount(count + 1);
  TGridRange range;
  grid_->GetVisibleRange(range, topRow == 0);
  for (int r = std::max(range.first, 1); r <= range.last && r <= count; ++r) {
    const std::uint8_t* record = list.Record(std::uint32_t(r - 1));
    for (int c = 0; c < grid_->ColCount; ++c) {
      TGridCellData cell;
      RowCell(cell, r, c, alignment);
      const std::wstring t = text(record, c);
      // 259 characters at most, which leaves the last of the cell's 260 for the terminator.
      const std::size_t n = std::min<std::size_t>(t.size(), 259);
      std::wmemcpy(cell.text, t.data(), n);
      cell.text[n] = L'\0';
      grid_->SetCell(cell);
    }
  }
  grid_->Updating = false;
  grid_->RedrawLater();
}

// Selects by key and not by row number, since a new list may have moved the rows. The key is read
// from the record's first byte, so a list shown this way must begin its rows with the key. The
// first match wins; an empty keyText_ matches nothing.
void TParamInfo::RefreshListRows(const ConfigList& list) {
  FillRows(GetTopRow());
  if (grid_ == nullptr) return;
  int found = -1;
  for (std::uint32_t i = 0; !keyText_.empty() && i < list.Count() && found < 0; ++i) {
    const char* key = reinterpret_cast<const char*>(list.Record(i));
    if (std::string(key, strnlen(key, 101)) == keyText_) found = int(i);
  }
  if (found >= 0) {
    grid_->SelectRow(found + 1);
    return;
  }
  // Without a match the old selection would stay on a row number that may now show another key.
  grid_->Selection.clear();
  grid_->CurrentRow = -1;
  grid_->RedrawLater();
}

void TParamInfo::MsgSize(float w, float h) {
  if (grid_ != nullptr) {
    grid_->SetPos(0, 0);
    grid_->SetSize(w, h);
  }
  FillRows(GetTopRow());
}

// The derived constructors call this from their bodies, where the call to ApplyColumnWidths
// already reaches the derived page's widths. The columns are loaded before the header and the
// widths that depend on them.
void TParamInfo::InitView(const wchar_t* section, int columnCount) {
  TDataInfo::InitView(section, columnCount);
  SelectionColour();
  if (grid_ != nullptr) grid_->FixedCols = 0;
  LoadColumns();
  RefreshHeader();
  ApplyColumnWidths();
}

void TParamInfo::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  // Rows outside the visible range were not filled, so a scroll has to fill the ones it brings
  // into view.
  if (type == kGridScrolled) {
    FillRows(-1);
    return;
  }
  TDataInfo::OnNotify(type, a, b, c);
}

void TParamInfo::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case kMsgSkinChanged:
      SelectionColour();
      // The cells carry their own colours, so a new skin shows in them only after a refill.
      FillRows(-1);
      return;
    case korvane::kViewMsgSelectKey: {
      const char* text = reinterpret_cast<const char*>(data);
      // Only stores the key, cut at 100 bytes; the selection moves at the next RefreshListRows. A
      // null text clears it.
      keyText_ = text != nullptr ? std::string(text, strnlen(text, 100)) : std::string();
      return;
    }
    default:
      TDataInfo::OnMessage(msg, data, object);
  }
}

void TParamInfo::GetHeaderCell(TGridCellData& cell) {
  TDataInfo::GetHeaderCell(cell);
  // listHeader_ adds right alignment to what the base set, while rightHeader_ below replaces it;
  // with both set, listHeader_ wins.
  if (listHeader_) {
    cell.flags |= kCellIndent;
    cell.alignment |= kAlignRight;
    cell.indent = 10;
    return;
  }
  if (!rightHeader_) return;
  cell.flags |= kCellIndent;
  cell.alignment = kAlignRight;
  cell.indent = 10;
}

void TParamInfo::CheckCell(TGridCheckData& check, int row, bool checked, GridCellClick click) {
  const bool light = keepLight_ != 0;
  // First, because RowCell blanks the cell; the check fields set before it could be lost.
  RowCell(check, row, 0, kAlignRight);
  check.kind = kCellCheck;
  check.checked = checked ? 1 : 0;
  check.checkColour = ThemeColour(9, light);
  check.secondColour = ThemeColour(11, light);
  check.user = this;
  check.click = click;
}

void TParamInfo::RowCell(TGridCellData& cell, int row, int column, std::int32_t alignment) const {
  BlankCell(cell, row, column);
  cell.flags = 465;
  cell.alignment = alignment;
  cell.indent = 10;
  if (style_ != nullptr) {
    cell.textColour = RgbaColour(style_->text[2]);
    cell.backColour = RgbaColour(style_->back[2]);
  }
}

// ---- TLotParam ----------------------------------------------------------------------

TLotParam::TLotParam(std::uint8_t keepLight) : TParamInfo(keepLight) {
  InitView(L"LotParam", 2);
  SetViewType(24);
  Listen({18, 38});
}

void TLotParam::ApplyColumnWidths() { AlternateWidths(160, 140); }

void TLotParam::FillRows(int topRow) {
  FillListRows(GetParamContainers().lists[1], topRow, 10, [](const std::uint8_t* record, int column) {
    korvane::TDefaultOrderQtyRow entry;
    std::memcpy(&entry, record, sizeof entry);
    return column == 0 ? platform::ToWide(PageField(entry.Key), platform::kCodePageGbk) : std::to_wstring(entry.Value1);
  });
}

void TLotParam::ApplyFilter() { RefreshListRows(GetParamContainers().lists[1]); }

void TLotParam::OnCellClick(std::int64_t packedCell) {
  // The row is the low 32 bits of the packed cell. Row 3 reads record 2, and a key "ab" with
  // Value1 5 sends "commodityno=ab;lots=5;".
  const int row = std::int32_t(std::uint32_t(std::uint64_t(packedCell)));
  const ConfigList& lots = GetParamContainers().lists[1];
  if (row < 1 || std::uint32_t(row) > lots.Count()) return;
  korvane::TDefaultOrderQtyRow entry;
  std::memcpy(&entry, lots.Record(std::uint32_t(row - 1)), sizeof entry);
  char text[160];
  std::snprintf(text, sizeof text, "commodityno=%s;lots=%d;", PageField(entry.Key).c_str(), entry.Value1);
  if (korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell)
    shell->SendCommand(static_cast<TView*>(this), "TradeParam", "LotParam", text);
}

// ---- TCoverCommodity ----------------------------------------------------------------

TCoverCommodity::TCoverCommodity(std::uint8_t keepLight) : TParamInfo(keepLight) {
  // Set before InitView, which refreshes the header; Load likewise comes before the first fill.
  rightHeader_ = true;
  Load();
  InitView(L"CoverCommodity", 2);
  ApplyFilter();
  Listen({22, 38});
  SetViewType(28);
}

// Lists types B, F and O of both exchanges: plain codes first, then those with '~', then those
// with '*'. A code with both signs goes with '~'.
void TCoverCommodity::Load() {
  items_.clear();
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  std::string optionMark;
  {
    // The mark is turned into GBK because the names stay GBK until PutGbkText; if that fails,
    // options go unmarked.
    const std::wstring mark = GetDisplayLang().GetText(L"CoverCommodity", 2);
    char gbk[101] = {};
    if (!mark.empty() && WideToGbk(mark.c_str(), gbk, sizeof gbk) != 0) optionMark = gbk;
  }
  std::vector<Item> tilde, star;
  for (const char* exchange : {"SHFE", "INE"}) {
    const korvane::TExchangeEntry* found = nullptr;
    if (link->GetExchanges(exchange, &found, 1, false) != 1 || found == nullptr) continue;
    std::string previous;
    for (;;) {
      const korvane::TCommodityEntry* commodity = nullptr;
      if (link->GetCommodities(exchange, previous.c_str(), &commodity, 1, true) != 1 || commodity == nullptr) break;
      const korvane::TCommodityCore& core = commodity->Core;
      const std::string code = PageField(core.CommodityNo);
      if (code.empty() || code == previous) break;
      // Moved on before the type test, or a skipped type would be asked for again without end.
      previous = code;
      const char type = core.CommodityType;
      if (type != 'B' && type != 'F' && type != 'O') continue;
      Item item{code, PageField(core.Name)};
      if (type == 'O') item.name += optionMark;
      if (code.find('~') != std::string::npos) tilde.push_back(item);
      else if (code.find('*') != std::string::npos) star.push_back(item);
      else items_.push_back(item);
    }
  }
  items_.insert(items_.end(), tilde.begin(), tilde.end());
  items_.insert(items_.end(), star.begin(), star.end());
}

// The first row with the code decides, and a row whose Flag is 0 counts as not listed.
bool TCoverCommodity::IsCoverListed(const std::string& code) {
  const ConfigList& cover = GetParamContainers().lists[0];
  for (std::uint32_t i = 0; i < cover.Count(); ++i) {
    korvane::TCoverTOrCoverRow row;
    std::memcpy(&row, cover.Record(i), sizeof row);
    if (PageField(row.Key) == code) return row.Flag != 0;
  }
  return false;
}

void TCoverCommodity::ApplyFilter() { FillRows(GetTopRow()); }

void TCoverCommodity::ApplyColumnWidths() { AlternateWidths(90, 150); }

void TCoverCommodity::FillRows(int) {
  if (grid_ == nullptr) return;
  const int count = int(items_.size());
  grid_->Updating = true;
  grid_->SetRowCount(count + 1);
  TGridRange range;
  grid_->GetVisibleRange(range, false);
  for (int r = std::max(range.first, 1); r <= range.last && r <= count; ++r) {
    const Item& item = items_[std::size_t(r - 1)];
    TGridCheckData check;
    CheckCell(check, r, IsCoverListed(item.code), &TCoverCommodity::OnCoverCheckClick);
    grid_->SetCell(check);
    TGridCellData name;
    RowCell(name, r, 1, kAlignRight);
    PutGbkText(name, item.name);
    grid_->SetCell(name);
  }
  grid_->Updating = false;
  grid_->RedrawLater();
}

void TCoverCommodity::OnCoverCheckClick(void* user, TGridCellData* record, POINT) {
  auto* page = static_cast<TCoverCommodity*>(user);
  if (page == nullptr || record == nullptr || record->row < 1 || std::size_t(record->row) > page->items_.size())
    return;
  // Copied: the refill below replaces the record and may move the list.
  const std::string code = page->items_[std::size_t(record->row - 1)].code;
  const bool listed = IsCoverListed(code);
  // Draws the box from the list again, so it shows the stored state while the request is under way
  // or when there is no link.
  page->ApplyFilter();
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  // The box changes when the server hands the list back (1142).
  if (listed) {
    char key[21] = {};
    std::strncpy(key, code.c_str(), sizeof key - 1);
    link->DeleteConfigRows(0, key, 1);
  } else {
    // Zeroed first, so the key stays terminated after a copy of at most one byte less than its
    // size.
    korvane::TCoverTOrCoverRow row{};
    std::strncpy(row.Key, code.c_str(), sizeof row.Key - 1);
    row.Flag = 1;
    link->SaveConfigList(0, &row, 1);
  }
}

}  // namespace tradeviews
