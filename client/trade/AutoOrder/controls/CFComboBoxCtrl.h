// AutoOrder's drop-down lists: a box that draws its shown text and arrow
// itself and, at a left click, opens a CFMenuForm of its items below it
// (above it when the list would leave the screen below and fits above);
// the chosen index goes to the owner's ComboBoxSpi. CFComboBoxCtrl holds
// texts; CFComboBoxExCtrl holds texts with a pointer-sized value each,
// which it hands back and never frees. A combo deleted while its list is
// open closes the list first, and the list then reports to nobody. Setters
// store and do not redraw. An owner may delete the combo inside its own
// OnSelChange: the combo touches nothing of itself afterwards. UI thread
// only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CFMenuForm.h"
#include "korvane/VornCtrl.h"

namespace autoorder {

class ComboBoxSpi {
 public:
  // id: the control id given to the combo's constructor.
  virtual void OnSelChange(int id, int index) = 0;

 protected:
  virtual ~ComboBoxSpi() = default;
};

// What the two lists share: colours, rectangles, hover, the open list,
// drawing and the list's opening and answers.
class CFComboBoxBase : public VCBaseCtrl, public CFMenuFormSpi {
 public:
  static constexpr int kRowHeight = 25;  // the room test's height per item

  ~CFComboBoxBase() override;

  // The combo is sized through this: the text and arrow rectangles follow.
  void SetSize(unsigned int width, unsigned int height);
  void SetBkColor(const D3DCOLORVALUE& colour) { back_ = colour; }
  void SetFrameColor(const D3DCOLORVALUE& colour) { frame_ = colour; }
  void SetTextColor(const D3DCOLORVALUE& colour) { text_ = colour; }
  void SetArrowBkColor(const D3DCOLORVALUE& colour) { arrowBack_ = colour; }
  void SetListWidth(int width) { listWidth_ = width; }
  // May be -1 (the free text) or, for the Ex list, any value it was given.
  int GetCurSel() const { return selection_; }
  // Selection -1 and the free text shown (no redraw).
  void SetText(const wchar_t* text);
  void ResetContent();

 protected:
  CFComboBoxBase(int id, ComboBoxSpi* receiver);

  // The list while it is open, else null.
  CFMenuForm* GetOpenMenu() const;

  virtual int ItemCount() const = 0;
  virtual const std::wstring& ItemText(int index) const = 0;
  virtual void ClearItems() = 0;
  bool ValidIndex(int index) const { return index >= 0 && index < ItemCount(); }
  // False when the owner deleted the combo in OnSelChange: the caller
  // returns at once and touches no member.
  bool Notify(int index);
  // The list built from the current items and shown under (or over) the box.
  void OpenList();
  bool InClickArea(int x, int y) const;

  void OnDraw(void* renderTarget, char full) override;
  void OnMouseLeave() override;
  void OnMenuSelect(const CFMenuItem* item) override;
  void OnMenuClose() override;

  int arrowWidth_ = 23;
  int listWidth_ = 160;
  D3DCOLORVALUE back_, frame_, text_, arrowBack_;
  D2D_RECT_F arrowRect_{}, textRect_{};
  std::uint8_t hover_ = 0;
  int selection_ = 0;
  int id_;
  ComboBoxSpi* receiver_;
  std::wstring freeText_;

 private:
  // The open list and its control with the control's serial: the form
  // deletes itself when it closes.
  CFMenuForm* menu_ = nullptr;
  CFMenuCtrl* menuCtrl_ = nullptr;
  std::uint64_t menuSerial_ = 0;
};

class CFComboBoxCtrl : public CFComboBoxBase {
 public:
  CFComboBoxCtrl(int id, ComboBoxSpi* receiver);
  ~CFComboBoxCtrl() override;

  // index < 0 or past the end appends; otherwise replaces that item's text.
  void AddItem(const wchar_t* text, int index = -1);
  // index < 0 removes the last item; otherwise the one at index if any.
  // The selection is kept as it is.
  void DeleteItem(int index);
  // A valid index is selected and notified; any other changes nothing.
  void SetCurSel(int index);
  // The selected item's text; empty when the selection is not an item.
  std::wstring GetCurText() const;
  // The first item containing the text (an empty text matches item 0);
  // -1 and nothing changed when none does.
  int SelectByText(const wchar_t* text, bool notify);

 protected:
  int ItemCount() const override { return int(items_.size()); }
  const std::wstring& ItemText(int index) const override { return items_[size_t(index)]; }
  void ClearItems() override { items_.clear(); }

  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;

 private:
  std::vector<std::wstring> items_;
  std::uint8_t pressed_ = 0;
};

struct CFComboExItem {
  std::wstring text;
  void* data = nullptr;
};

class CFComboBoxExCtrl : public CFComboBoxBase {
 public:
  CFComboBoxExCtrl(int id, ComboBoxSpi* receiver);
  ~CFComboBoxExCtrl() override;

  void AddItem(const wchar_t* text, void* data, int index = -1);
  // Any index is taken and notified; -1 shows the free text, any other
  // value that is not an item shows nothing.
  void SetCurSel(int index);
  // Null when the selection is not an item.
  const CFComboExItem* GetCurItem() const;
  // The first item containing the text, selected and always notified; the
  // item count when none does (nothing changed).
  int SelectByText(const wchar_t* text);

 protected:
  int ItemCount() const override { return int(items_.size()); }
  const std::wstring& ItemText(int index) const override { return items_[size_t(index)].text; }
  void ClearItems() override { items_.clear(); }

  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;

 private:
  std::vector<CFComboExItem> items_;
};

}  // namespace autoorder
