// The date, time and text helpers with the cases their callers rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "TimeText.h"

namespace korvane::quant {
namespace {

TEST(TimeText, DateAndTimeTexts) {
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case& c : {Case{"20240229", true}, Case{"20000229", true}, Case{"20230229", false},
                        Case{"19000229", false}, Case{"20241231", true}, Case{"20241301", false},
                        Case{"20240100", false}, Case{"2024012", false}, Case{"2024-1-5", false}})
    EXPECT_EQ(IsValidDateText(c.text), c.valid) << c.text;
  for (const Case& c : {Case{"235959", true}, Case{"000000", true}, Case{"240000", false}, Case{"236000", false},
                        Case{"12345", false}, Case{"1234567", false}})
    EXPECT_EQ(IsValidTimeText(c.text), c.valid) << c.text;
  EXPECT_FALSE(IsValidDateText(nullptr));
}

TEST(TimeText, ParseDateTime) {
  std::tm tm{};
  const char* text = "2024-01-05 09:30:00";
  const char* end = ParseDateTime(text, &tm);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end, text + std::strlen(text));
  EXPECT_EQ(tm.tm_year, 124);
  EXPECT_EQ(tm.tm_mon, 0);
  EXPECT_EQ(tm.tm_mday, 5);
  EXPECT_EQ(tm.tm_hour, 9);
  EXPECT_EQ(tm.tm_min, 30);
  EXPECT_EQ(tm.tm_sec, 0);
  std::tm other{};
  EXPECT_EQ(ParseDateTime("2024/01/05 09:30:00", &other), nullptr);
  const char* shortFields = "2024-3-5 9:5:7";
  EXPECT_EQ(ParseDateTime(shortFields, &other), shortFields + std::strlen(shortFields));
  EXPECT_EQ(other.tm_mon, 2);
  EXPECT_EQ(other.tm_sec, 7);
  EXPECT_EQ(ParseDateTime("2024-13-05 09:30:00", &other), nullptr);
  EXPECT_EQ(ParseDateTime("2024-01-05 24:00:00", &other), nullptr);
}

TEST(TimeText, TextToTmReadsPiecesUnchecked) {
  std::tm tm = TextToTm("2024-02-30 25:61:70");
  EXPECT_EQ(tm.tm_year, 124);
  EXPECT_EQ(tm.tm_mon, 1);
  EXPECT_EQ(tm.tm_mday, 30);
  EXPECT_EQ(tm.tm_hour, 25);
  EXPECT_EQ(tm.tm_sec, 70);
}

TEST(TimeText, DaysAndTradingDays) {
  EXPECT_EQ(DaysBetween(20240101, 20240301), 60);
  EXPECT_EQ(DaysBetween(20240301, 20240101), -60);
  EXPECT_EQ(DaysBetween(20240101, 20230229), 0);
  struct Case {
    std::uint64_t stamp;
    int step;
    std::uint64_t want;
  } cases[] = {
      {20240105093000500ull, 1, 20240108093000500ull},   // Friday -> Monday
      {20240108093000500ull, -1, 20240105093000500ull},  // Monday -> Friday
      {20240103000000000ull, 1, 20240104000000000ull},
      {20231229150000000ull, 1, 20240101150000000ull},   // over the weekend into the new year
      {20240106120000000ull, 0, 20240106120000000ull},   // a Saturday, step 0: unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(ShiftTradingDay(c.stamp, c.step), c.want) << c.stamp << " " << c.step;
}

TEST(TimeText, OptionLettersAndMultiples) {
  EXPECT_EQ(GetOptionType("ZCE|O|SR|2105C5200"), 0);
  EXPECT_EQ(GetStrikeText("ZCE|O|SR|2105C5200"), "5200");
  EXPECT_EQ(GetOptionType("DCE|O|M|2105-P-3000"), 1);
  EXPECT_EQ(GetStrikeText("DCE|O|M|2105-P-3000"), "-3000");
  EXPECT_EQ(GetOptionType("CFFEX|F|IF|2105"), -1);
  EXPECT_EQ(GetOptionType("NOBAR"), -1);
  EXPECT_EQ(GetStrikeText("NOBAR"), "");
  EXPECT_TRUE(IsMultipleOf(10.2, 0.2));
  EXPECT_TRUE(IsMultipleOf(3.0, 1.0));
  EXPECT_FALSE(IsMultipleOf(10.3, 0.2));
}

TEST(TimeText, BudgetedUtf8) {
  std::wstring chinese(300, L'中');
  std::string out = ToUtf8Limited(chinese, 500);
  EXPECT_EQ(out.size(), 498u);  // 166 characters
  EXPECT_EQ(ToUtf8Limited(L"中a", 2), "");
  EXPECT_EQ(ToUtf8Limited(L"\U0001F600", 4), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToUtf8Limited(L"\U0001F600", 3), "");
  // A surrogate pair held in wide units is one four-byte character.
  const wchar_t pair[] = {0xD83D, 0xDE00, 0};
  EXPECT_EQ(ToUtf8Limited(pair, 10), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToUtf8Limited(static_cast<const wchar_t*>(nullptr), 10), "");
  EXPECT_EQ(ToUtf8Limited(L"ab", 1), "a");
}

TEST(TimeText, FormatsAndSplits) {
  std::string long1 = FormatString("%s-%d", std::string(5000, 'x').c_str(), 7);
  EXPECT_EQ(long1.size(), 5002u);
  EXPECT_EQ(WFormat(L"%ls=%d", L"周期", 5), L"周期=5");
  char small[8];
  EXPECT_EQ(FormatInto(small, sizeof small, "%s", "0123456789"), 7u);
  EXPECT_STREQ(small, "0123456");
  char field[5];
  std::memset(field, 'z', sizeof field);
  CopyText(field, sizeof field, "abcdef");
  EXPECT_STREQ(field, "abcd");
  EXPECT_EQ(SplitText("a;b;;c;", ';'), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_TRUE(SplitText("", ';').empty());
  char now[21];
  NowText(now);
  EXPECT_EQ(std::strlen(now), 19u);
}

}  // namespace
}  // namespace korvane::quant
