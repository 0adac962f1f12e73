// Text conversions and the two drawing steps of the vertical tab strip.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace platform::gfx {
class RenderTarget;
class SolidBrush;
class TextFormat;
}  // namespace platform::gfx

namespace quoteframes {

// UTF-8 (null gives the empty text) and GBK text to wide text.
std::wstring Utf8ToWide(const char* utf8);
std::wstring GbkToWide(const char* gbk);

D3DCOLORVALUE ColourValue(std::uint32_t rgb, float alpha);

struct DrawContext {
  platform::gfx::RenderTarget* target;
  platform::gfx::SolidBrush* brush;
};

// Centred in the rectangle, reading from bottom to top.
void DrawVerticalText(DrawContext& dc, const wchar_t* text, std::size_t length, platform::gfx::TextFormat& format,
                      const D2D_RECT_F& rect, std::uint32_t colour);
// A closed polygon through the points, filled or outlined (width 1).
void DrawPolygon(DrawContext& dc, std::vector<D2D_POINT_2F> points, std::uint32_t colour, float alpha, bool filled);

}  // namespace quoteframes
