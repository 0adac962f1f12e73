// Keys: desktop scan codes to virtual-key codes and PC set-1 scan codes (the
// scan codes key messages carry and key names are looked up by), the key
// state that translated input maintains, key names in the manner of
// GetKeyNameText on a US keyboard, and the key that types a character.
#include <cctype>

#include "WindowInternal.h"

namespace platform::window {
namespace {

// The extended flag tells apart keys that share a scan code, such as Enter and keypad Enter, both
// 0x1C. Lookups run from the top and take the first match, so row order matters where a virtual
// key appears twice: VK_RETURN finds the main Enter.
struct KeyRow {
  SDL_Scancode sdl;
  unsigned vkey;
  unsigned scan;
  bool extended;
};

// Main block, function keys, navigation block, modifiers. The keypad follows
// separately because its keys depend on Num Lock.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false}, {SDL_SCANCODE_B, 'B', 0x30, false}, {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0x20, false}, {SDL_SCANCODE_E, 'E', 0x12, false}, {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false}, {SDL_SCANCODE_H, 'H', 0x23, false}, {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_J, 'J', 0x24, false}, {SDL_SCANCODE_K, 'K', 0x25, false}, {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false}, {SDL_SCANCODE_N, 'N', 0x31, false}, {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false}, {SDL_SCANCODE_Q, 'Q', 0x10, false}, {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false}, {SDL_SCANCODE_T, 'T', 0x14, false}, {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false}, {SDL_SCANCODE_W, 'W', 0x11, false}, {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false}, {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false}, {SDL_SCANCODE_2, '2', 0x03, false}, {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false}, {SDL_SCANCODE_5, '5', 0x06, false}, {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false}, {SDL_SCANCODE_8, '8', 0x09, false}, {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false}, {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false}, {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false}, {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false}, {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false}, {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false}, {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false}, {SDL_SCANCODE_F2, VK_F2, 0x3C, false}, {SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false}, {SDL_SCANCODE_F5, VK_F5, 0x3F, false}, {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false}, {SDL_SCANCODE_F8, VK_F8, 0x42, false}, {SDL_SCANCODE_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false}, {SDL_SCANCODE_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false}, {SDL_SCANCODE_F13, VK_F13, 0x64, false},
    {SDL_SCANCODE_F14, VK_F14, 0x65, false}, {SDL_SCANCODE_F15, VK_F15, 0x66, false},
    {SDL_SCANCODE_F16, VK_F16, 0x67, false}, {SDL_SCANCODE_F17, VK_F17, 0x68, false},
    {SDL_SCANCODE_F18, VK_F18, 0x69, false}, {SDL_SCANCODE_F19, VK_F19, 0x6A, false},
    {SDL_SCANCODE_F20, VK_F20, 0x6B, false}, {SDL_SCANCODE_F21, VK_F21, 0x6C, false},
    {SDL_SCANCODE_F22, VK_F22, 0x6D, false}, {SDL_SCANCODE_F23, VK_F23, 0x6E, false},
    {SDL_SCANCODE_F24, VK_F24, 0x76, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false}, {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true}, {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true}, {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true}, {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true}, {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true}, {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL, 0x1D, false}, {SDL_SCANCODE_RCTRL, VK_RCONTROL, 0x1D, true},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT, 0x2A, false}, {SDL_SCANCODE_RSHIFT, VK_RSHIFT, 0x36, false},
    {SDL_SCANCODE_LALT, VK_LMENU, 0x38, false}, {SDL_SCANCODE_RALT, VK_RMENU, 0x38, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true}, {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true}, {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false}, {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
};

// Keypad digits: with Num Lock the digit, without it the navigation key
// (not extended, so its name is "Num 7" and so on).
struct PadRow {
  SDL_Scancode sdl;
  unsigned digit;
  unsigned nav;
  unsigned scan;
};
// These scan codes are also used by the navigation block in kKeys, where the extended flag is set:
// 0x47 is keypad 7 without it and Home with it.
constexpr PadRow kPad[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 0x52}, {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_END, 0x4F},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN, 0x50},   {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT, 0x51},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT, 0x4B},   {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR, 0x4C},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT, 0x4D},  {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME, 0x47},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP, 0x48},     {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_PRIOR, 0x49},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 0x53},
};

// Key names by set-1 scan code, without and with the extended bit.
struct NameRow {
  // A null name means that form of the key has no name of its own; GetKeyNameText then uses the
  // other one.
  unsigned scan;
  const wchar_t* plain;
  const wchar_t* extended;
};
// Letters, digits and function keys are missing on purpose: GetKeyNameText derives their names
// from kKeys when no row here matches.
constexpr NameRow kNames[] = {
    {0x01, L"Esc", nullptr},         {0x0C, L"-", nullptr},
    {0x0D, L"=", nullptr},           {0x0E, L"Backspace", nullptr},
    {0x0F, L"Tab", nullptr},         {0x1A, L"[", nullptr},
    {0x1B, L"]", nullptr},           {0x1C, L"Enter", L"Num Enter"},
    {0x1D, L"Ctrl", L"Right Ctrl"},  {0x27, L";", nullptr},
    {0x28, L"'", nullptr},           {0x29, L"`", nullptr},
    {0x2A, L"Shift", nullptr},       {0x2B, L"\\", nullptr},
    {0x33, L",", nullptr},           {0x34, L".", nullptr},
    {0x35, L"/", L"Num /"},          {0x36, L"Right Shift", nullptr},
    {0x37, L"Num *", L"Prnt Scrn"},  {0x38, L"Alt", L"Right Alt"},
    {0x39, L"Space", nullptr},       {0x3A, L"Caps Lock", nullptr},
    {0x45, L"Pause", L"Num Lock"},   {0x46, L"Scroll Lock", L"Break"},
    {0x47, L"Num 7", L"Home"},       {0x48, L"Num 8", L"Up"},
    {0x49, L"Num 9", L"Page Up"},    {0x4A, L"Num -", nullptr},
    {0x4B, L"Num 4", L"Left"},       {0x4C, L"Num 5", nullptr},
    {0x4D, L"Num 6", L"Right"},      {0x4E, L"Num +", nullptr},
    {0x4F, L"Num 1", L"End"},        {0x50, L"Num 2", L"Down"},
    {0x51, L"Num 3", L"Page Down"},  {0x52, L"Num 0", L"Insert"},
    {0x53, L"Num Del", L"Delete"},   {0x56, L"\\", nullptr},
    {0x5B, nullptr, L"Left Windows"}, {0x5C, nullptr, L"Right Windows"},
    {0x5D, nullptr, L"Application"},
};

}  // namespace

// Num Lock changes only the virtual key of the keypad rows. Keypad 7 gives VK_NUMPAD7 with it and
// VK_HOME without, and in both cases scan code 0x47, not extended. A key in neither table gives an
// empty KeyInfo.
KeyInfo KeyFromScancode(SDL_Scancode sc, bool numLock) {
  for (const KeyRow& k : kKeys)
    if (k.sdl == sc) return {k.vkey, k.scan, k.extended};
  for (const PadRow& p : kPad)
    if (p.sdl == sc) return {numLock ? p.digit : p.nav, p.scan, false};
  return {};
}

// The generic modifiers are in neither table, and VK_RETURN is in kKeys twice, so these are
// settled first. Elsewhere the extended flag has no effect: a navigation key such as VK_HOME leads
// to the navigation block, not to the keypad, because keypad rows are matched by digit only.
SDL_Scancode ScancodeFromKey(unsigned vkey, bool extended) {
  switch (vkey) {
    case VK_SHIFT: return SDL_SCANCODE_LSHIFT;
    case VK_CONTROL: return extended ? SDL_SCANCODE_RCTRL : SDL_SCANCODE_LCTRL;
    case VK_MENU: return extended ? SDL_SCANCODE_RALT : SDL_SCANCODE_LALT;
    case VK_RETURN: return extended ? SDL_SCANCODE_KP_ENTER : SDL_SCANCODE_RETURN;
    default: break;
  }
  for (const KeyRow& k : kKeys)
    if (k.vkey == vkey) return k.sdl;
  for (const PadRow& p : kPad)
    if (p.digit == vkey) return p.sdl;
  return SDL_SCANCODE_UNKNOWN;
}

// Stores the key itself, then works out the generic modifier from its two sides. With both Shift
// keys held, releasing the left one leaves VK_SHIFT down because VK_RSHIFT still has 0x80. Passing
// VK_SHIFT itself changes only the generic entry, so input should name the side.
void SetKeyState(unsigned vkey, bool down) {
  Context& c = Ctx();
  // The mask keeps the index within 0 to 255 whatever code comes in.
  auto set = [&](unsigned vk, bool d) { c.keys[vk & 0xFF].store(d ? 0x80 : 0); };
  set(vkey, down);
  // Must run after the side's own state is stored, or the generic key would lag one event behind.
  auto either = [&](unsigned generic, unsigned left, unsigned right) {
    set(generic, (c.keys[left].load() | c.keys[right].load()) & 0x80);
  };
  switch (vkey) {
    case VK_LSHIFT: case VK_RSHIFT: either(VK_SHIFT, VK_LSHIFT, VK_RSHIFT); break;
    case VK_LCONTROL: case VK_RCONTROL: either(VK_CONTROL, VK_LCONTROL, VK_RCONTROL); break;
    case VK_LMENU: case VK_RMENU: either(VK_MENU, VK_LMENU, VK_RMENU); break;
    default: break;
  }
}

// Codes past the table count as not pressed instead of being folded into it, unlike in
// SetKeyState.
bool IsKeyDown(unsigned vkey) { return vkey < 256 && (Ctx().keys[vkey].load() & 0x80) != 0; }

// Shift and Control are read from their generic entries, so either side of the keyboard sets the
// flag.
unsigned GetMouseKeyFlags() {
  unsigned f = 0;
  if (IsKeyDown(VK_LBUTTON)) f |= MK_LBUTTON;
  if (IsKeyDown(VK_RBUTTON)) f |= MK_RBUTTON;
  if (IsKeyDown(VK_MBUTTON)) f |= MK_MBUTTON;
  if (IsKeyDown(VK_SHIFT)) f |= MK_SHIFT;
  if (IsKeyDown(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

// Generic modifiers answer with the scan code of their left key. The extended flag is lost here:
// VK_HOME and VK_NUMPAD7 both give 0x47, so a caller who must tell them apart has to carry it
// separately. 0 means no such key.
unsigned VirtualKeyToScanCode(unsigned vkey) {
  switch (vkey) {
    case VK_SHIFT: return 0x2A;
    case VK_CONTROL: return 0x1D;
    case VK_MENU: return 0x38;
    default: break;
  }
  for (const KeyRow& k : kKeys)
    if (k.vkey == vkey) return k.scan;
  for (const PadRow& p : kPad)
    if (p.digit == vkey) return p.scan;
  return 0;
}

// With 0x47 the extended form gives VK_HOME and the plain one VK_NUMPAD7; Num Lock is not
// considered. Modifiers come back by side, so plain 0x1D is VK_LCONTROL rather than VK_CONTROL.
unsigned ScanCodeToVirtualKey(unsigned scanCode, bool extended) {
  for (const KeyRow& k : kKeys)
    if (k.scan == scanCode && k.extended == extended) return k.vkey;
  if (!extended)
    for (const PadRow& p : kPad)
      if (p.scan == scanCode) return p.digit;
  return 0;
}

std::wstring GetKeyNameText(int64_t lParam) {
  // Laid out as in a key message: bits 16 to 23 hold the scan code and bit 24 the extended flag.
  const unsigned scan = static_cast<unsigned>((lParam >> 16) & 0xFF);
  const bool extended = ((lParam >> 24) & 1) != 0;
  for (const NameRow& n : kNames) {
    if (n.scan != scan) continue;
    // Takes the name for the requested form and falls back to the other: 0x2A with the extended
    // bit is still "Shift", and 0x5B without it is still "Left Windows".
    const wchar_t* name = extended && n.extended ? n.extended : n.plain;
    if (!name) name = n.extended;
    return name ? name : L"";
  }
  // Letters, digits and function keys are named by their key.
  for (const KeyRow& k : kKeys) {
    // The extended bit of lParam plays no part from here on; only plain rows can supply a name.
    if (k.scan != scan || k.extended) continue;
    // For letters and digits the virtual-key code equals the character, so the code itself is the
    // name.
    if ((k.vkey >= 'A' && k.vkey <= 'Z') || (k.vkey >= '0' && k.vkey <= '9')) return std::wstring(1, static_cast<wchar_t>(k.vkey));
    // The function key codes are consecutive: VK_F5 is 0x74 and VK_F1 is 0x70, so 4 + 1 gives
    // "F5".
    if (k.vkey >= VK_F1 && k.vkey <= VK_F24) return L"F" + std::to_wstring(k.vkey - VK_F1 + 1);
  }
  return L"";
}

// Packs the key into the form GetKeyNameText reads. The caller must supply the extended flag:
// VK_HOME is named "Home" with it and "Num 7" without.
std::wstring KeyName(unsigned vkey, bool extended) {
  const unsigned scan = VirtualKeyToScanCode(vkey);
  if (scan == 0) return L"";
  // The low 1 is the repeat count a key message would carry; the name lookup ignores it.
  int64_t lp = (static_cast<int64_t>(scan) << 16) | 1;
  if (extended) lp |= int64_t{1} << 24;
  return GetKeyNameText(lp);
}

// The low byte is the virtual key and 0x100 means Shift is needed: 'a' gives 0x41 and 'A' gives
// 0x141. A character with no key on the US layout gives -1, which no valid result equals.
int16_t VkKeyScan(wchar_t ch) {
  if (ch >= L'a' && ch <= L'z') return static_cast<int16_t>(ch - L'a' + 'A');
  if (ch >= L'A' && ch <= L'Z') return static_cast<int16_t>(0x100 | ch);
  if (ch >= L'0' && ch <= L'9') return static_cast<int16_t>(ch);
  // The position in the string is the digit: '!' stands at 1 and gives 0x131. The loop stops at
  // 10, so the terminator is not compared and a null character does not match.
  static const wchar_t kShiftedDigits[] = L")!@#$%^&*(";
  for (int i = 0; i < 10; ++i)
    if (ch == kShiftedDigits[i]) return static_cast<int16_t>(0x100 | ('0' + i));
  struct Punct {
    wchar_t plain, shifted;
    unsigned vk;
  };
  // One row holds both characters of a key: '-' gives VK_OEM_MINUS, and '_' the same code with
  // 0x100 added.
  static const Punct kPunct[] = {{L'-', L'_', VK_OEM_MINUS}, {L'=', L'+', VK_OEM_PLUS}, {L'[', L'{', VK_OEM_4},
                                 {L']', L'}', VK_OEM_6},     {L'\\', L'|', VK_OEM_5},   {L';', L':', VK_OEM_1},
                                 {L'\'', L'"', VK_OEM_7},    {L'`', L'~', VK_OEM_3},    {L',', L'<', VK_OEM_COMMA},
                                 {L'.', L'>', VK_OEM_PERIOD}, {L'/', L'?', VK_OEM_2}};
  for (const Punct& p : kPunct) {
    if (ch == p.plain) return static_cast<int16_t>(p.vk);
    if (ch == p.shifted) return static_cast<int16_t>(0x100 | p.vk);
  }
  // These keys need no Shift, so the bare code is returned.
  switch (ch) {
    case L' ': return VK_SPACE;
    case L'\r': return VK_RETURN;
    case L'\t': return VK_TAB;
    case L'\b': return VK_BACK;
    case 0x1B: return VK_ESCAPE;
    default: return -1;
  }
}

}  // namespace platform::window
