/*
 * Formats a date and looks up the monitor under the pointer, keeping nothing between calls.
 * GetCursorMonitorRect gathers the pointer, the scale and the monitor list, and MonitorRectAt does
 * the search on its arguments alone.
 */
#include "DateAndScreen.h"

#include <cmath>
#include <cwchar>

namespace quoteboard {

void FormatToday(wchar_t* out, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  std::swprintf(out, 21, L"%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

float MonitorRectAt(const std::vector<platform::window::MonitorInfo>& monitors, int dpi, POINT pointer,
                    D2D_RECT_F& rect) {
  for (const platform::window::MonitorInfo& m : monitors) {
    long long x = m.monitor.left, y = m.monitor.top;
    long long w = m.monitor.right - m.monitor.left, h = m.monitor.bottom - m.monitor.top;
    // At 144 dpi a monitor from pixel 1920 to 3840 becomes left 1280, width 1280.
    if (dpi > 96) {
      x = x * 96 / dpi;
      y = y * 96 / dpi;
      w = w * 96 / dpi;
      h = h * 96 / dpi;
    }
    const D2D_RECT_F r{float(x), float(y), float(x + w), float(y + h)};
    // Kept as the fallback while the walk goes on; a later match overwrites it.
    if (x == 0 && y == 0) rect = r;
    // Right and bottom edges are excluded, so a pointer on a shared edge belongs to one monitor.
    if (x <= pointer.x && pointer.x < x + w && y <= pointer.y && pointer.y < y + h) {
      rect = r;
      return r.right;
    }
  }
  return 0;
}

float GetCursorMonitorRect(D2D_RECT_F& rect) {
  POINT pointer{};
  ComGetCursorPos(&pointer);  // in the toolkit's 96-dpi units
  const int dpi = static_cast<int>(std::lround(ComGetDPIMulti(1) * 96));
  return MonitorRectAt(platform::window::GetMonitors(), dpi, pointer, rect);
}

}  // namespace quoteboard
