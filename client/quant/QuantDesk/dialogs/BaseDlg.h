// BaseDlg: the modal base of QuantDesk's dialogs, a frameless form centred
// over its owner (kept on the primary screen) with the owner dimmed black
// at alpha 0.15 while it runs; BaseDlgCtrl is its full-size title bar and
// frame, dragged by the title bar and closed by its close box (modal result
// 1). Derived dialogs set the size, title and icon and create their controls
// in InitCtrls. UI thread only.
#pragma once
#include <string>

#include "korvane/VornLib.h"

namespace quantdesk {

class BaseDlg;

class BaseDlgCtrl : public VLCtrl {
 public:
  explicit BaseDlgCtrl(BaseDlg* dialog) : dialog_(dialog) {}

  void Layout();
  void SetTitle(const wchar_t* text);
  const std::wstring& Title() const { return title_; }
  wchar_t icon = 0xE622;

  D2D_RECT_F WholeRect() const { return whole_; }
  D2D_RECT_F TitleRect() const { return titleBar_; }
  D2D_RECT_F IconRect() const { return iconRect_; }
  D2D_RECT_F TextRect() const { return textRect_; }
  D2D_RECT_F CloseRect() const { return closeRect_; }
  bool CloseHovered() const { return closeHover_; }

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;

 private:
  BaseDlg* dialog_;
  bool dragging_ = false;
  int dragX_ = 0, dragY_ = 0;
  bool closeHover_ = false;
  std::wstring title_;
  D2D_RECT_F whole_{}, titleBar_{}, iconRect_{}, textRect_{}, closeRect_{};
};

class BaseDlg : public VLForm {
 public:
  explicit BaseDlg(VLForm* owner);
  ~BaseDlg() override;

  // Runs the dialog modally; true when it ended with modal result 0 (OK).
  // False, and the dialog is closed unshown, without an owner form or title
  // bar. The dialog deletes itself when its run ends: only the result is
  // used afterwards.
  static bool DoModal(BaseDlg* dialog);

  // Where DoModal places a dialog of that size over an owner at (ox, oy)
  // with that size on a screen of that size.
  static POINT CentredPosition(int ox, int oy, int ow, int oh, int width, int height, int screenW, int screenH);

  // Ends the modal run with that result (0 OK, 1 Cancel) and closes the
  // dialog.
  // Only this with 0 makes the run OK: a close any other way (the desktop's
  // close request) cancels.
  void EndDialog(int result) {
    if (accepted_) *accepted_ = result == 0;
    SetModalResult(result);
    Close();
  }

  VLForm* Owner() const { return owner_; }
  BaseDlgCtrl* TitleBar() const { return titleBar_; }
  int width = 360;
  int height = 420;

 protected:
  // Creates and places the dialog's controls; empty here.
  virtual void InitCtrls() {}
  // The close box was pressed; empty here.
  virtual void OnClose() {}

 private:
  friend class BaseDlgCtrl;
  VLForm* owner_;
  BaseDlgCtrl* titleBar_;
  bool* accepted_ = nullptr;  // DoModal's own flag for the run going on
};

}  // namespace quantdesk
