// The hot-key box: values to texts with the window layer's key names, and
// key-downs typed into a focused box on an off-screen form to values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestForms.h"
#include "korvane/vorn/VCHotKey.h"
#include "platform/window/Window.h"

namespace window = platform::window;

namespace {

class HotkeyBox : public VCHotkeyBox {
 public:
  int texts = 0;
  char SetText(const wchar_t* text) override {
    ++texts;
    return VCHotkeyBox::SetText(text);
  }
};

std::wstring Text(const VCHotkeyBox& box) {
  wchar_t buf[256];
  const_cast<VCHotkeyBox&>(box).GetText(buf, 256);
  return buf;
}

class HotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(200, 60);
    box = new HotkeyBox();
    box->SetPos(10, 10);
    box->SetSize(150, 24);
    form->AddInline(box);
    form->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    ClearCtrls(form);
    delete box;
    delete form;
  }
  void Press(unsigned vkey, bool extended = false) {
    window::InputEvent e;
    e.kind = window::InputEvent::Kind::KeyDown;
    e.window = form->GetHwnd();
    e.vkey = vkey;
    e.extended = extended;
    window::InjectEvent(e);
    vorntest::RunUntilIdle();
  }
  void Release(unsigned vkey) {
    vorntest::KeyUp(form, vkey);
    vorntest::RunUntilIdle();
  }
  VLForm* form;
  HotkeyBox* box;
};

TEST_F(HotKeyTest, ValuesShowModifiersAndTheKeysName) {
  EXPECT_EQ(box->GetHotkey(), 0);
  EXPECT_EQ(Text(*box), L"");
  struct Case {
    unsigned short value;
    std::wstring text;
  };
  const Case cases[] = {
      {0x443, L"Ctrl+" + window::KeyName('C')},
      {0xA2E, L"Shift+Alt+" + window::KeyName(VK_DELETE, true)},
      {0x221, L"Shift+" + window::KeyName(VK_PRIOR, true)},  // the cursor block is always extended
      {0x074, window::KeyName(VK_F5)},
      {0x167, window::KeyName(VK_NUMPAD7, true)},
      {0x067, window::KeyName(VK_NUMPAD7)},
      {0xE00 | 'K', L"Shift+Ctrl+Alt+" + window::KeyName('K')},
      {0x400, L"Ctrl+" + window::KeyName(0)},
  };
  for (const Case& c : cases) {
    box->SetHotKey(c.value);
    EXPECT_EQ(box->GetHotkey(), c.value);
    EXPECT_EQ(Text(*box), c.text) << std::hex << c.value;
  }
  EXPECT_EQ(window::KeyName('C'), L"C");
  EXPECT_NE(window::KeyName(VK_DELETE, true), window::KeyName(VK_DELETE, false));
  int before = box->texts;
  box->SetHotKey(0x400);
  EXPECT_EQ(box->texts, before) << "the same value rebuilds nothing";
  wchar_t small[4];
  VCHotKeyText(0x443, small, 4);
  EXPECT_STREQ(small, L"Ctr");
}

TEST_F(HotKeyTest, KeyDownsBecomeValues) {
  box->SetFocus();
  vorntest::RunUntilIdle();
  struct Step {
    enum Kind { kDown, kUp } kind;
    unsigned vkey;
    bool extended;
    unsigned short value;
  };
  const std::vector<Step> steps = {
      {Step::kDown, VK_CONTROL, false, 0x400},
      {Step::kDown, 'C', false, 0x443},
      {Step::kUp, 'C', false, 0x443},
      {Step::kUp, VK_CONTROL, false, 0x443},  // releasing keeps the combination
      {Step::kDown, VK_SHIFT, false, 0x200},
      {Step::kDown, VK_F5, false, 0x274},
      {Step::kUp, VK_SHIFT, false, 0x274},
      {Step::kDown, VK_DELETE, true, 0x12E},
      {Step::kDown, VK_MENU, false, 0x800 | VK_MENU},  // Alt itself is not filtered
      {Step::kUp, VK_MENU, false, 0x800 | VK_MENU},
  };
  for (const Step& s : steps) {
    if (s.kind == Step::kDown)
      Press(s.vkey, s.extended);
    else
      Release(s.vkey);
    EXPECT_EQ(box->GetHotkey(), s.value) << std::hex << s.vkey;
  }
  box->SetHotKey(0x443);
  EXPECT_EQ(Text(*box), L"Ctrl+" + window::KeyName('C'));
}

TEST_F(HotKeyTest, KeepsItsColourUnderTheMouse) {
  form->Redraw();
  uint32_t before = vorntest::Pixel(form, 100, 20);
  vorntest::MouseMove(form, 100, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(vorntest::Pixel(form, 100, 20), before);
}

}  // namespace
