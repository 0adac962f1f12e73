// The settings frame under the settings window's title bar: the navigation
// column (120 wide) listing the registry's groups and items, and right of it
// the scroll view holding the general settings page. Choosing an item
// scrolls the page to its section; the page, while it scrolls, tells the
// frame which item to highlight. The page is made by the first ShowPage and
// kept while the frame lives. UI thread.
#pragma once
#include <cstdint>
#include <vector>

#include "ConfigBaseScrollCtrl.h"
#include "SettingsStore.h"
#include "korvane/VornCtrl.h"

namespace platform::gfx {
class TextFormat;
}

namespace autoorder {

class ConfigModalWin;
class GeneralConfigCtrl;

class ConfigBaseCtrl : public VCPanel, public VCCallback {
 public:
  static constexpr double kRowHeight = 36.0;
  static constexpr double kNavWidth = 120.0;
  static constexpr double kBarWidth = 8.0;

  explicit ConfigBaseCtrl(ConfigModalWin* window);

  // Scrolls the page to the item's section (making the page the first
  // time); a group the registry has not does nothing.
  void ShowPage(int group, int index);
  void SetCurSel(int group, int index);
  // The navigation row under y: false on a group header and below the last
  // item.
  bool HitTest(int y, int& group, int& index) const;
  // The page's wheel listener: the page's own wheel handler.
  void OnPageMouseWheel(void* sender, unsigned short keys, short delta);

  int64_t HighlightGroup() const { return curGroup_; }
  int64_t HighlightIndex() const { return curIndex_; }
  GeneralConfigCtrl* Page() const { return page_; }
  ConfigBaseScrollCtrl* ScrollView() const { return scroll_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

 private:
  const std::vector<SettingsGroup>* groups_;
  unsigned width_ = 0, height_ = 0;
  double contentHeight_ = 0;
  int64_t curGroup_ = 2;
  int64_t curIndex_ = 0;
  platform::gfx::TextFormat* format_ = nullptr;
  ConfigBaseScrollCtrl* scroll_;
  GeneralConfigCtrl* page_ = nullptr;
};

}  // namespace autoorder
