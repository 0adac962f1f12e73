// AutoOrder's pop-up list: a small top-level form whose one control shows
// text items in columns of 10, highlights the item under the pointer and,
// at the next mouse release anywhere (it holds the capture), reports the
// chosen item to its receiver and closes; the form deletes itself when the
// close is processed. The drop-down lists and the hot-key settings page
// use it. UI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "korvane/VornLib.h"

namespace autoorder {

struct CFMenuItem {
  static constexpr int kTextUnits = 51;  // 50 characters and the terminator
  int id = 0;
  wchar_t text[kTextUnits] = {};
  int x = 0, y = 0;
  std::uint8_t hover = 0;
  std::uint64_t data = 0;
  std::uint8_t checked = 0;
};

class CFMenuFormSpi {
 public:
  // The chosen item's copy, valid during the call.
  virtual void OnMenuSelect(const CFMenuItem* item) = 0;
  virtual void OnMenuClose() = 0;

 protected:
  virtual ~CFMenuFormSpi() = default;
};

class CFMenuCtrl : public VLCtrl {
 public:
  static constexpr int kRows = 10;
  static constexpr int kCheckColumn = 30;

  explicit CFMenuCtrl(CFMenuFormSpi* receiver) : receiver_(receiver) {}
  ~CFMenuCtrl() override;

  // Placed by the number of items before it and the item size in force now;
  // a text longer than 50 characters is cut. Null text adds an empty item.
  void AddItem(int id, const wchar_t* text, std::uint64_t data, bool checked);
  void GetMenuSize(int& width, int& height) const;
  void SetItemWidth(int width) { itemWidth_ = width; }
  void SetItemHeight(int height) { itemHeight_ = height; }
  void SetShowCheck(bool show) { showCheck_ = show; }
  // Null makes every later release report to nobody.
  void SetReceiver(CFMenuFormSpi* receiver) { receiver_ = receiver; }

 protected:
  // Item n as placed; null outside the items.
  const CFMenuItem* GetItem(int index) const;
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override {}
  void OnMouseUp(unsigned short keys, int x, int y) override;

 private:
  bool Contains(const CFMenuItem& item, int x, int y) const;

  std::vector<CFMenuItem*> items_;
  CFMenuFormSpi* receiver_;
  int itemWidth_ = 160;
  int itemHeight_ = 25;
  bool showCheck_ = false;
};

class CFMenuForm : public VLForm {
 public:
  CFMenuForm(CFMenuFormSpi* receiver, VLForm* owner);
  ~CFMenuForm() override;

  void AddItem(int id, const wchar_t* text, std::uint64_t data, bool checked) {
    menu_->AddItem(id, text, data, checked);
  }
  void SetItemWidth(int width) { menu_->SetItemWidth(width); }
  void SetItemHeight(int height) { menu_->SetItemHeight(height); }
  void SetShowCheck(bool show) { menu_->SetShowCheck(show); }
  // Placement 0: bottom-right corner at the point; 1 top-right; 2
  // bottom-left; 3 top-left one unit above it; any other keeps the window
  // where it is. Then sized, shown, and the list takes the capture.
  void ShowAt(int x, int y, int placement);
  CFMenuCtrl* GetMenuCtrl() const { return menu_; }

 private:
  CFMenuCtrl* menu_;
};

}  // namespace autoorder
