/*
 * Draws the combo boxes and runs their drop-down lists. A left release in the text or arrow area
 * builds a menu form from the current items, and the item picked there comes back as an index,
 * which is stored, passed to the owner and drawn. The shared base reaches the items only through
 * virtual calls, so the two lists differ in storage, selection rules and mouse handling. The form
 * deletes itself on closing, so a control serial guards the pointers to it. A second serial check
 * shows whether the combo survived its owner's answer.
 */
#include "CFComboBoxCtrl.h"

#include "D2dPainter.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

// ---- What both lists share ------------------------------------------------------

CFComboBoxBase::CFComboBoxBase(int id, ComboBoxSpi* receiver)
    : back_(ThemeColors::Color(6)), frame_(ThemeColors::Color(10)), text_(ThemeColors::Color(9)),
      arrowBack_(ThemeColors::Color(10)), id_(id), receiver_(receiver) {}

CFComboBoxBase::~CFComboBoxBase() {
  // The open list would otherwise answer a freed combo at its next release.
  if (CFMenuForm* menu = GetOpenMenu()) {
    // The receiver goes first, so that hiding and closing the form cannot call back into a combo
    // that is being destroyed.
    menuCtrl_->SetReceiver(nullptr);
    menuCtrl_->KillCapture();
    menu->Hide();
    menu->Close();
  }
}

CFMenuForm* CFComboBoxBase::GetOpenMenu() const {
  // A non-null menu_ does not prove that the form still lives. The serial noted in OpenList must
  // also still match, and menuCtrl_ is not used before that test.
  if (menu_ == nullptr || VL_CtrlSerial(menuCtrl_) != menuSerial_) return nullptr;
  return menu_;
}

void CFComboBoxBase::SetSize(unsigned int width, unsigned int height) {
  VCBaseCtrl::SetSize(float(width), float(height));
  const float w = float(width), h = float(height), a = float(arrowWidth_);
  // With a width of 120, a height of 22 and the arrow width of 23, the text area spans x 10 to 96
  // and the arrow 96 to 119, leaving a border of 1 all round.
  textRect_ = MakeRectF(10, 1, w - a - 1, h - 1);
  arrowRect_ = MakeRectF(w - a - 1, 1, w - 1, h - 1);
}

void CFComboBoxBase::SetText(const wchar_t* text) {
  // Selection -1 is what makes OnDraw show freeText_.
  selection_ = -1;
  freeText_ = text ? text : L"";
}

void CFComboBoxBase::ResetContent() {
  // Index 0 is no item while the list is empty, so nothing is drawn as text. The first item added
  // later is then shown as selected without any notification.
  selection_ = 0;
  ClearItems();
  RedrawLater();
}

bool CFComboBoxBase::Notify(int index) {
  if (receiver_ == nullptr) return true;
  // The owner may delete the combo in its answer: the serial tells.
  const std::uint64_t serial = VL_CtrlSerial(this);
  receiver_->OnSelChange(id_, index);
  return VL_CtrlSerial(this) == serial;
}

bool CFComboBoxBase::InClickArea(int x, int y) const {
  // The left margin of 10 belongs to neither rectangle, so a release at x 4 does not open the
  // list.
  return PtInRectF(arrowRect_, x, y) || PtInRectF(textRect_, x, y);
}

void CFComboBoxBase::OnDraw(void* renderTarget, char) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  D2D_RECT_F r = MakeRectF(0, 0, w, h);
  painter.FillRect(r, back_);
  // A disabled box is covered with the frame colour before its text is drawn, so the text stays
  // visible.
  if (!GetEnabled()) painter.FillRect(r, frame_);
  InflateRectF(&r, -0.5f, -0.5f);
  painter.DrawRect(r, hover_ ? ThemeColors::Color(11) : frame_, 1);
  const std::wstring* shown = nullptr;
  if (ValidIndex(selection_)) {
    shown = &ItemText(selection_);
  } else if (selection_ == -1) {
    shown = &freeText_;
  }
  if (shown && !shown->empty())
    painter.DrawText(shown->c_str(), shown->size(), ThemeTextFormats::Get(4),
                     MakeRectF(r.left + 10, r.top, arrowRect_.left, r.bottom), 0x08, text_, false);
  painter.FillRect(arrowRect_, arrowBack_);
  // The centre is cut to a whole number: an arrow area from 96 to 119 gives 107, not 107.5.
  const float cx = float(int((arrowRect_.left + arrowRect_.right) / 2));
  const float cy = float(int((arrowRect_.top + arrowRect_.bottom) / 2));
  painter.FillTriangle(MakeRectF(cx - 2.5f, cy - 1.5f, cx + 2.5f, cy + 1.5f), 3, text_);
}

void CFComboBoxBase::OnMouseLeave() {
  // While the list is open the highlight stays, and OnMenuClose takes it off.
  if (GetOpenMenu() == nullptr && hover_) {
    hover_ = 0;
    Redraw();
  }
}

void CFComboBoxBase::OpenList() {
  if (GetOpenMenu() != nullptr) return;
  auto* menu = new CFMenuForm(this, GetOwnerForm());
  menu_ = menu;
  menuCtrl_ = menu->GetMenuCtrl();
  menuSerial_ = VL_CtrlSerial(menuCtrl_);
  menu->SetItemWidth(listWidth_);
  const int count = ItemCount();
  // The item's position becomes its menu id, which OnMenuSelect stores as the selection.
  for (int i = 0; i < count; ++i) menu->AddItem(i, ItemText(i).c_str(), 0, false);
  float w = 0, h = 0;
  GetSize(w, h);
  const int height = int(h);
  int sx = 0, sy = height;
  CtrlToScreen(this, sx, sy);
  const int room = count * kRowHeight;
  // Four items need a room of 100. If that does not fit under a box 22 high whose bottom is at
  // 500, the list goes to 500 - 100 - 22 = 378 and ends at the box's top edge, 478.
  if (ComIsInFullScreen(sx, sy + room)) {
    menu->ShowAt(sx, sy, 3);
  } else if (ComIsInFullScreen(sx, sy - room - height)) {
    menu->ShowAt(sx, sy - room - height, 3);
  } else {
    menu->ShowAt(sx, sy, 3);
  }
}

void CFComboBoxBase::OnMenuSelect(const CFMenuItem* item) {
  if (item == nullptr) return;
  selection_ = item->id;
  if (!Notify(selection_)) return;  // deleted by its owner: touch nothing
  Redraw();
}

void CFComboBoxBase::OnMenuClose() {
  menu_ = nullptr;
  menuCtrl_ = nullptr;
  menuSerial_ = 0;
  if (hover_) {
    hover_ = 0;
    Redraw();
  }
}

// ---- Texts ------------------------------------------------------------------------

CFComboBoxCtrl::CFComboBoxCtrl(int id, ComboBoxSpi* receiver) : CFComboBoxBase(id, receiver) {}
CFComboBoxCtrl::~CFComboBoxCtrl() = default;

void CFComboBoxCtrl::AddItem(const wchar_t* text, int index) {
  std::wstring value = text ? text : L"";
  if (ValidIndex(index)) {
    items_[size_t(index)] = std::move(value);
  } else {
    items_.push_back(std::move(value));
  }
}

void CFComboBoxCtrl::DeleteItem(int index) {
  if (index < 0) {
    if (!items_.empty()) items_.pop_back();
  } else if (ValidIndex(index)) {
    items_.erase(items_.begin() + index);
  }
}

void CFComboBoxCtrl::SetCurSel(int index) {
  if (!ValidIndex(index)) return;
  selection_ = index;
  // Notify stands last because the owner may delete the combo in its answer.
  Notify(index);
}

std::wstring CFComboBoxCtrl::GetCurText() const { return ValidIndex(selection_) ? items_[size_t(selection_)] : L""; }

int CFComboBoxCtrl::SelectByText(const wchar_t* text, bool notify) {
  const std::wstring wanted = text ? text : L"";
  for (int i = 0; i < ItemCount(); ++i) {
    if (items_[size_t(i)].find(wanted) == std::wstring::npos) continue;
    selection_ = i;
    if (notify) Notify(i);
    // Only the local i is read here, so the result holds even if the owner has just deleted the
    // combo.
    return i;
  }
  return -1;
}

void CFComboBoxCtrl::OnMouseMove(unsigned short, int, int) {
  if (GetEnabled() && !hover_) {
    hover_ = 1;
    Redraw();
  }
}

void CFComboBoxCtrl::OnMouseDown(unsigned short, int, int) { pressed_ = 1; }

void CFComboBoxCtrl::OnMouseUp(unsigned short keys, int x, int y) {
  // A release counts only after a press on this box, so a click begun elsewhere does not open the
  // list.
  if (!GetEnabled() || keys != 1 || !pressed_) return;
  pressed_ = 0;
  if (InClickArea(x, y)) OpenList();
}

// ---- Texts with values ------------------------------------------------------------

CFComboBoxExCtrl::CFComboBoxExCtrl(int id, ComboBoxSpi* receiver) : CFComboBoxBase(id, receiver) {}
CFComboBoxExCtrl::~CFComboBoxExCtrl() = default;

void CFComboBoxExCtrl::AddItem(const wchar_t* text, void* data, int index) {
  CFComboExItem item{text ? text : L"", data};
  if (ValidIndex(index)) {
    items_[size_t(index)] = std::move(item);
  } else {
    items_.push_back(std::move(item));
  }
}

void CFComboBoxExCtrl::SetCurSel(int index) {
  selection_ = index;
  Notify(index);
}

const CFComboExItem* CFComboBoxExCtrl::GetCurItem() const {
  return ValidIndex(selection_) ? &items_[size_t(selection_)] : nullptr;
}

int CFComboBoxExCtrl::SelectByText(const wchar_t* text) {
  const std::wstring wanted = text ? text : L"";
  for (int i = 0; i < ItemCount(); ++i) {
    if (items_[size_t(i)].text.find(wanted) == std::wstring::npos) continue;
    selection_ = i;
    Notify(i);
    return i;
  }
  // No match gives the item count, not -1 as in the plain list, so callers must compare with the
  // count.
  return ItemCount();
}

void CFComboBoxExCtrl::OnMouseMove(unsigned short, int, int) {
  if (!hover_) {
    hover_ = 1;
    Redraw();
  }
}

void CFComboBoxExCtrl::OnMouseUp(unsigned short keys, int x, int y) {
  if (!GetEnabled()) return;
  // Focus is taken before the button test, so the release of another button focuses the box too.
  SetFocus();
  if (keys != 1) return;
  if (InClickArea(x, y)) OpenList();
}

}  // namespace autoorder
