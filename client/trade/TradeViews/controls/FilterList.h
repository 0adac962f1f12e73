// TFilterList: the trade views' pop-up for choosing values, the column
// filters of the grid headers and the account and contract filters of the
// views. It shows check-box rows (with a search box above them in modes 2
// and 3) or only a one-line text box (mode 1). The rows and the mode-1 text
// buffer belong to the view that opened it: the pop-up changes them in place
// while it is shown, so a view closes it (Close) before it changes or frees
// them. The chosen values travel as one text, "^" + value + "^" per checked
// row ("^ZCE^DCE^"), empty when none is checked. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class VLForm;
class VCBaseCtrl;
namespace platform::gfx {
class TextFormat;
}
namespace korvane::kit {
class TEdit;
}

namespace tradeviews {

class IGridFilterList;
struct GridFilterProvider;

#pragma pack(push, 1)
// One row of a filter list (102 bytes, owned by the view).
struct TFilterRow {
  char name[50];   // shown text, GBK
  char value[50];  // the value the "^" text carries, GBK; empty: a select-all row
  std::uint8_t checked;
  std::uint8_t showValue;  // measured as name followed by value
};
static_assert(sizeof(TFilterRow) == 102);
#pragma pack(pop)

class TFilterList;
using FilterListChanged = void (*)(void* owner, TFilterList* list);

class TFilterList {
 public:
  // A hidden pop-up on the form (MainShell's main form when null): row
  // height 25, width 110, height 125, no selection.
  static TFilterList* Create(VLForm* ownerForm);
  virtual ~TFilterList();
  TFilterList(const TFilterList&) = delete;
  TFilterList& operator=(const TFilterList&) = delete;

  // Forgets the previous source and search, stores the mode and, for any
  // mode but 1, filters the rows with the empty text. Mode 1 takes a text
  // buffer of at least 49 characters instead (SetTextSource).
  void SetSource(std::vector<TFilterRow>* rows, int mode);
  void SetTextSource(wchar_t* buffer49);
  // Lays the pop-up out for its mode at a screen point (toolkit units).
  void Popup(int x, int y);
  // The height Popup gives the pop-up in its current mode: one text line in
  // mode 1, else the list's (toolkit units). An opener that places the
  // pop-up above a control reads it first.
  int PopupHeight() const { return mode_ == 1 ? 25 : height_; }
  // Shows the laid-out pop-up on top, activated, and focuses the search box
  // when it is shown, else the panel.
  void ShowTop();
  // Hides the pop-up and forgets the rows and the buffer: what a view calls
  // before it changes or frees them.
  void Close();
  // Close, only when the pop-up holds these rows (or this buffer).
  void Release(const void* source);
  void ApplySkin();

  // The "^" text of the checked rows with a value; empty when none is. Its
  // length is not bounded: a view that stores it in 100-character fields
  // splits it with SplitCheckedText.
  static std::string GetChecked(const std::vector<TFilterRow>& rows);
  // Unchecks every row, then checks the first row of each "^"-ended value
  // (the leading "^" ends an empty value: a select-all row).
  static void SetChecked(std::vector<TFilterRow>& rows, const std::string& text);
  // The text in pieces of at most `piece` characters, in order; joined they
  // give the text back ("^1001^1002^" by 6: "^1001^", "1002^").
  static std::vector<std::string> SplitCheckedText(const std::string& text, std::size_t piece = 100);

  VLForm* Form() const { return form_; }
  VCBaseCtrl* Panel() const { return panel_; }
  korvane::kit::TEdit* SearchBox() const { return search_; }
  bool IsShown() const;
  int Mode() const { return mode_; }
  // The rows shown now, as positions in the view's vector (all rows outside
  // modes 2 and 3).
  std::vector<int> ShownRows() const;
  int FirstVisible() const { return first_; }
  int VisibleRows() const { return visible_; }
  int Width() const { return width_; }
  bool ScrollShown() const { return scrollShown_; }
  const D2D_RECT_F& ThumbRect() const { return thumb_; }
  // How many times the filter was rebuilt from all rows (the search narrows
  // without one while the text only grows).
  int FullScans() const { return fullScans_; }

  std::uint8_t KeepLight = 0;
  void* Owner = nullptr;
  FilterListChanged OnChanged = nullptr;

 protected:
  TFilterList();
  virtual void OnDrawAfter(void* renderTarget);
  virtual void DrawRows(void* renderTarget);
  virtual void OnMouseDown(int x, int y);
  virtual void OnMouseWheel(short delta);
  virtual void OnMouseMove(int x, int y);
  virtual void OnMouseUp(int x, int y);

 private:
  class PanelCtrl;
  class Hooks;
  friend class PanelCtrl;
  friend class Hooks;

  void BuildPopup(VLForm* ownerForm);
  void Search(const std::wstring& text);
  void Toggle(int shownIndex);
  void OnSearchKey(int code);
  void FitWidth();
  void UpdateScroll();
  void PlaceThumb();
  void DragThumb(float y);
  void Notify();
  void KillFocusClose();
  int RowCount() const;
  int ListTop() const { return height_ - listHeight_; }

  VLForm* form_ = nullptr;
  VCBaseCtrl* panel_ = nullptr;
  Hooks* hooks_ = nullptr;
  VLForm* ownerForm_ = nullptr;
  platform::gfx::TextFormat* format_ = nullptr;
  korvane::kit::TEdit* search_ = nullptr;
  std::wstring previous_;
  std::vector<int> filtered_;
  int first_ = 0;
  int hover_ = -1;
  int width_ = 110;
  int height_ = 125;
  int rowHeight_ = 25;
  int boxSize_ = 16;
  int visible_ = 5;
  int listHeight_ = 100;
  bool searchShown_ = false;
  std::vector<TFilterRow>* rows_ = nullptr;
  wchar_t* buffer_ = nullptr;
  int mode_ = 0;
  int thumbLength_ = 0;
  D2D_RECT_F thumb_{};
  bool scrollShown_ = false;
  float dragDX_ = 0, dragDY_ = 0;
  bool dragging_ = false;
  int fullScans_ = 0;
};

// The grids' header filter popup (grid/GridFilter.h) over a TFilterList:
// it opens the header's rows (or its mode-1 text buffer), shows itself on top
// with the focus, and a filter is active while a row is checked (mode 1: the
// text is not empty). Installed at start-up.
const GridFilterProvider* FilterListGridProvider();
// The TFilterList behind a popup that provider made; null for any other.
TFilterList* FilterListOf(IGridFilterList* popup);

}  // namespace tradeviews
