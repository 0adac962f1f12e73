// Today's date as text, and the rectangle of the monitor under the mouse
// pointer, for QuoteBoard's settings and pop-up windows. No state.
#pragma once
#include <ctime>
#include <vector>

#include "korvane/VornLib.h"
#include "platform/window/Window.h"

namespace quoteboard {

// The local date of `now` as "yyyy-mm-dd" into a buffer of at least 21
// characters.
void FormatToday(wchar_t* out, std::time_t now = std::time(nullptr));

// The rectangle of the monitor that holds the pointer, in 96-dpi units;
// returns its right edge. When no monitor holds it: 0, and the rectangle is
// that of the monitor placed at (0, 0), if any, else unchanged.
float GetCursorMonitorRect(D2D_RECT_F& rect);

// The walk itself: monitors in the desktop's order, in pixels; above 96 dpi
// each is scaled to 96-dpi units (integer arithmetic). The pointer is given
// in 96-dpi units already, so both sides of the comparison are one unit.
float MonitorRectAt(const std::vector<platform::window::MonitorInfo>& monitors, int dpi, POINT pointer,
                    D2D_RECT_F& rect);

}  // namespace quoteboard
