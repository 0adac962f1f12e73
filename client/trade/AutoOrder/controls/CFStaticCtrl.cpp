#include "CFStaticCtrl.h"

#include <cwchar>

#include "D2dPainter.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

namespace {
constexpr int kHandCursor = 5;
}

CFStaticCtrl::CFStaticCtrl()
    : back_(ThemeColors::Color(6)),
      textColour_(ThemeColors::Color(8)),
      hoverColour_(ThemeColors::Color(91)),
      extra1_(ThemeColors::Color(92)),
      extra2_(ThemeColors::Color(93)),
      format_(ThemeTextFormats::Get(4)) {}

CFStaticCtrl::~CFStaticCtrl() = default;

void CFStaticCtrl::SetText(const wchar_t* text) {
  text_[0] = 0;
  if (text != nullptr) {
    std::wcsncpy(text_, text, kMaxText);
    text_[kMaxText] = 0;
  }
  RedrawLater();
}

void CFStaticCtrl::OnDraw(void* renderTarget, char) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect(MakeRectF(0, 0, w, h), back_);
  if (hyperlink_) {
    const D3DCOLORVALUE& line = hovered_ ? hoverColour_ : textColour_;
    if (lineFrom_.y != 0)
      painter.DrawLine(lineFrom_, lineTo_, line, 1, false);
    else
      painter.DrawLine(MakePoint2F(0, h - 2), MakePoint2F(w, h - 2), line, 1, false);
  }
  const bool hover = ShowsHover();
  if (hover) ComSetCursor(kHandCursor);
  painter.DrawText(text_, std::wcslen(text_), format_, MakeRectF(0, 0, w, h), align_,
                   hover ? hoverColour_ : textColour_, wrap_);
}

// The toolkit sets the cursor of the control under the pointer on every
// move: a hovered link keeps its hand between redraws.
void CFStaticCtrl::OnSetCursor(unsigned short keys, int x, int y) {
  if (ShowsHover())
    ComSetCursor(kHandCursor);
  else
    VCBaseCtrl::OnSetCursor(keys, x, y);
}

void CFStaticCtrl::MsgMouseEnter() {
  if (!hyperlink_) return;
  hovered_ = true;
  RedrawLater();
}

void CFStaticCtrl::MsgMouseLeave() {
  if (!hyperlink_) return;
  hovered_ = false;
  RedrawLater();
}

}  // namespace autoorder
