// TabButton: the strip of tabs over the pages a view stacks in one place
// (the fill view's three lists, the option tab's lists). One ordered map of
// tabs by id, all of equal length, laid out left to right or, for a vertical
// strip, top to bottom; a click on another tab tells the owner its position.
// Simpler than the click-trading kit's strip of that name: no hidden tabs,
// no glyphs, no tips. UI thread.
#pragma once
#include <map>

#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCTextPanel.h"

namespace tradeviews {

class TabButton;
using TabChanged = void (*)(void* owner, int position);

class TabButton : public VCPanel, public VCCallback {
 public:
  explicit TabButton(int vertical);
  ~TabButton() override;

  // Installs the click handler again.
  virtual void RegisterHandlers();
  // The text is cut to 50 characters; an id already present keeps its tab.
  void AddTab(int id, const wchar_t* text, void* data);
  // The data of the tab at a position in id order; null past the last tab.
  void* GetTabData(int position) const;
  int TabCount() const { return static_cast<int>(tabs_.size()); }
  // The rectangle of the tab at a position (control coordinates).
  D2D_RECT_F TabRect(int position) const;

  int Selected = 0;  // position of the selected tab; views set it, then redraw
  void* Owner = nullptr;
  TabChanged OnChange = nullptr;
  bool NotifySame = false;  // a click on the selected tab tells the owner too

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  struct Tab {
    wchar_t text[52];
    void* data;
  };
  void OnClickTab(void* sender, unsigned short keys, int x, int y);
  float Length() const;

  std::map<int, Tab> tabs_;
  int vertical_;
};

// The views' side tab strips: back 11 (18 selected), frame 10, text 7 (6
// selected) of the colour table.
void ColourSideTabs(TabButton* tabs, bool keepLight);

}  // namespace tradeviews
