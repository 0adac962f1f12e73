/*
 * Lets the trader set a strategy's parameter ranges, relations and parallel count in a modal
 * dialog, then starts the optimisation from them. The table and the relation list both write to
 * the one ParamSetup held by the dialog, and after an accepted change they call Recount, which
 * fetches a new combination count and repaints the table with it. Confirm collects the same setup
 * into the request that starts the worker. The setup must be loaded before the two controls are
 * built, because the relation drop lists take their items from it once, in their constructor.
 */
#include "ParamSettingDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <utility>

#include "CheckedFormat.h"
#include "Globals.h"
#include "Painter.h"
#include "ParamOptimizationDlg.h"
#include "QuantPalette.h"
#include "StrategyManager.h"

namespace quantdesk {

namespace {

constexpr std::uint16_t kDeleteGlyph = 0xE649;
// Text numbers of the table's headings, one per column in the order of kColumnWidths; OnDraw uses
// one index for both arrays, so they must change together.
constexpr int kTableTitles[6] = {291, 254, 134, 255, 256, 257};

// A language text with one number filled in (the text is the user's:
// never handed to printf as it stands), cut to `max` characters.
std::wstring Formatted(int text, long long value, std::size_t max) {
  std::wstring out = korvane::common::FormatChecked(QuantText(text).c_str(), {int(value)});
  if (out.size() > max) out.resize(max);
  return out;
}


}  // namespace

// ---- Shared parts ----

StrategyEntry* OptimisedStrategy(StrategyManager* manager) {
  // The entry is looked up on each call, from the partition and name selected at that moment, so
  // the answer can differ between calls and is null without a manager.
  return manager ? manager->FindStrategy(manager->CurrentPartition(), manager->SelectedName()) : nullptr;
}

void SetOptimisationTitle(BaseDlg* dialog) {
  if (!dialog->TitleBar()) return;
  dialog->TitleBar()->icon = 0xE604;
  std::wstring title = QuantText(251);
  if (title.size() > 20) title.resize(20);
  dialog->TitleBar()->SetTitle(title.c_str());
}

// Hands back a control that has no parent, position or size yet; InitCtrls adds it to the dialog
// and places it.
StaticCtrl* NewOptimisationLabel(int text) {
  auto* label = new StaticCtrl();
  label->SetText(QuantText(text).c_str());
  label->format = Globals().text13;
  label->backColour = QuantColour(kRoleDialogBack);
  label->textColour = QuantColour(kRoleLabelText);
  label->align = StaticCtrl::kMiddle;
  return label;
}

NumEdit* NewOptimisationEdit(int controlId) {
  auto* edit = new NumEdit(controlId);
  SetQEditColours(edit, true);
  edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  return edit;
}

// ---- ListScroll ----

float ListScroll::ThumbLength() { return kTrackHeight * kTrackHeight / 750.0f; }

// The thumb is 125 * 125 / 750 = 20.83 high, which leaves 104.17 of travel for 25 steps, or about
// 4.17 per row: first row 10 puts the top 41.67 below trackTop. The clamp keeps the thumb inside
// the track for a first row outside 0 to 25.
float ListScroll::ThumbTop(int first) const {
  const float span = kTrackHeight - ThumbLength();
  return trackTop + std::clamp(float(first), 0.0f, 25.0f) * span / 25.0f;
}

bool ListScroll::Press(int x, int y, int first) {
  const float top = ThumbTop(first);
  if (float(x) < kTrackX || float(x) > kTrackX + 8 || float(y) < top || float(y) > top + ThumbLength()) return false;
  dragging = true;
  // Remembering where on the thumb the press fell lets Drag subtract it again, so the thumb
  // doesn't jump to put its top under the pointer at the first move.
  grab = float(y) - top;
  return true;
}

// Inverse of ThumbTop, using the grab distance stored by Press. With the thumb's top dragged 10
// below trackTop, rows is 10 * 25 / 104.17 = 2.4, which gives row 2 rounded down and row 3 rounded
// up. A pointer beyond either end of the track is held at row 0 or 25.
int ListScroll::Drag(int y, bool roundUp) const {
  const float span = kTrackHeight - ThumbLength();
  const float top = std::clamp(float(y) - grab, trackTop, trackTop + span);
  const float rows = (top - trackTop) * 25.0f / span;
  // The small tolerance absorbs float error: a position meant as exactly row 3 may come out as
  // 2.99999 or 3.00001, and without it floor would answer 2 or ceil would answer 4.
  return std::max(0, int(roundUp ? std::ceil(rows - 1e-4f) : std::floor(rows + 1e-4f)));
}

void ListScroll::Draw(korvane::kit::TPainter& p, int first) const {
  p.FillRect({kTrackX, trackTop, kTrackX + 8, trackTop + kTrackHeight}, QuantColour(kRoleAltEditBack));
  const float top = ThumbTop(first);
  p.FillRect({kTrackX + 1, top, kTrackX + 7, top + ThumbLength()}, QuantColour(kRoleFrame));
}

namespace {
}  // namespace

// ---- ParamSettingCtrl ----

ParamSettingCtrl::ParamSettingCtrl(ParamSettingDlg* dialog) : dialog_(dialog), editor_(new QEditCtrl()) {
  AddChild(editor_);
  SetQEditColours(editor_, true);
  editor_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  editor_->Hide();
  editor_->SetOnKillFocus(this, static_cast<VCOnNotify>(&ParamSettingCtrl::OnEditorKillFocus));
}

// Table rows skip parameters that aren't numeric, so a row is not a parameter index. With an
// integer, a text and a double parameter, row 1 is parameter 2 and row 2 gives -1. Everything
// passed on to ParamSetup has to go through this mapping first.
int ParamSettingCtrl::ParamAtRow(int row) const {
  const std::vector<int> rows = dialog_->Setup().NumericParams();
  return row >= 0 && std::size_t(row) < rows.size() ? rows[std::size_t(row)] : -1;
}

D2D_RECT_F ParamSettingCtrl::CellRect(int visibleRow, int column) const {
  float x = 1;
  for (int c = 0; c < column; ++c) x += kColumnWidths[c];
  const float top = kTitleHeight + kHeadHeight + float(visibleRow) * kRowHeight;
  return {x, top, x + kColumnWidths[column], top + kRowHeight};
}

// Works from the same origin and widths as CellRect, so what is drawn is what is hit. The row
// includes the scroll offset: with firstRow_ at 4, y = 110 is (110 - 50) / 25 = 2.4, visible row
// 2, table row 6. That row may lie past the last parameter; callers find out through ParamAtRow.
bool ParamSettingCtrl::HitCell(int x, int y, int& row, int& column) const {
  row = column = -1;
  const float top = kTitleHeight + kHeadHeight;
  // Must come before the division, as the cast truncates toward zero and would turn a point just
  // above the first row into row 0.
  if (float(y) < top || float(x) < 1) return false;
  const int visible = int((float(y) - top) / kRowHeight);
  if (visible >= kVisibleRows) return false;
  float left = 1;
  for (int c = 0; c < 6; ++c) {
    if (float(x) < left + kColumnWidths[c]) {
      column = c;
      row = firstRow_ + visible;
      return true;
    }
    left += kColumnWidths[c];
  }
  return false;
}

void ParamSettingCtrl::SetFirstRow(int row) {
  firstRow_ = std::clamp(row, 0, 25);
  Redraw();
}

// Above the limit the count is only QuantLink's marker for too many combinations, so a different
// text is used. Confirm refuses on the same condition.
std::wstring ParamSettingCtrl::TitleText() const {
  const std::uint32_t count = dialog_->Setup().Count();
  return Formatted(count > kCountLimit ? 292 : 252, count, 100);
}

void ParamSettingCtrl::OnDraw(void* renderTarget, char) {
  korvane::kit::TPainter p(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  const ParamSetup& setup = dialog_->Setup();
  const D3DCOLORVALUE text = QuantColour(kRoleLabelText), frame = QuantColour(kRoleListFrame);
  auto* format = Globals().text13;
  p.FillRect({0, 0, w, h}, QuantColour(kRoleDialogBack));
  p.DrawText(TitleText().c_str(), {20, 0, w - 160, kTitleHeight}, text, format, 0, 2);
  p.DrawText(QuantText(253).c_str(), {w - 160, 0, w - 10, kTitleHeight}, text, format, 1, 2);
  const float tableTop = kTitleHeight;
  p.FillRect({0, tableTop, w, h}, QuantColour(kRoleLightFill));
  p.FillRect({1, tableTop, w - 9, tableTop + kHeadHeight}, QuantColour(kRoleAltEditBack));
  for (int c = 0; c < 6; ++c) {
    D2D_RECT_F head = CellRect(0, c);
    head.top = tableTop;
    head.bottom = tableTop + kHeadHeight;
    p.DrawText(QuantText(kTableTitles[c]).c_str(), head, text, format, 2, 2);
  }
  const std::vector<int> rows = setup.NumericParams();
  for (int v = 0; v < kVisibleRows; ++v) {
    const int row = firstRow_ + v;
    const D2D_RECT_F line = CellRect(v, 0);
    p.DrawLine(1, line.bottom - 0.5f, w - 9, line.bottom - 0.5f, frame, 1);
    // Placed after the separator line is drawn, so rows without a parameter still show their grid
    // line.
    if (row < 0 || std::size_t(row) >= rows.size()) continue;
    const int param = rows[std::size_t(row)];
    D2D_RECT_F box = CellRect(v, 0);
    if (box.right - box.left > 18 && box.bottom - box.top > 8) {
      // Shrinks the cell by its margins and then takes the largest centred square. The first cell
      // is 36 by 25 and starts at x = 1, so the margins leave 18 by 17, and the square has side 17
      // and spans x 10.5 to 27.5.
      box = {box.left + 9, box.top + 4, box.right - 9, box.bottom - 4};
      const float side = std::min(box.right - box.left, box.bottom - box.top);
      const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
      box = {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
    }
    p.DrawRect(box, QuantColour(kRoleAccent), setup.Selected(param));
    // The cell under the open editor is left out, so its old text isn't painted beneath the text
    // being typed.
    for (int c = 1; c < 6; ++c)
      if (!(row == editRow_ && c == editColumn_ && editor_->IsVisible()))
        p.DrawText(setup.CellText(param, c).c_str(), CellRect(v, c), text, format, 2, 2);
  }
  p.DrawRect({0.5f, tableTop + 0.5f, w - 0.5f, h - 0.5f}, frame, false);
  scroll_.Draw(p, firstRow_);
}

void ParamSettingCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  if (!(keys & 1)) return;
  // The scroll bar is tested before the cells because the last column reaches x = 462 and so runs
  // under the track, which starts at 454. Mouse capture keeps the drag going when the pointer
  // leaves the control; OnMouseUp releases it.
  if (scroll_.Press(x, y, firstRow_)) {
    SetCapture();
    return;
  }
  int row = -1, column = -1;
  if (!HitCell(x, y, row, column) || column != 0) return;
  const int param = ParamAtRow(row);
  if (param < 0) return;
  dialog_->Setup().ToggleSelected(param);
  dialog_->Recount();
}

// The second press of a quick pair arrives here instead of in OnMouseDown. On the selection column
// it is passed on as a press, with the left button's bit forced on, so that two fast clicks toggle
// twice. On the other columns BeginEdit decides whether the cell can be edited.
void ParamSettingCtrl::OnMouseDbClk(unsigned short keys, int x, int y) {
  int row = -1, column = -1;
  if (!HitCell(x, y, row, column)) return;
  if (column == 0) {
    OnMouseDown(keys | 1, x, y);
    return;
  }
  BeginEdit(row, column);
}

void ParamSettingCtrl::OnMouseMove(unsigned short, int, int y) {
  if (scroll_.dragging) SetFirstRow(scroll_.Drag(y, false));
}

void ParamSettingCtrl::OnMouseUp(unsigned short, int, int) {
  // Capture is released only if a drag was under way, as a plain click never took it.
  if (std::exchange(scroll_.dragging, false)) KillCapture();
}

void ParamSettingCtrl::OnMouseWheel(unsigned short, short delta) { SetFirstRow(firstRow_ + (delta > 0 ? -1 : 1)); }

bool ParamSettingCtrl::BeginEdit(int row, int column) {
  if (column < ParamSetup::kStartColumn || column > ParamSetup::kStepColumn || ParamAtRow(row) < 0) return false;
  // The editor moves to the new cell without losing its focus: the open
  // edit is applied first, as if the trader had clicked elsewhere.
  if (editRow_ >= 0) EndEdit();
  // SetFirstRow stops at 25, so the row wanted isn't necessarily the first one shown: row 27 gives
  // first row 25 and visible row 2. For that reason the cell is worked out from firstRow_ after
  // scrolling.
  if (row < firstRow_ || row >= firstRow_ + kVisibleRows) SetFirstRow(row);
  const D2D_RECT_F cell = CellRect(row - firstRow_, column);
  editRow_ = row;
  editColumn_ = column;
  editor_->SetPos(cell.left, cell.top);
  editor_->SetSize(cell.right - cell.left, cell.bottom - cell.top);
  editor_->Show();
  editor_->SetText(dialog_->Setup().CellText(ParamAtRow(row), column).c_str());
  editor_->SetFocus();
  editor_->SelectAll();
  return true;
}

// Reads the edited cell, closes the editor and only then applies the text. A refused value leaves
// the setup as it was, and the redraw brings the old text back; an accepted one leads to a new
// count.
void ParamSettingCtrl::EndEdit() {
  const int param = ParamAtRow(editRow_);
  const int column = editColumn_;
  // Cleared before the editor is hidden: should hiding it report a lost focus, OnEditorKillFocus
  // finds no open edit and doesn't apply the text a second time. The message box below is covered
  // in the same way.
  editRow_ = editColumn_ = -1;
  editor_->Hide();
  if (param < 0) return;
  const int refused = dialog_->Setup().ApplyEdit(param, column, EditText(editor_, 20));
  if (refused) {
    ShowDialogMessage(dialog_, refused);
    Redraw();
    return;
  }
  dialog_->Recount();
}

void ParamSettingCtrl::OnEditorKillFocus(void*) {
  if (editRow_ >= 0) EndEdit();
}

// ---- ParamRelationCtrl ----

ParamRelationCtrl::ParamRelationCtrl(ParamSettingDlg* dialog)
    : dialog_(dialog),
      left_(new ComboBoxCtrl(1, this)),
      op_(new ComboBoxCtrl(2, this)),
      right_(new ComboBoxCtrl(3, this)),
      add_(new ParamSettingButton(QuantText(261).c_str(), [this](DlgButton*, DlgButton::Action a) {
        // Escape pressed on the add button closes the whole dialog with the cancel result, as it
        // does on the dialog's own buttons; any other action adds the relation.
        if (a == DlgButton::kEscape) dialog_->EndDialog(1);
        else AddChosen();
      })),
      use_(new QCheckBoxCtrl()) {
  const ParamSetup& setup = dialog_->Setup();
  int item = 0;
  for (int index : setup.NumericParams()) {
    const std::wstring name = setup.NameText(index);
    // Each item carries the parameter's index as its data, since item positions count only numeric
    // parameters. With a text parameter at index 1, item 1 stands for parameter 2. AddChosen reads
    // the index back from there.
    left_->SetItem(item, name.c_str(), reinterpret_cast<void*>(std::intptr_t(index)));
    right_->SetItem(item, name.c_str(), reinterpret_cast<void*>(std::intptr_t(index)));
    ++item;
  }
  if (item > 0) left_->selected = right_->selected = 0;
  for (int o = 0; o < 5; ++o)
    op_->SetItem(o, ParamSetup::OperatorText(ParamSetup::OperatorAt(o)), reinterpret_cast<void*>(std::intptr_t(o)));
  op_->selected = 0;
  const float xs[3] = {10, 135, 260};
  ComboBoxCtrl* lists[3] = {left_, op_, right_};
  for (int i = 0; i < 3; ++i) {
    AddChild(lists[i]);
    lists[i]->SetPos(xs[i], 55);
    lists[i]->SetSize(120, 25);
    lists[i]->Show();
  }
  AddChild(add_);
  add_->Place(389, 55);
  add_->SetSize(63, 25);
  add_->Show();
  AddChild(use_);
  use_->SetText(QuantText(263).c_str());
  use_->SetPos(7, 266);
  use_->SetSize(121, 22);
  use_->SetChecked(1);
  use_->Show();
}

void ParamRelationCtrl::Choose(int leftItem, int opItem, int rightItem) {
  left_->selected = leftItem;
  op_->selected = opItem;
  right_->selected = rightItem;
}

// The bounds test also covers a strategy without numeric parameters, whose lists are empty. The
// setup makes the final decision: it returns 0 when the relation is added, otherwise the number of
// the message to show. Recount repaints only the table, so this list redraws itself.
void ParamRelationCtrl::AddChosen() {
  const auto& lefts = left_->Items();
  const auto& rights = right_->Items();
  if (left_->selected < 0 || right_->selected < 0 || std::size_t(left_->selected) >= lefts.size() ||
      std::size_t(right_->selected) >= rights.size())
    return;
  const int left = int(reinterpret_cast<std::intptr_t>(lefts[std::size_t(left_->selected)].data));
  const int right = int(reinterpret_cast<std::intptr_t>(rights[std::size_t(right_->selected)].data));
  const int refused = dialog_->Setup().AddRelation(left, right, ParamSetup::OperatorAt(op_->selected));
  if (refused) {
    ShowDialogMessage(dialog_, refused);
    return;
  }
  dialog_->Recount();
  Redraw();
}

// Shared by drawing and hit testing, so the glyph and its clickable area stay together. At the
// width of 462 set in InitCtrls the glyph runs from x = 408 to 423.
float ParamRelationCtrl::DeleteLeft() const {
  float w = 0, h = 0;
  GetSize(w, h);
  return w - 9 - 45;
}
float ParamRelationCtrl::DeleteRight() const { return DeleteLeft() + 15; }

void ParamRelationCtrl::OnDraw(void* renderTarget, char) {
  korvane::kit::TPainter p(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  const D3DCOLORVALUE text = QuantColour(kRoleLabelText), frame = QuantColour(kRoleListFrame);
  auto* format = Globals().text13;
  p.FillRect({0, 0, w, h}, QuantColour(kRoleDialogBack));
  p.DrawText(QuantText(258).c_str(), {0, 0, w, 25}, text, format, 0, 2);
  const int labels[3] = {259, 260, 259};
  const float xs[3] = {10, 135, 260};
  for (int i = 0; i < 3; ++i) p.DrawText(QuantText(labels[i]).c_str(), {xs[i], 30, xs[i] + 120, 53}, text, format, 0, 2);
  const float listTop = kListTop, listBottom = kListTop + kRowHeight * float(kVisibleRows + 1);
  p.FillRect({0, listTop, w, listBottom}, QuantColour(kRoleLightFill));
  p.FillRect({0, listTop, w - 9, listTop + kRowHeight}, QuantColour(kRoleAltEditBack));
  p.DrawText(QuantText(5).c_str(), {0, listTop, kFirstColumn, listTop + kRowHeight}, text, format, 2, 2);
  p.DrawText(QuantText(262).c_str(), {kFirstColumn, listTop, w - 9, listTop + kRowHeight}, text, format, 2, 2);
  const ParamSetup& setup = dialog_->Setup();
  const auto& relations = setup.Relations();
  for (int v = 0; v < kVisibleRows; ++v) {
    const float top = listTop + kRowHeight * float(v + 1);
    p.DrawLine(0, top + kRowHeight - 0.5f, w - 9, top + kRowHeight - 0.5f, frame, 1);
    const int row = firstRow_ + v;
    // Rows past the last relation stay blank. At first row 25 the list shows rows 25 to 30, and as
    // there are at most 30 relations the last of these is always empty.
    if (std::size_t(row) >= relations.size()) continue;
    p.DrawText(std::to_wstring(row).c_str(), {0, top, kFirstColumn, top + kRowHeight}, text, format, 2, 2);
    p.DrawText(setup.RelationText(relations[std::size_t(row)]).c_str(), {kFirstColumn + 8, top, DeleteLeft() - 4, top + kRowHeight},
               text, format, 0, 2);
    if (Globals().icon13)
      p.DrawGlyph(kDeleteGlyph, {DeleteLeft(), top, DeleteRight(), top + kRowHeight}, QuantColour(kRoleRemoveGlyph),
                  Globals().icon13);
  }
  p.DrawRect({0.5f, listTop + 0.5f, w - 0.5f, listBottom - 0.5f}, frame, false);
  scroll_.Draw(p, firstRow_);
  p.DrawText(QuantText(264).c_str(), {128, 265, w, 282}, text, format, 0, 2);
}

void ParamRelationCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  if (!(keys & 1)) return;
  if (scroll_.Press(x, y, firstRow_)) {
    SetCapture();
    return;
  }
  // Skips the heading row, so relation rows start at y = 125. A click at y = 180 is (180 - 125) /
  // 25 = 2.2, the third visible row.
  const float top = kListTop + kRowHeight;
  if (float(y) < top || float(y) >= top + kRowHeight * kVisibleRows) return;
  if (float(x) < DeleteLeft() || float(x) > DeleteRight()) return;
  const int row = firstRow_ + int((float(y) - top) / kRowHeight);
  if (std::size_t(row) >= dialog_->Setup().Relations().size()) return;
  dialog_->Setup().RemoveRelation(row);
  dialog_->Recount();
  Redraw();
}

void ParamRelationCtrl::OnMouseMove(unsigned short, int, int y) {
  if (!scroll_.dragging) return;
  // Rounds up, unlike the table, so a small pull on the thumb already moves the list by one row.
  firstRow_ = std::min(scroll_.Drag(y, true), kMaxFirstRow);
  Redraw();
}

void ParamRelationCtrl::OnMouseUp(unsigned short, int, int) {
  if (std::exchange(scroll_.dragging, false)) KillCapture();
}

void ParamRelationCtrl::OnMouseWheel(unsigned short, short delta) {
  firstRow_ = std::clamp(firstRow_ + (delta > 0 ? -1 : 1), 0, kMaxFirstRow);
  Redraw();
}

// ---- ParamSettingDlg ----

ParamSettingDlg::ParamSettingDlg(VLForm* owner, OptimisationHost host) : BaseDlg(owner), host_(std::move(host)) {
  width = 502;
  height = 615;
  SetOptimisationTitle(this);
  // Comes before the controls are made: ParamRelationCtrl fills its lists from the setup while it
  // is being constructed. Recount comes last because it reads the use box and repaints the table.
  setup_.Load(OptimisedStrategy(host_.manager));
  table_ = new ParamSettingCtrl(this);
  relations_ = new ParamRelationCtrl(this);
  Recount();
}

void ParamSettingDlg::InitCtrls() {
  // ok_ marks whether the controls exist, so a repeated call places and shows them again without
  // creating a second set.
  if (!ok_) {
    auto handler = [this](DlgButton* b, DlgButton::Action a) { OnButton(b, a); };
    cancel_ = new ParamSettingButton(QuantText(63).c_str(), handler);
    ok_ = new ParamSettingButton(QuantText(62).c_str(), handler);
    parallelLabel_ = NewOptimisationLabel(265);
    parallelEdit_ = NewOptimisationEdit(1);
    parallelEdit_->SetText(std::to_wstring(host_.parallel).c_str());
    for (VLCtrl* c : std::initializer_list<VLCtrl*>{table_, relations_, parallelLabel_, parallelEdit_, cancel_, ok_})
      AddInline(c);
  }
  const float H = float(height);
  table_->SetPos(20, 50);
  table_->SetSize(462, 176);
  relations_->SetPos(20, 251);
  relations_->SetSize(462, 298);
  parallelLabel_->SetPos(20, 574);
  parallelLabel_->SetSize(70, 25);
  parallelEdit_->SetPos(93, 570);
  parallelEdit_->SetSize(120, 25);
  cancel_->Place(411, H - 45);
  cancel_->SetSize(71, 25);
  ok_->Place(322, H - 45);
  ok_->SetSize(71, 25);
  for (VLCtrl* c : std::initializer_list<VLCtrl*>{table_, relations_, parallelLabel_, parallelEdit_, cancel_, ok_}) c->Show();
  Show();
  ok_->SetFocus();
}

// Copies the use box into the setup first, so the count follows the relations only while they are
// in use. The parallel count is the one the dialog was opened with, as the edit isn't read before
// Confirm. A negative one becomes 0; converted directly, -1 would turn into 4294967295.
void ParamSettingDlg::Recount() {
  if (relations_) setup_.useRelations = relations_->UseBox()->GetChecked() != 0;
  setup_.Recount(host_.manager ? host_.manager->Quant() : nullptr, std::uint32_t(std::max(0, host_.parallel)));
  if (table_) table_->Redraw();
}

// The limit is tested before anything is stored, so a refusal leaves the host's parallel count
// untouched. After that the order matters: the edit and the use box are read first, because
// Collect builds the block from both.
bool ParamSettingDlg::Confirm() {
  if (setup_.Count() > kCountLimit) {
    ShowDialogMessage(this, 293);
    return false;
  }
  // Text that doesn't start with a number, or an empty edit, gives 0.
  if (parallelEdit_) host_.parallel = int(std::wcstol(EditText(parallelEdit_, 20).c_str(), nullptr, 10));
  if (host_.storeParallel) host_.storeParallel(host_.parallel);
  setup_.useRelations = relations_->UseBox()->GetChecked() != 0;
  korvane::OptimizeRequest block;
  setup_.Collect(block, std::uint32_t(std::max(0, host_.parallel)));
  // Looked up again rather than kept since the constructor, so the dialog holds no pointer into
  // the manager's store while it is open.
  StrategyEntry* entry = OptimisedStrategy(host_.manager);
  korvane::IQuantApi* quant = host_.manager ? host_.manager->Quant() : nullptr;
  if (entry && quant) quant->StartWorker(entry->id, &block);
  if (started_) *started_ = std::int32_t(setup_.Count());
  return true;
}

// Escape is tested first because it closes the dialog whichever button had the focus. A refused
// Confirm leaves the dialog open with all its edits.
void ParamSettingDlg::OnButton(DlgButton* button, DlgButton::Action action) {
  if (action == DlgButton::kEscape || button == cancel_) {
    EndDialog(1);
  } else if (button == ok_) {
    if (Confirm()) EndDialog(0);
  } else if (relations_) {
    relations_->AddChosen();
  }
}

void RunParamSetting(VLForm* owner, OptimisationHost host) {
  // The results dialog runs once this one's run has ended: a modal run
  // started from inside another one's would be ended by that one's end.
  std::optional<std::int32_t> started;
  auto* dialog = new ParamSettingDlg(owner, host);
  // Confirm writes the count into this local variable, which outlives the modal run. It is read
  // from here afterwards, so the dialog object isn't touched once DoModal has returned.
  dialog->ReportStartTo(&started);
  const bool confirmed = BaseDlg::DoModal(dialog);
  if (confirmed && started) {
    BaseDlg::DoModal(new ParamOptimizationDlg(owner, host, *started));
  }
  // Runs after a cancelled dialog too.
  if (host.saveConfig) host.saveConfig();
}

}  // namespace quantdesk
