/*
 * Converts monitor and virtual-screen geometry from pixels to DIPs and picks the rectangle that
 * holds the cursor. GetCursorWorkRect feeds the live monitor list and cursor to CursorWorkRect,
 * which keeps no state and works on its arguments alone.
 */
#include "ScreenRects.h"

#include "korvane/VornLib.h"

namespace korvane::kit {
namespace {

// At 144 DPI 1920 becomes 1280. The product is formed in 64 bits so that it cannot overflow, and a
// DPI of 96 or less, zero included, returns the value unchanged without dividing.
std::int32_t Scaled(std::int32_t v, float dpi) {
  const int logPixels = static_cast<int>(dpi);
  return logPixels > 96 ? static_cast<std::int32_t>(static_cast<long long>(v) * 96 / logPixels) : v;
}

RECT ScaledRect(const RECT& r, float dpi) {
  const std::int32_t left = Scaled(r.left, dpi), top = Scaled(r.top, dpi);
  return {left, top, left + Scaled(r.right - r.left, dpi), top + Scaled(r.bottom - r.top, dpi)};
}

// Right and bottom edges are outside, so a point on the border of two adjoining monitors belongs
// to one of them.
bool Holds(const RECT& r, POINT p) { return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom; }

}  // namespace

RECT CursorWorkRect(const std::vector<platform::window::MonitorInfo>& monitors, POINT cursor, bool excludeTaskbar) {
  RECT result{0, 0, 0, 0};
  for (const platform::window::MonitorInfo& m : monitors) {
    const RECT full = ScaledRect(m.monitor, m.dpiX);
    // The monitor at the origin is the primary one, kept as the fallback.
    if (full.left == 0 && full.top == 0) result = full;
    // The work area is the monitor less its task bars, whichever edges they
    // lie on; a work area outside the monitor is not believed.
    RECT area = full;
    if (excludeTaskbar) {
      const RECT work = ScaledRect(m.work, m.dpiX);
      if (work.left >= full.left && work.top >= full.top && work.right <= full.right && work.bottom <= full.bottom &&
          work.right > work.left && work.bottom > work.top)
        area = work;
    }
    if (Holds(area, cursor)) return area;
  }
  return result;
}

void GetCursorWorkRect(RECT* out, bool excludeTaskbar) {
  if (out == nullptr) return;
  POINT cursor{};
  ComGetCursorPos(&cursor);
  *out = CursorWorkRect(platform::window::GetMonitors(), cursor, excludeTaskbar);
}

void GetVirtualScreenRect(RECT* out) {
  if (out == nullptr) return;
  const double fx = ComGetDPIMulti(1), fy = ComGetDPIMulti(0);
  const auto left = static_cast<std::int32_t>(platform::window::GetSystemMetrics(SM_XVIRTUALSCREEN) / fx);
  const auto top = static_cast<std::int32_t>(platform::window::GetSystemMetrics(SM_YVIRTUALSCREEN) / fy);
  out->left = left;
  out->top = top;
  // Width is scaled apart from the origin: left -1920 and width 3840 at a factor of 1.5 give -1280
  // and 1280.
  out->right = static_cast<std::int32_t>(left + platform::window::GetSystemMetrics(SM_CXVIRTUALSCREEN) / fx);
  out->bottom = static_cast<std::int32_t>(top + platform::window::GetSystemMetrics(SM_CYVIRTUALSCREEN) / fy);
}

POINT CentreIn(const RECT& area, int w, int h) {
  return {area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
}

}  // namespace korvane::kit
