/*
 * Shows log records as a two-column grid, a time and a block of message lines, with each loaded
 * row as tall as its message needs. Scrolling or resizing requests the table from the data view,
 * and the answer comes back through UpdateRows, which refills the cells from page_ and puts the
 * search box back in place. Table rows count from 0 and grid rows from 1, as the header takes grid
 * row 0, so FixedRows is added or taken off wherever the two meet.
 */
#include "LogView.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Edits.h"
#include "Format.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "SearchBox.h"
#include "ShapedGrid.h"
#include "korvane/TradeTabApi.h"

namespace tradeviews {

namespace {

constexpr std::int32_t kLogSearchFilter = 24;
constexpr int kSearchChars = 24;

// The log's cells: flags 465, centred, text colour 6.
void LogCell(TGridCellData& cell, int row, int column, std::int32_t kind, int indent, const D3DCOLORVALUE& back,
             platform::gfx::TextFormat* format) {
  cell.row = row;
  cell.column = column;
  cell.kind = kind;
  cell.flags = 465;
  cell.alignment = kAlignCentre;
  cell.indent = indent;
  cell.textColour = ThemeColour(6, false);
  cell.backColour = back;
  cell.font = format;
}

}  // namespace

TLogView::TLogView() {
  mode_ = 1;
  key_.Kind = kRowKind;
  grid_ = new TShapedGrid();
  ApplyGridColours();
  grid_->FirstShownRow = 1;
  grid_->FixedRows = 1;
  grid_->FixedCols = 1;
  grid_->ColGap = 0;
  grid_->RowGap = 0;
  grid_->LeftMargin = 0;
  grid_->ColCount = 2;
  grid_->ColumnResize = false;
  grid_->DrawBorder = false;
  // The callback is static, so the view passes itself as the user pointer and GridNotify casts it
  // back.
  grid_->NotifyUser = this;
  grid_->NotifyCallback = &TLogView::GridNotify;
  grid_->SetRowCount(1);

  search_ = new TSearchBox();
  grid_->AddChild(search_);
  search_->Owner = this;
  search_->OnSearch = [](void* owner, TSearchBox*) { static_cast<TLogView*>(owner)->OnSearchChanged(); };
  ApplyFontSize();
  FillHeader();
  AddChild(grid_);
}

TLogView::~TLogView() = default;

void TLogView::GridNotify(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y) {
  if (user != nullptr) static_cast<TLogView*>(user)->OnGridNotify(code, value, x, y);
}

void TLogView::ApplyGridColours() {
  const bool light = keepLight_ != 0;
  grid_->Style.back = ThemeColour(0, light);
  grid_->Style.line = ThemeColour(29, light);
  grid_->Style.selection = ThemeColour(9, false);
}

void TLogView::FillHeader() {
  const TDisplayLang& lang = GetDisplayLang();
  const bool light = keepLight_ != 0;
  // Until the view has a text format of its own, the icon font's second format is used.
  platform::gfx::TextFormat* format = TextFormat() != nullptr ? TextFormat() : GetIconFont().formats[1];
  for (int c = 0; c < 2; ++c) {
    TGridHeaderData cell;
    LogCell(cell, 0, c, kCellHeader, 20, ThemeColour(0, light), format);
    SetCellText(cell, lang.GetText(L"LogInfo", c));
    grid_->SetCell(cell);
  }
  grid_->SetRowUnits(0, 1);
}

void TLogView::FillRows() {
  // Holds back grid updates during the fill. The flag is cleared at the end, so no path in between
  // may return early.
  grid_->Updating = true;
  const int total = std::max(page_.total, 0);
  // Every row goes back to one unit first, or a row that was tall in the last page would stay tall
  // after its record changed.
  for (int r = 1; r <= total; ++r) grid_->SetRowUnits(r, 1);
  // A loaded row is as tall as its message lines, so that they never run
  // into the rows below.
  for (std::uint32_t i = 0; i < page_.count && i < page_.records.size(); ++i) {
    if (page_.records[i].size() < sizeof(TSpreadLogRow)) break;
    std::uint32_t parts = 0;
    std::memcpy(&parts, page_.records[i].data() + offsetof(TSpreadLogRow, PartCount), sizeof parts);
    // Zero parts still take one unit and nine take five. With first 40 and i 2 the height goes to
    // grid row 43, because the header adds one.
    grid_->SetRowUnits(page_.first + int(i) + grid_->FixedRows, int(std::clamp<std::uint32_t>(parts, 1, kMaxParts)));
  }
  // One more than the table's rows, for the header; an empty table leaves just that.
  grid_->SetRowCount(total + 1);
  const bool light = keepLight_ != 0;
  platform::gfx::TextFormat* format = TextFormat() != nullptr ? TextFormat() : GetIconFont().formats[1];
  const int top = GetTopRow();
  std::vector<TShapedLine> lines;
  for (std::uint32_t i = 0; i < page_.count && i < page_.records.size(); ++i) {
    const int j = page_.first + int(i);
    // Loaded rows above the visible top get no cells: with first 40 and top 43, records 40 to 42
    // are passed over.
    if (j < top) continue;
    const std::vector<std::uint8_t>& bytes = page_.records[i];
    if (bytes.size() < sizeof(TSpreadLogRow)) break;
    TSpreadLogRow row;
    std::memcpy(&row, bytes.data(), sizeof row);
    for (int c = 0; c < 2; ++c) {
      TGridShapedData cell;
      LogCell(cell, j + grid_->FixedRows, c, c == 0 ? kCellText : kCellShaped, 10, ThemeColour(12, light), format);
      if (c == 0) {
        SetCellGbk(cell, FieldText(row.Time));
      } else {
        // The count comes from the server: more than the five parts the
        // row holds would read past it.
        const std::uint32_t given = row.PartCount;  // a copy: the row is packed
        const int parts = int(std::min<std::uint32_t>(given, kMaxParts));
        // One vector serves all rows and is reset each time, so no line of the previous row
        // remains.
        lines.assign(std::size_t(parts), TShapedLine{});
        for (int p = 0; p < parts; ++p) {
          // A part may fill its 128 bytes without a terminator, so its length is bounded before
          // the text is converted.
          MbToWide(std::string(row.Parts[p], strnlen(row.Parts[p], sizeof row.Parts[p])).c_str(), lines[p].first,
                   512, platform::kCodePageGbk);
          lines[p].band = ThemeColour(0, light);
        }
        // The cell only borrows the vector's storage, which the next row overwrites, so the
        // pointer serves just the SetCell call below.
        cell.lines = lines.data();
        cell.lineCount = parts;
      }
      // The cast selects the plain-cell overload for the time column; the message column goes
      // through the shaped one.
      const bool stored = c == 0 ? grid_->SetCell(static_cast<const TGridCellData&>(cell)) : grid_->SetCell(cell);
      if (!stored) break;
    }
  }
  grid_->Updating = false;
  grid_->RedrawLater();
}

void TLogView::UpdateRows(const void*) {
  FillRows();
  PlaceSearchBox();
}

int TLogView::GetVisibleRowCount() {
  const D2D_RECT_F client = grid_->GetClientRect();
  // The header's share of the height is included and a partly visible row is cut off: a height of
  // 210 with 20 per row gives 10.
  return int(double(client.bottom - client.top) / (double(grid_->RowGap + grid_->RowHeight) + 1e-10));
}

int TLogView::GetTopRow() { return grid_->FirstShownRow - grid_->FixedRows; }

void TLogView::ResetScroll() { grid_->ResetVertScroll(); }

void TLogView::OnGridNotify(std::int32_t type, std::int64_t, std::int32_t, std::int32_t) {
  if (type == kGridScrolled) GetDataView().RequestTable(TableName(), false);
}

void TLogView::MsgSize(float w, float h) {
  grid_->SetPos(0, 0);
  grid_->SetSize(w, h);
  grid_->SetColumnWidth(0, 140);
  // The message column takes the rest of the width but never less than 560: a width of 1000 gives
  // 840, while 600 gives 560 and the grid scrolls sideways.
  grid_->SetColumnWidth(1, std::max(560, int(w) - 160));
  GetDataView().RequestTable(TableName(), false);
  PlaceSearchBox();
}

void TLogView::PlaceSearchBox() {
  const D2D_RECT_F client = grid_->GetClientRect();
  // The box hangs on the client's right edge unless the columns end sooner. With columns ending at
  // 980 in a client 1000 wide, it runs from 806 to 976.
  float right = client.right;
  // The columns' right end when they all end inside the client area.
  float x = client.left + float(grid_->LeftMargin) - float(grid_->HorzOffset);
  for (int c = 0; c < grid_->FixedCols && c < grid_->ColCount; ++c) x += float(grid_->GetColumnWidth(c) + grid_->ColGap);
  bool inside = true;
  for (int c = grid_->FixedCols; c < grid_->ColCount; ++c) {
    x += float(grid_->GetColumnWidth(c));
    if (x > client.right) inside = false;
    x += float(grid_->ColGap);
  }
  if (inside) right = x - float(grid_->ColGap);
  search_->SetPos(right - 174, 2);
  search_->SetSize(170, float(std::max(grid_->RowHeight - 4, 0)));
}

void TLogView::OnSearchChanged() {
  wchar_t text[kSearchChars + 1] = {};
  if (korvane::kit::TEdit* edit = search_->Edit()) edit->GetText(text, kSearchChars + 1);
  searchText_ = text;
  korvane::TTableConfigItem filter{};
  filter.ItemType = kLogSearchFilter;
  char gbk[101] = {};
  WideToGbk(searchText_.c_str(), gbk, sizeof gbk);
  // The whole zero-filled buffer is copied, so the bytes after the text are zero. An empty box
  // still sends its record, with an empty value.
  std::memcpy(filter.Value, gbk, 100);
  GetDataView().QueryTable(TableName(), &filter, 1);
  // Back to the first log row.
  grid_->FirstShownRow = grid_->FixedRows;
  grid_->ResetVertScroll();
}

void TLogView::ApplySkin() {
  ApplyGridColours();
  ApplyStyle();
  FillHeader();
  // Colours are stored in the cells themselves, so a new skin needs the header and rows written
  // again.
  FillRows();
  search_->ApplySkin();
}

}  // namespace tradeviews
