// The monitor rectangle under the cursor on scripted monitor lists: task
// bars on any edge, monitors of a higher DPI, a cursor off every monitor.
#include <gtest/gtest.h>

#include <vector>

#include "ScreenRects.h"

namespace {

using platform::window::MonitorInfo;

MonitorInfo Monitor(RECT full, RECT work, bool primary, float dpi = 96) {
  MonitorInfo m;
  m.monitor = full;
  m.work = work;
  m.primary = primary;
  m.dpiX = m.dpiY = dpi;
  return m;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ScreenRectsTest, WorkRectOfTheMonitorUnderTheCursor) {
  // The primary with a task bar at the bottom; a second monitor to its right
  // with a task bar of 60 at its left; a third above at 144 DPI.
  const std::vector<MonitorInfo> monitors = {
      Monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true),
      Monitor({1920, 0, 3200, 1024}, {1980, 0, 3200, 1024}, false),
      Monitor({0, -1440, 2880, 0}, {0, -1440, 2880, -60}, false, 144),
  };
  struct Case {
    const char* what;
    POINT cursor;
    bool excludeTaskbar;
    RECT expected;
  } cases[] = {
      {"second monitor, task bar cut from its left", {2500, 500}, true, {1980, 0, 3200, 1024}},
      {"second monitor whole", {2500, 500}, false, {1920, 0, 3200, 1024}},
      {"primary less its bottom bar", {100, 100}, true, {0, 0, 1920, 1040}},
      {"off every monitor: the primary's full rectangle", {-5000, 9000}, true, {0, 0, 1920, 1080}},
      {"off every monitor, bar kept", {-5000, 9000}, false, {0, 0, 1920, 1080}},
      {"a 144-DPI monitor in DIPs", {100, -500}, false, {0, -960, 1920, 0}},
      {"a 144-DPI monitor less its bar", {100, -500}, true, {0, -960, 1920, -40}},
  };
  for (const Case& c : cases) {
    const RECT got = korvane::kit::CursorWorkRect(monitors, c.cursor, c.excludeTaskbar);
    EXPECT_TRUE(Same(got, c.expected)) << c.what << ": " << got.left << "," << got.top << "," << got.right << ","
                                       << got.bottom;
  }
  const RECT none = korvane::kit::CursorWorkRect({}, {1, 1}, true);
  EXPECT_TRUE(Same(none, RECT{0, 0, 0, 0}));
}

TEST(ScreenRectsTest, CentringInAnArea) {
  const POINT p = korvane::kit::CentreIn(RECT{1980, 0, 3200, 1024}, 420, 224);
  EXPECT_EQ(p.x, 1980 + (1220 - 420) / 2);
  EXPECT_EQ(p.y, 400);
}

}  // namespace
