// The line tools: horizontal and vertical lines, straight lines, segments,
// arrows and rays, the parallel channel, the polyline, the angle line,
// speed-resistance lines and the Gann fan, the regression channel, cycle
// lines, Fibonacci time zones and extensions, and golden-section and
// percentage lines; with the two line helpers the pens share.
#pragma once
#include "Shape.h"

namespace quoteboard {

// A ray from a through b to the far edge (x 0 or 10000; y 0 or 10000 when
// vertical), anti-aliased; nothing drawn and (a, a) returned when a = b.
HitSegment DrawRay(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, std::uint32_t colour, float width,
                   int lineType);
// The line through a and b between two x limits (a vertical one from y
// -10000 to 10000), anti-aliased.
HitSegment DrawFullLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, std::uint32_t colour, float width,
                        float left, float right, int lineType);

// Types 0 (horizontal line with offset lines) and 1 (vertical line).
class THorizVertLine : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
  void InitRatios() override;
};

// Types 2 (straight line across the pane), 3 (segment), 4 (arrow), 23 (ray).
class TNormalLine : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Type 5: parallel channel; its lines are hit along their whole length.
class TPXX : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
  int HitTest(D2D_POINT_2F point) override;
};

// Type 24: polyline.
class TBrokenLine : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Type 26: angle line (the line, its vertical leg and its mirror).
class TSangleShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Types 12 (speed-resistance lines) and 13 (Gann fan).
class TSZX_GSXShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Type 14: linear-regression channel over the bars between the gripers.
class TXXHG_Shape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Type 10: cycle lines.
class TZQXShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Type 11: Fibonacci time zones.
class TFBLQShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Type 31: Fibonacci time extension.
class TFBLQExShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
};

// Types 8 (golden-section lines) and 9 (percentage lines).
class THJFG_BFBShape : public TShape {
 public:
  void Draw(D2dPainter& painter) override;
  void InitRatios() override;
};

}  // namespace quoteboard
