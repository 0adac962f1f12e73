/*
 * Draws simple shapes and text on a borrowed render target, using one brush that each call
 * recolours before it draws. A null target turns the drawing calls into no-ops. Calls that need
 * hard pixel edges switch to aliased mode and set per-primitive antialiasing again before they
 * return, and the shapes that set no mode rely on that. The text routines change the caller's
 * format as they go: alignment and wrapping stay as the last call left them.
 */
#include "D2dPainter.h"

#include <cmath>
#include <string_view>

namespace autoorder {

namespace gfx = platform::gfx;

// Without flags the text is leading across and centred in height. Within a pair the first flag
// tested wins, so 0x01 beats 0x02 and 0x04 beats 0x10. For example, 0x12 gives trailing text at
// the bottom.
void ApplyAlignFlags(gfx::TextFormat* format, std::uint8_t flags) {
  if (format == nullptr) return;
  format->SetTextAlignment((flags & 0x01)   ? gfx::TextAlignment::Center
                           : (flags & 0x02) ? gfx::TextAlignment::Trailing
                                            : gfx::TextAlignment::Leading);
  format->SetParagraphAlignment((flags & 0x04)   ? gfx::ParagraphAlignment::Near
                                : (flags & 0x10) ? gfx::ParagraphAlignment::Far
                                                 : gfx::ParagraphAlignment::Center);
}

// The cast is unchecked: the pointer must have been a gfx::RenderTarget pointer when it became
// void.
D2dPainter::D2dPainter(void* renderTarget)
    : target_(static_cast<gfx::RenderTarget*>(renderTarget)), brush_(gfx::ColorF(0, 0, 0, 1)) {}

void D2dPainter::FillRect(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour) {
  if (!target_) return;
  brush_.SetColor(colour);
  target_->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target_->FillRectangle(rect, brush_);
  target_->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

// With antialiasing a fractional edge is blended instead of snapped to a pixel, which suits a
// thumb that lies between pixels.
void D2dPainter::FillRectAA(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour) {
  if (!target_) return;
  brush_.SetColor(colour);
  target_->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
  target_->FillRectangle(rect, brush_);
}

void D2dPainter::DrawRect(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour, int width) {
  if (!target_) return;
  brush_.SetColor(colour);
  target_->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target_->DrawRectangle(rect, brush_, float(width));
  target_->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

void D2dPainter::FillRoundRect(const D2D1_ROUNDED_RECT& rect, const D3DCOLORVALUE& colour) {
  if (!target_) return;
  brush_.SetColor(colour);
  target_->FillRoundedRectangle(rect, brush_);
}

void D2dPainter::DrawRoundRect(const D2D1_ROUNDED_RECT& rect, const D3DCOLORVALUE& colour, int width) {
  if (!target_) return;
  brush_.SetColor(colour);
  target_->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target_->DrawRoundedRectangle(rect, brush_, float(width));
  target_->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

namespace {

// Centre and radii are halves of the rectangle's sums and differences: 0, 0, 10, 20 gives centre
// 5, 10 with radii 5 and 10.
D2D1_ELLIPSE Inscribed(const D2D_RECT_F& r) {
  return gfx::Ellipse({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, (r.right - r.left) / 2,
                      (r.bottom - r.top) / 2);
}

}  // namespace

void D2dPainter::FillEllipse(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour) {
  if (!target_) return;
  brush_.SetColor(colour);
  target_->FillEllipse(Inscribed(rect), brush_);
}

void D2dPainter::DrawEllipse(const D2D_RECT_F& rect, const D3DCOLORVALUE& colour) {
  if (!target_) return;
  brush_.SetColor(colour);
  target_->DrawEllipse(Inscribed(rect), brush_, 1.0f);
}

void D2dPainter::DrawLine(D2D_POINT_2F from, D2D_POINT_2F to, const D3DCOLORVALUE& colour, int width,
                          bool antialias) {
  if (!target_) return;
  brush_.SetColor(colour);
  if (!antialias) target_->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target_->DrawLine(from, to, brush_, float(width));
  // Runs for both kinds of line, so the mode is per-primitive afterwards whatever was asked for.
  target_->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

// The length is taken as given, so the text needs no terminator but must hold at least that many
// characters. Output is clipped to the rectangle.
void D2dPainter::DrawText(const wchar_t* text, std::size_t length, gfx::TextFormat* format, const D2D_RECT_F& rect,
                          std::uint8_t flags, const D3DCOLORVALUE& colour, bool wrap) {
  if (!target_ || !format || !text) return;
  brush_.SetColor(colour);
  ApplyAlignFlags(format, flags);
  format->SetWordWrapping(wrap ? gfx::WordWrapping::Wrap : gfx::WordWrapping::NoWrap);
  target_->DrawText(std::wstring_view(text, length), *format, rect, brush_, gfx::kDrawTextClip);
}

// The direction tells where the tip points: 0 left, 1 right, 2 up, 3 down. Other values draw
// nothing.
void D2dPainter::FillTriangle(const D2D_RECT_F& r, int direction, const D3DCOLORVALUE& colour) {
  if (!target_) return;
  const float w = r.right - r.left, h = r.bottom - r.top;
  D2D_POINT_2F p[3];
  switch (direction) {
    case 0: p[0] = {r.left, r.top + h / 2}, p[1] = {r.right, r.top}, p[2] = {r.right, r.bottom}; break;
    case 1: p[0] = {r.left, r.top}, p[1] = {r.right, r.top + h / 2}, p[2] = {r.left, r.bottom}; break;
    case 2: p[0] = {r.left, r.bottom}, p[1] = {r.left + w / 2, r.top}, p[2] = {r.right, r.bottom}; break;
    case 3: p[0] = {r.left, r.top}, p[1] = {r.right, r.top}, p[2] = {r.left + w / 2, r.bottom}; break;
    default: return;
  }
  gfx::PathGeometry path;
  path.SetFillMode(gfx::FillMode::Winding);
  path.BeginFigure(p[0], gfx::FigureBegin::Filled);
  // The figure already starts at p[0], so only the two remaining corners are added; closing it
  // draws the third side.
  path.AddLines(p + 1, 2);
  path.EndFigure(gfx::FigureEnd::Closed);
  path.Close();
  brush_.SetColor(colour);
  target_->FillGeometry(path, brush_);
}

void D2dPainter::DrawTick(const D2D_RECT_F& r, const D3DCOLORVALUE& colour) {
  if (!target_) return;
  // The short stroke goes one third across and down, the long one two thirds across and up. In a
  // 12 by 12 box at the origin a is 4 and c is 8, so the tick runs from 0, 8 through 4, 12 to 12,
  // 4.
  const int a = int((r.right - r.left) / 3);
  const int c = int(r.top + (r.bottom - r.top) / 2 + 2);
  brush_.SetColor(colour);
  target_->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
  target_->DrawLine({r.left, float(c)}, {r.left + a, float(c + a)}, brush_, 1.0f);
  target_->DrawLine({r.left + a, float(c + a)}, {r.left + 3 * a, float(c - a)}, brush_, 1.0f);
}

void D2dPainter::DrawCheckBox(const D2D_RECT_F& r, const D3DCOLORVALUE& back, const D3DCOLORVALUE& tick) {
  if (!target_) return;
  FillRect(r, back);
  const float m = float(int(r.top + (r.bottom - r.top) / 2));
  // FillRect left the brush in the background colour and the mode per-primitive, so both are set
  // again for the tick.
  brush_.SetColor(tick);
  target_->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  // The offsets are fixed and do not grow with the box: the tick spans 2.4 to 9.3 units from the
  // left edge, around the truncated middle line.
  target_->DrawLine({r.left + 2.4f, m}, {r.left + 4.7f, m + 2.3f}, brush_, 1.0f);
  target_->DrawLine({r.left + 4.7f, m + 2.3f}, {r.left + 9.3f, m - 2.3f}, brush_, 1.0f);
  target_->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

void MeasureText(const wchar_t* text, gfx::TextFormat* format, D2D_SIZE_F* size, float maxWidth, float maxHeight,
                 bool wrap, std::uint8_t flags) {
  if (!text || !format || !size) return;
  // Without wrap the format keeps the wrapping it already has; the overload below sets NoWrap
  // itself before calling.
  if (wrap) format->SetWordWrapping(gfx::WordWrapping::Wrap);
  ApplyAlignFlags(format, flags);
  gfx::TextLayout layout(std::wstring_view(text), *format, maxWidth, maxHeight);
  gfx::TextMetrics m;
  // On failure the size is left untouched, as it is for a null argument, so the caller must give
  // it a starting value.
  if (layout.GetMetrics(m) != 0) return;
  // Rounded up so that a box of this size is not a fraction too small: 31.2 becomes 32. Trailing
  // spaces count towards the width.
  size->width = std::ceil(m.widthIncludingTrailingWhitespace);
  size->height = std::ceil(m.height);
}

D2D_SIZE_F MeasureText(const wchar_t* text, gfx::TextFormat* format, float maxWidth, float maxHeight) {
  // Starting from zero makes 0 by 0 the answer for a null text, a null format or a failed layout.
  D2D_SIZE_F size{0, 0};
  if (format) format->SetWordWrapping(gfx::WordWrapping::NoWrap);
  MeasureText(text, format, &size, maxWidth, maxHeight, false, 0);
  return size;
}

}  // namespace autoorder
