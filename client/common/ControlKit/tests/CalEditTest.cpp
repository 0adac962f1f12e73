// The date edit and its calendar pop-up: today shown at first, the
// calendar symbol drawn and opening the pop-up under the edit, a pick
// (never before today in the good-till-date box) or a loss of focus
// hiding it and calling back.
#include <gtest/gtest.h>

#include <string>

#include "CalEdit.h"
#include "TestForms.h"
#include "KitFormTest.h"

namespace {

using korvane::kit::TCalEdit;

// Puts a date edit at 20, 20 on a form at 100, 100; the click points and the expected pop-up
// position are worked out from these numbers.
class CalEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetPos(100, 100);
    form->SetSize(300, 200);
    form->Show();
    today = VCMonthCal::LocalToday();
    edit = new TCalEdit(form, today, 0);
    edit->SetPos(20, 20);
    edit->SetSize(120, 22);
    form->AddInline(edit);
    vorntest::RunUntilIdle();
    edit->Redraw();  // fixes the symbol's rectangle
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    delete form;
    vorntest::RunUntilIdle();
  }
  void OpenCalendar() {
    // IconRect is relative to the edit, so the edit's offset of 20 is added to get form
    // coordinates. The rectangle must already have been set by a draw.
    const int x = int(20 + (edit->IconRect.left + edit->IconRect.right) / 2);
    const int y = int(20 + (edit->IconRect.top + edit->IconRect.bottom) / 2);
    vorntest::MouseMove(form, x, y);
    vorntest::MouseDown(form, x, y);
    vorntest::MouseUp(form, x, y);
    vorntest::RunUntilIdle();
  }
  void ClickDay(int date) {
    VCMonthCal* cal = edit->Calendar->Calendar;
    D2D_RECT_F r;
    // DayRect fails for a day outside the grid on show. The assertion then leaves only this
    // helper, not the calling test.
    ASSERT_TRUE(cal->DayRect(date, r)) << date;
    const int x = int(1 + (r.left + r.right) / 2), y = int(1 + (r.top + r.bottom) / 2);
    vorntest::MouseMove(edit->Calendar, x, y);
    vorntest::MouseDown(edit->Calendar, x, y);
    vorntest::MouseUp(edit->Calendar, x, y);
    vorntest::RunUntilIdle();
  }
  static int AddDays(int date, int days) {
    std::tm t{};
    // mktime carries a day past the month's end into the next month: 20240131 plus 1 is day 32 of
    // January and comes back as 20240201. Noon keeps a clock change from moving the date.
    t.tm_year = date / 10000 - 1900, t.tm_mon = date / 100 % 100 - 1, t.tm_mday = date % 100 + days, t.tm_hour = 12;
    std::mktime(&t);
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
  }
  VLForm* form = nullptr;
  TCalEdit* edit = nullptr;
  int today = 0;
};

TEST_F(CalEditTest, TodayFirstThenTheNextMonthButNeverYesterday) {
  wchar_t expected[16];
  std::swprintf(expected, 16, L"%04d-%02d-%02d", today / 10000, today / 100 % 100, today % 100);
  EXPECT_EQ(EditText(edit), expected);
  ASSERT_GT(edit->IconRect.right - edit->IconRect.left, 12) << "the symbol is drawn";
  int picks = 0;
  edit->Owner = &picks;
  edit->OnPick = [](void* owner, TCalEdit*) { ++*static_cast<int*>(owner); };

  OpenCalendar();
  ASSERT_TRUE(edit->Calendar->Shown);
  int x = 0, y = 0;
  edit->Calendar->GetPos(x, y);
  EXPECT_EQ(x, 100 + 20);
  EXPECT_EQ(y, 100 + 20 + 22) << "under the edit";
  const int yesterday = AddDays(today, -1);
  D2D_RECT_F cell{};
  // Yesterday has to be visible even when today is the first of a month, or there would be no cell
  // to click.
  ASSERT_TRUE(edit->Calendar->Calendar->DayRect(yesterday, cell)) << "the grid shows the day before its month's first";
  ClickDay(yesterday);
  // A refused day neither calls back nor closes the pop-up.
  EXPECT_EQ(picks, 0);
  EXPECT_TRUE(edit->Calendar->Shown);

  // No month has more than 31 days, so 35 days on is never in the current month. It may skip one:
  // 30 January leads to 6 March in a common year. That is why the month is taken from the date
  // itself.
  const int later = AddDays(today, 35);
  edit->Calendar->Calendar->ShowMonth(later / 10000, later / 100 % 100);
  ClickDay(later);
  EXPECT_EQ(picks, 1);
  EXPECT_FALSE(edit->Calendar->Shown);
  std::swprintf(expected, 16, L"%04d-%02d-%02d", later / 10000, later / 100 % 100, later % 100);
  EXPECT_EQ(EditText(edit), expected);
}

TEST_F(CalEditTest, LosingTheFocusHidesItAndCallsBack) {
  OpenCalendar();
  ASSERT_TRUE(edit->Calendar->Shown);
  int deactivated = 0;
  // The handler is put in after opening, so only the loss of focus below is counted.
  edit->Calendar->OnDeactivate = [](void* owner, korvane::kit::TCalendar*) { ++*static_cast<int*>(owner); };
  edit->Calendar->CalOwner = &deactivated;
  edit->Calendar->Calendar->KillFocus();
  vorntest::RunUntilIdle();
  EXPECT_FALSE(edit->Calendar->Shown);
  EXPECT_FALSE(edit->Calendar->IsShow());
  EXPECT_EQ(deactivated, 1);
}

}  // namespace
