/*
 * Keeps the menu's columns in a map and shows them as one pop-up form filled by a single panel.
 * Show runs Layout, whose sizes are then read by both HitTest and the drawing, so those two must
 * walk the columns with the same steps. Moving the mouse records the lit text, releasing it hides
 * the menu and reports the item, and losing the focus to another window hides it too.
 */
#include "Menu.h"

#include <algorithm>

#include "Format.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Painter.h"
#include "korvane/vorn/VCTextPanel.h"
#include "platform/gfx/Gfx.h"

namespace tradeviews {

using korvane::kit::TPainter;

TMenu::TMenu(bool keepLight) : VLForm(nullptr), keepLight_(keepLight) {
  panel_ = new VCPanel();
  panel_->SetBackColor(ThemeColour(22, keepLight), VC_STATUS_ALL);
  panel_->SetFrameColor(ThemeColour(19, false), VC_STATUS_ALL);
  panel_->SetFrameWeight(1);
  panel_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  AddInline(panel_);
  // A virtual call inside a constructor runs TMenu's own version, so a derived class that
  // overrides it has to call it again itself.
  RegisterHandlers();
}

TMenu::~TMenu() = default;  // the form frees its panel

void TMenu::RegisterHandlers() {
  auto* self = static_cast<VCCallback*>(this);
  panel_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TMenu::OnPanelKillFocus));
  panel_->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TMenu::OnDrawAfter));
  panel_->SetOnMouseMove(self, static_cast<VCOnMouse>(&TMenu::OnPanelMove));
  panel_->SetOnMouseUp(self, static_cast<VCOnMouse>(&TMenu::OnPanelUp));
}

void TMenu::AddItem(int column, int position, int separator, const wchar_t* text, int id) {
  TMenuItem item;
  item.id = id;
  item.separator = separator;
  item.text = text != nullptr ? text : L"";
  // Creates the column when it is new. In a column of three items, position 1 inserts before the
  // second, while 3 or -1 appends.
  std::vector<TMenuItem>& items = columns_[column];
  if (position >= 0 && position < static_cast<int>(items.size())) items.insert(items.begin() + position, item);
  else items.push_back(item);
}

void TMenu::SetItemState(int column, int id, bool enabled) {
  // Looked up with find, since indexing would add an empty column and make the menu 45 wider (two
  // indents of 20 and a gap of 5).
  auto found = columns_.find(column);
  if (found == columns_.end()) return;
  for (TMenuItem& item : found->second)
    if (item.id == id) item.enabled = enabled ? 1 : 0;
}

// Adds up the column widths and takes the tallest column. Texts 60 and 80 wide give columns of 100
// and 120, so the menu is 100 + 120 + 5 + 4 = 229 wide; three items and a separator make it 80 + 4
// = 84 high.
void TMenu::Layout() {
  width_ = height_ = 0;
  sizes_.clear();
  platform::gfx::TextFormat* format = panel_->GetTxtFormat();
  for (const auto& [column, items] : columns_) {
    Size size;
    for (const TMenuItem& item : items) {
      if (item.separator != 0) {
        size.height += kSeparator;
        continue;
      }
      size.width = std::max(size.width, korvane::kit::MeasureText(item.text.c_str(), format).width);
      size.height += kItemHeight;
    }
    size.width += 2 * kIndent;
    sizes_[column] = size;
    width_ += static_cast<int>(size.width);
    height_ = std::max(height_, static_cast<int>(size.height));
  }
  // The minimum of 1 keeps the number of gaps from becoming -1 in a menu without columns.
  width_ += (std::max<int>(static_cast<int>(columns_.size()), 1) - 1) * kSeparator + 2 * kMargin;
  height_ += 2 * kMargin;
}

void TMenu::Show(bool show) {
  if (!show) {
    Hide();
    return;
  }
  Layout();
  SetSize(static_cast<unsigned>(width_), static_cast<unsigned>(height_));
  int x = 0, y = 0;
  GetPos(x, y);
  RECT monitor{};
  GetCursorMonitorRect(&monitor);
  // An overflowing menu flips to the other side of its point: at x 1800 and 229 wide on a monitor
  // ending at 1920, it moves to 1571.
  if (y + height_ > monitor.bottom) y -= height_;
  if (x + width_ > monitor.right) x -= width_;
  SetPos(x, y);
  ShowTop(1, nullptr);
  // The panel needs the focus, because losing it is what closes the menu on a click elsewhere.
  panel_->SetFocus();
}

// The panel covers the form from 0,0, so its mouse points can go to HitTest unconverted.
void TMenu::OnSize(unsigned int width, unsigned int height) {
  panel_->SetPos(0, 0);
  panel_->SetSize(static_cast<float>(width), static_cast<float>(height));
}

// Clears the hover flag on each call, and OnPanelMove sets it again for an enabled item. Before
// the first Layout the size is 0 and every point misses. The pointer returned leads into the
// column's vector, so adding items can invalidate it.
const TMenuItem* TMenu::HitTest(int px, int py) {
  hover_ = false;
  if (px < 0 || py < 0 || px >= width_ || py >= height_) return nullptr;
  float x = 0;
  for (const auto& [column, items] : columns_) {
    const Size& size = sizes_[column];
    if (px >= x && px <= x + size.width && py >= kMargin && py <= height_ - kMargin) {
      float y = kMargin;
      for (const TMenuItem& item : items) {
        const float h = item.separator != 0 ? kSeparator : kItemHeight;
        if (py >= y && py < y + h && px >= x + kMargin && px <= x + size.width - kMargin)
          return item.separator != 0 ? nullptr : &item;
        y += h;
      }
      return nullptr;
    }
    x += size.width + kSeparator;
  }
  return nullptr;
}

void TMenu::OnDrawAfter(void*, void* renderTarget) {
  TPainter painter(renderTarget);
  platform::gfx::TextFormat* format = GetIconFont().formats[1] != nullptr ? GetIconFont().formats[1] : panel_->GetTxtFormat();
  const D3DCOLORVALUE line = ThemeColour(19, false);
  float x = 0;
  for (const auto& [column, items] : columns_) {
    const Size& size = sizes_[column];
    float y = kMargin;
    for (const TMenuItem& item : items) {
      if (item.separator != 0) {
        painter.DrawLine(x + kMargin, y + kSeparator / 2, x + size.width - kMargin, y + kSeparator / 2, line, 1);
        y += kSeparator;
        continue;
      }
      const D2D_RECT_F r{x + kMargin, y, x + size.width - kMargin, y + kItemHeight};
      D3DCOLORVALUE colour = ThemeColour(item.enabled != 0 ? 6 : 7, keepLight_);
      if (hover_ && item.text == hoverText_) {
        painter.FillRect(r, line);
        colour = ThemeColour(3, keepLight_);
      }
      painter.DrawText(item.text.c_str(), {r.left + kIndent, r.top, r.right, r.bottom}, colour, format, 0, 2);
      y += kItemHeight;
    }
    const float next = x + size.width + kSeparator;
    // Draws the divider between columns only: after the last one `next` lies at least 1 beyond the
    // width (a single 100-wide column gives 105 against 104).
    if (next < width_) painter.DrawLine(x + size.width + 2, kMargin, x + size.width + 2, height_ - kMargin, line, 1);
    x = next;
  }
}

void TMenu::OnPanelMove(void*, unsigned short, int x, int y) {
  const TMenuItem* item = HitTest(x, y);
  if (item == nullptr || item->enabled == 0) return;
  hover_ = true;
  hoverText_ = item->text;
  panel_->RedrawLater();
}

void TMenu::OnPanelUp(void*, unsigned short, int x, int y) {
  if (Owner == nullptr) return;
  const TMenuItem* item = HitTest(x, y);
  if (item == nullptr) return;
  // Copied so that the handler's item stays valid even if the command rebuilds the columns; the
  // copy lives only for the call.
  const TMenuItem copy = *item;
  Hide();
  if (copy.enabled != 0 && OnCommand != nullptr) OnCommand(Owner, &copy);
}

void TMenu::OnPanelKillFocus(void*) {
  // The focus may move within the menu's own window without closing it.
  if (!IsActiveWindow()) Hide();
}

}  // namespace tradeviews
