// VCGridCtrl: the virtual grid every quote and trade view is built on. It
// keeps columns, the row count and height, the current cell, the selection,
// scroll state and colours, and nothing of the cells: their text, indent,
// check state, colour and menu lines are pulled from the owner through
// OnGetCellData at every paint, and check-box clicks and chosen menu lines go
// back through OnCellNotify. The owner changes what is shown by changing its
// own data and calling SetRowCount or Redraw. UI thread only.
#include "korvane/VornCtrl.h"

#ifndef KORVANE_VORN_VCGRIDCTRL_H
#define KORVANE_VORN_VCGRIDCTRL_H

#include <cstddef>
#include <cstdint>

#include "korvane/vorn/VCTextPanel.h"

// The records below are handed between the grid and its owners in other
// plug-ins: fixed layouts, checked here. Their natural alignment already
// gives the specified offsets, so they are not packed (a packed record would
// hand callers misaligned 64-bit fields and pointers).

struct VC_COLUMN_INFO {
  int32_t id;            // given back as the column id of both events
  VC_H_ALIGN headAlign;  // title in the header cell
  VC_H_ALIGN cellAlign;  // text in the body cells
  int32_t hidden;        // non-zero: not shown
  int32_t sortMark;      // 2: an upward chevron at the top of the header cell
  int32_t type;          // 0 text, 1 check box, 2 menu
  uint32_t width;
};
static_assert(sizeof(VC_COLUMN_INFO) == 28, "VC_COLUMN_INFO is 28 bytes");
static_assert(offsetof(VC_COLUMN_INFO, hidden) == 12 && offsetof(VC_COLUMN_INFO, width) == 24);

struct VC_GRID_CELL {
  int32_t row;
  int32_t col;
};
static_assert(sizeof(VC_GRID_CELL) == 8, "VC_GRID_CELL is 8 bytes");

// Filled by the OnGetCellData handler; the grid zeroes it before each call.
struct VC_GRID_CELL_DATA {
  const wchar_t* text;  // null: no text. Not copied: valid until the cell is drawn
  uint32_t textLen;     // characters of text to draw
  uint32_t indent;      // extra left inset of the content
  char checked;         // check-box cells
  uint8_t reserved1[7];
  const wchar_t* menuText;  // menu cells: lines separated by CR and/or LF, zero-ended
  uint32_t menuTextLen;     // menu cells: non-zero for the menu to open
  D3DCOLORVALUE textColor;  // alpha 0: the default colour
  uint8_t reserved2[148];
};
static_assert(sizeof(VC_GRID_CELL_DATA) == 200, "VC_GRID_CELL_DATA is 200 bytes");
static_assert(offsetof(VC_GRID_CELL_DATA, textLen) == 8);
static_assert(offsetof(VC_GRID_CELL_DATA, indent) == 12);
static_assert(offsetof(VC_GRID_CELL_DATA, checked) == 16);
static_assert(offsetof(VC_GRID_CELL_DATA, menuText) == 24);
static_assert(offsetof(VC_GRID_CELL_DATA, menuTextLen) == 32);
static_assert(offsetof(VC_GRID_CELL_DATA, textColor) == 36);
static_assert(offsetof(VC_GRID_CELL_DATA, reserved2) == 52);

enum VC_GRID_NOTIFY_KIND : int32_t {
  VC_GRID_NOTIFY_CHECK = 1,  // a check box was clicked
  VC_GRID_NOTIFY_MENU = 2,   // a menu line was chosen
};

struct VC_GRID_CELL_NOTIFY {
  int32_t kind;
  uint32_t reserved;
  int64_t value;  // the chosen line's index for a menu, 0 for a check box
};
static_assert(sizeof(VC_GRID_CELL_NOTIFY) == 16, "VC_GRID_CELL_NOTIFY is 16 bytes");
static_assert(offsetof(VC_GRID_CELL_NOTIFY, value) == 8);

// Which columns can be moved by dragging their header. Resizing by the
// header's right edge works in every mode.
enum VC_COLUMN_DRAG_MODE : int32_t {
  VC_COLUMN_DRAG_NONE = 0,
  VC_COLUMN_DRAG_ALL = 1,
  VC_COLUMN_DRAG_UNFIXED = 2,  // not the fixed ones, and not into the fixed area
};

typedef void (VCCallback::*VCOnGetCellData)(void* sender, unsigned row, unsigned col, int colId,
                                             VC_GRID_CELL_DATA& data);
typedef void (VCCallback::*VCOnCellNotify)(void* sender, unsigned row, unsigned col, int colId,
                                            VC_GRID_CELL_NOTIFY notify);

struct VCGridState;
class VCScrollBar;

class VCGridCtrl : public VCPanel {
 public:
  VCGridCtrl();
  ~VCGridCtrl() override;

  // ---- Columns (display order, counted from 0) ----
  // An index at or past the count appends. A null title is an empty title.
  // Returns the column's index.
  unsigned InsertColumn(unsigned index, const wchar_t* title, const VC_COLUMN_INFO& info);
  void DelColumn(unsigned index);
  unsigned GetColCount();
  void SetColumnInfo(unsigned index, const wchar_t* title, const VC_COLUMN_INFO& info);
  // Null (info untouched) out of range; else the title, null when it has no text.
  const wchar_t* GetColumnInfo(unsigned index, VC_COLUMN_INFO& info);
  // Leading columns that do not scroll horizontally.
  void SetFixColCount(unsigned count);
  unsigned GetFixColCount();
  void SetColDragMode(VC_COLUMN_DRAG_MODE mode);
  VC_COLUMN_DRAG_MODE GetColDragMode();

  // ---- Header, rows, lines, scroll bars ----
  void ShowHead();
  void HideHead();
  char IsShowHead();
  void SetRowHeight(unsigned height);
  unsigned GetRowHeight();
  // Neither the current cell nor the selection is trimmed.
  void SetRowCount(unsigned count);
  unsigned GetRowCount();
  // Shows the bar and puts it in auto-show mode for good.
  void ShowScroll(char vertical);
  void HideScroll(char vertical);
  char IsShowScroll(char vertical);
  void ShowLine(char vertical);
  void HideLine(char vertical);
  char IsShowLine(char vertical);
  void SetScrollPos(char vertical, unsigned pos, char redraw);
  float GetScrollPos(char vertical);
  void SetScrollBarBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void SetScrollBarForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetScrollBarBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetScrollBarForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status);

  // ---- Colours (stored; shown at the next paint) ----
  void SetHeadBackColor(const D3DCOLORVALUE& color);
  void SetHeadTextColor(const D3DCOLORVALUE& color);
  void SetSelBackColor(const D3DCOLORVALUE& color);
  void SetSelTextColor(const D3DCOLORVALUE& color);
  void SetLineColor(const D3DCOLORVALUE& color);
  void GetHeadBackColor(D3DCOLORVALUE& color);
  void GetHeadTextColor(D3DCOLORVALUE& color);
  void GetSelBackColor(D3DCOLORVALUE& color);
  void GetSelTextColor(D3DCOLORVALUE& color);
  void GetLineColor(D3DCOLORVALUE& color);

  // ---- Selection and current cell ----
  void SetMultiSelect(char on);
  char GetMultiSelect();
  // Whole-row selection; a change clears the selection and reselects the
  // current cell.
  void SetSelectRow(char on);
  char GetSelectRow();
  void GetCurrCell(int& row, int& col);
  // Any values are accepted; nothing is scrolled.
  void SelectCell(int row, int col);
  void SelectAll();
  void DeleteSelect(int row, int col);
  // Copies min(max, count) cells in ascending order when out and max are
  // given; returns the number selected.
  unsigned GetSelectCells(VC_GRID_CELL* out, unsigned max);
  char IsSelected(int row, int col);
  void ClearSelect();

  // ---- Geometry (control coordinates) ----
  void HitTest(int x, int y, char& inHead, int& row, int& col);
  void GetHeadRect(int col, char& visible, D2D_RECT_F& rect);
  void GetCellRect(int row, int col, char& visible, D2D_RECT_F& rect);
  void GetPageSize(float& w, float& h) override;

  // ---- Events ----
  void SetOnGetCellData(void* owner, VCOnGetCellData fn);
  void SetOnCellNotify(void* owner, VCOnCellNotify fn);
  // Owners also call this to read a cell through their own handler.
  void DoMsgGetCellData(unsigned row, unsigned col, int colId, VC_GRID_CELL_DATA& data);
  void DoMsgCellNotify(unsigned row, unsigned col, int colId, VC_GRID_CELL_NOTIFY& notify);

  // New virtual operations, in this order after the panel's.
 protected:
  virtual void DrawHead(void* renderTarget);
  virtual void DrawGrid(void* renderTarget);

 public:
  // The body: the page less the header row when it is shown.
  virtual void GetGridRect(D2D_RECT_F& rect);

 protected:
  void GetHeadRect(D2D_RECT_F& rect);
  void CalcLayoutPos(float& x, float& y) override;
  void MsgGetCellData(unsigned row, unsigned col, int colId, VC_GRID_CELL_DATA& data) {}
  void MsgCellNotify(unsigned row, unsigned col, int colId, VC_GRID_CELL_NOTIFY& notify) {}

  void MsgDraw(void* renderTarget) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgClick(unsigned short keys, int x, int y) override;
  void MsgDragBegin(int dx, int dy, int x, int y, char& accept) override;
  void MsgDragOver(int x, int y) override;
  void MsgDragEnd(int x, int y) override;
  void MsgSize(float w, float h) override;

 private:
  friend struct VCGridState;
  // Keeps the sizing cursor that MsgMouseMove chose over a header edge.
  void OnSetCursor(unsigned short keys, int x, int y) override;
  void UpdateScroll();
  void SelectAndShow(int row, int col);
  void DrawHeadCell(void* renderTarget, D2D_RECT_F rect, unsigned col);
  void DrawMoveHead(void* renderTarget, D2D_RECT_F& rect, int col);
  void DrawCell(void* renderTarget, D2D_RECT_F& rect, unsigned row, unsigned col, float checkSize);
  float CheckSize();
  void OpenCellMenu(int row, int col);

  VCGridState* grid_;
};

#endif  // KORVANE_VORN_VCGRIDCTRL_H
