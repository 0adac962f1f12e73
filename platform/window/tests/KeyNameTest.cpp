// Key names as the hot-key box shows them, scan codes both ways, and the key
// that types a character.
#include <gtest/gtest.h>

#include "platform/window/Window.h"

namespace platform::window {
namespace {

// Table-driven checks of the conversions between virtual keys, scan codes, key names and
// characters. They call free functions directly and use no window, message queue or fixture, so
// the cases do not depend on each other or on order. The extended bit runs through them: a scan
// code alone can stand for two keys, and the bit picks one.
TEST(KeyNameTest, NamesFollowScanCodeAndExtendedBit) {
  struct Case {
    unsigned vk;
    // With the bit VK_HOME is "Home"; without it the same key reads "Num 7", the name VK_NUMPAD7
    // also gets.
    bool extended;
    const wchar_t* name;
  } cases[] = {
      {VK_CONTROL, false, L"Ctrl"},   {VK_CONTROL, true, L"Right Ctrl"}, {VK_SHIFT, false, L"Shift"},
      {VK_MENU, false, L"Alt"},       {VK_MENU, true, L"Right Alt"},     {VK_F5, false, L"F5"},
      {VK_F12, false, L"F12"},        {'A', false, L"A"},                {'Z', false, L"Z"},
      {'7', false, L"7"},             {VK_HOME, true, L"Home"},          {VK_HOME, false, L"Num 7"},
      {VK_NUMPAD7, false, L"Num 7"},  {VK_DELETE, true, L"Delete"},      {VK_PRIOR, true, L"Page Up"},
      {VK_LEFT, true, L"Left"},       {VK_INSERT, true, L"Insert"},      {VK_SPACE, false, L"Space"},
      {VK_ESCAPE, false, L"Esc"},     {VK_RETURN, false, L"Enter"},      {VK_RETURN, true, L"Num Enter"},
      {VK_TAB, false, L"Tab"},        {VK_BACK, false, L"Backspace"},    {VK_OEM_COMMA, false, L","},
      {VK_OEM_2, false, L"/"},        {VK_DIVIDE, true, L"Num /"},       {VK_MULTIPLY, false, L"Num *"},
      {VK_ADD, false, L"Num +"},      {VK_SUBTRACT, false, L"Num -"},    {VK_CAPITAL, false, L"Caps Lock"},
      {VK_LWIN, true, L"Left Windows"}, {0xFF, false, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyName(c.vk, c.extended), c.name) << c.vk << " ext " << c.extended;
}

TEST(KeyNameTest, HotKeyBoxParameterGivesTheName) {
  // The hot-key box builds: scan code in bits 16-23, repeat 1, bit 24 for the
  // extended keys (Page Up ... Help and keys flagged extended).
  const int64_t lp = (static_cast<int64_t>(VirtualKeyToScanCode(VK_NEXT)) << 16) | 1 | (int64_t{1} << 24);
  EXPECT_EQ(GetKeyNameText(lp), L"Page Down");
  // The parameter here is 0x3F0001: scan code 0x3F, repeat count 1, extended bit clear.
  EXPECT_EQ(GetKeyNameText((int64_t{0x3F} << 16) | 1), L"F5");
  // A scan code without a name yields an empty string.
  EXPECT_EQ(GetKeyNameText(int64_t{0x7F} << 16), L"");
}

TEST(KeyNameTest, ScanCodesRoundTrip) {
  const unsigned plain[] = {'A', 'Q', '0', '9', VK_F1, VK_F11, VK_ESCAPE, VK_SPACE, VK_OEM_1, VK_NUMPAD0, VK_NUMPAD9};
  for (unsigned vk : plain) EXPECT_EQ(ScanCodeToVirtualKey(VirtualKeyToScanCode(vk), false), vk) << vk;
  const unsigned extended[] = {VK_LEFT, VK_HOME, VK_DELETE, VK_DIVIDE, VK_RCONTROL, VK_RMENU, VK_LWIN};
  // The scan code does not carry the extended flag, so the caller passes true to get these keys
  // back instead of their keypad or left-hand twins.
  for (unsigned vk : extended) EXPECT_EQ(ScanCodeToVirtualKey(VirtualKeyToScanCode(vk), true), vk) << vk;
  EXPECT_EQ(VirtualKeyToScanCode(VK_CONTROL), 0x1Du);
  // Zero means the key has no scan code.
  EXPECT_EQ(VirtualKeyToScanCode(0xFF), 0u);
}

TEST(KeyNameTest, KeyThatTypesACharacter) {
  struct Case {
    wchar_t ch;
    // Low byte is the virtual key, 0x100 adds Shift: L'%' gives 0x135, Shift with '5' (0x35). -1
    // means no key types the character.
    int16_t result;
  } cases[] = {{L'a', 'A'},         {L'A', 0x100 | 'A'},  {L'5', '5'},       {L'%', 0x100 | '5'},
               {L' ', VK_SPACE},    {L'-', VK_OEM_MINUS}, {L'?', 0x100 | VK_OEM_2}, {L'\r', VK_RETURN},
               {L'价', -1},          {L'\x01', -1}};
  for (const Case& c : cases) EXPECT_EQ(VkKeyScan(c.ch), c.result) << static_cast<int>(c.ch);
}

}  // namespace
}  // namespace platform::window
