// QuoteBoard's themed edit boxes: QuoteEdit (the plate bar's rename box)
// and SpainEdit (a spin edit that keeps its value within its limits, tells
// a change callback and redraws its owner). Colours from the skin.
#pragma once
#include "korvane/vorn/VCEdit.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace quoteboard {

class QuoteEdit : public VCEdit {
 public:
  QuoteEdit();
};

// The skin's edit colours on any edit box (again after a theme change).
void ApplyEditColours(VCEdit* edit);
void ApplySpinEditColours(VCSpinEdit* edit);

class SpainEdit;
typedef void (*SpainEditChange)(void* context, SpainEdit* edit);

class SpainEdit : public VCSpinEdit {
 public:
  explicit SpainEdit(VLCtrl* owner);
  void SetChangeCallback(void* context, SpainEditChange callback) {
    context_ = context;
    callback_ = callback;
  }
  char SetText(const wchar_t* text) override;

 protected:
  void DoMsgKeyChar(wchar_t& ch) override;
  void DoMsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void DoMsgMouseWheel(unsigned short keys, short delta) override;

 private:
  void Changed();
  VLCtrl* owner_;
  void* context_ = nullptr;
  SpainEditChange callback_ = nullptr;
};

}  // namespace quoteboard
