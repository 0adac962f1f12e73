// The push buttons of QuantDesk's dialogs and panes: "SimSun" 13 (or the
// size given), a tab stop, the button colours for the normal and hot states
// with a frame of the same colour, and the focus frame drawn after them.
// UI thread only.
#pragma once
#include "korvane/VornCtrl.h"

namespace quantdesk {

void StyleDialogButton(VCPanel* button, const wchar_t* text, float fontSize = 13.0f);

}  // namespace quantdesk
