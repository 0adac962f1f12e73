// The number edit on a real form, driven by the window layer's synthetic
// input: what typing, pasting, deleting and the wheel accept, and the
// whole-text selection of a press.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "Edits.h"
#include "KitFormTest.h"
#include "platform/window/Window.h"

namespace {

using korvane::kit::NumberRule;
using korvane::kit::NumberTextAccepted;
using korvane::kit::TEdit;
using korvane::kit::TNumberEdit;

// The rules are written as maximum, minimum, range check, minus allowed and decimal point allowed;
// empty braces take the defaults, whose maximum is 9999. Pairs of cases differ in one setting,
// such as "-" with a minimum of 0 and of -5, to show which setting decides.
TEST(NumberRuleTest, CandidatesByPatternAndRange) {
  struct Case {
    const char* what;
    NumberRule rule;
    const wchar_t* text;
    bool accepted;
  } cases[] = {
      {"at the maximum", {}, L"9999", true},
      {"over the maximum", {}, L"99990", false},
      {"a letter", {}, L"12a", false},
      {"empty counts as 0", {}, L"", true},
      {"a decimal point not allowed", {}, L"1.5", false},
      {"trailing point", {9999, 0, 1, false, true}, L"1.", true},
      {"leading point", {9999, 0, 1, false, true}, L".5", true},
      {"two points", {9999, 0, 1, false, true}, L"1.2.3", false},
      {"a point alone counts as 0", {9999, 0, 1, false, true}, L".", true},
      {"a minus refused by the range", {9999, 0, 1, true, false}, L"-", false},
      {"a minus where negatives may", {9999, -5, 1, true, false}, L"-", true},
      {"a minus without a range check alone", {9999, 0, 0, true, false}, L"-", true},
      {"a negative number below the minimum", {9999, 0, 1, true, false}, L"-3", false},
      {"a minus without a range check", {9999, 0, 0, true, false}, L"-3", true},
      {"a minus not allowed", {9999, -10, 0, false, false}, L"-3", false},
      {"a minimum of 5", {9999, 5, 1, false, false}, L"4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberTextAccepted(c.rule, c.text), c.accepted) << c.what;
}

// Gives each test a focused number edit that records its notification codes in notes and counts
// refused pastes in refused.
class NumberEditTest : public KitFormTest {
 protected:
  void SetUp() override {
    KitFormTest::SetUp();
    edit = new TNumberEdit();
    edit->SetPos(10, 10);
    edit->SetSize(120, 24);
    edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    edit->Owner = &notes;
    edit->OnNotify = [](void* owner, TEdit*, int code) { static_cast<std::vector<int>*>(owner)->push_back(code); };
    edit->PasteOwner = &refused;
    edit->OnPasteRefused = [](void* owner, TNumberEdit*) { ++*static_cast<int*>(owner); };
    form->AddInline(edit);
    // Keys are sent to the form, so the edit needs the focus to receive them.
    edit->SetFocus();
    vorntest::RunUntilIdle();
  }
  void Key(unsigned vkey, bool ctrl = false) {
    // Ctrl goes down before the key and up after it, so that the key is handled as a shortcut
    // while Ctrl is held.
    if (ctrl) vorntest::KeyDown(form, VK_CONTROL);
    vorntest::KeyDown(form, vkey);
    vorntest::RunUntilIdle();
    vorntest::KeyUp(form, vkey);
    if (ctrl) vorntest::KeyUp(form, VK_CONTROL);
    vorntest::RunUntilIdle();
  }
  void Type(const std::wstring& text) {
    vorntest::TypeText(form, text);
    vorntest::RunUntilIdle();
  }
  void Start(const wchar_t* text) {
    edit->SetText(text);
    // The caret goes to the end with nothing selected, so typed text is appended. Clearing the
    // notes comes last, to drop anything that setting the text may have recorded.
    edit->SetSelect(unsigned(std::wstring(text).size()), 0);
    notes.clear();
  }
  // The point lies within the edit, which covers 10 to 130 across and 10 to 34 down.
  void Wheel(int notches) { WheelOn(form, 40, 20, notches); }
  bool AllSelected() {
    unsigned a = 0;
    int l = 0;
    edit->GetSelect(a, l);
    const int n = int(EditText(edit).size());
    // A selection can run either way: for "1234" it is start 0 with length 4, or start 4 with
    // length -4. An empty text doesn't count as selected.
    return n > 0 && ((a == 0 && l == n) || (int(a) == n && l == -n));
  }
  TNumberEdit* edit = nullptr;
  std::vector<int> notes;
  int refused = 0;
};

TEST_F(NumberEditTest, TypingKeepsOnlyAcceptedCharactersAndNotifiesThem) {
  Start(L"999");
  Type(L"9");
  EXPECT_EQ(EditText(edit), L"9999");
  Type(L"9");
  EXPECT_EQ(EditText(edit), L"9999") << "99990 is over the maximum";
  Type(L"x");
  // Only the first 9 was accepted; the refused 9 and x leave no notification.
  EXPECT_EQ(notes, std::vector<int>{'9'});

  edit->AllowDecimal = true;
  edit->MaxValue = 100;
  Start(L"1");
  Type(L".");
  Type(L"2");
  Type(L".");
  EXPECT_EQ(EditText(edit), L"1.2") << "a second point is refused";

  edit->AllowDecimal = false;
  edit->AllowMinus = true;
  Start(L"");
  Type(L"-");
  EXPECT_EQ(EditText(edit), L"") << "refused by the range (minimum 0)";
  // With the range check on, the minus is refused before a digit can follow it; with it off, "-5"
  // can be typed one character at a time.
  edit->RangeCheck = 0;
  Type(L"-");
  Type(L"5");
  EXPECT_EQ(EditText(edit), L"-5");
}

// The check is on the text the paste would produce. "99999" after "5" would be over the maximum,
// "12" gives 512, and "12a" is refused altogether instead of being cut to 12.
TEST_F(NumberEditTest, APasteIsCheckedWhole) {
  struct Case {
    const wchar_t* clip;
    const wchar_t* after;
    int refusedCalls;
  } cases[] = {
      {L"12a", L"5", 1},
      {L"99999", L"5", 1},
      {L"12", L"512", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.clip, c.clip + std::wcslen(c.clip)));
    refused = 0;
    Start(L"5");
    ASSERT_TRUE(platform::window::SetClipboardText(c.clip));
    Key('V', true);
    EXPECT_EQ(EditText(edit), c.after);
    EXPECT_EQ(refused, c.refusedCalls);
  }
}

TEST_F(NumberEditTest, DeletingTheLastDigitShowsTheMinimumSelected) {
  // Backspace on "7" would leave the edit empty, so the minimum 3 takes its place, selected so
  // that the next digit typed replaces it.
  edit->SetMinValue(3);
  Start(L"7");
  Key(VK_BACK);
  EXPECT_EQ(EditText(edit), L"3");
  EXPECT_TRUE(AllSelected());
  EXPECT_EQ(notes, std::vector<int>{8}) << "Backspace notified once";
}

TEST_F(NumberEditTest, WheelStepsStopAtTheMinimumByRangeCheck) {
  struct Case {
    int rangeCheck;
    // From 1 with a minimum of 1, range check 2 lets the wheel go down to 0, while 1 and 3 hold it
    // at 1.
    const wchar_t* afterDown;
  } cases[] = {{2, L"0"}, {1, L"1"}, {3, L"1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rangeCheck);
    edit->MinValue = 1;
    edit->RangeCheck = c.rangeCheck;
    Start(L"1");
    Wheel(-1);
    EXPECT_EQ(EditText(edit), c.afterDown);
    // Code 32 arrives even when the step left the text as it was.
    EXPECT_EQ(notes, std::vector<int>{32});
  }
  // The loop's last settings still hold here: a minimum of 1 and range check 3.
  edit->MaxValue = 10;
  Start(L"10");
  Wheel(1);
  EXPECT_EQ(EditText(edit), L"10") << "up stops at the maximum";

  struct Seen {
    int calls = 0;
    short delta = 0;
  } seen;
  edit->WheelOwner = &seen;
  edit->OnWheel = [](void* owner, TNumberEdit*, unsigned short, short delta) {
    auto* s = static_cast<Seen*>(owner);
    ++s->calls;
    s->delta = delta;
  };
  // The wheel callback is called even though the value is at its maximum and the text can't
  // change; up gives a positive delta.
  Wheel(1);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_GT(seen.delta, 0);
  EXPECT_EQ(EditText(edit), L"10");
}

TEST_F(NumberEditTest, APressSelectsEverythingEachTime) {
  Start(L"1234");
  // The second press falls on text that is already selected and must select it all again, not just
  // place the caret.
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    vorntest::MouseDown(form, 20, 20);
    vorntest::MouseUp(form, 20, 20);
    vorntest::RunUntilIdle();
    EXPECT_TRUE(AllSelected());
  }
}

}  // namespace
