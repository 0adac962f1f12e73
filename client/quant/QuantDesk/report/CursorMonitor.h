// The display under the mouse pointer: where QuantDesk's report windows
// open.
#pragma once
#include "platform/window/Window.h"

namespace quantdesk {

// The display's rectangle (screen pixels) and its scale factor (dpiX / 96).
// A pointer on no display gives the primary display; without any display
// (before the window system started) an empty rectangle and 1.
float GetCursorMonitorScaleQ(RECT* out);

}  // namespace quantdesk
