// A drawing shape: a figure the user draws over one pane of a chart, anchored
// to bars and prices by its gripers. TShape holds what every shape has (style,
// gripers, selection, the pieces its last paint recorded for hit tests) and
// the operations the drawing layer paints, picks, drags and re-anchors it
// with; each shape class gives its own Draw (and, where it has one, HitTest).
//
// Ownership: shapes are shared. The shape store, the layers that show them
// (and the one a shape is moving on) each hold a ShapePtr; a copy shown on a
// chart of another period holds its source weakly (Source) and writes back
// only while the source lives. UI thread only; a shape takes no lock.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvane/FuncPanelsApi.h"
#include "platform/WinTypes.h"

namespace quoteboard {

class BarAxis;
class ChartArea;
class D2dPainter;
class TShape;

using ShapePtr = std::shared_ptr<TShape>;
using ShapeWeak = std::weak_ptr<TShape>;
using ShapeList = std::vector<ShapePtr>;

// One griper (handle) of a shape.
struct ShapePoint {
  std::uint64_t Tm = 0;  // time of the bar under it, yyyymmddHHMMSSmmm (daily: trading date x 10^9); 0 unknown
  std::int32_t X = 0;    // bar offset from the chart's first shown bar
  double Y = 0;          // price, unscaled
};

// One piece of a figure that Draw recorded for the hit test.
struct HitSegment {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Shape type codes: the code chooses the class (one class may serve several).
namespace ShapeKind {
inline constexpr int kHorizontal = 0, kVertical = 1, kStraight = 2, kSegment = 3, kArrow = 4, kChannel = 5,
                     kTriangle = 6, kRect = 7, kGolden = 8, kPercent = 9, kCycle = 10, kFibZones = 11,
                     kSpeedLines = 12, kGannFan = 13, kRegression = 14, kArc = 15, kHalfCircles = 16, kIcon = 17,
                     kNote = 18, kEraser = 19, kRay = 23, kPolyline = 24, kSine = 25, kAngle = 26, kCircle = 27,
                     kEllipse = 28, kWaveRuler = 29, kMeasuring = 30, kFibExtension = 31, kTimeRuler = 32,
                     kSpreadRuler = 33;
}  // namespace ShapeKind

// A pixel value truncated toward zero, held to the int range.
int ShapeTrunc(double v);

// The number of gripers a kind draws with (a polyline: at least this many);
// 0 for codes that make no shape.
int GriperCountOf(int type);

class TShape : public std::enable_shared_from_this<TShape> {
 public:
  TShape() = default;
  TShape(const TShape&) = delete;
  TShape& operator=(const TShape&) = delete;
  virtual ~TShape() = default;

  // ---- Per class ----
  // Draws the figure and records its HitSegments; nothing without the
  // griper count of its type, a pane or an axis.
  virtual void Draw(D2dPainter& painter);
  // Appends the class's default ratio list (only called when it is empty).
  virtual void InitRatios() {}
  // The griper under the point (0 up), -2 on the figure, -1 elsewhere.
  virtual int HitTest(D2D_POINT_2F point);

  // ---- Making and copying ----
  // Type, style and gripers as given; the class's ratios when none are given.
  void Init(int type, const std::vector<ShapePoint>& gripers, std::uint32_t colour, int penWid, bool txtFrame,
            bool isLock, int lineType, const std::vector<korvane::RatioLine>& ratios);
  // Copies the other shape's drawing state and makes it this one's Source
  // (held weakly). Version, CrossPeriod, Deleted and TextRect keep their
  // defaults.
  void CopyFrom(const TShape& other);
  // A copy from another period: its gripers (by index, none added), lock,
  // colour, width, line style and selection go back to its source. False,
  // nothing written, when the source is gone.
  bool WriteBackToSource();
  // An erased copy marks its source erased (when the source still lives).
  void MarkSourceDeleted();

  // ---- Gripers ----
  D2D_POINT_2F GriperToScreen(const ShapePoint& griper) const;
  void GetGripers(std::vector<ShapePoint>& out) const { out = vGriper; }
  ShapePoint GetGriper(int index) const;
  void SetGriper(int index, const ShapePoint& griper);

  // ---- Paint sequence: BindAxis, BeginPaint, Draw, DrawGripers ----
  // The whole sequence on the pane the shape is drawn in.
  void Paint(D2dPainter& painter, ChartArea* area, BarAxis* axis);
  void BeginPaint();
  void DrawGripers(D2dPainter& painter);

  // ---- Selection and dragging ----
  // A press: a selected or locked shape is unselected; otherwise a hit (or
  // any point without onlyOnHit) selects it with the hit griper active.
  void Pick(D2D_POINT_2F point, bool onlyOnHit);
  void SetSelected(bool selected, int griper);
  void Drag(D2D_POINT_2F point);

  // ---- Bars and times ----
  // Bar offsets from the gripers' times (before every paint).
  void BindAxis(BarAxis* axis);
  // Times for gripers that only have a bar offset (after a place or move).
  void ResolveTimes(BarAxis* axis);

  // ---- Fields ----
  std::vector<ShapePoint> vGriper;
  std::vector<D2D_POINT_2F> ScreenGripers;  // captured when selected; a drag's origin
  D2D_POINT_2F DragAnchor{0, 0};
  std::vector<HitSegment> HitSegments;
  std::int32_t ActiveGriper = -1;  // -1 the whole shape
  std::int32_t Type = -1;
  ChartArea* Area = nullptr;  // not owned; set by the layer before each paint
  BarAxis* Axis = nullptr;    // not owned
  std::uint32_t Color = 0;
  std::int32_t PenWid = 2;
  std::int32_t Icon = 0;
  wchar_t Text[256] = {};
  D2D_RECT_F TextRect{0, 0, 0, 0};
  std::uint8_t Selected = 0;
  std::uint8_t Hovered = 0;
  std::uint32_t SavedColor = 0;
  std::uint8_t ShowPrice = 1;
  std::int32_t Version = 8;
  std::uint8_t TxtFrame = 1;
  std::int32_t ChartId = 0;  // pane index
  std::uint8_t IsLock = 0;
  std::vector<korvane::RatioLine> vRadios;
  std::uint8_t CrossPeriod = 0;
  std::string StrKey;
  ShapeWeak Source;  // the stored shape this copy was made from
  std::uint8_t Deleted = 0;
  std::int32_t LineType = 0;
  std::uint8_t bFilled = 0;
  std::uint8_t bExtend = 0;

 protected:
  // The shape has its gripers, a pane and an axis.
  bool CanDraw() const;
  // Pixel position of griper i (GriperToScreen).
  D2D_POINT_2F P(std::size_t i) const { return GriperToScreen(vGriper[i]); }
  void AddSegment(float x1, float y1, float x2, float y2) { HitSegments.push_back({x1, y1, x2, y2}); }
  void AddSegment(D2D_POINT_2F a, D2D_POINT_2F b) { AddSegment(a.x, a.y, b.x, b.y); }
  // The default hit test: gripers first (both axes within 5 pixels), then
  // the segments.
  int HitGripersThenSegments(D2D_POINT_2F point, bool fullLines) const;
  // A pen line in the shape's colour, width and dash style.
  void PenLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, bool antialias) const;
  // A dash-dot guide line in the shape's colour.
  void GuideLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, float width = 1) const;
  // A small label, left and top aligned, in the shape's colour.
  void Label(D2dPainter& painter, const std::wstring& text, const D2D_RECT_F& rect) const;
  // The price at a pixel row of the pane, as the pane writes prices.
  std::wstring PriceTextAt(double y) const;
};

}  // namespace quoteboard
