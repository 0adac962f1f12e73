// VCHotkeyBox: key-downs to hot-key values, values to texts with the window
// layer's key names.
#include <string>

#include "TextUtil.h"
#include "korvane/vorn/VCHotKey.h"
#include "platform/window/Window.h"

namespace window = platform::window;

void VCHotKeyText(unsigned short hotKey, wchar_t* buf, unsigned size) {
  if (!buf || size == 0) return;
  std::wstring text = vorn::HotKeyLabel(hotKey);
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  text.copy(buf, n);
  buf[n] = 0;
}

struct VCHotkeyBoxState {
  unsigned short hotKey = 0;
};

VCHotkeyBox::VCHotkeyBox() : hotkey_(new VCHotkeyBoxState()) {
  SetHAlign(VC_H_ALIGN_LEFT);
  // The box keeps its colour under the mouse.
  D3DCOLORVALUE c;
  VCFrameCtrl::GetBackColor(c, VC_STATUS_NORMAL);
  SetBackColor(c, VC_STATUS_HOVER);
  SetBackColor(c, VC_STATUS_DOWN);
}

VCHotkeyBox::~VCHotkeyBox() {
  delete hotkey_;
  hotkey_ = nullptr;
}

unsigned short VCHotkeyBox::GetHotkey() const { return hotkey_->hotKey; }

void VCHotkeyBox::SetHotKey(unsigned short hotKey) {
  if (hotKey == hotkey_->hotKey) return;
  hotkey_->hotKey = hotKey;
  wchar_t text[1024];
  VCHotKeyText(hotKey, text, 1024);
  SetText(text);
}

void VCHotkeyBox::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  unsigned short shift = GetShiftState();
  unsigned short value = 0;
  if (shift & 0x03) value |= VC_HOTKEY_SHIFT;
  if (shift & 0x0C) value |= VC_HOTKEY_CTRL;
  if (shift & 0x30) value |= VC_HOTKEY_ALT;
  if (flags & (1u << 24)) value |= VC_HOTKEY_EXTENDED;
  switch (vkey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
      break;
    default:
      value |= vkey;
      break;
  }
  SetHotKey(value);
}
