// Weekday arithmetic on yyyymmdd dates.
#include <gtest/gtest.h>

#include "CalendarDays.h"

using namespace clientlink;

namespace {

TEST(CalendarDays, AddWeekdaysSkipsWeekends) {
  struct Case {
    std::uint32_t date;
    std::int64_t k;
    std::uint32_t expected;
  } cases[] = {
      {20260109, 1, 20260112},   // Friday -> Monday
      {20260112, -1, 20260109},  // Monday -> Friday
      {20260110, 0, 20260110},   // zero keeps a Saturday
      {20260110, 1, 20260112},   // Saturday -> Monday
      {20260111, -1, 20260109},  // Sunday -> Friday
      {20251231, 2, 20260102},   // across the year
      {20260105, 10, 20260119},  // two weeks
      {20260105, 261, 20270105},
      {20240228, 1, 20240229},   // leap day
  };
  for (const Case& c : cases) EXPECT_EQ(AddWeekdays(c.date, c.k), c.expected) << c.date << " " << c.k;
  EXPECT_EQ(AddWeekdays(20260230, 1), std::nullopt);
  EXPECT_EQ(AddWeekdays(99991231, 5), std::nullopt);
}

TEST(CalendarDays, WeekdayIndexInYear) {
  struct Case {
    std::uint32_t date;
    int index;
  } cases[] = {
      {20260101, 0},    // Thursday, first weekday
      {20260102, 1},    {20260103, 1}, {20260104, 1},  // weekend counts as Friday
      {20260105, 2},    {20251231, 260},
      {20220101, -1},   // Saturday before the year's first weekday
      {20220103, 0},    {20261331, -1}, {0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(WeekdayIndexInYear(c.date), c.index) << c.date;
  EXPECT_EQ(WeekdaysInYear(2025), 261);
  EXPECT_EQ(WeekdaysInYear(2022), 260);
  EXPECT_EQ(WeekdaysInYear(2024), 262);
}

TEST(CalendarDays, WeekdayOrdinalCountsTradingDays) {
  EXPECT_EQ(*WeekdayOrdinal(20260105) - *WeekdayOrdinal(20251230), 4);
  EXPECT_EQ(*WeekdayOrdinal(20260110) - *WeekdayOrdinal(20260109), 0);
  EXPECT_EQ(*WeekdayOrdinal(20260112) - *WeekdayOrdinal(20260109), 1);
  EXPECT_EQ(*WeekdayOrdinal(19690101) - *WeekdayOrdinal(19681231), 1);
}

TEST(CalendarDays, NextWeekdayAndWeekNumber) {
  EXPECT_EQ(NextWeekday(20260109, 1), 20260112u);
  EXPECT_EQ(NextWeekday(20260112, -1), 20260109u);
  EXPECT_EQ(NextWeekday(20260106, 1), 20260107u);
  EXPECT_EQ(WeekNumber(20260119) - WeekNumber(20260105), 2);
  EXPECT_EQ(WeekNumber(20260111) - WeekNumber(20260105), 0);
  EXPECT_EQ(WeekNumber(20261301), -1);
}

}  // namespace
