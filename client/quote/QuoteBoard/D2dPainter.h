// The painter every QuoteBoard control draws with in OnDraw: colour integers
// 0xRRGGBB to brush colours, stroke styles, and the primitives the quote
// controls need (lines, rectangles, ellipses, paths, arcs, arrows, sixteen
// small symbols, clips, bitmaps, text). Lives on the stack of one draw call.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/gfx/Gfx.h"

namespace quoteboard {

struct SineWave {
  std::int32_t amplitude = 0;
  std::int32_t phase = 0;
  double k = 0;
  std::int32_t baseline = 0;
};

class D2dPainter {
 public:
  explicit D2dPainter(void* renderTarget);
  explicit D2dPainter(platform::gfx::RenderTarget* target) : target_(target) {}

  void DrawLine(D2D_POINT_2F a, D2D_POINT_2F b, std::uint32_t colour, float width = 1, bool antialias = false,
                int dash = 0, float opacity = 1, bool scaleByDpi = false);
  void DrawDashDotLine(D2D_POINT_2F a, D2D_POINT_2F b, std::uint32_t colour, float width);
  void DrawDashDotRect(const D2D_RECT_F& r, std::uint32_t colour);
  void DrawRect(const D2D_RECT_F& r, std::uint32_t colour, float width = 1, int dash = 0, bool ignored = false,
                bool scaleByDpi = false);
  void FillRect(const D2D_RECT_F& r, std::uint32_t colour, float opacity = 1, bool frame = false);
  void FillRoundRect(const D2D_RECT_F& r, float radius, std::uint32_t colour);
  void DrawEllipse(const D2D_RECT_F& r, std::uint32_t colour, float width = 1, int dash = 0);
  void FillEllipse(const D2D_RECT_F& r, std::uint32_t colour, float opacity = 1);
  void DrawPolyline(const std::vector<D2D_POINT_2F>& points, std::uint32_t colour, float opacity, bool filled,
                    bool closed, int width, int dash);
  void DrawArc(std::uint32_t colour, float rx, float ry, D2D_POINT_2F start, D2D_POINT_2F end, float width,
               int dash);
  void DrawArrowLine(D2D_POINT_2F from, D2D_POINT_2F to, std::uint32_t colour, float width, int dash);
  void DrawCheckMark(const D2D_RECT_F& r, std::uint32_t colour);
  void DrawPointCircle(D2D_POINT_2F p, std::uint32_t colour);
  SineWave DrawSineWave(float left, float right, D2D_POINT_2F p1, D2D_POINT_2F p2, std::uint32_t colour,
                        float width, int dash);
  void DrawBlockArrow(const D2D_RECT_F& r, int kind, std::uint32_t colour, bool filled);
  void FillTriangle(const D2D_RECT_F& r, int kind, std::uint32_t colour);
  void DrawChevron(const D2D_RECT_F& r, int kind, std::uint32_t colour);
  void FillCornerTriangle(const D2D_RECT_F& r, std::uint32_t colour);
  void DrawSymbol(const D2D_RECT_F& r, std::uint32_t colour, int code);
  void PushClip(const D2D_RECT_F& r);
  void PopClip();
  void DrawBitmap(const platform::gfx::Bitmap& bitmap, const D2D_RECT_F& dest, const D2D_RECT_F& source);
  // flags: 1 centre, else 2 trailing; 4 vertical centre, else 8 far; 16 a
  // text wider than r keeps its end in view and is cut at r's left edge
  // (with a font size: measured in the one layout it is drawn with). The
  // alignment stays on the (shared) format.
  void DrawText(std::wstring_view text, platform::gfx::TextFormat* format, const D2D_RECT_F& r, int flags,
                std::uint32_t colour, bool wrap = false, bool underline = false, float fontSize = 0,
                float opacity = 1);

  platform::gfx::RenderTarget* target() const { return target_; }

 private:
  platform::gfx::SolidBrush Brush(std::uint32_t colour, float opacity = 1) const;
  void StrokeLine(D2D_POINT_2F a, D2D_POINT_2F b, std::uint32_t colour, float width, int dash);
  platform::gfx::RenderTarget* target_;
};

// Width including trailing blanks and height of a text, both rounded up; no
// change without a format or text.
void MeasureText(std::wstring_view text, platform::gfx::TextFormat* format, D2D_SIZE_F& out, float fontSize = 0);
// Grows (or shrinks, negative) a rectangle; false and unchanged when the
// result would have a negative width or height.
bool InflateRectF(D2D_RECT_F* r, float dx, float dy);

}  // namespace quoteboard
