// TGridCtrl, the table control under every trade list view. It keeps no
// table model: it knows the row and column counts and widths and stores the
// cell records of the rows on screen, which the owning view fills. It
// scrolls, selects rows, resizes and drags columns, marks the sort column,
// opens header filters and tells its owner through one callback.
//
// The owner fills a grid in this order, and repeats it on notification 8:
//   Updating = true; SetRowCount(data rows + header rows);
//   GetVisibleRange(range, reset);
//   for each row range.first..range.last and column < ColCount: zero a
//     record of the cell's kind, fill it, SetCell(record);
//   Updating = false; RedrawLater().
// A record handed to SetCell must be of the struct its kind names
// (GridTypes.h): the grid copies that many bytes.
//
// Notifications (user data, code, value, x, y):
//   1 mouse move in the client area: hover cell key
//   2 left release in no mouse mode: cell key, pointer
//   3 right release: cell key, pointer
//   4 double click: cell key, pointer
//   5 column resize ended: width (low), column (high)
//   6 header drag ended: dragged column (low), target column (high, -1 off)
//   7 header filter changed
//   8 ScrollRow changed or set (wheel, key, thumb, SelectRow): new ScrollRow
// Codes 2-4 come only when the press began on the grid or the row is not 0.
// UI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "GridTypes.h"
#include "korvane/VornCtrl.h"

namespace korvane::kit {
class TPainter;
}

namespace tradeviews {

class IGridFilterList;
class TGridCursor;

enum : std::int32_t {
  kGridHover = 1,
  kGridClick = 2,
  kGridRightClick = 3,
  kGridDoubleClick = 4,
  kGridColumnResized = 5,
  kGridColumnMoved = 6,
  kGridFilterChanged = 7,
  kGridScrolled = 8,
};

// A stored cell: the record's bytes (the size of its kind) and, for shaped
// records, the lines it points at.
struct TGridStoredCell {
  std::unique_ptr<std::uint64_t[]> words;
  int size = 0;
  std::vector<TShapedLine> lines;
  TGridCellData* record() const { return reinterpret_cast<TGridCellData*>(words.get()); }
};

class TGridCtrl : public VCBaseCtrl {
 public:
  explicit TGridCtrl(bool lightColours);
  ~TGridCtrl() override;

  bool LightColours;
  std::int32_t RowCount = 0;
  std::int32_t ColCount = 0;
  std::int32_t FixedRows = 0;
  std::int32_t FixedCols = 0;
  std::int32_t ColGap = 0;
  std::int32_t LeftMargin = 0;
  std::int32_t RowHeight = 25;
  std::map<std::int32_t, std::int32_t> ColWidths;
  TGridStyle Style;
  bool SelectEnabled = false;
  bool MultiSelect = false;
  bool ColumnResize = true;
  bool DrawBorder = true;
  bool HorzBarAllowed = true;
  bool VertBarAllowed = true;
  bool ArrowKeysToOwner = false;
  void* KeyUser = nullptr;
  GridKeyCallback KeyCallback = nullptr;
  void* NotifyUser = nullptr;
  GridNotifyCallback NotifyCallback = nullptr;
  std::int32_t CurrentRow = 0;
  std::vector<std::int32_t> Selection;
  bool FullRowSelect = true;
  D2D_RECT_F VertTrack{};
  float VertThumbLength = 0, VertThumbPos = 0;
  D2D_RECT_F HorzTrack{};
  float HorzThumbLength = 0, HorzThumbPos = 0;
  std::int32_t HorzExtent = 0;
  std::int32_t HorzView = 0;
  std::int32_t HorzOffset = 0;
  std::int32_t ScrollRowCount = 0;
  std::int32_t VisibleRows = 0;
  std::int32_t ScrollRow = 0;
  std::int32_t HorzSlack = 5;
  platform::gfx::TextFormat* DefaultFont = nullptr;
  bool ThumbDrag = false;
  float GrabX = 0, GrabY = 0;
  std::int32_t DragBar = 0;  // 1 vertical, 2 horizontal
  std::int32_t MouseMode = 0;  // 0 none, 1 resizing, 2 over an edge, 3 dragging a header
  TCellKey HoverCell;
  TCellKey CurrentCell;
  TCellKey PressedCell;
  float PressX = 0, PressY = 0;
  bool Pressed = false;
  bool ColumnDrag = false;
  TGridCursor* Cursor = nullptr;
  std::map<TCellKey, TGridStoredCell> Cells;
  std::int32_t SortColumn = -1, PrevSortColumn = -1;
  // The header filter popup, made when the grid is first bound to a form
  // and deleted with the grid.
  IGridFilterList* FilterList = nullptr;
  bool Updating = false;

  virtual void SetRowCount(int count);
  virtual int GetColumnOffset(int n) const;
  virtual int GetRowOffset(int n) const;
  virtual int UpdateHorzExtent();
  virtual void ClampScroll(int which);
  virtual void LayoutScrollBars();
  virtual void DragThumbTo(D2D_POINT_2F point, int which);
  virtual float UpdateRowCapacity(const D2D_RECT_F& rect);
  virtual void ClampVertScroll();
  virtual void LayoutVertScrollBar(const D2D_RECT_F& rect);
  virtual void LayoutHorzScrollBar(const D2D_RECT_F& rect);
  virtual void DragVertThumbTo(D2D_POINT_2F point);
  virtual void DrawRows(korvane::kit::TPainter& painter);
  virtual void DrawRowLine(korvane::kit::TPainter& painter, const D2D_RECT_F& rect);
  virtual void DrawScrollBars(korvane::kit::TPainter& painter);
  virtual void DrawResizeLine(korvane::kit::TPainter& painter);
  virtual void DrawRow(korvane::kit::TPainter& painter, int row, const D2D_RECT_F& rect);
  virtual int DrawCell(korvane::kit::TPainter& painter, TCellKey key, const D2D_RECT_F& rect);
  virtual void DrawTextCell(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key,
                            TGridCellData* record);
  virtual void OnHoverCell(TCellKey key, int x, int y);
  virtual void OnCellEvent(TCellKey key, int x, int y, int kind);
  virtual bool HasVertScrollBar() const;
  virtual bool HasHorzScrollBar() const;
  virtual TCellKey HitTest(D2D_POINT_2F point) const;
  virtual bool GetCellOrigin(TCellKey key, D2D_POINT_2F& origin) const;
  virtual bool SetCell(const TGridCellData& record);
  virtual TCellKey ToStoredKey(TCellKey key) const;
  // Copies the record into the slot (allocated when empty); the size of the
  // kind's record, below 1 when nothing could be stored.
  virtual int CopyCellRecord(const TGridCellData& source, TGridStoredCell& slot);
  virtual void ResetVertScroll();
  virtual void ResetHorzScroll();
  virtual int GetScrollRow();
  virtual int GetVisibleRange(TGridRange& range, bool reset);

  void SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;
  void SelectRow(int row);
  void AddSelectedRow(int row);
  D2D_RECT_F GetClientRect() const;
  D2D_RECT_F GetCellRect(TCellKey key) const;
  D2D_RECT_F GetCellFormRect(TCellKey key) const;
  int GetVisibleRowCount() const;
  void HideScrollBar(bool vertical);
  int ColumnAtX(D2D_POINT_2F point) const;
  bool ColumnEdgeAt(D2D_POINT_2F point, int& column) const;
  TGridCellData* FindCell(TCellKey key) const;
  void ResetCellFonts();
  void SetSortMark(int column, int mark);
  // Call it after building the items: a popup showing the column's old
  // items or these is closed first.
  void SetHeaderFilter(int column, int mode, void* items);
  static void OnFilterListChanged(void* grid);

  // The grid's top-left corner on the screen, and the pointer in the
  // grid's own coordinates (false off any form).
  POINT ScreenOrigin() const;
  bool PointerInGrid(float& x, float& y) const;
  bool IsSelected(int row) const;
  void Notify(std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y);

 protected:
  void OnSetCursor(unsigned short keys, int x, int y) override;
  void OnBindOwnerForm() override;
  void MsgDraw(void* renderTarget) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override {}
  void MsgDBClick(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

  // The drawing pass without the Updating check (TQuoteGrid adds its own).
  void DrawGrid(void* renderTarget);
  // Presses: the thumbs, a column edge, then a cell; `header` is the record
  // whose filter button is tried for a cell press.
  void PressAt(int x, int y, TGridCellData* header);
  // Renders one record by its kind with a selected flag.
  void RenderRecord(korvane::kit::TPainter& painter, TGridCellData* record, TCellKey key, const D2D_RECT_F& rect,
                    bool selected);
  // Click selection: plain, Control (kept) and Shift (from the anchor).
  void SelectByClick(TCellKey key);
  // The record whose text the header drag image shows.
  virtual const TGridCellData* DraggedHeader() const;
  // The header drag image for the pressed column with a text.
  void StartHeaderDrag(const wchar_t* text);
  bool HorzBarShown() const { return HasHorzScrollBar() && HorzBarAllowed; }
  float Width() const;
  float Height() const;

 private:
  std::unique_ptr<korvane::kit::TPainter> painter_;
  void* painterTarget_ = nullptr;
  std::unique_ptr<platform::gfx::TextFormat> textFormat_;
  bool filterAsked_ = false;
};

}  // namespace tradeviews
