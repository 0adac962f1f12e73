// Small figures the controls share: the three-point figure routine (a
// triangle stroked open or filled closed) and the glyph painter with which
// buttons, grids, trees and menus draw their triangles and crosses.
#pragma once
#include "platform/WinTypes.h"

namespace platform::gfx {
class RenderTarget;
class SolidBrush;
}  // namespace platform::gfx

namespace vorn {

enum class FigureMode { kStroke, kFill };

// Draws the figure of three points with `scratch` set to `color`: open and
// stroked with `strokeWidth`, or closed and filled (winding).
void DrawThreePointFigure(platform::gfx::RenderTarget* target, platform::gfx::SolidBrush& scratch,
                          D2D_POINT_2F p1, D2D_POINT_2F p2, D2D_POINT_2F p3, const D3DCOLORVALUE& color,
                          FigureMode mode, float strokeWidth);

// kind 0 up, 1 down, 2 left, 3 right (filled triangles), 5 a cross of
// stroke width `width`; any other kind, or a null brush, draws nothing.
void DrawGlyph(int kind, const D2D_RECT_F* rect, platform::gfx::RenderTarget* target,
               const platform::gfx::SolidBrush* brush, float width);

}  // namespace vorn
