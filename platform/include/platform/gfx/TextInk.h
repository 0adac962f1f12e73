// Ink bounds of a text layout: the rectangle its glyphs actually cover in
// the layout box (DirectWrite's glyph-run outline bounds), for drawing a
// glyph centred by its picture rather than by its advance and line height.
#pragma once
#include "platform/gfx/Gfx.h"

namespace platform::gfx {

// 0; a zero rectangle when the layout inks nothing (blank text).
int GetInkBounds(const TextLayout& layout, D2D_RECT_F& out);

}  // namespace platform::gfx
