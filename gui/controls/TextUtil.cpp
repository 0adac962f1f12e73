// Helpers shared by the controls (TextUtil.h).
#include "TextUtil.h"

#include "korvane/vorn/VCHotKey.h"
#include "platform/window/Window.h"

namespace vorn {

std::vector<std::wstring> SplitLines(const wchar_t* text) {
  std::vector<std::wstring> lines;
  if (!text) return lines;
  const wchar_t* p = text;
  std::wstring cur;
  bool any = false;
  while (*p) {
    if (*p == L'\r' || *p == L'\n') {
      lines.push_back(cur);
      cur.clear();
      while (*p == L'\r' || *p == L'\n') ++p;
      any = false;
      continue;
    }
    cur.push_back(*p++);
    any = true;
  }
  if (any || lines.empty()) lines.push_back(cur);
  return lines;
}

std::wstring HotKeyLabel(unsigned short hotKey) {
  std::wstring label;
  if (hotKey & VC_HOTKEY_SHIFT) label += L"Shift+";
  if (hotKey & VC_HOTKEY_CTRL) label += L"Ctrl+";
  if (hotKey & VC_HOTKEY_ALT) label += L"Alt+";
  const unsigned vkey = hotKey & 0xFF;
  const bool extended = (hotKey & VC_HOTKEY_EXTENDED) || (vkey >= 0x21 && vkey <= 0x2F);
  const int64_t lParam = 1 | (int64_t(platform::window::VirtualKeyToScanCode(vkey) & 0xFF) << 16) |
                         (extended ? (int64_t(1) << 24) : 0);
  label += platform::window::GetKeyNameText(lParam);
  return label;
}

}  // namespace vorn
