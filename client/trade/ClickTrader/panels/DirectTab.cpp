/*
 * Draws a row of one-letter cells that act as a buy/sell switch. MsgSize computes the cell
 * rectangles that both drawing and hit testing use. A click updates the direction and tells the
 * owner, while Select sets the side from code without a notification.
 */
#include "DirectTab.h"

#include "Globals.h"
#include "Painter.h"
#include "Theme.h"
#include "korvane/MainShellApi.h"

namespace clicktrader {

void TDirectTab::AddItem(const std::wstring& text) {
  Item item;
  // Only the first character is kept; text[1] stays zero and ends the string.
  item.text[0] = text.empty() ? L'\0' : text[0];
  items.push_back(item);
  float w = 0, h = 0;
  GetSize(w, h);
  // Lays out again at once, or the new cell would have an empty rectangle until the next resize.
  MsgSize(w, h);
}

void TDirectTab::Select(char side) {
  direction = side;
  // 'B' selects the first cell alone; another side selects all cells but the first.
  for (std::size_t i = 0; i < items.size(); ++i) items[i].selected = (i == 0) == (side == 'B');
  RedrawLater();
}

void TDirectTab::MsgSize(float, float h) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float left = 26.0f * float(i);
    items[i].cell = {left, 0, left + 25, h};
  }
}

void TDirectTab::MsgMouseUp(unsigned short, int x, int y) {
  int hit = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const D2D_RECT_F& r = items[i].cell;
    items[i].selected = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
    if (items[i].selected && hit < 0) hit = int(i);
  }
  if (hit >= 0) {
    // Set before the notification, so the owner can read the new side in its handler.
    direction = hit == 0 ? 'B' : 'S';
    if (notify != nullptr) notify->OnMessage(kMsgDirectionChanged, 0, 0);
  }
  RedrawLater();
}

void TDirectTab::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  painter.DrawRect({0, 0, w, h}, PageTheme(PageEditFrame), false);
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  const int option = shell != nullptr ? shell->GetOption(3) : 0;
  for (std::size_t j = 0; j < items.size(); ++j) {
    const Item& item = items[j];
    D3DCOLORVALUE fill = Theme(TabLineColor), text = Theme(TextColor);
    if (item.selected) {
      // Option 0, also used without a shell, gives red for the first cell and green for the
      // second; option 1 swaps them.
      if (j == 0) fill = option != 0 ? Theme(GreenColor) : Theme(RedColor);
      else if (j == 1) fill = option == 1 ? Theme(RedColor) : Theme(GreenColor);
      else fill = Theme(GreenColor);
      text = Theme(WhiteColor);
    }
    painter.FillRect(item.cell, fill);
    painter.DrawText(item.text, item.cell, text, korvane::kit::GetMouseIconFont()->Text13, 2, 2);
  }
}

}  // namespace clicktrader
