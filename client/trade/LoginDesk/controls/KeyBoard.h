// TKeyBoard: the on-screen keyboard that drops down under a password edit.
// Its digit, letter and punctuation keys are dealt out in a fresh random
// order at every opening (drawn from the system's random source, so the
// positions say nothing about the keys); a click on a key hands one
// character code to its target. Caps and Shift are toggles of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "korvane/VornCtrl.h"

namespace platform::gfx {
class Bitmap;
}

namespace logindesk {

struct TKey {
  D2D_RECT_F rect{};  // edges included in hit tests
  unsigned char code = 0;
  unsigned char shiftCode = 0;
  int state = 0;  // 0 normal, 1 under the mouse, 2 pressed
  wchar_t label[10] = {};
  wchar_t shiftLabel[10] = {};
};

class TKeyBoard;
using KeyboardKey = void (*)(void* target, TKeyBoard* keyboard, unsigned char code);

class TKeyBoard : public VCBaseCtrl, public VCCallback {
 public:
  static constexpr int kWidth = 444, kHeight = 167;
  enum : unsigned char { kEsc = 0x1B, kBack = 0x08, kCaps = 0x14, kShift = 0x10, kEnter = 0x0D };

  TKeyBoard();
  ~TKeyBoard() override;

  // Rebuilds the four rows; rows 0 to 2 are shuffled before their fixed
  // keys are added, row 3 never. All keys normal.
  void BuildKeys();
  // Places every key (keyboard pixels).
  void LayoutKeys();
  const std::vector<std::unique_ptr<TKey>>& Row(int row) const { return rows_[row]; }
  // Hides the pop-up when the keyboard loses the focus to another window.
  void InstallKillFocus();

  bool Caps = false;
  bool Shift = false;
  VLForm* Popup = nullptr;       // the form that shows it, made by the edit
  VLForm* PopupOwner = nullptr;  // the edit's form
  void* KeyTarget = nullptr;
  KeyboardKey OnKey = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;

 private:
  void OnLostFocus(void* sender);
  void Shuffle(std::vector<std::unique_ptr<TKey>>& row);
  const platform::gfx::Bitmap* Image(int id);

  std::vector<std::unique_ptr<TKey>> rows_[4];
  std::unique_ptr<platform::gfx::Bitmap> images_[3];  // 110, 111, 112, decoded once
  bool imagesLoaded_ = false;
};

}  // namespace logindesk
