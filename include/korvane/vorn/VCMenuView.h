// VCMenuView: one open level of a VCMenu, a panel filling a pop-up form of its
// own. It lays the visible items out with the current menu theme, draws them
// (check marks, texts, hot-key labels, sub-menu arrows, separators, the
// highlighted row), follows the pointer and the keyboard, opens and closes
// sub-menu levels and hands a chosen item to VCMenu::DoMsgCommand. Menus make
// and delete their views; plug-ins never do.
#include "korvane/VornCtrl.h"

#ifndef KORVANE_VORN_VCMENUVIEW_H
#define KORVANE_VORN_VCMENUVIEW_H

#include "korvane/vorn/VCMenu.h"
#include "korvane/vorn/VCTextPanel.h"

struct VCMenuViewState;

class VCMenuView : public VCPanel {
 public:
  explicit VCMenuView(VCMenu* menu);
  ~VCMenuView() override;

  VCMenu* GetMenu() const;
  // Index of the highlighted item, -1 for none.
  int GetHover() const;
  // Item under a point of the view; -1 outside the rows, on a separator or a
  // disabled item.
  int HitTest(int x, int y) const;
  // The label of a 16-bit hot key ("Shift+", "Ctrl+", "Alt+" and the key's
  // name from the window layer); copies at most size - 1 units, returns the
  // label's length. 0 gives the empty label.
  static unsigned FormatHotKey(unsigned short hotKey, wchar_t* buf, unsigned size);
  // The theme every open view lays out and draws with.
  static VCMenuTheme* GetCurrentTheme();

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseEnter() override;
  void MsgKillFocus() override;
  void MsgClick(unsigned short keys, int x, int y) override;

 private:
  friend class VCMenu;
  friend struct VCMenuForm;
  void ShowAt(int x, int y);
  void FormGone();
  void ChangeHover(int index, bool arm);
  void OpenHoveredSubMenu();
  void CloseLevelsUp();
  void OnTick(void* sender);
  VCMenuViewState* view_;
};

#endif  // KORVANE_VORN_VCMENUVIEW_H
