// The status-bar search box: TSearchBox (search icon, edit, clear icon),
// its edit TEdit and the popup list TListCtrl that opens above it with the
// hits of the typed text. Enter or a double click runs the chosen macro.
#pragma once
#include <string>
#include <vector>

#include "Search.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCEdit.h"

namespace macrokeys {

struct SearchBoxProbe;  // the tests' read-outs

class TEdit final : public VCEdit {
 public:
  using OwnerKey = void (*)(void* owner, TEdit* edit, unsigned code);
  void SetOwnerKey(void* owner, OwnerKey callback) { owner_ = owner, ownerKey_ = callback; }
  std::wstring Text() const;
  // Shown while the edit is empty and unfocused. Drawn by the edit itself
  // at its own place (the toolkit's tip would be laid out for the size the
  // edit had when the tip was set).
  void SetTip(const std::wstring& tip) { tip_ = tip; }
  const std::wstring& Tip() const { return tip_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgKeyChar(wchar_t& ch) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;

 private:
  void* owner_ = nullptr;
  OwnerKey ownerKey_ = nullptr;
  std::wstring tip_;
};

class TListCtrl final : public VCPanel {
 public:
  using Pick = void (*)(void* user, TListCtrl* list, int row);
  void SetPick(void* user, Pick pick) { pickUser_ = user, pick_ = pick; }
  void SetHoverColour(const D3DCOLORVALUE& c) { hover_ = c; }
  // New rows: the selection goes to the first row (none without rows) and
  // the list scrolls to the top.
  void SetRows(const std::vector<TMacroRecord>& rows);
  void Wheel(short delta);
  void KeyDown(unsigned code);
  int Selection() const { return selection_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgDBClick(unsigned short keys, int x, int y) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;

 private:
  friend struct SearchBoxProbe;
  void LayoutScrollBar();
  void PlaceThumb();
  int RowAt(int x, int y) const;
  void DragTo(int y);
  bool IsMainContract(const TMacroRecord& record) const;

  int topRow_ = 0, pageRows_ = 10, rowHeight_ = 25, rowCount_ = 0, selection_ = -1;
  int hoverRow_ = 0;
  bool hovered_ = false;
  D3DCOLORVALUE hover_{};
  bool scrollBar_ = false;
  float thumbLength_ = 0, thumbTop_ = 0, thumbBottom_ = 0, thumbLeft_ = 0, thumbRight_ = 0;
  bool dragging_ = false;
  float dragDx_ = 0, dragDy_ = 0;
  Pick pick_ = nullptr;
  void* pickUser_ = nullptr;
  std::vector<TMacroRecord> rows_;
};

class TSearchBox final : public VCBaseCtrl, public VCCallback {
 public:
  TSearchBox();
  ~TSearchBox() override;

  // The current colour table onto the box, its edit and its list.
  void Restyle();
  void ShowPopup(bool show);
  // An add, update or delete happened: the next keystroke searches everything.
  void SetChanged() { state_.changed = true; }
  void FocusEdit();

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

 private:
  friend struct SearchBoxProbe;
  static void OnKey(void* owner, TEdit* edit, unsigned code);
  static void OnPick(void* user, TListCtrl* list, int row);
  void Key(unsigned code);
  void OnFocusLost(void* sender);
  void OnEditWheel(void* sender, unsigned short keys, short delta);
  std::string TextAsGbk() const;

  TEdit* edit_ = nullptr;
  TListCtrl* list_ = nullptr;
  VLForm* popup_ = nullptr;
  D3DCOLORVALUE back_{}, icon_{};
  D2D_RECT_F searchRect_{}, clearRect_{};
  SearchState state_;
};

}  // namespace macrokeys
