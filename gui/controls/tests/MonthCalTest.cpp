// The month calendar on a form: days outside the selectable range cannot
// be picked, the arrows change the month, a pick calls back once; drawn
// with the picked day marked.
#include "ControlFormTest.h"
#include "korvane/vorn/VCMonthCal.h"
#include "platform/gfx/Gfx.h"

namespace {

class MonthCalTest : public ControlFormTest {
 protected:
  MonthCalTest() : ControlFormTest(260, 220) {}
  void ClickDay(VCMonthCal* cal, int32_t date) {
    D2D_RECT_F r;
    ASSERT_TRUE(cal->DayRect(date, r)) << date;
    Click(int(10 + (r.left + r.right) / 2), int(10 + (r.top + r.bottom) / 2));
  }
  void Click(int x, int y) {
    vorntest::MouseMove(form, x, y);
    vorntest::MouseDown(form, x, y);
    vorntest::MouseUp(form, x, y);
    vorntest::RunUntilIdle();
  }
};

TEST_F(MonthCalTest, OnlyDaysInTheRangeArePicked) {
  auto* cal = Add<VCMonthCal>(10, 10, 200, 170);
  cal->SetToday(20240315);
  cal->SetRange(20240315, 0);  // today the earliest, no latest
  std::vector<int32_t> picked;
  cal->SetOnDatePicked(&picked, [](void* owner, VCMonthCal*, int32_t date) {
    static_cast<std::vector<int32_t>*>(owner)->push_back(date);
  });
  EXPECT_EQ(cal->ShownMonth(), 3);
  ClickDay(cal, 20240314);
  EXPECT_TRUE(picked.empty()) << "yesterday";
  ClickDay(cal, 20240315);
  const D2D_RECT_F next = cal->NextRect();
  Click(int(10 + (next.left + next.right) / 2), int(10 + (next.top + next.bottom) / 2));
  EXPECT_EQ(cal->ShownMonth(), 4);
  ClickDay(cal, 20240420);
  EXPECT_EQ(picked, (std::vector<int32_t>{20240315, 20240420}));
  EXPECT_EQ(cal->GetSelected(), 20240420);

  const D2D_RECT_F prev = cal->PrevRect();
  for (int i = 0; i < 4; ++i) Click(int(10 + (prev.left + prev.right) / 2), int(10 + (prev.top + prev.bottom) / 2));
  EXPECT_EQ(cal->ShownYear(), 2023);
  EXPECT_EQ(cal->ShownMonth(), 12) << "back over the year's start";
}

TEST_F(MonthCalTest, TheGridStartsOnSundayAndMarksThePick) {
  auto* cal = Add<VCMonthCal>(10, 10, 210, 168);
  cal->SetToday(20240301);  // a Friday
  D2D_RECT_F first, sunday;
  ASSERT_TRUE(cal->DayRect(20240301, first));
  ASSERT_TRUE(cal->DayRect(20240225, sunday));
  EXPECT_EQ(sunday.left, 0);
  EXPECT_NEAR(first.left, 5 * 30, 0.01);
  EXPECT_EQ(first.top, sunday.top);
  cal->SetSelected(20240312);
  cal->Redraw();
  vorntest::RunUntilIdle();
  D2D_RECT_F r;
  ASSERT_TRUE(cal->DayRect(20240312, r));
  // The picked day's cell is filled with the accent colour near its corner.
  const uint32_t p = vorntest::Pixel(form, int(10 + r.left + 3), int(10 + r.top + 3));
  EXPECT_TRUE(vorntest::ColorNear(p, {0.5294f, 0.4039f, 0.6471f, 1}, 3)) << vorntest::Describe(p);
  if (HasFailure()) vorntest::BackBuffer(form)->SavePng(vorntest::InstallDir() + "/../monthcal.png");
}

}  // namespace
