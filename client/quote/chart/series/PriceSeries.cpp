#include "PriceSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "BarAxis.h"
#include "BoardContext.h"
#include "ChartGlobals.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "QuoteSettings.h"
#include "korvane/QuoteHubApi.h"

namespace quoteboard {
namespace {

using korvane::CltHisQuoteData;

D2D_POINT_2F P(double x, double y) { return D2D_POINT_2F{static_cast<float>(x), static_cast<float>(y)}; }

void Crisp(D2dPainter& p, double x1, double y1, double x2, double y2, std::uint32_t c) {
  p.DrawLine(P(x1, y1), P(x2, y2), c, 1, false);
}
void Smooth(D2dPainter& p, double x1, double y1, double x2, double y2, std::uint32_t c, float width = 1) {
  p.DrawLine(P(x1, y1), P(x2, y2), c, width, true);
}

}  // namespace

SnapshotSlot SnapshotSlotAt(const korvane::TChartSnapshot& snapshot, std::size_t offset) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&snapshot) + offset;
  double v;
  std::memcpy(&v, b + 1, 8);
  return {b[0] != 0, v};
}

korvane::TChartSnapshot ReferencedSnapshot(const korvane::TChartSnapshot& snapshot) {
  korvane::TChartSnapshot copy = snapshot;
  auto* raw = reinterpret_cast<std::uint8_t*>(&copy);
  const int refer = QuoteSettings().Base.cQuoteReferType;
  if (refer == 1) std::memcpy(raw + 9, raw + 18, 9);   // the previous close
  if (refer == 2) std::memcpy(raw + 9, raw + 178, 9);  // the open
  return copy;
}

std::unique_ptr<CCandleSeries> MakePriceSeries(char kind) {
  switch (kind) {
    case 'D':
      return std::make_unique<CTLineSeries>();
    case 'T':
      return std::make_unique<CTickSeries>();
    case 'F':
      return std::make_unique<CForexSeries>();
    default:
      return std::make_unique<CCandleSeries>('K');
  }
}

// ---- Common pieces -------------------------------------------------------------

int CCandleSeries::X(int i) const { return axis->BarsToPixels(i - axis->firstBar) + static_cast<int>(axis->band[0]); }

int CCandleSeries::BarW() const { return static_cast<int>(axis->BarWidth()); }

bool CCandleSeries::IsFlat(const CltHisQuoteData& bar, bool spreadExempt) const {
  if (spreadExempt && axis && axis->IsSpread()) return false;
  const double tick = axis ? axis->tick : 1.0;
  return std::fabs(bar.Open - bar.Close) < tick / 2;
}

std::uint32_t CCandleSeries::CandleColour(const CltHisQuoteData& bar) const {
  if (IsFlat(bar, true)) return ChartColour(ChartRole::kCandleFlat);
  return bar.Close > bar.Open ? ChartColour(ChartRole::kCandleUp) : ChartColour(ChartRole::kCandleDown);
}

std::wstring CCandleSeries::PriceText(double price) const { return axis ? axis->PriceText(price) : FormatPriceText(price, 2, 1); }

// ---- Candles -------------------------------------------------------------------

void CCandleSeries::Draw(D2dPainter& painter) {
  cornerFree = true;  // until this paint's low labels say otherwise
  if (bars_.GetCount() == 0 || !axis) return;
  if (Charts().displayGaps) {
    FindGaps();
    DrawGaps(painter);
  }
  if (isOverlay) {
    DrawOverlay(painter);
    return;
  }
  if (style == 3) {
    DrawLineBreak(painter);
    return;
  }
  const korvane::TBaseQuoteCfg settings = QuoteSettings().Base;
  if (settings.bShowBandHighLow) FindExtremes();
  const int first = axis->firstBar, last = axis->lastBar;
  const int w = BarW();
  const BarWidthRow& row = BarWidthAt(axis->zoomLevel);
  const bool fillUp = FillRisingBodies(), fillDown = FillFallingBodies();
  const std::uint32_t back = ChartColour(ChartRole::kChartBack);
  bool dayMarked = false;
  bool havePrev = false;
  D2D_POINT_2F prev{};
  for (int i = first; i <= last; ++i) {
    const CltHisQuoteData& b = bars_.GetAt(static_cast<unsigned>(i));
    const int x = X(i);
    const int xc = x + w / 2;
    std::uint32_t colour = CandleColour(b);
    if (style != 2 && host) {
      std::uint32_t painted = 0;
      if (host->SeriesBarColour(i, &painted)) colour = painted;
    }
    if (style == 2) {
      const D2D_POINT_2F pt = P(xc, Y(b.Close));
      if (havePrev) Smooth(painter, prev.x, prev.y, pt.x, pt.y, ChartColour(ChartRole::kPriceLine));
      prev = pt;
      havePrev = true;
    } else if (style == 1) {
      int half = w / 2;
      if (half > 2) half = static_cast<int>(0.9 * half);
      if (half < 1) half = 1;
      const int yh = Y(b.High);
      int yl = Y(b.Low);
      if (yh == yl) ++yl;
      Crisp(painter, xc, yh, xc, yl, colour);
      Crisp(painter, xc - half, Y(b.Open), xc, Y(b.Open), colour);
      Crisp(painter, xc, Y(b.Close), xc + half, Y(b.Close), colour);
    } else {
      painter.DrawLine(P(xc, Y(b.High)), P(xc, Y(b.Low)), colour, 1, false, 0, 1, true);
      if (row.body) {
        const double left = x + row.inset, right = x + w - row.inset - row.rightGap;
        const int ya = Y(b.Open), yb = Y(b.Close);
        const double top = std::min(ya, yb), bottom = std::max(ya, yb);
        if (IsFlat(b, true) || top == bottom) {
          Crisp(painter, left, top, right, top, colour);
        } else {
          const bool rising = b.Close > b.Open;
          if ((rising && !fillUp) || (!rising && !fillDown)) {
            painter.FillRect(D2D_RECT_F{float(left), float(top), float(right), float(bottom)}, back);
            painter.DrawRect(D2D_RECT_F{float(left) + 0.5f, float(top) + 0.5f, float(right) - 0.5f, float(bottom) - 0.5f},
                             colour);
          } else {
            painter.FillRect(D2D_RECT_F{float(left), float(top), float(right), float(bottom)}, colour, 1, true);
          }
        }
      }
    }
    if (style != 2 && !dayMarked) dayMarked = MarkDayOpen(painter, b, x - static_cast<int>(axis->band[0]));
  }
  if (settings.bShowBandHighLow) DrawExtremeLabels(painter);
}

void CCandleSeries::DrawOverlay(D2dPainter& painter) {
  if (!host || !host->SeriesHasMain()) return;
  const int first = axis->firstBar, last = axis->lastBar;
  const int w = BarW();
  const BarWidthRow& row = BarWidthAt(axis->zoomLevel);
  const std::uint32_t colour = ChartColour(ChartRole::kOverlayText);
  const std::uint32_t back = ChartColour(ChartRole::kChartBack);
  const bool fillUp = FillRisingBodies(), fillDown = FillFallingBodies();
  for (const CltHisQuoteData& b : bars_.items()) {
    const int k = static_cast<int>(b.Index);
    if (k < first) continue;
    if (k > last) break;
    const int x = X(k), xc = x + w / 2;
    Smooth(painter, xc, Y(b.High), xc, Y(b.Low), colour);
    if (!row.body) continue;
    const double left = x + row.inset, right = x + (w - 1) - row.rightGap;
    const int ya = Y(b.Open), yb = Y(b.Close);
    const double top = std::min(ya, yb), bottom = std::max(ya, yb);
    if (IsFlat(b, false) || top == bottom) {
      Smooth(painter, left, top, right, top, colour);
      continue;
    }
    const bool rising = b.Close > b.Open;
    const D2D_RECT_F r{float(left), float(top), float(right), float(bottom)};
    if ((rising && !fillUp) || (!rising && !fillDown)) {
      painter.FillRect(r, back);
      painter.DrawRect(D2D_RECT_F{r.left + 0.5f, r.top + 0.5f, r.right - 0.5f, r.bottom - 0.5f}, colour);
    } else {
      painter.FillRect(r, colour, 1, true);
    }
  }
}

void CCandleSeries::DrawLineBreak(D2dPainter& painter) {
  const int first = axis->firstBar, last = axis->lastBar;
  const int w = BarW();
  const CltHisQuoteData& f = bars_.GetAt(static_cast<unsigned>(first));
  const CltHisQuoteData& p = bars_.GetAt(static_cast<unsigned>(first > 0 ? first - 1 : first));
  bool rising = f.Open < f.Close;
  double A = rising ? p.Close : p.Open;
  double B = rising ? p.Open : p.Close;
  const std::uint32_t up = ChartColour(ChartRole::kCandleUp), down = ChartColour(ChartRole::kCandleDown);
  const std::uint32_t back = ChartColour(ChartRole::kChartBack);
  bool dayMarked = false;
  const auto box = [&](int i) {
    const int xc = X(i) + w / 2;
    const double left = xc - 0.4 * w, right = xc + 0.4 * w + 1;
    const int ya = Y(A), yb = Y(B);
    const double top = std::min(ya, yb), bottom = std::max(ya, yb);
    const std::uint32_t colour = rising ? up : down;
    if (top == bottom) {
      Crisp(painter, left, top, right, top, colour);
    } else if (rising) {
      const D2D_RECT_F r{float(left), float(top), float(right), float(bottom)};
      painter.FillRect(r, back);
      painter.DrawRect(D2D_RECT_F{r.left + 0.5f, r.top + 0.5f, r.right - 0.5f, r.bottom - 0.5f}, up);
    } else {
      painter.FillRect(D2D_RECT_F{float(left), float(top), float(right), float(bottom)}, down, 1, true);
    }
  };
  for (int i = first; i <= last; ++i) {
    const CltHisQuoteData& b = bars_.GetAt(static_cast<unsigned>(i));
    const double close = b.Close;
    if (rising) {
      if (close > A) {
        B = A;
        A = close;
      } else if (close < B) {
        box(i);  // the reversal shows the old box and the new one at this bar
        rising = false;
        A = B;
        B = close;
      } else {
        B = close;
      }
    } else {
      if (close < B) {
        A = B;
        B = close;
      } else if (close > A) {
        box(i);
        rising = true;
        B = A;
        A = close;
      } else {
        A = close;
      }
    }
    box(i);
    if (!dayMarked) dayMarked = MarkDayOpen(painter, b, X(i) - static_cast<int>(axis->band[0]));
  }
}

bool CCandleSeries::MarkDayOpen(D2dPainter& painter, const CltHisQuoteData& bar, int offset) {
  if (!QuoteSettings().Base.bShowDateSplitLine || !host) return false;
  std::int32_t tradingDate = 0;
  std::memcpy(&tradingDate, reinterpret_cast<const std::uint8_t*>(&host->SeriesSnapshot()) + 86, 4);
  if (static_cast<std::int32_t>(bar.TradeDate) != tradingDate) return false;
  if (offset != 0) {
    const double x = offset + axis->band[0];
    const double bottom = valueAxis.band[3];
    Crisp(painter, x, bottom + 5, x, bottom + 18, ChartIndicatorColour(15));
  }
  return true;
}

// ---- Ranges --------------------------------------------------------------------

bool CCandleSeries::OverlayRange(double& low, double& high) {
  const int first = axis->firstBar, last = axis->lastBar;
  bool counted = false;
  double lo = 100000000.0, hi = -100000000.0;
  for (const CltHisQuoteData& b : bars_.items()) {
    const int k = static_cast<int>(b.Index);
    if (k < first) continue;
    if (k > last) break;
    if (!counted || b.Low < lo) {
      lo = b.Low;
      axis->lowBar = k - first;
    }
    if (!counted || b.High > hi) {
      hi = b.High;
      axis->highBar = k - first;
    }
    counted = true;
  }
  if (!counted) return false;
  low = lo;
  high = hi;
  return true;
}

bool CCandleSeries::GetValueRange(double& low, double& high) {
  if (bars_.GetCount() == 0 || !axis) return false;
  if (isOverlay) return OverlayRange(low, high);
  const int n = bars_.GetCount();
  bool counted = false;
  double lo = 100000000.0, hi = -100000000.0;
  for (int i = std::max(0, axis->firstBar); i <= axis->lastBar && i < n; ++i) {
    const CltHisQuoteData& b = bars_.GetAt(static_cast<unsigned>(i));
    double barLow, barHigh;
    if (style == 2) {
      barLow = barHigh = b.Close;
    } else if (style == 3) {
      barLow = std::min(b.Open, b.Close);
      barHigh = std::max(b.Open, b.Close);
      if (counted) {
        // Later boxes widen the range only when the close leaves it.
        barLow = b.Close < lo ? barLow : lo;
        barHigh = b.Close > hi ? barHigh : hi;
      }
    } else {
      barLow = b.Low;
      barHigh = b.High;
    }
    if (!counted || barLow < lo) {
      lo = barLow;
      axis->lowBar = i;
    }
    if (!counted || barHigh > hi) {
      hi = barHigh;
      axis->highBar = i;
    }
    counted = true;
  }
  if (!counted) return false;
  low = lo;
  high = hi;
  return true;
}

// ---- Extreme labels ------------------------------------------------------------

int CCandleSeries::FindExtreme(bool high, int from, int n) const {
  if (!axis || from < axis->firstBar) return -1;
  const int end = std::min(from + n - 1, axis->lastBar);
  const auto value = [&](int i) {
    const CltHisQuoteData& b = bars_.GetAt(static_cast<unsigned>(i));
    return style == 2 ? b.Close : (high ? b.High : b.Low);
  };
  int best = from;
  double v = value(from);
  for (int i = from; i <= end; ++i) {
    const double cur = value(i);
    if (v == 0) {
      v = cur;
      best = i;
    } else if (high ? cur > v : cur < v) {
      v = cur;
      best = i;
    }
  }
  return best;
}

int ExtremeWindow(int first, int last, int ratio) {
  const int w = (last - first) * ratio / 100;
  return w < 4 ? 4 : w;
}

void CCandleSeries::FindExtremes() {
  highMarks.clear();
  lowMarks.clear();
  if (!axis) return;
  const int first = axis->firstBar, last = axis->lastBar;
  const int W = ExtremeWindow(first, last, QuoteSettings().Base.nBandRangeRatio);
  for (const bool high : {true, false}) {
    std::vector<int>& marks = high ? highMarks : lowMarks;
    int c = FindExtreme(high, first, W);
    while (c != -1 && c <= last) {
      const int c2 = FindExtreme(high, c, W + 1);
      if (c2 != c) {
        c = c2;
        continue;
      }
      if (c - W < first || FindExtreme(high, c - W, W + 1) == c) marks.push_back(c);
      c = c + W + 1;
    }
  }
}

void CCandleSeries::DrawExtremeLabels(D2dPainter& painter) {
  const int first = axis->firstBar, last = axis->lastBar;
  const int w = BarW();
  const float plotLeft = axis->band[0], plotRight = axis->band[2];
  const bool inverted = valueAxis.inverted;
  cornerFree = true;
  wchar_t corner[64];
  std::swprintf(corner, 64, L"%d%ls", 100, Text(265));
  const float cornerWidth = ChartMeasure(corner, ChartFont::kNote).width;
  for (const bool high : {true, false}) {
    for (int index : high ? highMarks : lowMarks) {
      if (index < first || index > last) continue;
      const CltHisQuoteData& b = bars_.GetAt(static_cast<unsigned>(index));
      const double price = high ? b.High : b.Low;
      const std::wstring text = PriceText(price);
      const float y = static_cast<float>(Y(style == 2 ? b.Close : price));
      const float width = ChartMeasure(text, ChartFont::kSmall).width;
      const float xc = static_cast<float>(X(index) + w / 2);
      D2D_RECT_F r{xc - width / 2, 0, xc + width / 2, 0};
      if (r.left < plotLeft) {
        r.right += plotLeft - r.left;
        r.left = plotLeft;
      }
      if (r.right > plotRight) r.right = plotRight;
      // Highs sit above their point, lows below (the other way when inverted).
      const bool above = high != inverted;
      r.top = above ? y - 18 : y;
      r.bottom = above ? y : y + 18;
      ChartText(painter, text, ChartFont::kSmall, r, 1 | 4, high ? ChartRole::kCandleUp : ChartRole::kCandleDown);
      if (!high && r.left < plotLeft + 5 + cornerWidth && r.bottom > valueAxis.band[3]) cornerFree = false;
    }
  }
  labelsLaidOut = true;
}

// ---- Gaps ------------------------------------------------------------------------

void CCandleSeries::FindGaps() {
  gaps.clear();
  if (!axis || bars_.GetCount() == 0) return;
  const int first = axis->firstBar, last = axis->lastBar;
  const CltHisQuoteData& newest = bars_.GetAt(static_cast<unsigned>(last));
  double lo = newest.Low, hi = newest.High;
  for (int i = last - 1; i >= first; --i) {
    const CltHisQuoteData& b = bars_.GetAt(static_cast<unsigned>(i));
    if (lo > b.High)
      gaps.push_back({i, b.High, lo});
    else if (hi < b.Low)
      gaps.push_back({i, b.Low, hi});
    lo = std::min(lo, b.Low);
    hi = std::max(hi, b.High);
  }
}

void CCandleSeries::DrawGaps(D2dPainter& painter) {
  const int first = axis->firstBar, last = axis->lastBar;
  const int w = BarW();
  for (const GapMark& gap : gaps) {
    if (gap.index < first || gap.index >= last) continue;
    const float left = static_cast<float>(X(gap.index) + w / 2), right = static_cast<float>(X(last) + w);
    const float yFrom = static_cast<float>(Y(gap.from)), yTo = static_cast<float>(Y(gap.to));
    painter.FillRect(D2D_RECT_F{left, std::min(yFrom, yTo), right, std::max(yFrom, yTo)},
                     ChartColour(ChartRole::kHistoryShade), 0.1f);
    const std::wstring text = PriceText(gap.to) + L"-" + PriceText(gap.from);
    const D2D_SIZE_F size = ChartMeasure(text, ChartFont::kSmall);
    const float boxLeft = left + static_cast<float>(w / 2);
    const float top = gap.from < gap.to ? yFrom : yFrom - size.height;
    ChartText(painter, text, ChartFont::kSmall, D2D_RECT_F{boxLeft, top, boxLeft + size.width, top + size.height}, 4,
              ChartRole::kAxisText);
  }
}

// ---- Cursor bar --------------------------------------------------------------------

void CCandleSeries::DrawCursorBar(D2dPainter& painter, int cx, int cy, const D2D_RECT_F& rect) {
  if (bars_.GetCount() == 0 || !axis) return;
  const int first = axis->firstBar, last = axis->lastBar;
  const int w = BarW();
  const bool hollow = QuoteSettings().Base.bCrossCursorHollow != 0;
  const std::uint32_t cross = ChartColour(ChartRole::kCrossLine);
  const float plotLeft = axis->band[0], plotRight = axis->band[2];
  for (int i = first; i <= last; ++i) {
    const CltHisQuoteData& b = bars_.GetAt(static_cast<unsigned>(i));
    const int x = X(i), xc = x + w / 2;
    if (hollow && style == 0) {
      if (cx < x || cx > x + w) continue;
      int yTop = Y(b.High), yBot = Y(b.Low);
      if (yTop > yBot) std::swap(yTop, yBot);
      if (cy >= yTop && cy <= yBot) {
        Crisp(painter, plotLeft, cy, x, cy, cross);
        Crisp(painter, x + w, cy, plotRight, cy, cross);
      } else {
        Crisp(painter, plotLeft, cy, plotRight, cy, cross);
      }
      Crisp(painter, cx, rect.top, cx, yTop, cross);
      Crisp(painter, cx, yBot, cx, rect.bottom, cross);
      continue;
    }
    if (xc != cx) continue;
    const std::uint32_t colour = CandleColour(b);
    if (style == 1) {
      const int yh = Y(b.High);
      int yl = Y(b.Low);
      if (yh == yl) ++yl;
      Crisp(painter, xc, yh, xc, yl, colour);
    } else if (style == 0) {
      const int ya = Y(b.Open), yb = Y(b.Close);
      const int top = std::min(ya, yb), bottom = std::max(ya, yb);
      const int yh = Y(b.High), yl = Y(b.Low);
      Crisp(painter, xc, std::min(yh, top), xc, top, colour);
      Crisp(painter, xc, bottom, xc, std::max(yl, bottom), colour);
    }
  }
}

// ---- Time-sharing --------------------------------------------------------------------

void CTLineSeries::Draw(D2dPainter& painter) {
  if (!axis || bars().GetCount() == 0 || valueAxis.low == valueAxis.high) return;
  const korvane::TBaseQuoteCfg settings = QuoteSettings().Base;
  if (!isOverlay && settings.bShowEnergyColumn) DrawMomentumBars(painter);
  std::vector<CltHisQuoteData>& items = bars().MutableItems();
  const int n = static_cast<int>(items.size());
  const int first = std::max(0, axis->firstBar), last = std::min(axis->lastBar, n - 1);
  const float width = settings.bBoldLastPrice ? 2.0f : (n < 500 ? 1.0f : 0.5f);
  const double plotLeft = axis->band[0];
  const int half = static_cast<int>(axis->BarWidth() * 0.5);
  const auto y = [&](double v) { return valueAxis.ValueToY(v, true, true); };
  const std::uint32_t lineColour = isOverlay ? ChartIndicatorColour(3) : ChartColour(ChartRole::kPriceLine);
  bool havePrev = false;
  D2D_POINT_2F prev{};
  std::uint32_t prevDate = 0;
  for (int i = first; i <= last; ++i) {
    const CltHisQuoteData& b = items[static_cast<std::size_t>(i)];
    if (b.TradeDate == 0) continue;
    const double x0 = axis->BarsToPixels(i) + plotLeft;
    const D2D_POINT_2F pt = P(x0 + half, y(b.Close));
    if (i != first && havePrev && b.TradeDate == prevDate) {
      Smooth(painter, prev.x, prev.y, pt.x, pt.y, lineColour, width);
    } else if (b.Index == 0 && i == first && axis->tradeDates[0] != 0 && b.Qty != 0) {
      Smooth(painter, x0, y(b.Open), pt.x, pt.y, lineColour, width);
    }
    prev = pt;
    prevDate = b.TradeDate;
    havePrev = true;
  }
  if (isOverlay) return;
  const int averageType = settings.cAverageType;
  const int cycle = settings.nAverageCycle;
  if (averageType == 1 && cycle == 0) return;
  const int w = static_cast<int>(axis->BarWidth());
  double sum = 0, total = 0;
  havePrev = false;
  prevDate = 0;
  const std::uint32_t averageColour = ChartColour(ChartRole::kAverageText);
  for (int i = first; i <= last; ++i) {
    CltHisQuoteData& b = items[static_cast<std::size_t>(i)];
    if (b.TradeDate == 0) continue;
    if (havePrev && b.TradeDate != prevDate) sum = total = 0;
    if (averageType == 0) {
      if (b.Qty != 0) {
        sum += static_cast<double>(b.Qty);
        total += static_cast<double>(b.Qty) * b.Close;
      }
    } else if (averageType == 1) {
      sum = total = 0;
      const int take = std::min(cycle, i - first + 1);
      for (int k = i; k > i - take && k >= 0; --k) {
        const CltHisQuoteData& c = items[static_cast<std::size_t>(k)];
        if (c.Qty == 0) continue;
        sum += 1;
        total += c.Close;
      }
    } else if (b.Qty != 0) {
      sum += 1;
      total += b.Close;
    }
    const double average = sum != 0 ? total / sum : b.Close;
    b.Average = average;
    const double x0 = axis->BarsToPixels(i) + plotLeft;
    const D2D_POINT_2F pt = P(x0 + w / 2, y(average));
    if (i != first && havePrev && b.TradeDate == prevDate) Smooth(painter, prev.x, prev.y, pt.x, pt.y, averageColour);
    prev = pt;
    prevDate = b.TradeDate;
    havePrev = true;
  }
}

void CTLineSeries::DrawMomentumBars(D2dPainter& painter) {
  const std::vector<CltHisQuoteData>& items = bars().items();
  const int n = static_cast<int>(items.size());
  const int first = std::max(0, axis->firstBar), last = std::min(axis->lastBar, n - 1);
  if (last < first) return;
  std::vector<double> values(static_cast<std::size_t>(last - first + 1), 0.0);
  double m = 0, reference = 0;
  int dayCount = 0;
  std::uint32_t day = 0;
  for (int i = first; i <= last; ++i) {
    const CltHisQuoteData& b = items[static_cast<std::size_t>(i)];
    double& value = values[static_cast<std::size_t>(i - first)];
    if (b.TradeDate == 0) continue;
    if (b.TradeDate != day) {
      day = b.TradeDate;
      dayCount = 0;
    }
    double current;
    if (dayCount < 5) {
      current = b.Close;
      if (dayCount == 0)
        reference = b.Open;
      else if (i == 4)
        reference = items[static_cast<std::size_t>(first)].Close;
    } else {
      current = b.Close;
      reference = i - 4 >= 0 ? items[static_cast<std::size_t>(i - 4)].Close : 0;
    }
    ++dayCount;
    if (reference == 0 || axis->tradeDates[0] == 0 || b.Qty == 0) continue;
    value = (reference - current) / reference;
    m = std::max(m, std::fabs(value));
  }
  const double top = valueAxis.band[1], bottom = valueAxis.band[3];
  if (bottom <= top) return;
  const double mid = top + (bottom - top) / 2;
  const double quarter = (bottom - top) * 0.25;
  const int w = static_cast<int>(axis->BarWidth());
  for (int j = 0; j <= last - first; ++j) {
    double y = m == 0 ? mid : mid + static_cast<int>((bottom - top) * 0.25 * values[static_cast<std::size_t>(j)] / m);
    y = std::clamp(y, top + quarter, bottom - quarter);
    if (y == mid) continue;
    const double c = axis->BarsToPixels(first + j) + axis->band[0] + w / 2;
    Crisp(painter, c, mid, c, y, y < mid ? ChartColour(ChartRole::kUp) : ChartColour(ChartRole::kDown));
  }
}

bool CTLineSeries::GetValueRange(double& low, double& high) {
  if (!axis || bars().GetCount() == 0) return false;
  const std::vector<CltHisQuoteData>& items = bars().items();
  const int n = static_cast<int>(items.size());
  const int first = std::max(0, axis->firstBar), last = std::min(axis->lastBar, n - 1);
  bool seeded = false;
  double lo = 0, hi = 0;
  for (int i = first; i <= last; ++i) {
    const CltHisQuoteData& b = items[static_cast<std::size_t>(i)];
    if (b.Index == 0 && i == first) {
      lo = hi = b.Open != 0 ? b.Open : b.Close;
      seeded = true;
    }
    if (b.Qty == 0 && b.Close == 0) continue;
    if (!seeded) {
      lo = b.Low;
      hi = b.High;
      seeded = true;
    }
    lo = std::min(lo, b.Low);
    hi = std::max(hi, b.High);
  }
  if (!host) return false;
  const korvane::TChartSnapshot snapshot = ReferencedSnapshot(host->SeriesSnapshot());
  const int type = Charts().tLineType;
  if (!isOverlay && type == 2) {
    const SnapshotSlot up = SnapshotSlotAt(snapshot, 36), down = SnapshotSlotAt(snapshot, 45);
    if (up.present && down.present) {
      hi = up.value;
      lo = down.value;
    }
  }
  low = lo;
  high = hi;
  if (isOverlay) return true;
  const SnapshotSlot baseSlot = SnapshotSlotAt(snapshot, 9);
  const double m = static_cast<double>(valueAxis.multiplier != 0 ? valueAxis.multiplier : 1);
  if (!baseSlot.present) {
    valueAxis.base = (lo + hi) / 2 * m;
    return true;
  }
  double base = valueAxis.base / m;
  if (type == 1 || type == 2)
    base = host->SeriesPastDay() ? items[static_cast<std::size_t>(first)].Close : baseSlot.value;
  else if (type == 3)
    base = (lo + hi) / 2;
  double half = std::max(std::fabs(hi - base), std::fabs(lo - base));
  if (hi == 0 && lo == 0 && type == 1) half = static_cast<int>(axis->tick * 10);
  low = base - half;
  high = base + half;
  valueAxis.base = base * m;
  return true;
}

// ---- Tick and forex lines --------------------------------------------------------------

void CTickSeries::Draw(D2dPainter& painter) {
  if (!axis || bars().GetCount() == 0) return;
  const int w = BarW();
  bool havePrev = false;
  D2D_POINT_2F prev{};
  const std::uint32_t colour = ChartColour(ChartRole::kPriceLine);
  for (int i = axis->firstBar; i <= axis->lastBar; ++i) {
    const CltHisQuoteData& b = bars().GetAt(static_cast<unsigned>(i));
    const D2D_POINT_2F pt = P(X(i) + w / 2, Y(b.Close));
    if (havePrev) Smooth(painter, prev.x, prev.y, pt.x, pt.y, colour);
    prev = pt;
    havePrev = true;
  }
}

bool CTickSeries::GetValueRange(double& low, double& high) {
  if (!axis || bars().GetCount() == 0 || axis->firstBar > axis->lastBar) return true;
  double lo = 0, hi = 0;
  for (int i = axis->firstBar; i <= axis->lastBar; ++i) {
    const double v = bars().GetAt(static_cast<unsigned>(i)).Close;
    if (i == axis->firstBar || v < lo) lo = v;
    if (i == axis->firstBar || v > hi) hi = v;
  }
  low = lo;
  high = hi;
  return true;
}

void CForexSeries::Draw(D2dPainter& painter) {
  if (!axis || bars().GetCount() == 0) return;
  const int w = BarW();
  for (const bool bid : {true, false}) {
    const std::uint32_t colour = ChartIndicatorColour(bid ? 16 : 17);
    bool havePrev = false;
    D2D_POINT_2F prev{};
    for (int i = axis->firstBar; i <= axis->lastBar; ++i) {
      const CltHisQuoteData& b = bars().GetAt(static_cast<unsigned>(i));
      // A forex record holds the bid where a bar holds its open, the ask at its high.
      const D2D_POINT_2F pt = P(X(i) + w / 2, Y(bid ? b.Open : b.High));
      if (havePrev) Smooth(painter, prev.x, prev.y, pt.x, pt.y, colour);
      prev = pt;
      havePrev = true;
    }
  }
}

bool CForexSeries::GetValueRange(double& low, double& high) {
  if (!axis || bars().GetCount() == 0 || axis->firstBar > axis->lastBar) return true;
  double lo = 0, hi = 0;
  for (int i = axis->firstBar; i <= axis->lastBar; ++i) {
    const CltHisQuoteData& b = bars().GetAt(static_cast<unsigned>(i));
    if (i == axis->firstBar || b.Open < lo) lo = b.Open;
    if (i == axis->firstBar || b.High > hi) hi = b.High;
  }
  low = lo;
  high = hi;
  return true;
}

}  // namespace quoteboard
