// The cell renderers of the trade-view grids: one small object built on the
// stack per cell and drawing call, pointing at the stored record and the
// grid's colour group. The class follows the record's kind; clicks reach
// them only through the grid (header filter button, check-box, drop-down and
// icon callbacks). UI thread.
#pragma once
#include "GridTypes.h"

namespace korvane::kit {
class TPainter;
}

namespace tradeviews {

class IGridFilterList;

class TGridCellBase {
 public:
  TGridCellBase(TGridCellData* record, const TGridStyle* style, bool selected)
      : record_(record), style_(style), selected_(selected) {}
  virtual ~TGridCellBase() = default;

  // Icon cells draw their glyph alone; true, drawing nothing, elsewhere.
  virtual bool DrawIcon(korvane::kit::TPainter& painter, const D2D_RECT_F& rect);
  // A press or click at `point` inside the cell's `rect`; true when handled.
  virtual bool OnClick(const D2D_RECT_F& rect, POINT point);
  // Content, the 0x100 separator, and the selection shade in cell mode.
  void Draw(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key, bool fullRowSelect);

 protected:
  virtual void DrawContent(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key);
  // The record's font, else the grid's default one.
  platform::gfx::TextFormat* Font() const;
  D3DCOLORVALUE TextColour() const;
  // Background (0x10) and the main text by the record's flags and alignment.
  void DrawBase(korvane::kit::TPainter& painter, D2D_RECT_F rect);

  TGridCellData* record_;
  const TGridStyle* style_;
  bool selected_;
};

class TGridCellHeader : public TGridCellBase {
 public:
  // `filterList` is set only when the grid handles a press.
  TGridCellHeader(TGridCellData* record, const TGridStyle* style, IGridFilterList* filterList = nullptr)
      : TGridCellBase(record, style, false), filterList_(filterList) {}
  bool OnClick(const D2D_RECT_F& rect, POINT point) override;

 protected:
  void DrawContent(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key) override;

 private:
  IGridFilterList* filterList_;
};

class TGridCellSplit : public TGridCellBase {
 public:
  using TGridCellBase::TGridCellBase;
  // Everything zero, kind 3, centred, ratio 0.38, no second text.
  static void InitRecord(TGridSplitData* record);

 protected:
  void DrawContent(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key) override;
};

// Kinds 6 (check box) and 7 (drop-down) share the record callback click.
class TGridCellCheck : public TGridCellBase {
 public:
  using TGridCellBase::TGridCellBase;
  bool OnClick(const D2D_RECT_F& rect, POINT point) override;

 protected:
  void DrawContent(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key) override;
};

class TGridCellDownBox : public TGridCellBase {
 public:
  using TGridCellBase::TGridCellBase;
  bool OnClick(const D2D_RECT_F& rect, POINT point) override;

 protected:
  void DrawContent(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key) override;
};

class TGridCellGrid : public TGridCellBase {
 public:
  using TGridCellBase::TGridCellBase;

 protected:
  void DrawContent(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key) override;
};

class TGridCellShaped : public TGridCellBase {
 public:
  TGridCellShaped(TGridCellData* record, const TGridStyle* style, bool selected, int unitHeight)
      : TGridCellBase(record, style, selected), unit_(unitHeight) {}

 protected:
  void DrawContent(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key) override;

 private:
  int unit_;
};

class TGridCellIcon : public TGridCellBase {
 public:
  TGridCellIcon(TGridCellData* record, const TGridStyle* style, bool selected, bool hovered)
      : TGridCellBase(record, style, selected), hovered_(hovered) {}
  bool DrawIcon(korvane::kit::TPainter& painter, const D2D_RECT_F& rect) override;
  bool OnClick(const D2D_RECT_F& rect, POINT point) override;

 protected:
  void DrawContent(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key) override;

 private:
  bool hovered_;
};

// Alpha 0.4 of a colour: the selection shade.
D3DCOLORVALUE SelectionShade(const D3DCOLORVALUE& colour);

}  // namespace tradeviews
