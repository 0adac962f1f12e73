// Matrices and path geometries: figures of lines, elliptical arcs (endpoint
// form, as Direct2D gives them) and Béziers, replayed onto a cairo path.
#include <algorithm>
#include <cmath>

#include "GfxInternal.h"

namespace platform::gfx {

// The builders below depend on a default-constructed matrix being the identity, since they write
// only the entries that differ from it.
D2D_MATRIX_3X2_F IdentityMatrix() { return {}; }

D2D_MATRIX_3X2_F TranslationMatrix(float dx, float dy) {
  D2D_MATRIX_3X2_F m;
  m._31 = dx;
  m._32 = dy;
  return m;
}

// The translation keeps c fixed: with sx = 2 and c.x = 10, _31 is -10, so x = 10 maps to 10 * 2 -
// 10 = 10.
D2D_MATRIX_3X2_F ScaleMatrix(float sx, float sy, D2D_POINT_2F c) {
  D2D_MATRIX_3X2_F m;
  m._11 = sx;
  m._22 = sy;
  m._31 = c.x - sx * c.x;
  m._32 = c.y - sy * c.y;
  return m;
}

// Positive angles turn clockwise on screen, where y points down: 90 degrees about the origin takes
// (1, 0) to (0, 1). The last row keeps c in place.
D2D_MATRIX_3X2_F RotationMatrix(float degrees, D2D_POINT_2F c) {
  const double r = degrees * M_PI / 180.0;
  const float cs = static_cast<float>(std::cos(r)), sn = static_cast<float>(std::sin(r));
  D2D_MATRIX_3X2_F m;
  m._11 = cs;
  m._12 = sn;
  m._21 = -sn;
  m._22 = cs;
  m._31 = c.x - cs * c.x + sn * c.y;
  m._32 = c.y - sn * c.x - cs * c.y;
  return m;
}

// Points are row vectors, so the result applies a first and b second. Scaling by 2 and then moving
// by 5 gives _31 = 5; with the arguments swapped it is 10.
D2D_MATRIX_3X2_F Multiply(const D2D_MATRIX_3X2_F& a, const D2D_MATRIX_3X2_F& b) {
  D2D_MATRIX_3X2_F m;
  m._11 = a._11 * b._11 + a._12 * b._21;
  m._12 = a._11 * b._12 + a._12 * b._22;
  m._21 = a._21 * b._11 + a._22 * b._21;
  m._22 = a._21 * b._12 + a._22 * b._22;
  m._31 = a._31 * b._11 + a._32 * b._21 + b._31;
  m._32 = a._31 * b._12 + a._32 * b._22 + b._32;
  return m;
}

PathGeometry::PathGeometry() : impl_(std::make_unique<Impl>()) {}
PathGeometry::~PathGeometry() = default;

void PathGeometry::SetFillMode(FillMode mode) { impl_->fillMode = mode; }
FillMode PathGeometry::GetFillMode() const { return impl_->fillMode; }
bool PathGeometry::IsClosed() const { return impl_->closed; }
size_t PathGeometry::FigureCount() const { return impl_->figures; }

void PathGeometry::BeginFigure(D2D_POINT_2F start, FigureBegin) {
  if (impl_->closed) return;
  impl_->ops.push_back({Impl::Op::Move, {start.x, 0, 0}, {start.y, 0, 0}});
  impl_->inFigure = true;
  impl_->current = start;
  ++impl_->figures;
}

void PathGeometry::AddLine(D2D_POINT_2F p) {
  // Segments need an open figure, as they start from current. Outside one, or after Close, the
  // call is silently ignored.
  if (impl_->closed || !impl_->inFigure) return;
  impl_->ops.push_back({Impl::Op::Line, {p.x, 0, 0}, {p.y, 0, 0}});
  impl_->current = p;
}

void PathGeometry::AddLines(const D2D_POINT_2F* points, size_t count) {
  for (size_t i = 0; points && i < count; ++i) AddLine(points[i]);
}

void PathGeometry::AddBezier(const BezierSegment& b) {
  if (impl_->closed || !impl_->inFigure) return;
  impl_->ops.push_back({Impl::Op::Curve, {b.point1.x, b.point2.x, b.point3.x}, {b.point1.y, b.point2.y, b.point3.y}});
  impl_->current = b.point3;
}

// Endpoint arc to Béziers: centre parameterisation of the ellipse through the
// current point and the end point, then one cubic per quarter turn at most.
void PathGeometry::AddArc(const ArcSegment& arc) {
  if (impl_->closed || !impl_->inFigure) return;
  const double x1 = impl_->current.x, y1 = impl_->current.y;
  const double x2 = arc.point.x, y2 = arc.point.y;
  double rx = std::fabs(arc.size.width), ry = std::fabs(arc.size.height);
  // With equal end points the ellipse is not determined, so nothing is added, not even for a large
  // arc.
  if ((x1 == x2 && y1 == y2)) return;
  // A flat ellipse has no curve to follow, and the divisions by rx and ry below need both to be
  // non-zero.
  if (rx == 0 || ry == 0) {
    AddLine(arc.point);
    return;
  }
  const double phi = arc.rotationAngle * M_PI / 180.0;
  const double cphi = std::cos(phi), sphi = std::sin(phi);
  const double dx2 = (x1 - x2) / 2, dy2 = (y1 - y2) / 2;
  const double x1p = cphi * dx2 + sphi * dy2;
  const double y1p = -sphi * dx2 + cphi * dy2;
  // Above 1 the ellipse is too small to reach both points, and both radii grow by the same factor
  // until it just does. From (0, 0) to (10, 0) with radius 3, lambda is 25 / 9 and the radius
  // becomes 5, a half circle.
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  // In y-down coordinates a clockwise sweep is the positive angle direction.
  const bool sweep = arc.sweepDirection == SweepDirection::Clockwise;
  const bool large = arc.arcSize == ArcSize::Large;
  double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // Rounding can make num slightly negative when the radii only just span the points; the clamp
  // keeps the square root from giving NaN.
  double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
  // Two centres fit, one on each side of the chord, and the flags choose. From (0, 0) to (10, 10)
  // with radius 10, small and clockwise, coef stays +1 and the centre is (0, 10); a large
  // clockwise arc takes (10, 0).
  if (large == sweep) coef = -coef;
  const double cxp = coef * (rx * y1p / ry);
  const double cyp = coef * -(ry * x1p / rx);
  const double cx = cphi * cxp - sphi * cyp + (x1 + x2) / 2;
  const double cy = sphi * cxp + cphi * cyp + (y1 + y2) / 2;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  double dtheta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  // atan2 gives the shorter turn, so a turn against the requested direction is replaced by the
  // long way round: +90 degrees becomes -270 for a counterclockwise sweep.
  if (!sweep && dtheta > 0) dtheta -= 2 * M_PI;
  if (sweep && dtheta < 0) dtheta += 2 * M_PI;
  // The small subtraction absorbs rounding, so that a half turn computed as 2.0000000001 quarters
  // gives two curves and not three.
  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(dtheta) / (M_PI / 2) - 1e-9)));
  const double delta = dtheta / segments;
  // The control points lie along the tangents at this fraction of the derivative; for a quarter
  // turn t is about 0.5523.
  const double t = 4.0 / 3.0 * std::tan(delta / 4);
  double a = theta1;
  auto pointAt = [&](double ang, double& px, double& py) {
    const double ex = rx * std::cos(ang), ey = ry * std::sin(ang);
    px = cphi * ex - sphi * ey + cx;
    py = sphi * ex + cphi * ey + cy;
  };
  auto derivAt = [&](double ang, double& px, double& py) {
    const double ex = -rx * std::sin(ang), ey = ry * std::cos(ang);
    px = cphi * ex - sphi * ey;
    py = sphi * ex + cphi * ey;
  };
  for (int i = 0; i < segments; ++i) {
    double sx, sy, ex, ey, d1x, d1y, d2x, d2y;
    pointAt(a, sx, sy);
    pointAt(a + delta, ex, ey);
    derivAt(a, d1x, d1y);
    derivAt(a + delta, d2x, d2y);
    // The last curve ends exactly on the requested point instead of a rounded one, so it agrees
    // with current, from which the next segment starts.
    if (i == segments - 1) {
      ex = x2;
      ey = y2;
    }
    impl_->ops.push_back({Impl::Op::Curve, {sx + t * d1x, ex - t * d2x, ex}, {sy + t * d1y, ey - t * d2y, ey}});
    a += delta;
  }
  impl_->current = arc.point;
}

// Only a closed end adds an operation. Either way, further segments are ignored until the next
// BeginFigure.
void PathGeometry::EndFigure(FigureEnd end) {
  if (impl_->closed || !impl_->inFigure) return;
  if (end == FigureEnd::Closed) impl_->ops.push_back({Impl::Op::Close, {0, 0, 0}, {0, 0, 0}});
  impl_->inFigure = false;
}

void PathGeometry::Close() {
  // This has to come before closed is set, because EndFigure does nothing on a closed geometry and
  // inFigure would stay true.
  if (impl_->inFigure) EndFigure(FigureEnd::Open);
  impl_->closed = true;
}

// Covers control points as well as end points, so the box can be larger than the curve: a Bézier
// from (0, 0) to (10, 0) with controls (0, 10) and (10, 10) peaks at y = 7.5, but the box reaches
// 10. Without points the result is all zeros.
D2D_RECT_F PathGeometry::GetBounds() const {
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  for (const auto& op : impl_->ops) {
    int n = op.kind == Impl::Op::Curve ? 3 : (op.kind == Impl::Op::Close ? 0 : 1);
    for (int i = 0; i < n; ++i) {
      if (!any) {
        l = r = op.x[i];
        t = b = op.y[i];
        any = true;
      }
      l = std::min(l, op.x[i]);
      r = std::max(r, op.x[i]);
      t = std::min(t, op.y[i]);
      b = std::max(b, op.y[i]);
    }
  }
  return {static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b)};
}

// Drops any path pending on cr before replaying. Points go through the matrix in force at the time
// of the call, so the transform has to be set beforehand.
void PathGeometry::Impl::Replay(cairo_t* cr) const {
  cairo_new_path(cr);
  for (const auto& op : ops) {
    switch (op.kind) {
      case Op::Move: cairo_move_to(cr, op.x[0], op.y[0]); break;
      case Op::Line: cairo_line_to(cr, op.x[0], op.y[0]); break;
      case Op::Curve: cairo_curve_to(cr, op.x[0], op.y[0], op.x[1], op.y[1], op.x[2], op.y[2]); break;
      case Op::Close: cairo_close_path(cr); break;
    }
  }
}

}  // namespace platform::gfx
