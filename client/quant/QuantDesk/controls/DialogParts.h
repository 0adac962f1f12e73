// Small parts QuantDesk's dialogs and panes share: the push buttons'
// style ("SimSun" 13 or the size given, a tab stop, the button colours for
// the normal and hot states with a frame of the same colour, the focus
// frame drawn after them) and the start of a page's drawing. UI thread only.
#pragma once
#include "Painter.h"
#include "korvane/VornCtrl.h"

namespace quantdesk {

// Labels cut without an ellipsis on one line, and the control filled with
// its background.
void BeginPageDraw(korvane::kit::TPainter& painter, VLCtrl* ctrl, const D3DCOLORVALUE& back);

void StyleDialogButton(VCPanel* button, const wchar_t* text, float fontSize = 13.0f);

}  // namespace quantdesk
