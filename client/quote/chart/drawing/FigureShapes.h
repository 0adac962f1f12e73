// The figure, curve and mark tools (triangle, rectangle, arc, concentric
// half circles, circle, ellipse, sine curve, icon mark and text note) and
// the four measuring tools (wave ruler, equal-distance lines, time ruler,
// price-difference ruler); with the bar-span measure the rulers and their
// pen share.
#pragma once
#include <vector>

#include "Shape.h"

namespace quoteboard {

// What a ruler measures over the bars between two x positions of a pane
// (both bars counted).
struct BarSpan {
  long long bars = 0;
  long long days = 0;               // calendar days from the first bar's trading day to the last's, both counted
  unsigned long long volume = 0;    // the low 32 bits of each bar's volume, summed
  long long change = 0;             // open interest of the last bar less that of the first
};
// False when the axis holds no bars.
bool MeasureBarSpan(const BarAxis& axis, float paneLeft, float x1, float x2, BarSpan& out);

// The wave ruler's default levels: 0, 0.382, 0.5, 0.618, 1, 1.382, 1.5,
// 1.618 and 2 times the wave, all checked.
void AppendWaveRulerRatios(std::vector<korvane::RatioLine>& out);

// A point on the drawn half (upper or lower) of the ellipse inscribed in
// the rectangle, within 5 pixels; a flat rectangle is a line.
bool HitHalfEllipse(D2D_POINT_2F point, const D2D_RECT_F& rect, bool upper);

// Type 6.
class TTriangle : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Type 7.
class TRectShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Type 15: half an ellipse from the first griper with its apex at the second.
class TArcShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
  int HitTest(D2D_POINT_2F point) override;
  std::uint8_t UpperHalf = 0;
  D2D_RECT_F ArcRect{0, 0, 0, 0};
};

// Type 16: three concentric half circles round the second griper.
class TCircleShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
  int HitTest(D2D_POINT_2F point) override;
  std::uint8_t UpperHalf = 0;
  std::vector<D2D_RECT_F> ArcRects;
};

// Type 27: a circle round the first griper through the second.
class TRealCircleShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
  int HitTest(D2D_POINT_2F point) override;
  std::int32_t Radius = 0;
};

// Type 28: the ellipse inscribed in the gripers' rectangle.
class TEllipseShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
  int HitTest(D2D_POINT_2F point) override;
  std::int32_t SemiMajor = 0, SemiMinor = 0, CenterX = 0, CenterY = 0;
  std::uint8_t XMajor = 0;
};

// Type 25: a sine curve across the pane, zero at the first griper, crest
// or trough at the second.
class TSinShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
  int HitTest(D2D_POINT_2F point) override;
  std::int32_t Amplitude = 0, Phase = 0, Baseline = 0;
  double Factor = 0;  // radians per pixel; 0 for a line
};

// Types 17 (icon mark) and 18 (text note): moved as a whole, hit inside
// their rectangle.
class DotShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
  int HitTest(D2D_POINT_2F point) override;
};

// Type 29: the wave from the first griper to the second measured off from
// the third.
class TWaveRulerShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
  void InitRatios() override;
};

// Type 30: ten lines the gripers' height apart.
class TMeasuringShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Type 32: bars, days, volume and open-interest change between the gripers.
class TimeRuler_Shap : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Type 33: price differences from the first griper, with bars and days.
class SpreadRuler_Shap : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

}  // namespace quoteboard
