// The drawing object of AutoOrder's draw handlers: made on the stack over
// the render target a control's OnDraw receives, with one brush recoloured
// for every call. Straight-edged fills and outlines are drawn aliased so
// one-pixel frames stay crisp, and each such call leaves the target in
// per-primitive anti-aliasing afterwards; ellipses, rounded fills, the
// triangle, DrawTick and text are anti-aliased.
//
// Alignment flags (DrawText, MeasureText): 0x01 centre, else 0x02 right,
// else left; 0x04 top, else 0x10 bottom, else vertically centred (callers
// write 0x08). AutoOrder's own: the control kit's TPainter numbers triangle
// directions otherwise and measures width + 3.
#pragma once
#include <cstdint>

#include "platform/WinTypes.h"
#include "platform/gfx/Gfx.h"

namespace autoorder {

// Sets the format's text and paragraph alignment from the flags.
void ApplyAlignFlags(platform::gfx::TextFormat* format, std::uint8_t flags);

class D2dPainter {
 public:
  // The target as OnDraw passes it (a platform::gfx::RenderTarget); a null
  // target makes a painter that draws nothing.
  explicit D2dPainter(void* renderTarget);
  D2dPainter(const D2dPainter&) = delete;
  D2dPainter& operator=(const D2dPainter&) = delete;

  void FillRect(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour);
  // The fill anti-aliased (the mode left per-primitive).
  void FillRectAA(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour);
  void DrawRect(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour, int width);
  void FillRoundRect(const D2D1_ROUNDED_RECT& rect, const D3DCOLORVALUE& colour);
  void DrawRoundRect(const D2D1_ROUNDED_RECT& rect, const D3DCOLORVALUE& colour, int width);
  // The ellipse inscribed in the rectangle; the outline 1 wide.
  void FillEllipse(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour);
  void DrawEllipse(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour);
  void DrawLine(D2D_POINT_2F from, D2D_POINT_2F to, const D3DCOLORVALUE& colour, int width, bool antialias);
  // length UTF-16 units of text (no terminator needed), clipped to the
  // rectangle; the format keeps the alignment and wrapping set here.
  void DrawText(const wchar_t* text, std::size_t length, platform::gfx::TextFormat* format, const D2D_RECT_F& rect,
                std::uint8_t flags, const D3DCOLORVALUE& colour, bool wrap);
  // Direction 0 points left, 1 right, 2 up, 3 down; any other draws nothing.
  void FillTriangle(const D2D_RECT_F& rect, int direction, const D3DCOLORVALUE& colour);
  // The tick of the pop-up lists' chosen item: two anti-aliased strokes.
  void DrawTick(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour);
  // The box filled, then a tick of fixed size at fixed offsets from its
  // left edge and middle, aliased; no frame.
  void DrawCheckBox(const D2D_RECT_F& rect, const D3DCOLORVALUE& back, const D3DCOLORVALUE& tick);

  platform::gfx::RenderTarget* Target() const { return target_; }

 private:
  platform::gfx::RenderTarget* target_;
  platform::gfx::SolidBrush brush_;
};

// Size of the whole terminated text laid out in maxWidth x maxHeight: the
// width with trailing blanks and the height, each rounded up. wrap true sets
// word wrapping on the format (false leaves it as it is); the alignment is
// set from the flags. A text that cannot be laid out leaves *size as it was.
void MeasureText(const wchar_t* text, platform::gfx::TextFormat* format, D2D_SIZE_F* size, float maxWidth,
                 float maxHeight, bool wrap, std::uint8_t flags);
// The order windows' form: without wrapping, flags 0.
D2D_SIZE_F MeasureText(const wchar_t* text, platform::gfx::TextFormat* format, float maxWidth, float maxHeight);

}  // namespace autoorder
