// Small controls the larger QuoteBoard controls embed: ComboBoxCtrl, a
// self-drawn drop-down list whose list pops up as a QMenuForm, and
// QTipWindow, a borderless tooltip form holding one QTipCtrl. Colours and
// formats come from the skin. UI thread only.
#pragma once
#include <string>
#include <vector>

#include "MsgRelay.h"
#include "QMenuForm.h"

namespace quoteboard {

class ComboBoxSpi {
 public:
  virtual void OnSelChange(int controlId, int index) = 0;
  virtual void OnDropDown() = 0;

 protected:
  ~ComboBoxSpi() = default;
};

struct ComboItem {
  std::wstring text;
  void* data = nullptr;
  bool marked = false;
};

class ComboBoxCtrl final : public QBaseCtrl, public QMenuSpi {
 public:
  ComboBoxCtrl(int controlId, ComboBoxSpi* receiver) : controlId_(controlId), receiver_(receiver) {}

  // Replaces item `index` when it exists, else appends.
  void AddItem(int index, const std::wstring& text, void* data, bool marked);
  bool GetItem(int index, ComboItem* out) const;
  void ClearItems() { items_.clear(); }
  int ItemCount() const { return static_cast<int>(items_.size()); }
  void SetBackColour(std::uint32_t colour) { back_ = colour; }
  void SetFrameColour(std::uint32_t colour) { frame_ = colour; }
  void SetSize(float width, float height);
  int selected() const { return selected_; }
  void SetSelected(int index) { selected_ = index; }
  bool enabled = true;
  bool listMode = true;
  // The open list, null when none.
  QMenuForm* popup() const { return popup_; }
  const D2D_RECT_F& buttonRect() const { return button_; }

  void OnMenuItem(const QMenuItem* item) override;
  void OnMenuClose() override;

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnMouseDown(unsigned short keys, int x, int y) override;

 private:
  QMenuForm* popup_ = nullptr;
  std::uint32_t back_ = 0;
  std::uint32_t frame_ = 0;
  D2D_RECT_F button_{};
  bool hover_ = false;
  std::vector<ComboItem> items_;
  int selected_ = 0;
  int controlId_;
  ComboBoxSpi* receiver_;
};

class QTipCtrl final : public QBaseCtrl {
 public:
  std::wstring text;

 protected:
  void OnDraw(void* target, char full) override;
};

class QTipWindow final : public VLForm {
 public:
  QTipWindow();
  // Moves the form to the screen point, shows at most 100 characters.
  void ShowTip(int x, int y, const std::wstring& text);
  QTipCtrl* ctrl() const { return ctrl_; }

 private:
  QTipCtrl* ctrl_;
};

}  // namespace quoteboard
