// The kit's message box: VornMsgBoxCtrl (a title bar with the warning glyph
// and a close glyph, a wrapped message, one or two buttons, an optional
// check row and options) on a form of its own, and TCoverBothBox, which
// places it and runs it modally. Results: 0 left button (Esc in a
// one-button box), 1 right button (Esc in a two-button box), 2 and 3 Enter
// on them with the check row checked, 4 the close glyph.
#pragma once
#include <string>
#include <vector>

#include "KitColors.h"
#include "korvane/VornCtrl.h"

namespace korvane::kit {

struct MsgBoxLayout {
  D2D_RECT_F TextRect{};
  D2D_RECT_F CheckRect{};
  D2D_RECT_F LeftButtonRect{};
  D2D_RECT_F RightButtonRect{};
  int BoxHeight = 0;
};
// measure: the width of one line of the message in the box's text format.
using LineMeasure = float (*)(const std::wstring& line);
MsgBoxLayout LayoutMsgBox(const std::wstring& message, int flags, int optionCount, LineMeasure measure);

struct MsgBoxTexts {
  std::wstring LeftCaption;   // the left (or only) button
  std::wstring RightCaption;  // the right button of a two-button box
};

class VornMsgBoxCtrl : public VLCtrl {
 public:
  VornMsgBoxCtrl(VLForm* owner, const wchar_t* message, const wchar_t* title, int flags,
                 const wchar_t (*options)[21], int optionCount, const MsgBoxTexts& texts, const KitColors& colors);
  void PlaceAt(int x, int y);
  // Ends the modal run with a result and closes the form (freeing the box).
  void End(int result);

  MsgBoxLayout Layout;
  D2D_RECT_F TitleRect{38, 0, 219, 30};
  D2D_RECT_F CloseRect{219, 1, 248, 28};
  int Flags = 0;
  std::vector<std::wstring> Options;
  int HoverIndex = -1;
  std::wstring Title, Message;
  int BoxWidth = 249;
  VLForm* Form = nullptr;
  VLForm* OwnerForm = nullptr;
  bool Checked = false;
  VCPanel* LeftButton = nullptr;
  VCPanel* RightButton = nullptr;
  KitColors Colors;

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;

 private:
  bool dragging_ = false;
  int dragX_ = 0, dragY_ = 0;
};

class TCoverBothBox {
 public:
  virtual ~TCoverBothBox() = default;
  // Builds, places (at the point, else the owner form's centre, else the
  // centre of the monitor under the cursor), runs modally; the result.
  virtual int Show(VLForm* owner, const wchar_t* message, const wchar_t* title, const POINT* at, int flags,
                   const wchar_t (*options)[21], int optionCount);
  // The two steps of Show, apart for callers that act on the box first.
  VornMsgBoxCtrl* Build(VLForm* owner, const wchar_t* message, const wchar_t* title, const POINT* at, int flags,
                        const wchar_t (*options)[21], int optionCount);
  static int Run(VornMsgBoxCtrl* box);

  MsgBoxTexts Texts;
  KitColors Colors;
};

}  // namespace korvane::kit
