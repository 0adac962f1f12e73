#include "CFPopTipCtrl.h"

#include <cmath>
#include <cwchar>

#include "D2dPainter.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

CFPopTipCtrl::CFPopTipCtrl(VLForm* owner) : form_(new VLForm(owner)) {
  form_->SetPos(0, 0);
  form_->SetSize(unsigned(kHeight), unsigned(kHeight));
  form_->AddInline(this);
}

// The form owns the control: it is the form's deletion that frees both.
CFPopTipCtrl::~CFPopTipCtrl() = default;

float CFPopTipCtrl::LayoutWidth(const wchar_t* text) {
  D2D_SIZE_F size{0, 0};
  MeasureText(text, ThemeTextFormats::Get(6), &size, 1024, 25, false, 4);
  return size.width;
}

void CFPopTipCtrl::ShowTip(const wchar_t* text, int x, int y) {
  std::wcsncpy(text_, text ? text : L"", kMaxText);
  text_[kMaxText] = 0;
  form_->SetPos(x, y);
  // The measure rounded up to whole pixels, then a margin of 5 each side.
  width_ = int(std::ceil(LayoutWidth(text_))) + 10;
  form_->SetSize(unsigned(width_), unsigned(height_));
  SetPos(0, 0);
  SetSize(float(width_), float(height_));
  form_->ShowTop(0, nullptr);
  Show();
  Redraw();
}

void CFPopTipCtrl::HideTip() {
  Hide();
  form_->Hide();
}

void CFPopTipCtrl::OnDraw(void* renderTarget, char) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  const D2D_RECT_F r = MakeRectF(0, 0, float(width_), float(height_));
  painter.FillRect(r, ThemeColors::Color(2));
  D2D_RECT_F frame = r;
  InflateRectF(&frame, -0.5f, -0.5f);
  painter.DrawRect(frame, ThemeColors::Color(1), 1);
  painter.DrawText(text_, std::wcslen(text_), ThemeTextFormats::Get(4), r, 0x01, ThemeColors::Color(1), false);
}

}  // namespace autoorder
