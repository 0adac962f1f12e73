// Drawing and text for the toolkit, shaped after the Direct2D/DirectWrite
// calls it makes: a render target (an off-screen image, or the back buffer a
// window presents), solid brushes, stroke styles, path geometries, bitmaps
// from PNG bytes, text formats and text layouts whose positions count wchar_t
// units. All coordinates are DIPs (1/96 inch) scaled by the target's DPI.
// Objects are plain C++ objects owned by their creator (no reference counts);
// use them on one thread at a time. Cairo/Pango stay behind this header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

namespace platform::gfx {

// ---- Start-up and fonts -------------------------------------------------------

// Loads the font aliases (fonts.conf) that map the family names the system uses
// (SimSun, 宋体, Microsoft Yahei, 微软雅黑, Times ...) to the installed CJK
// faces. `fontsConf` is normally <installation>/config/fonts.conf; an empty or
// missing path falls back to the source tree's config/fonts.conf. Call once
// at start, before the first text object; the first text object calls it with
// an empty path when nobody did. Returns false (and logs to stderr) when no
// file could be loaded; text then still draws with fontconfig's defaults.
bool Startup(const std::string& fontsConf = {});
// Makes the faces of a font file (an installation's icon font) available to
// every text object by their family names, on every thread. False (and a
// line on stderr) when the file is missing or fontconfig refuses it.
bool AddFontFile(const std::string& path);
// The fonts.conf that Startup loaded, empty when none.
std::string LoadedFontsConf();
// The family name of the face a family name resolves to for the given text
// (e.g. L"微软雅黑" -> "WenQuanYi Micro Hei"); for tests and logs.
std::string ResolveFontFamily(std::wstring_view family, std::wstring_view sample = L"中文");

// ---- Enumerations (values as DirectWrite / Direct2D number them) -------------

enum class AntialiasMode { PerPrimitive = 0, Aliased = 1 };
enum class FillMode { Alternate = 0, Winding = 1 };
enum class FigureBegin { Filled = 0, Hollow = 1 };
enum class FigureEnd { Open = 0, Closed = 1 };
enum class SweepDirection { CounterClockwise = 0, Clockwise = 1 };
enum class ArcSize { Small = 0, Large = 1 };
enum class CapStyle { Flat = 0, Square = 1, Round = 2, Triangle = 3 };
enum class LineJoin { Miter = 0, Bevel = 1, Round = 2, MiterOrBevel = 3 };
enum class DashStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };
enum class Interpolation { NearestNeighbor = 0, Linear = 1 };
enum class AlphaMode { Premultiplied = 1, Ignore = 3 };  // Ignore: opaque (window back buffers)

enum class TextAlignment { Leading = 0, Trailing = 1, Center = 2, Justified = 3 };
enum class ParagraphAlignment { Near = 0, Far = 1, Center = 2 };
enum class WordWrapping { Wrap = 0, NoWrap = 1, EmergencyBreak = 2, WholeWord = 3, Character = 4 };
enum class ReadingDirection { LeftToRight = 0, RightToLeft = 1, TopToBottom = 2, BottomToTop = 3 };
enum class FlowDirection { TopToBottom = 0, BottomToTop = 1, LeftToRight = 2, RightToLeft = 3 };
enum class FontStyle { Normal = 0, Oblique = 1, Italic = 2 };
enum class FontStretch { Normal = 5 };  // other stretches are accepted and drawn as normal
enum class TrimmingGranularity { None = 0, Character = 1, Word = 2 };

// Results of RenderTarget::EndDraw other than 0.
constexpr int kErrWrongState = static_cast<int>(0x88990001u);      // EndDraw without BeginDraw
constexpr int kErrUnbalancedPush = static_cast<int>(0x88990014u);  // clips/layers not popped in order
constexpr int kErrDrawFailed = static_cast<int>(0x88990002u);      // the drawing library failed

// DrawText/DrawTextLayout options (bit flags).
constexpr unsigned kDrawTextNoSnap = 0x1;
constexpr unsigned kDrawTextClip = 0x2;  // clip the text to the layout box

// ---- Small helpers in the D2D1:: manner --------------------------------------

inline D2D_POINT_2F Point2F(float x, float y) { return {x, y}; }
inline D2D_SIZE_F SizeF(float w, float h) { return {w, h}; }
inline D2D_RECT_F RectF(float l, float t, float r, float b) { return {l, t, r, b}; }
inline D2D1_ROUNDED_RECT RoundedRect(const D2D_RECT_F& r, float rx, float ry) { return {r, rx, ry}; }
inline D2D1_ELLIPSE Ellipse(D2D_POINT_2F c, float rx, float ry) { return {c, rx, ry}; }
inline D3DCOLORVALUE ColorF(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
D2D_MATRIX_3X2_F IdentityMatrix();
D2D_MATRIX_3X2_F TranslationMatrix(float dx, float dy);
D2D_MATRIX_3X2_F ScaleMatrix(float sx, float sy, D2D_POINT_2F centre = {});
D2D_MATRIX_3X2_F RotationMatrix(float degrees, D2D_POINT_2F centre = {});
// a then b (a point is transformed by a first).
D2D_MATRIX_3X2_F Multiply(const D2D_MATRIX_3X2_F& a, const D2D_MATRIX_3X2_F& b);

// ---- Brushes and strokes -----------------------------------------------------

// A solid colour with an opacity multiplied into its alpha. Usable on any
// target; cheap to create and to recolour.
class SolidBrush {
 public:
  explicit SolidBrush(const D3DCOLORVALUE& color = {0, 0, 0, 1}, float opacity = 1.0f)
      : color_(color), opacity_(opacity) {}
  void SetColor(const D3DCOLORVALUE& color) { color_ = color; }
  D3DCOLORVALUE GetColor() const { return color_; }
  void SetOpacity(float opacity) { opacity_ = opacity; }
  float GetOpacity() const { return opacity_; }

 private:
  D3DCOLORVALUE color_;
  float opacity_;
};

// How lines are stroked: caps, join, dashes. Dash lengths and the offset are
// in multiples of the stroke width, as in Direct2D.
struct StrokeStyleProperties {
  CapStyle startCap = CapStyle::Flat;
  CapStyle endCap = CapStyle::Flat;
  CapStyle dashCap = CapStyle::Flat;
  LineJoin lineJoin = LineJoin::Miter;
  float miterLimit = 10.0f;
  DashStyle dashStyle = DashStyle::Solid;
  float dashOffset = 0.0f;
};

class StrokeStyle {
 public:
  explicit StrokeStyle(const StrokeStyleProperties& props = {}, std::vector<float> customDashes = {})
      : props_(props), dashes_(std::move(customDashes)) {}
  const StrokeStyleProperties& Properties() const { return props_; }
  DashStyle GetDashStyle() const { return props_.dashStyle; }
  // Custom dashes for DashStyle::Custom (on, off, on, off ...), in stroke widths.
  const std::vector<float>& CustomDashes() const { return dashes_; }

 private:
  StrokeStyleProperties props_;
  std::vector<float> dashes_;
};

// ---- Path geometry -----------------------------------------------------------

struct ArcSegment {
  D2D_POINT_2F point;  // end point
  D2D_SIZE_F size;     // radii
  float rotationAngle = 0;  // degrees
  SweepDirection sweepDirection = SweepDirection::Clockwise;
  ArcSize arcSize = ArcSize::Small;
};

struct BezierSegment {
  D2D_POINT_2F point1, point2, point3;
};

// Figures of lines, arcs and Béziers, filled with the fill mode given (the
// toolkit uses winding). Build with BeginFigure ... EndFigure, then Close();
// drawing an unclosed geometry draws what was added so far.
class PathGeometry {
 public:
  PathGeometry();
  ~PathGeometry();
  PathGeometry(const PathGeometry&) = delete;
  PathGeometry& operator=(const PathGeometry&) = delete;

  void SetFillMode(FillMode mode);
  FillMode GetFillMode() const;
  void BeginFigure(D2D_POINT_2F start, FigureBegin begin = FigureBegin::Filled);
  void AddLine(D2D_POINT_2F point);
  void AddLines(const D2D_POINT_2F* points, size_t count);
  void AddArc(const ArcSegment& arc);
  void AddBezier(const BezierSegment& bezier);
  void EndFigure(FigureEnd end);
  void Close();
  bool IsClosed() const;
  // Bounds of the figures (untransformed); an empty geometry gives a zero rect.
  D2D_RECT_F GetBounds() const;
  size_t FigureCount() const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// ---- Bitmaps -----------------------------------------------------------------

// Decoded pixels (premultiplied BGRA). Drawn with RenderTarget::DrawBitmap.
class Bitmap {
 public:
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // PNG bytes (a resource, a file's content); null for anything that is not a
  // whole, valid PNG.
  static std::unique_ptr<Bitmap> FromPng(const void* data, size_t size);
  static std::unique_ptr<Bitmap> FromPngFile(const std::string& path);
  // Straight-alpha 0xAARRGGBB pixels, rows of `width` pixels.
  static std::unique_ptr<Bitmap> FromPixels(int width, int height, const uint32_t* argb);

  int Width() const;   // pixels
  int Height() const;
  D2D_SIZE_F GetSize() const;  // DIPs at 96 DPI (same numbers as pixels)
  // Straight-alpha 0xAARRGGBB of one pixel; 0 outside.
  uint32_t PixelAt(int x, int y) const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  Bitmap();
  std::unique_ptr<Impl> impl_;
};

// ---- Text --------------------------------------------------------------------

struct TextRange {
  uint32_t startPosition = 0;  // wchar_t index
  uint32_t length = 0;         // wchar_t count
};

struct Trimming {
  TrimmingGranularity granularity = TrimmingGranularity::None;
  bool ellipsis = false;  // draw "…" where the text is cut
};

struct TextMetrics {
  float left = 0;   // of the text in the layout box (alignment included)
  float top = 0;
  float width = 0;  // widest line, trailing white space excluded
  float widthIncludingTrailingWhitespace = 0;
  float height = 0;  // all lines
  float layoutWidth = 0;
  float layoutHeight = 0;
  uint32_t maxBidiReorderingDepth = 1;
  uint32_t lineCount = 0;
};

struct LineMetrics {
  uint32_t length = 0;  // wchar_t units of the line, newline included
  uint32_t trailingWhitespaceLength = 0;
  uint32_t newlineLength = 0;
  float height = 0;
  float baseline = 0;  // from the line's top
  bool isTrimmed = false;
};

struct HitTestMetrics {
  uint32_t textPosition = 0;  // first wchar_t of the cluster
  uint32_t length = 0;        // wchar_t units of the cluster
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
  uint32_t bidiLevel = 0;
  bool isText = false;
  bool isTrimmed = false;
};

// Font and paragraph settings, as IDWriteTextFormat. The family is any name
// fontconfig knows or one of the aliases above; size is in DIPs. Limits of
// this implementation: vertical reading directions are kept and reported but
// text is laid out horizontally (right to left swaps leading and trailing);
// trimming cuts at the end of each line with "…" whatever its granularity.
class TextFormat {
 public:
  TextFormat(std::wstring_view family, DWRITE_FONT_WEIGHT weight, FontStyle style, FontStretch stretch,
             float size, std::wstring_view locale = L"zh-CN");
  ~TextFormat();
  TextFormat(const TextFormat& other);
  TextFormat& operator=(const TextFormat& other);

  int SetTextAlignment(TextAlignment a);  // 0, or -1 for a value out of range
  TextAlignment GetTextAlignment() const;
  int SetParagraphAlignment(ParagraphAlignment a);
  ParagraphAlignment GetParagraphAlignment() const;
  int SetWordWrapping(WordWrapping w);
  WordWrapping GetWordWrapping() const;
  int SetReadingDirection(ReadingDirection d);
  ReadingDirection GetReadingDirection() const;
  int SetFlowDirection(FlowDirection d);
  FlowDirection GetFlowDirection() const;
  int SetTrimming(const Trimming& t);
  Trimming GetTrimming() const;

  const std::wstring& GetFontFamilyName() const;
  // DirectWrite's bounded copy: fails (-1) when `size` cannot hold the name
  // and its terminator, and then writes nothing.
  int GetFontFamilyName(wchar_t* buf, uint32_t size) const;
  float GetFontSize() const;
  DWRITE_FONT_WEIGHT GetFontWeight() const;
  FontStyle GetFontStyle() const;
  FontStretch GetFontStretch() const;
  const std::wstring& GetLocaleName() const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Text laid out in a box of maxWidth × maxHeight DIPs with a format's settings
// (copied at creation; later format changes do not reach the layout). Text
// positions count wchar_t units; a position past the end is clamped.
class TextLayout {
 public:
  TextLayout(std::wstring_view text, const TextFormat& format, float maxWidth, float maxHeight);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  const std::wstring& GetText() const;
  int SetMaxWidth(float w);
  int SetMaxHeight(float h);
  float GetMaxWidth() const;
  float GetMaxHeight() const;

  int SetTextAlignment(TextAlignment a);
  TextAlignment GetTextAlignment() const;
  int SetParagraphAlignment(ParagraphAlignment a);
  ParagraphAlignment GetParagraphAlignment() const;
  int SetWordWrapping(WordWrapping w);
  WordWrapping GetWordWrapping() const;
  int SetReadingDirection(ReadingDirection d);
  ReadingDirection GetReadingDirection() const;
  int SetFlowDirection(FlowDirection d);
  FlowDirection GetFlowDirection() const;
  int SetTrimming(const Trimming& t);
  Trimming GetTrimming() const;

  // Per-range formatting; a range past the end is cut to the text.
  int SetFontWeight(DWRITE_FONT_WEIGHT weight, TextRange range);
  int SetFontSize(float size, TextRange range);
  int SetFontFamilyName(std::wstring_view family, TextRange range);
  int SetFontStyle(FontStyle style, TextRange range);
  int SetUnderline(bool on, TextRange range);
  int SetStrikethrough(bool on, TextRange range);
  // Per-range colour drawn instead of the DrawTextLayout brush.
  int SetColor(const D3DCOLORVALUE& color, TextRange range);

  int GetMetrics(TextMetrics& out) const;
  int GetLineMetrics(std::vector<LineMetrics>& out) const;
  // Smallest width that wraps no word (the widest unbreakable run).
  float DetermineMinWidth() const;

  // Position under a point of the layout box. isTrailingHit tells whether the
  // point is on the cluster's trailing half; isInside whether it lies on text.
  int HitTestPoint(float x, float y, bool* isTrailingHit, bool* isInside, HitTestMetrics* metrics) const;
  // Caret point of a position: leading edge, or trailing edge when asked.
  int HitTestTextPosition(uint32_t position, bool trailingHit, float* x, float* y,
                          HitTestMetrics* metrics) const;
  // One rectangle per line piece covered by the range, offset by (originX, originY).
  int HitTestTextRange(uint32_t position, uint32_t length, float originX, float originY,
                       std::vector<HitTestMetrics>& out) const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// ---- Render target -----------------------------------------------------------

// Draws into a pixel image: off screen (tests, the bench), or as the back
// buffer of a window (platform/window presents it). Drawing happens between
// BeginDraw and EndDraw; EndDraw returns 0 or a negative error when a call
// between them failed (unbalanced clips and layers are popped and reported).
class RenderTarget {
 public:
  // An image target of width × height pixels; the DPI pair scales DIPs to
  // pixels. Premultiplied keeps transparency (tests check it); Ignore is
  // opaque. Null for a non-positive or huge size.
  static std::unique_ptr<RenderTarget> CreateImageTarget(int widthPx, int heightPx, float dpiX = 96,
                                                          float dpiY = 96,
                                                          AlphaMode alpha = AlphaMode::Premultiplied);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Sizes the back buffer to the window's pixel size (BindDC); content is
  // kept where it overlaps. Resets the bound region to the whole buffer.
  bool Resize(int widthPx, int heightPx);
  // Binds drawing to a pixel rectangle of the buffer (BindDC with a region):
  // DIP (0, 0) maps to the region's top-left corner and nothing outside it is
  // touched. The rectangle is cut to the buffer.
  bool BindRegion(const RECT& pixels);
  RECT GetBoundRegion() const;

  void SetDpi(float dpiX, float dpiY);
  void GetDpi(float& dpiX, float& dpiY) const;
  D2D_SIZE_F GetSize() const;  // bound region in DIPs
  SIZE GetPixelSize() const;   // whole buffer in pixels

  void BeginDraw();
  int EndDraw();
  bool IsDrawing() const;

  void Clear(const D3DCOLORVALUE& color);
  void SetTransform(const D2D_MATRIX_3X2_F& m);
  void GetTransform(D2D_MATRIX_3X2_F& m) const;
  void SetAntialiasMode(AntialiasMode mode);
  AntialiasMode GetAntialiasMode() const;

  void FillRectangle(const D2D_RECT_F& rect, const SolidBrush& brush);
  void DrawRectangle(const D2D_RECT_F& rect, const SolidBrush& brush, float strokeWidth = 1.0f,
                     const StrokeStyle* style = nullptr);
  void FillRoundedRectangle(const D2D1_ROUNDED_RECT& rr, const SolidBrush& brush);
  void DrawRoundedRectangle(const D2D1_ROUNDED_RECT& rr, const SolidBrush& brush, float strokeWidth = 1.0f,
                            const StrokeStyle* style = nullptr);
  void FillEllipse(const D2D1_ELLIPSE& e, const SolidBrush& brush);
  void DrawEllipse(const D2D1_ELLIPSE& e, const SolidBrush& brush, float strokeWidth = 1.0f,
                   const StrokeStyle* style = nullptr);
  void DrawLine(D2D_POINT_2F p0, D2D_POINT_2F p1, const SolidBrush& brush, float strokeWidth = 1.0f,
                const StrokeStyle* style = nullptr);
  void FillGeometry(const PathGeometry& g, const SolidBrush& brush);
  void DrawGeometry(const PathGeometry& g, const SolidBrush& brush, float strokeWidth = 1.0f,
                    const StrokeStyle* style = nullptr);
  // destRect null: the bitmap's size at (0, 0); srcRect null: the whole bitmap
  // (srcRect in bitmap pixels).
  void DrawBitmap(const Bitmap& bitmap, const D2D_RECT_F* destRect = nullptr, float opacity = 1.0f,
                  Interpolation mode = Interpolation::Linear, const D2D_RECT_F* srcRect = nullptr);

  // Copies another target's whole buffer (as last drawn) so that its pixel
  // (0, 0) lands on `origin`, a point of the current transform, within the
  // clip; the copied pixels replace what was there (no blending). The
  // source's pixels count at its own DPI. Where `origin` falls on a whole
  // device pixel and the transform only moves, pixels are copied one to one
  // (a control keeping its own page image uses this).
  void DrawTarget(const RenderTarget& source, D2D_POINT_2F origin);

  // Text laid out on the spot in `rect` with the format's settings.
  void DrawText(std::wstring_view text, const TextFormat& format, const D2D_RECT_F& rect,
                const SolidBrush& brush, unsigned options = 0);
  void DrawTextLayout(D2D_POINT_2F origin, const TextLayout& layout, const SolidBrush& brush,
                      unsigned options = 0);

  // Axis-aligned clip in the current transform (its bounding box when the
  // transform rotates). Clips and layers nest and must be popped in order.
  void PushAxisAlignedClip(const D2D_RECT_F& rect, AntialiasMode mode = AntialiasMode::Aliased);
  void PopAxisAlignedClip();
  // A layer: content drawn until PopLayer is clipped to `contentBounds` and
  // composed with `opacity`. The toolkit's clip layer is a layer of opacity 1.
  void PushLayer(const D2D_RECT_F& contentBounds, float opacity = 1.0f);
  void PopLayer();

  void Flush();

  // ---- Pixels (tests, debugging, window presentation) ----
  // Straight-alpha 0xAARRGGBB of a buffer pixel; 0 outside the buffer.
  uint32_t ReadPixel(int x, int y) const;
  bool SavePng(const std::string& path) const;
  // Premultiplied 32-bit pixels, native-endian 0xAARRGGBB, `Stride()` bytes a row.
  const uint8_t* Pixels() const;
  int Stride() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  RenderTarget();
  std::unique_ptr<Impl> impl_;
};

// Colour helpers for tests: channels of a 0xAARRGGBB value.
inline int PixelA(uint32_t p) { return static_cast<int>(p >> 24); }
inline int PixelR(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int PixelG(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int PixelB(uint32_t p) { return static_cast<int>(p & 0xFF); }

}  // namespace platform::gfx
