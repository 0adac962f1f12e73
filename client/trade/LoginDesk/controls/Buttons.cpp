/*
 * Draws captioned buttons and a tab strip through TPainter, in the login palette and fonts. A
 * button's colours are registered per status when it is constructed; mouse enter and leave set the
 * link's Hover flag, and MsgDraw turns status and flag into fill, triangle, underline and caption.
 * The strip installs its own selection callback on construction, which passes the chosen index on
 * to the login form. Its painting takes the tabs and the selected position from the kit's base
 * class.
 */
#include "Buttons.h"

#include "LoginForm.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "platform/gfx/Gfx.h"

namespace logindesk {

namespace gfx = platform::gfx;

namespace {

// The caption's width on one line in the format.
float CaptionWidth(const std::wstring& text, gfx::TextFormat* format) {
  if (format == nullptr || text.empty()) return 0;
  gfx::TextLayout layout(text, *format, 0, 0);
  // The layout has zero width, so with wrapping on the caption would break into pieces and measure
  // too narrow.
  layout.SetWordWrapping(gfx::WordWrapping::NoWrap);
  gfx::TextMetrics m;
  // A failed measurement counts as 0, which leaves a left or right aligned link with an underline
  // of no length.
  return layout.GetMetrics(m) == 0 ? m.widthIncludingTrailingWhitespace : 0;
}

}  // namespace

// ---- TButton ---------------------------------------------------------------

TButton::TButton(const wchar_t* text, int kind) : ButtonKind(kind) {
  SetCaption(text);
  SetBackColor(PaletteColor(16), VC_STATUS_NORMAL);
  SetBackColor(PaletteColor(17), VC_STATUS_HOVER);
  SetBackColor(PaletteColor(17), VC_STATUS_DOWN);
  SetBackColor(PaletteColor(18), VC_STATUS_DISABLE);
  SetTextColor(PaletteColor(19), VC_STATUS_ALL);
  SetTextColor(PaletteColor(3), VC_STATUS_DISABLE);
  SetFrameWeight(0);
}

void TButton::SetCaption(const wchar_t* text) {
  text_ = text != nullptr ? text : L"";
  if (text_.size() > 259) text_.resize(259);
  RedrawLater();
}

void TButton::MsgMouseEnter() {
  VCFrameCtrl::MsgMouseEnter();
  if (ButtonKind == kLink) Hover = true;
}

void TButton::MsgMouseLeave() {
  VCFrameCtrl::MsgMouseLeave();
  if (ButtonKind == kLink) Hover = false;
}

void TButton::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  // Being disabled overrides the mouse status, so a hovered button that gets disabled loses its
  // hover colours.
  const VC_CTRL_STATUS status = GetEnabled() ? GetStatus() : VC_STATUS_DISABLE;
  D3DCOLORVALUE back{}, caption{};
  GetBackColor(back, status);
  GetTextColor(caption, status);
  painter.FillRect({0, 0, w, h}, back);
  // Align and the painter number the alignments differently: centre is 1 here and 2 there, right
  // is 2 here and 1 there.
  const int hAlign = Align == 0 ? 0 : Align == 2 ? 1 : 2;
  gfx::TextFormat* format = Format != nullptr ? Format : GetLoginIconFont()->Text15;
  D2D_RECT_F r{0, 0, w, h};
  if (ButtonKind == kTriangle) {
    if (painter.MakeTriangle(TriangleRect, TriangleDirection)) {
      painter.FillPath(PaletteColor(4));
      painter.StrokePath(PaletteColor(4), 1);
    }
    // The caption gives up the triangle's side of its rectangle plus 2 pixels: a left triangle
    // ending at x 12 makes the text area start at 14.
    switch (TriangleDirection) {
      case 0: r.left = TriangleRect.right + 2; break;
      case 1: r.top = TriangleRect.bottom + 2; break;
      case 2: r.bottom = TriangleRect.top - 2; break;
      case 3: r.right = TriangleRect.left - 2; break;
      default: break;
    }
  }
  if (ButtonKind == kLink && Hover) {
    const float cw = CaptionWidth(text_, format);
    // A right aligned link is underlined beneath its text only: w 100 and a 40 pixel caption give
    // 60 to 100. A centred one is underlined across the full width.
    const float from = Align == 0 ? 0 : Align == 2 ? w - cw : 0;
    const float to = Align == 0 ? cw : w;
    painter.DrawLine(from, h - 1, to, h - 1, caption, 1);
  }
  painter.DrawText(text_.c_str(), r, caption, format, hAlign, 2);
}

TButton* NewButton(VLCtrl* parent, const wchar_t* text, int kind) {
  // With a null parent the button is returned without being added to any control.
  auto* button = new TButton(text, kind);
  if (parent != nullptr) parent->AddChild(button);
  return button;
}

// ---- TabButton -------------------------------------------------------------

TabButton::TabButton() { TabButton::BindEvents(); }

void TabButton::BindEvents() {
  // OnTabChosen casts its owner argument back to TabButton, so Owner must be this strip while that
  // callback is installed.
  Owner = this;
  OnSelect = &TabButton::OnTabChosen;
}

void TabButton::OnTabChosen(void* owner, int index) {
  auto* strip = static_cast<TabButton*>(owner);
  if (TLoginForm* form = LoginFormOf(strip)) form->OnCtrlNotify(1028, strip, index);
}

// The kit's strip shows glyph tips here; the login strip has none.
void TabButton::MsgMouseMove(unsigned short keys, int x, int y) { VCPanel::MsgMouseMove(keys, x, y); }
void TabButton::MsgMouseLeave() { VCPanel::MsgMouseLeave(); }

void TabButton::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  D3DCOLORVALUE frame{};
  GetFrameColor(frame, GetStatus());
  painter.FillRect({1, 1, w, h}, PaletteColor(3));
  painter.StrokeRect({1, 1, w, h}, frame, static_cast<float>(static_cast<int>(GetFrameWeight())));
  const int n = static_cast<int>(Tabs().size());
  if (n == 0) return;
  // Tabs share the width equally: w 301 and 3 tabs give each just under 100 pixels.
  const float t = static_cast<float>((w - 1) / (n + 0.0001));
  int i = 0;
  for (const auto& [id, tab] : Tabs()) {
    const D2D_RECT_F r{i * t, 1, (i + 1) * t, h};
    // Selected() is compared with the position in Tabs(), not with the tab's id.
    const bool selected = i == Selected();
    if (selected) painter.FillRect(r, PaletteColor(14));
    painter.DrawRect(r, frame, false);
    painter.DrawText(tab.text.c_str(), r, PaletteColor(selected ? 9 : 15), GetLoginIconFont()->Text13, 2, 2);
    ++i;
  }
}

}  // namespace logindesk
