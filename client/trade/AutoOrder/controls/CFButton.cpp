#include "CFButton.h"

#include "D2dPainter.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

CFButton::CFButton(ICFButtonSpi* receiver) {
  if (receiver == nullptr) return;
  receiver_ = receiver;
  SetOnKeyDown(static_cast<VCCallback*>(this), static_cast<VCOnKeyDown>(&CFButton::OnKeyDownEvent));
  SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CFButton::OnClickEvent));
}

CFButton::~CFButton() = default;

void CFButton::OnKeyDownEvent(void* sender, unsigned char& vkey, unsigned int& flags) {
  if (receiver_) receiver_->OnButtonKeyDown(static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(sender)), vkey, flags);
}

void CFButton::OnClickEvent(void* sender, unsigned short keys, int x, int y) {
  if (receiver_) receiver_->OnButtonClick(static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(sender)), keys, x, y);
}

CFIconButton::CFIconButton() : glyphColour_(MakeColorF(0x000000, 1.0f)) {}

CFIconButton::~CFIconButton() = default;

void CFIconButton::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  VCPanel::MsgDraw(renderTarget);
  if (glyph_ == 0) return;
  float w = 0, h = 0;
  GetSize(w, h);
  const wchar_t text[2] = {wchar_t(glyph_), 0};
  // The shared set is looked up at each draw: a rebuilt set frees the old.
  platform::gfx::TextFormat* format = glyphFormat_ ? glyphFormat_ : ThemeTextFormats::Get(12);
  D2dPainter(renderTarget).DrawText(text, 1, format, MakeRectF(0, 0, w, h), 0x09, glyphColour_, false);
}

}  // namespace autoorder
