/*
 * Draws and handles the kit's small controls: check box, radio, label, order button, tip window
 * and split bar. Each drawing method makes a TPainter for the one call and paints from the
 * control's current fields, so handlers change a field and ask for a redraw. Clicks on a check or
 * radio reach the owner as messages around the base class's handling. The split bar keeps its last
 * cursor position between mouse events and reports each movement as a difference.
 */
#include "SmallCtrls.h"

#include <algorithm>
#include <cwchar>

#include "Painter.h"
#include "korvane/VornLib.h"
#include "platform/gfx/Gfx.h"

namespace korvane::kit {
namespace {

constexpr unsigned short kLeftButton = 0x01;

// The slot is a member pointer resolved at each draw, so a default format installed or released
// later is picked up without touching the button.
platform::gfx::TextFormat* OrIcon(platform::gfx::TextFormat* format, platform::gfx::TextFormat* MouseIconFont::*slot) {
  return format != nullptr ? format : GetMouseIconFont()->*slot;
}

}  // namespace

// ---- TCheck and TRadio ---------------------------------------------------------

void TCheck::DoMsgMouseDbClk(unsigned short keys, int x, int y) {
  if (GetEnabled()) DoMsgClick(keys, x, y);
}

void TCheck::MsgClick(unsigned short keys, int x, int y) {
  // An owner reading the control at message 1361 sees it before the base class handles the click,
  // at 1329 afterwards. Both pass the control's address as the first argument.
  if (Owner != nullptr && AnnounceBeforeToggle) Owner->OnMessage(1361, reinterpret_cast<std::int64_t>(this), 0);
  VCCheckBox::MsgClick(keys, x, y);
  if (Owner != nullptr) Owner->OnMessage(1329, reinterpret_cast<std::int64_t>(this), 0);
}

void TCheck::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  painter.FillRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, BoxBack);
  // Centres the box vertically: a height of 21 with BoxSize 16 gives e = 2, so the box spans 2 to
  // 18. The text then starts at 21 with StatusColours and at 25 without, as 16 * 7 / 16 adds 7.
  const float d = static_cast<float>(BoxSize), e = (h - 1 - d) / 2;
  wchar_t text[256] = {};
  VCPanel::GetText(text, 256);
  if (StatusColours) {
    const VC_CTRL_STATUS status = GetEnabled() ? VC_STATUS_NORMAL : VC_STATUS_DISABLE;
    D3DCOLORVALUE frame{}, colour{};
    GetFrameColor(frame, status);
    GetTextColor(colour, status);
    painter.DrawRect({e, e, e + d, e + d}, frame, GetChecked() != 0);
    painter.DrawText(text, {e + d + 3, -1.5f, w - 0.5f, h - 2.5f}, colour, GetTxtFormat(), 0, 2);
    return;
  }
  DrawBox(painter, {e, e, e + d, e + d}, GetChecked() != 0);
  painter.DrawText(text, {e + d + static_cast<float>(BoxSize * 7 / 16), 0.5f, w - 0.5f, h - 1.5f}, GetTextColor(),
                   GetTxtFormat(), 0, 2);
}

void TCheck::DrawBox(TPainter& painter, const D2D_RECT_F& box, bool checked) {
  painter.FillRect(box, BoxBack);
  painter.DrawRect(box, Colors.CheckFrame, checked);
}

void TRadio::MsgClick(unsigned short keys, int x, int y) {
  if (GetChecked()) return;  // a checked radio stays so, silently
  // The owner's messages go out before OnClick, so a handler of either kind must leave the radio
  // alive.
  TCheck::MsgClick(keys, x, y);
  if (ClickOwner != nullptr && OnClick != nullptr) OnClick(ClickOwner, this);
}

void TRadio::DrawBox(TPainter& painter, const D2D_RECT_F& box, bool checked) {
  platform::gfx::RenderTarget* target = painter.Target();
  if (target == nullptr) return;
  const D2D_POINT_2F centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  // A box of 16 gives a ring of radius 8 and, when checked, a dot of radius 6, leaving a gap
  // between them.
  const float rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
  const platform::gfx::SolidBrush brush(Colors.Text);
  target->DrawEllipse({centre, rx, ry}, brush, 1);
  if (checked) target->FillEllipse({centre, rx - 2, ry - 2}, brush);
}

// ---- TLabel --------------------------------------------------------------------

char TLabel::SetText(const wchar_t* text) {
  LabelText = text != nullptr ? text : L"";
  SetNotify(1);
  RedrawLater();
  return 1;
}

// Returns the full length without the terminator, whatever the buffer's size; a null buffer just
// asks for it. Room for the whole text takes that length plus one.
unsigned TLabel::GetText(wchar_t* buf, unsigned size) const {
  if (buf != nullptr && size > 0) std::swprintf(buf, size, L"%ls", LabelText.c_str());
  return static_cast<unsigned>(LabelText.size());
}

void TLabel::SetLabelBack(const D3DCOLORVALUE& colour) {
  LabelBack = colour;
  SetBgColor(colour);
  RedrawLater();
}

void TLabel::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  // LabelBack is only the starting value: with a parent control, GetBgColor is given the same
  // variable to overwrite, so the label blends into what lies behind it.
  D3DCOLORVALUE back = LabelBack;
  if (VLCtrl* parent = GetParentCtrl()) parent->GetBgColor(back);
  painter.FillRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, back);
  D3DCOLORVALUE colour{};
  GetTextColor(colour, GetEnabled() ? VC_STATUS_NORMAL : VC_STATUS_DISABLE);
  // Translates the toolkit's alignments into the painter's numbers, where 2 is the centre and 1
  // the far side; other values fall to 0.
  const int hAlign = GetHAlign() == VC_H_ALIGN_CENTER ? 2 : GetHAlign() == VC_H_ALIGN_RIGHT ? 1 : 0;
  const int vAlign = GetVAlign() == VC_V_ALIGN_CENTER ? 2 : GetVAlign() == VC_V_ALIGN_BOTTOM ? 1 : 0;
  painter.DrawText(LabelText.c_str(), {0.5f, 0.5f, w - 0.5f, h - 0.5f}, colour, GetTxtFormat(), hAlign, vAlign);
  if (!ShowArrow) return;
  const D2D_SIZE_F size = MeasureText(LabelText.c_str(), GetTxtFormat());
  const int fw = static_cast<int>(GetFrameWeight());
  // The arrow is sized from the text's height: a height of 18 and a frame weight of 1 give f = 14
  // and t = 8, a triangle 3.5 wide and 2 high. Its right end lies 5 units past the measured width.
  const float f = size.height - 2 - 2 * fw, t = (f - f / 7) / 2 + fw + 1;
  if (painter.MakeTriangle({size.width + 5 - f / 4, t, size.width + 5, t + f / 7}, 2)) {
    painter.FillPath(colour);
    painter.StrokePath(colour, 1);
  }
}

// ---- TOrderButton --------------------------------------------------------------

void TOrderButton::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  D3DCOLORVALUE back{};
  GetBgColor(back);
  painter.FillRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, Hover ? HoverBack : back);
  // Cut to a whole number so the separator keeps to even positions: a height of 43 gives m = 25,
  // the price ends at 25, the 2-unit line covers 25 to 27 and the caption starts at 28.
  const float m = static_cast<float>(static_cast<int>((h - 3) / 2 + 5));
  painter.DrawLine(4.5f, m + 1, w - 4.5f, m + 1, SeparatorColor, 2);
  painter.DrawTextEx(PriceText.c_str(), {0.5f, 0.5f, w - 0.5f, m}, CaptionColor, OrIcon(PriceFormat, &MouseIconFont::Text17),
                     2, 2);
  // The flag holds for later DrawTextEx calls of this painter, so it is set only after the price
  // is drawn.
  painter.bold = true;
  painter.DrawTextEx(Caption.c_str(), {0.5f, m + 3, w - 0.5f, h - 0.5f}, CaptionColor,
                     OrIcon(CaptionFormat, &MouseIconFont::Text13B), 2, 2);
}

void TOrderButton::MsgMouseMove(unsigned short keys, int x, int y) {
  VCBaseCtrl::MsgMouseMove(keys, x, y);
  // Redraws once on entering, not at each move; MsgMouseLeave clears the flag again.
  if (Hover) return;
  Hover = true;
  RedrawLater();
}

void TOrderButton::MsgMouseLeave() {
  VCBaseCtrl::MsgMouseLeave();
  if (!Hover) return;
  Hover = false;
  RedrawLater();
}

// ---- TTipForm ------------------------------------------------------------------

TTipForm::TTipForm(VLForm* owner, bool autoHeight) : AutoHeight(autoHeight) {
  Form = new VLForm(owner);
  Form->SetPos(0, 0);
  Form->SetSize(24, 24);
  VLCtrl::SetSize(24, 24);
  Form->AddInline(this);
}

void TTipForm::ShowTip(const wchar_t* text, int x, int y) {
  TipText = text != nullptr ? text : L"";
  if (TipText.size() > 2045) TipText.resize(2045);
  Form->SetPos(x, y);
  const D2D_SIZE_F size = MeasureText(TipText.c_str(), GetMouseIconFont()->Text13B);
  // MeasureText has already added 3, so a text 100 wide gives a tip of 113.
  TipWidth = static_cast<int>(size.width) + 10;
  // The height only grows: after a tall tip, later short ones on this form keep its height.
  if (AutoHeight) TipHeight = std::max(TipHeight, static_cast<int>(size.height + 10));
  // The form and the control inside it are sized separately and must agree, or the drawn frame
  // would not match the window.
  Form->SetSize(static_cast<unsigned>(TipWidth), static_cast<unsigned>(TipHeight));
  VLCtrl::SetSize(static_cast<float>(TipWidth), static_cast<float>(TipHeight));
  Form->ShowTop(0, nullptr);
  Show();
  Redraw();
}

void TTipForm::HideTip() {
  if (Form != nullptr) Form->Hide();
}

void TTipForm::OnDraw(void* renderTarget, char) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, Colors.White);
  painter.DrawRect({1, 1, w, h}, Colors.Accent, false);
  platform::gfx::TextFormat* format = GetMouseIconFont()->Text13;
  if (Multiline) painter.DrawTextEx(TipText.c_str(), {6, 1, w, h}, Colors.Text, format, 0, 0);
  else painter.DrawText(TipText.c_str(), {1, 1, w, h}, Colors.Text, format, AutoHeight ? 0 : 2, 2);
}

// ---- SplitBar ------------------------------------------------------------------

void SplitBar::OnDraw(void* renderTarget, char) {
  float w = 0, h = 0;
  GetSize(w, h);
  D3DCOLORVALUE back{};
  GetBgColor(back);
  TPainter(renderTarget).FillRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, back);
}

void SplitBar::OnMouseDown(unsigned short keys, int x, int y) {
  // The mask covers the left (0x01), right (0x02) and middle (0x10) buttons, so left and right
  // together, 0x03, start no drag.
  if ((keys & 0x13) != kLeftButton) return;  // the left button alone
  const int along = Direction == 0 ? x : y;
  if (along < 0 || along >= Thickness) return;
  POINT cursor{};
  // The desktop cursor is used rather than x and y, which shift whenever the bar itself moves. The
  // capture keeps moves coming once the cursor is off the narrow bar.
  ComGetCursorPos(&cursor);
  SetCapture();
  LastX = cursor.x;
  LastY = cursor.y;
  Dragging = true;
}

void SplitBar::OnMouseMove(unsigned short keys, int x, int y) {
  if ((keys & 0x13) == 0) {
    const int along = Direction == 0 ? x : y;
    if (along >= 0 && along < Thickness) ComSetCursor(Direction == 0 ? 1 : 2);
    return;
  }
  if (!Dragging) return;
  POINT cursor{};
  ComGetCursorPos(&cursor);
  // Positive towards the left or top: from 500 to 490 gives 10. The last position is renewed after
  // each report, so the receiver gets steps to add up, not the distance from the start.
  const int offset = Direction == 0 ? LastX - cursor.x : LastY - cursor.y;
  if (Spi != nullptr) Spi->OnSplitMove(this, offset);
  LastX = cursor.x;
  LastY = cursor.y;
}

// Runs on each release and leave, even when no drag began, so it must stay harmless without one.
void SplitBar::EndDrag() {
  KillCapture();
  Dragging = false;
  LastX = LastY = 0;
}

void SplitBar::OnMouseUp(unsigned short, int, int) { EndDrag(); }

void SplitBar::OnMouseLeave() {
  EndDrag();
  ComSetCursor(0);
}

}  // namespace korvane::kit
