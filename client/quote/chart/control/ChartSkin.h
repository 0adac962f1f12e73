// What the charts take from QuoteBoard's skin: each colour role and text
// format the chart drawing names, mapped once to a palette slot or a text
// format (the table in ChartSkin.cpp), and the one way chart texts are drawn
// (ChartText), which a test may watch. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "CheckedFormat.h"
#include "platform/WinTypes.h"

namespace platform::gfx {
class TextFormat;
}

namespace quoteboard {

class D2dPainter;

enum class ChartRole : std::uint8_t {
  kChartBack,
  kChartBackActive,
  kChartFrame,
  kHistoryShade,
  kCrossLine,
  kCrossLabelBack,
  kCrossLabelText,
  kDropMark,
  kSelectedArea,
  kRangeFill,
  kInfoBack,
  kTipFrame,
  kTipTitle,
  kLabelText,
  kMark,
  kAxisText,
  kFlat,
  kUp,
  kDown,
  kCandleUp,
  kCandleDown,
  kCandleFlat,
  kPriceLine,
  kAverageText,
  kOverlayText,
  kOverlayTextMain,
  kPriceMarker,
  kVolumeText,
  kIndicator,  // the indicator palette: entry n is ChartIndicatorColour(n)
  kCount
};

enum class ChartFont : std::uint8_t { kSmall, kText, kNote, kIcon };

std::uint32_t ChartColour(ChartRole role);
// Entries 0-14 the indicator palette, 15 the day-open mark, 16 and 17 the
// forex bid and ask lines; others give entry 0.
std::uint32_t ChartIndicatorColour(int entry);
platform::gfx::TextFormat* ChartFormat(ChartFont font);
const char* ChartRoleName(ChartRole role);

// The skin's candle-body switches: rising and falling bodies filled.
bool FillRisingBodies();
bool FillFallingBodies();

// Language text `id` used as a format: filled when its conversions are
// exactly the arguments' kinds, in order; any other text (a translator's
// slip, an edited file) is shown as it stands followed by the values.
std::wstring FormatLangText(int id, std::initializer_list<korvane::common::FormatArg> args);

// One text a chart paint wrote.
struct ChartTextRecord {
  std::wstring text;
  D2D_RECT_F rect;
  ChartRole role;
  std::uint32_t colour;
};
// A watcher of every chart text (tests); an empty function stops watching.
void SetChartTextHook(std::function<void(const ChartTextRecord&)> hook);

// Draws a chart text in the role's colour (or `colour` when given). Flags
// are the chart's alignment codes: 1 centre, 2 right, 4 vertical centre,
// 8 bottom; 32 (one line) is implied.
void ChartText(D2dPainter& painter, std::wstring_view text, ChartFont font, const D2D_RECT_F& rect, int flags,
               ChartRole role, std::int64_t colour = -1);
// Width and height of a text in a chart font (0, 0 for an empty text).
D2D_SIZE_F ChartMeasure(std::wstring_view text, ChartFont font);

}  // namespace quoteboard
