// QuoteBoard's pop-up menu: a small top-level form listing text items in
// columns of a fixed number of items, scrolling sideways past five columns.
// The chosen item goes to a QMenuSpi; the click that ends the menu closes
// the form, which is deleted once that click's handling is over.
#pragma once
#include <memory>
#include <vector>

#include "GridScrollBar.h"
#include "MsgRelay.h"

namespace quoteboard {

struct QMenuItem {
  int Id = 0;  // first: a pointer to the item is a pointer to its id
  wchar_t Text[51] = {};
  int Top = 0;
  bool Highlighted = false;
  void* Data = nullptr;
  bool Checked = false;
  bool HasSubMenu = false;
};

class QMenuSpi {
 public:
  // An item was clicked; the item lives only during the call.
  virtual void OnMenuItem(const QMenuItem* item) = 0;
  // The menu was closed by a left click (after OnMenuItem, if any).
  virtual void OnMenuClose() = 0;

 protected:
  ~QMenuSpi() = default;
};

class QMenuCtrl;

class QMenuForm final : public VLForm {
 public:
  QMenuForm(VLForm* owner, QMenuSpi* receiver);

  void AddItem(int id, const wchar_t* text, void* data, bool checked, bool hasSubMenu);
  void SetCheckStyle(int style);
  void SetColumnWidth(int width);
  void SetRowsPerColumn(int rows);
  // placement: 0 lower-right corner at (x, y), 1 upper-right, 2 lower-left,
  // 3 upper-left; any other leaves the form where it is.
  void Popup(int x, int y, int placement);

  QMenuCtrl* ctrl() const { return ctrl_; }

 private:
  QMenuCtrl* ctrl_;
};

class QMenuCtrl final : public QBaseCtrl {
 public:
  QMenuCtrl(QMenuForm* form, QMenuSpi* receiver);
  ~QMenuCtrl() override = default;

  int Columns() const;
  int firstColumn() const { return firstColumn_; }
  const std::vector<std::unique_ptr<QMenuItem>>& items() const { return items_; }
  // The item under a point, or null.
  QMenuItem* ItemAt(int x, int y) const;
  // Where item `index` lies in the menu (control coordinates).
  D2D_RECT_F ItemRect(int index) const;

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseWheel(unsigned short keys, short delta) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;

 private:
  friend class QMenuForm;

  QMenuForm* form_;
  std::vector<std::unique_ptr<QMenuItem>> items_;
  QMenuSpi* receiver_;
  int columnWidth_ = 134;
  int itemHeight_ = 25;
  int checkStyle_ = 0;
  int rowsPerColumn_ = 10;
  GridScrollBar scrollBar_{false, false};
  int firstColumn_ = 0;
  bool closing_ = false;
};

}  // namespace quoteboard
