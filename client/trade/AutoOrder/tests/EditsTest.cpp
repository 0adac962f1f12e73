// AutoOrder's own edit on a shown form, typed through the window layer:
// the input modes with and without the number check (the candidate text
// with the selection replaced in either direction or the character put at
// the caret), the swallowed Delete, Backspace and arrow keys, and which
// changes reach the listener with which text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFEditCtrl.h"
#include "ControlsForm.h"

namespace autoorder_edits_test {

using autoorder::CFEditCtrl;
using autoorder_controls_test::ControlsForm;

// These are Windows virtual-key codes, as Key hands them to the window layer.
constexpr unsigned kVkBack = 0x08, kVkDelete = 0x2E, kVkLeft = 0x25, kVkRight = 0x27;

// Records each notice in order of arrival. The text is copied into a string, so a later comparison
// does not depend on the caller's buffer; the pointer must be non-null and the text terminated.
class Listener : public autoorder::IEditCtrlSpi {
 public:
  std::vector<std::wstring> texts;
  void* lastSender = nullptr;
  void OnEditChange(void* sender, const wchar_t* text) override {
    lastSender = sender;
    texts.emplace_back(text);
  }
};

// The zeroed buffer of 300 units leaves room for the longest text set in these tests, 120
// characters plus the typed one.
std::wstring TextOf(const VCEdit* edit) {
  wchar_t buf[300] = {};
  edit->GetText(buf, 300);
  return buf;
}

class AutoOrderEdits : public ControlsForm {
 protected:
  // Puts a focused edit on the form. The caller owns it and must take it off the form and delete
  // it while the listener still lives.
  CFEditCtrl* AddEdit(Listener* listener) {
    auto* edit = new CFEditCtrl(listener);
    edit->SetPos(40, 40);
    edit->SetSize(160, 24);
    edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    form->AddInline(edit);
    vorntest::RunUntilIdle();
    // Typing and key presses are sent to the form, not to the edit, so the focus decides which
    // control receives them.
    edit->SetFocus();
    vorntest::RunUntilIdle();
    return edit;
  }
  void Key(unsigned vkey) {
    vorntest::KeyDown(form, vkey);
    vorntest::KeyUp(form, vkey);
    vorntest::RunUntilIdle();
  }
};

TEST_F(AutoOrderEdits, InputModesFilterTypedCharactersAndOnlyAcceptedOnesNotify) {
  const struct {
    const char* what;
    int mode;
    const wchar_t* start;
    // The caret sits at anchor + length, and a negative length selects leftwards. Anchor 3 with
    // length -2 on "1.5" selects ".5" with the caret at 1, so a typed "." gives "1" + "." = "1.".
    unsigned anchor;
    int length;
    const wchar_t* typed;
    const wchar_t* result;
    // One text per accepted character, none for a refused one: typing the five characters of
    // "1.2.3" in mode 0x23 gives four notices, as the second point is dropped and the 3 still goes
    // in.
    std::vector<std::wstring> notices;
  } cases[] = {
      {"digits: a letter", 1, L"", 0, 0, L"a", L"", {}},
      {"digits: a digit", 1, L"", 0, 0, L"7", L"7", {L"7"}},
      {"signed: '.' at the end", 0x27, L"12", 2, 0, L".", L"12.", {L"12."}},
      {"signed: a second '.'", 0x27, L"12.", 3, 0, L".", L"12.", {}},
      {"signed: '-' at the end", 0x27, L"12", 2, 0, L"-", L"12", {}},
      {"signed: '-' before the '1'", 0x27, L"12", 0, 0, L"-", L"-12", {L"-12"}},
      {"signed: '-' over all", 0x27, L"12", 0, 2, L"-", L"-", {L"-"}},
      // ".5" selected from its end leftwards: the check is on "1." (taken),
      // not on the text with a range right of the caret replaced.
      {"signed: right-to-left selection", 0x27, L"1.5", 3, -2, L".", L"1.", {L"1."}},
      {"signed: right-to-left, refused", 0x27, L"1.5", 3, -1, L"-", L"1.5", {}},
      {"unsigned checked: 1.2.3", 0x23, L"", 0, 0, L"1.2.3", L"1.23", {L"1", L"1.", L"1.2", L"1.23"}},
      {"digits and point unchecked: 1.2.3", 3, L"", 0, 0, L"1.2.3", L"1.2.3",
       {L"1", L"1.", L"1.2", L"1.2.", L"1.2.3"}},
      {"formula without space", 0xDF, L"", 0, 0, L"(a+ B)/2", L"(a+B)/2",
       {L"(", L"(a", L"(a+", L"(a+B", L"(a+B)", L"(a+B)/", L"(a+B)/2"}},
      {"no mode takes anything", 0, L"", 0, 0, L"a \x4E2D", L"a \x4E2D", {L"a", L"a ", L"a \x4E2D"}},
      {"digits refuse a wide digit", 1, L"", 0, 0, L"\xFF11", L"", {}},
  };
  for (const auto& c : cases) {
    Listener listener;
    CFEditCtrl* edit = AddEdit(&listener);
    edit->SetInputMode(c.mode);
    edit->SetText(c.start);
    edit->SetSelect(c.anchor, c.length);
    // SetText notifies too, so its notice is dropped here; otherwise a start of "12" would stand
    // before the typed characters' notices.
    listener.texts.clear();
    vorntest::TypeText(form, c.typed);
    vorntest::RunUntilIdle();
    EXPECT_EQ(TextOf(edit), c.result) << c.what;
    EXPECT_EQ(listener.texts, c.notices) << c.what;
    // With every character refused the sender is still null, so it is compared only after a
    // notice.
    if (!listener.texts.empty()) {
      EXPECT_EQ(listener.lastSender, edit) << c.what;
    }
    form->DelInline(edit);
    delete edit;
  }
}

TEST_F(AutoOrderEdits, DeleteAndBackspaceSwallowedOrNotifyingOncePerPressAndArrowsSwallowed) {
  Listener listener;
  CFEditCtrl* edit = AddEdit(&listener);
  edit->SetText(L"12");
  edit->SetSelect(1, 0);
  listener.texts.clear();

  // The caret stands between the two characters, so either key would have something to remove if
  // it were not swallowed.
  edit->SetDeleteEnable(false);
  Key(kVkDelete);
  Key(kVkBack);
  EXPECT_EQ(TextOf(edit), L"12");
  EXPECT_TRUE(listener.texts.empty());

  edit->SetDeleteEnable(true);
  Key(kVkDelete);
  Key(kVkBack);
  Key(kVkBack);  // on an empty box
  Key(kVkDelete);
  EXPECT_EQ(TextOf(edit), L"");
  // From "12" with the caret at 1, Delete leaves "1" and Backspace leaves "". The two presses on
  // the empty box change nothing, yet each still sends a notice.
  EXPECT_EQ(listener.texts, (std::vector<std::wstring>{L"1", L"", L"", L""}));

  // Arrows: swallowed, then moving the caret again.
  edit->SetText(L"345");
  edit->SetSelect(1, 0);
  edit->SetArrowEnable(false);
  listener.texts.clear();
  // Starting at 9 makes a GetSelect that writes nothing fail the check, as 18 is not 1.
  unsigned anchor = 9;
  int length = 9;
  // One left and two rights do not cancel out: if the arrows worked, the caret would go 1, 0, 1, 2
  // and the check for 1 would fail.
  for (unsigned key : {kVkLeft, kVkRight, kVkRight}) Key(key);
  edit->GetSelect(anchor, length);
  EXPECT_EQ(anchor + unsigned(length), 1u) << "the caret stayed";
  edit->SetArrowEnable(true);
  Key(kVkRight);
  edit->GetSelect(anchor, length);
  EXPECT_EQ(anchor + unsigned(length), 2u);
  EXPECT_TRUE(listener.texts.empty()) << "arrows notify nothing";
  form->DelInline(edit);
  delete edit;
}

TEST_F(AutoOrderEdits, SetTextNotifiesWithExactlyItsTextAlsoReadOnly) {
  Listener listener;
  CFEditCtrl* edit = AddEdit(&listener);
  edit->SetReadOnly(1);
  const std::wstring text = L"3650.2";
  edit->SetText(text.c_str());
  // A null text acts as an empty one and is reported as "".
  edit->SetText(nullptr);
  EXPECT_EQ(listener.texts, (std::vector<std::wstring>{L"3650.2", L""}));
  EXPECT_EQ(listener.lastSender, edit);
  // A long typed text reaches the listener as its first 100 characters.
  edit->SetReadOnly(0);
  edit->SetText(std::wstring(120, L'5').c_str());
  // The 6 goes in as character 121, beyond the 100 that are reported, so the expected notice holds
  // only fives.
  edit->SetSelect(120, 0);
  listener.texts.clear();
  vorntest::TypeText(form, L"6");
  vorntest::RunUntilIdle();
  // Stops the test here if no notice came, as the next line reads the first element.
  ASSERT_EQ(listener.texts.size(), 1u);
  EXPECT_EQ(listener.texts[0], std::wstring(100, L'5'));
  form->DelInline(edit);
  delete edit;
}

}  // namespace autoorder_edits_test
