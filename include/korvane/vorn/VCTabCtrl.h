// VCTabCtrl: a tab strip model. A list of tabs (text and caller's data), one
// of them current, a close button that follows the current tab, a second one
// for a hovered tab, an add button and a menu button, four strip positions,
// four tab styles and two layouts. The owner hears switches, closes (which it
// may veto or redirect) and add-button presses through three events. Tabs
// themselves are not painted: the control shows its frame and its child
// buttons. UI thread only.
#include "korvane/VornCtrl.h"

#ifndef KORVANE_VORN_VCTABCTRL_H
#define KORVANE_VORN_VCTABCTRL_H

#include <cstdint>

#include "korvane/vorn/VCTextPanel.h"

// Side of the control that holds the strip; 0 and 1 are horizontal strips.
enum VC_TAB_POSITION : int32_t {
  VC_TAB_POS_BOTTOM = 0,
  VC_TAB_POS_TOP = 1,
  VC_TAB_POS_RIGHT = 2,
  VC_TAB_POS_LEFT = 3,
};

enum VC_TAB_STYLE : int32_t {
  VC_TAB_STYLE_STRAIGHT = 0,
  VC_TAB_STYLE_ROUND = 1,        // corner radius 4
  VC_TAB_STYLE_SLANT = 2,        // slanted sides
  VC_TAB_STYLE_SLANT_ROUND = 3,  // slanted sides, rounded corners
};

enum VC_TAB_LAYOUT : int32_t {
  VC_TAB_LAYOUT_START = 0,     // tabs from the strip's start, the add button after the last
  VC_TAB_LAYOUT_PACKED = 1,    // the add button near the end, tabs packed before it
};

typedef void (VCCallback::*VCOnCloseTab)(void* sender, int index, int& newTab, char& allow);
typedef void (VCCallback::*VCOnSwitchTab)(void* sender, int index);

struct VCTabState;
class VCDrawBtn;

class VCTabCtrl : public VCPanel {
 public:
  VCTabCtrl();
  ~VCTabCtrl() override;

  // text may hold several tab texts separated by CR and/or LF; each becomes
  // a tab with the same data at index, index + 1, ... (an index past the end
  // appends). A null text does nothing.
  void InsertTab(int index, const wchar_t* text, void* data);
  // Asks OnCloseTab (which may veto or pick the next tab), removes the tab
  // and switches.
  void CloseTab(int index);
  // Reports the switch (the event still sees the old current tab), then
  // makes index current. The index is not tested against the count.
  void SetTab(int index);
  int GetTab();
  unsigned GetTabCount();
  // 0 out of range; copies at most size - 1 characters and a zero; returns
  // the full length.
  unsigned GetTabText(int index, wchar_t* buf, unsigned size);
  int FindTab(const wchar_t* text);
  void* GetTabData(int index);

  void ShowCloseButton();
  void HideCloseButton();
  char IsShowCloseButton();
  void ShowAddButton();
  void HideAddButton();
  char IsShowAddButton();
  void SetTabPosition(VC_TAB_POSITION position);
  VC_TAB_POSITION GetTabPosition();
  void SetTabStyle(VC_TAB_STYLE style);
  VC_TAB_STYLE GetTabStyle();
  void SetTabLayout(VC_TAB_LAYOUT layout);
  VC_TAB_LAYOUT GetTabLayout();
  void SetTabSize(float w, float h);
  void GetTabSize(float& w, float& h);
  void SetTabMargin(float lead, float trail);
  void GetTabMargin(float& lead, float& trail);
  void SetSelBackColor(const D3DCOLORVALUE& color);
  void SetSelTextColor(const D3DCOLORVALUE& color);
  void GetSelBackColor(D3DCOLORVALUE& color);
  void GetSelTextColor(D3DCOLORVALUE& color);

  void SetOnAddTabClick(void* owner, VCOnNotify fn);
  void SetOnCloseTab(void* owner, VCOnCloseTab fn);
  void SetOnSwitchTab(void* owner, VCOnSwitchTab fn);
  // The event, then the virtual reaction (for a close: only while allowed).
  void DoMsgAddTabClick();
  void DoMsgSwitchTab(int index);
  void DoMsgCloseTab(int index, int& newTab, char& allow);

  using VCPanel::GetReadDirect;
  using VCPanel::GetWordWarp;
  using VCPanel::SetReadDirect;
  using VCPanel::SetWordWarp;

 protected:
  virtual void MsgAddTabClick() {}
  virtual void MsgCloseTab(int index, int& newTab, char& allow) {}
  virtual void MsgSwitchTab(int index) {}

  void Call_OnAddTabClick();
  void Call_OnCloseTab(int index, int& newTab, char& allow);
  void Call_OnSwitchTab(int index);

  void MsgDraw(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgDragBegin(int dx, int dy, int x, int y, char& accept) override {}
  void MsgDragOver(int x, int y) override {}

  // Strip geometry in control coordinates.
  void GetTabRect(int index, D2D_RECT_F& rect);
  void GetAddBtnRect(D2D_RECT_F& rect);
  void GetMenuBtnRect(D2D_RECT_F& rect);
  // Outline parameters of a tab of the current style; moves rect along the
  // strip by radius + slant.
  void GetPathParam(float& slant, float& cornerA, float& cornerB, float& radius, D2D_SIZE_F& arc,
                    D2D_RECT_F& rect);
  // The tab does not fit before the buttons.
  char IsOutTab(D2D_RECT_F& rect);
  void ShowMenuBtn(char show);
  void MoveCloseBtn(char current, D2D_RECT_F& tabRect);
  char UpdateHOverTab(int x, int y);
  char AddBtnChangeStatus(VC_CTRL_STATUS status);
  // Tabs are not hit-tested here: always -1. The add button: always hit.
  int HitTestTab(int x, int y);
  char HitTestAddBtn(int x, int y);
  int GetAddBtnStatus();
  VCDrawBtn* GetCloseBtn(char hover);
  VCDrawBtn* GetMenuBtn();

 private:
  friend struct VCTabState;
  unsigned ShownCount();
  VCTabState* tab_;
};

#endif  // KORVANE_VORN_VCTABCTRL_H
