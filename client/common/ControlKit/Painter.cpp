/*
 * Draws the kit's text, lines, frames, triangles and icons on a render target, and keeps the
 * shared block of text formats and glyph codes they use. InstallIconFont has to fill the block
 * from GetMouseIconFont before its formats can draw or measure anything, and ReleaseIconFont
 * empties it again. A TPainter wraps one target; MakeTriangle leaves a path in it that FillPath
 * and StrokePath then draw. Antialias changes are scoped, so the target gets its former mode back
 * after each call.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/TextInk.h"

namespace korvane::kit {
namespace {

namespace gfx = platform::gfx;

// DrawIcon's glyph number is an index into this table, so entries must keep their places. Some
// codes occur twice, which lets two numbers show the same picture.
constexpr std::uint16_t kGlyphCodes[kIconGlyphCount] = {
    0xE6A0, 0xE604, 0xE608, 0xE622, 0xE649, 0xE64A, 0xE64B, 0xE65C, 0xE656, 0xE60B, 0xE658,
    0xE739, 0xE64E, 0xE64F, 0xE685, 0xE64D, 0xE64C, 0xE65D, 0xE692, 0xE691, 0xE694, 0xE6A0,
    0xE719, 0xE71A, 0xE663, 0xE660, 0xE717, 0xE717, 0xE718, 0xE718, 0xE6C3, 0xE71C, 0xE72E,
    0xE616, 0xE62A, 0xE689, 0xE6D2, 0xE741, 0xE740, 0xE881, 0xE60A};

// The caller owns the new format; those in the shared block are deleted by ReleaseIconFont.
gfx::TextFormat* SimSun(float size) {
  return new gfx::TextFormat(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                             size, L"en-us");
}

// 1 is trailing and 2 is centre; any other value falls back to leading, as VAlign falls back to
// near.
gfx::TextAlignment HAlign(int a) {
  return a == 1 ? gfx::TextAlignment::Trailing : a == 2 ? gfx::TextAlignment::Center : gfx::TextAlignment::Leading;
}
gfx::ParagraphAlignment VAlign(int a) {
  return a == 1 ? gfx::ParagraphAlignment::Far : a == 2 ? gfx::ParagraphAlignment::Center : gfx::ParagraphAlignment::Near;
}

// Restores the target's anti-alias mode when it goes.
class AliasedScope {
 public:
  // Sets whichever mode it is given, not just the aliased one. The target is used unchecked, so
  // callers test it for null first.
  AliasedScope(gfx::RenderTarget* t, gfx::AntialiasMode mode) : target_(t), saved_(t->GetAntialiasMode()) {
    t->SetAntialiasMode(mode);
  }
  ~AliasedScope() { target_->SetAntialiasMode(saved_); }

 private:
  gfx::RenderTarget* target_;
  gfx::AntialiasMode saved_;
};

}  // namespace

// Hands out the same block on each call. Only the glyph codes are filled in here, once; the text
// formats come from InstallIconFont.
MouseIconFont* GetMouseIconFont() {
  static MouseIconFont block;
  static std::once_flag once;
  std::call_once(once, [] { std::copy(std::begin(kGlyphCodes), std::end(kGlyphCodes), block.Glyphs); });
  return &block;
}

bool InstallIconFont(MouseIconFont* block, const std::string& installDir) {
  if (block == nullptr) return false;
  const std::string path = installDir + "/config/iconfont.ttf";
  std::error_code error;
  // The error_code overload makes a missing or unreadable path a plain false instead of an
  // exception. The formats below are made either way, so text still draws without the icon font
  // while DrawIcon draws nothing.
  block->IconFile = std::filesystem::is_regular_file(path, error) && gfx::AddFontFile(path);
  gfx::TextFormat** formats[] = {&block->Text9,  &block->Text11, &block->Text13, &block->Text13B,
                                 &block->Text15, &block->Text17, &block->Text19, &block->Text21,
                                 &block->Text25, &block->Text30, &block->Text70};
  const float sizes[] = {9, 11, 13, 13, 15, 17, 19, 21, 25, 30, 70};
  // sizes pairs with formats by index, so both lists must change together. Formats already present
  // are kept, which lets a second call run without leaking them.
  for (std::size_t i = 0; i < std::size(formats); ++i)
    if (*formats[i] == nullptr) *formats[i] = SimSun(sizes[i]);
  return block->IconFile;
}

// The pointers are cleared so that InstallIconFont can build the formats again. Glyphs is left
// alone because GetMouseIconFont copies the codes only once.
void ReleaseIconFont(MouseIconFont* block) {
  if (block == nullptr) return;
  for (gfx::TextFormat** f : {&block->Text9, &block->Text11, &block->Text13, &block->Text13B, &block->Text15,
                              &block->Text17, &block->Text19, &block->Text21, &block->Text25, &block->Text30,
                              &block->Text70}) {
    delete *f;
    *f = nullptr;
  }
  block->IconFile = false;
}

D2D_SIZE_F MeasureText(const wchar_t* text, gfx::TextFormat* format) {
  if (format == nullptr) return {0, 0};
  const std::wstring_view t = text != nullptr ? std::wstring_view(text) : std::wstring_view();
  // The layout has no width, so NoWrap is what keeps the text on one line.
  gfx::TextLayout layout(t, *format, 0, 0);
  layout.SetWordWrapping(gfx::WordWrapping::NoWrap);
  gfx::TextMetrics m;
  if (layout.GetMetrics(m) != 0) return {0, 0};
  // Adds 3 to the width of a text that isn't empty: 228 is reported as 231, which LayoutMsgBox
  // already counts as two rows. An empty or null text has width 0 but keeps the line height.
  return {t.empty() ? 0.0f : m.widthIncludingTrailingWhitespace + 3, m.height};
}

// The first point is the tip: 0 points left, 1 up, 2 down and 3 right. For {0, 0, 10, 10} and
// direction 2 the points are (5, 10), (0, 0) and (10, 0). Any other direction leaves out
// untouched.
bool TrianglePoints(const D2D_RECT_F& r, int direction, D2D_POINT_2F (&out)[3]) {
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  switch (direction) {
    case 0: out[0] = {r.left, cy}, out[1] = {r.right, r.top}, out[2] = {r.right, r.bottom}; return true;
    case 1: out[0] = {cx, r.top}, out[1] = {r.left, r.bottom}, out[2] = {r.right, r.bottom}; return true;
    case 2: out[0] = {cx, r.bottom}, out[1] = {r.left, r.top}, out[2] = {r.right, r.top}; return true;
    case 3: out[0] = {r.right, cy}, out[1] = {r.left, r.top}, out[2] = {r.left, r.bottom}; return true;
    default: return false;
  }
}

// Gives the left end, the low corner and the right end of the tick. For {0, 0, 12, 12} and a ratio
// of 0.5 these are (2, 6), (6, 9) and (10, 3).
void CheckMarkPoints(const D2D_RECT_F& r, float ratio, D2D_POINT_2F (&out)[3]) {
  const float w = r.right - r.left, h = r.bottom - r.top;
  out[0] = {r.left + w / 6, r.top + h / 2};
  out[1] = {r.right - w * ratio, r.bottom - h / 4};
  out[2] = {r.right - w / 6, r.top + h / 4};
}

// The cast cannot check the type, so the pointer must really be a gfx::RenderTarget. Null is
// accepted, and the drawing methods then do nothing.
TPainter::TPainter(void* renderTarget) : target_(static_cast<gfx::RenderTarget*>(renderTarget)) {}

TPainter::~TPainter() = default;

void TPainter::FillRect(const D2D_RECT_F& r, const D3DCOLORVALUE& colour) {
  if (target_ != nullptr) target_->FillRectangle(r, gfx::SolidBrush(colour));
}

int TPainter::DrawText(const wchar_t* text, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
                       gfx::TextFormat* format, int hAlign, int vAlign) {
  if (format == nullptr || target_ == nullptr || text == nullptr) return 0;
  // The format is shared between callers, so alignment is set on each call and not assumed from an
  // earlier one; trimming is put back at the end.
  format->SetTextAlignment(HAlign(hAlign));
  format->SetParagraphAlignment(VAlign(vAlign));
  const gfx::Trimming saved = format->GetTrimming();
  if (!untrimmed) {
    format->SetWordWrapping(gfx::WordWrapping::NoWrap);
    format->SetTrimming({gfx::TrimmingGranularity::Character, false});
  }
  {
    AliasedScope scope(target_, gfx::AntialiasMode::PerPrimitive);
    target_->DrawText(text, *format, r, gfx::SolidBrush(colour));
  }
  format->SetTrimming(saved);
  return 0;
}

int TPainter::DrawTextEx(const wchar_t* text, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
                         gfx::TextFormat* format, int hAlign, int vAlign) {
  if (format == nullptr || target_ == nullptr || text == nullptr) return 0;
  const std::wstring_view t(text);
  // Works on a layout of its own, so alignment, wrapping and weight never reach the shared format.
  gfx::TextLayout layout(t, *format, r.right - r.left, r.bottom - r.top);
  layout.SetTextAlignment(HAlign(hAlign));
  layout.SetParagraphAlignment(VAlign(vAlign));
  layout.SetWordWrapping(wrapped ? gfx::WordWrapping::Wrap : gfx::WordWrapping::NoWrap);
  if (bold) layout.SetFontWeight(DWRITE_FONT_WEIGHT_BOLD, {0, static_cast<std::uint32_t>(t.size())});
  gfx::TextMetrics m;
  layout.GetMetrics(m);
  if (wrapped) {
    // Wrapped text is not clipped, so rows that do not fit run past the rectangle.
    target_->DrawTextLayout({r.left, r.top}, layout, gfx::SolidBrush(colour));
    return static_cast<int>(m.width);
  }
  // One line wider than the rectangle starts at its left edge, as the
  // toolkit's panels lay such a text out, and is cut at the rectangle.
  if (m.width > r.right - r.left) layout.SetMaxWidth(m.width);
  // A centred text 120 wide in a rectangle 80 wide now starts at r.left, and the clip drops its
  // last 40. Each push needs its pop before returning.
  target_->PushAxisAlignedClip(r);
  target_->DrawTextLayout({r.left, r.top}, layout, gfx::SolidBrush(colour));
  target_->PopAxisAlignedClip();
  return static_cast<int>(m.width);
}

void TPainter::DrawLine(float x1, float y1, float x2, float y2, const D3DCOLORVALUE& colour, float width) {
  if (target_ == nullptr) return;
  AliasedScope scope(target_, gfx::AntialiasMode::Aliased);
  // A level or upright line is the box its flat-capped stroke covers: filled,
  // it takes the same pixels at a fraction of a stroke's cost (grids draw
  // one per cell).
  const float half = width / 2;
  // An upright line at x = 10 from y = 25 to y = 5 with width 1 fills {9.5, 5, 10.5, 25}; min and
  // max let the ends come in either order.
  if (x1 == x2)
    target_->FillRectangle({x1 - half, std::min(y1, y2), x1 + half, std::max(y1, y2)}, gfx::SolidBrush(colour));
  else if (y1 == y2)
    target_->FillRectangle({std::min(x1, x2), y1 - half, std::max(x1, x2), y1 + half}, gfx::SolidBrush(colour));
  else
    target_->DrawLine({x1, y1}, {x2, y2}, gfx::SolidBrush(colour), width);
}

void TPainter::DrawDashedLine(float x1, float y1, float x2, float y2, const D3DCOLORVALUE& colour, float width) {
  if (target_ == nullptr) return;
  gfx::StrokeStyleProperties props;
  // Dashes of 3 and gaps of 1 with flat ends: on an aliased line round ends
  // fill the whole pixel at each side of a gap, so a line through pixel
  // centres (a grid row at y + 0.5) would show solid, the look of an
  // active filter.
  props.dashCap = gfx::CapStyle::Flat;
  props.miterLimit = 10;
  props.dashStyle = gfx::DashStyle::Custom;
  props.dashOffset = 0;
  // With an offset of 0 the first dash starts at (x1, y1).
  const gfx::StrokeStyle dashes(props, {3, 1, 3, 1, 3, 1});
  AliasedScope scope(target_, gfx::AntialiasMode::Aliased);
  target_->DrawLine({x1, y1}, {x2, y2}, gfx::SolidBrush(colour), width, &dashes);
}

void TPainter::DrawRect(const D2D_RECT_F& r, const D3DCOLORVALUE& colour, bool check) {
  if (target_ == nullptr) return;
  {
    // The inner block ends the aliased mode before the tick, whose slanted strokes are drawn in
    // the target's own mode.
    AliasedScope scope(target_, gfx::AntialiasMode::Aliased);
    target_->DrawRectangle(r, gfx::SolidBrush(colour), 1);
  }
  if (!check || !CreatePath()) return;
  D2D_POINT_2F p[3];
  CheckMarkPoints(r, ratio, p);
  path_->BeginFigure(p[0], gfx::FigureBegin::Hollow);
  path_->AddLines(p + 1, 2);
  path_->EndFigure(gfx::FigureEnd::Open);
  path_->Close();
  target_->DrawGeometry(*path_, gfx::SolidBrush(colour), 1);
  // The tick uses the same path_ as MakeTriangle and replaces a triangle made earlier; after the
  // reset FillPath and StrokePath have nothing to draw.
  path_.reset();
}

bool TPainter::CreatePath() {
  path_ = std::make_unique<gfx::PathGeometry>();
  return true;
}

// Only builds the path. It stays until the next CreatePath, so one triangle can be both filled and
// stroked.
bool TPainter::MakeTriangle(const D2D_RECT_F& r, int direction) {
  if (!CreatePath()) return false;
  D2D_POINT_2F p[3];
  if (!TrianglePoints(r, direction, p)) {
    path_->Close();  // an empty path: nothing to fill
    return true;
  }
  path_->SetFillMode(gfx::FillMode::Winding);
  path_->BeginFigure(p[0], gfx::FigureBegin::Filled);
  path_->AddLines(p + 1, 2);
  path_->EndFigure(gfx::FigureEnd::Closed);
  path_->Close();
  return true;
}

void TPainter::FillPath(const D3DCOLORVALUE& colour) {
  if (target_ != nullptr && path_ != nullptr) target_->FillGeometry(*path_, gfx::SolidBrush(colour));
}

void TPainter::StrokePath(const D3DCOLORVALUE& colour, float width) {
  if (target_ != nullptr && path_ != nullptr) target_->DrawGeometry(*path_, gfx::SolidBrush(colour), width);
}

void TPainter::DrawIcon(int glyph, const D2D_RECT_F& r, const D3DCOLORVALUE& colour, gfx::TextFormat* format,
                        const MouseIconFont* icons) {
  // Without the icon font nothing is drawn, as the codes would have no matching picture in another
  // font.
  if (target_ == nullptr || format == nullptr || icons == nullptr || !icons->IconFile) return;
  if (glyph < 0 || glyph >= kIconGlyphCount) return;
  DrawGlyph(icons->Glyphs[glyph], r, colour, format);
}

void TPainter::DrawGlyph(std::uint16_t glyph, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
                         gfx::TextFormat* format) {
  if (target_ == nullptr || format == nullptr || glyph == 0) return;
  const wchar_t code[2] = {static_cast<wchar_t>(glyph), 0};
  // Only the size is taken from format; the family is the icon font's.
  gfx::TextFormat icon(L"iconfont", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                       format->GetFontSize(), L"en-us");
  gfx::TextLayout layout(code, icon, 1000, 1000);
  layout.SetWordWrapping(gfx::WordWrapping::NoWrap);
  D2D_RECT_F ink{};
  gfx::GetInkBounds(layout, ink);
  // A glyph without ink, such as a blank one, has no picture to centre.
  if (ink.right <= ink.left || ink.bottom <= ink.top) return;
  // The glyph's picture, not its advance, is centred in the rectangle.
  const float x = (r.left + r.right) / 2 - (ink.left + ink.right) / 2;
  // With ink from 2 to 12 in a rectangle from 0 to 40, the layout starts at 20 - 7 = 13 and the
  // picture covers 15 to 25.
  const float y = (r.top + r.bottom) / 2 - (ink.top + ink.bottom) / 2;
  AliasedScope scope(target_, gfx::AntialiasMode::PerPrimitive);
  target_->DrawTextLayout({x, y}, layout, gfx::SolidBrush(colour));
}

}  // namespace korvane::kit
