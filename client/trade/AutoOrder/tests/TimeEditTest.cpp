// The time edit on a shown form, typed and stepped through the window
// layer: digits shifting in from the right with the out-of-range
// replacements, the day kept within its month (leap years of 2000, 1900,
// 2024), wrapping steps by wheel and arrow keys, Delete and Backspace
// refused, the HHMMSS and broken-down values of each layout, the three
// layouts with their separators, and the panel's kill-focus event for
// every field that loses the focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "CFTimeEditCtrl.h"
#include "ControlsForm.h"

namespace autoorder_time_edit_test {

using autoorder::CFTimeEditCtrl;
using autoorder::MakeColorF;
using autoorder_controls_test::ControlsForm;
using F = CFTimeEditCtrl::Field;

constexpr unsigned kVkBack = 0x08, kVkDelete = 0x2E, kVkUp = 0x26, kVkDown = 0x28;

std::wstring TextOf(const VCEdit* edit) {
  // The buffer starts zeroed, so a field that holds nothing reads as an empty string.
  wchar_t buf[64] = {};
  edit->GetText(buf, 64);
  return buf;
}

// Counts the notifications of a whole panel. It is registered once on the panel and not on the
// fields, so it cannot tell which field lost the focus.
class FocusCounter : public VCCallback {
 public:
  int kills = 0;
  void OnKill(void*) { ++kills; }
};

// Keys and text are sent to the form, which passes them to the field that has the focus, so Focus
// has to come before Key or Type. Each helper that causes events runs the queue until idle, so a
// check that follows sees the finished state.
class AutoOrderTimeEdit : public ControlsForm {
 protected:
  CFTimeEditCtrl* AddTimeEdit(bool date, bool time, std::int8_t seconds, float w = 420) {
    auto* edit = new CFTimeEditCtrl(date, time, seconds);
    // The pixel checks below count from this corner: a field at x 3 in the panel is at x 43 on the
    // form.
    edit->SetPos(40, 40);
    edit->SetSize(w, 24);
    form->AddInline(edit);
    vorntest::RunUntilIdle();
    return edit;
  }
  // Writes the texts as given and corrects nothing, so a case can start from a date that does not
  // exist, such as 29 February 1999, and see what the next key makes of it.
  void Set(CFTimeEditCtrl* edit, const wchar_t* y, const wchar_t* m, const wchar_t* d) {
    edit->GetField(F::kYear)->SetText(y);
    edit->GetField(F::kMonth)->SetText(m);
    edit->GetField(F::kDay)->SetText(d);
  }
  void Focus(CFTimeEditCtrl* edit, F f) {
    edit->GetField(f)->SetFocus();
    vorntest::RunUntilIdle();
  }
  void Key(unsigned vkey) {
    vorntest::KeyDown(form, vkey);
    vorntest::KeyUp(form, vkey);
    vorntest::RunUntilIdle();
  }
  void Type(const wchar_t* text) {
    vorntest::TypeText(form, text);
    vorntest::RunUntilIdle();
  }
};

TEST_F(AutoOrderTimeEdit, TypedDigitsShiftInAndOutOfRangePairsRestartFromTheDigit) {
  // The results fit one rule: ten times the old value plus the digit, kept if it is in range, else
  // started again from the digit. Month 01 and 2 give 12; month 12 and 5 would give 125 and become
  // 05. Year 2024 and 2 would give 20242 and become 0002, after which 0, 2 and 6 fill it up to
  // 2026. A lone 0 becomes 01 in a month or day, which have no zero, but stays 00 in the seconds.
  const struct {
    const char* what;
    F field;
    const wchar_t* start;
    const wchar_t* typed;
    std::vector<std::wstring> shown;  // after each digit
  } cases[] = {
      {"month 12 + 5", F::kMonth, L"12", L"5", {L"05"}},
      {"month 10 + 0", F::kMonth, L"10", L"0", {L"01"}},
      {"month 01 + 2", F::kMonth, L"01", L"2", {L"12"}},
      {"year 2024 + 2026", F::kYear, L"2024", L"2026", {L"0002", L"0020", L"0202", L"2026"}},
      {"year 0005 + 2", F::kYear, L"0005", L"2", {L"0052"}},
      {"day 03 + 1 (March)", F::kDay, L"03", L"1", {L"31"}},
      {"day 03 + 0", F::kDay, L"03", L"0", {L"30"}},
      {"day 04 + 0", F::kDay, L"04", L"0", {L"01"}},
      {"hour 12 + 5", F::kHour, L"12", L"5", {L"05"}},
      {"hour 01 + 9", F::kHour, L"01", L"9", {L"19"}},
      {"hour 02 + 3, then 4", F::kHour, L"02", L"34", {L"23", L"04"}},
      {"minute 05 + 9, then 7", F::kMinute, L"05", L"97", {L"59", L"07"}},
      {"second 06 + 0", F::kSecond, L"06", L"0", {L"00"}},
      {"second 05 + 9", F::kSecond, L"05", L"9", {L"59"}},
      {"a letter is dropped", F::kMinute, L"05", L"a", {L"05"}},
  };
  for (const auto& c : cases) {
    CFTimeEditCtrl* edit = AddTimeEdit(true, true, 1);
    // March has 31 days, so the day cases can reach 31. The start text goes in after this, since
    // it may replace one of these three fields.
    Set(edit, L"2024", L"03", L"15");
    edit->GetField(c.field)->SetText(c.start);
    Focus(edit, c.field);
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      Type(std::wstring(1, c.typed[i]).c_str());
      EXPECT_EQ(TextOf(edit->GetField(c.field)), c.shown[i]) << c.what << " digit " << i;
    }
    // Only the cases with a single digit look at the selection; the dropped letter is left out.
    if (c.shown.size() == 1 && c.typed[0] >= L'0' && c.typed[0] <= L'9') {
      unsigned anchor = 0;
      int length = 0;
      edit->GetField(c.field)->GetSelect(anchor, length);
      // The length carries a sign for the direction of the selection, so only its size is
      // compared.
      EXPECT_EQ(std::abs(length), int(c.shown[0].size())) << c.what << ": the whole text selected";
    }
    // The panel is taken out of the form before it is deleted, so the form does not keep a pointer
    // to it, and the next case can use the same place.
    form->DelInline(edit);
    delete edit;
  }
}

TEST_F(AutoOrderTimeEdit, TheDayFollowsTheMonthAndLeapYears) {
  CFTimeEditCtrl* edit = AddTimeEdit(true, false, 0);
  // Day 31 of April's field: stepping the month to 05 leaves it; typing 6
  // makes June, which lowers it to 30.
  Set(edit, L"2024", L"04", L"31");
  Focus(edit, F::kMonth);
  Key(kVkUp);
  EXPECT_EQ(TextOf(edit->GetField(F::kMonth)), L"05");
  EXPECT_EQ(TextOf(edit->GetField(F::kDay)), L"31");
  // 05 and 6 would make 56, which is no month, so the field starts again at 06.
  Type(L"6");
  EXPECT_EQ(TextOf(edit->GetField(F::kMonth)), L"06");
  EXPECT_EQ(TextOf(edit->GetField(F::kDay)), L"30");

  // Each row starts one year beside the year it is about and steps into it, because the day is
  // adjusted when the year changes by a key. In the last row 2024 allows 29 days but the day stays
  // 28: it is lowered when needed, not raised.
  const struct {
    const wchar_t* year;
    const wchar_t* day;
    int step;
    const wchar_t* dayAfter;
    int days;
  } leap[] = {{L"2024", L"29", +1, L"28", 28},   // 2025
              {L"1999", L"29", +1, L"29", 29},   // 2000, divisible by 400
              {L"1901", L"29", -1, L"28", 28},   // 1900, divisible by 100
              {L"2025", L"28", -1, L"28", 29}};  // 2024
  for (const auto& c : leap) {
    Set(edit, c.year, L"02", c.day);
    Focus(edit, F::kYear);
    Key(c.step > 0 ? kVkUp : kVkDown);
    EXPECT_EQ(TextOf(edit->GetField(F::kDay)), c.dayAfter) << "from " << testing::PrintToString(std::wstring(c.year));
    EXPECT_EQ(edit->GetMonthDays(), c.days) << "from " << testing::PrintToString(std::wstring(c.year));
  }
  // Typing the year down to a common one cuts the day too.
  Set(edit, L"2024", L"02", L"29");
  Focus(edit, F::kYear);
  // 2024 and 3 would make 20243, so the year starts again at 0003, which is no leap year.
  Type(L"3");
  EXPECT_EQ(TextOf(edit->GetField(F::kYear)), L"0003");
  EXPECT_EQ(TextOf(edit->GetField(F::kDay)), L"28");
  // Months outside 1-12 count 31 days.
  Set(edit, L"2024", L"13", L"01");
  EXPECT_EQ(edit->GetMonthDays(), 31);
}

TEST_F(AutoOrderTimeEdit, StepsWrapAtEachFieldsRangeByWheelAndArrowKeys) {
  // Each range wraps at both ends: the year runs from 0000 to 9999, the month starts at 01, and
  // the day ends at the last day of the month shown. An empty field counts as 0, so one step up
  // gives 01.
  const struct {
    const char* what;
    F field;
    const wchar_t* start;
    int step;  // +1 / -1
    bool wheel;
    const wchar_t* result;
  } cases[] = {
      {"hour 23 wheel up", F::kHour, L"23", +1, true, L"00"},
      {"hour 00 wheel down", F::kHour, L"00", -1, true, L"23"},
      {"minute 59 up", F::kMinute, L"59", +1, false, L"00"},
      {"second 00 down", F::kSecond, L"00", -1, false, L"59"},
      {"year 9999 up", F::kYear, L"9999", +1, false, L"0000"},
      {"year 0000 down", F::kYear, L"0000", -1, true, L"9999"},
      {"month 12 up", F::kMonth, L"12", +1, false, L"01"},
      {"month 01 down", F::kMonth, L"01", -1, false, L"12"},
      {"day 01 down in February 2023", F::kDay, L"01", -1, true, L"28"},
      {"day 31 up in March", F::kDay, L"31", +1, false, L"01"},
      {"an empty minute up", F::kMinute, L"", +1, false, L"01"},
  };
  for (const auto& c : cases) {
    CFTimeEditCtrl* edit = AddTimeEdit(true, true, 1);
    // The one case that expects 28 needs February, the others a month of 31 days. The wstring
    // makes this a comparison of texts; two plain pointers would compare addresses.
    Set(edit, L"2023", c.result == std::wstring(L"28") ? L"02" : L"03", L"15");
    edit->GetField(c.field)->SetText(c.start);
    Focus(edit, c.field);
    if (c.wheel) {
      // The wheel event carries a position on the form, so the field's own is looked up and moved
      // 5 pixels inward to land within the field.
      float x = 0, y = 0;
      edit->GetField(c.field)->GetFormPos(x, y);
      vorntest::MouseWheel(form, int(x) + 5, int(y) + 5, c.step);
      vorntest::RunUntilIdle();
    } else {
      Key(c.step > 0 ? kVkUp : kVkDown);
    }
    EXPECT_EQ(TextOf(edit->GetField(c.field)), c.result) << c.what;
    form->DelInline(edit);
    delete edit;
  }
}

TEST_F(AutoOrderTimeEdit, DeleteAndBackspaceChangeNothing) {
  CFTimeEditCtrl* edit = AddTimeEdit(false, true, 1);
  // 93005 stands for 09:30:05.
  edit->SetTimeValue(93005);
  for (F f : {F::kHour, F::kMinute, F::kSecond}) {
    Focus(edit, f);
    // Puts the caret between the two digits, so that Backspace has one before it and Delete one
    // after it. The second round selects the whole text, which a Backspace would otherwise clear
    // at once.
    edit->GetField(f)->SetSelect(1, 0);
    Key(kVkBack);
    Key(kVkDelete);
    edit->GetField(f)->SelectAll();
    Key(kVkBack);
  }
  EXPECT_EQ(edit->GetTimeValue(), 93005);
}

TEST_F(AutoOrderTimeEdit, ValuesAsHhmmssAndAsABrokenDownTimeInEachLayout) {
  CFTimeEditCtrl* timeOnly = AddTimeEdit(false, true, 1);
  EXPECT_EQ(TextOf(timeOnly->GetField(F::kSecond)), L"00") << "seconds mode 1 presets the field";
  timeOnly->GetField(F::kSecond)->SetText(L"");
  EXPECT_EQ(timeOnly->GetTimeValue(), 0) << "empty fields read 0";
  // The value is hours * 10000 + minutes * 100 + seconds, so 93005 splits into 9, 30 and 5, and
  // each field is padded to two digits.
  timeOnly->SetTimeValue(93005);
  EXPECT_EQ(TextOf(timeOnly->GetField(F::kHour)), L"09");
  EXPECT_EQ(TextOf(timeOnly->GetField(F::kMinute)), L"30");
  EXPECT_EQ(TextOf(timeOnly->GetField(F::kSecond)), L"05");
  EXPECT_EQ(timeOnly->GetTimeValue(), 93005);

  // Time only: today's local date with the typed time.
  std::tm t{};
  // A value GetTime would not produce itself; finding 0 afterwards shows that it was overwritten.
  t.tm_isdst = 7;
  // The clock is read on both sides of the call, because midnight may pass in between; the date
  // may then match either reading.
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(timeOnly->GetTime(t));
  const std::time_t after = std::time(nullptr);
  std::tm a{}, b{};
  localtime_r(&before, &a);
  localtime_r(&after, &b);
  EXPECT_TRUE((t.tm_year == a.tm_year && t.tm_mon == a.tm_mon && t.tm_mday == a.tm_mday) ||
              (t.tm_year == b.tm_year && t.tm_mon == b.tm_mon && t.tm_mday == b.tm_mday));
  EXPECT_EQ(t.tm_hour, 9);
  EXPECT_EQ(t.tm_min, 30);
  EXPECT_EQ(t.tm_sec, 5);
  EXPECT_EQ(t.tm_isdst, 0) << "the record is cleared first";

  // Hours and minutes with a greyed, empty seconds field: seconds 0.
  CFTimeEditCtrl* greyed = AddTimeEdit(false, true, 0);
  EXPECT_EQ(greyed->GetField(F::kSecond)->GetEnabled(), 0);
  EXPECT_EQ(TextOf(greyed->GetField(F::kSecond)), L"");
  greyed->GetField(F::kHour)->SetText(L"14");
  greyed->GetField(F::kMinute)->SetText(L"05");
  ASSERT_TRUE(greyed->GetTime(t));
  EXPECT_EQ(t.tm_hour, 14);
  EXPECT_EQ(t.tm_min, 5);
  EXPECT_EQ(t.tm_sec, 0);

  // Date only: the date fields and midnight; SetTime writes only the date.
  CFTimeEditCtrl* dateOnly = AddTimeEdit(true, false, 0);
  std::tm in{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026, shown as 2026
  // and 12.
  in.tm_year = 2026 - 1900, in.tm_mon = 11, in.tm_mday = 29, in.tm_hour = 20, in.tm_min = 15, in.tm_sec = 9;
  dateOnly->SetTime(in);
  EXPECT_EQ(TextOf(dateOnly->GetField(F::kYear)), L"2026");
  EXPECT_EQ(TextOf(dateOnly->GetField(F::kMonth)), L"12");
  EXPECT_EQ(TextOf(dateOnly->GetField(F::kDay)), L"29");
  EXPECT_EQ(TextOf(dateOnly->GetField(F::kHour)), L"");
  ASSERT_TRUE(dateOnly->GetTime(t));
  EXPECT_EQ(t.tm_year, 126);
  EXPECT_EQ(t.tm_mon, 11);
  EXPECT_EQ(t.tm_mday, 29);
  // t still holds 14:05 from the greyed panel, so a sum of 0 shows that the time was reset and not
  // just left alone.
  EXPECT_EQ(t.tm_hour + t.tm_min + t.tm_sec, 0);

  // Date and time: the date the fields hold, not today's.
  CFTimeEditCtrl* both = AddTimeEdit(true, true, 1);
  // Only the date is replaced; the 20:15:09 set above stays in the record and is expected back
  // below.
  in.tm_year = 2019 - 1900, in.tm_mon = 0, in.tm_mday = 2;
  both->SetTime(in);
  ASSERT_TRUE(both->GetTime(t));
  EXPECT_EQ(t.tm_year, 119);
  EXPECT_EQ(t.tm_mon, 0);
  EXPECT_EQ(t.tm_mday, 2);
  EXPECT_EQ(t.tm_hour, 20);
  EXPECT_EQ(t.tm_min, 15);
  EXPECT_EQ(t.tm_sec, 9);
}

TEST_F(AutoOrderTimeEdit, TheThreeLayoutsAndTheirSeparators) {
  // Fields are numbered 0 to 5 from year to second, and neighbours lie 3 apart: in the time layout
  // 3 + 46 + 3 = 52. With the date alone the year is 10 wider than the rest, 59 + 10 = 69. With
  // date and time it is 64 like the others, but the month still starts at 3 + 64 + 10 + 3 = 80,
  // which leaves a gap of 13.
  const struct {
    const char* what;
    bool date, time;
    float w;
    std::vector<int> shown;          // fields shown
    std::vector<float> left, width;  // of the shown fields
  } cases[] = {
      // a = trunc((420 - 21 - 10) / 6) = 64
      {"date and time", true, true, 420, {0, 1, 2, 3, 4, 5}, {3, 80, 147, 214, 281, 348}, {64, 64, 64, 64, 64, 64}},
      // a = trunc((200 - 12 - 10) / 3) = 59
      {"date only", true, false, 200, {0, 1, 2}, {3, 75, 137}, {69, 59, 59}},
      // a = trunc((150 - 12) / 3) = 46
      {"time only", false, true, 150, {3, 4, 5}, {3, 52, 101}, {46, 46, 46}},
      {"neither: time", false, false, 150, {3, 4, 5}, {3, 52, 101}, {46, 46, 46}},
  };
  for (const auto& c : cases) {
    CFTimeEditCtrl* edit = AddTimeEdit(c.date, c.time, 1, c.w);
    const D3DCOLORVALUE ink = MakeColorF(0x000000);
    // Background and frame are white in every state, so black pixels in a gap can come only from a
    // separator.
    edit->SetBackColor(MakeColorF(0xFFFFFF), VC_STATUS_ALL);
    edit->SetFrameColor(MakeColorF(0xFFFFFF), VC_STATUS_ALL);
    edit->SetTextColor(ink);
    // All six fields exist in every layout; those that are not part of it are hidden, so GetField
    // may be called for each.
    for (int f = 0; f < 6; ++f) {
      const bool shown = std::find(c.shown.begin(), c.shown.end(), f) != c.shown.end();
      EXPECT_EQ(edit->GetField(F(f))->IsShow() != 0, shown) << c.what << " field " << f;
    }
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      float x = 0, y = 0, w = 0, h = 0;
      edit->GetField(F(c.shown[i]))->GetPos(x, y);
      edit->GetField(F(c.shown[i]))->GetSize(w, h);
      EXPECT_EQ(x, c.left[i]) << c.what << " field " << c.shown[i];
      EXPECT_EQ(w, c.width[i]) << c.what << " field " << c.shown[i];
      EXPECT_EQ(y, 1);
      EXPECT_EQ(h, 22);
    }
    // Between adjacent shown fields of a part: a separator's ink; between
    // day and hour none.
    form->Redraw();
    for (std::size_t i = 0; i + 1 < c.shown.size(); ++i) {
      const int from = c.shown[i], to = c.shown[i + 1];
      // The strip runs from the right edge of one field to the left edge of the next, in form
      // pixels. After the month of the full layout that is 40 + 80 + 64 = 184 to 40 + 147 = 187.
      // Its rows 41 to 63 match the fields' top of 1 and height of 22.
      const int gapLeft = 40 + int(c.left[i] + c.width[i]), gapRight = 40 + int(c.left[i + 1]);
      const int inkCount = Count(form, gapLeft, 41, gapRight, 63, ink, 90);
      if (from == 2 && to == 3) {
        EXPECT_EQ(inkCount, 0) << c.what << ": nothing between day and hour";
      } else {
        EXPECT_GT(inkCount, 0) << c.what << ": a separator after field " << from;
      }
    }
    if (c.date && c.time) Shot(form, "layout");
    form->DelInline(edit);
    delete edit;
  }
}

TEST_F(AutoOrderTimeEdit, EveryFieldLosingTheFocusFiresThePanelsKillFocus) {
  CFTimeEditCtrl* edit = AddTimeEdit(false, true, 1);
  FocusCounter counter;
  // The cast turns a pointer to a member of FocusCounter into the toolkit's general handler type;
  // this is valid because the object passed along with it is a FocusCounter.
  edit->SetOnKillFocus(&counter, static_cast<VCOnNotify>(&FocusCounter::OnKill));
  // No field had the focus before, so this step fires nothing and the count is still 0 when the
  // focus moves on to the minutes.
  Focus(edit, F::kHour);
  Focus(edit, F::kMinute);
  EXPECT_EQ(counter.kills, 1) << "also when the focus moves to a sibling field";
  Key(0x09);  // Tab: the toolkit's tab stops, minute to second
  EXPECT_EQ(counter.kills, 2);
  EXPECT_NE(edit->GetField(F::kSecond)->IsFocus(), 0);
}

TEST_F(AutoOrderTimeEdit, ThePanelShowsItsHoverFrameWhileThePointerIsOverAnyField) {
  CFTimeEditCtrl* edit = AddTimeEdit(true, true, 1);
  const D3DCOLORVALUE normal = MakeColorF(0x3060FF), hover = MakeColorF(0xFF3030);
  edit->SetFrameColor(normal, VC_STATUS_NORMAL);
  edit->SetFrameColor(hover, VC_STATUS_HOVER);
  // The panel covers x 40 to 460 and y 40 to 64, so this point is well outside it.
  Move(form, 600, 300);
  form->Redraw();
  // The fields start one pixel below the panel's top, so row 40 shows the panel's own frame and
  // not that of a field.
  EXPECT_TRUE(Near(form, 40 + 200, 40, normal)) << "the panel's top frame";
  // One field from the date part and one from the time part. The pointer is then over the child
  // and not over bare panel, so the panel has to take the hover state from its fields.
  for (F f : {F::kYear, F::kMinute}) {
    float x = 0, y = 0;
    edit->GetField(f)->GetFormPos(x, y);
    Move(form, int(x) + 10, int(y) + 10);
    form->Redraw();
    EXPECT_TRUE(Near(form, 40 + 200, 40, hover)) << "over field " << int(f);
  }
  Move(form, 600, 300);
  form->Redraw();
  EXPECT_TRUE(Near(form, 40 + 200, 40, normal)) << "the pointer gone";
}

}  // namespace autoorder_time_edit_test
