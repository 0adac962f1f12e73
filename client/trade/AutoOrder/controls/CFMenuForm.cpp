#include "CFMenuForm.h"

#include <algorithm>
#include <cwchar>

#include "D2dPainter.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

CFMenuCtrl::~CFMenuCtrl() {
  for (CFMenuItem* item : items_) delete item;
}

void CFMenuCtrl::AddItem(int id, const wchar_t* text, std::uint64_t data, bool checked) {
  auto* item = new CFMenuItem;
  item->id = id;
  if (text) {
    std::wcsncpy(item->text, text, CFMenuItem::kTextUnits - 1);
    item->text[CFMenuItem::kTextUnits - 1] = 0;
  }
  const int n = int(items_.size());
  item->x = (n / kRows) * itemWidth_;
  item->y = (n % kRows) * itemHeight_;
  item->data = data;
  item->checked = checked ? 1 : 0;
  items_.push_back(item);
}

const CFMenuItem* CFMenuCtrl::GetItem(int index) const {
  return index >= 0 && index < int(items_.size()) ? items_[size_t(index)] : nullptr;
}

void CFMenuCtrl::GetMenuSize(int& width, int& height) const {
  const int n = int(items_.size());
  width = (n / kRows + (n % kRows != 0 ? 1 : 0)) * itemWidth_;
  height = std::min(n, kRows) * itemHeight_;
}

bool CFMenuCtrl::Contains(const CFMenuItem& item, int x, int y) const {
  return item.x <= x && x < item.x + itemWidth_ && item.y <= y && y < item.y + itemHeight_;
}

void CFMenuCtrl::OnDraw(void* renderTarget, char) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  D2D_RECT_F whole = MakeRectF(0, 0, w, h);
  painter.FillRect(whole, ThemeColors::Color(13));
  InflateRectF(&whole, -0.5f, -0.5f);
  painter.DrawRect(whole, ThemeColors::Color(12), 1);
  for (const CFMenuItem* item : items_) {
    const D2D_RECT_F r = MakeRectF(float(item->x), float(item->y), float(item->x + itemWidth_),
                                   float(item->y + itemHeight_));
    D3DCOLORVALUE textColour = ThemeColors::Color(14);
    if (item->hover) {
      painter.FillRect(r, ThemeColors::Color(18));
      textColour = ThemeColors::Color(17);
    }
    float textLeft = r.left + 10;
    if (showCheck_) {
      if (item->checked) {
        D2D_RECT_F tick = MakeRectF(r.left, r.top, r.left + kCheckColumn, r.bottom);
        InflateRectF(&tick, -7, -4);
        painter.DrawTick(tick, textColour);
      }
      textLeft = r.left + kCheckColumn;
    }
    painter.DrawText(item->text, std::wcslen(item->text), ThemeTextFormats::Get(4),
                     MakeRectF(textLeft, r.top, r.right, r.bottom), 0x08, textColour, false);
  }
}

void CFMenuCtrl::OnMouseMove(unsigned short, int x, int y) {
  bool entered = false;
  for (CFMenuItem* item : items_) {
    const std::uint8_t hover = Contains(*item, x, y) ? 1 : 0;
    if (hover && !item->hover) entered = true;
    item->hover = hover;
  }
  if (entered) Redraw();
}

void CFMenuCtrl::OnMouseUp(unsigned short keys, int x, int y) {
  KillCapture();
  CFMenuFormSpi* receiver = receiver_;
  bool found = false;
  CFMenuItem chosen;
  if (receiver && keys == 1) {
    for (const CFMenuItem* item : items_)
      if (Contains(*item, x, y)) {
        chosen = *item;
        found = true;
        break;
      }
  }
  if (VLForm* form = GetOwnerForm()) {
    form->Hide();
    form->Close();
  }
  if (found) receiver->OnMenuSelect(&chosen);
  // Read again: a receiver deleted during the choice has cleared itself.
  if (receiver_) receiver_->OnMenuClose();
}

CFMenuForm::CFMenuForm(CFMenuFormSpi* receiver, VLForm* owner) : VLForm(owner), menu_(new CFMenuCtrl(receiver)) {
  AddInline(menu_);
}

CFMenuForm::~CFMenuForm() = default;

void CFMenuForm::ShowAt(int x, int y, int placement) {
  int w = 0, h = 0;
  menu_->GetMenuSize(w, h);
  switch (placement) {
    case 0: SetPos(x - w, y - h); break;
    case 1: SetPos(x - w, y); break;
    case 2: SetPos(x, y - h); break;
    case 3: SetPos(x, y - 1); break;
    default: break;
  }
  SetSize(unsigned(w), unsigned(h));
  menu_->SetPos(0, 0);
  menu_->SetSize(float(w), float(h));
  Show();
  menu_->SetCapture();
}

}  // namespace autoorder
