/*
 * Runs the tabbed run settings dialog, which edits one strategy configuration in place. The pages
 * share that record; the tab strip merely shows one page and hides the rest, so entries on hidden
 * pages survive a switch. OK has the pages write back and can also copy the result into the
 * manager's defaults, while Cancel and Escape end the dialog without those saves. The page of run
 * times has a cycle of its own: a hidden label holds a slot while the time editor covers it, and
 * leaving the editor fills and shows that label.
 */
#include "MoreSettingDlg.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "CheckedFormat.h"
#include "DialogParts.h"
#include "FundViewCtrl.h"
#include "Globals.h"
#include "Painter.h"
#include "ParamViewCtrl.h"
#include "QuantDesk.h"
#include "QuantPalette.h"
#include "StrategyManager.h"

namespace quantdesk {

namespace {

using korvane::kit::TPainter;

enum : int { kTabStripBack = 49, kTabSelected = 50, kTabIcon = 51, kTabLabel = 52 };

constexpr float kDialogW = 502, kDialogH = 440;
constexpr float kPageX = 1, kPageY = 104, kPageW = 500, kPageH = 285;
constexpr float kSlotW = 75, kSlotH = 29, kLabelW = 71, kLabelH = 25, kRemoveW = 25;

// "%ls(%ls)": a name with its note, at most 255 characters.
std::wstring WithNote(int name, int note) {
  std::wstring text = QuantText(name) + L"(" + QuantText(note) + L")";
  if (text.size() > 255) text.resize(255);
  return text;
}

std::wstring Hhmmss(const SYSTEMTIME& t) {
  wchar_t buf[16];
  // Each part is padded to two digits, so 9:05:03 becomes 090503.
  std::swprintf(buf, 16, L"%02d%02d%02d", int(t.wHour), int(t.wMinute), int(t.wSecond));
  return buf;
}

SYSTEMTIME LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SYSTEMTIME t;
  // The C library counts years from 1900 and months from 0, while SYSTEMTIME holds the full year
  // and months from 1.
  t.wYear = std::uint16_t(local.tm_year + 1900);
  t.wMonth = std::uint16_t(local.tm_mon + 1);
  t.wDay = std::uint16_t(local.tm_mday);
  t.wHour = std::uint16_t(local.tm_hour);
  t.wMinute = std::uint16_t(local.tm_min);
  t.wSecond = std::uint16_t(local.tm_sec);
  return t;
}

QCheckBoxCtrl* NewBox(VLCtrl* parent, const std::wstring& text, float x, float y, float w, float h) {
  auto* box = new QCheckBoxCtrl();
  parent->AddChild(box);
  box->SetText(text.c_str());
  box->SetPos(x, y);
  box->SetSize(w, h);
  return box;
}

void RadioGroup(void* context, QRadioBox* chosen) {
  // The context must be an array of exactly two radio pointers. Unchecking whichever is not the
  // chosen one keeps at most one of them set.
  auto** pair = static_cast<QRadioBox**>(context);
  for (int i = 0; i < 2; ++i)
    if (pair[i] != chosen) pair[i]->SetChecked(0);
}

}  // namespace

// ---- SettingTabCtrl ----

void SettingTabCtrl::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  // Rounding down keeps the tab edges on whole pixels. A width of 502 gives columns of 125, and
  // the last 2 pixels belong to no tab.
  const float column = std::floor(w * 0.25f);
  for (int i = 0; i < 4; ++i) tabs_[i] = {column * float(i), 0, column * float(i + 1), h};
}

void SettingTabCtrl::OnDraw(void* renderTarget, char) {
  TPainter painter(renderTarget);
  painter.untrimmed = false;
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, QuantColour(kTabStripBack));
  static constexpr std::uint16_t kGlyphs[4] = {0xE69C, 0xE69B, 0xE69D, 0xE69A};
  for (int i = 0; i < 4; ++i) {
    const D2D_RECT_F& r = tabs_[i];
    // The icon takes the upper part and the label the lower, overlapping by 2 pixels: at a height
    // of 74 the icon ends at 43 and the label starts at 41.
    const float middle = (r.top + r.bottom) / 2;
    const bool on = i == selected;
    // Without the icon font the labels are still drawn, so the tabs stay usable.
    if (Globals().icon20)
      painter.DrawGlyph(kGlyphs[i], {r.left, r.top, r.right, middle + 6}, QuantColour(on ? kTabSelected : kTabIcon),
                        Globals().icon20);
    painter.DrawText(QuantText(93 + i).c_str(), {r.left, middle + 4, r.right, r.bottom - 4},
                     QuantColour(on ? kTabSelected : kTabLabel), Globals().text13, 2, 2);
  }
}

void SettingTabCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  // Bit 1 is the left button; presses without it are ignored.
  if (!(keys & 1)) return;
  for (int i = 0; i < 4; ++i) {
    const D2D_RECT_F& r = tabs_[i];
    // The right and bottom edges are excluded, so a shared edge belongs to one tab only: with
    // columns of 125, x = 125 hits the second tab.
    if (float(x) >= r.left && float(x) < r.right && float(y) >= r.top && float(y) < r.bottom) {
      selected = i;
      // Taking the focus before the page changes makes an open time editor lose it and commit its
      // time.
      SetFocus();
      dialog_->ShowPage(i);
      return;
    }
  }
}

// ---- TimeLabel ----

void TimeLabel::MsgDraw(void* renderTarget) {
  TPainter painter(renderTarget);
  painter.untrimmed = false;
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, QuantColour(kRoleContractLabelBack));
  // The lower bound of 3 stops the text rectangle from turning inside out on a very narrow label.
  painter.DrawText(text.c_str(), {3, 0, std::max(3.0f, w - kRemoveW), h}, QuantColour(kRoleLabelText),
                   Globals().text13, 0, 2);
  if (Globals().icon14)
    painter.DrawGlyph(0xE649, {w - kRemoveW, 0, w, h}, QuantColour(kRoleRemoveGlyph), Globals().icon14);
}

void TimeLabel::MsgClick(unsigned short, int x, int) {
  float w = 0, h = 0;
  GetSize(w, h);
  // The last 25 pixels are the remove area, from x = 46 on a label 71 wide. Delete only parks the
  // label, so this object is still alive when the call returns.
  if (float(x) >= w - kRemoveW) owner_->Delete(this);
}

void TimeLabel::MsgDBClick(unsigned short, int x, int) {
  float w = 0, h = 0;
  GetSize(w, h);
  // A double click on the remove area does not open the editor, as that part answers to single
  // clicks.
  if (float(x) < w - kRemoveW) owner_->Edit(this);
}

// ---- TimeSelCtrl ----

TimeSelCtrl::TimeSelCtrl() {
  add_ = new VCButton();
  AddChild(add_);
  StyleDialogButton(add_, QuantText(103).c_str());
  add_->SetOnClick(this, static_cast<VCOnMouse>(&TimeSelCtrl::OnAddClick));
  edit_ = new CFTimeEditCtrl(false);
  AddChild(edit_);
  edit_->SetBackColor(QuantColour(kRoleLightFill), VC_STATUS_ALL);
  edit_->SetFrameColor(QuantColour(kRoleEditFrame), VC_STATUS_ALL);
  edit_->Hide();
  using korvane::kit::TimeField;
  // The focus can leave from whichever field is active, so all of them report its loss. A field
  // may be absent, hence the check.
  for (TimeField f : {TimeField::Year, TimeField::Month, TimeField::Day, TimeField::Hour, TimeField::Minute,
                      TimeField::Second})
    if (edit_->Field(f)) edit_->Field(f)->SetOnKillFocus(this, static_cast<VCOnNotify>(&TimeSelCtrl::OnEditorKillFocus));
}

TimeSelCtrl::~TimeSelCtrl() {
  // Parked labels have been taken out of the child list, so they must be freed here.
  for (TimeLabel* label : removed_) delete label;
}

void TimeSelCtrl::AddStored(std::uint32_t hhmmss) {
  // Stored times beyond kMaxTimes are dropped.
  if (labels_.size() >= std::size_t(kMaxTimes)) return;
  auto* label = new TimeLabel(this);
  AddChild(label);
  // The number is shown as stored, without padding: 90503 stays 90503.
  label->text = std::to_wstring(hhmmss);
  labels_.push_back(label);
  Layout();
}

void TimeSelCtrl::Layout() {
  auto slot = [](int i, VCBaseCtrl* c) {
    // Five slots to a row: index 7 is column 2 of row 1, at (150, 29).
    c->SetPos(float(i % 5) * kSlotW, float(i / 5) * kSlotH);
    c->SetSize(kLabelW, kLabelH);
  };
  for (std::size_t i = 0; i < labels_.size(); ++i) slot(int(i), labels_[i]);
  // The add button takes the slot after the last label, so it moves with each change of the list
  // and disappears once the list is full.
  slot(int(labels_.size()), add_);
  if (labels_.size() >= std::size_t(kMaxTimes))
    add_->Hide();
  else
    add_->Show();
}

void TimeSelCtrl::ShowEditorAt(int slot, const SYSTEMTIME& time) {
  edit_->SetPos(float(slot % 5) * kSlotW, float(slot / 5) * kSlotH);
  edit_->SetSize(kLabelW, kLabelH);
  edit_->SetDateTime(time);
  // The qualified call runs the base class's Show and not an override in the editor.
  edit_->VCBaseCtrl::Show();
  // The focus has to be inside the editor, because the later loss of it is what triggers the
  // commit.
  if (auto* hour = edit_->Field(korvane::kit::TimeField::Hour)) hour->SetFocus();
}

void TimeSelCtrl::Add() {
  if (labels_.size() >= std::size_t(kMaxTimes)) return;
  // The editor is placed before the new label joins the list, so the current size is the index of
  // the free slot. A set now function replaces the system clock.
  ShowEditorAt(int(labels_.size()), now ? now() : LocalNow());
  auto* label = new TimeLabel(this);
  AddChild(label);
  // The label stays hidden while its time is being entered; that is also how Commit finds it.
  label->Hide();
  labels_.push_back(label);
  Layout();
  Redraw();
}

void TimeSelCtrl::Commit() {
  // Does nothing while the editor is hidden, so a repeated loss of focus cannot write the labels
  // twice.
  if (!edit_->IsShow()) return;
  edit_->Hide();
  const std::int64_t value = edit_->GetDateTimeValue();
  SYSTEMTIME t;
  // The value packs date and time as decimal digits, the last six being the time. A time part of
  // 93005 splits into hour 9, minute 30 and second 5.
  const std::int64_t date = value / 1000000, time = value % 1000000;
  t.wYear = std::uint16_t(date / 10000);
  t.wMonth = std::uint16_t(date / 100 % 100);
  t.wDay = std::uint16_t(date % 100);
  t.wHour = std::uint16_t(time / 10000);
  t.wMinute = std::uint16_t(time / 100 % 100);
  t.wSecond = std::uint16_t(time % 100);
  for (TimeLabel* label : labels_) {
    // Visible labels already have their time; a hidden one is being added or edited and takes the
    // new value.
    if (label->IsShow()) continue;
    label->time = t;
    label->text = Hhmmss(t);
    label->Show();
  }
  Redraw();
}

void TimeSelCtrl::Delete(TimeLabel* label) {
  auto it = std::find(labels_.begin(), labels_.end(), label);
  if (it == labels_.end()) return;
  labels_.erase(it);
  // The label usually asks for its own removal from its click handler, so freeing it at once would
  // destroy an object still in use. It is parked instead, and the ones parked by earlier calls are
  // freed now.
  for (TimeLabel* earlier : removed_) delete earlier;
  removed_.clear();
  label->Hide();
  DelChild(label);
  removed_.push_back(label);
  add_->Show();
  Layout();
  Redraw();
}

void TimeSelCtrl::Edit(TimeLabel* label) {
  auto it = std::find(labels_.begin(), labels_.end(), label);
  if (it == labels_.end()) return;
  // Hiding the label marks it as the one Commit will fill, and the editor opens over its slot with
  // the label's time.
  label->Hide();
  ShowEditorAt(int(it - labels_.begin()), label->time);
}

std::vector<std::uint32_t> TimeSelCtrl::Values() const {
  std::vector<std::uint32_t> out;
  for (const TimeLabel* label : labels_) {
    if (out.size() >= std::size_t(kMaxTimes)) break;
    // The label text is the source of the value. Base 10 is given outright so that the leading
    // zero of 090503 is not read as octal; the result is 90503.
    out.push_back(std::uint32_t(std::wcstoul(label->text.c_str(), nullptr, 10)));
  }
  return out;
}

void TimeSelCtrl::OnDraw(void* renderTarget, char) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter(renderTarget).FillRect({0, 0, w, h}, QuantColour(kRoleDialogBack));
}

void TimeSelCtrl::OnAddClick(void*, unsigned short, int, int) { Add(); }

void TimeSelCtrl::OnEditorKillFocus(void*) {
  // Moving between the editor's own fields is no commit.
  VLForm* form = GetOwnerForm();
  // Without a form or a focused control the editor counts as left, and its time is committed.
  VLCtrl* focus = form ? form->GetFocusCtrl() : nullptr;
  using korvane::kit::TimeField;
  for (TimeField f : {TimeField::Year, TimeField::Month, TimeField::Day, TimeField::Hour, TimeField::Minute,
                      TimeField::Second})
    if (focus && focus == edit_->Field(f)) return;
  Commit();
}

// ---- BasicViewCtrl ----

BasicViewCtrl::BasicViewCtrl(korvane::StrategyConfig* record) : record_(record) {
  boxes_[0] = NewBox(this, WithNote(97, 302), 19, 7, 360, 27);
  boxes_[1] = NewBox(this, WithNote(98, 303), 19, 34, 360, 27);
  boxes_[2] = NewBox(this, WithNote(99, 304), 19, 61, 360, 27);
  boxes_[3] = NewBox(this, WithNote(249, 305), 19, 88, 360, 27);
  boxes_[4] = NewBox(this, QuantText(100), 19, 115, 70, 27);
  boxes_[5] = NewBox(this, QuantText(102), 19, 145, 81, 27);
  period_ = new QEditCtrl();
  AddChild(period_);
  SetQEditColours(period_, true);
  period_->SetTabStop(1);
  times_ = new TimeSelCtrl();
  AddChild(times_);
  if (record_) {
    const std::uint32_t f = record_->TriggerWay;
    // The bit for each box, in box order; Save must use the same pairs. The third box stands for
    // two bits: either one ticks it, and saving a ticked box sets both.
    static constexpr std::uint32_t kBits[6] = {0x01, 0x02, 0x84, 0x100, 0x10, 0x08};
    for (int i = 0; i < 6; ++i) boxes_[i]->SetChecked((f & kBits[i]) != 0 ? 1 : 0);
    period_->SetText(std::to_wstring(record_->TimeInterVal).c_str());
    // The stored count is cut to the number of slots before it is used to index TimeValue.
    const std::uint32_t n = std::min<std::uint32_t>(record_->TimeCount, TimeSelCtrl::kMaxTimes);
    for (std::uint32_t i = 0; i < n; ++i) times_->AddStored(record_->TimeValue[i]);
  }
  Layout(kPageW, kPageH);
}

void BasicViewCtrl::Layout(float, float) {
  period_->SetPos(89, 115);
  period_->SetSize(55, 25);
  times_->SetPos(100, 145);
  times_->SetSize(371, 54);
  times_->Layout();
}

void BasicViewCtrl::Save() {
  if (!record_) return;
  // The flags are built from zero, so bits without a box do not survive a save.
  std::uint32_t f = 0;
  if (boxes_[0]->GetChecked()) f |= 0x01;
  if (boxes_[1]->GetChecked()) f |= 0x02;
  if (boxes_[2]->GetChecked()) f |= 0x84;
  if (boxes_[4]->GetChecked()) f |= 0x10;
  if (boxes_[5]->GetChecked()) f |= 0x08;
  if (boxes_[3]->GetChecked()) f |= 0x100;
  record_->TriggerWay = f;
  record_->TimeInterVal = std::int32_t(EditInteger(period_));
  const std::vector<std::uint32_t> values = times_->Values();
  record_->TimeCount = std::uint32_t(values.size());
  // Clearing first leaves zeros behind the last time when the list has become shorter. The copy
  // fits because Values returns at most kMaxTimes entries.
  std::memset(record_->TimeValue, 0, sizeof record_->TimeValue);
  std::copy(values.begin(), values.end(), record_->TimeValue);
}

void BasicViewCtrl::OnDraw(void* renderTarget, char) {
  TPainter painter(renderTarget);
  BeginPageDraw(painter, this, QuantColour(kRoleDialogBack));
  // Text 101 after the period edit (89 + 55 + 3 .. + 220).
  painter.DrawText(QuantText(101).c_str(), {147, 115, 147 + 220, 140}, QuantColour(kRoleLabelText), Globals().text13,
                   0, 2);
}

// A click on the empty page takes the focus, which closes an open time editor and keeps its time.
void BasicViewCtrl::OnMouseDown(unsigned short, int, int) { SetFocus(); }

// ---- OrderViewCtrl ----

OrderViewCtrl::OrderViewCtrl(korvane::StrategyConfig* record) : record_(record) {
  for (int i = 0; i < 2; ++i) {
    radios_[i] = new QRadioBox();
    AddChild(radios_[i]);
    radios_[i]->SetText(QuantText(105 + i).c_str());
    // Both radios get the same array as context, so whichever is chosen can uncheck the other.
    radios_[i]->groupContext = radios_;
    radios_[i]->onGroup = &RadioGroup;
  }
  static constexpr float kOptionW[3] = {105, 105, 115};
  // Each box starts where the one before it ends: 95, 200 and 305.
  float x = 95;
  for (int i = 0; i < 3; ++i) {
    options_[i] = NewBox(this, QuantText(108 + i), x, 52, kOptionW[i], 22);
    x += kOptionW[i];
  }
  for (int i = 0; i < 2; ++i) {
    limits_[i] = NewBox(this, QuantText(111 + i), 20, 87 + 35 * float(i), 165, 30);
    limitEdits_[i] = new QEditCtrl();
    AddChild(limitEdits_[i]);
    SetQEditColours(limitEdits_[i], true);
    limitEdits_[i]->SetTabStop(1);
  }
  switches_[0] = NewBox(this, QuantText(113), 20, 160, 205, 25);
  switches_[1] = NewBox(this, QuantText(114), 20, 187, 205, 30);
  if (record_) {
    const korvane::StrategyConfig& r = *record_;
    // Any order way other than 1 selects the second radio.
    radios_[r.OrderWay == 1 ? 0 : 1]->SetChecked(1);
    // Bit i belongs to option i: a run mode of 5 ticks the first and third boxes.
    for (int i = 0; i < 3; ++i) options_[i]->SetChecked((r.RunMode >> i) & 1);
    const std::int32_t limits[2] = {r.OpenCounts, r.SingleCounts};
    for (int i = 0; i < 2; ++i) {
      // A stored 0 means no limit: the box is clear and the edit offers 1 as a starting value.
      limits_[i]->SetChecked(limits[i] != 0 ? 1 : 0);
      limitEdits_[i]->SetText(limits[i] != 0 ? std::to_wstring(limits[i]).c_str() : L"1");
    }
    switches_[0]->SetChecked(r.ForbidBack == 'Y' ? 1 : 0);
    switches_[1]->SetChecked(r.ForbidOpen == 'Y' ? 1 : 0);
  }
  Layout();
}

void OrderViewCtrl::Layout() {
  radios_[0]->SetPos(95, 17);
  radios_[0]->SetSize(105, 22);
  radios_[1]->SetPos(200, 17);
  radios_[1]->SetSize(135, 22);
  for (int i = 0; i < 2; ++i) {
    limitEdits_[i]->SetPos(190, 90 + 35 * float(i));
    limitEdits_[i]->SetSize(55, 23);
  }
  labels_[0] = {20, 17, 95, 39};
  labels_[1] = {20, 52, 95, 74};
  labels_[2] = {250, 87, 320, 117};
  labels_[3] = {250, 122, 320, 152};
}

void OrderViewCtrl::Save() {
  if (!record_) return;
  korvane::StrategyConfig& r = *record_;
  // With neither radio checked the record keeps its order way.
  if (radios_[0]->GetChecked())
    r.OrderWay = 1;
  else if (radios_[1]->GetChecked())
    r.OrderWay = 2;
  std::uint8_t flags = 0;
  for (int i = 0; i < 3; ++i)
    if (options_[i]->GetChecked()) flags |= std::uint8_t(1u << i);
  r.RunMode = flags;
  // A clear box is stored as 0 whatever the edit holds. A ticked box whose text is not a number
  // also gives 0 and so loads as clear next time.
  r.OpenCounts = limits_[0]->GetChecked() ? std::int32_t(EditInteger(limitEdits_[0])) : 0;
  r.SingleCounts = limits_[1]->GetChecked() ? std::int32_t(EditInteger(limitEdits_[1])) : 0;
  r.ForbidBack = switches_[0]->GetChecked() ? 'Y' : 'N';
  r.ForbidOpen = switches_[1]->GetChecked() ? 'Y' : 'N';
}

void OrderViewCtrl::MsgDraw(void* renderTarget) {
  TPainter painter(renderTarget);
  BeginPageDraw(painter, this, QuantColour(kRoleDialogBack));
  const D3DCOLORVALUE label = QuantColour(kRoleLabelText);
  painter.DrawText(QuantText(104).c_str(), labels_[0], label, Globals().text13, 0, 1);
  painter.DrawText(QuantText(107).c_str(), labels_[1], label, Globals().text13, 0, 1);
  painter.DrawText(QuantText(115).c_str(), labels_[2], label, Globals().text13, 0, 2);
  painter.DrawText(QuantText(115).c_str(), labels_[3], label, Globals().text13, 0, 2);
}

// ---- MoreSettingDlg ----

MoreSettingDlg::MoreSettingDlg(VLForm* owner, korvane::StrategyConfig* record, const std::wstring& strategyPath,
                               StrategyManager* manager)
    : BaseDlg(owner), record_(record), path_(strategyPath), manager_(manager ? manager : StrategyManager::Instance()) {
  width = int(kDialogW);
  height = int(kDialogH);
  BaseDlgCtrl* root = TitleBar();
  // Without a title bar no controls are created; InitCtrls, ShowPage and Apply each test a control
  // pointer for this case.
  if (!root) return;
  root->icon = 0xE604;
  root->SetTitle(QuantText(68).substr(0, 20).c_str());
  cancel_ = new VCButton();
  ok_ = new VCButton();
  tabs_ = new SettingTabCtrl(this);
  basic_ = new BasicViewCtrl(record_);
  orders_ = new OrderViewCtrl(record_);
  // The flag selects the dialog's colour set, as this page is also used with panel colours.
  funds_ = new FundViewCtrl(record_, true);
  params_ = new ParamViewCtrl(record_, path_, manager_);
  saveDefault_ = new QCheckBoxCtrl();
  for (VLCtrl* c : {static_cast<VLCtrl*>(cancel_), static_cast<VLCtrl*>(ok_), static_cast<VLCtrl*>(tabs_),
                    static_cast<VLCtrl*>(basic_), static_cast<VLCtrl*>(orders_), static_cast<VLCtrl*>(funds_),
                    static_cast<VLCtrl*>(params_), static_cast<VLCtrl*>(saveDefault_)})
    root->AddChild(c);
}

void MoreSettingDlg::InitCtrls() {
  if (!ok_) return;
  // The button row starts at 440 - 50 = 390, one pixel below the pages, which end at 104 + 285 =
  // 389.
  const float W = kDialogW, H = kDialogH;
  StyleDialogButton(cancel_, QuantText(63).c_str());
  StyleDialogButton(ok_, QuantText(62).c_str());
  cancel_->SetPos(W - 220, H - 50);
  ok_->SetPos(150, H - 50);
  for (VCButton* b : {ok_, cancel_}) {
    b->SetSize(70, 25);
    b->SetOnKeyDown(this, static_cast<VCOnKeyDown>(&MoreSettingDlg::OnButtonKey));
  }
  ok_->SetOnClick(this, static_cast<VCOnMouse>(&MoreSettingDlg::OnOkClick));
  cancel_->SetOnClick(this, static_cast<VCOnMouse>(&MoreSettingDlg::OnCancelClick));
  tabs_->SetPos(1, 30);
  tabs_->SetSize(500, 74);
  tabs_->Layout();
  basic_->SetPos(kPageX, kPageY);
  basic_->SetSize(kPageW, kPageH);
  for (VCBaseCtrl* page : {static_cast<VCBaseCtrl*>(orders_), static_cast<VCBaseCtrl*>(funds_),
                           static_cast<VCBaseCtrl*>(params_)}) {
    page->SetPos(kPageX, kPageY);
    page->SetSize(kPageW, kPageH);
  }
  basic_->Layout(kPageW, kPageH);
  saveDefault_->SetText(QuantText(250).c_str());
  saveDefault_->SetPos(19, H - 50);
  saveDefault_->SetSize(129, 27);
  saveDefault_->boxSize = 16;
  // All pages lie on the same rectangle, so one must be chosen here to hide the other three.
  ShowPage(0);
  // With the focus on OK, Enter confirms straight away.
  ok_->SetFocus();
}

void MoreSettingDlg::ShowPage(int index) {
  if (!tabs_) return;
  // Set here as well as in the strip's mouse handler, so that a page chosen from code also marks
  // its tab.
  tabs_->selected = index;
  // The order must match the tab strip, whose index picks the page.
  VLCtrl* pages[4] = {basic_, orders_, funds_, params_};
  for (int i = 0; i < 4; ++i) {
    if (i == index)
      pages[i]->Show();
    else
      pages[i]->Hide();
  }
  Redraw();
  tabs_->Redraw();
}

bool MoreSettingDlg::Apply() {
  // With no record or no pages there is nothing to store, and that counts as success.
  if (!record_ || !basic_) return true;
  // The pages write back before the defaults are taken, because the defaults are copied from the
  // record and would otherwise miss the new entries.
  basic_->Save();
  orders_->Save();
  funds_->Save();
  params_->Grid()->Save();
  if (saveDefault_->GetChecked() && manager_) {
    korvane::StrategyConfig& d = manager_->DefaultConfig();
    // The whole record is copied, then what belongs to one strategy is cleared: parameters,
    // contracts, accounts and signs. Leaving one out would pass it on through the defaults.
    d = *record_;
    d.ParamCount = 0;
    std::memset(d.Param, 0, sizeof d.Param);
    d.ContCount = 0;
    // The contract slots are reset from a fresh default configuration and not zeroed, so they hold
    // whatever that sets for an unused slot.
    const korvane::StrategyConfig cleared = korvane::DefaultStrategyConfig();
    std::memcpy(d.ContValue, cleared.ContValue, 10 * sizeof d.ContValue[0]);
    std::memset(d.UserNo, 0, sizeof d.UserNo);
    std::memset(d.Sign, 0, sizeof d.Sign);
    // SaveConfig runs only when the global desk uses this same manager; with another one just the
    // manager's copy changes.
    if (g_quantDesk && g_quantDesk->Manager() == manager_) g_quantDesk->SaveConfig();
  }
  return true;
}

void MoreSettingDlg::OnOkClick(void*, unsigned short, int, int) {
  // The pages must be read before the dialog ends. The result code is 0 for OK and 1 for Cancel
  // and Escape.
  Apply();
  EndDialog(0);
}

void MoreSettingDlg::OnCancelClick(void*, unsigned short, int, int) { EndDialog(1); }

void MoreSettingDlg::OnButtonKey(void*, unsigned char& vkey, unsigned int&) {
  // This handler is set on the two buttons, so it sees Escape only while one of them has the
  // focus.
  if (vkey == 27) EndDialog(1);  // Enter clicks the focused button itself
}

bool RunSettingsDialog(VLForm* owner, korvane::StrategyConfig* config, const std::wstring& strategyPath,
                       StrategyManager* manager) {
  if (!config) return false;
  auto* dialog = new MoreSettingDlg(owner, config, strategyPath, manager);
  // Replaces the title set by the constructor, cut to 20 characters in the same way, before the
  // dialog is shown.
  if (dialog->TitleBar()) dialog->TitleBar()->SetTitle(QuantText(26).substr(0, 20).c_str());
  return BaseDlg::DoModal(dialog);
}

bool RunEntrySettings(VLForm* owner, StrategyEntry* entry, StrategyManager* manager) {
  if (!entry) return false;
  // The dialog works on the entry's own configuration, so the entry must stay alive until it
  // closes.
  return RunSettingsDialog(owner, &entry->config, std::wstring(entry->modulePath), manager);
}

}  // namespace quantdesk
