/*
 * Reuses the funds view and replaces the parts tied to its table: the column section, the filter,
 * the header row and the painting. The constructor loads the columns first, then fills the header
 * from them, then applies the widths. Messages other than the all-accounts switch pass on to the
 * funds view. MakeSpreadFundWindow builds the variant with a title bar, adds it to the data view
 * and links it to a group.
 */
#include "SpdFundInfo.h"

#include "DataView.h"
#include "DisplayLang.h"
#include "GridCtrl.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Painter.h"
#include "Startup.h"
#include "korvane/MainShellApi.h"

namespace tradeviews {

TSpdFundInfo::TSpdFundInfo(std::uint8_t titleBar) : TFundInfo(0) {
  KeepTableLayout();
  titleBar_ = titleBar != 0 ? 1 : 0;
  secondButton_ = D2D_RECT_F{5, 5, 20, 15};
  // Virtual calls made while TFundInfo was being constructed could not reach this class's
  // overrides, so they are called here.
  LoadColumns();
  RefreshHeader();
  ApplyColumnWidths();
}

void TSpdFundInfo::LoadColumns() {
  TDataInfo::InitView(L"MultiFundInfo", kColumns);
  TDataInfo::LoadColumns();
}

bool TSpdFundInfo::SaveColumns() {
  // Set again right before saving, so the columns go to the same section LoadColumns reads.
  section_ = L"MultiFundInfo";
  return TDataInfo::SaveColumns();
}

// Every account's funds: the one entry is all zero whatever was chosen.
// Only a filter choice queries; a page that arrives (and a show) fills the
// grid as the funds view does, or each answer would ask again and no row
// would ever be drawn.
void TSpdFundInfo::SetFilter(const korvane::TAccountFilterRecord*) {
  korvane::TTableConfigItem entry{};
  GetDataView().QueryTable(TableName(), &entry, 1);
}

void TSpdFundInfo::RefreshHeader() {
  if (grid_ == nullptr) return;
  grid_->ColCount = kColumns;
  grid_->FixedRows = 1;
  grid_->FixedCols = 1;
  grid_->SetRowCount(1);
  for (int c = 0; c < kColumns; ++c) {
    TGridHeaderData cell;
    BlankCell(cell, 0, c);
    GetHeaderCell(cell);
    cell.flags |= kCellIndent;
    cell.indent = 10;
    // The column's alignment replaces the header's own; a column without an entry in columns_
    // keeps what the cell already has.
    if (std::size_t(c) < columns_.size()) cell.alignment = columns_[std::size_t(c)].alignment;
    grid_->SetCell(cell);
    // A mark of 2 or 3 makes this the sort column; with neither found, SortColumn is left as it
    // was.
    if (cell.sortMark == 2 || cell.sortMark == 3) grid_->SortColumn = c;
  }
}

void TSpdFundInfo::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  // The all-accounts switch changes nothing here: the table is always shown.
  if (msg == korvane::kViewMsgMultiAccount) return;
  TFundInfo::OnMessage(msg, data, object);
}

void TSpdFundInfo::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(0, false));
  if (titleBar_ == 0) return;
  const float t = float(titleBarHeight_);
  painter.FillRect(D2D_RECT_F{0, 0, w, t}, ThemeColour(11, false));
  // This grey is what remains when there is no shell to ask.
  float rgba[4] = {0.5f, 0.5f, 0.5f, 1};
  if (korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell) shell->GetThemeColour(rgba, static_cast<TView*>(this));
  const TIconFont& icons = GetIconFont();
  D3DCOLORVALUE mark{rgba[0], rgba[1], rgba[2], secondHover_ != 0 ? 0.8f : rgba[3]};
  if (icons.fontFile && icons.formats[0] != nullptr) painter.DrawGlyph(0xE6D2, D2D_RECT_F{0, 10, 15, 20}, mark, icons.formats[0]);
  const D3DCOLORVALUE text = ThemeColour(CurrentSkin() == 0 ? 6 : 3, false);
  painter.DrawText(GetDisplayLang().SelfDefineText(384).c_str(), D2D_RECT_F{20, 0, w, t}, text, TextFormat(), 0, 2);
  // Worked out again while painting because it hangs on the right edge: at w = 400 it spans x =
  // 370 to 400. secondButton_ has a fixed place set in the constructor.
  firstButton_ = D2D_RECT_F{w - 30, 0, w, t};
  const D3DCOLORVALUE first = firstHover_ != 0 ? D3DCOLORVALUE{0.8f, 0.8f, 0.8f, 1} : text;
  if (icons.fontFile && icons.formats[0] != nullptr) painter.DrawGlyph(0xE689, firstButton_, first, icons.formats[0]);
}

VLCtrlZone* MakeSpreadFundWindow(int group) {
  auto* view = new TSpdFundInfo(1);
  view->SetViewType(11);
  view->SetZoneName(L"MultiFund");
  GetDataView().AddView(view);
  view->SetLinkGroup(group, &LinkHandlerViews);
  return view;
}

}  // namespace tradeviews
