#include "CFCheckBoxCtrl.h"

#include <cwchar>

#include "D2dPainter.h"
#include "ThemeColors.h"

namespace autoorder {

namespace {
constexpr std::uint32_t kCheckBoxDisabledFill = 0xC8C8C8;
}

CFCheckBoxCtrl::CFCheckBoxCtrl()
    : back_(ThemeColors::Color(6)), text_(ThemeColors::Color(7)), box_(ThemeColors::Color(10)),
      fill_(ThemeColors::Color(6)) {
  SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
}

CFCheckBoxCtrl::~CFCheckBoxCtrl() = default;

D2D_RECT_F CFCheckBoxCtrl::BoxRect(float h) const {
  const float size = float(boxSize_);
  D2D_RECT_F box = size <= h ? MakeRectF(1, (h - size) / 2 + 1, size + 1, (h + size) / 2 + 1) : MakeRectF(1, 0, h + 1, h);
  InflateRectF(&box, -2, -2);
  return box;
}

void CFCheckBoxCtrl::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect(MakeRectF(0, 0, w, h), back_);
  const D2D_RECT_F box = BoxRect(h);
  const bool checked = GetChecked() != 0;
  const bool enabled = GetEnabled() != 0;
  if (mode_ == 1) {
    painter.DrawEllipse(box, box_);
    if (checked) {
      D2D_RECT_F ring = box;
      InflateRectF(&ring, -2, -2);
      painter.FillEllipse(ring, back_);
      InflateRectF(&ring, -2, -2);
      painter.FillEllipse(ring, box_);
    }
  } else if (checked) {
    painter.DrawCheckBox(box, enabled ? ThemeColors::Color(20) : MakeColorF(kCheckBoxDisabledFill), ThemeColors::Color(19));
  } else {
    // The box-fill goes under the outline: filled after it, the aliased
    // fill would cover the two edges the outline draws inside the box and
    // leave an open corner in place of a box.
    painter.FillRect(box, enabled ? back_ : MakeColorF(kCheckBoxDisabledFill));
    if (enabled && fillSet_) painter.FillRect(box, fill_);
    painter.DrawRect(box, box_, 1);
  }
  wchar_t caption[kMaxCaption + 1] = {};
  GetText(caption, kMaxCaption + 1);
  painter.DrawText(caption, std::wcslen(caption), GetTxtFormat(), MakeRectF(box.right + float(textOffset_), 0, w, h),
                   0x08, text_, false);
}

void CFCheckBoxCtrl::ClickRule() {
  if (mode_ == 1) {
    SetChecked(1);
  } else {
    SetChecked(GetChecked() ? 0 : 1);
  }
}

void CFCheckBoxCtrl::MsgClick(unsigned short keys, int x, int y) {
  VCBaseCtrl::MsgClick(keys, x, y);
  ClickRule();
}

void CFCheckBoxCtrl::MsgDBClick(unsigned short keys, int x, int y) {
  VCBaseCtrl::MsgDBClick(keys, x, y);
  ClickRule();
}

}  // namespace autoorder
