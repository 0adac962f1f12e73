// Screen geometry that pop-ups are placed by: the virtual screen and the
// monitor under the cursor, in the toolkit's DIPs. The parts taking a
// monitor list and a point are what the tests drive.
#pragma once
#include <vector>

#include "platform/WinTypes.h"
#include "platform/window/Window.h"

namespace korvane::kit {

// The monitor holding `cursor` (DIPs), with or without its task bars (what
// lies outside the monitor's work area), each monitor scaled by 96 / its DPI
// when that exceeds 96. The cursor on no monitor gives the primary's full
// rectangle; no monitors give an empty one.
RECT CursorWorkRect(const std::vector<platform::window::MonitorInfo>& monitors, POINT cursor, bool excludeTaskbar);

// On the desktop's monitors and the toolkit's cursor.
void GetCursorWorkRect(RECT* out, bool excludeTaskbar);
void GetVirtualScreenRect(RECT* out);

// (left + (width - w) / 2, top + (height - h) / 2) of an area.
POINT CentreIn(const RECT& area, int w, int h);

}  // namespace korvane::kit
