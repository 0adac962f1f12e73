// VCButton (push and switch button), VCDrawBtn (glyph button), VCCheckBox
// (check box or switch beside a text) and the shared check-box painter.
#include "Buttons.h"

#include <algorithm>
#include <cmath>

#include "Glyph.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

// ---- PaintCheckBox ---------------------------------------------------------------------

namespace vorn {

// Implements push, switch and glyph buttons and check boxes through the Msg... hooks that
// VCBaseCtrl calls. Input hooks change the small state struct of their class and then call
// SetStatus or Redraw, so a later paint shows the result. The MsgDraw methods let VCPanel paint
// first and add the glyph or box on top. For check boxes, UpdateTextMargin turns the line height
// into a text margin and GetBoxRect computes the box size back from it, so both must use the same
// factors.
void PaintCheckBox(char checked, const D2D_RECT_F& r, gfx::RenderTarget* target, const gfx::SolidBrush* fill,
                   const gfx::SolidBrush* line, float lineWidth) {
  // Without a target or either brush nothing is painted, not even the outline.
  if (!target || !fill || !line) return;
  // One working brush takes each colour in turn, which leaves the caller's const brushes
  // untouched.
  gfx::SolidBrush scratch(gfx::ColorF(0, 0, 0, 1));
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  scratch.SetColor(fill->GetColor());
  target->FillRectangle(r, scratch);
  scratch.SetColor(line->GetColor());
  target->DrawRectangle(r, scratch, 1.0f);
  if (checked) {
    // The tick is laid out in thirds of the width around the middle row. A 15 by 15 box at 1,0 has
    // u = 5, m = 7 and c = 1, giving the points 2,8 then 6,12 then 16,2. With a height of 16, m
    // would be 8 and is lowered to 7.
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    float u = std::trunc(w / 3);
    float m = std::trunc(h / 2);
    if (2 * m - h >= -0.01f) m -= 1;  // an even height
    float c = u >= 5 ? 1.0f : 0.0f;
    float right = std::trunc(r.right);
    float top = std::trunc(r.top);
    DrawThreePointFigure(target, scratch, {right - 3 * u + c, top + m + c}, {right - 2 * u, top + m + u},
                         {right, top + m - u}, line->GetColor(), FigureMode::kStroke, std::trunc(lineWidth));
  }
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

}  // namespace vorn

// ---- VCButton --------------------------------------------------------------------------

struct VCButtonState {
  uint8_t switchBtn = 0;
  // Changes only while switchBtn is set; SetSwitchOn and MsgMouseDown both ignore a plain push
  // button.
  uint8_t switchedOn = 0;
};

VCButton::VCButton() : button_(new VCButtonState()) {
  // Makes the second press of a fast double click count as a normal press, so it clicks or toggles
  // again.
  SetNoDbclick(1);
  SetTabStop(1);
  SetHAlign(VC_H_ALIGN_CENTER);
}

VCButton::~VCButton() {
  delete button_;
  button_ = nullptr;
}

void VCButton::SetSwitchBtn(char on) { button_->switchBtn = uint8_t(on != 0); }
char VCButton::GetSwitchBtn() const { return char(button_->switchBtn); }
char VCButton::GetSwitchOn() const { return char(button_->switchedOn); }

// Needs SetSwitchBtn(1) beforehand, otherwise it does nothing. It does not go through DoMsgClick,
// so no click event is raised from here.
void VCButton::SetSwitchOn(char on) {
  uint8_t v = uint8_t(on != 0);
  if (!button_->switchBtn || v == button_->switchedOn) return;
  button_->switchedOn = v;
  SetStatus(v ? VC_STATUS_DOWN : VC_STATUS_NORMAL, 1);
}

void VCButton::MsgKeyDown(unsigned char& vkey, unsigned int&) {
  // Return counts only without modifiers and with focus. Click handlers receive VK_RETURN in place
  // of the mouse keys, and the position 0,0.
  if (GetShiftState() == 0 && vkey == VK_RETURN && IsFocus()) DoMsgClick(VK_RETURN, 0, 0);
}

void VCButton::MsgMouseEnter() {
  // A switch button uses its status to show on or off, so hovering must not overwrite it.
  if (!button_->switchBtn) SetStatus(VC_STATUS_HOVER, 1);
}

void VCButton::MsgMouseLeave() {
  if (!button_->switchBtn) SetStatus(VC_STATUS_NORMAL, 1);
}

void VCButton::MsgMouseUp(unsigned short, int, int) {
  if (!button_->switchBtn) SetStatus(VC_STATUS_HOVER, 1);
}

// A switch toggles on the press, not on the click. The mouse-down handler runs before this hook
// and still reads the old state; the click handler reads the new one.
void VCButton::MsgMouseDown(unsigned short, int, int) {
  if (!button_->switchBtn) return;
  button_->switchedOn = !button_->switchedOn;
  SetStatus(button_->switchedOn ? VC_STATUS_DOWN : VC_STATUS_NORMAL, 1);
}

// ---- VCDrawBtn -------------------------------------------------------------------------

struct VCDrawBtnState {
  int32_t glyph = 0;
};

VCDrawBtn::VCDrawBtn() : draw_(new VCDrawBtnState()) {}

VCDrawBtn::~VCDrawBtn() {
  delete draw_;
  draw_ = nullptr;
}

void VCDrawBtn::SetGlyph(int glyph) {
  if (draw_->glyph == glyph) return;
  draw_->glyph = glyph;
  VLCtrl::Redraw();
}

int VCDrawBtn::GetGlyph() const { return draw_->glyph; }

void VCDrawBtn::MsgDraw(void* renderTarget) {
  VCPanel::MsgDraw(renderTarget);
  float w, h;
  GetSize(w, h);
  D2D_RECT_F r{0, 0, w, h};
  // The stroke is at least 1 wide, so the glyph keeps its lines even with a frame weight of 0.
  vorn::DrawGlyph(draw_->glyph, &r, static_cast<gfx::RenderTarget*>(renderTarget), GetForeBrush(),
                  std::max(1.0f, GetFrameWeight()));
}

// ---- VCCheckBox ------------------------------------------------------------------------

struct VCCheckBoxState {
  uint8_t checked = 0;
  VC_CHECKBOX_LAYOUT layout = VC_CHECKBOX_LEFT;
  VC_CHECKBOX_STYLE style = VC_CHECKBOX_STYLE_BOX;
};

VCCheckBox::VCCheckBox() : check_(new VCCheckBoxState()) {
  SetHAlign(VC_H_ALIGN_LEFT);
  SetTransparent(1);
  SetTabStop(1);
  // The frame's hover colour is reused for the down status, and its normal colour becomes the fore
  // colour for every status, which DrawSwitchBox paints with.
  D3DCOLORVALUE c;
  VCFrameCtrl::GetFrameColor(c, VC_STATUS_HOVER);
  SetFrameColor(c, VC_STATUS_DOWN);
  VCFrameCtrl::GetFrameColor(c, VC_STATUS_NORMAL);
  SetForeColor(c, VC_STATUS_ALL);
}

VCCheckBox::~VCCheckBox() {
  delete check_;
  check_ = nullptr;
}

bool VCCheckBox::CheckedSwitch() const { return check_->style == VC_CHECKBOX_STYLE_SWITCH && check_->checked; }

// Any non-zero value is stored as 1, so the comparison holds. No click event is raised.
void VCCheckBox::SetChecked(char checked) {
  uint8_t v = uint8_t(checked != 0);
  if (check_->checked == v) return;
  check_->checked = v;
  VLCtrl::Redraw();
}

char VCCheckBox::GetChecked() const { return char(check_->checked); }

void VCCheckBox::SetBoxLayout(VC_CHECKBOX_LAYOUT layout) {
  if (check_->layout == layout) return;
  check_->layout = layout;
  UpdateTextMargin();
}

VC_CHECKBOX_LAYOUT VCCheckBox::GetBoxLayout() const { return check_->layout; }

void VCCheckBox::SetBoxStyle(VC_CHECKBOX_STYLE style) {
  if (check_->style == style) return;
  check_->style = style;
  UpdateTextMargin();
}

VC_CHECKBOX_STYLE VCCheckBox::GetBoxStyle() const { return check_->style; }

char VCCheckBox::SetText(const wchar_t* text) {
  VCPanel::SetText(text);
  // Must follow the new text, because the margin depends on its first line height and is left
  // alone while the text is empty.
  UpdateTextMargin();
  return 1;
}

void VCCheckBox::UpdateTextMargin() {
  if (GetText(nullptr, 0) == 0) return;
  float line = GetFirstLineHeight();
  // Room for the box plus a gap of half a line: a line height of 20 gives a margin of 30 for a box
  // and 50 for a switch, which is two lines wide.
  float x = check_->style == VC_CHECKBOX_STYLE_SWITCH ? 2.5f * line : 1.5f * line;
  VC_MARGIN m{0, 0, 0, 0};
  if (check_->layout == VC_CHECKBOX_LEFT)
    m.left = x;
  else
    m.right = x;
  // Replaces all four margins, so one set by a caller is lost here.
  SetTextMargin(m);
}

void VCCheckBox::GetBoxRect(D2D_RECT_F& rect) {
  float w, h, px, py;
  GetSize(w, h);
  GetPagePos(px, py);
  VC_MARGIN m;
  GetTextMargin(m);
  // Undoes the factors of UpdateTextMargin: a margin of 30 gives a box of 20, and a switch margin
  // of 50 gives 40 by 20. Without a margin the height falls back to 15.
  float a = check_->layout == VC_CHECKBOX_LEFT ? m.left : m.right;
  float b, width;
  if (check_->style == VC_CHECKBOX_STYLE_SWITCH) {
    b = std::max(15.0f, std::round(a / 2.5f));
    width = 2 * b;
  } else {
    b = width = std::max(15.0f, std::round(a / 1.5f));
  }
  float y;
  switch (GetVAlign()) {
    case VC_V_ALIGN_TOP: y = py; break;
    case VC_V_ALIGN_BOTTOM: y = h - py - b; break;
    // Centred, but never above the top edge: a box of 20 in a height of 24 starts at 2, in a
    // height of 16 at 0.
    default: y = std::max(0.0f, (h - b) / 2); break;
  }
  if (check_->layout == VC_CHECKBOX_LEFT)
    rect = {1, y, width + 1, y + b};
  else
    rect = {w - width - 1, y, w - 1, y + b};
}

void VCCheckBox::MsgDraw(void* renderTarget) {
  VCPanel::MsgDraw(renderTarget);
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  float w, h;
  GetSize(w, h);
  // Cover the frame the frame control drew: the box is the only outline.
  float stroke = std::trunc(2 * GetFrameWeight());
  // The stroke is centred on the control's edge, so half falls outside; doubling the weight covers
  // the full frame inside. A weight of 1.5 gives a stroke of 3.
  if (stroke > 0) {
    gfx::SolidBrush back(VCFrameCtrl::GetBackColor());
    target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
    target->DrawRectangle({0, 0, w, h}, back, stroke);
    target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
  }
  if (check_->style == VC_CHECKBOX_STYLE_SWITCH)
    DrawSwitchBox(renderTarget);
  else
    DrawCheckBox(renderTarget);
}

void VCCheckBox::DrawCheckBox(void* renderTarget) {
  D2D_RECT_F r;
  GetBoxRect(r);
  vorn::PaintCheckBox(char(check_->checked), r, static_cast<gfx::RenderTarget*>(renderTarget), GetBackBrush(),
                      GetFrameBrush(), GetFrameWeight());
}

void VCCheckBox::DrawSwitchBox(void* renderTarget) {
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  D2D_RECT_F r;
  GetBoxRect(r);
  float radius = (r.bottom - r.top) / 2;
  float midY = (r.top + r.bottom) / 2;
  gfx::SolidBrush fore(VCFrameCtrl::GetForeColor());
  gfx::SolidBrush back(VCFrameCtrl::GetBackColor());
  // Checked and unchecked swap the two colours and the knob's side. For a track from 1,2 to 41,22
  // the radius is 10, and the knob, with radius 8, sits at x = 31 when checked and 11 when not.
  if (check_->checked) {
    target->FillRoundedRectangle({r, radius, radius}, fore);
    target->FillEllipse({{r.right - radius, midY}, radius - 2, radius - 2}, back);
  } else {
    target->FillRoundedRectangle({r, radius, radius}, back);
    target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
    target->DrawRoundedRectangle({r, radius, radius}, fore, 1.0f);
    target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
    target->FillEllipse({{r.left + radius, midY}, radius - 2, radius - 2}, fore);
  }
}

void VCCheckBox::MsgClick(unsigned short, int, int) {
  check_->checked = !check_->checked;
  VLCtrl::Redraw();
}

// With double clicks enabled, the second press arrives here and leads to no MsgClick, so without
// this toggle two quick clicks would change the state only once.
void VCCheckBox::MsgDBClick(unsigned short, int, int) {
  check_->checked = !check_->checked;
  VLCtrl::Redraw();
}

void VCCheckBox::MsgMouseEnter() {
  if (!CheckedSwitch()) SetStatus(VC_STATUS_HOVER, 1);
}

void VCCheckBox::MsgMouseLeave() {
  if (!CheckedSwitch()) SetStatus(VC_STATUS_NORMAL, 1);
}

void VCCheckBox::MsgMouseUp(unsigned short, int, int) {
  // Mouse up comes before the click, so this still sees the state before the toggle: a switch
  // being turned on takes the hover status first and then keeps it while checked.
  if (!CheckedSwitch()) SetStatus(VC_STATUS_HOVER, 1);
}
