// The soft keyboard and the password edit on real forms: the key rows
// after each opening, what Shift and Caps make a key send, how often the
// order repeats, and what the keys do to the field it drops from.
#include <set>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "KeyBoard.h"
#include "PsdEdit.h"
#include "platform/window/Window.h"

namespace logintest {
namespace {

using logindesk::TKey;
using logindesk::TKeyBoard;
using logindesk::TPsdEdit;

// Keys are looked up by code because BuildKeys deals a new order each time, so a position says
// nothing about which key sits there. The row keeps ownership of the returned key; null means that
// no row holds the code.
const TKey* FindKey(const TKeyBoard* keyboard, unsigned char code) {
  for (int r = 0; r < 4; ++r)
    for (const auto& key : keyboard->Row(r))
      if (key->code == code) return key.get();
  return nullptr;
}

// The codes of rows 0 to 2 in sequence, 12 + 26 + 12 = 50 characters. Row 3 is left out because
// Shift, space and Enter keep their places there and would tell two orders apart by nothing.
std::wstring Order(const TKeyBoard& keyboard) {
  std::wstring order;
  for (int r = 0; r < 3; ++r)
    for (const auto& key : keyboard.Row(r)) order += static_cast<wchar_t>(key->code);
  return order;
}

class KeyboardTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    keyboard = new TKeyBoard();
    keyboard->BuildKeys();
    keyboard->LayoutKeys();
    keyboard->KeyTarget = &sent;
    keyboard->OnKey = [](void* target, TKeyBoard*, unsigned char code) {
      static_cast<std::string*>(target)->push_back(static_cast<char>(code));
    };
    // Placed at the form's origin, so a key's rect can serve directly as form coordinates in
    // Press.
    Put(keyboard, 0, 0, TKeyBoard::kWidth, TKeyBoard::kHeight);
  }
  // Clicks the middle of the key through the form, so hit testing and the Shift and Caps handling
  // are exercised along with OnKey. A failed assertion leaves only this helper, not the test that
  // called it.
  void Press(unsigned char code) {
    const TKey* key = FindKey(keyboard, code);
    ASSERT_NE(key, nullptr) << int(code);
    ClickOn(login, static_cast<int>((key->rect.left + key->rect.right) / 2),
            static_cast<int>((key->rect.top + key->rect.bottom) / 2));
  }
  TKeyBoard* keyboard = nullptr;
  std::string sent;
};

TEST_F(KeyboardTest, EveryOpeningGivesTheSameRowsWithTheFixedKeysInPlace) {
  for (int opening = 0; opening < 5; ++opening) {
    SCOPED_TRACE(opening);
    keyboard->BuildKeys();
    keyboard->LayoutKeys();
    ASSERT_EQ(keyboard->Row(0).size(), 12u);
    ASSERT_EQ(keyboard->Row(1).size(), 26u);
    ASSERT_EQ(keyboard->Row(2).size(), 12u);
    ASSERT_EQ(keyboard->Row(3).size(), 3u);
    EXPECT_EQ(std::wstring(keyboard->Row(0).front()->label), L"esc");
    const TKey& back = *keyboard->Row(0).back();
    EXPECT_EQ(back.code, 0x08);
    EXPECT_EQ(std::wstring(back.label), L"\u2190back");
    EXPECT_EQ(back.rect.left, 375);
    EXPECT_EQ(back.rect.right, 443);
    EXPECT_EQ(std::wstring(keyboard->Row(2).front()->label), L"caps");
    EXPECT_EQ(keyboard->Row(2).front()->rect.right, 69);
    EXPECT_EQ(keyboard->Row(3)[0]->code, 0x10);
    EXPECT_EQ(keyboard->Row(3)[1]->code, ' ');
    EXPECT_EQ(keyboard->Row(3)[2]->code, 0x0D);
    EXPECT_EQ(keyboard->Row(3)[1]->rect.left, 103);
    EXPECT_EQ(keyboard->Row(3)[1]->rect.right, 341);
    std::set<unsigned char> codes;
    for (int r = 0; r < 4; ++r)
      for (const auto& key : keyboard->Row(r)) codes.insert(key->code);
    // The rows hold 12 + 26 + 12 + 3 = 53 keys, so 53 distinct codes mean that none is repeated.
    EXPECT_EQ(codes.size(), 53u) << "every key once";
    for (const auto& key : keyboard->Row(1)) EXPECT_EQ(key->state, 0);
  }
}

TEST_F(KeyboardTest, ShiftAndCapsChooseWhatAKeySends) {
  // The key column is the unshifted code by which the key is found. Caps changes letters only ('5'
  // stays '5'), and Shift with Caps still gives 'Q': the two do not cancel out.
  struct Case {
    bool shift, caps;
    unsigned char key;
    char sends;
  } cases[] = {
      {false, false, '1', '1'}, {true, false, '1', '!'}, {false, true, 'q', 'Q'}, {false, true, '5', '5'},
      {true, true, 'q', 'Q'},   {false, false, '.', '.'}, {true, false, '.', '>'}, {false, false, ' ', ' '},
      {true, false, '2', '@'},  {false, false, 'q', 'q'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " shift " << c.shift << " caps " << c.caps);
    // Both flags are set anew for each case, so no case depends on what the press before it left
    // behind.
    keyboard->Shift = c.shift;
    keyboard->Caps = c.caps;
    sent.clear();
    Press(c.key);
    EXPECT_EQ(sent, std::string(1, c.sends));
  }
  keyboard->Shift = keyboard->Caps = false;
  sent.clear();
  Press(TKeyBoard::kShift);
  EXPECT_TRUE(keyboard->Shift);
  Press(TKeyBoard::kShift);
  EXPECT_FALSE(keyboard->Shift);
  Press(TKeyBoard::kCaps);
  EXPECT_TRUE(keyboard->Caps);
  EXPECT_TRUE(sent.empty()) << "the toggles send nothing";
  Press('a');
  EXPECT_TRUE(keyboard->Caps) << "sending leaves Caps on";
}

// Only codes are compared, so the keys need no layout here. The set merges equal orders: 20
// entries mean that all 20 deals differ.
TEST_F(KeyboardTest, OpeningsWithinOneSecondDealNewOrders) {
  std::set<std::wstring> orders;
  for (int i = 0; i < 20; ++i) {
    keyboard->BuildKeys();
    orders.insert(Order(*keyboard));
  }
  // Equal orders of 53 shuffled keys by chance are out of reach; a clock
  // seed gave one order per second.
  EXPECT_EQ(orders.size(), 20u);
}

// ---- The password edit -------------------------------------------------------

class PsdEditTest : public ControlsTest, public VCCallback {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    edit = new TPsdEdit();
    Put(edit, kX, kY, 200, 34);
    // The edit calls back through a VCCallback member pointer, which is why the fixture derives
    // from that class. The cast is valid because the object called is a PsdEditTest.
    edit->SetOnKeyDown(static_cast<VCCallback*>(this), static_cast<VCOnKeyDown>(&PsdEditTest::OnKey));
  }
  void OnKey(void*, unsigned char& vkey, unsigned int&) { keys.push_back(vkey); }
  // The button is hit 13 pixels in from the right edge of the 200 pixel wide field, at half its
  // height: form point (267, 57).
  void ClickButton() { ClickOn(login, kX + 200 - 13, kY + 17); }
  // The picture is taken before the base class tears down. The field is null when a test has
  // deleted it itself.
  void TearDown() override {
    if (edit != nullptr) SaveIfFailed(edit->KeyboardForm(), "keyboard");
    ControlsTest::TearDown();
  }
  VLForm* Board() { return edit->KeyboardForm(); }
  void PressKey(unsigned char code) {
    const TKey* key = FindKey(edit->Keyboard(), code);
    ASSERT_NE(key, nullptr) << int(code);
    ClickOn(Board(), static_cast<int>((key->rect.left + key->rect.right) / 2),
            static_cast<int>((key->rect.top + key->rect.bottom) / 2));
  }
  static constexpr int kX = 80, kY = 40;
  TPsdEdit* edit = nullptr;
  std::vector<unsigned> keys;
};

TEST_F(PsdEditTest, OpeningSelectsAllSoTheFirstKeyReplacesThePassword) {
  edit->SetText(L"secret");
  ClickButton();
  ASSERT_NE(Board(), nullptr);
  EXPECT_TRUE(Board()->IsShow());
  int x = 0, y = 0, lx = 0, ly = 0;
  Board()->GetPos(x, y);
  login->GetPos(lx, ly);
  // With the field at (80, 40) and 34 high, the pop-up stands at (27, 74) from the login form's
  // position.
  EXPECT_EQ(x, lx + kX - 53);
  EXPECT_EQ(y, ly + kY + 34) << "hangs from the field's bottom edge";
  PressKey('x');
  EXPECT_EQ(EditText(edit), L"x");
  PressKey('.');
  PressKey(' ');
  EXPECT_EQ(EditText(edit), L"x. ") << "the point and the space enter themselves";

  // Pressing the button again selects the whole "x. ", so one backspace empties the field instead
  // of taking only the space.
  ClickButton();
  PressKey(TKeyBoard::kBack);
  EXPECT_EQ(EditText(edit), L"") << "backspace deletes the selected password";
}

TEST_F(PsdEditTest, EnterRaisesKeyDownAndEscOnlyHidesTheKeyboard) {
  edit->SetText(L"abc");
  ClickButton();
  VLForm* first = Board();
  ASSERT_NE(first, nullptr);
  PressKey(TKeyBoard::kEnter);
  EXPECT_EQ(keys, std::vector<unsigned>{13});
  EXPECT_EQ(EditText(edit), L"abc");
  PressKey(TKeyBoard::kEsc);
  EXPECT_FALSE(first->IsShow());
  EXPECT_EQ(EditText(edit), L"abc");

  ClickButton();
  EXPECT_EQ(Board(), first) << "one pop-up form for every opening";
  EXPECT_TRUE(first->IsShow());
}

TEST_F(PsdEditTest, TheTextPartNeitherOpensTheKeyboardNorMovesTheCaret) {
  edit->SetText(L"abcdef");
  edit->SetFocus();
  edit->SetSelect(2, 0);
  ClickOn(login, kX + 10, kY + 17);
  ClickOn(login, kX + 100, kY + 17);
  EXPECT_EQ(edit->KeyboardForm(), nullptr);
  // Start values that no correct answer has, so a GetSelect that wrote nothing would fail the
  // checks.
  unsigned anchor = 99;
  int length = 99;
  edit->GetSelect(anchor, length);
  EXPECT_EQ(anchor, 2u);
  EXPECT_EQ(length, 0);
}

TEST_F(PsdEditTest, CopyAndCutLeaveTheClipboardAlone) {
  edit->SetText(L"secret");
  edit->SetFocus();
  edit->SelectAll();
  // A known text goes in first: a copy or cut that got through would replace it.
  ASSERT_TRUE(platform::window::SetClipboardText(L"kept"));
  for (unsigned key : {unsigned('C'), unsigned('X')}) {
    vorntest::KeyDown(login, VK_CONTROL);
    vorntest::KeyDown(login, key);
    // The messages are handled while Ctrl is still down, so the letter arrives as a shortcut.
    vorntest::RunUntilIdle();
    vorntest::KeyUp(login, key);
    vorntest::KeyUp(login, VK_CONTROL);
    vorntest::RunUntilIdle();
  }
  std::wstring clip;
  ASSERT_TRUE(platform::window::GetClipboardText(clip));
  EXPECT_EQ(clip, L"kept");
  EXPECT_EQ(EditText(edit), L"secret");
  EXPECT_EQ(edit->GetImmEnable(), 0) << "no input method";
}

TEST_F(PsdEditTest, TheFieldTakesItsKeyboardAndItsFormWithIt) {
  auto* never = new TPsdEdit();
  TKeyBoard* unplaced = never->Keyboard();
  delete never;
  // The pointer is used only as an address to look up; serial 0 means that no such control is
  // alive.
  EXPECT_EQ(VL_CtrlSerial(unplaced), 0u) << "a keyboard never shown";

  ClickButton();
  TKeyBoard* keyboard = edit->Keyboard();
  ASSERT_NE(VL_CtrlSerial(keyboard), 0u);
  // The field leaves its form before it is deleted, so the form keeps no pointer to it. Clearing
  // the member then makes TearDown skip it.
  login->DelInline(edit);
  delete edit;
  edit = nullptr;
  vorntest::RunUntilIdle();
  EXPECT_EQ(VL_CtrlSerial(keyboard), 0u);
}

}  // namespace
}  // namespace logintest
