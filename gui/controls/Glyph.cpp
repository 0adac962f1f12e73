#include "Glyph.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace vorn {

void DrawThreePointFigure(gfx::RenderTarget* target, gfx::SolidBrush& scratch, D2D_POINT_2F p1, D2D_POINT_2F p2,
                          D2D_POINT_2F p3, const D3DCOLORVALUE& color, FigureMode mode, float strokeWidth) {
  if (!target) return;
  gfx::PathGeometry path;
  path.SetFillMode(gfx::FillMode::Winding);
  path.BeginFigure(p1, gfx::FigureBegin::Filled);
  path.AddLine(p2);
  path.AddLine(p3);
  path.EndFigure(mode == FigureMode::kStroke ? gfx::FigureEnd::Open : gfx::FigureEnd::Closed);
  path.Close();
  scratch.SetColor(color);
  if (mode == FigureMode::kStroke)
    target->DrawGeometry(path, scratch, strokeWidth);
  else
    target->FillGeometry(path, scratch);
}

void DrawGlyph(int kind, const D2D_RECT_F* rect, gfx::RenderTarget* target, const gfx::SolidBrush* brush,
               float width) {
  if (!brush || !rect || !target) return;
  float w = rect->right - rect->left;
  float h = rect->bottom - rect->top;
  float cx = rect->left + w / 2;
  float cy = rect->top + h / 2;
  float s = w / 8;
  float c = std::min(w, h) / 4;
  gfx::SolidBrush scratch(brush->GetColor(), brush->GetOpacity());
  D3DCOLORVALUE color = brush->GetColor();
  switch (kind) {
    case 0:
      DrawThreePointFigure(target, scratch, {cx - s, cy + s / 2}, {cx, cy - s / 2}, {cx + s, cy + s / 2}, color,
                           FigureMode::kFill, width);
      break;
    case 1:
      DrawThreePointFigure(target, scratch, {cx - s, cy - s / 2}, {cx, cy + s / 2}, {cx + s, cy - s / 2}, color,
                           FigureMode::kFill, width);
      break;
    case 2:
      DrawThreePointFigure(target, scratch, {cx + s / 2, cy - s}, {cx - s / 2, cy}, {cx + s / 2, cy + s}, color,
                           FigureMode::kFill, width);
      break;
    case 3:
      DrawThreePointFigure(target, scratch, {cx - s / 2, cy - s}, {cx + s / 2, cy}, {cx - s / 2, cy + s}, color,
                           FigureMode::kFill, width);
      break;
    case 5: {
      float stroke = std::trunc(width);
      target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
      target->DrawLine({cx - c, cy - c}, {cx + c, cy + c}, scratch, stroke);
      target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
      target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
      target->DrawLine({cx + c, cy - c}, {cx - c, cy + c}, scratch, stroke);
      target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
      break;
    }
    default:
      break;
  }
}

}  // namespace vorn
