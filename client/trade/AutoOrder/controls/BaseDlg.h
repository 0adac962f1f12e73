// The two bases of AutoOrder's dialogs and tool windows: a frameless form
// with a 2-pixel frame in ThemeColors entry 2, a title bar of that colour
// with an icon glyph, the title and a close glyph, dragged by its title bar.
// BaseDlg is shown once (modal or modeless) and closed; BasePopDlg is kept
// and shown and hidden many times. Each creates one full-size title control
// beneath everything the derived window adds; it paints frame, body (its
// background colour) and title bar and handles dragging and the close glyph.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "korvane/VornLib.h"

namespace platform::gfx {
class TextFormat;
}

namespace autoorder {

class BasePopDlg;

// What the two title controls share: the five rectangles, the title, the
// drag and the close glyph's hover.
class TitleCtrlBase : public VLCtrl {
 public:
  static constexpr float kFrameWidth = 1.0f;  // drawn twice as wide
  static constexpr float kIconCellWidth = 26;
  static constexpr float kTextLeft = 35;
  static constexpr float kCloseFromRight = 26;
  static constexpr float kCloseToRight = 12;

  void SetTitle(const wchar_t* text) { title_ = text ? text : L""; }
  const std::wstring& GetTitle() const { return title_; }
  void SetIconGlyph(wchar_t glyph) { icon_ = glyph; }
  wchar_t GetIconGlyph() const { return icon_; }
  // Recomputes the rectangles from the control's size.
  virtual void Layout();

  D2D_RECT_F WholeRect() const { return whole_; }
  D2D_RECT_F TitleRect() const { return titleBar_; }
  D2D_RECT_F IconRect() const { return iconCell_; }
  D2D_RECT_F TextRect() const { return textCell_; }
  // Zero when the control has no close cell.
  D2D_RECT_F CloseRect() const { return closeCell_; }

 protected:
  explicit TitleCtrlBase(wchar_t icon) : icon_(icon) {}
  virtual int TitleHeight() const = 0;
  virtual bool HasClose() const { return true; }
  virtual platform::gfx::TextFormat* TitleFont() const = 0;
  virtual D3DCOLORVALUE TitleFill() const;
  virtual D3DCOLORVALUE IconColour() const;
  virtual bool IconShown() const { return true; }
  // A release inside the close cell.
  virtual void CloseFromGlyph() = 0;
  // A left press: true when the derived control took it.
  virtual bool SpecialPress(int, int) { return false; }
  virtual bool Draggable() const { return true; }

  void OnDraw(void* renderTarget, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;

  void EndDrag();

  D2D_RECT_F whole_{}, titleBar_{}, iconCell_{}, textCell_{}, closeCell_{};
  std::wstring title_;
  bool dragging_ = false;
  int dragX_ = 0, dragY_ = 0;
  bool closeHot_ = false;
  wchar_t icon_;
};

// The title control of BaseDlg: title bar 30 high, icon U+E622, title in
// ThemeTextFormats index 6; the close glyph ends the dialog with result -1.
class BaseDlgCtrl : public TitleCtrlBase {
 public:
  BaseDlgCtrl() : TitleCtrlBase(0xE622) {}

 protected:
  int TitleHeight() const override { return 30; }
  platform::gfx::TextFormat* TitleFont() const override;
  void CloseFromGlyph() override;
};

// The title control of BasePopDlg: title height and font, icon state (1
// draws the glyph green), no close cell when hidden, a white title bar; the
// close glyph hides the window.
class BasePopDlgCtrl : public TitleCtrlBase {
 public:
  BasePopDlgCtrl() : TitleCtrlBase(0) {}
  void SetTitleHeight(int height) { titleHeight_ = height; }
  int GetTitleHeight() const { return titleHeight_; }
  // Null keeps ThemeTextFormats index 6.
  void SetTitleFont(platform::gfx::TextFormat* format) { titleFont_ = format; }
  void SetIconState(std::uint8_t state) { iconState_ = state; }
  std::uint8_t GetIconState() const { return iconState_; }
  void SetCloseHidden(bool hidden) { closeHidden_ = hidden; }
  bool IsCloseHidden() const { return closeHidden_; }
  void SetWhiteTitle(bool white) { whiteTitle_ = white; }
  void SetIconShown(bool shown) { iconShown_ = shown; }

 protected:
  int TitleHeight() const override { return titleHeight_; }
  bool HasClose() const override { return !closeHidden_; }
  platform::gfx::TextFormat* TitleFont() const override;
  D3DCOLORVALUE TitleFill() const override;
  D3DCOLORVALUE IconColour() const override;
  bool IconShown() const override { return iconShown_; }
  void CloseFromGlyph() override;
  bool SpecialPress(int x, int y) override;
  bool Draggable() const override;

 private:
  BasePopDlg* Dialog() const;

  std::uint8_t iconState_ = 0;
  bool closeHidden_ = false;
  bool whiteTitle_ = false;
  bool iconShown_ = true;
  int titleHeight_ = 30;
  platform::gfx::TextFormat* titleFont_ = nullptr;
};

class BaseDlg : public VLForm {
 public:
  BaseDlg(VLForm* owner, bool modal);
  ~BaseDlg() override;

  // Stores the size and sets the client size; the title control is sized by
  // ShowDlg.
  void SetSize(int width, int height);
  void SetTitle(const wchar_t* text);
  void SetTitleIcon(wchar_t glyph);
  // Centred on the owner. Modal: the owner dimmed for the run, the result
  // of the run (-1 closed by its glyph). Modeless: shown, 0 at once. 0 and
  // nothing shown without an owner or title control. After a modal run the
  // dialog may be gone (closed through its glyph): the caller then uses
  // only the result.
  int ShowDlg();
  BaseDlgCtrl* GetTitleCtrl() const { return titleCtrl_; }
  VLForm* GetOwner() const { return owner_; }
  bool IsModalDlg() const { return modal_; }

 protected:
  BaseDlgCtrl* titleCtrl_;
  VLForm* owner_;
  int width_ = 360;
  int height_ = 420;
  bool modal_;
};

class BasePopDlg : public VLForm {
 public:
  explicit BasePopDlg(VLForm* owner);
  ~BasePopDlg() override;

  // Stores the size and sets the client size; OnSize lays the title out.
  void SetSize(int width, int height);
  // Sets the title and queues a redraw of the title control.
  void SetTitle(const wchar_t* text);
  // Icon state 1 draws the glyph in ThemeColors entry 0, any other in 1.
  void SetTitleIcon(wchar_t glyph, std::uint8_t state);
  // The order windows' names: SetTitleIcon (glyph, on ? 1 : 0), and the
  // icon glyph shown or hidden.
  void SetTitleButton(wchar_t glyph, bool on) { SetTitleIcon(glyph, on ? 1 : 0); }
  void ShowTitleButton(bool shown);
  void ShowTitleIcon(bool shown) { ShowTitleButton(shown); }
  void SetCloseHidden(bool hidden);
  void SetWhiteTitle(bool white);
  int GetTitleHeight() const;
  float GetBorderWidth() const { return TitleCtrlBase::kFrameWidth; }
  // Centred on the owner and shown; false without owner or title control.
  bool ShowDlg();
  // Hides a shown window, shows a hidden one; true (also when it can do
  // nothing).
  bool ToggleShow();
  virtual void HideDlg();
  // The spread-options pop-up writes its settings here; empty in the base.
  virtual void SaveConfig() {}
  BasePopDlgCtrl* GetTitleCtrl() const { return titleCtrl_; }
  VLForm* GetOwner() const { return owner_; }

 protected:
  void OnSize(unsigned int width, unsigned int height) override;

  BasePopDlgCtrl* titleCtrl_;
  VLForm* owner_;
  int width_ = 360;
  int height_ = 420;
};

// Names the one spread-options pop-up (PriorityTypeCtrl) whose title control
// hides it and has it save its settings on a left press outside it, and
// only captures the pointer on a press inside (it is never dragged). Null
// names none; a named pop-up that is destroyed is forgotten.
void SetSpreadOptionsPopup(BasePopDlg* popup);
BasePopDlg* GetSpreadOptionsPopup();

}  // namespace autoorder
