// The kit's choice boxes: TListCtrl (a self-drawn list of strings with a
// hover highlight, a thin scroll thumb and a row callback), TDownBox (a
// drop-down box drawing its own text and arrow) and TComBox (a TDownBox
// whose drop-down is a TListCtrl of items, telling its owner 1360 before
// and 1039 after each choice).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BaseProc.h"
#include "KitColors.h"
#include "korvane/vorn/VCDropDown.h"

namespace platform::gfx {
class TextFormat;
}

namespace korvane::kit {

class TListCtrl;
using ListSelect = void (*)(void* owner, TListCtrl* list, int row);

class TListCtrl : public VCPanel {
 public:
  TListCtrl();

  void SetStrings(std::vector<std::wstring> strings);
  void AddString(const std::wstring& text);
  // AddString unless a row holds exactly that text.
  void AddText(const std::wstring& text);
  // The selected row's text (at most 259 characters) into 260 characters,
  // all cleared first; empty without a selection.
  void GetCurText(wchar_t* buffer) const;
  void ClearStrings();
  // Thumb length and place from the row count and the size; the top row
  // goes back to 0.
  void RecomputeThumb();

  std::vector<std::wstring> Strings;
  int TopRow = 0;
  int ThumbLength = 0;
  int VisibleRows = 5;
  int RowHeight = 25;
  D2D_RECT_F ThumbRect{};
  bool ThumbShown = false;
  int RowCount = 0;
  int CurRow = -1;
  int HoverRow = 0;
  bool HoverValid = false;
  ListSelect OnSelect = nullptr;
  void* SelectOwner = nullptr;
  KitColors Colors;
  // Marks the last chosen row (in Colors.Accent) instead of the row under
  // the mouse; the mouse then only drags the thumb.
  bool HighlightSelected = false;
  // The thumb's width left of the frame (TradeViews' lists: 12).
  float ThumbWidth = 8;

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgSize(float w, float h) override;

 private:
  int RowAt(int x, int y) const;
  void PlaceThumb();
  void ScrollTo(float y);
  float dragDX_ = 0, dragDY_ = 0;
  bool dragging_ = false;
};

class TDownBox : public VCDownBox {
 public:
  TDownBox();
  void SetTextInset(float left) { SetTextMargin({left, 0, 0, 0}); }

  bool DrawArrow = true;
  bool BoldText = false;
  bool WrapText = true;
  // The text on one line over the whole width, under the arrow if it is that
  // long (TradeViews' boxes); WrapText is then not read.
  bool OneLineText = false;
  // Text and arrow in the normal state's colours whatever the state
  // (TradeViews' boxes), not in the current state's.
  bool NormalStateColours = false;
  std::wstring Text;
  int ArrowInset = 0;
  int TextAlign = 2;  // 0 leading, 1 trailing, 2 centre

 protected:
  void MsgDraw(void* renderTarget) override;
};

class TComBox : public TDownBox {
 public:
  struct Item {
    wchar_t text[260];
    wchar_t text2[260];
    std::uint64_t data;
  };

  TComBox();
  ~TComBox() override;

  void AddItem(const wchar_t* text, std::uint64_t data, const wchar_t* text2);
  void Clear();
  void SetCurSel(int index);
  void SelectText(const wchar_t* text);
  // The current text's item's second text (at most 100 characters) into
  // out[101]; empty when the text has no item.
  void FindByText(wchar_t* out) const;
  int GetListWidth() const;
  void ResizeList();
  const std::vector<Item>& Items() const { return items_; }
  const std::map<std::wstring, Item>& ItemsByText() const { return byText_; }

  baseproc* Owner = nullptr;
  TListCtrl* List = nullptr;
  D3DCOLORVALUE ListTextColor{0.2f, 0.2f, 0.2f, 1};
  int CurSel = -1;
  // Item widths are measured with it (the icon-font block's Text13 when null).
  platform::gfx::TextFormat* MeasureFormat = nullptr;
  // 1360 goes to the owner before a choice (TradeViews' combos send 1039 only).
  bool AnnounceBeforeChoice = true;
  // The drop list is as wide as the box and 80 high (TradeViews), not sized
  // to its widest item.
  bool ListAtBoxWidth = false;
  // The current text's item's second text, cut to fit `length` characters
  // (all cleared first); empty when the text has no item.
  void GetCurValue(wchar_t* buffer, std::size_t length) const;

 protected:
  void MsgSize(float w, float h) override;

 private:
  static void OnListSelect(void* owner, TListCtrl* list, int row);
  std::map<std::wstring, Item> byText_;
  std::vector<Item> items_;
};

}  // namespace korvane::kit
