// VCHotkeyBox: a panel that captures a key combination. The focused box
// takes every key-down and shows it as text ("Ctrl+" followed by the key's
// name from the window layer); the owner reads it as a 16-bit hot-key value:
// bits 0-7 the virtual key (0 for modifiers alone), 0x100 extended key,
// 0x200 Shift, 0x400 Ctrl, 0x800 Alt.
#include "korvane/vorn/VCTextPanel.h"

#ifndef KORVANE_VORN_VCHOTKEY_H
#define KORVANE_VORN_VCHOTKEY_H

constexpr unsigned short VC_HOTKEY_EXTENDED = 0x100;
constexpr unsigned short VC_HOTKEY_SHIFT = 0x200;
constexpr unsigned short VC_HOTKEY_CTRL = 0x400;
constexpr unsigned short VC_HOTKEY_ALT = 0x800;

struct VCHotkeyBoxState;

class VCHotkeyBox : public VCPanel {
 public:
  VCHotkeyBox();
  ~VCHotkeyBox() override;

  // Sets the value and the text shown for it; nothing when unchanged.
  void SetHotKey(unsigned short hotKey);
  unsigned short GetHotkey() const;
  unsigned GetText(wchar_t* buf, unsigned size) const override { return VCPanel::GetText(buf, size); }

 protected:
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;

 private:
  VCHotkeyBoxState* hotkey_;
};

// The text of a hot-key value ("Shift+", "Ctrl+", "Alt+" and the key's name),
// cut to size - 1 characters and terminated.
void VCHotKeyText(unsigned short hotKey, wchar_t* buf, unsigned size);

#endif  // KORVANE_VORN_VCHOTKEY_H
