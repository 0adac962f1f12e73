/*
 * Holds indicator lines and draws them: a group owns its series, fills them from an indicator
 * result, a strategy's plots or a Greeks line, and passes drawing on to each. Data goes in first,
 * then the ranges over the visible bars are read, SetValueAxes gives the lines their axes, and
 * DrawSeries and DrawTitle paint. DrawSeries leaves the cursor bar's text and colour in the line,
 * and DrawTitle prints what it finds there. The draw type decides how a point's bytes are read. A
 * type 4 line is lent to the area by pointer and withdrawn before it is destroyed.
 */
#include "IndicatorSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "BarAxis.h"
#include "BoardContext.h"
#include "ChartArea.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "QuoteSettings.h"
#include "QuantSource.h"
#include "QuoteSkin.h"
#include "Utf8Codec.h"
#include "korvane/IndicatorHubApi.h"
#include "korvane/MainShellApi.h"
#include "platform/gfx/Gfx.h"

namespace quoteboard {
namespace {

// An empty range starts upside down, so the first min and max replace both ends, and low above
// high still tells that nothing was found.
constexpr double kGroupEmptyLow = 3.4028234663852886e38;
constexpr double kGroupEmptyHigh = -3.4028234663852886e38;

D2D_POINT_2F SeriesPt(double x, double y) { return D2D_POINT_2F{static_cast<float>(x), static_cast<float>(y)}; }

// A point's bytes mean different things by draw type, so fields are read by offset. In type 2, for
// example, the colour is at 12, the hollow flag at 16 and the second value at 17; memcpy is needed
// because such an offset is not aligned for a double.
std::int32_t ItemInt(const korvane::SeriesItem& item, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&item) + offset, 4);
  return v;
}

double ItemDouble(const korvane::SeriesItem& item, std::size_t offset) {
  double v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&item) + offset, 8);
  return v;
}

// Drops the top byte, so 0xFF102030 becomes 0x102030; colours are compared and drawn in this form.
std::uint32_t LineRgb(std::int32_t colour) { return static_cast<std::uint32_t>(colour) & 0xFFFFFF; }

// The groups whose lines do not take palette entries as plain lines.
bool IsNamedGroup(const std::wstring& name) {
  return name == L"VOL" || name == L"MACD" || name == L"KDJ" || name == L"KD" || name == L"CCL" || name == L"CCI";
}

// Swapped rise and fall colours (MainShell's option 3): a volume column's
// fill flag is read the other way round.
bool VolumeFillSwapped() {
  korvane::IMainShellApi* shell = Context().mainShell;
  return shell && shell->GetOption(3) == 1;
}

}  // namespace

korvane::IndicatorHubAPI* ChartIndicatorHub() {
  return static_cast<korvane::IndicatorHubAPI*>(Context().indicatorHub);
}

// The buffer has room for 20 characters and a forced terminator; a null info gives an empty name.
std::wstring IndicatorInfoName(korvane::IIndexInfo* info) {
  wchar_t name[21] = {};
  if (info) info->GetName(name);
  name[20] = 0;
  return name;
}

bool IsGreeksName(const std::wstring& name) {
  return name == L"TheoryPrice" || name == L"IV" || name == L"Delta" || name == L"Gamma" || name == L"Vega" ||
         name == L"Theta" || name == L"Rho";
}

// ---- One line ----------------------------------------------------------------------------

CIndicatorSeries::~CIndicatorSeries() { SetData(nullptr, 0, false); }

// Counts the leading points without a value: NaN, NaN, 5 gives 2. If every point is NaN the result
// equals the count and loops starting here run over nothing. The group calls it after each
// SetData, since the old index would not fit new points.
void CIndicatorSeries::UpdateFirstIndex() {
  const auto& all = items();
  int n = 0;
  while (n < static_cast<int>(all.size()) && std::isnan(all[static_cast<std::size_t>(n)].Value)) ++n;
  firstIndex = n;
}

// Covers only visible bars that have data: with firstIndex 19, bars 0 to 99 in view and 60 points,
// it scans 19 to 59. On false, low and high are left as they were, so callers must test the
// result.
bool CIndicatorSeries::GetValueRange(double& low, double& high) {
  const int count = GetCount();
  if (count == 0 || !axis) return false;
  const int from = std::max(firstIndex, axis->firstBar);
  const int last = std::min(axis->lastBar, count - 1);
  if (from > axis->lastBar) return false;
  bool any = false;
  for (int i = from; i <= last; ++i) {
    const korvane::SeriesItem& item = GetAt(static_cast<unsigned>(i));
    if (std::isnan(item.Value)) continue;
    double lo = item.Value, hi = item.Value;
    // A column or stick reaches to its second value, so that end must count too or it could fall
    // outside the range.
    if (drawType == 2 || drawType == 3) {
      const double v2 = ItemDouble(item, drawType == 2 ? 17 : 16);
      if (!std::isnan(v2)) lo = std::min(lo, v2), hi = std::max(hi, v2);
    }
    if (!any) {
      low = lo;
      high = hi;
      any = true;
    } else {
      low = std::min(low, lo);
      high = std::max(high, hi);
    }
  }
  return any;
}

// Gives the bar's left edge; callers add half a width for the middle. Without absolute indexes the
// bar is counted from the first visible one: with firstBar 100, bar 103 passes 3. The axis must be
// set, which DrawSeries checks beforehand.
int CIndicatorSeries::X(int i, bool absoluteIndex) const {
  return axis->BarsToPixels(absoluteIndex ? i : i - axis->firstBar) + static_cast<int>(axis->band[0]);
}

double CIndicatorSeries::Y(double value) const { return valueAxis.ValueToY(value, true, false); }

void CIndicatorSeries::UpdateHeader(const korvane::SeriesItem& item) {
  wchar_t text[128] = {};
  if (drawType == 2 && name == L"ZC") {
    // The sign of the day's change in words: rising columns drawn in the
    // rise colour read 498/501, others 500/499.
    int id = 0;
    const bool upColour = LineRgb(ItemInt(item, 12)) == (ChartColour(ChartRole::kCandleUp) & 0xFFFFFF);
    // A value of exactly 0 passes neither test, so id stays 0 and the header is empty, which
    // DrawTitle skips.
    if (item.Value > 0) id = upColour ? 498 : 500;
    if (item.Value < 0) id = upColour ? 501 : 499;
    std::swprintf(text, 128, L"%ls", id ? Text(id) : L"");
  } else {
    if (drawType == 1 && name == L"POS") decimals = 0;
    std::swprintf(text, 128, L"%ls %.*f", name.c_str(), std::clamp(decimals, 0, 10), item.Value);
  }
  headerText = text;
  switch (drawType) {
    case 1: headerColour = ChartIndicatorColour(paletteIndex); break;
    case 2:
    case 3:
    case 7: headerColour = LineRgb(ItemInt(item, 12)); break;
    // In type 5 offset 12 holds the other end's bar index, so the colour sits at 16.
    case 5: headerColour = LineRgb(ItemInt(item, 16)); break;
    default: break;
  }
}

void CIndicatorSeries::DrawSeries(D2dPainter& painter, bool absoluteIndex, bool visible) {
  if (!axis) return;
  const int first = axis->firstBar, last = axis->lastBar;
  const int count = GetCount();
  if (drawType == 1 || drawType == 2 || drawType == 3 || drawType == 5 || drawType == 7) {
    // The header follows the cursor even for a hidden series, because this comes before the
    // visible tests. With the cursor outside the view or the data, or on a NaN, the previous
    // header stays.
    const int cursor = axis->cursorBar;
    if (cursor >= first && cursor <= last && cursor < count) {
      const korvane::SeriesItem& item = GetAt(static_cast<unsigned>(cursor));
      if (!std::isnan(item.Value)) UpdateHeader(item);
    }
  }
  if (count == 0) return;
  const int w = static_cast<int>(axis->BarWidth());
  switch (drawType) {
    case 0: {
      if (!visible || !area) return;
      for (int i = first; i <= last && i < count; ++i) {
        const korvane::SeriesItem& item = GetAt(static_cast<unsigned>(i));
        if (std::isnan(item.Value)) continue;
        const double xc = X(i, absoluteIndex) + w / 2;
        painter.DrawLine(SeriesPt(xc, area->rcDraw.top), SeriesPt(xc, area->rcDraw.bottom), LineRgb(ItemInt(item, 12)));
      }
      return;
    }
    case 1: {
      if (!visible) return;
      const std::uint32_t lineColour = useSkinColour ? ChartIndicatorColour(paletteIndex) : LineRgb(colour);
      bool havePrev = false;
      D2D_POINT_2F prev{};
      for (int i = std::max(firstIndex, first); i <= last && i < count; ++i) {
        const korvane::SeriesItem& item = GetAt(static_cast<unsigned>(i));
        if (std::isnan(item.Value)) {
          // A NaN breaks the line: the next valid point only starts a new piece, so no segment
          // bridges the gap, and a lone point between two gaps draws nothing.
          havePrev = false;
          continue;
        }
        const D2D_POINT_2F p = SeriesPt(static_cast<int>(X(i, absoluteIndex) + axis->BarWidth() * 0.5), Y(item.Value));
        if (havePrev) painter.DrawLine(prev, p, lineColour, static_cast<float>(lineWidth), true);
        prev = p;
        havePrev = true;
      }
      return;
    }
    case 2:
      if (visible) {
        if (name == L"VOL" && absoluteIndex)
          DrawSticks(painter, absoluteIndex, first, last);
        else
          DrawColumns(painter, absoluteIndex, first, last);
      }
      return;
    case 3:
      if (visible) DrawSticks(painter, absoluteIndex, first, last);
      return;
    case 5: {
      if (!visible) return;
      for (int i = first; i <= last && i < count; ++i) {
        const korvane::SeriesItem& item = GetAt(static_cast<unsigned>(i));
        const double v2 = ItemDouble(item, 20);
        if (std::isnan(item.Value) || std::isnan(v2)) continue;
        // The other end is an absolute bar index.
        const int other = ItemInt(item, 12);
        const int j = absoluteIndex ? other : other - first;
        // An end before the view is held at the left edge plus half a bar. Without absolute
        // indexes and with first 100, bar 110 maps through BarsToPixels(10), while bar 90 gives
        // -10 and uses 0.
        const double x2 = (j > 0 ? axis->BarsToPixels(j) : 0) + axis->band[0] + w / 2;
        const int width = std::max(1, ItemInt(item, 28));
        painter.DrawLine(SeriesPt(X(i, absoluteIndex) + w / 2, Y(item.Value)), SeriesPt(x2, Y(v2)), LineRgb(ItemInt(item, 16)),
                         static_cast<float>(width));
      }
      return;
    }
    case 6:
      if (visible) DrawIcons(painter, absoluteIndex, first, last);
      return;
    case 7: {
      if (!visible) return;
      const int half = std::max(4, w) / 2;
      for (int i = first; i <= last && i < count; ++i) {
        const korvane::SeriesItem& item = GetAt(static_cast<unsigned>(i));
        if (std::isnan(item.Value)) continue;
        const double xc = X(i, absoluteIndex) + w / 2;
        const double y = Y(item.Value);
        const D2D_RECT_F r{static_cast<float>(xc - half), static_cast<float>(y - 5), static_cast<float>(xc + half),
                           static_cast<float>(y + 5)};
        painter.DrawSymbol(r, LineRgb(ItemInt(item, 12)), ItemInt(item, 16) % 16);
      }
      return;
    }
    case 9:
      if (visible) DrawTexts(painter, absoluteIndex, first, last);
      return;
    // Type 4 ends here: it has no drawing of its own, as the group hands such a line to the area
    // as its colour series.
    default:
      return;
  }
}

void CIndicatorSeries::DrawColumns(D2dPainter& painter, bool absoluteIndex, int first, int last) {
  const int count = GetCount();
  const bool vol = name == L"VOL";
  const bool swapped = vol && VolumeFillSwapped();
  const BarWidthRow& row = BarWidthAt(axis->zoomLevel);
  const int w = static_cast<int>(axis->BarWidth());
  for (int i = first; i <= last; ++i) {
    if (!vol && i >= count) break;
    korvane::SeriesItem item{};
    if (i < count) item = GetAt(static_cast<unsigned>(i));
    if (std::isnan(item.Value)) continue;
    const double x = X(i, absoluteIndex);
    // The inset comes off both sides and the gap off the right: at width 9, inset 1 and gap 1 the
    // column runs from x + 1 to x + 7.
    const double left = x + row.inset, right = x + w - row.inset - row.rightGap;
    const double a = Y(item.Value), b = Y(ItemDouble(item, 17));
    const D2D_RECT_F r{static_cast<float>(left), static_cast<float>(std::min(a, b)), static_cast<float>(right),
                       static_cast<float>(std::max(a, b))};
    // Byte 16 is the producer's hollow flag: 1 draws an outline.
    bool filled = reinterpret_cast<const std::uint8_t*>(&item)[16] == 0;
    if (swapped) filled = !filled;
    const std::uint32_t colour = LineRgb(ItemInt(item, 12));
    // Narrow columns swap treatment: a filled one of zero width is drawn as an outline, and a
    // hollow one exactly one pixel wide is filled, as it has no inside to leave open.
    if (filled ? left != right : left == right - 1)
      painter.FillRect(r, colour);
    else
      painter.DrawRect(r, colour, 1);
  }
}

void CIndicatorSeries::DrawSticks(D2dPainter& painter, bool absoluteIndex, int first, int last) {
  const int count = GetCount();
  const int w = static_cast<int>(axis->BarWidth());
  // With the setting at 0 these volume sticks take palette entry 1 and the colour in each point is
  // ignored.
  const bool volColour = name == L"VOL" && absoluteIndex && QuoteSettings().Base.bTLineColorVol == 0;
  const int offset2 = drawType == 2 ? 17 : 16;
  for (int i = first; i <= last; ++i) {
    korvane::SeriesItem item{};
    if (i < count) item = GetAt(static_cast<unsigned>(i));
    if (std::isnan(item.Value)) continue;
    const double xc = X(i, absoluteIndex) + w / 2;
    const std::uint32_t colour = volColour ? ChartIndicatorColour(1) : LineRgb(ItemInt(item, 12));
    painter.DrawLine(SeriesPt(xc, Y(item.Value)), SeriesPt(xc, Y(ItemDouble(item, offset2))), colour, 1, false, 0, 1, true);
  }
}

void CIndicatorSeries::DrawIcons(D2dPainter& painter, bool absoluteIndex, int first, int last) {
  if (!painter.target()) return;
  std::unique_ptr<platform::gfx::Bitmap> strip = LoadPngResource(*painter.target(), 107);
  if (!strip) return;
  const int count = GetCount();
  const int w = static_cast<int>(axis->BarWidth());
  static constexpr int kColumns[5] = {2, 3, 4, 0, 1};
  for (int i = first; i <= last && i < count; ++i) {
    const korvane::SeriesItem& item = GetAt(static_cast<unsigned>(i));
    if (std::isnan(item.Value)) continue;
    const int k = ItemInt(item, 16);
    // Codes 0 to 4 go through the table and others name their column directly: 0 takes column 2,
    // pixels 32 to 48 of the strip, and 7 takes 112 to 128. Columns outside 0 to 15 are skipped.
    const int column = k >= 0 && k < 5 ? kColumns[k] : k;
    if (column < 0 || column > 15) continue;
    const double xc = X(i, absoluteIndex) + w / 2;
    const double y = Y(item.Value);
    const D2D_RECT_F dest{static_cast<float>(xc - 7), static_cast<float>(y), static_cast<float>(xc + 16),
                          static_cast<float>(y + 16)};
    const D2D_RECT_F source{static_cast<float>(column * 16), 0, static_cast<float>(column * 16 + 16), 16};
    painter.DrawBitmap(*strip, dest, source);
  }
}

void CIndicatorSeries::DrawTexts(D2dPainter& painter, bool absoluteIndex, int first, int last) {
  const int count = GetCount();
  const int w = static_cast<int>(axis->BarWidth());
  const float paneTop = area ? area->rcDraw.top : valueAxis.band[1];
  const std::uint32_t cross = ChartColour(ChartRole::kCrossLine);
  for (int i = first; i <= last && i < count; ++i) {
    const korvane::SeriesItem& item = GetAt(static_cast<unsigned>(i));
    if (std::isnan(item.Value)) continue;
    // One byte more than is copied, so a text that fills all 20 bytes still ends in a zero.
    char utf8[21] = {};
    std::memcpy(utf8, item.Text, 20);
    wchar_t wide[21] = {};
    Utf8ToWideBuf(utf8, wide, 21);
    const std::wstring text(wide);
    const D2D_SIZE_F size = ChartMeasure(text, ChartFont::kNote);
    double tw = size.width, th = size.height;
    double W = tw + 10;
    // The box is at most 140 wide, and longer text gets more height instead: a text 210 wide and
    // 12 high gets 12 * (210 / 140 + 1) = 30.
    if (W > 140) {
      W = 140;
      th *= tw / 140 + 1;
    }
    const double xc = X(i, absoluteIndex) + w / 2;
    const double y = Y(item.Value);
    const double left = xc + 15, right = left + W;
    double top, bottom, pointerY;
    if (paneTop <= y - 15 - th) {
      top = y + 14;
      bottom = y + 16 + th;
      pointerY = y + 14;
    } else {
      top = y - 16 - th;
      bottom = y - 14;
      pointerY = y - 15;
    }
    painter.DrawLine(SeriesPt(xc, y), SeriesPt(left, pointerY), cross);
    const D2D_RECT_F box{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                         static_cast<float>(bottom)};
    painter.DrawRect(box, cross, 1);
    const D2D_RECT_F inner{box.left + 5, box.top + 1, box.right + 5, box.bottom + 1};
    ChartText(painter, text, ChartFont::kNote, inner, 1 | 4, ChartRole::kLabelText,
              useSkinColour ? -1 : static_cast<std::int64_t>(LineRgb(colour)));
  }
}

// ---- The group ------------------------------------------------------------------------------

CIndicatorGroup::~CIndicatorGroup() { Clear(); }

std::unique_ptr<CIndicatorSeries> CIndicatorGroup::NewLine() {
  auto line = std::make_unique<CIndicatorSeries>();
  line->axis = axis;
  line->area = area;
  line->valueAxis.CopyFrom(valueAxis, true);
  return line;
}

// The area was given a plain pointer to a type 4 line, so this must run before the line is
// destroyed; other types need nothing.
void CIndicatorGroup::DropLine(CIndicatorSeries* line) {
  if (line && line->drawType == 4 && area) area->ClearColourSeries(line);
}

void CIndicatorGroup::Clear() {
  for (auto& line : series) DropLine(line.get());
  series.clear();
}

void CIndicatorGroup::DrawSeries(D2dPainter& painter, bool absoluteIndex, bool visible) {
  for (auto& line : series) line->DrawSeries(painter, absoluteIndex, visible);
}

void CIndicatorGroup::SetResult(const korvane::IndexResults* result, int precision, int& paletteCounter,
                                bool shortDecimals) {
  const int lines = result && result->Records ? std::max(0, result->Count) : 0;
  // Lines are reused by position and only the surplus is removed. One that stays keeps its object
  // and whatever is not set again below, such as its header text. A null result or a negative
  // count empties the group.
  while (static_cast<int>(series.size()) > lines) {
    DropLine(series.back().get());
    series.pop_back();
  }
  while (static_cast<int>(series.size()) < lines) series.push_back(NewLine());
  for (int i = 0; i < lines; ++i) {
    const korvane::PlotRecord& r = result->Records[i];
    CIndicatorSeries& line = *series[static_cast<std::size_t>(i)];
    // The points are laid out as the chart's points; the record's own
    // count is what is copied.
    line.SetData(reinterpret_cast<const korvane::SeriesItem*>(r.Points), r.Points ? r.PointCount : 0, false);
    line.name = FromUtf16Field(&r, 21);  // the name opens the record
    line.drawType = r.Kind;
    // The host's byte 54 marks "POS" and "ZC" by name; none of its lines
    // goes on the second axis.
    line.onSecondAxis = false;
    line.lineWidth = r.Width < 1 ? 1 : r.Width;
    line.UpdateFirstIndex();
    line.useSkinColour = r.Colour == 0;
    line.colour = r.Colour;
    if (line.drawType == 4 && area) area->SetColourSeries(&line);
    if (line.drawType == 1 && !IsNamedGroup(name)) {
      // The counter is the caller's, so numbering can run on from one group to the next. It wraps
      // after 15 entries, 16 giving entry 1; VOL lines take none.
      line.paletteIndex = paletteCounter % 15;
      ++paletteCounter;
      // With a precision of 1 a line shows 2 decimals in the short form and 4 otherwise. Lines of
      // a Greeks group keep the count they have.
      if (!isGreeksGroup) line.decimals = std::max(precision, shortDecimals ? 2 : 4);
      groupKind = 1;
    } else if (name == L"VOL") {
      // Each line sets groupKind again, but the value depends only on the group's name, so it
      // comes out the same for all of them; with no lines it keeps its former value.
      groupKind = 0;
      line.decimals = 0;
    } else if (name == L"MACD" || name == L"KDJ" || name == L"KD" || name == L"CCI") {
      line.paletteIndex = paletteCounter % 15;
      ++paletteCounter;
      line.decimals = std::max(precision, 4);
      groupKind = name == L"MACD" ? 2 : name == L"CCI" ? 5 : 3;
    } else if (name == L"CCL") {
      line.paletteIndex = paletteCounter % 15;
      ++paletteCounter;
      line.decimals = 0;
      groupKind = 4;
    } else {
      groupKind = 1;
    }
  }
}

// Second-axis lines are kept out of low and high: each widens its own axis instead, scaled by the
// multiplier, so a high of 3.5 with 100 gives 350. The result is true even for an empty range,
// which callers recognise by low above high.
bool CIndicatorGroup::GetGroupRange(double& low, double& high, std::int64_t multiplier) {
  low = kGroupEmptyLow;
  high = kGroupEmptyHigh;
  const double m = static_cast<double>(multiplier);
  for (auto& line : series) {
    double lo = 0, hi = 0;
    if (!line->GetValueRange(lo, hi)) continue;
    if (line->onSecondAxis) {
      ValueAxis& own = line->valueAxis;
      own.multiplier = multiplier;
      own.high = std::max(own.high, m * hi);
      own.low = std::min(own.low, m * lo);
      own.base = (own.low + own.high) / 2;
    } else {
      low = std::min(low, lo);
      high = std::max(high, hi);
    }
  }
  return true;
}

// False means no first-axis line has a value in view. This is more than a query, since
// GetGroupRange also changes the axes of second-axis lines.
bool CIndicatorGroup::ValueRange(std::int64_t multiplier, double& low, double& high) {
  GetGroupRange(low, high, multiplier);
  return low <= high;
}

// The range comes back unscaled, as the multiplier has no effect here.
bool CIndicatorGroup::SecondRange(std::int64_t multiplier, double& low, double& high) {
  (void)multiplier;
  GetSecondAxisRange(low, high);
  return low <= high;
}

void CIndicatorGroup::AddSeries(const korvane::QuantPlotRecord& plot) {
  // The length is capped one byte short of the field, so a name without a terminator is not read
  // past its end.
  const std::string utf8(plot.Name, strnlen(plot.Name, sizeof plot.Name - 1));
  const std::wstring lineName = korvane::common::Utf8ToWideString(utf8).substr(0, 50);
  // A line is fetched by its name: a record announced again (the strategy's
  // plot event repeats) names a line the group already draws.
  for (const auto& line : series)
    if (line->name == lineName) return;
  auto line = NewLine();
  line->name = lineName;
  line->drawType = plot.DrawType;
  line->onSecondAxis = plot.Axis == '0';
  std::int32_t width = 0, colour = 0;
  std::memcpy(&width, &plot.Width, 4);
  std::memcpy(&colour, &plot.Colour, 4);
  line->lineWidth = width == 0 ? 1 : width;
  line->useSkinColour = false;
  line->colour = colour;
  const int precision = axis ? (axis->IsSpread() ? axis->spreadPrecision : axis->precision) : 2;
  line->decimals = std::max(precision, plot.MainPane == '0' ? 2 : 4);
  quantGroup = true;
  // Moving the unique_ptr does not move the line itself, so this pointer stays good for the area
  // even when the vector grows.
  CIndicatorSeries* raw = line.get();
  series.push_back(std::move(line));
  if (raw->drawType == 4 && area) area->SetColourSeries(raw);
}

// Fills the lines AddSeries made, asking for each by its name. Without QuantLink, or with a max of
// 0 or less, their points stay as they were.
void CIndicatorGroup::LoadQuantSeries(std::uint32_t strategyId, bool flag, int skip, int max) {
  korvane::IQuantApi* quant = QuantLink();
  if (!quant || max <= 0) return;
  std::vector<korvane::SeriesItem> points(static_cast<std::size_t>(max));
  for (auto& line : series) {
    std::string key = korvane::common::WideToUtf8String(line->name);
    if (key.size() > 100) key.resize(100);
    // The returned count is capped at the buffer's size before use, and a negative skip becomes 0
    // instead of a huge unsigned number.
    const std::uint32_t n = std::min<std::uint32_t>(
        quant->GetPlotPoints(strategyId, flag ? 1 : 0, key.c_str(), static_cast<std::uint32_t>(std::max(skip, 0)),
                             points.data(), max),
        static_cast<std::uint32_t>(max));
    line->SetData(points.data(), static_cast<int>(n), true);
    line->UpdateFirstIndex();
  }
}

// The line bears the group's name and gets no points here; SetFirstSeriesData supplies them and
// does nothing while the group has no line.
void CIndicatorGroup::AddGreekLine() {
  auto line = NewLine();
  line->drawType = 1;
  line->lineWidth = 1;
  line->useSkinColour = true;
  line->name = name;
  line->decimals = name == L"TheoryPrice" ? 2 : 4;
  series.push_back(std::move(line));
}

void CIndicatorGroup::SetFirstSeriesData(const korvane::SeriesItem* points, int count) {
  if (series.empty()) return;
  series.front()->SetData(points, count, false);
  series.front()->UpdateFirstIndex();
}

// Second-axis lines take the second axis but the first one's multiplier, so both kinds carry the
// same factor.
void CIndicatorGroup::SetValueAxes(const ValueAxis& first, const ValueAxis& second) {
  valueAxis.CopyFrom(first, true);
  for (auto& line : series) {
    if (line->onSecondAxis) {
      line->valueAxis.CopyFrom(second, true);
      line->valueAxis.multiplier = first.multiplier;
    } else {
      line->valueAxis.CopyFrom(first, true);
    }
  }
}

// Looks at visible bars only and returns true even when nothing was found; SecondRange tests for
// that.
bool CIndicatorGroup::GetSecondAxisRange(double& low, double& high) {
  low = kGroupEmptyLow;
  high = kGroupEmptyHigh;
  for (auto& line : series) {
    double lo = 0, hi = 0;
    if (!line->onSecondAxis || !line->GetValueRange(lo, hi)) continue;
    low = std::min(low, lo);
    high = std::max(high, hi);
  }
  return true;
}

bool CIndicatorGroup::HasSecondAxisSeries() const {
  return std::any_of(series.begin(), series.end(), [](const auto& line) { return line->onSecondAxis; });
}

int CIndicatorGroup::MaxDecimals() const {
  int most = 2;
  for (const auto& line : series) most = std::max(most, line->decimals);
  return most;
}

std::wstring CIndicatorGroup::FormatTitle() const {
  std::wstring title = name;
  if (paramCount >= 1) {
    title += L"(";
    // Parameters are printed with the lines' largest decimals and then trimmed: at 4 decimals, 2.5
    // is first written as 2.5000.
    const int decimals = std::clamp(MaxDecimals(), 0, 10);
    for (int i = 0; i < std::min(paramCount, 6); ++i) {
      wchar_t value[101] = {};
      std::swprintf(value, 101, L"%.*f", decimals, static_cast<double>(params[i]));
      TrimTrailingZerosW(value);
      if (i > 0) title += L",";
      title += value;
    }
    title += L")";
  }
  return title.substr(0, 127);
}

float CIndicatorGroup::DrawTitle(D2dPainter& painter, const D2D_RECT_F& strip, float x) {
  const std::wstring title = FormatTitle();
  const float width = ChartMeasure(title, ChartFont::kSmall).width;
  ChartText(painter, title, ChartFont::kSmall, D2D_RECT_F{x, strip.top, x + width, strip.bottom}, 4,
            ChartRole::kAxisText);
  // Text starts on a whole pixel: from x 10, a title 30.4 wide puts the first header at 45.
  x = static_cast<float>(static_cast<int>(x + width + 5));
  const int last = axis ? axis->lastBar : 0;
  for (auto& line : series) {
    // A line whose first value lies beyond the last visible bar has nothing in view, so a header
    // left from before is not shown.
    if (line->headerText.empty() || line->firstIndex > last) continue;
    if (line->drawType == 2) {
      wchar_t text[128] = {};
      std::wcsncpy(text, line->headerText.c_str(), 127);
      TrimTrailingZerosW(text);
      line->headerText = text;
    }
    // UpdateHeader set headerColour together with the text; a line with a colour of its own
    // ignores it.
    const std::uint32_t colour = line->useSkinColour ? line->headerColour : LineRgb(line->colour);
    ChartText(painter, line->headerText, ChartFont::kSmall, D2D_RECT_F{x, strip.top, strip.right, strip.bottom}, 4,
              ChartRole::kAxisText, colour);
    x = static_cast<float>(static_cast<int>(x + ChartMeasure(line->headerText, ChartFont::kSmall).width + 20));
  }
  return x;
}

}  // namespace quoteboard
