/*
 * Draws a drop-down box and a text tip, and handles the mouse for the box. A left press inside the
 * button either tells the receiver or, in list mode, builds a popup menu from the items. The menu
 * reports back through OnMenuItem, which stores the selection and passes it on, and OnMenuClose,
 * which forgets the popup. The handlers change state and call Redraw; painting reads that state
 * and the skin afresh each time.
 */
#include "SmallControls.h"

#include <cmath>

#include "D2dPainter.h"
#include "QuoteSkin.h"

namespace quoteboard {
namespace {
constexpr std::uint32_t kControlMarkColour = 0xBE140A;
constexpr int kHoverFrameSlot = 8, kDisabledSlot = 125, kControlTextSlot = 27, kArrowSlot = 128;
constexpr int kTipBackSlot = 8, kTipTextSlot = 14;
}  // namespace

// A negative index or one past the end appends, so the item's place can differ from the index
// given: index 7 on a list of 2 lands at 2.
void ComboBoxCtrl::AddItem(int index, const std::wstring& text, void* data, bool marked) {
  if (index >= 0 && index < ItemCount())
    items_[index] = {text, data, marked};
  else
    items_.push_back({text, data, marked});
}

bool ComboBoxCtrl::GetItem(int index, ComboItem* out) const {
  if (!out || index < 0 || index >= ItemCount()) return false;
  *out = items_[index];
  return true;
}

void ComboBoxCtrl::SetSize(float width, float height) {
  SetCtrlSize(this, width, height);
  // Leaves one unit free above, right of and below the button: width 100 and height 20 give 76, 1,
  // 99, 19.
  button_ = {width - 24, 1, width - 1, height - 1};
}

void ComboBoxCtrl::OnMenuItem(const QMenuItem* item) {
  if (!item) return;
  // The id is the item's position in items_, as OnMouseDown numbered it.
  selected_ = item->Id;
  if (receiver_) receiver_->OnSelChange(controlId_, selected_);
  Redraw();
}

void ComboBoxCtrl::OnMenuClose() {
  if (hover_) {
    hover_ = false;
    Redraw();
  }
  popup_ = nullptr;
}

void ComboBoxCtrl::OnDraw(void* target, char) {
  D2dPainter painter(target);
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  float w, h;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, enabled ? back_ : skin.Colour(kDisabledSlot));
  if (enabled)
    painter.DrawRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, hover_ ? skin.Colour(kHoverFrameSlot) : frame_, 1, 0, false,
                     false);
  // SetSelected does not check its index, so one out of range draws a box without text.
  if (selected_ >= 0 && selected_ < ItemCount()) {
    const ComboItem& item = items_[selected_];
    const D2D_RECT_F textRect{5, 0, button_.left, h};
    painter.DrawText(item.text, skin.Format(0), textRect, 4, skin.Colour(kControlTextSlot));
    if (item.marked) {
      D2D_SIZE_F size{};
      MeasureText(item.text, skin.Format(0), size);
      painter.DrawText(L"\xE743", skin.Format(27), {5 + size.width, 0, button_.left, h}, 4, kControlMarkColour);
    }
  }
  painter.FillRect(button_, frame_);
  // A button of 76, 1, 99, 19 has its centre at 87, 10 (87.5 floored), so the arrow's box runs
  // from 84.5 to 89.5 across.
  const float cx = std::floor((button_.left + button_.right) / 2), cy = std::floor((button_.top + button_.bottom) / 2);
  painter.FillTriangle({cx - 2.5f, cy - 1.5f, cx + 2.5f, cy + 1.5f}, 3,
                       skin.Colour(enabled ? kArrowSlot : kDisabledSlot));
}

void ComboBoxCtrl::OnMouseMove(unsigned short, int, int) {
  if (enabled && !hover_) {
    hover_ = true;
    Redraw();
  }
}

void ComboBoxCtrl::OnMouseLeave() {
  // While the list is open the highlight stays; OnMenuClose clears it.
  if (enabled && !popup_ && hover_) {
    hover_ = false;
    Redraw();
  }
}

void ComboBoxCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  if (!enabled) return;
  SetFocus();
  if (!(keys & MK_LBUTTON)) return;
  if (!(x > button_.left && x < button_.right && y > button_.top && y < button_.bottom)) return;
  if (!listMode) {
    if (receiver_) receiver_->OnDropDown();
    return;
  }
  float w, h;
  GetSize(w, h);
  popup_ = new QMenuForm(GetOwnerForm(), this);
  popup_->SetColumnWidth(static_cast<int>(w) - 2);
  for (int i = 0; i < ItemCount(); ++i) popup_->AddItem(i, items_[i].text.c_str(), items_[i].data, false, items_[i].marked);
  // The control's bottom left corner, turned into screen coordinates in place, so the list opens
  // right below.
  int sx = 0, sy = static_cast<int>(h);
  CtrlToScreen(this, sx, sy);
  popup_->Popup(sx, sy, 3);
}

void QTipCtrl::OnDraw(void* target, char) {
  D2dPainter painter(target);
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  float w, h;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, skin.Colour(kTipBackSlot));
  D2D_RECT_F r{0, 0, w, h};
  InflateRectF(&r, -4, -4);
  painter.DrawText(text, skin.Format(8), r, 5, skin.Colour(kTipTextSlot));
}

QTipWindow::QTipWindow() : VLForm(nullptr), ctrl_(new QTipCtrl()) { AddInline(ctrl_); }

void QTipWindow::ShowTip(int x, int y, const std::wstring& text) {
  SetPos(x, y);
  ctrl_->text = text.substr(0, 100);
  D2D_SIZE_F size{};
  MeasureText(ctrl_->text, QuoteSkinConfig::Instance().Format(23), size);
  // Adds back the 4 units OnDraw takes off each side.
  const int w = static_cast<int>(size.width + 8), h = static_cast<int>(size.height + 8);
  SetSize(static_cast<unsigned>(w), static_cast<unsigned>(h));
  ctrl_->SetPos(0, 0);
  ctrl_->SetSize(float(w), float(h));
  Show();
}

}  // namespace quoteboard
