// The drawing tools' glyphs as a trader sees them: each tool's code point,
// the icon font's picture at that code point (a horizontal line looks like
// one, an ellipse is a flat ring ...), and the tool-bar setting dialog
// showing each tool with the font's glyph of its own code point.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ChartDialogs.h"
#include "ChartWidgets.h"
#include "Factory.h"
#include "Harness.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace gfx = platform::gfx;
using funcpanels::DialogForm;

// The icon font's code point of each drawing tool (22 has none).
constexpr struct {
  int tool;
  wchar_t glyph;
} kToolGlyphs[] = {
    {0, 0xE6A3},  {1, 0xE6B8},  {2, 0xE6B7},  {3, 0xE6B6},  {4, 0xE6A4},  {5, 0xE6B5},  {6, 0xE6AF},
    {7, 0xE6AB},  {8, 0xE738},  {9, 0xE6AD},  {10, 0xE6B9}, {11, 0xE6AC}, {12, 0xE6A6}, {13, 0xE6B4},
    {14, 0xE6A9}, {15, 0xE6AE}, {16, 0xE6B0}, {17, 0xE6B1}, {18, 0xE6B3}, {19, 0xE6B2}, {20, 0xE6A5},
    {21, 0xE6AA}, {22, 0},      {23, 0xE6C8}, {24, 0xE6C9}, {25, 0xE6CA}, {26, 0xE6CB}, {27, 0xE6CC},
    {28, 0xE6CD}, {29, 0xE6CE}, {30, 0xE6CF}, {31, 0xE6D0}, {32, 0xE71F}, {33, 0xE720},
};

wchar_t GlyphOf(int tool) {
  for (const auto& g : kToolGlyphs)
    if (g.tool == tool) return g.glyph;
  return 0;
}

// ---- Ink masks ----------------------------------------------------------------

// A black-and-white picture: true where something is drawn.
struct Mask {
  int w = 0, h = 0;
  std::vector<bool> ink;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && ink[size_t(y * w + x)]; }
};

// Pixels that differ clearly from the background colour count as ink.
Mask InkOf(const gfx::RenderTarget& rt, int x0, int y0, int w, int h, std::uint32_t background) {
  Mask m{w, h, std::vector<bool>(size_t(w * h))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = rt.ReadPixel(x0 + x, y0 + y);
      const int d = std::abs(gfx::PixelR(p) - int((background >> 16) & 0xFF)) +
                    std::abs(gfx::PixelG(p) - int((background >> 8) & 0xFF)) +
                    std::abs(gfx::PixelB(p) - int(background & 0xFF));
      m.ink[size_t(y * w + x)] = d > 3 * 70;
    }
  return m;
}

// The glyph drawn black on white, centred in a size × size picture.
Mask Render(wchar_t glyph, int size, float fontSize) {
  auto rt = gfx::RenderTarget::CreateImageTarget(size, size, 96, 96, gfx::AlphaMode::Ignore);
  rt->BeginDraw();
  rt->Clear({1, 1, 1, 1});
  const wchar_t text[2] = {glyph, 0};
  rt->DrawText(text, funcpanels::CentredIcon(fontSize), {0, 0, float(size), float(size)},
               gfx::SolidBrush(D3DCOLORVALUE{0, 0, 0, 1}));
  rt->EndDraw();
  return InkOf(*rt, 0, 0, size, size, 0xFFFFFF);
}

double Overlap(const Mask& a, const Mask& b) {
  int both = 0, either = 0;
  for (size_t i = 0; i < a.ink.size() && i < b.ink.size(); ++i) {
    both += a.ink[i] && b.ink[i];
    either += a.ink[i] || b.ink[i];
  }
  return either == 0 ? 0 : double(both) / either;
}

// What a reader of the picture notices: its extent, its enclosed holes, its
// separate pieces, and how many strokes a straight look across it meets.
struct GlyphShape {
  Mask m;
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // ink bounds, inclusive

  explicit GlyphShape(Mask mask) : m(std::move(mask)) {
    x0 = m.w, y0 = m.h;
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x)
        if (m.At(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  int W() const { return x1 - x0 + 1; }
  int H() const { return y1 - y0 + 1; }
  int X(double f) const { return x0 + int(std::lround(f * (W() - 1))); }
  int Y(double f) const { return y0 + int(std::lround(f * (H() - 1))); }

  // Regions of equal ink (4-neighbours for background, 8 for ink); a
  // background region that does not touch the picture's edge is a hole.
  std::vector<int> Regions(bool ofInk) const {
    std::vector<int> sizes;
    std::vector<int> seen(m.ink.size(), 0);
    for (int start = 0; start < m.w * m.h; ++start) {
      if (seen[size_t(start)] || m.ink[size_t(start)] != ofInk) continue;
      bool edge = false;
      int count = 0;
      std::vector<int> todo{start};
      seen[size_t(start)] = 1;
      while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        ++count;
        const int x = p % m.w, y = p / m.w;
        if (x == 0 || y == 0 || x == m.w - 1 || y == m.h - 1) edge = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if ((dx == 0 && dy == 0) || (!ofInk && dx != 0 && dy != 0)) continue;
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= m.w || ny >= m.h) continue;
            const int q = ny * m.w + nx;
            if (seen[size_t(q)] || m.ink[size_t(q)] != ofInk) continue;
            seen[size_t(q)] = 1;
            todo.push_back(q);
          }
      }
      if (ofInk || !edge) sizes.push_back(count);
    }
    return sizes;
  }
  // Pieces and holes of more than a few pixels (anti-aliasing leaves specks).
  int Count(bool ofInk) const {
    const auto r = Regions(ofInk);
    return int(std::count_if(r.begin(), r.end(), [](int n) { return n > 6; }));
  }
  int Pieces() const { return Count(true); }
  int Holes() const { return Count(false); }

  // The strokes met along the line from (fx0, fy0) to (fx1, fy1), points
  // given as fractions of the ink bounds; returns the runs' middles (0..1
  // along the line).
  std::vector<double> Across(double fx0, double fy0, double fx1, double fy1) const {
    const double ax = x0 + fx0 * (W() - 1), ay = y0 + fy0 * (H() - 1);
    const double bx = x0 + fx1 * (W() - 1), by = y0 + fy1 * (H() - 1);
    const int n = int(std::ceil(std::hypot(bx - ax, by - ay))) + 1;
    std::vector<double> runs;
    int from = -1;
    for (int i = 0; i <= n; ++i) {
      const double t = double(i) / n;
      const bool on = i < n && m.At(int(std::lround(ax + t * (bx - ax))), int(std::lround(ay + t * (by - ay))));
      if (on && from < 0) from = i;
      if (!on && from >= 0) {
        runs.push_back((from + i - 1) / 2.0 / n);
        from = -1;
      }
    }
    return runs;
  }
  std::vector<double> Row(double fy) const { return Across(0, fy, 1, fy); }
  std::vector<double> Column(double fx) const { return Across(fx, 0, fx, 1); }
  // The share of a box (fractions of the bounds) that is inked.
  double Density(double fx0, double fy0, double fx1, double fy1) const {
    int on = 0, all = 0;
    for (int y = Y(fy0); y <= Y(fy1); ++y)
      for (int x = X(fx0); x <= X(fx1); ++x) on += m.At(x, y), ++all;
    return all == 0 ? 0 : double(on) / all;
  }
  // A line from lower left to upper right: those corners are inked, the
  // other two are empty.
  bool RisingDiagonal() const {
    return Density(0, 0.85, 0.15, 1) > 0.15 && Density(0.85, 0, 1, 0.15) > 0.15 &&
           Density(0, 0, 0.2, 0.2) < 0.05 && Density(0.8, 0.8, 1, 1) < 0.05;
  }
};

// The gaps between neighbouring runs, the largest over the smallest.
double GapSpread(const std::vector<double>& runs) {
  if (runs.size() < 3) return 0;
  double lo = 1e9, hi = 0;
  for (size_t i = 1; i < runs.size(); ++i) lo = std::min(lo, runs[i] - runs[i - 1]), hi = std::max(hi, runs[i] - runs[i - 1]);
  return lo <= 0 ? 0 : hi / lo;
}

// Each drawn case of the table must hold for the tool's picture.
const std::map<int, std::function<bool(const GlyphShape&)>>& Looks() {
  static const std::map<int, std::function<bool(const GlyphShape&)>> looks = {
      // horizontal line: wide and flat
      {0, [](const GlyphShape& s) { return s.W() > 0.55 * s.m.w && s.H() < 0.3 * s.W(); }},
      // vertical line: tall and narrow
      {1, [](const GlyphShape& s) { return s.H() > 0.55 * s.m.h && s.W() < 0.3 * s.H(); }},
      // line: one rising stroke across, no ring
      {2, [](const GlyphShape& s) { return s.W() > 0.6 * s.m.w && s.RisingDiagonal() && s.Holes() == 0; }},
      // segment: a rising stroke whose ends are marked
      {3, [](const GlyphShape& s) {
         return s.RisingDiagonal() && s.Holes() == 0 && s.Density(0, 0.8, 0.2, 1) > 1.3 * s.Density(0.4, 0.4, 0.6, 0.6);
       }},
      // arrow: a rising stroke heavier at its upper end
      {4, [](const GlyphShape& s) {
         return s.RisingDiagonal() && s.Density(0.75, 0, 1, 0.25) > 1.5 * s.Density(0, 0.75, 0.25, 1);
       }},
      // parallel channel: two strokes met by a look across them
      {5, [](const GlyphShape& s) { return s.Holes() == 0 && s.Across(0.1, 0.1, 0.9, 0.9).size() == 2; }},
      // triangle: one hole, narrow at the top, wide at the bottom
      {6, [](const GlyphShape& s) {
         const auto top = s.Row(0.15), bottom = s.Row(0.85);
         return s.Holes() == 1 && top.size() <= 2 && bottom.size() == 2 && bottom.back() - bottom.front() > 0.6 &&
                (top.size() < 2 || top.back() - top.front() < 0.3);
       }},
      // rectangle: one hole, all four corners drawn
      {7, [](const GlyphShape& s) {
         return s.Holes() == 1 && s.Density(0, 0, 0.05, 0.05) > 0.5 && s.Density(0.95, 0.95, 1, 1) > 0.5 &&
                s.Row(0.5).size() == 2;
       }},
      // golden section: five levels at uneven distances
      {8, [](const GlyphShape& s) { return s.Column(0.8).size() == 5 && GapSpread(s.Column(0.8)) > 1.8; }},
      // percentage lines: the per-cent sign's two rings
      {9, [](const GlyphShape& s) { return s.Holes() == 2 && s.Column(0.85).size() >= 4; }},
      // cycle lines: evenly spaced verticals
      {10, [](const GlyphShape& s) { return s.Row(0.4).size() >= 5 && GapSpread(s.Row(0.4)) < 1.4; }},
      // Fibonacci zones: verticals drawing apart
      {11, [](const GlyphShape& s) { return s.Row(0.4).size() >= 5 && GapSpread(s.Row(0.4)) > 2; }},
      // speed lines: three lines fanning to one vertical, closing two gaps
      {12, [](const GlyphShape& s) { return s.Holes() == 2 && s.Column(0.6).size() == 3; }},
      // Gann fan: five rays from the lower left corner
      {13, [](const GlyphShape& s) {
         int rays = 0;
         bool on = false;
         for (int i = 0; i <= 200; ++i) {
           const double a = M_PI / 2 * i / 200;
           const bool now = s.m.At(s.X(0.65 * std::cos(a)), s.Y(1 - 0.65 * std::sin(a)));
           rays += now && !on;
           on = now;
         }
         return rays == 5 && s.Holes() == 0;
       }},
      // regression channel: three parallel strokes
      {14, [](const GlyphShape& s) {
         size_t most = 0;
         for (double f = 0.3; f <= 0.7; f += 0.05) most = std::max(most, s.Column(f).size());
         return most == 3 && s.Holes() == 0;
       }},
      // arc: a dome over its chord
      {15, [](const GlyphShape& s) { return s.Holes() == 1 && s.Row(0.1).size() == 1 && s.W() > 1.5 * s.H(); }},
      // half circles: three domes on one centre, six feet
      {16, [](const GlyphShape& s) { return s.Holes() == 0 && s.Column(0.5).size() == 3 && s.Row(0.92).size() == 6; }},
      // icon: a solid star, its two legs below
      {17, [](const GlyphShape& s) { return s.Holes() == 0 && s.Row(0.4).size() == 1 && s.Row(0.95).size() == 2; }},
      // text: a letter T
      {18, [](const GlyphShape& s) {
         const auto top = s.Row(0.08), stem = s.Row(0.7);
         return s.Holes() == 0 && top.size() == 1 && s.Density(0, 0, 1, 0.1) > 0.8 && stem.size() == 1 &&
                s.Density(0, 0.6, 0.3, 1) < 0.05;
       }},
      // eraser: a block over the line it rubs out, apart from it
      {19, [](const GlyphShape& s) {
         return s.Holes() == 0 && s.Pieces() >= 2 && s.Density(0, 0.97, 1, 1) > 0.8 && s.Row(0.5).size() >= 1;
       }},
      // default pen: a solid pencil lying from lower left to upper right
      {20, [](const GlyphShape& s) { return s.Holes() == 0 && s.RisingDiagonal() && s.Density(0.4, 0.4, 0.6, 0.6) > 0.6; }},
      // clear drawings: a bin with its lid
      {21, [](const GlyphShape& s) { return s.Holes() >= 2 && s.Row(0.17).size() == 1 && s.Density(0, 0.1, 1, 0.2) > 0.5; }},
      // ray: a rising segment that goes on in pieces
      {23, [](const GlyphShape& s) { return s.RisingDiagonal() && s.Pieces() >= 3; }},
      // polyline: one zigzag stroke
      {24, [](const GlyphShape& s) { return s.Holes() == 0 && s.Pieces() == 1 && s.Row(0.5).size() == 3; }},
      // sine wave: up on the left, down on the right
      {25, [](const GlyphShape& s) {
         const auto left = s.Column(0.25), right = s.Column(0.75);
         return s.Holes() == 0 && left.size() == 1 && left[0] < 0.3 && right.size() == 1 && right[0] > 0.7 &&
                s.Row(0.5).size() == 3;
       }},
      // angle line: two legs from one vertex, the angle between them marked
      {26, [](const GlyphShape& s) { return s.Holes() == 1 && s.Density(0.15, 0.89, 1, 0.91) > 0.8 && s.Density(0.8, 0.3, 1, 0.8) < 0.05; }},
      // circle: a round ring with its centre
      {27, [](const GlyphShape& s) {
         return s.Holes() == 1 && std::abs(s.W() - s.H()) < 0.12 * s.W() && s.Row(0.5).size() == 3 &&
                s.Density(0, 0, 0.1, 0.1) < 0.05;
       }},
      // ellipse: a flat ring
      {28, [](const GlyphShape& s) {
         return s.Holes() == 1 && s.W() > 1.4 * s.H() && s.Row(0.5).size() == 2 && s.Density(0, 0, 0.1, 0.1) < 0.05;
       }},
      // wave ruler: two legs and the dashed level they are measured on
      {29, [](const GlyphShape& s) { return s.Pieces() >= 4 && s.Column(0.5).size() == 2; }},
      // equal distance: three even levels, the spans between marked
      {30, [](const GlyphShape& s) {
         const auto levels = s.Column(0.8);
         return s.Holes() == 0 && levels.size() == 3 && GapSpread(levels) < 1.2 && s.Column(0.1).size() >= 2;
       }},
      // Fibonacci extension: a rise and the dashed verticals it projects
      {31, [](const GlyphShape& s) {
         size_t most = 0;
         for (double f = 0.2; f <= 0.5; f += 0.05) most = std::max(most, s.Row(f).size());
         return s.Pieces() >= 12 && most >= 6;
       }},
      // time ruler: a span between two verticals
      {32, [](const GlyphShape& s) {
         return s.Holes() == 0 && s.Column(0.02).size() == 1 && s.Column(0.98).size() == 1 && s.Row(0.5).size() <= 3 &&
                s.Density(0, 0.49, 1, 0.51) > 0.85;
       }},
      // price ruler: a span between two horizontals
      {33, [](const GlyphShape& s) {
         return s.Holes() == 0 && s.Row(0.02).size() == 1 && s.Row(0.98).size() == 1 && s.Column(0.5).size() <= 3 &&
                s.Density(0.49, 0, 0.51, 1) > 0.85;
       }},
  };
  return looks;
}

class DrawToolGlyphsTest : public fptest::Test {};

TEST_F(DrawToolGlyphsTest, EachToolHasTheCodePointOfTheGlyphTable) {
  ASSERT_EQ(std::size(kToolGlyphs), size_t(korvane::kDrawToolCount));
  for (const auto& g : kToolGlyphs) {
    EXPECT_EQ(int(korvane::DrawToolGlyph(g.tool)), int(g.glyph)) << "tool " << g.tool;
  }
  for (int other : {-1, 34, 99}) EXPECT_EQ(korvane::DrawToolGlyph(other), 0) << "tool " << other;
}

TEST_F(DrawToolGlyphsTest, EachToolsGlyphInTheIconFontPicturesTheTool) {
  for (const auto& g : kToolGlyphs) {
    if (g.glyph == 0) continue;
    const GlyphShape shape(Render(g.glyph, 128, 96));
    if (std::max(shape.W(), shape.H()) < 20) {
      ADD_FAILURE() << "tool " << g.tool << ": the icon font has no picture at its code point";
      continue;
    }
    const auto look = Looks().find(g.tool);
    ASSERT_NE(look, Looks().end()) << "tool " << g.tool;
    EXPECT_TRUE(look->second(shape)) << "tool " << g.tool << ": its glyph U+" << std::hex << int(g.glyph)
                                     << " does not picture the tool; bounds " << std::dec << shape.W() << "x"
                                     << shape.H() << ", holes " << shape.Holes() << ", pieces " << shape.Pieces();
  }
}

TEST_F(DrawToolGlyphsTest, ToolBarSettingShowsEachToolWithTheGlyphOfItsCodePoint) {
  auto* dlg = static_cast<funcpanels::DrawToolsSettingDlg*>(funcpanels::Factory()->CreateDrawToolsSetting(nullptr));
  ASSERT_NE(dlg, nullptr);
  const auto& offered = funcpanels::OfferedTools();
  // The glyph of every listed code point as the dialog's cell draws it.
  std::map<int, Mask> expected;
  constexpr int kW = 22, kH = 26;  // the glyph's place in a cell
  for (int tool : offered) {
    auto rt = gfx::RenderTarget::CreateImageTarget(kW, kH, 96, 96, gfx::AlphaMode::Ignore);
    rt->BeginDraw();
    rt->Clear({1, 1, 1, 1});
    const wchar_t text[2] = {GlyphOf(tool), 0};
    rt->DrawText(text, funcpanels::CentredIcon(16), {0, 0, float(kW), float(kH)},
                 gfx::SolidBrush(D3DCOLORVALUE{0, 0, 0, 1}), gfx::kDrawTextClip);
    rt->EndDraw();
    expected[tool] = InkOf(*rt, 0, 0, kW, kH, 0xFFFFFF);
  }
  fptest::Then([&](DialogForm* form) {
    vorntest::RunUntilIdle();
    form->Redraw();
    vorntest::RunUntilIdle();
    fptest::Shot(form, "toolbar-setting-glyphs");
    gfx::RenderTarget* back = vorntest::BackBuffer(form);
    ASSERT_NE(back, nullptr);
    float gx = 0, gy = 0;
    fptest::FormPos(dlg->List(), gx, gy);
    for (size_t i = 0; i < offered.size(); ++i) {
      const D2D_RECT_F r = dlg->List()->CellRect(int(i));
      const int x = int(std::lround(gx + r.left + 28)), y = int(std::lround(gy + r.top));
      const std::uint32_t ground = back->ReadPixel(x + 1, y + 3) & 0xFFFFFF;
      const Mask shown = InkOf(*back, x, y, kW, kH, ground);
      int best = -1;
      double bestOverlap = -1;
      for (const auto& [tool, mask] : expected) {
        const double o = Overlap(shown, mask);
        if (o > bestOverlap) best = tool, bestOverlap = o;
      }
      EXPECT_EQ(best, offered[i]) << "cell " << i << " shows the glyph of tool " << best;
      EXPECT_GT(Overlap(shown, expected[offered[i]]), 0.6) << "cell " << i << " (tool " << offered[i] << ")";
    }
    fptest::Key(form, VK_ESCAPE);
  });
  EXPECT_FALSE(dlg->Show());
}

}  // namespace
