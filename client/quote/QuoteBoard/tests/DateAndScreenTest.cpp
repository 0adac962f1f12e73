// Today's date text, and the monitor under the pointer: a table over laid
// out monitors, and the real path through the desktop's pointer and a
// monitor layout of two monitors.
#include <ctime>

#include "BoardFixture.h"
#include "DateAndScreen.h"
#include "platform/window/Window.h"

namespace boardtest {
namespace {

namespace window = platform::window;

// The work area equals the whole monitor, so these tests cannot tell which of the two the code
// under test reads.
window::MonitorInfo Monitor(int left, int top, int right, int bottom) {
  window::MonitorInfo m;
  m.monitor = m.work = {left, top, right, bottom};
  return m;
}

TEST(DateAndScreen, TodayIsWrittenWithLeadingZeros) {
  struct Case {
    int year, month, day;
    const wchar_t* text;
  };
  const Case cases[] = {{2024, 3, 5, L"2024-03-05"}, {2026, 12, 31, L"2026-12-31"}, {987, 1, 1, L"0987-01-01"}};
  for (const Case& c : cases) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0: the year 987 is stored as -913, and March
    // as 2.
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = 23;  // late in the local day: the local date counts, not UTC's
    local.tm_min = 30;
    // Lets mktime find out whether daylight saving applies, so 23:30 keeps its meaning in the
    // local zone.
    local.tm_isdst = -1;
    wchar_t out[21];
    // With no zero left in the buffer, the text compares equal only if FormatToday writes its own
    // terminator.
    std::fill(std::begin(out), std::end(out), L'#');
    quoteboard::FormatToday(out, std::mktime(&local));
    EXPECT_EQ(std::wstring(out), c.text);
  }
}

// A hit returns the monitor's right edge. A miss returns 0 but still fills in the monitor at 0, 0
// if there is one. Left of the primary the right edge is itself 0, so 0 alone does not prove a
// miss. At 144 dpi, 4480 x 96 / 144 = 2986.67 is cut to 2986, and the pointer's 1300 lies past the
// scaled edge 1280, so it hits the second monitor.
TEST(DateAndScreen, TheMonitorHoldingThePointerGivesItsRectangle) {
  const std::vector<window::MonitorInfo> two = {Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 4480, 1440)};
  const std::vector<window::MonitorInfo> leftOfPrimary = {Monitor(0, 0, 1920, 1080), Monitor(-1280, 0, 0, 1024)};
  const std::vector<window::MonitorInfo> noneAtOrigin = {Monitor(100, 100, 900, 700)};
  struct Case {
    const char* what;
    const std::vector<window::MonitorInfo>* monitors;
    int dpi;
    POINT pointer;
    float result;
    D2D_RECT_F rect;
  };
  const D2D_RECT_F untouched{-1, -1, -1, -1};
  const Case cases[] = {
      {"on the second monitor", &two, 96, {2000, 1200}, 4480, {1920, 0, 4480, 1440}},
      {"the left edge belongs to the monitor", &two, 96, {1920, 0}, 4480, {1920, 0, 4480, 1440}},
      {"the right edge does not", &two, 96, {1919, 1079}, 1920, {0, 0, 1920, 1080}},
      {"below every monitor: the one at 0, 0", &two, 96, {1000, 1300}, 0, {0, 0, 1920, 1080}},
      {"left of the primary", &leftOfPrimary, 96, {-5, 10}, 0, {-1280, 0, 0, 1024}},
      {"above 96 dpi in 96-dpi units", &two, 144, {1300, 100}, 2986, {1280, 0, 2986, 960}},
      {"nothing at 0, 0 and no hit", &noneAtOrigin, 96, {5, 5}, 0, untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled with -1 so that the last case can show the rectangle was not written.
    D2D_RECT_F rect = untouched;
    EXPECT_FLOAT_EQ(quoteboard::MonitorRectAt(*c.monitors, c.dpi, c.pointer, rect), c.result);
    EXPECT_FLOAT_EQ(rect.left, c.rect.left);
    EXPECT_FLOAT_EQ(rect.top, c.rect.top);
    EXPECT_FLOAT_EQ(rect.right, c.rect.right);
    EXPECT_FLOAT_EQ(rect.bottom, c.rect.bottom);
  }
}

class CursorMonitorTest : public BoardTest {
 protected:
  // The layout is set through a free function and outlives the fixture, so it is reset here for
  // the tests that follow.
  void TearDown() override {
    window::SetMonitorLayout({});
    BoardTest::TearDown();
  }
};

TEST_F(CursorMonitorTest, ThePointerOnTheSecondOfTwoMonitorsGivesThatMonitor) {
  // The expected edges are unscaled pixels; at another scale 4480 would come back as a different
  // number.
  if (ComGetDPIMulti(1) != 1.0) GTEST_SKIP() << "the desktop is not at 96 dpi";
  window::SetMonitorLayout({Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 4480, 1440)});
  ASSERT_TRUE(window::SetCursorPos(3000, 1300));
  D2D_RECT_F rect{};
  EXPECT_FLOAT_EQ(quoteboard::GetCursorMonitorRect(rect), 4480);
  EXPECT_FLOAT_EQ(rect.left, 1920);
  EXPECT_FLOAT_EQ(rect.bottom, 1440);
  ASSERT_TRUE(window::SetCursorPos(100, 1300));  // under the first, on none
  EXPECT_FLOAT_EQ(quoteboard::GetCursorMonitorRect(rect), 0);
  EXPECT_FLOAT_EQ(rect.right, 1920);
}

}  // namespace
}  // namespace boardtest
