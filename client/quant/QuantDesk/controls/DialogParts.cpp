/*
 * Resets a painter for a page and gives a push button its text, font, tab stop and colours for its
 * states.
 */
#include "DialogParts.h"

#include "DialogCtrls.h"
#include "QuantPalette.h"

namespace quantdesk {

void BeginPageDraw(korvane::kit::TPainter& painter, VLCtrl* ctrl, const D3DCOLORVALUE& back) {
  painter.untrimmed = false;
  painter.wrapped = false;
  float w = 0, h = 0;
  ctrl->GetSize(w, h);
  painter.FillRect({0, 0, w, h}, back);
}

void StyleDialogButton(VCPanel* button, const wchar_t* text, float fontSize) {
  if (!button) return;
  button->SetText(text);
  button->SetFont(L"SimSun", fontSize, DWRITE_FONT_WEIGHT_NORMAL);
  button->SetTabStop(1);
  const D3DCOLORVALUE back = QuantColour(kRoleButtonBack), hover = QuantColour(kRoleButtonHover);
  // A disabled button takes the normal colours, so its ground and frame do not tell it from an
  // enabled one.
  for (VC_CTRL_STATUS s : {VC_STATUS_NORMAL, VC_STATUS_DISABLE}) {
    button->SetBackColor(back, s);
    button->SetFrameColor(back, s);
  }
  for (VC_CTRL_STATUS s : {VC_STATUS_HOVER, VC_STATUS_DOWN}) {
    button->SetBackColor(hover, s);
    button->SetFrameColor(hover, s);
  }
  button->SetTextColor(QuantColour(kRoleButtonText), VC_STATUS_ALL);
  // Runs again whenever a caller restyles the same button, as a pane does when its colours are
  // applied anew.
  InstallFocusFrame(button);
}

}  // namespace quantdesk
