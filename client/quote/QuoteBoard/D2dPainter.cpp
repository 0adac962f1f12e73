/*
 * Draws lines, shapes, symbols, bitmaps and text on a render target handed in by the caller. Most
 * composite shapes come down to two methods: arrows, triangles and most symbols are point lists
 * for DrawPolyline, while chevron, check mark and crosses are made with DrawLine. The anti-alias
 * mode is state of the target and outlasts a call: methods with a ModeScope put back the mode they
 * found, but DrawLine and DrawRect leave it at PerPrimitive. Brushes and stroke styles are built
 * anew for each drawing.
 */
#include "D2dPainter.h"

#include <algorithm>
#include <cmath>

#include "korvane/VornLib.h"

namespace quoteboard {
namespace {

namespace gfx = platform::gfx;

gfx::StrokeStyle StandardStroke(int dash) {
  gfx::StrokeStyleProperties p;
  p.startCap = gfx::CapStyle::Flat;
  p.endCap = gfx::CapStyle::Flat;
  p.dashCap = gfx::CapStyle::Round;
  p.lineJoin = gfx::LineJoin::Miter;
  p.miterLimit = 1.0f;
  // Numbers 0 to 4 are taken over as the style; others, such as -1 or 7, become 0.
  p.dashStyle = static_cast<gfx::DashStyle>(dash >= 0 && dash <= 4 ? dash : 0);
  p.dashOffset = 10.0f;
  return gfx::StrokeStyle(p);
}

// Restores the target's anti-alias mode when it leaves scope.
class ModeScope {
 public:
  // The initialiser list reads the old mode before the body sets the new one; the other way round
  // there would be nothing to restore.
  ModeScope(gfx::RenderTarget* t, gfx::AntialiasMode mode) : target_(t), saved_(t->GetAntialiasMode()) {
    t->SetAntialiasMode(mode);
  }
  ~ModeScope() { target_->SetAntialiasMode(saved_); }

 private:
  gfx::RenderTarget* target_;
  gfx::AntialiasMode saved_;
};

// The size loses its fraction before it is halved, and the centre is measured from the left top
// corner. A box from 0 to 10.6 gives a radius of 5 and a centre at 5.
D2D1_ELLIPSE EllipseOf(const D2D_RECT_F& r) {
  const float w = std::trunc(r.right - r.left) * 0.5f;
  const float h = std::trunc(r.bottom - r.top) * 0.5f;
  return {{r.left + w, r.top + h}, w, h};
}

// Zero means that there is no usable factor; callers then keep the width as it is instead of
// dividing by it.
double DpiMultiple() {
  const double m = ComGetDPIMulti(1);
  return m > 0 ? m : 0;
}

}  // namespace

// The cast from void* checks nothing: the pointer must really be a gfx::RenderTarget, and not
// null, as the methods use it directly.
D2dPainter::D2dPainter(void* renderTarget) : target_(static_cast<gfx::RenderTarget*>(renderTarget)) {}

// The colour is read as 0xRRGGBB: 0xFF8000 gives red 1, green 128/255 and blue 0. The top byte is
// ignored; transparency comes from opacity alone.
gfx::SolidBrush D2dPainter::Brush(std::uint32_t colour, float opacity) const {
  return gfx::SolidBrush(gfx::ColorF(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                                     (colour & 0xFF) / 255.0f, opacity));
}

void D2dPainter::StrokeLine(D2D_POINT_2F a, D2D_POINT_2F b, std::uint32_t colour, float width, int dash) {
  const gfx::StrokeStyle style = StandardStroke(dash);
  target_->DrawLine(a, b, Brush(colour), width, &style);
}

void D2dPainter::DrawLine(D2D_POINT_2F a, D2D_POINT_2F b, std::uint32_t colour, float width, bool antialias, int dash,
                          float opacity, bool scaleByDpi) {
  // With antialias true no mode is set, and the line is drawn in whatever mode the target has.
  if (!antialias) target_->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  // A width of 3 at a factor of 1.5 becomes 2.
  if (scaleByDpi && DpiMultiple() != 0) width = static_cast<float>(width / DpiMultiple());
  const gfx::StrokeStyle style = StandardStroke(dash);
  target_->DrawLine(a, b, Brush(colour, opacity), width, &style);
  // Sets a fixed mode instead of the earlier one, so code that needs Aliased must set it again
  // after a line.
  target_->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

void D2dPainter::DrawDashDotLine(D2D_POINT_2F a, D2D_POINT_2F b, std::uint32_t colour, float width) {
  // Differs from StandardStroke in that caps, join and dash offset keep their defaults.
  gfx::StrokeStyleProperties p;
  p.miterLimit = 10.0f;
  p.dashStyle = gfx::DashStyle::DashDot;
  const gfx::StrokeStyle style(p);
  target_->DrawLine(a, b, Brush(colour), width, &style);
}

void D2dPainter::DrawDashDotRect(const D2D_RECT_F& r, std::uint32_t colour) {
  // Only the left and right edges move inwards, by half a unit: a box from 10 to 50 gets its sides
  // at 10.5 and 49.5, while top and bottom stay where they are.
  const float l = r.left + 0.5f, rt = r.right - 0.5f;
  DrawDashDotLine({l, r.top}, {rt, r.top}, colour, 1);
  DrawDashDotLine({rt, r.top}, {rt, r.bottom}, colour, 1);
  DrawDashDotLine({rt, r.bottom}, {l, r.bottom}, colour, 1);
  DrawDashDotLine({l, r.bottom}, {l, r.top}, colour, 1);
}

void D2dPainter::DrawRect(const D2D_RECT_F& r, std::uint32_t colour, float width, int dash, bool, bool scaleByDpi) {
  target_->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  // scaleByDpi counts for a solid frame only; a dashed one is drawn with the width as given.
  if (dash == 0) {
    if (scaleByDpi && DpiMultiple() != 0) width = static_cast<float>(width / DpiMultiple());
    target_->DrawRectangle(r, Brush(colour), width);
  } else {
    gfx::StrokeStyleProperties p;
    p.startCap = gfx::CapStyle::Square;
    p.endCap = gfx::CapStyle::Square;
    p.dashCap = gfx::CapStyle::Round;
    p.miterLimit = 1.0f;
    p.dashStyle = static_cast<gfx::DashStyle>(dash >= 0 && dash <= 4 ? dash : 0);
    p.dashOffset = 10.0f;
    const gfx::StrokeStyle style(p);
    target_->DrawRectangle(r, Brush(colour), width, &style);
  }
  target_->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

void D2dPainter::FillRect(const D2D_RECT_F& r, std::uint32_t colour, float opacity, bool frame) {
  if (frame) DrawRect(r, colour, 1, 0, false, true);
  // Set up after the frame, because DrawRect ends by switching to PerPrimitive, which would undo
  // the Aliased mode the fill needs.
  ModeScope mode(target_, gfx::AntialiasMode::Aliased);
  target_->FillRectangle(r, Brush(colour, opacity));
}

void D2dPainter::FillRoundRect(const D2D_RECT_F& r, float radius, std::uint32_t colour) {
  ModeScope mode(target_, gfx::AntialiasMode::PerPrimitive);
  target_->FillRoundedRectangle(gfx::RoundedRect(r, radius, radius), Brush(colour));
}

void D2dPainter::DrawEllipse(const D2D_RECT_F& r, std::uint32_t colour, float width, int dash) {
  ModeScope mode(target_, gfx::AntialiasMode::PerPrimitive);
  const gfx::StrokeStyle style = StandardStroke(dash);
  target_->DrawEllipse(EllipseOf(r), Brush(colour), width, &style);
}

void D2dPainter::FillEllipse(const D2D_RECT_F& r, std::uint32_t colour, float opacity) {
  ModeScope mode(target_, gfx::AntialiasMode::PerPrimitive);
  target_->FillEllipse(EllipseOf(r), Brush(colour, opacity));
}

void D2dPainter::DrawPolyline(const std::vector<D2D_POINT_2F>& points, std::uint32_t colour, float opacity,
                              bool filled, bool closed, int width, int dash) {
  // The figure starts at points[0], so there must be at least one point.
  if (points.empty()) return;
  gfx::PathGeometry path;
  path.SetFillMode(gfx::FillMode::Winding);
  path.BeginFigure(points[0], filled ? gfx::FigureBegin::Filled : gfx::FigureBegin::Hollow);
  // BeginFigure has already taken the first point; the rest follow by pointer and count.
  if (points.size() > 1) path.AddLines(points.data() + 1, points.size() - 1);
  path.EndFigure(closed ? gfx::FigureEnd::Closed : gfx::FigureEnd::Open);
  path.Close();
  // Either the fill or the outline is drawn, not both; width and dash matter for the outline only.
  if (filled) {
    target_->FillGeometry(path, Brush(colour, opacity));
  } else {
    const gfx::StrokeStyle style = StandardStroke(dash);
    target_->DrawGeometry(path, Brush(colour, opacity), static_cast<float>(width), &style);
  }
}

void D2dPainter::DrawArc(std::uint32_t colour, float rx, float ry, D2D_POINT_2F start, D2D_POINT_2F end, float width,
                         int dash) {
  gfx::PathGeometry path;
  path.BeginFigure(start, gfx::FigureBegin::Hollow);
  // Of the arcs with these radii, this is the short one that runs clockwise from start to end.
  // Swapping the two points makes it bulge to the other side.
  path.AddArc({end, {rx, ry}, 0, gfx::SweepDirection::Clockwise, gfx::ArcSize::Small});
  path.EndFigure(gfx::FigureEnd::Open);
  path.Close();
  const gfx::StrokeStyle style = StandardStroke(dash);
  target_->DrawGeometry(path, Brush(colour), width, &style);
}

void D2dPainter::DrawArrowLine(D2D_POINT_2F from, D2D_POINT_2F to, std::uint32_t colour, float width, int dash) {
  ModeScope mode(target_, gfx::AntialiasMode::PerPrimitive);
  // The angle points from the tip back towards the start, so positive distances along it lead away
  // from the tip.
  const double a = std::atan2(from.y - to.y, from.x - to.x);
  const double c = std::cos(a), s = std::sin(a);
  // StrokeLine is used because, unlike DrawLine, it leaves the mode set by the scope alone.
  StrokeLine(from, to, colour, width, dash);
  // The ends of the head lie 8 units back along the line and 4 to either side, with the offsets
  // cut to whole units. A line from (20,0) to (0,0) gets them at (8,4) and (8,-4).
  const D2D_POINT_2F h1{to.x + static_cast<int>(8 * c - 4 * s), to.y + static_cast<int>(8 * s + 4 * c)};
  const D2D_POINT_2F h2{to.x + static_cast<int>(4 * s + 8 * c), to.y - static_cast<int>(4 * c - 8 * s)};
  StrokeLine(h1, to, colour, width, dash);
  StrokeLine(h2, to, colour, width, dash);
}

void D2dPainter::DrawCheckMark(const D2D_RECT_F& r, std::uint32_t colour) {
  // The stroke starts 2 below the middle and goes down and up again in steps of a third of the
  // width. In a box from (0,0) to (12,12), c is 8 and d is 4, so it runs (0,8), (4,12), (12,4).
  const int c = static_cast<int>(r.top + (r.bottom - r.top) * 0.5f + 2);
  const int d = static_cast<int>((r.right - r.left) / 3);
  const float l = r.left;
  DrawLine({l, float(c)}, {l + d, float(c + d)}, colour, 1, false);
  DrawLine({l + d, float(c + d)}, {l + 3 * d, float(c - d)}, colour, 1, false);
}

void D2dPainter::DrawPointCircle(D2D_POINT_2F p, std::uint32_t colour) {
  DrawEllipse({p.x - 6, p.y - 6, p.x + 6, p.y + 6}, colour, 1, 0);
}

SineWave D2dPainter::DrawSineWave(float left, float right, D2D_POINT_2F p1, D2D_POINT_2F p2, std::uint32_t colour,
                                  float width, int dash) {
  SineWave wave;
  // p1 lies on the baseline and p2 on the first extreme, a quarter period away. With p1 (100,50)
  // and p2 (140,20) the amplitude is 30 and k is -pi/80; at x = 140 the sine is -1, which gives 50
  // - 30 = 20, the height of p2.
  wave.amplitude = static_cast<std::int32_t>(p1.y - p2.y);
  wave.phase = static_cast<std::int32_t>(-p1.x);
  wave.baseline = static_cast<std::int32_t>(p1.y);
  const float dx = p1.x - p2.x;
  // Points above each other give no period, and dividing by dx would fail. A straight line is
  // drawn instead, and k is not set in the returned wave.
  if (dx == 0) {
    DrawLine(p1, p2, colour, width, false, dash);
    return wave;
  }
  wave.k = 1.0 / (dx / 3.1415926 * 2);
  std::vector<D2D_POINT_2F> points;
  auto y = [&](int x) {
    return static_cast<float>(std::sin((x + wave.phase) * wave.k) * wave.amplitude + wave.baseline);
  };
  for (int x = static_cast<int>(left); x < right; ++x) {
    // Starts one unit before the range, so that the curve already has a segment leading to its
    // left edge.
    if (points.empty()) points.push_back({float(x - 1), y(x - 1)});
    points.push_back({float(x), y(x)});
  }
  DrawPolyline(points, colour, 1, false, false, static_cast<int>(width), dash);
  return wave;
}

void D2dPainter::DrawBlockArrow(const D2D_RECT_F& r, int kind, std::uint32_t colour, bool filled) {
  const float w = r.right - r.left;
  // The shaft takes the middle third of the width: in a box from 0 to 30 it runs from 10 to 20.
  const float cx = r.left + w / 2, m = (r.top + r.bottom) / 2, l = r.left + w / 3, rr = r.left + 2 * w / 3;
  std::vector<D2D_POINT_2F> pts;
  // Kind 2 points up and kind 3 down; the head fills one half of the height and the shaft the
  // other.
  if (kind == 2)
    pts = {{r.left, m}, {cx, r.top}, {r.right, m}, {rr, m}, {rr, r.bottom}, {l, r.bottom}, {l, m}};
  else if (kind == 3)
    pts = {{r.left, m}, {l, m}, {l, r.top}, {rr, r.top}, {rr, m}, {r.right, m}, {cx, r.bottom}};
  else
    return;
  DrawPolyline(pts, colour, 1, filled, true, 1, 0);
}

void D2dPainter::FillTriangle(const D2D_RECT_F& r, int kind, std::uint32_t colour) {
  const float m = (r.top + r.bottom) / 2, cx = (r.left + r.right) / 2;
  std::vector<D2D_POINT_2F> pts;
  // Kinds 0 to 3 point left, right, up and down, the same numbering as in DrawChevron.
  switch (kind) {
    case 0: pts = {{r.left, m}, {r.right, r.top}, {r.right, r.bottom}}; break;
    case 1: pts = {{r.left, r.top}, {r.right, m}, {r.left, r.bottom}}; break;
    case 2: pts = {{r.left, r.bottom}, {cx, r.top}, {r.right, r.bottom}}; break;
    case 3: pts = {{r.left, r.top}, {r.right, r.top}, {cx, r.bottom}}; break;
    default: return;
  }
  DrawPolyline(pts, colour, 1, true, true, 1, 0);
}

void D2dPainter::DrawChevron(const D2D_RECT_F& r, int kind, std::uint32_t colour) {
  const float width = r.right - r.left, height = r.bottom - r.top;
  int f = static_cast<int>((r.left + r.right) / 2), g = static_cast<int>((r.top + r.bottom) / 2);
  // With an even size no whole unit lies exactly in the middle; the left and the up chevron then
  // take the one before it.
  if (kind == 0 && static_cast<int>(width) % 2 == 0) f -= 1;
  if (kind == 2 && static_cast<int>(height) % 2 == 0) g -= 1;
  // For kind 0 in a box from (0,0) to (16,16), f becomes 7 and h is 4, so the tip is at (5,8) and
  // the arms end at (9,4) and (9,12).
  const int h = static_cast<int>(std::min(width, height) * 0.25f);
  // An unknown kind leaves all three points on the centre, so both lines have no length.
  D2D_POINT_2F tip{float(f), float(g)}, a1 = tip, a2 = tip;
  switch (kind) {
    case 0: tip = {float(f - h / 2), float(g)}; a1 = {float(f - h / 2 + h), float(g - h)}; a2 = {a1.x, float(g + h)}; break;
    case 1: tip = {float(f + h / 2), float(g)}; a1 = {float(f + h / 2 - h), float(g - h)}; a2 = {a1.x, float(g + h)}; break;
    case 2: tip = {float(f), float(g - h / 2)}; a1 = {float(f - h), float(g - h / 2 + h)}; a2 = {float(f + h), a1.y}; break;
    case 3: tip = {float(f), float(g + h / 2)}; a1 = {float(f - h), float(g + h / 2 - h)}; a2 = {float(f + h), a1.y}; break;
    default: break;
  }
  DrawLine(a1, tip, colour, 1, false);
  DrawLine(tip, a2, colour, 1, false);
}

// The legs are 10 units long whatever the size of r.
void D2dPainter::FillCornerTriangle(const D2D_RECT_F& r, std::uint32_t colour) {
  DrawPolyline({{r.right - 10, r.top}, {r.right, r.top}, {r.right, r.top + 10}}, colour, 1, true, true, 1, 0);
}

void D2dPainter::DrawSymbol(const D2D_RECT_F& rect, std::uint32_t colour, int code) {
  const float L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  // The halves are cut to whole units, and t is half the thickness of an arrow's shaft. A box from
  // 0 to 30 gives hw 15, cx 15 and t 5, so the shaft of codes 0 and 1 runs from 10 to 20.
  const int hw = static_cast<int>((R - L) / 2), hh = static_cast<int>((B - T) / 2);
  const int cx = static_cast<int>(L) + hw, cy = static_cast<int>(T) + hh, t = hw / 3;
  auto poly = [&](std::vector<D2D_POINT_2F> pts, bool filled) { DrawPolyline(pts, colour, 1, filled, true, 1, 0); };
  const float fx = float(cx), fy = float(cy);
  switch (code) {
    case 0: poly({{fx, T}, {R, fy}, {fx + t, fy}, {fx + t, B}, {fx - t, B}, {fx - t, fy}, {L, fy}}, true); break;
    case 1: poly({{fx, B}, {L, fy}, {fx - t, fy}, {fx - t, T}, {fx + t, T}, {fx + t, fy}, {R, fy}}, true); break;
    case 2: {
      D2D_RECT_F r = rect;
      // Negative amounts shrink the box by one on each side. The test makes sure there is enough
      // to take away; a width of exactly 2 becomes 0.
      if (R - L >= 2 && B - T >= 2) InflateRectF(&r, -1, -1);
      FillEllipse(r, colour, 1);
      break;
    }
    case 3: {
      // This arrow uses only the right half of the box: its shaft begins at the centre and the tip
      // touches the right edge.
      const float a = float(hw), b = float(hh);
      poly({{fx, fy - b / 3}, {fx + 2 * a / 3, fy - b / 3}, {fx + 2 * a / 3, fy - b}, {fx + a, fy},
            {fx + 2 * a / 3, fy + b}, {fx + 2 * a / 3, fy + b / 3}, {fx, fy + b / 3}},
           true);
      break;
    }
    case 4: poly({{L, B}, {R, B}, {fx, T}}, true); break;
    case 5: poly({{L, T}, {R, T}, {float(static_cast<int>(L + hw)), B}}, true); break;
    case 6: poly({{L, B}, {R, B}, {fx, T}}, false); break;
    case 7: poly({{L, T}, {R, T}, {float(static_cast<int>(L + hw)), B}}, false); break;
    // Codes 8 and 9 reach from one side only as far as the centre, pointing left and right.
    case 8: poly({{R, T}, {R, B}, {fx, fy}}, true); break;
    case 9: poly({{L, T}, {L, B}, {fx, fy}}, true); break;
    case 10: DrawRect(rect, colour, 1, 0, false, false); break;
    case 11:
      DrawLine({fx, T}, {fx, B}, colour, 1, false);
      DrawLine({L, fy}, {R, fy}, colour, 1, false);
      break;
    case 12:
      DrawLine({L, T}, {R, B}, colour, 1, false);
      DrawLine({R, T}, {L, B}, colour, 1, false);
      break;
    case 13: DrawEllipse(rect, colour, 1, 0); break;
    case 14:
      // The upright and the diagonal cross together make a star. The recursion ends after one
      // level, as neither code calls DrawSymbol.
      DrawSymbol(rect, colour, 11);
      DrawSymbol(rect, colour, 12);
      break;
    case 15: poly({{L, fy}, {fx, T}, {R, fy}, {fx, B}}, true); break;
    default: break;
  }
}

// Each call needs its own PopClip on the same target, as DrawText does it below.
void D2dPainter::PushClip(const D2D_RECT_F& r) { target_->PushAxisAlignedClip(r, gfx::AntialiasMode::PerPrimitive); }
void D2dPainter::PopClip() { target_->PopAxisAlignedClip(); }

void D2dPainter::DrawBitmap(const gfx::Bitmap& bitmap, const D2D_RECT_F& dest, const D2D_RECT_F& source) {
  target_->DrawBitmap(bitmap, &dest, 1.0f, gfx::Interpolation::Linear, &source);
}

void D2dPainter::DrawText(std::wstring_view text, gfx::TextFormat* format, const D2D_RECT_F& r, int flags,
                          std::uint32_t colour, bool wrap, bool underline, float fontSize, float opacity) {
  if (!format) return;
  // Bits 1 and 2 choose the horizontal place, 4 and 8 the vertical one, and the lower bit wins if
  // both are set; 5 centres the text both ways. The settings stay on the caller's format after the
  // call, so each call sets them all again.
  format->SetTextAlignment((flags & 1)   ? gfx::TextAlignment::Center
                           : (flags & 2) ? gfx::TextAlignment::Trailing
                                         : gfx::TextAlignment::Leading);
  format->SetParagraphAlignment((flags & 4)   ? gfx::ParagraphAlignment::Center
                                : (flags & 8) ? gfx::ParagraphAlignment::Far
                                              : gfx::ParagraphAlignment::Near);
  format->SetWordWrapping(wrap ? gfx::WordWrapping::Wrap : gfx::WordWrapping::NoWrap);
  const gfx::SolidBrush brush = Brush(colour, opacity);
  // Plain text needs no layout. Bit 16 is looked at only on the path below, that is with an
  // underline or a font size of its own.
  if (!underline && fontSize == 0) {
    target_->DrawText(text, *format, r, brush);
    return;
  }
  gfx::TextLayout layout(text, *format, r.right - r.left, r.bottom - r.top);
  const gfx::TextRange all{0, static_cast<std::uint32_t>(text.size())};
  // fontSize counts only without an underline; an underlined text keeps the size of the format.
  if (underline)
    layout.SetUnderline(true, all);
  else
    layout.SetFontSize(fontSize, all);
  bool overflows = false;
  // Bit 16 keeps the end of a text that is too wide for r, rather than its beginning. Without
  // wrapping, a text 120 wide in a box of 80 loses its first 40.
  if (flags & 16) {
    gfx::TextMetrics m{};
    layout.GetMetrics(m);
    overflows = m.widthIncludingTrailingWhitespace > r.right - r.left;
  }
  if (!overflows) {
    target_->DrawTextLayout({r.left, r.top}, layout, brush);
    return;
  }
  // The cut start stays inside r, off the neighbouring cell.
  layout.SetTextAlignment(gfx::TextAlignment::Trailing);
  PushClip(r);
  target_->DrawTextLayout({r.left, r.top}, layout, brush);
  PopClip();
}

void MeasureText(std::wstring_view text, gfx::TextFormat* format, D2D_SIZE_F& out, float fontSize) {
  // out is left as it was in this case, so the caller has to give it a value beforehand.
  if (!format || text.empty()) return;
  // Wrapping follows the format's present setting, which DrawText may have changed; a wrapping
  // format breaks lines at 1000.
  gfx::TextLayout layout(text, *format, 1000, 1000);
  if (fontSize > 0) layout.SetFontSize(fontSize, {0, static_cast<std::uint32_t>(text.size())});
  gfx::TextMetrics m{};
  layout.GetMetrics(m);
  // Rounded up, so that a box of the returned size is not narrower than the text.
  out.width = std::ceil(m.widthIncludingTrailingWhitespace);
  out.height = std::ceil(m.height);
}

bool InflateRectF(D2D_RECT_F* r, float dx, float dy) {
  if (!r) return false;
  const D2D_RECT_F n{r->left - dx, r->top - dy, r->right + dx, r->bottom + dy};
  // A refused change leaves r as it was. For a box 10 wide, dx = -5 still passes with a width of
  // 0, while dx = -6 would give -2 and returns false.
  if (n.right - n.left < 0 || n.bottom - n.top < 0) return false;
  *r = n;
  return true;
}

}  // namespace quoteboard
