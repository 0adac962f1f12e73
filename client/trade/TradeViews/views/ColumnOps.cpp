// The table view's column operations: loading the stored layout and the
// defaults, saving, widths, automatic sizing, the header row, moves and
// resizes reported by the grid, and the column dialog. UI thread.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <set>

#include "ColumnLayout.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "Painter.h"
#include "View.h"
#include "korvane/FuncPanelsApi.h"

namespace tradeviews {

namespace {

void CopyTitle(wchar_t (&title)[30], const std::wstring& text) {
  // The title has 30 places, so 29 characters fit before the closing zero and longer text is cut.
  const std::size_t n = std::min<std::size_t>(text.size(), 29);
  std::wmemcpy(title, text.data(), n);
  title[n] = L'\0';
}

D3DCOLORVALUE ListColour(const Rgba& c) { return D3DCOLORVALUE{c.r, c.g, c.b, c.a}; }

}  // namespace

bool TDataInfo::IsIgnoredId(int id) const { return std::find(ignored_.begin(), ignored_.end(), id) != ignored_.end(); }

void TDataInfo::BlankCell(TGridCellData& cell, int row, int column) const {
  // The whole cell is reset first, so nothing from an earlier use shows through. Callers fill in
  // their own fields afterwards.
  cell = TGridCellData{};
  cell.row = row;
  cell.column = column;
  cell.font = TextFormat();
}

void TDataInfo::RowCell(TGridCellData& cell, int row, int column) const {
  BlankCell(cell, row, column);
  cell.flags = 465;
  cell.indent = 10;
  // `column` is a position in columns_, not a column id. A position outside the list keeps the
  // blank cell's alignment.
  if (column >= 0 && std::size_t(column) < columns_.size()) cell.alignment = columns_[std::size_t(column)].alignment;
  if (style_ != nullptr) {
    const Rgba& text = style_->text[2];
    const Rgba& back = style_->back[2];
    cell.textColour = D3DCOLORVALUE{text.r, text.g, text.b, text.a};
    cell.backColour = D3DCOLORVALUE{back.r, back.g, back.b, back.a};
  }
}

// Builds columns_ in display order: the stored entries first, then the columns the file left out,
// by rising id. With 4 columns and stored ids 2, 0, 2, 9, the second 2 and the 9 are dropped and
// the result is 2, 0, 1, 3. Each id from 0 to columnCount_ - 1 thus appears exactly once.
void TDataInfo::LoadColumns() {
  std::vector<TColumnEntry> loaded;
  bool withWidths = false;
  LoadHeaderConfig(section_, columnCount_, loaded, withWidths);
  // Has to come before the loops, since IsIgnoredId searches this list for both stored and default
  // entries.
  LoadIgnoredColumns(section_, ignored_);
  // The file is the user's: a line naming a column the view does not have,
  // or one named already, would leave an entry the per-id tables cannot
  // index or a column shown twice.
  columns_.clear();
  std::set<int> seen;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    TColumnEntry& e = loaded[i];
    // The range is tested first, so an id outside the view never enters `seen`. A failed insert
    // means the id was already taken.
    if (e.id < 0 || e.id >= columnCount_ || !seen.insert(e.id).second) {
      LogLine("column layout %ls: line %zu names column %d, %s; dropped", section_.c_str(), i, e.id,
              e.id < 0 || e.id >= columnCount_ ? "outside the view" : "named before");
      continue;
    }
    e.ignored = IsIgnoredId(e.id) ? 1 : 0;
    // The title comes from the display language on each load, replacing whatever the loaded entry
    // carried.
    CopyTitle(e.title, GetDisplayLang().GetText(section_.c_str(), e.id));
    if (!withWidths) e.width = 100;
    columns_.push_back(e);
  }
  // Every column the file did not name follows with its defaults.
  for (int i = 0; i < columnCount_; ++i) {
    TColumnEntry e;
    e.id = i;
    GetColumnInfo(e);
    if (seen.insert(e.id).second) columns_.push_back(e);
  }
}

bool TDataInfo::SaveColumns() { return SaveHeaderConfig(section_, columns_); }

// Needs entry.id set beforehand, as the title and the ignored mark are looked up by it. Alignment
// is changed for column 0 alone.
void TDataInfo::GetColumnInfo(TColumnEntry& entry) {
  entry.visible = 1;
  CopyTitle(entry.title, GetDisplayLang().GetText(section_.c_str(), entry.id));
  entry.ignored = IsIgnoredId(entry.id) ? 1 : 0;
  if (entry.id == 0) entry.alignment = 0;
  entry.width = 107;
}

void TDataInfo::SetColumnWidth(int column, int width, int) {
  if (grid_ != nullptr) grid_->SetColumnWidth(column, width);
}

void TDataInfo::ApplyColumnWidths() {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const TColumnEntry& e = columns_[i];
    const bool shown = e.available != 0 && e.ignored == 0 && e.visible != 0;
    // A hidden column gets width 0 instead of being left out, so grid positions keep matching
    // columns_. Its entry keeps the real width for when it is shown again.
    SetColumnWidth(int(i), shown ? e.width : 0, 1);
  }
  if (grid_ == nullptr) return;
  grid_->UpdateHorzExtent();
  grid_->LayoutScrollBars();
}

// Takes the title's width as the floor, then lets the rows of the loaded page widen it. A title
// measuring 40 gives 60; a cell measuring 70 raises that to 85, while one of 30 (45 with its
// margin) changes nothing. OnHeaderWidth and OnCellWidth can adjust each figure before it is
// stored.
void TDataInfo::AutoSizeColumns() {
  if (grid_ == nullptr) return;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    int width = std::max(0, int(korvane::kit::MeasureText(columns_[i].title, TextFormat()).width) + 20);
    OnHeaderWidth(int(i), &width);
    columns_[i].width = width;
  }
  for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r) {
    const std::uint8_t* record = page_.records[r].data();
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      TGridCellData cell;
      // The header is grid row 0, hence the + 1: with first at 0, record 0 belongs to row 1.
      BlankCell(cell, page_.first + int(r) + 1, int(k));
      // Content is asked for by column id, while the cell and the stored width go by position. The
      // two differ once columns have been moved.
      GetCellData(record, columns_[k].id, cell);
      int width = std::max(columns_[k].width, int(korvane::kit::MeasureText(cell.text, TextFormat()).width) + 15);
      OnCellWidth(int(k), record, &width);
      columns_[k].width = width;
    }
  }
  ApplyColumnWidths();
  SaveColumns();
  grid_->RedrawLater();
}

// Expects cell.column to be set already, as RefreshHeader does through BlankCell. A column without
// an entry gets the header's look but no title.
void TDataInfo::GetHeaderCell(TGridCellData& cell) {
  cell.kind = kCellHeader;
  cell.font = TextFormat();
  cell.flags = 465;
  cell.indent = 5;
  if (style_ != nullptr) {
    cell.textColour = ListColour(style_->text[1]);
    cell.backColour = ListColour(style_->back[1]);
  }
  if (cell.column < 0 || std::size_t(cell.column) >= columns_.size()) return;
  const TColumnEntry& e = columns_[std::size_t(cell.column)];
  cell.alignment = e.alignment | 4;
  std::wcsncpy(cell.text, e.title, 259);
}

void TDataInfo::RefreshHeader() {
  if (grid_ == nullptr) return;
  for (int c = 0; c < grid_->ColCount; ++c) {
    TGridHeaderData cell;
    BlankCell(cell, 0, c);
    GetHeaderCell(cell);
    grid_->SetCell(cell);
    // If several columns carry such a mark, the last one becomes the sort column.
    if (cell.sortMark == 2 || cell.sortMark == 3) grid_->SortColumn = c;
  }
}

void TDataInfo::OnColumnResized(std::int64_t packed) {
  // The high half is the position and the low half the new width: 0x0000000200000078 sets column 2
  // to 120.
  const std::int32_t position = std::int32_t(std::uint64_t(packed) >> 32);
  const std::int32_t width = std::int32_t(std::uint32_t(packed));
  if (position >= 0 && std::size_t(position) < columns_.size()) columns_[std::size_t(position)].width = width;
  SaveColumns();
}

void TDataInfo::OnColumnMoved(std::int64_t packed) {
  // Here the low half is the source and the high half the target, so 0x0000000300000001 moves
  // column 1 to 3.
  const std::int32_t from = std::int32_t(std::uint32_t(packed));
  const std::int32_t to = std::int32_t(std::uint64_t(packed) >> 32);
  // Fixed columns stay put: they can neither be moved nor have another column dropped among them.
  if (grid_ == nullptr || from < grid_->FixedCols || to < grid_->FixedCols) return;
  // A position past the last column names no entry: nothing moves.
  if (std::size_t(from) >= columns_.size() || std::size_t(to) >= columns_.size()) return;
  const TColumnEntry moved = columns_[std::size_t(from)];
  columns_.erase(columns_.begin() + from);
  // `to` is the final position, counted after the removal: A B C D with 1 to 3 gives A C D B. The
  // check above keeps it within the shortened list, where its largest value means the end.
  columns_.insert(columns_.begin() + to, moved);
  // Widths, titles and cells all go by position, so each is sent to the grid again after the order
  // changes.
  ApplyColumnWidths();
  RefreshHeader();
  RefreshColumnLists();
  FillRows(GetTopRow());
  SaveColumns();
}

void TDataInfo::ShowColumnSetup() {
  setupColumns_.clear();
  outColumns_.clear();
  for (const TColumnEntry& e : columns_) {
    // Entries that are unavailable or ignored, and marked keepOut, are not offered in the dialog.
    // They wait in outColumns_ until ColumnSetupDone puts them back.
    if ((e.available == 0 || e.ignored != 0) && e.keepOut != 0)
      outColumns_.push_back(e);
    else
      setupColumns_.push_back(e);
  }
  // The count is passed on as one byte, so at most 255 entries are offered. ColumnSetupDone keeps
  // the rest, as entries the dialog did not name.
  const std::size_t count = std::min<std::size_t>(setupColumns_.size(), 255);
  std::vector<korvane::PlateColumn> items(count);
  GetColumnItems(setupColumns_, items.data(), std::uint8_t(count));
  korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
  korvane::IColumnConfig* dialog = panels != nullptr ? panels->CreateColumnConfig(GetOwnerForm()) : nullptr;
  if (dialog == nullptr) {
    LogLine("column dialog of %ls not shown: FuncPanels has none", section_.c_str());
  } else {
    dialog->SetTitle(GetDisplayLang().GetText(L"OrderMenu", 4).c_str());
    dialog->SetColumns(items.data(), int(count));
    dialog->SetReceiver(this, &TDataInfo::ColumnSetupDone);
    dialog->Show();
  }
  SaveColumns();
}

// Rebuilds columns_ from the dialog's answer, with `owner` being the view given to SetReceiver. If
// setup holds A B C and the dialog answers 2 then 0, the order becomes C A B, followed by the
// entries kept out of the dialog.
void TDataInfo::ColumnSetupDone(void* owner, korvane::IColumnConfig* dialog) {
  auto* view = static_cast<TDataInfo*>(owner);
  if (view == nullptr || dialog == nullptr) return;
  std::vector<TColumnEntry>& setup = view->setupColumns_;
  std::vector<TColumnEntry> ordered;
  std::vector<bool> named(setup.size(), false);
  for (std::size_t i = 0; i < setup.size(); ++i) {
    korvane::PlateColumn item{};
    if (!dialog->GetColumn(int(i), &item)) continue;
    // An item naming no entry, or one named already, changes nothing.
    if (item.FieldId >= setup.size() || named[item.FieldId]) continue;
    named[item.FieldId] = true;
    TColumnEntry e = setup[item.FieldId];
    e.visible = item.Visible != 0 ? 1 : 0;
    e.alignment = item.Flag;
    std::size_t n = 0;
    // The name is read for at most 20 characters, as a full one may have no closing zero. The
    // title's 30 places leave room for the zero added after it.
    for (; n < 20 && item.Name[n] != u'\0'; ++n) e.title[n] = wchar_t(item.Name[n]);
    e.title[n] = L'\0';
    ordered.push_back(e);
  }
  // Entries the dialog did not name keep their old order after the named.
  for (std::size_t i = 0; i < setup.size(); ++i)
    if (!named[i]) ordered.push_back(setup[i]);
  setup = ordered;
  view->columns_ = setup;
  // The kept-out entries go to the end. Without this they would be missing from columns_ and from
  // the layout saved below.
  view->columns_.insert(view->columns_.end(), view->outColumns_.begin(), view->outColumns_.end());
  view->ApplyColumnWidths();
  view->RefreshHeader();
  view->RefreshColumnLists();
  view->FillRows(view->GetTopRow());
  view->SaveColumns();
}

}  // namespace tradeviews
