// What the chart's keyboard and mouse ask of the shapes drawn on the chart:
// the pen being placed, the presses, moves and releases a shape may claim,
// the right click's hit, and the edits of the selected shape. The drawing
// tools give the chart its real layer; until a chart has one it holds
// NoDrawLayer: no pen, never placing, no shape to hit, claims nothing, and
// keeps the shapes it is given for the store.
#pragma once
#include "Shape.h"

namespace quoteboard {

class IChartDrawLayer {
 public:
  virtual ~IChartDrawLayer() = default;
  virtual bool IsPlacing() const = 0;
  virtual int GetPenType() const = 0;  // -1 none
  virtual int PenPane() const = 0;     // pane of the pen, -1 none
  virtual void BeginPen(int type, int pane) = 0;
  // Drops the pen and any shape being created or hovered.
  virtual void CancelPen() = 0;
  // True when a shape claims the point.
  virtual bool OnMouseDown(int pane, float x, float y) = 0;
  virtual bool OnMouseMove(int pane, float x, float y) = 0;
  virtual void OnMouseUp(float x, float y) = 0;
  // -1 nothing hit; a control point's index (0 up) of the selected shape;
  // below -1 a shape's body. Finishes a pen being placed.
  virtual int OnRightClick(float x, float y) = 0;
  virtual bool SelectedLocked() const = 0;
  // The selected shape is a copy from a chart of another period.
  virtual bool SelectedIsCopy() const = 0;
  // The palette's pen (width, colour, line style) for the shapes begun next.
  virtual void SetPenDefaults(int width, int colour, int lineType) = 0;
  // Recomputes the pixels of every shape (the view moved).
  virtual void MarkAllDirty() = 0;
  virtual void EditSelected() = 0;
  virtual void DeleteSelected() = 0;
  virtual void LockSelected(bool lock) = 0;
  virtual void CopySelected() = 0;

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

// The layer of a chart without shapes. It counts the cancels and refreshes
// it is asked for, which is all a chart without shapes can be seen to do.
class NoDrawLayer final : public IChartDrawLayer {
 public:
  bool IsPlacing() const override { return false; }
  int GetPenType() const override { return -1; }
  int PenPane() const override { return -1; }
  void BeginPen(int, int) override {}
  void CancelPen() override { ++cancels; }
  bool OnMouseDown(int, float, float) override { return false; }
  bool OnMouseMove(int, float, float) override { return false; }
  void OnMouseUp(float, float) override {}
  int OnRightClick(float, float) override { return -1; }
  bool SelectedLocked() const override { return false; }
  bool SelectedIsCopy() const override { return false; }
  // No shape is ever begun here.
  void SetPenDefaults(int, int, int) override {}
  void MarkAllDirty() override { ++refreshes; }
  // Nothing is ever selected here.
  void EditSelected() override {}
  void DeleteSelected() override {}
  void LockSelected(bool) override {}
  void CopySelected() override {}

  // Shape core and sets: the shapes given are kept and handed back by the
  // store's rule.
  void TakeShapes(ShapeList& out) override {
    out.clear();
    for (ShapePtr& shape : shapes) {
      if (shape->CrossPeriod)
        shape->WriteBackToSource();
      else if (!shape->Deleted)
        out.push_back(std::move(shape));
    }
    shapes.clear();
  }
  void SetShapes(ShapeList& given) override {
    shapes = std::move(given);
    given.clear();
  }
  ShapeList shapes;

  int cancels = 0;
  int refreshes = 0;
};

}  // namespace quoteboard
