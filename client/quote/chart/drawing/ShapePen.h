// A pen: the tool with which the user places one new shape click by click.
// The drawing layer makes a pen when the pointer enters a pane with a tool
// chosen, hands it every click, and turns its points into a shape once it
// has them all; between clicks the pen draws a preview from its last click
// to the pointer. One class per tool family; ShapeFactory::CreatePen makes
// them by kind. UI thread; a pen takes no lock.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Shape.h"
#include "korvane/FuncPanelsApi.h"
#include "platform/WinTypes.h"

namespace platform::gfx {
class Bitmap;
}

namespace quoteboard {

class KLineControl;

// The angle of the line from p to q in whole degrees, y up: 0..90 to the
// upper right, 0..-90 to the lower right, toward +-180 to the left.
int LineAngle(D2D_POINT_2F p, D2D_POINT_2F q);
// The point as Shift holds a line from `first`: vertical when the angle lies
// in 45..134 or -134..-45, unchanged at exactly +-135, else horizontal.
D2D_POINT_2F ShiftConstrained(D2D_POINT_2F first, D2D_POINT_2F point);

class ShapePen {
 public:
  explicit ShapePen(int kind) : kind(kind) {}
  virtual ~ShapePen();
  ShapePen(const ShapePen&) = delete;
  ShapePen& operator=(const ShapePen&) = delete;

  // Offers a point: a click, or a right click's point (click false), which
  // only the broken-line pen takes (it ends the line).
  virtual void MovePoint(D2D_POINT_2F point, bool click);
  // The number of clicks that complete the pen.
  virtual int GetPointCount() const = 0;
  // Draws the shape being made, to the pointer's position.
  void DrawPreview(D2dPainter& painter);
  // The same with the pointer at `mouse` (control pixels).
  virtual void Preview(D2dPainter& painter, D2D_POINT_2F mouse) = 0;
  // Fills the pen's default ratio list (only called when it is empty).
  virtual void InitRatios() {}

  void GetPoints(std::vector<ShapePoint>& out) const { out = points; }
  bool IsDone() const { return done != 0; }
  bool HasPendingPoints() const { return !points.empty() && !done; }
  // Ctrl: onto the nearest price of the bar under the point; Shift (kinds
  // 3, 4 and 23 with one point placed): held vertical or horizontal.
  void SnapPoint(D2D_POINT_2F& point) const;

  std::uint8_t done = 0;
  std::vector<ShapePoint> points;
  std::vector<D2D_POINT_2F> screenPoints;  // the clicks but the one that completed the pen
  wchar_t text[256] = {};
  std::int32_t iconIndex = 0;
  std::int32_t kind = -1;
  ChartArea* area = nullptr;
  BarAxis* axis = nullptr;
  KLineControl* control = nullptr;
  std::uint8_t textFrame = 1;
  std::uint32_t colour = 0xff0000;
  std::int32_t width = 2;
  std::int32_t lineType = 0;
  std::vector<korvane::RatioLine> ratios;

 protected:
  // The pane's drawing rectangle, where previews draw.
  D2D_RECT_F Plot() const;
  // P1, P2: the pixel points of the first and second clicks.
  D2D_POINT_2F Click(std::size_t i) const { return screenPoints[i]; }
  bool Drawable() const { return !done && area; }
  // A pen line (the pen's colour, width and line style).
  void PenLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, bool antialias) const;
  // A line in the highlight colour (the skin's inverted colour).
  void MarkLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, bool antialias, float lineWidth = 1) const;
  // A vertical line over the plot's height.
  void PlotVertical(D2dPainter& painter, float x, std::uint32_t lineColour, float lineWidth, bool antialias) const;
  // The line through a and b across the plot's width; a ray from a through b.
  void FullLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b) const;
  void Ray(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b) const;
  // The angle of p1 -> m as "%d" centred in the box p1 +- (30, 20).
  void AngleLabel(D2dPainter& painter, D2D_POINT_2F p1, D2D_POINT_2F m) const;
};

// Kinds 0 and 1: one click.
class VertHozPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 1; }
  void Preview(D2dPainter&, D2D_POINT_2F) override {}  // the line appears with the click
  void InitRatios() override;
};

// Kinds 2, 3, 4, 23 and 25.
class NoramlLinePen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class PXXPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 3; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class TrianglePen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 3; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class RectPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

// Kinds 8 (golden section) and 9 (percentages).
class HJF_BFBGPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
  void InitRatios() override;
};

class ZQXPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class FBLQPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 1; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

// Kinds 12 (speed-resistance lines) and 13 (Gann fan).
class SZX_GSXPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class XXHG_Pen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class ArcPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class CirclePen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

// Kinds 17 (icon mark) and 18 (text note: its click asks for the text).
class DotPen final : public ShapePen {
 public:
  explicit DotPen(int kind);
  ~DotPen() override;
  void MovePoint(D2D_POINT_2F point, bool click) override;
  int GetPointCount() const override { return 1; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
  // The text dialog's callback: its check box and text into the pen.
  static void OnTextInput(void* pen, korvane::ITextInput* dialog);

 private:
  std::unique_ptr<platform::gfx::Bitmap> icons_;
};

class BrokenPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 100; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class SanglePen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class RealCirclePen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class EllipsePen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class WaveRulerPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 3; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
  void InitRatios() override;
};

class MeasuringPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

class FBLQEXPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;
};

// Kinds 32 (time ruler) and 33 (price-difference ruler).
class RulerPen final : public ShapePen {
 public:
  using ShapePen::ShapePen;
  int GetPointCount() const override { return 2; }
  void Preview(D2dPainter& painter, D2D_POINT_2F mouse) override;

 private:
  void InfoBox(D2dPainter& painter, D2D_POINT_2F p1, D2D_POINT_2F m) const;
};

}  // namespace quoteboard
