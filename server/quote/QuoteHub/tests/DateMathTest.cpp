#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "DateMath.h"

namespace quotehub {
namespace {

TEST(DateMath, PreviousAndNextTradingDays) {
  struct Case {
    std::uint32_t date, previous, next, nextWeekday;
  };
  const Case cases[] = {
      {20240301, 20240229, 20240302, 20240304},  // leap February; Friday to the weekend
      {20230301, 20230228, 20230302, 20230302},
      {20000301, 20000229, 20000302, 20000302},  // divisible by 400
      {21000301, 21000226, 21000302, 21000302},  // 1 March 2100 is a Monday; 28 Feb a Sunday
      {20240101, 20231229, 20240102, 20240102},  // Monday: the Friday of the year before
      {20240415, 20240412, 20240416, 20240416},  // Monday
      {20241231, 20241230, 20250101, 20250101},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrevTradingDay(c.date), c.previous) << c.date;
    EXPECT_EQ(NextDay(c.date, false), c.next) << c.date;
    EXPECT_EQ(NextDay(c.date, true), c.nextWeekday) << c.date;
  }
  EXPECT_TRUE(IsWeekend(2024, 3, 2));
  EXPECT_TRUE(IsWeekend(2024, 3, 3));
  EXPECT_FALSE(IsWeekend(2024, 3, 4));
  EXPECT_EQ(PrevTradingDay(20241399), 20241399u);  // no date: left as it is
}

TEST(DateMath, SessionBucketsMoveToTheTradingDayOfTheirFlag) {
  std::uint8_t bucket[12] = {};
  const std::uint32_t night = 210000000;  // 21:00:00.000
  std::memcpy(bucket + 2, &night, 4);
  struct Case {
    std::uint8_t flag;
    std::uint32_t date;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {'0', 20240415, 20240412ull * kDateScale + night},  // Monday: the Friday before
      {'1', 20240415, 20240415ull * kDateScale + night},
      {'2', 20240412, 20240415ull * kDateScale + night},  // Friday: the Monday after
  };
  for (const Case& c : cases) {
    bucket[11] = c.flag;
    EXPECT_EQ(SessionDateTime(c.date, bucket), c.expected) << c.flag;
  }
  EXPECT_EQ(SessionDateTime(20240415, nullptr), 20240415ull * kDateScale);
}

}  // namespace
}  // namespace quotehub
