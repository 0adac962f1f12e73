// TPsdEdit: the password field of the login panels. Shows '*' for every
// character (copy and cut refused, the input method off), draws a line
// along its bottom edge and carries a keyboard button at its right end
// that drops the soft keyboard, freshly shuffled, under the field. The
// field owns the keyboard and its pop-up form. Nothing typed is logged.
#pragma once
#include <cstdint>
#include <memory>

#include "korvane/vorn/VCEdit.h"

namespace platform::gfx {
class Bitmap;
}

namespace logindesk {

class TKeyBoard;

class TPsdEdit : public VCEdit {
 public:
  TPsdEdit();
  ~TPsdEdit() override;

  TKeyBoard* Keyboard() const { return keyboard_; }
  VLForm* KeyboardForm() const { return popup_; }
  // Drops the keyboard under the field (what a click on the button does).
  void OpenKeyboard();
  // The keyboard's key callback.
  static void OnKeyboardKey(void* field, TKeyBoard* keyboard, unsigned char code);

  D2D_RECT_F ButtonRect{};
  int Pressed = 0;

 protected:
  void MsgSize(float w, float h) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgDraw(void* renderTarget) override;
  // Ctrl+C and Ctrl+X do nothing: the password never reaches the clipboard
  // and is not cut away unseen.
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  // Keeps the selection: the keyboard takes the focus, and its first key
  // must still replace the selected password.
  void MsgKillFocus() override;

 private:
  TKeyBoard* keyboard_;
  std::uint64_t keyboardSerial_;
  VLForm* popup_ = nullptr;
  std::unique_ptr<platform::gfx::Bitmap> icon_;
  bool iconLoaded_ = false;
};

}  // namespace logindesk
