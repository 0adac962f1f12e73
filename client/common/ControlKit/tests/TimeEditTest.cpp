// The date-and-time input on a real form: digits typed into a focused field
// and wheel steps over it, with the day kept within its month; the layout
// of the six fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DateTime.h"
#include "KitFormTest.h"
#include "platform/window/Window.h"

namespace {

using korvane::kit::CFTimeEditCtrl;
using korvane::kit::TimeField;

// Puts a date-and-time input on the base fixture's form and drives it by typed digits, wheel
// notches and set values.
class TimeEditTest : public KitFormTest {
 protected:
  void SetUp() override {
    // The base must set up first, because the form used below comes from it.
    KitFormTest::SetUp();
    time = new CFTimeEditCtrl();
    time->ShowDate = true;
    time->ShowTime = true;
    time->SetPos(10, 10);
    form->AddInline(time);
    // The year takes two units and the other five fields one each, which makes the 7 u; with 7
    // gaps the width is 301.
    time->SetSize(7 * 40 + 7 * 3, 24);  // u = 40, g = 3
    vorntest::RunUntilIdle();
  }
  // The form point in the middle of a field.
  void Centre(TimeField f, int& x, int& y) {
    // Wheel messages need form coordinates, so this takes the field's position on the form, where
    // the layout test reads GetPos instead.
    float fx = 0, fy = 0, w = 0, h = 0;
    time->Field(f)->GetFormPos(fx, fy);
    time->Field(f)->GetSize(w, h);
    x = int(fx + w / 2), y = int(fy + h / 2);
  }
  void Type(TimeField f, const std::wstring& digits) {
    time->Field(f)->SetFocus();
    vorntest::RunUntilIdle();
    // Characters go in one at a time with an idle run after each, so that shown records the text
    // after every digit. The list grows across calls; clear it to start afresh.
    for (wchar_t c : digits) {
      vorntest::TypeText(form, std::wstring(1, c));
      vorntest::RunUntilIdle();
      shown.push_back(EditText(time->Field(f)));
    }
  }
  void Wheel(TimeField f, int notches) {
    int x, y;
    Centre(f, x, y);
    WheelOn(form, x, y, notches);
  }
  void Set(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0: 2024 and March become 124 and 2.
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
    time->SetDateTime(t);
  }
  std::wstring Text(TimeField f) { return EditText(time->Field(f)); }

  CFTimeEditCtrl* time = nullptr;
  std::vector<std::wstring> shown;
};

TEST_F(TimeEditTest, TypingDigitByDigit) {
  Set(2000, 1, 1);
  time->Field(TimeField::Year)->SetText(L"0000");
  Type(TimeField::Year, L"20245");
  // Digits push in from the right over leading zeros. Once four are in, the fifth starts the year
  // anew: 0005, not 0245.
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"0002", L"0020", L"0202", L"2024", L"0005"}));

  struct Case {
    const wchar_t* before;
    const wchar_t* digit;
    const wchar_t* after;
  } months[] = {{L"12", L"3", L"03"}, {L"01", L"0", L"10"}, {L"00", L"0", L"01"}};
  // A digit that makes no valid month with the last one stands alone: 12 and 3 would give 23, so
  // 03. 01 and 0 give 10, and 00, which is no month, becomes 01.
  for (const Case& c : months) {
    time->Field(TimeField::Month)->SetText(c.before);
    shown.clear();
    Type(TimeField::Month, c.digit);
    EXPECT_EQ(Text(TimeField::Month), c.after) << c.before << "+" << c.digit;
  }
  // Letters are dropped; the field stays all selected.
  Type(TimeField::Hour, L"x");
  Set(2024, 1, 1, 7);
  Type(TimeField::Hour, L"9");
  EXPECT_EQ(Text(TimeField::Hour), L"09") << "79 is no hour";
}

TEST_F(TimeEditTest, StepsWrapAndKeepTheDayInItsMonth) {
  Set(2024, 3, 31, 23, 0, 0);
  Wheel(TimeField::Month, 1);
  EXPECT_EQ(Text(TimeField::Month), L"04");
  // March 31 has no counterpart in April, so the day is cut to 30 and does not run over into May.
  EXPECT_EQ(Text(TimeField::Day), L"30");

  Set(2024, 2, 29);
  // Changing the year can shorten the month too: 2023 is no leap year, so February 29 becomes 28.
  Wheel(TimeField::Year, -1);
  EXPECT_EQ(Text(TimeField::Year), L"2023");
  EXPECT_EQ(Text(TimeField::Day), L"28");

  Set(2024, 2, 29, 23, 0, 0);
  Wheel(TimeField::Hour, 1);
  EXPECT_EQ(Text(TimeField::Hour), L"00");
  Wheel(TimeField::Minute, -1);
  EXPECT_EQ(Text(TimeField::Minute), L"59");
  // From February, the first step reaches January and the second wraps to December.
  Wheel(TimeField::Month, -1);
  Wheel(TimeField::Month, -1);
  EXPECT_EQ(Text(TimeField::Month), L"12") << "below January wraps";
  // The arrow keys step as the wheel does.
  time->Field(TimeField::Second)->SetFocus();
  // Keys reach the field with the focus, while the wheel acts on the field under the cursor, so
  // the focus has to settle before the key is sent.
  vorntest::RunUntilIdle();
  vorntest::KeyDown(form, VK_DOWN);
  vorntest::RunUntilIdle();
  vorntest::KeyUp(form, VK_DOWN);
  vorntest::RunUntilIdle();
  EXPECT_EQ(Text(TimeField::Second), L"59");
  // The value packs the fields as decimal pairs: 00:59:59 is 0 * 10000 + 59 * 100 + 59.
  EXPECT_EQ(time->GetTimeValue(), 5959);
}

TEST_F(TimeEditTest, LayoutOfTheSixFields) {
  float x = 0, y = 0, w = 0, h = 0;
  time->Field(TimeField::Second)->GetPos(x, y);
  time->Field(TimeField::Second)->GetSize(w, h);
  // That is 280 + 18 = 298 of the 301 set, which leaves one gap free at the right.
  EXPECT_EQ(x + w, 7 * 40 + 6 * 3) << "the second field ends at 7u + 6g";
  time->Field(TimeField::Year)->GetSize(w, h);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 22);

  time->ShowTime = false;
  time->SetSize(4 * 50 + 4 * 3, 24);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(time->Field(TimeField::Hour)->IsShow());
  time->Field(TimeField::Day)->GetPos(x, y);
  // A gap stands before each field: 3 + 100 for the year, 3 + 50 for the month and 3 more put the
  // day at 159.
  EXPECT_EQ(x, 3 * 50 + 3 * 3);
}

TEST(TimeFieldTest, MonthDaysAndLeapYears) {
  using korvane::kit::MonthDays;
  // The century rule needs both cases below: 1900 divides by 100 but not by 400, while 2000
  // divides by 400.
  EXPECT_EQ(MonthDays(2024, 2), 29);
  EXPECT_EQ(MonthDays(1900, 2), 28);
  EXPECT_EQ(MonthDays(2000, 2), 29);
  EXPECT_EQ(MonthDays(2023, 11), 30);
  EXPECT_EQ(MonthDays(2023, 12), 31);
}

}  // namespace
