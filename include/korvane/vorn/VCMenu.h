// VCMenu: the toolkit's pop-up menu model, a tree of items (command id, text,
// optional sub-menu, check mark with auto-toggle and radio groups, enabled and
// visible flags, a hot-key label). Show opens it in a VCMenuView; choosing an
// item updates the check marks, closes every open level and calls the menu's
// Command handler. VCMenuTheme: the colours, metrics and font of the four
// shared menu themes. UI thread only.
#include "korvane/VornCtrl.h"

#ifndef KORVANE_VORN_VCMENU_H
#define KORVANE_VORN_VCMENU_H

#include <cstdint>

#include "korvane/vorn/VCHotKey.h"
#include "korvane/vorn/VCTextPanel.h"

enum VC_MENUTEMP_NO : int32_t {
  VC_MENUTEMP_0 = 0,
  VC_MENUTEMP_1 = 1,
  VC_MENUTEMP_2 = 2,
  VC_MENUTEMP_3 = 3,
};

// An item's hot key is the 16-bit value of the hot-key box (VCHotKey.h): the
// menu only shows its label and registers no key.

typedef void (VCCallback::*VCOnMenuCommand)(void* sender, unsigned int id);

class VCMenuView;
struct VCMenuState;
struct VCMenuThemeState;

class VCMenu {
 public:
  // parent: the menu whose item owns this one; null for a top menu.
  VCMenu(VCMenu* parent, VC_MENUTEMP_NO theme);
  virtual ~VCMenu();
  VCMenu(const VCMenu&) = delete;
  VCMenu& operator=(const VCMenu&) = delete;

  // Inserts before index when 0 <= index < count, appends otherwise. The text
  // "-" makes a separator.
  void InsertMenu(int index, const wchar_t* text, unsigned id, unsigned short hotKey = 0, char autoCheck = 0,
                  unsigned char groupId = 0);
  // Replaces id, text, hot key, auto-check and group; flags and sub-menu stay.
  void ModityMenu(int index, const wchar_t* text, unsigned id, unsigned short hotKey = 0, char autoCheck = 0,
                  unsigned char groupId = 0);
  void DeleteMenu(int index);
  // Removes every item (and sub-menu); a shown view is not touched.
  void Clear();

  int GetMenuInd(unsigned id) const;
  int GetMenuInd(const wchar_t* text) const;
  unsigned GetMenuId(int index) const;
  // buf[0] = 0, then at most size - 1 units; returns the text's full length.
  unsigned GetMenuName(int index, wchar_t* buf, unsigned size) const;
  unsigned short GetHotKey(int index) const;
  unsigned GetCount() const;

  void SetVisible(int index, char visible);
  virtual void SetEnabled(int index, char enabled);
  void SetChecked(int index, char checked);
  char GetVisible(int index) const;
  char GetEnabled(int index) const;
  char GetChecked(int index) const;
  char IsSeparator(int index) const;
  char GetAutoCheck(int index) const;
  unsigned char GetGroupId(int index) const;

  VCMenu* GetParent() const;
  // The item's sub-menu, created (theme 0) when absent; null outside.
  VCMenu* CreateSubMenu(int index);
  VCMenu* GetSubMenu(int index) const;
  // The item has a sub-menu with at least one visible item.
  char ExistSubMenu(int index) const;

  VCMenuView* GetView() const;
  // Shows the menu with its top-left corner at a screen point in DIPs.
  void Show(int x, int y);
  // Closes this level: hides and deletes the view (its form closes with it).
  void Hide();

  void SetOnCommand(void* owner, VCOnMenuCommand fn);
  void Call_OnCommand(unsigned id);
  // Chooses the item with that id (see the view): check marks, closing every
  // level up to the top, then the Command handler of this menu.
  void DoMsgCommand(unsigned id);
  void MsgCommand(unsigned id) {}

  // Takes effect when the view is next created.
  void SetMenuTempNo(VC_MENUTEMP_NO theme);
  VC_MENUTEMP_NO GetMenuTempNo() const;
  // Drops leading separators and runs of separators; a trailing one stays.
  void TrimSeparator();

 private:
  friend class VCMenuView;
  // The view tells its menu that it is gone (its form was destroyed).
  void ViewGone(VCMenuView* view);
  VCMenuState* menu_;
};

// Colours, metrics and font with which menus are drawn. Four shared themes,
// created on first use and kept to the end of the process.
class VCMenuTheme {
 public:
  VCMenuTheme(const VCMenuTheme&) = delete;
  VCMenuTheme& operator=(const VCMenuTheme&) = delete;

  // Numbers outside 0-3 give theme 0.
  static VCMenuTheme* GetMenuTheme(VC_MENUTEMP_NO n);
  // For n in 1-3 and theme n already created: theme 0 shares theme n's values
  // from now on (reads and writes alike).
  static void VCSetAutoThemeNo(VC_MENUTEMP_NO n);

  void SetMargin(const VC_MARGIN& margin);
  void GetMargin(VC_MARGIN& margin) const;
  void SetItemHeight(float v);
  float GetItemHeight() const;
  void SetSeparatorHeight(float v);
  float GetSeparatorHeight() const;
  void SetIcoLeft(float v);
  float GetIcoLeft() const;
  void SetTxtLeft(float v);
  float GetTxtLeft() const;
  void SetArrowIndent(float v);
  float GetArrowIndent() const;
  void SetSubmenuIndent(float v);
  float GetSubmenuIndent() const;
  void SetTxtShortkeyGap(float v);
  float GetTxtShortkeyGap() const;

  void SetFrameColor(const D3DCOLORVALUE& c);
  void GetFrameColor(D3DCOLORVALUE& c) const;
  void SetBackColor(const D3DCOLORVALUE& c);
  void GetBackColor(D3DCOLORVALUE& c) const;
  void SetTextColor(const D3DCOLORVALUE& c);
  void GetTextColor(D3DCOLORVALUE& c) const;
  void SetDisableTextColor(const D3DCOLORVALUE& c);
  void GetDisableTextColor(D3DCOLORVALUE& c) const;
  void SetSelBackColor(const D3DCOLORVALUE& c);
  void GetSelBackColor(D3DCOLORVALUE& c) const;
  void SetSelTextColor(const D3DCOLORVALUE& c);
  void GetSelTextColor(D3DCOLORVALUE& c) const;
  void SetSeparatorColor(const D3DCOLORVALUE& c);
  void GetSeparatorColor(D3DCOLORVALUE& c) const;

  // A null family stores the empty name.
  void SetFont(const wchar_t* family, float size);
  // Copies the family (at most size - 1 units when size > 1, after buf[0] = 0)
  // and returns the font size.
  float GetFont(wchar_t* buf, unsigned size) const;

 private:
  VCMenuTheme();
  virtual ~VCMenuTheme();
  VCMenuThemeState* theme_;
};

#endif  // KORVANE_VORN_VCMENU_H
