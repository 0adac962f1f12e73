#include "ChartSkin.h"

#include <cwchar>
#include <memory>
#include <mutex>

#include "BoardContext.h"
#include "D2dPainter.h"
#include "QuoteSkin.h"
#include "korvane/FuncPanelsApi.h"
#include "platform/gfx/Gfx.h"

namespace quoteboard {
namespace {

namespace gfx = platform::gfx;

// Palette slot of each colour role, in ChartRole's order. Rise and fall
// colours follow the skin's table (19/20 quotes, 81/82 bars, 18 unchanged);
// 134 is the charts' own constant for a highlighted range.
constexpr int kRoleSlots[] = {
    24,   // chart background
    23,   // background of the active chart of a frame
    75,   // axis frames, pane separators, grid lines
    36,   // shade over earlier days
    78,   // cross-hair, cursor-label frames, measuring line
    84,   // cursor-label fill
    2,    // cursor-label text
    86,   // drop marks
    87,   // frame of the selected sub-chart
    134,  // highlighted statistics range
    72,   // title bar, measuring box and information panel fill
    69,   // tip box frame and title row
    2,    // tip box title text
    83,   // labels and neutral texts
    70,   // corner and main-contract marks
    74,   // axis and title texts
    18,   // unchanged values
    19,   // values above their reference
    20,   // values below their reference
    81,   // rising candles
    82,   // falling candles
    18,   // flat candles, history date
    80,   // time-sharing price line, tick line, close line
    47,   // average line
    85,   // overlay contracts
    104,  // overlay line of a time-sharing chart with its main series
    108,  // last-price marker, limit marks
    28,   // volume and open interest
    88,   // indicator palette, entry 0
};
static_assert(sizeof(kRoleSlots) / sizeof(kRoleSlots[0]) == static_cast<int>(ChartRole::kCount));

constexpr const char* kRoleNames[] = {
    "clrChartBack",  "clrChartBackActive", "clrChartFrame", "clrHistoryShade", "clrCrossLine",
    "clrCrossLabelBack", "clrCrossLabelText", "clrDropMark", "clrSelectedArea", "clrRangeFill",
    "clrInfoBack",   "clrTipFrame",        "clrTipTitle",   "clrLabelText",    "clrMark",
    "clrAxisText",   "clrFlat",            "clrUp",         "clrDown",         "clrCandleUp",
    "clrCandleDown", "clrCandleFlat",      "clrPriceLine",  "clrAverageText",  "clrOverlayText",
    "clrOverlayTextMain", "clrPriceMarker", "clrVolumeText", "clrIndicator",
};
static_assert(sizeof(kRoleNames) / sizeof(kRoleNames[0]) == static_cast<int>(ChartRole::kCount));

// Indicator entries 15-17: the day-open mark and the forex bid and ask.
constexpr int kIndicatorExtraSlots[3] = {87, 107, 105};

// Skin text formats: fontChartSmall (14, normal), fontChartText, fontChartNote
// (SimSun 14, normal).
constexpr int kSmallFormat = 24, kTextFormat = 21, kNoteFormat = 0;

std::mutex g_hookLock;
std::function<void(const ChartTextRecord&)>& Hook() {
  static std::function<void(const ChartTextRecord&)> hook;
  return hook;
}

gfx::TextFormat* OwnFormat(int which) {
  // Used when the skin has no such format (no FuncPanels, or before Init).
  static std::unique_ptr<gfx::TextFormat> formats[4];
  if (!formats[which]) {
    const wchar_t* family = which == 3 ? L"iconfont" : L"SimSun";
    const float size = which == 1 ? 15.0f : 14.0f;
    formats[which] = std::make_unique<gfx::TextFormat>(family, static_cast<DWRITE_FONT_WEIGHT>(400),
                                                       gfx::FontStyle::Normal, gfx::FontStretch::Normal, size,
                                                       L"en-us");
  }
  return formats[which].get();
}

}  // namespace

std::uint32_t ChartColour(ChartRole role) {
  const int i = static_cast<int>(role);
  if (i < 0 || i >= static_cast<int>(ChartRole::kCount)) return 0;
  return QuoteSkinConfig::Instance().Colour(kRoleSlots[i]);
}

std::uint32_t ChartIndicatorColour(int entry) {
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  if (entry >= 0 && entry < 15) return skin.Colour(88 + entry);
  if (entry >= 15 && entry < 18) return skin.Colour(kIndicatorExtraSlots[entry - 15]);
  return skin.Colour(88);
}

const char* ChartRoleName(ChartRole role) {
  const int i = static_cast<int>(role);
  return i >= 0 && i < static_cast<int>(ChartRole::kCount) ? kRoleNames[i] : "";
}

gfx::TextFormat* ChartFormat(ChartFont font) {
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  gfx::TextFormat* format = nullptr;
  switch (font) {
    case ChartFont::kSmall:
      format = skin.Format(kSmallFormat);
      return format ? format : OwnFormat(0);
    case ChartFont::kText:
      format = skin.Format(kTextFormat);
      return format ? format : OwnFormat(1);
    case ChartFont::kNote:
      format = skin.Format(kNoteFormat);
      return format ? format : OwnFormat(2);
    case ChartFont::kIcon:
      return OwnFormat(3);
  }
  return OwnFormat(0);
}

bool FillRisingBodies() {
  korvane::QuoteColourSet set{};
  QuoteSkinConfig::Instance().GetColourSet(&set);
  return set.Flags[1] != 0;
}

bool FillFallingBodies() {
  korvane::QuoteColourSet set{};
  QuoteSkinConfig::Instance().GetColourSet(&set);
  return set.Flags[2] != 0;
}

std::wstring FormatLangText(int id, std::initializer_list<korvane::common::FormatArg> args) {
  using korvane::common::FormatArg;
  const wchar_t* format = Text(id);
  if (!format) format = L"";
  if (korvane::common::FormatMatchesExactly(format, args)) return korvane::common::FormatChecked(format, args);
  std::wstring out = format;
  for (const FormatArg& arg : args) {
    out += L' ';
    switch (arg.kind()) {
      case FormatArg::Kind::kChar:
        out += static_cast<wchar_t>(arg.intValue());
        break;
      case FormatArg::Kind::kInt:
        out += std::to_wstring(arg.intValue());
        break;
      case FormatArg::Kind::kString:
        out += arg.text();
        break;
      case FormatArg::Kind::kDouble: {
        wchar_t number[64];
        std::swprintf(number, 64, L"%g", arg.doubleValue());
        out += number;
        break;
      }
    }
  }
  return out;
}

void SetChartTextHook(std::function<void(const ChartTextRecord&)> hook) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  Hook() = std::move(hook);
}

void ChartText(D2dPainter& painter, std::wstring_view text, ChartFont font, const D2D_RECT_F& rect, int flags,
               ChartRole role, std::int64_t colour) {
  if (text.empty()) return;
  const std::uint32_t c = colour >= 0 ? static_cast<std::uint32_t>(colour) : ChartColour(role);
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  {
    std::lock_guard<std::mutex> guard(g_hookLock);
    if (Hook()) Hook()(ChartTextRecord{std::wstring(text), rect, role, c});
  }
  painter.DrawText(text, ChartFormat(font), rect, flags & 0x0F, c);
}

D2D_SIZE_F ChartMeasure(std::wstring_view text, ChartFont font) {
  D2D_SIZE_F size{0, 0};
  if (!text.empty()) MeasureText(text, ChartFormat(font), size);
  return size;
}

}  // namespace quoteboard
