// What the chart asks of the shapes drawn on it: the pen being placed, the
// presses, moves and releases a shape may claim, the right click's hit, the
// edits of the chosen shape, the paint, and the shapes handed to and taken
// from the plug-in's store. The chart's DrawLayer is the one real layer;
// tests may put one that records what the chart asked in its place.
#pragma once
#include "Shape.h"

namespace quoteboard {

class D2dPainter;

class IChartDrawLayer {
 public:
  virtual ~IChartDrawLayer() = default;
  // A pen has points and is not complete.
  virtual bool IsPlacing() const = 0;
  virtual int GetPenType() const = 0;  // -1 none
  virtual int PenPane() const = 0;     // pane of the pen
  virtual void BeginPen(int type, int pane) = 0;
  virtual void CancelPen() = 0;
  // True when a shape or the pen claims the point.
  virtual bool OnMouseDown(int pane, float x, float y) = 0;
  virtual bool OnMouseMove(int pane, float x, float y) = 0;
  virtual void OnMouseUp(float x, float y) = 0;
  // -1 nothing hit; a control point's index (0 up) of the chosen shape;
  // below -1 a shape's body. Finishes a pen being placed.
  virtual int OnRightClick(float x, float y) = 0;
  virtual bool SelectedLocked() const = 0;
  // The chosen shape is a copy from a chart of another period.
  virtual bool SelectedIsCopy() const = 0;
  // The palette's pen (width, colour, line style) for the shapes begun next.
  virtual void SetPenDefaults(int width, int colour, int lineType) = 0;
  // The bars under the shapes changed: their bar offsets follow their times.
  virtual void MarkAllDirty() = 0;
  virtual void EditSelected() = 0;
  virtual void DeleteSelected() = 0;
  virtual void LockSelected(bool lock) = 0;
  virtual void CopySelected() = 0;

  // Pens and drawing layer
  // ---- Paint and the chosen shape's points ----
  virtual void Draw(D2dPainter& painter) = 0;
  // A pen exists and is not complete (the cross-hair shows meanwhile).
  virtual bool IsPenWaiting() const = 0;
  // A pen, a moving shape or a selected shape.
  virtual bool IsBusy() const = 0;
  virtual int GetSelectedType() const = 0;
  // The chosen shape's point (all zero without one or out of range).
  virtual ShapePoint GetSelectedPoint(int index) const = 0;
  virtual void SetSelectedPoint(int index, const ShapePoint& point) = 0;
  // The chosen shape was drawn on a chart of a day period.
  virtual bool IsSelectedDayShape() const = 0;
  // Every shape erased, the pen and the moving shape dropped.
  virtual void Clear() = 0;
  virtual void EditToolDefaults() = 0;

  // Shape core and sets
  // Hands the live shapes to the store: `out` is emptied, then gets every
  // shape of the chart's own not erased; copies from other periods write
  // back to their sources (while those live) and are dropped. The layer is
  // empty afterwards.
  virtual void TakeShapes(ShapeList& out) = 0;
  // The layer shows `shapes` (its own and copies), in drawing order;
  // `shapes` is emptied.
  virtual void SetShapes(ShapeList& shapes) = 0;
};

}  // namespace quoteboard
