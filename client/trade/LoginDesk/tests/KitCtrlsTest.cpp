// The login windows' variants of the kit's controls on a real form: the
// choice box's items and target, the number, filter and hinted edits, the
// check box's notification.
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "LoginCtrls.h"

namespace logintest {
namespace {

using logindesk::TFilterEdit;

// A target recording what a check box or a choice box tells it.
class Target final : public korvane::kit::baseproc {
 public:
  std::vector<int> got;
  void OnMessage(int msg, std::int64_t, std::int64_t) override { got.push_back(msg); }
};

class LoginCtrlsTest : public ControlsTest {
 protected:
  void Key(unsigned vkey, bool ctrl = false) {
    if (ctrl) vorntest::KeyDown(login, VK_CONTROL);
    vorntest::KeyDown(login, vkey);
    vorntest::RunUntilIdle();
    vorntest::KeyUp(login, vkey);
    if (ctrl) vorntest::KeyUp(login, VK_CONTROL);
    vorntest::RunUntilIdle();
  }
  void Type(const std::wstring& text) {
    vorntest::TypeText(login, text);
    vorntest::RunUntilIdle();
  }
};

TEST_F(LoginCtrlsTest, AChoiceBoxShowsATextOnceAndAnswersWithItsFirstItem) {
  logindesk::TComBox* box = logindesk::NewComBox(nullptr, 15);
  Put(box, 10, 10, 200, 25);
  Target target;
  box->Target = &target;
  box->AddItem(L"SimFront", 11, L"first");
  box->AddItem(L"SimFront", 22, L"second");
  box->AddItem(L"Etf", 33, nullptr);
  EXPECT_EQ(box->GetItems().size(), 3u) << "both items kept, in insertion order";
  EXPECT_EQ(box->List->Strings, (std::vector<std::wstring>{L"SimFront", L"Etf"}));

  box->SetCurSel(1);
  EXPECT_EQ(box->Text, L"SimFront");
  EXPECT_EQ(box->GetSelData(), 11u) << "the second item's text answers with the first's data";
  wchar_t extra[4];
  box->GetSelExtra(extra, 4);
  EXPECT_EQ(std::wstring(extra), L"fir") << "cut to the buffer";

  for (int outside : {-1, 3}) {
    box->SetCurSel(outside);
    EXPECT_EQ(box->CurSel, 1) << outside;
    EXPECT_EQ(box->Text, L"SimFront") << outside;
  }

  // A row chosen in the drop-down: the first item of its text, told as
  // 1039 alone (row 1 is "Etf", the third item).
  box->List->OnSelect(box->List->SelectOwner, box->List, 1);
  EXPECT_EQ(box->Text, L"Etf");
  EXPECT_EQ(box->CurSel, 2);
  EXPECT_EQ(box->GetSelData(), 33u);
  box->List->OnSelect(box->List->SelectOwner, box->List, 0);
  EXPECT_EQ(box->CurSel, 0);
  EXPECT_EQ(box->GetSelData(), 11u);
  EXPECT_EQ(target.got, (std::vector<int>{1039, 1039}));
  EXPECT_TRUE(box->List->HighlightSelected);
  float w = 0, h = 0;
  box->List->GetSize(w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 80);

  box->Clear();
  EXPECT_TRUE(box->GetItems().empty());
  EXPECT_EQ(box->CurSel, -1);
  EXPECT_EQ(box->GetSelData(), 0u);
}

TEST_F(LoginCtrlsTest, ANumberEditTakesWhatItsPatternAllows) {
  auto* edit = new logindesk::TNumberEdit();
  edit->MaxValue = 99;
  Put(edit, 10, 10, 120, 24);
  edit->SetFocus();
  struct Case {
    const wchar_t* start;
    bool all;  // the whole text selected, else the caret at its end
    const wchar_t* typed;
    const wchar_t* after;
  } cases[] = {
      {L"12", true, L"3", L"3"},   {L"12", false, L"-", L"12"}, {L"12", false, L".", L"12"},
      {L"12", false, L"a", L"12"}, {L"12", false, L"4", L"124"},  // typing is not held to the maximum
      {L"", false, L"7", L"7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.start[0]) << " " << int(c.typed[0]));
    edit->SetText(c.start);
    if (c.all) edit->SelectAll();
    else edit->SetSelect(unsigned(std::wstring(c.start).size()), 0);
    Type(c.typed);
    EXPECT_EQ(EditText(edit), c.after);
  }
  edit->SetText(L"5");
  edit->SelectAll();
  Key(VK_BACK);
  EXPECT_EQ(EditText(edit), L"") << "an emptied field stays empty";
}

TEST_F(LoginCtrlsTest, TheWheelStopsAtTheMinimumOnlyInClampModesOneAndThree) {
  auto* edit = new logindesk::TNumberEdit();
  edit->MinValue = 5;
  edit->MaxValue = 10;
  edit->Step = 3;
  Put(edit, 10, 10, 120, 24);
  struct Case {
    int mode;
    const wchar_t* start;
    int notches;
    const wchar_t* after;
  } cases[] = {
      {0, L"6", -1, L"3"},  {2, L"6", -1, L"3"},  {1, L"6", -1, L"5"},  {3, L"6", -1, L"5"},
      {0, L"9", 1, L"10"},  {1, L"9", 1, L"10"},  {2, L"10", 1, L"10"}, {3, L"9", 1, L"10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " notches " << c.notches);
    edit->RangeCheck = c.mode;
    edit->SetText(c.start);
    WheelOn(login, 40, 20, c.notches);
    EXPECT_EQ(EditText(edit), c.after);
  }
}

TEST_F(LoginCtrlsTest, AFilterEditTakesOnlyItsModesCharacters) {
  struct Case {
    int mode;
    wchar_t c;
    bool taken;
  } cases[] = {
      {0, L'@', false}, {0, L'.', false}, {0, L'\u4e2d', false}, {0, L'*', false}, {0, L'{', false},
      {0, L'-', true},  {0, L'a', true},  {0, L'Z', true},       {0, L'7', true},  {0, L' ', true},
      {0, L')', true},  {1, L'7', true},  {1, L'a', false},      {1, L'-', false}, {2, L'7', false},
  };
  for (const Case& c : cases) EXPECT_EQ(TFilterEdit::Accepts(c.mode, c.c), c.taken) << c.mode << " " << int(c.c);

  auto* edit = new TFilterEdit();
  Put(edit, 10, 10, 200, 24);
  edit->SetFocus();
  Type(L"ab@.\u4e2d-9");
  EXPECT_EQ(EditText(edit), L"ab-9");
  edit->SetText(L"");
  edit->FilterMode = 1;
  Type(L"a1-2");
  EXPECT_EQ(EditText(edit), L"12");
}

TEST_F(LoginCtrlsTest, TheHintShowsOnlyWhileEmptyAndUnfocused) {
  logindesk::TEdit* edit = logindesk::NewEdit(nullptr, 240, 30, VC_V_ALIGN_CENTER, 0, false);
  edit->Prompt = L"WWWWWWWW";
  Put(edit, 10, 10, 240, 30);
  auto* other = logindesk::NewEdit(nullptr, 100, 30, VC_V_ALIGN_CENTER, 0, false);
  Put(other, 10, 60, 100, 30);
  other->SetFocus();
  vorntest::RunUntilIdle();
  // Right of where a caret could stand.
  const int hint = CountNear(login, 30, 12, 120, 38, Entry(4), 60);
  EXPECT_GT(hint, 10) << "shown in the hint colour";

  edit->SetFocus();
  vorntest::RunUntilIdle();
  EXPECT_EQ(CountInk(login, 30, 12, 120, 38, Entry(3)), 0) << "focused: no hint, even while empty";

  other->SetFocus();
  edit->SetText(L"x");
  vorntest::RunUntilIdle();
  EXPECT_EQ(CountNear(login, 30, 12, 120, 38, Entry(4), 60), 0) << "with a text: no hint";
}

TEST_F(LoginCtrlsTest, ACheckBoxTellsItsTargetAfterEveryClickOnly) {
  logindesk::TCheck* check = logindesk::NewCheck(nullptr, L"Remember");
  Put(check, 10, 10, 150, 24);
  Target target;
  check->Owner = &target;
  ClickOn(login, 20, 20);
  EXPECT_EQ(check->GetChecked(), 1);
  EXPECT_EQ(target.got, std::vector<int>{1329}) << "no message before the click";
  ClickOn(login, 20, 20);
  EXPECT_EQ(check->GetChecked(), 0);
  EXPECT_EQ(target.got, (std::vector<int>{1329, 1329}));
}

TEST_F(LoginCtrlsTest, ATipShowsItsTextInItsOwnFormAndColours) {
  auto* tip = new logindesk::TTipForm(login);
  tip->ShowTip(std::wstring(200, L'W').c_str(), 300, 300, 90, 24);
  vorntest::RunUntilIdle();
  EXPECT_EQ(tip->TipText.size(), 127u);
  EXPECT_TRUE(tip->Form->IsShow());
  unsigned w = 0, h = 0;
  tip->Form->GetSize(w, h);
  EXPECT_EQ(w, 90u);
  EXPECT_EQ(h, 24u);
  EXPECT_TRUE(vorntest::ColorNear(Px(tip->Form, 3, 3), Entry(23))) << "the fill";
  EXPECT_GT(CountNear(tip->Form, 2, 2, 88, 22, Entry(1), 40), 5) << "the text in entry 1";
  SaveIfFailed(tip->Form, "tip");
  tip->HideTip();
  EXPECT_FALSE(tip->Form->IsShow());
  delete tip->Form;  // the tip lies on it
}

}  // namespace
}  // namespace logintest
