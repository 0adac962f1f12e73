// Geometry and frame drawing shared by QuantDesk's controls.
#pragma once
#include "Painter.h"
#include "platform/WinTypes.h"
#include "platform/gfx/Gfx.h"

namespace quantdesk {

// Right and bottom edges excluded.
inline bool PointInRect(const D2D_RECT_F& r, int x, int y) {
  return float(x) >= r.left && float(x) < r.right && float(y) >= r.top && float(y) < r.bottom;
}

// A 1-pixel frame round (0, 0, w, h), inset by half a pixel; nothing for a
// control less than a pixel wide or high.
inline void DrawFrameInset(korvane::kit::TPainter& painter, float w, float h, const D3DCOLORVALUE& colour) {
  if (w < 1 || h < 1) return;
  platform::gfx::SolidBrush brush(colour);
  painter.Target()->DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, brush, 1.0f);
}

}  // namespace quantdesk
