// The kit's drawing: TPainter, built on the stack of one draw routine over
// the control's render target (fills, aliased lines and frames with an
// optional check mark, triangles, texts, icon glyphs), MeasureText, and the
// icon-font block: the eleven SimSun text formats the panels draw with and
// the code points of the icon glyphs, installed once from the
// installation's config/iconfont.ttf.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/WinTypes.h"

namespace platform::gfx {
class RenderTarget;
class TextFormat;
class PathGeometry;
}  // namespace platform::gfx

namespace korvane::kit {

constexpr int kIconGlyphCount = 41;

struct MouseIconFont {
  platform::gfx::TextFormat* Text9 = nullptr;
  platform::gfx::TextFormat* Text11 = nullptr;
  platform::gfx::TextFormat* Text13 = nullptr;
  platform::gfx::TextFormat* Text13B = nullptr;
  platform::gfx::TextFormat* Text15 = nullptr;
  platform::gfx::TextFormat* Text17 = nullptr;
  platform::gfx::TextFormat* Text19 = nullptr;
  platform::gfx::TextFormat* Text21 = nullptr;
  platform::gfx::TextFormat* Text25 = nullptr;
  platform::gfx::TextFormat* Text30 = nullptr;
  platform::gfx::TextFormat* Text70 = nullptr;
  // The icon font is loaded: without it no glyph is drawn (text still is).
  bool IconFile = false;
  std::uint16_t Glyphs[kIconGlyphCount] = {};
};

// The one block; its first use writes the glyph table.
MouseIconFont* GetMouseIconFont();
// Loads <installDir>/config/iconfont.ttf (never a file of the working
// folder) and makes the eleven formats. False when the font file is
// missing or refused: the caller logs it; formats are made either way.
bool InstallIconFont(MouseIconFont* block, const std::string& installDir);
// Frees the formats and forgets the font (the plug-in's release).
void ReleaseIconFont(MouseIconFont* block);

// (width + 3, height) of a text laid out on one line; (0, height) for an
// empty text, (0, 0) without a format.
D2D_SIZE_F MeasureText(const wchar_t* text, platform::gfx::TextFormat* format);

// The three points of a triangle in a rectangle: its tip on the middle of
// one side, its base on the opposite side; direction 0 points left, 1 up,
// 2 down, 3 right. False for other directions.
bool TrianglePoints(const D2D_RECT_F& r, int direction, D2D_POINT_2F (&out)[3]);
// The check mark's open polyline in a box; `ratio` places its bottom point.
void CheckMarkPoints(const D2D_RECT_F& r, float ratio, D2D_POINT_2F (&out)[3]);

// Alignments as DirectWrite numbers them: horizontal 0 leading, 1 trailing,
// 2 centre; vertical 0 near, 1 far, 2 centre.
class TPainter {
 public:
  explicit TPainter(void* renderTarget);
  ~TPainter();
  TPainter(const TPainter&) = delete;
  TPainter& operator=(const TPainter&) = delete;

  void FillRect(const D2D_RECT_F& r, const D3DCOLORVALUE& colour);
  // 0; nothing without a format. The alignments stay set on the format;
  // with `untrimmed` false the format is left in no-wrap mode and the text
  // is cut by character, without an ellipsis, for this call.
  int DrawText(const wchar_t* text, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
               platform::gfx::TextFormat* format, int hAlign, int vAlign);
  // Wrapped in the rectangle, whole text bold with `bold`; the laid-out width
  // (truncated), 0 without a format. With `wrapped` false on one line, cut
  // at the rectangle; a line wider than it starts at its left edge.
  int DrawTextEx(const wchar_t* text, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
                 platform::gfx::TextFormat* format, int hAlign, int vAlign);
  // Aliased.
  void DrawLine(float x1, float y1, float x2, float y2, const D3DCOLORVALUE& colour, float width);
  // Aliased, dashed 3 on, 1 off (in line widths) with flat dash ends.
  void DrawDashedLine(float x1, float y1, float x2, float y2, const D3DCOLORVALUE& colour, float width);
  // A 1-unit aliased outline; with `check` a check mark inside.
  void DrawRect(const D2D_RECT_F& r, const D3DCOLORVALUE& colour, bool check);
  bool CreatePath();
  // The path becomes one closed triangle (see TrianglePoints); fill and
  // stroke it with FillPath / StrokePath.
  bool MakeTriangle(const D2D_RECT_F& r, int direction);
  void FillPath(const D3DCOLORVALUE& colour);
  void StrokePath(const D3DCOLORVALUE& colour, float width);
  // One icon glyph (index into the block's table) centred by its ink in the
  // rectangle at the format's font size; nothing without the icon font.
  void DrawIcon(int glyph, const D2D_RECT_F& r, const D3DCOLORVALUE& colour, platform::gfx::TextFormat* format,
                const MouseIconFont* icons);
  // One icon-font glyph by code point, drawn the same way; the caller has
  // checked that the icon font is loaded.
  void DrawGlyph(std::uint16_t code, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
                 platform::gfx::TextFormat* format);

  platform::gfx::RenderTarget* Target() const { return target_; }
  platform::gfx::PathGeometry* Path() const { return path_.get(); }

  float ratio = 0.618f;
  bool bold = false;
  bool untrimmed = true;
  bool wrapped = true;

 private:
  platform::gfx::RenderTarget* target_;
  std::unique_ptr<platform::gfx::PathGeometry> path_;
};

}  // namespace korvane::kit
