// QTabCtrl: a strip of fixed-size tabs, across or (vertical) down, with a
// text or one icon glyph each; a press on a tab that is not selected
// selects it and tells the receiver (ITabSpi). A vertical text strip draws
// its texts turned by -90 degrees unless the language is Chinese. UI thread
// only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "korvane/VornLib.h"

namespace quantdesk {

class ITabSpi {
 public:
  virtual void OnTabSelect(int controlId, int tabId) = 0;

 protected:
  ~ITabSpi() = default;
};

struct QTab {
  std::wstring text;  // at most 49 characters; one glyph in icon style
  float x = 0, y = 0;
  bool selected = false;
  int id = 0;
};

class QTabCtrl : public VLCtrl {
 public:
  QTabCtrl(float tabWidth, float tabHeight, int controlId, bool vertical, bool iconStyle);

  void AddTab(int tabId, const wchar_t* text);
  // Tab 0 becomes current and the receiver hears it, even when it already
  // was; without a tab 0 no tab stays selected.
  void SelectTab0();

  ITabSpi* spi = nullptr;
  int CurrentTab() const { return current_; }
  const std::vector<std::unique_ptr<QTab>>& Tabs() const { return tabs_; }
  D2D_RECT_F TabRect(const QTab& tab) const { return {tab.x, tab.y, tab.x + tabWidth_, tab.y + tabHeight_}; }
  // The language decides: texts are turned on a vertical strip.
  bool RotatesText() const;

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;

 private:
  float tabWidth_, tabHeight_;
  int controlId_;
  bool vertical_, iconStyle_;
  int current_ = 0;
  std::vector<std::unique_ptr<QTab>> tabs_;
};

}  // namespace quantdesk
