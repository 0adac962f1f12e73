/*
 * Finds the display under the pointer, else the primary one, and returns its scale.
 */
#include "CursorMonitor.h"

#include <vector>

namespace quantdesk {

float GetCursorMonitorScaleQ(RECT* out) {
  const std::vector<platform::window::MonitorInfo> monitors = platform::window::GetMonitors();
  if (out) *out = RECT{};
  if (monitors.empty()) return 1.0f;
  POINT at{};
  int index = platform::window::GetCursorPos(at) ? platform::window::MonitorFromPoint(at) : -1;
  if (index < 0 || index >= int(monitors.size())) {
    // Stays 0 when no display is marked primary.
    index = 0;  // primary first
    for (std::size_t i = 0; i < monitors.size(); ++i)
      if (monitors[i].primary) {
        index = int(i);
        break;
      }
  }
  const auto& m = monitors[std::size_t(index)];
  if (out) *out = m.monitor;
  // A dpiX of 144 gives 1.5; an unset one counts as unscaled.
  return m.dpiX > 0 ? m.dpiX / 96.0f : 1.0f;
}

}  // namespace quantdesk
