// What the drawing layer's objects hold behind their public headers, shared
// by its source files only.
#pragma once
#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"

namespace platform::gfx {

// The per-thread Pango context that lays out text, on the font map that uses
// the project's font aliases. Never null once Startup ran (Startup is called
// on demand).
PangoContext* ThreadTextContext();

// wchar_t (UTF-32) text as UTF-8 for Pango, with the byte offset of every
// wchar_t position (size n + 1) to map Pango's byte indexes back. A value
// that is no Unicode scalar becomes U+FFFD; NUL becomes a space.
struct Utf8Text {
  std::string bytes;
  std::vector<int> offsets;  // offsets[i] = byte index of wchar_t i; offsets[n] = size
  int ToByte(uint32_t pos) const;
  uint32_t ToPos(int byteIndex) const;
};
Utf8Text ToUtf8Text(std::wstring_view text);
std::string WideToUtf8(std::wstring_view text);

inline double PangoToDip(int units) { return static_cast<double>(units) / PANGO_SCALE; }

struct PathGeometry::Impl {
  struct Op {
    enum Kind { Move, Line, Curve, Close } kind;
    double x[3], y[3];
  };
  std::vector<Op> ops;
  FillMode fillMode = FillMode::Alternate;
  bool inFigure = false;
  bool closed = false;
  size_t figures = 0;
  D2D_POINT_2F current{};
  // Appends the figures to a cairo path (current transform applies).
  void Replay(cairo_t* cr) const;
};

struct Bitmap::Impl {
  cairo_surface_t* surface = nullptr;  // ARGB32, premultiplied
  ~Impl();
};

struct TextFormat::Impl {
  std::wstring family;
  std::wstring locale;
  DWRITE_FONT_WEIGHT weight = DWRITE_FONT_WEIGHT_NORMAL;
  FontStyle style = FontStyle::Normal;
  FontStretch stretch = FontStretch::Normal;
  float size = 11.0f;
  TextAlignment textAlign = TextAlignment::Leading;
  ParagraphAlignment paraAlign = ParagraphAlignment::Near;
  WordWrapping wrapping = WordWrapping::Wrap;
  ReadingDirection reading = ReadingDirection::LeftToRight;
  FlowDirection flow = FlowDirection::TopToBottom;
  Trimming trimming;
};

struct TextLayout::Impl {
  std::wstring text;
  Utf8Text utf8;
  TextFormat::Impl format;  // paragraph settings of this layout
  float maxWidth = 0;
  float maxHeight = 0;
  PangoAttrList* attrs = nullptr;
  PangoLayout* layout = nullptr;  // rebuilt lazily when dirty
  bool dirty = true;
  bool hasColors = false;
  // Offsets of the laid-out text inside the layout box (alignments Pango
  // cannot express on its own).
  double dx = 0, dy = 0;

  ~Impl();
  PangoLayout* Get();
  void Rebuild();
};

}  // namespace platform::gfx
