/*
 * Converts text and colours for drawing, and paints turned text and polygons on a render target.
 * Both drawing functions do nothing without a target or brush. They recolour the caller's brush
 * and leave it so, which means a caller must set its own colour before using the brush again.
 */
#include "TextDraw.h"

#include "NameDecoder.h"
#include "Utf8Codec.h"
#include "platform/gfx/Gfx.h"

namespace quoteframes {

namespace gfx = platform::gfx;

std::wstring Utf8ToWide(const char* utf8) { return korvane::common::Utf8ToWideString(utf8); }

std::wstring GbkToWide(const char* gbk) { return korvane::common::DecodeName(gbk); }

// The top byte of rgb is ignored: 0xFF8000 gives red 1, green 128 / 255 or about 0.5, and blue 0.
D3DCOLORVALUE ColourValue(std::uint32_t rgb, float alpha) {
  return D3DCOLORVALUE{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

void DrawVerticalText(DrawContext& dc, const wchar_t* text, std::size_t length, gfx::TextFormat& format,
                      const D2D_RECT_F& rect, std::uint32_t colour) {
  if (!dc.target || !dc.brush || !text) return;
  dc.brush->SetColor(ColourValue(colour, 1.0f));
  format.SetTextAlignment(gfx::TextAlignment::Center);
  format.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  format.SetWordWrapping(gfx::WordWrapping::NoWrap);
  D2D_MATRIX_3X2_F before;
  dc.target->GetTransform(before);
  D2D_POINT_2F centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  // The turn is combined with the transform already in force, which is put back after the text;
  // otherwise later drawing would be turned as well.
  dc.target->SetTransform(gfx::Multiply(gfx::RotationMatrix(-90.0f, centre), before));
  // Turned about the centre, the rectangle's width and height swap.
  float halfW = (rect.bottom - rect.top) / 2, halfH = (rect.right - rect.left) / 2;
  // A tab rectangle 38 wide and 60 high becomes a box 60 wide and 38 high about the same centre,
  // and the turn brings it back onto the tab.
  D2D_RECT_F turned{centre.x - halfW, centre.y - halfH, centre.x + halfW, centre.y + halfH};
  dc.target->DrawText(std::wstring_view(text, length), format, turned, *dc.brush);
  dc.target->SetTransform(before);
}

void DrawPolygon(DrawContext& dc, std::vector<D2D_POINT_2F> points, std::uint32_t colour, float alpha,
                 bool filled) {
  // The list must hold a point, since the figure starts at points.front().
  if (points.empty() || !dc.target || !dc.brush) return;
  gfx::PathGeometry path;
  path.BeginFigure(points.front(), filled ? gfx::FigureBegin::Filled : gfx::FigureBegin::Hollow);
  path.AddLines(points.data(), points.size());
  path.EndFigure(gfx::FigureEnd::Closed);
  path.Close();
  gfx::StrokeStyleProperties props;
  props.dashCap = gfx::CapStyle::Round;
  props.miterLimit = 1.0f;
  props.dashOffset = 10.0f;
  gfx::StrokeStyle style(props);
  dc.brush->SetColor(ColourValue(colour, alpha));
  if (filled) {
    dc.target->FillGeometry(path, *dc.brush);
  } else {
    dc.target->DrawGeometry(path, *dc.brush, 1.0f, &style);
  }
}

}  // namespace quoteframes
