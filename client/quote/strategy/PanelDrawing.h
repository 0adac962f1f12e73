// Drawing helpers the strategy panel's page files share: rectangles, the
// skin's colours and formats, and texts placed from, up to or around a
// point.
#pragma once
#include <string>

#include "D2dPainter.h"
#include "OptionStrategyCtrl.h"
#include "QuoteSkin.h"

namespace quoteboard::strategy {

inline D2D_RECT_F Rf(const PanelRect& r) {
  return {float(r.left), float(r.top), float(r.right), float(r.bottom)};
}
inline std::uint32_t Slot(int slot) { return QuoteSkinConfig::Instance().Colour(slot); }
inline platform::gfx::TextFormat* Fmt(int index) { return QuoteSkinConfig::Instance().Format(index); }

inline constexpr float kWide = 4000;  // room for a text placed by one edge

// Left-aligned from x, right-aligned up to x, centred on x; vertically
// centred in [top, bottom].
inline void TextFrom(D2dPainter& p, const std::wstring& t, int format, float x, float top, float bottom,
                     std::uint32_t colour) {
  p.DrawText(t, Fmt(format), {x, top, x + kWide, bottom}, 4, colour);
}
inline void TextUpTo(D2dPainter& p, const std::wstring& t, int format, float x, float top, float bottom,
                     std::uint32_t colour) {
  p.DrawText(t, Fmt(format), {x - kWide, top, x, bottom}, 2 | 4, colour);
}
inline void TextAround(D2dPainter& p, const std::wstring& t, int format, float x, float top, float bottom,
                       std::uint32_t colour) {
  p.DrawText(t, Fmt(format), {x - kWide, top, x + kWide, bottom}, 1 | 4, colour);
}
inline D2D_SIZE_F Measure(const std::wstring& t, int format) {
  D2D_SIZE_F size{0, 0};
  MeasureText(t, Fmt(format), size);
  return size;
}
// A one-line height of a format (of a sample text).
inline float LineHeight(int format) { return Measure(L"0", format).height; }

// swprintf of a literal format.
std::wstring Printf(const wchar_t* format, ...);

}  // namespace quoteboard::strategy
