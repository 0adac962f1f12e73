// The login windows' variants of the kit's controls: each is the kit's
// control with the look and the notifications the login windows give it,
// plus the text field that takes only certain characters and the factories
// that create the controls with the login windows' defaults.
#pragma once
#include <cstdint>
#include <string>

#include "Edits.h"
#include "Lists.h"
#include "SmallCtrls.h"
#include "korvane/vorn/VCSimpleCtrls.h"

class VCButton;

namespace logindesk {

// A check box telling its target 1329 after every click (the kit's tells
// 1361 before as well); the box in the frame colour of the current state.
class TCheck : public korvane::kit::TCheck {
 protected:
  void MsgClick(unsigned short keys, int x, int y) override;
  void DrawBox(korvane::kit::TPainter& painter, const D2D_RECT_F& box, bool checked) override;
};

// The read-only drop box's look, shared by TDownBox and TComBox: its own
// text (or the hint) left of a small downward triangle, framed (style 0) or
// underlined (style 1). It also carries an unsized drop button of its own.
template <class Box>
class DropBoxLook : public Box, public VCCallback {
 public:
  DropBoxLook();
  int Style = 1;
  VCButton* DropButton = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  virtual void BindEvents();

 private:
  void OnDropClick(void* sender, unsigned short keys, int x, int y);
  void OnDropDrawn(void* sender, void* renderTarget);
};

extern template class DropBoxLook<korvane::kit::TDownBox>;
extern template class DropBoxLook<korvane::kit::TComBox>;

class TDownBox : public DropBoxLook<korvane::kit::TDownBox> {};

// A drop box with an item list. Items of one text show once in the
// drop-down; a chosen row selects the first item of its text and is told
// to the target as 1039.
class TComBox : public DropBoxLook<korvane::kit::TComBox> {
 public:
  TComBox();
  // Data of the first item whose text is the box text; 0 for none.
  std::uint64_t GetSelData() const;
  // The second text of that item into buffer (at most size - 1 characters).
  void GetSelExtra(wchar_t* buffer, int size) const;
  const std::vector<Item>& GetItems() const { return Items(); }

  korvane::kit::baseproc* Target = nullptr;

 protected:
  void MsgSize(float w, float h) override;
  void BindEvents() override;

 private:
  static void OnRowChosen(void* owner, korvane::kit::TListCtrl* list, int row);
};

// The hint is the kit's Prompt (in its own PromptFormat when set), placed
// by the field's vertical alignment.
template <class Edit>
class EditLook : public Edit {
 public:
  EditLook();
  int Style = 1;

 protected:
  void MsgDraw(void* renderTarget) override;
};

extern template class EditLook<korvane::kit::TEdit>;
extern template class EditLook<korvane::kit::TNumberEdit>;

class TEdit : public EditLook<korvane::kit::TEdit> {};

// Typed characters filtered before the edit sees them: mode 0 control
// characters, space, "!" to ")", "-", digits and ASCII letters; mode 1
// digits; any other mode nothing.
class TFilterEdit : public TEdit {
 public:
  int FilterMode = 0;
  static bool Accepts(int mode, wchar_t c);

 protected:
  void MsgKeyChar(wchar_t& ch) override;
};

// Whole numbers: typed characters held to the pattern (not to the range),
// the wheel stepping within the range as the clamp mode says.
class TNumberEdit : public EditLook<korvane::kit::TNumberEdit> {
 public:
  TNumberEdit();
};

// A tool tip in a small form of its own, in the login windows' colours.
class TTipForm : public korvane::kit::TTipForm {
 public:
  explicit TTipForm(VLForm* owner);
  // The text (at most 127 characters) in a width x height tip at a screen point.
  void ShowTip(const wchar_t* text, int x, int y, int width, int height);

 protected:
  void OnDraw(void* renderTarget, char full) override;
};

// Factories: create, style with the login palette and, given a parent, add.
TComBox* NewComBox(VLCtrl* parent, float fontSize);
TDownBox* NewDownBox(VLCtrl* parent);
TEdit* NewEdit(VLCtrl* parent, float width, float height, VC_V_ALIGN vAlign, unsigned maxLength, bool password);
TCheck* NewCheck(VLCtrl* parent, const wchar_t* text);
VCLabel* NewLabel(VLCtrl* parent, const wchar_t* text);

}  // namespace logindesk
