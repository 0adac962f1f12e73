/*
 * Shows the strategies' positions as a list, with a detail block and a bar of synchronising
 * settings below it and a control that folds the pane. Records are collected afresh for each cell,
 * refresh or click, while chosen_ keeps a copy of one of them for the detail block. A click on a
 * row sets currentRow and that copy, and Refresh later reads the same row again. Layout computes
 * the rectangles that placing, drawing and the toggle's hit test share, so it has to run after a
 * change of size.
 */
#include "PositionMonitor.h"

#include <algorithm>
#include <cstring>

#include "DialogParts.h"
#include "Globals.h"
#include "GridHelpers.h"
#include "NameDecoder.h"
#include "Painter.h"
#include "QuantDesk.h"
#include "QuantPalette.h"
#include "StrategyManager.h"
#include "korvane/ClientLinkApi.h"

namespace quantdesk {

namespace {

using korvane::kit::TPainter;

enum : int {
  kPosBack = 13,
  kPosSyncText = 16,
  kPosSeparator = 17,
  kPosHeadText = 19,
  kPosHeadBack = 22,
  kPosGlyph = 25,
  kPosLabel = 26,
  kPosSyncBack = 33,
  kPosSyncHover = 40,
};

// The two quantity columns are wide enough for their four-character titles
// in the header's own format; the contract column gives them that room and
// leaves the pixel the grid starts its columns in, so the last one ends at
// the monitor's right edge.
constexpr GridColumn kPositionColumns[PositionListCtrl::kColumns] = {{6, 60}, {39, 79}, {40, 60}, {41, 60}};
constexpr int kPositionRow = 25;

std::wstring Decimal(std::int64_t v) { return std::to_wstring(v); }

// The largest of the 13, 12 and 11 formats in which the text fits the
// width: a narrow column or unit loses size rather than characters.
platform::gfx::TextFormat* FittingFormat(const wchar_t* text, float width, platform::gfx::TextFormat* first) {
  // Null formats are skipped. The settings bar passes the 14 format as first, so the steps there
  // are 14, 12, 11.
  for (platform::gfx::TextFormat* f : {first, Globals().text12, Globals().text11})
    if (f && korvane::kit::MeasureText(text, f).width <= width) return f;
  // Nothing fits, so the text takes the 11 format and may be cut; first is left for when that
  // format is missing.
  return Globals().text11 ? Globals().text11 : first;
}

// A chevron of two 1-pixel segments through three points.
void Chevron(TPainter& painter, const D2D_POINT_2F (&p)[3], const D3DCOLORVALUE& colour) {
  painter.DrawLine(p[0].x, p[0].y, p[1].x, p[1].y, colour, 1.0f);
  painter.DrawLine(p[1].x, p[1].y, p[2].x, p[2].y, colour, 1.0f);
}

}  // namespace

// ---- PositionListCtrl ----

PositionListCtrl::PositionListCtrl(PositionMonitor* monitor) : monitor_(monitor) {
  InsertCentredColumns(this, kPositionColumns, kColumns);
  ShowHead();
  ShowScroll(1);
  SetRowHeight(kPositionRow);
  SetFrameWeight(0);
  SetColDragMode(VC_COLUMN_DRAG_NONE);
  SetFont(L"SimSun", 13.0f, DWRITE_FONT_WEIGHT_NORMAL);
  ApplyGridColours(this);
  SetOnGetCellData(this, static_cast<VCOnGetCellData>(&PositionListCtrl::OnPositionCellData));
  SetRowCount(0);
}

void PositionListCtrl::ApplyColours() {
  ApplyGridColours(this);
  Redraw();
}

std::wstring PositionListCtrl::CellText(unsigned row, unsigned col) {
  // QuantLink's order may change between two cells: each reads afresh.
  const std::vector<korvane::PositionSummary> records = monitor_->Records();
  // The grid's row count dates from the last Refresh, so a row may lie beyond a list that has
  // shrunk since; it shows 0 in each column.
  if (row >= records.size()) return L"0";
  const korvane::PositionSummary& r = records[row];
  switch (col) {
    case 0:
      return korvane::common::DecodeName(r.UserNo, sizeof r.UserNo);
    case 1: {
      korvane::IClientLink* link = monitor_->ClientLink();
      if (!link) return {};
      // ContractNo may fill its array without a terminator, so it is copied into a zeroed buffer
      // one byte longer.
      char contract[sizeof r.ContractNo + 1] = {};
      std::memcpy(contract, r.ContractNo, strnlen(r.ContractNo, sizeof r.ContractNo));
      char name[101] = {};
      if (!link->GetContractDisplayName(contract, name)) return {};
      return korvane::common::DecodeName(name, 100);
    }
    case 2:
      return Decimal(std::int32_t(r.AccountQty));
    case 3:
      return Decimal(std::int32_t(r.StrategyQty));
    default:
      return {};
  }
}

void PositionListCtrl::OnPositionCellData(void*, unsigned row, unsigned col, int, VC_GRID_CELL_DATA& data) {
  if (col >= unsigned(kColumns)) return;
  // One string for each column keeps the pointers of a row's cells valid side by side; the next
  // row overwrites them. The check above keeps col inside the array.
  cells_[col] = CellText(row, col);
  data.text = cells_[col].c_str();
  data.textLen = unsigned(cells_[col].size());
}

void PositionListCtrl::DrawHead(void* renderTarget) {
  TPainter painter(renderTarget);
  painter.untrimmed = false;
  D2D_RECT_F head{};
  GetHeadRect(head);
  painter.FillRect(head, QuantColour(kPosHeadBack));
  float x = head.left;
  for (unsigned c = 0; c < GetColCount(); ++c) {
    VC_COLUMN_INFO info{};
    const wchar_t* title = GetColumnInfo(c, info);
    const D2D_RECT_F cell{x, head.top, x + float(info.width), head.bottom};
    // The title has to fit the cell less 4 pixels, so 56 in a column of 60.
    if (title)
      painter.DrawText(title, cell, QuantColour(kPosHeadText), FittingFormat(title, cell.right - cell.left - 4, Globals().text13),
                       2, 2);
    x += float(info.width);
  }
}

void PositionListCtrl::DrawGrid(void* renderTarget) {
  VCGridCtrl::DrawGrid(renderTarget);
  // The fold control lies over the list's left edge.
  VLForm* form = GetOwnerForm();
  // Drawing the list paints over the fold control, so that is redrawn afterwards, except while the
  // form shows a popup.
  if (monitor_->Fold() && !(form && form->GetPopup() && form->GetPopup()->IsShow())) monitor_->Fold()->RedrawLater();
}

void PositionListCtrl::MsgMouseDown(unsigned short keys, int x, int y) {
  VCGridCtrl::MsgMouseDown(keys, x, y);
  if (keys != 1) return;
  char inHead = 0;
  int row = -1, col = -1;
  HitTest(x, y, inHead, row, col);
  if (inHead) return;
  // Kept for Refresh, which reads this row again. A row out of range is stored too, but ChooseRow
  // ignores it and the details keep their record.
  currentRow = row;
  monitor_->ChooseRow(row);
}

// ---- FoldCtrl ----

void FoldCtrl::Press() {
  // The state and the width change before Relayout and SaveConfig, so that both find the new ones.
  // Without a panel there is nothing to arrange or save, and the control just redraws its chevron.
  folded_ = !folded_;
  monitor_->SetWidth(folded_ ? PositionMonitor::kFoldedWidth : PositionMonitor::kWidth);
  if (QuantDesk* panel = monitor_->Panel()) {
    panel->Relayout();
    panel->SaveConfig();
  } else {
    Redraw();
  }
}

void FoldCtrl::MsgDraw(void* renderTarget) {
  TPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, QuantColour(kPosBack));
  // The chevron points right while the pane is open and left while it is folded.
  const D2D_POINT_2F right[3] = {{3, 1}, {8, 6}, {3, 11}};
  const D2D_POINT_2F left[3] = {{8, 1}, {3, 6}, {8, 11}};
  Chevron(painter, folded_ ? left : right, QuantColour(kPosGlyph));
}

void FoldCtrl::MsgMouseDown(unsigned short, int, int) { Press(); }

// ---- PosSettingCtrl ----

PosSettingCtrl::PosSettingCtrl(PositionMonitor* monitor) : monitor_(monitor) {
  sync_ = new SyncButton();
  AddChild(sync_);
  hidden_ = new SpinEdit();
  AddChild(hidden_);
  // Stays out of sight at the place of the price box, yet Request sends its value as
  // MonitorNumber.
  hidden_->Hide();
  priceKind_ = new ComboBoxCtrl(0, this);
  AddChild(priceKind_);
  ticks_ = new SpinEdit();
  AddChild(ticks_);
  closeOnly_ = new QCheckBoxCtrl();
  AddChild(closeOnly_);

  sync_->SetText(QuantText(51).c_str());
  sync_->SetFont(L"SimSun", 14.0f, DWRITE_FONT_WEIGHT_NORMAL);
  sync_->SetFrameWeight(0);
  sync_->SetOnClick(this, static_cast<VCOnMouse>(&PosSettingCtrl::OnSyncClick));
  // The order is part of the request: the chosen index goes out as PriceKind, so moving a text
  // here changes what it asks for.
  static constexpr int kKinds[4] = {57, 56, 170, 58};
  for (int i = 0; i < 4; ++i) priceKind_->SetItem(i, QuantText(kKinds[i]).c_str(), nullptr);
  priceKind_->selected = 0;
  for (SpinEdit* spin : {hidden_, ticks_}) {
    spin->SetLimitValue(0, 1000);
    spin->SetValue(0);
  }
  closeOnly_->SetText(QuantText(59).c_str());
  closeOnly_->boxSize = 20;
  closeOnly_->SetFont(L"SimSun", 14.0f, DWRITE_FONT_WEIGHT_NORMAL);
  ApplyColours();
}

void PosSettingCtrl::ApplyColours() {
  const D3DCOLORVALUE back = QuantColour(kPosSyncBack), hover = QuantColour(kPosSyncHover);
  sync_->SetBackColor(back, VC_STATUS_NORMAL);
  sync_->SetBackColor(hover, VC_STATUS_HOVER);
  sync_->SetBackColor(hover, VC_STATUS_DOWN);
  sync_->SetTextColor(QuantColour(kPosSyncText), VC_STATUS_ALL);
  for (SpinEdit* spin : {hidden_, ticks_}) ApplyQSpinEditColours(spin);
  priceKind_->backColour = QuantColour(kRoleLightFill);
  priceKind_->frameColour = QuantColour(kRoleEditFrame);
  closeOnly_->SetBackColor(QuantColour(kPosBack), VC_STATUS_ALL);
  closeOnly_->SetTextColor(QuantColour(kPosLabel), VC_STATUS_ALL);
  Redraw();
}

void PosSettingCtrl::Layout() {
  sync_->SetPos(11, 5);
  sync_->SetSize(145, 25);
  for (VCBaseCtrl* at81 : {static_cast<VCBaseCtrl*>(hidden_), static_cast<VCBaseCtrl*>(priceKind_)}) at81->SetPos(81, 45);
  hidden_->SetSize(70, 25);
  priceKind_->SetSize(70, 25);
  ticks_->SetPos(161, 45);
  ticks_->SetSize(70, 25);
  closeOnly_->SetPos(11, 75);
  closeOnly_->SetSize(140, 25);
}

void PosSettingCtrl::MsgDraw(void* renderTarget) {
  TPainter painter(renderTarget);
  BeginPageDraw(painter, this, QuantColour(kPosBack));
  float w = 0, h = 0;
  GetSize(w, h);
  const D3DCOLORVALUE label = QuantColour(kPosLabel);
  painter.DrawText(QuantText(54).c_str(), {11, 40, 81, 70}, label, Globals().text14, 0, 2);
  painter.DrawText(L"+", {151, 40, 161, 70}, label, Globals().text14, 0, 2);
  // The unit after the tick spin has what is left of the bar's width.
  const std::wstring unit = QuantText(55);
  // A bar 260 wide leaves 25 for the unit. Below 234 the rectangle shrinks to no width instead of
  // turning inside out, and the negative width makes FittingFormat fall back to its smallest
  // format.
  painter.DrawText(unit.c_str(), {234, 40, std::max(234.0f, w), 70}, label,
                   FittingFormat(unit.c_str(), w - 234 - 1, Globals().text14), 0, 2);
}

korvane::PositionSyncSettings PosSettingCtrl::Request() const {
  korvane::PositionSyncSettings s{};
  s.MonitorState = flag_;
  s.MonitorNumber = std::max(0, hidden_->GetValue());
  // No selection, -1, goes out as kind 0, and a negative spin value is raised to 0 in the same
  // way.
  s.PriceKind = std::clamp(priceKind_->selected, 0, 3);
  s.PriceValue = std::max(0, ticks_->GetValue());
  s.CloseOnly = closeOnly_->GetChecked() ? 1 : 0;
  return s;
}

void PosSettingCtrl::Sync() {
  korvane::IQuantApi* quant = monitor_->Manager() ? monitor_->Manager()->Quant() : nullptr;
  if (!quant) return;
  const korvane::PositionSyncSettings request = Request();
  quant->SyncPositions(&request, true);
}

void PosSettingCtrl::OnSyncClick(void*, unsigned short, int, int) { Sync(); }

// ---- PositionMonitor ----

PositionMonitor::PositionMonitor(QuantDesk* panel, StrategyManager* manager, korvane::IClientLink* clientLink)
    : panel_(panel), manager_(manager), clientLink_(clientLink) {
  listCtrl_ = new PositionListCtrl(this);
  AddChild(listCtrl_);
  settingsCtrl_ = new PosSettingCtrl(this);
  AddChild(settingsCtrl_);
  foldCtrl_ = new FoldCtrl(this);
  AddChild(foldCtrl_);
}

PositionMonitor::~PositionMonitor() {
  for (VLCtrl* child : {static_cast<VLCtrl*>(foldCtrl_), static_cast<VLCtrl*>(settingsCtrl_),
                        static_cast<VLCtrl*>(listCtrl_)}) {
    // Detached before its deletion, so the parent keeps no pointer to a freed control.
    DelChild(child);
    delete child;
  }
}

std::vector<korvane::PositionSummary> PositionMonitor::Records() const {
  // Each call collects a new list, empty without a manager. A record has to be copied out of it,
  // as chosen_ is, to outlive the caller.
  std::vector<korvane::PositionSummary> out;
  if (manager_) manager_->CollectStrategyPositions(out);
  return out;
}

void PositionMonitor::Refresh() {
  const std::vector<korvane::PositionSummary> records = Records();
  const int row = listCtrl_->currentRow;
  // The choice follows the row, not the contract: if the order changes, the details show the
  // record that now stands there. With 3 records left and row 5 chosen, the last copy stays; an
  // empty list resets it.
  if (row >= 0 && std::size_t(row) < records.size()) chosen_ = records[std::size_t(row)];
  if (records.empty()) chosen_ = korvane::PositionSummary{};
  listCtrl_->SetRowCount(unsigned(records.size()));
  listCtrl_->Redraw();
  Redraw();
}

void PositionMonitor::ChooseRow(int row) {
  const std::vector<korvane::PositionSummary> records = Records();
  if (row < 0 || std::size_t(row) >= records.size()) return;
  chosen_ = records[std::size_t(row)];
  Redraw();
}

// Works from the bottom up: the settings, the details above them, the toggle 11 high above those,
// and the list in what is left. Hidden details get no height, so the toggle moves down onto the
// settings. The clamp on the toggle's top keeps the list's height from falling below 0.
void PositionMonitor::Layout() {
  float fw = 0, fh = 0;
  GetSize(fw, fh);
  const float W = fw, H = fh;
  settings_ = {0, H - kSettingsHeight, W, H};
  const float detailTop = detailsHidden_ ? H - kSettingsHeight : std::max(0.0f, H - kSettingsHeight - kDetailHeight);
  detail_ = {0, detailTop, W, H - kSettingsHeight};
  // A width of 259 gives floor(129.5) = 129, so the toggle runs from 123 to 135.
  toggle_ = {std::floor(W / 2) - 6, std::max(0.0f, detailTop - 11), std::floor(W / 2) + 6, detailTop};
  fold_ = {0, std::floor(H / 2) - 6, float(kFoldedWidth), std::floor(H / 2) + 6};
  list_ = {0, 0, W, toggle_.top};
}

void PositionMonitor::PlaceParts() {
  auto put = [](VCBaseCtrl* c, const D2D_RECT_F& r) {
    c->SetPos(r.left, r.top);
    c->SetSize(r.right - r.left, std::max(0.0f, r.bottom - r.top));
  };
  // Uses the rectangles of the last Layout, which therefore has to run first.
  put(listCtrl_, list_);
  put(foldCtrl_, fold_);
  put(settingsCtrl_, settings_);
  settingsCtrl_->Layout();
}

void PositionMonitor::Place(int x, int y, int w, int h) {
  SetPos(float(x), float(y));
  SetSize(float(std::max(0, w)), float(std::max(0, h)));
  // Layout reads the size back with GetSize, so the size is set before it.
  Layout();
  PlaceParts();
}

void PositionMonitor::ApplyColours() {
  listCtrl_->ApplyColours();
  settingsCtrl_->ApplyColours();
  Redraw();
}

void PositionMonitor::OnDraw(void* renderTarget, char) {
  TPainter painter(renderTarget);
  painter.untrimmed = false;
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, QuantColour(kPosBack));
  painter.DrawLine(0, toggle_.top + 1, w, toggle_.top + 1, QuantColour(kPosSeparator), 1.0f);
  const float x0 = toggle_.left, y0 = toggle_.top;
  const D2D_POINT_2F down[3] = {{x0 + 1, y0 + 3}, {x0 + 6, y0 + 8}, {x0 + 11, y0 + 3}};
  const D2D_POINT_2F up[3] = {{x0 + 1, y0 + 8}, {x0 + 6, y0 + 3}, {x0 + 11, y0 + 8}};
  Chevron(painter, detailsHidden_ ? up : down, QuantColour(kPosGlyph));
  if (!detailsHidden_ && detail_.right - detail_.left >= 11) {
    struct Row {
      int label;
      std::int64_t value;
    };
    const korvane::PositionSummary& r = chosen_;
    const Row left[5] = {{42, r.Difference},
                         {43, std::int32_t(r.StrategyLong)},
                         {44, std::int32_t(r.StrategyShort)},
                         {45, std::int32_t(r.StrategyLongToday)},
                         {46, std::int32_t(r.StrategyShortToday)}};
    // Each account value stands beside its strategy counterpart: the right column is drawn from
    // row 1 on, which leaves the difference alone in row 0.
    const Row right[4] = {{47, std::int32_t(r.AccountLong)},
                          {48, std::int32_t(r.AccountShort)},
                          {49, std::int32_t(r.AccountLongToday)},
                          {50, std::int32_t(r.AccountShortToday)}};
    const D3DCOLORVALUE colour = QuantColour(kPosLabel);
    auto cell = [&](float x, int row, const Row& item, float limit) {
      const float top = detail_.top + float(row * kPositionRow);
      painter.DrawText(QuantText(item.label).c_str(), {x, top, std::min(limit, x + 60), top + kPositionRow}, colour,
                       Globals().text12, 0, 2);
      painter.DrawText(Decimal(item.value).c_str(), {x + 60, top, limit, top + kPositionRow}, colour, Globals().text12,
                       0, 2);
    };
    // At a width of 259 half is 129: the left labels run from 11 to 71 and their values to 129,
    // the right labels from 129 to 189 and their values to 259.
    const float half = std::floor((detail_.right - detail_.left) / 2);
    for (int i = 0; i < 5; ++i) cell(11, i, left[i], half);
    for (int i = 0; i < 4; ++i) cell(half, i + 1, right[i], detail_.right);
  }
  painter.DrawLine(0, detail_.bottom, w, detail_.bottom, QuantColour(kPosSeparator), 1.0f);
}

void PositionMonitor::OnMouseDown(unsigned short keys, int x, int y) {
  if (keys != 1) return;
  // The edges do not count: a toggle from 123 to 135 takes x from 124 to 134.
  if (!(float(x) > toggle_.left && float(x) < toggle_.right && float(y) > toggle_.top && float(y) < toggle_.bottom))
    return;
  detailsHidden_ = !detailsHidden_;
  // Hiding or showing the details changes the detail, toggle and list rectangles; those of the
  // settings and the fold control depend on the size alone, so just the list is placed again.
  Layout();
  listCtrl_->SetPos(list_.left, list_.top);
  listCtrl_->SetSize(list_.right - list_.left, std::max(0.0f, list_.bottom - list_.top));
  Redraw();
}

}  // namespace quantdesk
