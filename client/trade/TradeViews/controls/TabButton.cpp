/*
 * Draws a row or column of equally long tabs and turns clicks into a change of the selected one.
 * Tabs are added by id, but Selected, GetTabData and OnChange use positions, counted in the order
 * in which the tab container is walked. TabRect and OnClickTab divide the same length by the same
 * count, so a change to one must be made in the other. Upright tabs choose among three ways of
 * drawing their text, by language and by the characters in it.
 */
#include "TabButton.h"

#include <string>

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Painter.h"
#include "platform/gfx/Gfx.h"

namespace tradeviews {

namespace gfx = platform::gfx;

TabButton::TabButton(int vertical) : vertical_(vertical) {
  SetBackColor(ThemeColour(12, false), VC_STATUS_ALL);
  // Comes after the call for all states, which would overwrite the selected tab's colour.
  SetBackColor(ThemeColour(3, false), VC_STATUS_DOWN);
  SetFrameColor(ThemeColour(21, false), VC_STATUS_ALL);
  SetTextColor(ThemeColour(6, false), VC_STATUS_ALL);
  RegisterHandlers();
}

TabButton::~TabButton() = default;

void TabButton::RegisterHandlers() {
  SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TabButton::OnClickTab));
}

void TabButton::AddTab(int id, const wchar_t* text, void* data) {
  // An id already present keeps its first text and data.
  if (tabs_.count(id) != 0) return;
  Tab tab{};
  if (text != nullptr) std::wcsncpy(tab.text, text, 50);
  // wcsncpy writes no terminator when the text has 50 characters or more, so the cut text is ended
  // here.
  tab.text[50] = L'\0';
  tab.data = data;
  tabs_.emplace(id, tab);
}

void* TabButton::GetTabData(int position) const {
  if (position < 0 || position >= TabCount()) return nullptr;
  return std::next(tabs_.begin(), position)->second.data;
}

float TabButton::Length() const {
  float w = 0, h = 0;
  GetSize(w, h);
  return vertical_ != 0 ? h : w;
}

D2D_RECT_F TabButton::TabRect(int i) const {
  float w = 0, h = 0;
  GetSize(w, h);
  // The small addend avoids a division by zero without tabs; with three tabs in 300 each is just
  // under 100 long.
  const float e = static_cast<float>(Length() / (TabCount() + 0.0001));
  if (vertical_ != 0) return {1, i * e, w + 1, (i + 1) * e};
  return {i * e, 0, (i + 1) * e, h};
}

void TabButton::OnClickTab(void*, unsigned short, int x, int y) {
  const int n = TabCount();
  const double p = vertical_ != 0 ? y : x;
  // Three tabs in 300 put a click at 150 on position 1, and the addend keeps one at exactly 300 on
  // position 2. A negative position turns into a huge unsigned number and fails the next test, as
  // does any click when there are no tabs.
  const auto position = static_cast<unsigned>(static_cast<int>(n * p / (Length() + 0.0001)));
  if (position >= static_cast<unsigned>(n)) return;
  if (static_cast<int>(position) == Selected) {
    if (NotifySame && Owner != nullptr && OnChange != nullptr) OnChange(Owner, Selected);
    return;
  }
  // Set before the callback, so a handler that reads Selected finds the new position.
  Selected = static_cast<int>(position);
  if (Owner != nullptr && OnChange != nullptr) OnChange(Owner, Selected);
  RedrawLater();
}

void TabButton::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  D3DCOLORVALUE back{}, selected{}, frame{}, text{};
  GetBackColor(back, VC_STATUS_NORMAL);
  GetBackColor(selected, VC_STATUS_DOWN);
  // Frame and background use the normal state's colours, while the selected fill and the text of
  // all tabs use the down state's.
  GetFrameColor(frame, VC_STATUS_NORMAL);
  GetTextColor(text, VC_STATUS_DOWN);
  painter.FillRect({1, 0, w + 1, h}, back);
  gfx::TextFormat* format = GetIconFont().formats[1] != nullptr ? GetIconFont().formats[1] : GetTxtFormat();
  const float e = static_cast<float>(Length() / (TabCount() + 0.0001));
  int i = 0;
  for (const auto& [id, tab] : tabs_) {
    const D2D_RECT_F r = TabRect(i);
    if (i == Selected) painter.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, selected);
    painter.DrawRect(r, frame, false);
    gfx::RenderTarget* target = painter.Target();
    if (vertical_ == 0 || target == nullptr) {
      painter.DrawText(tab.text, r, text, format, 2, 2);
    } else if (GetDisplayGlobals().languageId == 1033) {
      // English texts run along the tab, turned a quarter left.
      D2D_MATRIX_3X2_F saved{};
      target->GetTransform(saved);
      const D2D_POINT_2F centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      // The turn is combined with the target's current transform, which is put back afterwards so
      // that the next tab is not turned as well.
      target->SetTransform(gfx::Multiply(gfx::RotationMatrix(-90, centre), saved));
      // The rectangle is laid out before the turn, so it is widened to one and a half tab lengths;
      // the narrow tab's own width would leave the text too little room.
      painter.DrawText(tab.text, {r.left - e / 2, r.top, r.left + e, r.bottom}, text, format, 2, 2);
      target->SetTransform(saved);
    } else if (format != nullptr) {
      // A Chinese text stands one character a line down the narrow tab (a
      // text with Latin letters stays on its line). The characters are
      // stacked at the font's line pitch while the tab has room for it,
      // closer (down to the font size, where CJK glyphs still stand apart)
      // in a short tab, so the word stays inside its own tab.
      const std::wstring textOfTab = tab.text;
      // all_of is true for an empty text, so emptiness is tested first; otherwise the room would
      // be divided by zero characters.
      const bool stacked = !textOfTab.empty() &&
                           std::all_of(textOfTab.begin(), textOfTab.end(), [](wchar_t c) { return c > 0x7F; });
      if (!stacked) {
        gfx::TextLayout layout(textOfTab, *format, r.right - r.left, r.bottom - r.top);
        layout.SetWordWrapping(gfx::WordWrapping::NoWrap);
        layout.SetTextAlignment(gfx::TextAlignment::Center);
        layout.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
        target->DrawTextLayout({r.left, r.top}, layout, gfx::SolidBrush(text), gfx::kDrawTextClip);
      } else {
        const float n = static_cast<float>(textOfTab.size());
        gfx::TextMetrics line{};
        gfx::TextLayout probe(textOfTab.substr(0, 1), *format, r.right - r.left, 1000);
        probe.GetMetrics(line);
        // Example with font size 13, line height 15 and four characters: a tab 80 high has room
        // 19.5 and pitch 15; at 58 high room and pitch are 14; at 42 high room is 10, pitch stays
        // 13 and the characters shrink by 10/13 to a step of 10.
        const float room = std::max(1.0f, r.bottom - r.top - 2) / n;
        const float size = format->GetFontSize();
        const float pitch = std::min(line.height, std::max(size, room));
        // A tab shorter than the word at the font's size (a short list
        // frame) draws its characters smaller, so they still fit it whole.
        const float shrink = room < size ? room / size : 1.0f;
        const float step = pitch * shrink;
        const float cx = (r.left + r.right) / 2;
        // Centre of the first character: with step 14, four characters and a tab from 0 to 58, the
        // centres are 8, 22, 36 and 50.
        float cy = (r.top + r.bottom) / 2 - step * n / 2 + step / 2;
        D2D_MATRIX_3X2_F saved{};
        target->GetTransform(saved);
        // Pushed before any scaling, so the clip is the tab's own rectangle.
        target->PushAxisAlignedClip({r.left, r.top, r.right, r.bottom});
        for (wchar_t c : textOfTab) {
          gfx::TextLayout layout(std::wstring(1, c), *format, r.right - r.left, pitch);
          layout.SetWordWrapping(gfx::WordWrapping::NoWrap);
          layout.SetTextAlignment(gfx::TextAlignment::Center);
          layout.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
          // Each character is scaled about its own centre, starting from the saved transform, so
          // the scales do not build up from one character to the next.
          if (shrink < 1.0f) target->SetTransform(gfx::Multiply(gfx::ScaleMatrix(shrink, shrink, {cx, cy}), saved));
          target->DrawTextLayout({r.left, cy - pitch / 2}, layout, gfx::SolidBrush(text));
          cy += step;
        }
        target->SetTransform(saved);
        target->PopAxisAlignedClip();
      }
    }
    ++i;
  }
}

// Replaces the colours set by the constructor. Both calls for the down state must stay after those
// for all states.
void ColourSideTabs(TabButton* tabs, bool keepLight) {
  if (tabs == nullptr) return;
  tabs->SetBackColor(ThemeColour(11, keepLight), VC_STATUS_ALL);
  tabs->SetBackColor(ThemeColour(18, keepLight), VC_STATUS_DOWN);
  tabs->SetFrameColor(ThemeColour(10, keepLight), VC_STATUS_ALL);
  tabs->SetTextColor(ThemeColour(7, keepLight), VC_STATUS_ALL);
  tabs->SetTextColor(ThemeColour(6, keepLight), VC_STATUS_DOWN);
}

}  // namespace tradeviews
