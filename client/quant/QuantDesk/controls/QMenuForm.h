// QMenuForm: QuantDesk's pop-up menu, a top-most window over its owner that
// does not take the activation, holding one QMenuCtrl. In menu mode the
// window is as many item widths wide as there are columns of ten items; in
// list mode (the contract search) it is one column with a scroll thumb and
// keyboard selection. Choosing an item, or a click anywhere but on the
// thumb, ends the menu: its receiver hears OnMenuItem for the item under the
// pointer and then OnMenuClose, and the form destroys itself. UI thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "korvane/VornCtrl.h"

namespace quantdesk {

struct QMenuItem {
  int id = 0;
  std::wstring text;  // at most 50 characters
  float x = 0, y = 0;  // menu mode: column and row position
  bool highlight = false;
  void* data = nullptr;
  bool checked = false;
};

class QMenuSpi {
 public:
  virtual void OnMenuItem(QMenuItem* item) = 0;
  virtual void OnMenuClose() = 0;

 protected:
  ~QMenuSpi() = default;
};

class QMenuCtrl : public VCBaseCtrl {
 public:
  static constexpr int kRowsPerColumn = 10;
  static constexpr float kRowHeight = 25;
  static constexpr float kTrackWidth = 8;

  QMenuCtrl() = default;

  // List mode: keys typed while the list is shown (Enter, Up, Down).
  virtual void OnKey(unsigned vkey);

  std::vector<std::unique_ptr<QMenuItem>> items;
  QMenuSpi* spi = nullptr;
  float itemWidth = 134;
  float itemHeight = 25;  // list mode: the visible height
  bool checkColumn = false;
  bool menuMode = true;
  int firstVisible = 0;
  int selected = 0;
  float thumbPos = -1;  // unset
  float thumbLength = 0;
  bool thumbDrag = false;

  // The rectangle of visible row i (from the first visible item).
  static D2D_RECT_F RowRect(float itemWidth, int i) {
    return {1, 1 + kRowHeight * float(i), itemWidth + 1, 26 + kRowHeight * float(i)};
  }
  int VisibleCount() const;
  bool HasThumb() const { return !menuMode && int(items.size()) > kRowsPerColumn; }
  D2D_RECT_F ThumbRect() const;
  // Places the thumb for the content (Popup's step).
  void PlaceThumb();

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  void EndMenu();
  float dragOffset_ = 0;
};

class QMenuForm final : public VLForm {
 public:
  QMenuForm(VLForm* owner, QMenuSpi* spi);

  void AddItem(int id, const wchar_t* text, void* data);
  // (x, y): the screen position of the window's top-left corner.
  void Popup(int x, int y);
  QMenuCtrl* List() const { return list_; }

 private:
  QMenuCtrl* list_;
};

}  // namespace quantdesk
