// VCEdit's private block, shared by its two source files (editing and input
// in EditBox.cpp; caret, scrolling, drawing and focus in EditDraw.cpp).
#pragma once
#include <memory>
#include <string>

#include "VCString.h"
#include "korvane/vorn/VCEdit.h"
#include "platform/gfx/Gfx.h"

// Receives the caret timer's ticks and the scroll bars' events for the box.
struct VCEdit::Sink : VCCallback {
  VCEdit* edit = nullptr;
  void Tick(void* sender) { edit->DoTimer(sender); }
  void Scroll(void* sender, char vertical, float position) { edit->DoScroll(sender, vertical, position); }
};

struct VCEditState {
  D3DCOLORVALUE selBack{0.15f, 0.4f, 0.7f, 0.5f};
  D3DCOLORVALUE selText{0.85f, 0.85f, 0.85f, 1};
  D3DCOLORVALUE tipColor{0.41f, 0.41f, 0.41f, 1};
  std::unique_ptr<platform::gfx::TextLayout> tipLayout;
  uint32_t maxLength = 4294967295u;
  uint32_t anchor = 0;
  int32_t length = 0;
  VC_CHAR_CASE charCase = VC_CHAR_CASE_NORMAL;
  uint8_t readOnly = 0;
  uint8_t autoSel = 0;
  uint8_t multiline = 0;
  uint8_t switchInputMode = 0;
  VCString tipText;
  wchar_t passwordChar = 0;
  VCString realText;
  VCScrollBar* vbar = nullptr;
  VCScrollBar* hbar = nullptr;
  VCTimer caretTimer;
  uint8_t focusJustGained = 0;
  int32_t drawCaretNow = 0;
  D3DCOLORVALUE caretColor{1.0f, 0.6f, 0.0f, 1.0f};
  D2D_RECT_F caret{2, 2, 1, 20};  // x, y, width, height
  uint8_t caretPhase = 0;
  uint8_t insertMode = 1;
  uint8_t pasteEnabled = 1;
  uint8_t imeDetached = 0;  // this box closed the window's input method
  uint8_t imeWasOpen = 0;
  uint32_t imeWindowId = 0;  // the window it closed (looked up by id: it may be gone)
  VCEdit::Sink sink;
};

namespace vorn {

// Modifier classes of the edit keys, from VCBaseCtrl::GetShiftState.
enum class Mods { kNone, kShift, kCtrl, kShiftCtrl, kOther };

inline Mods ModsOf(unsigned short s) {
  const unsigned shift = s & 0x03u, ctrl = s & 0x0Cu, other = s & ~0x0Fu;
  if (s == 0) return Mods::kNone;
  if (shift && ctrl) return Mods::kShiftCtrl;
  if (other) return Mods::kOther;
  return shift ? Mods::kShift : Mods::kCtrl;
}

}  // namespace vorn
