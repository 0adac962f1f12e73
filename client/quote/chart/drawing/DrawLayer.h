// The shapes drawn on one chart: the list it paints (in order), the pen with
// which the user is placing a new shape, the shape following the pointer,
// and the shape chosen by the last right click. The chart hands the layer
// its presses, moves, releases, shape-menu commands and paints; the layer
// makes, picks, moves, erases, copies, locks and deletes shapes and hands
// its shapes back to the plug-in's store when the chart changes contract or
// period. Shapes are shared with the store (and with copies on charts of
// other periods), so nothing the layer drops can be in use elsewhere.
// UI thread; `lock_` is taken while a copy writes back to its source.
#pragma once
#include <memory>
#include <mutex>

#include "ChartDrawLayer.h"
#include "ShapePen.h"

namespace korvane {
class ITextInput;
}

namespace quoteboard {

class KLineControl;

class DrawLayer final : public IChartDrawLayer {
 public:
  explicit DrawLayer(KLineControl* control);
  ~DrawLayer() override;
  DrawLayer(const DrawLayer&) = delete;
  DrawLayer& operator=(const DrawLayer&) = delete;

  bool IsPlacing() const override;
  int GetPenType() const override;
  int PenPane() const override { return penArea_; }
  void BeginPen(int type, int pane) override;
  void CancelPen() override;
  // Turns a complete pen into a shape (after every point given to it).
  void FinishPen();
  bool OnMouseDown(int pane, float x, float y) override;
  bool OnMouseMove(int pane, float x, float y) override;
  void OnMouseUp(float x, float y) override;
  int OnRightClick(float x, float y) override;
  bool SelectedLocked() const override;
  bool SelectedIsCopy() const override;
  void SetPenDefaults(int width, int colour, int lineType) override;
  void MarkAllDirty() override;
  void EditSelected() override;
  void DeleteSelected() override;
  void LockSelected(bool lock) override;
  void CopySelected() override;

  void Draw(D2dPainter& painter) override;
  bool IsPenWaiting() const override;
  bool IsBusy() const override;
  int GetSelectedType() const override;
  ShapePoint GetSelectedPoint(int index) const override;
  void SetSelectedPoint(int index, const ShapePoint& point) override;
  bool IsSelectedDayShape() const override;
  void TakeShapes(ShapeList& out) override;
  void SetShapes(ShapeList& shapes) override;
  void Clear() override;
  void EditToolDefaults() override;

  // What tests and the readouts look at.
  const ShapeList& shapes() const { return shapes_; }
  ShapePen* pen() const { return pen_.get(); }
  const ShapePtr& movingShape() const { return movingShape_; }
  int selectedIndex() const { return selectedIndex_; }

 private:
  // The shape chosen by the last right click, when its index names one.
  TShape* Chosen() const;
  // The eraser is the chosen tool (the palette's or the tool bar's).
  static bool EraserChosen();
  // Both tool choices back to none.
  static void ClearToolChoices();
  // Takes the shape out of the list; a copy from another period marks its
  // source erased, any other shape is marked erased itself.
  void Erase(std::size_t index);
  // Every shape bound to the pane its ChartId names (none when it names
  // none) and to the chart's axis: a pane removed since the last paint is
  // never reached through a shape.
  void BindShapes();
  void NotifyHost();
  void RefreshDrawings();
  // The settings dialog's confirm: the shape it edits takes the values, so
  // do the kind's kept settings (written to the line-ratio file).
  static void OnShapeSettings(void* layer, korvane::ILinePreference* dialog);
  // The tool-defaults dialog's confirm: the skin's pen defaults.
  static void OnToolDefaults(void* layer, korvane::ILineTypeSel* dialog);

  ShapeList shapes_;
  std::unique_ptr<ShapePen> pen_;
  KLineControl* control_;
  BarAxis* axis_;  // the chart's
  ShapePtr movingShape_;
  ShapePtr editing_;  // the shape the settings dialog edits, while it runs
  int selectedIndex_ = -1;
  int penArea_ = 0;
  std::mutex lock_;  // held while a copy writes back to its source
};

}  // namespace quoteboard
