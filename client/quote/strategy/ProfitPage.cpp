// Page 2 of the strategy panel: the probability band of the underlying's
// price at expiry, cut at the break-evens, and the profit graph at and
// before expiry with its legends and cursor.
#include <algorithm>
#include <cmath>
#include <vector>

#include "BoardContext.h"
#include "PanelDrawing.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteboard {

using namespace strategy;

namespace {

// The density of log(P / S) for a price P; 0 at and below a price of 0 (the
// limit of the density there), so no logarithm of a non-positive number
// reaches a position.
double LogDensity(double price, double reference, double mean, double volatility) {
  // The negated comparisons also catch NaN, which fails each test and so gives 0 instead of
  // spreading into the drawing.
  if (!(price > 0) || !(reference > 0)) return 0;
  // The density is taken over the logarithm, not over the price itself, so its peak lies at
  // reference x exp(mean). With mean 0 that is the reference price.
  return NormalPdf(std::log(price / reference), mean, volatility);
}


}  // namespace

// Returns breakEvenCount_ + 1 entries, one more than there are break-evens, and callers index them
// by piece number. The same rule serves the probability band's range and the graph's range.
// std::clamp requires that low not exceed high.
std::vector<bool> QOptionStrategyCtrl::PieceSigns(double low, double high) const {
  // Piece k lies between break-even k - 1 (or the range's low end) and
  // break-even k (or its high end), held to the range; it is a profit piece
  // when the expiry profit in its middle is at least 0. (Alternating from
  // the sign at the low end paints a profit as a loss once a break-even
  // lies below the range or two meet where the profit only touches 0.)
  std::vector<bool> profits;
  double from = low;
  for (int k = 0; k <= breakEvenCount_; ++k) {
    double to = k < breakEvenCount_ ? breakEvens_[k] : high;
    to = std::clamp(to, low, high);
    const double a = std::clamp(from, low, high);
    // With a range of 90 to 110 and break-evens at 95 and 105, the profits tested are those at
    // 92.5, 100 and 107.5. A break-even at 80 makes piece 0 empty: it is tested at 90 and still
    // gets an entry, so the later indexes stay aligned.
    profits.push_back(ExpiryProfit(a + (to - a) / 2) >= 0);
    // Taking the maximum keeps the start from moving back when a break-even is not above the one
    // before it.
    from = std::max(from, to);
  }
  return profits;
}

void QOptionStrategyCtrl::DrawTitleAndProbability(D2dPainter& p) {
  p.FillRect({0, 25, float(w_), 51}, Slot(3));
  if (!HasUnderlying()) return;
  TextFrom(p, Text(280), 0, 10, 25, 51, Slot(27));
  // Both edges are measured from the panel's right side, so the glyphs keep to it at any width. At
  // w_ = 400 the first spans 308 to 326 and the last 377 to 400.
  const wchar_t* glyphs[4] = {L"\xE662", L"\xE661", L"\xE660", L"\xE663"};
  const int lefts[4] = {92, 69, 46, 23}, rights[4] = {74, 51, 28, 0};
  for (int b = 0; b < 4; ++b)
    p.DrawText(glyphs[b], Fmt(26), {float(w_ - lefts[b]), 25, float(w_ - rights[b]), 51}, 1 | 4, Slot(58));
  DrawPriceAxis(p, {0, 25, w_, c_}, probabilityChart());
  DrawProbabilityArea(p);
  DrawProbabilityCursor(p);
}

// The outputs may be used only after a true result, since height and base are already written when
// the flat-distribution test fails. The scale maps the density at the range's low end to the
// chart's bottom and the distribution's peak to 15 pixels below its top. With c_ = 152 the chart
// runs from 51 to 126, so the height is 60 and the peak lies at y = 66.
bool QOptionStrategyCtrl::BandScale(double* scale, double* base, double* height) const {
  const PanelRect r = probabilityChart();
  const double d = (rangeHigh_ - rangeLow_) / 200;
  const korvane::UnderlyingField reference = Field(0);
  if (volatility_ == 0 || std::isnan(volatility_) || LegCount() == 0 || !HasUnderlying() || d == 0 ||
      !reference.Valid)
    return false;
  *height = std::trunc(double(r.bottom - r.top - 15));
  // The peak is that of the whole distribution, even when the price it belongs to lies outside the
  // range; the curve then stays lower than the full height.
  const double peak = NormalPdf(mean_, mean_, volatility_);
  *base = LogDensity(rangeLow_, reference.Value, mean_, volatility_);
  // A flat distribution over the range has no vertical scale.
  if (peak == *base || !std::isfinite(peak - *base)) return false;
  *scale = *height / (peak - *base);
  return true;
}

// Gives one cut for each break-even, in the same order, so that cut k closes piece k of
// PieceSigns.
std::vector<QOptionStrategyCtrl::BandCut> QOptionStrategyCtrl::ProbabilityCuts() const {
  std::vector<BandCut> cuts;
  double scale = 0, base = 0, height = 0;
  if (!BandScale(&scale, &base, &height)) return cuts;
  const PanelRect r = probabilityChart();
  const double s = Field(0).Value;
  for (int k = 0; k < breakEvenCount_; ++k) {
    const double b = breakEvens_[k];
    BandCut cut{double(r.left), double(r.bottom), 0};
    // A break-even at or below 0 has nothing below it: its cut stays at the
    // band's lower left corner (its logarithm is no number).
    if (b > 0) {
      // The exact position is asked for because the cut becomes a corner of the filled shapes; a
      // truncated x would not match the height computed for the same price.
      if (!PlaceX(b, rangeLow_, rangeHigh_, r.left, r.right, &cut.x, true)) cut.x = r.left;
      cut.y = r.bottom - scale * (LogDensity(b, s, mean_, volatility_) - base);
      // The log return is standardised before the normal distribution is applied. With s = 100,
      // mean 0 and volatility 0.2, a break-even at 120 gives 0.182 / 0.2 = 0.91, a probability of
      // about 0.82.
      cut.probability = NormalCdf((std::log(b / s) - mean_) / volatility_);
      if (std::isnan(cut.probability)) cut.probability = 0;
    }
    cuts.push_back(cut);
  }
  return cuts;
}

void QOptionStrategyCtrl::DrawProbabilityArea(D2dPainter& p) {
  double scale = 0, base = 0, h = 0;
  if (!BandScale(&scale, &base, &h)) return;
  const PanelRect r = probabilityChart();
  const double d = (rangeHigh_ - rangeLow_) / 200;
  const double s = Field(0).Value;
  const float bottom = float(r.bottom);
  std::vector<D2D_POINT_2F> rest;
  rest.push_back({float(r.left), bottom});
  // The loop starts at 1 because the density at the range's low end equals base, which puts point
  // 0 on the bottom edge, where the corner already stands.
  for (int i = 1; i <= 200; ++i) {
    const double x = r.left + double(r.right - r.left) / 200 * i;
    const double y = r.bottom - scale * (LogDensity(rangeLow_ + i * d, s, mean_, volatility_) - base);
    rest.push_back({float(x), float(y)});
  }
  rest.push_back({float(r.right), bottom});

  const std::vector<bool> profits = PieceSigns(rangeLow_, rangeHigh_);
  const double opacity = QuoteSkinConfig::Instance().opacity();
  p.PushClip(Rf(r));
  // Fills piece k and writes its probability halfway between the bottom and the height g. The
  // caller's g is updated through the pointer, so a piece with no curve points of its own keeps
  // the height of the one before. With the bottom at 126 and a cut at y = 86, g is 40 and an even
  // piece's text is centred at 106.
  auto piece = [&](const std::vector<D2D_POINT_2F>& points, int k, double probability, double cx, double cy,
                   bool last, double* g) {
    const bool profit = profits[k];
    p.DrawPolyline(points, Slot(profit ? 65 : 66), float(opacity), true, true, 1, 0);
    const std::wstring text = Printf(L"%.2f%%", probability * 100);
    const float tw = Measure(text, 24).width, th = LineHeight(24);
    double left = -tw / 2.0;  // centred on x = 0
    if (points.size() > 3) {
      if (last) {
        left = cx;
        *g = r.bottom - cy;
      } else if (k % 2 == 0) {
        left = cx - tw;
        *g = r.bottom - cy;
      } else {
        left = cx - tw / 2.0;
        *g = r.bottom - cy - tw;
      }
    }
    const float centreY = float(r.bottom - *g / 2);
    p.DrawText(text, Fmt(24), {float(left), centreY - th / 2, float(left) + tw, centreY + th / 2}, 1 | 4,
               Slot(profit ? 67 : 68));
  };

  double g = h, previous = 0, cx = 0, cy = 0;
  const std::vector<BandCut> cuts = ProbabilityCuts();
  for (int k = 0; k < int(cuts.size()); ++k) {
    cx = cuts[k].x;
    cy = cuts[k].y;
    const double probability = cuts[k].probability;
    std::vector<D2D_POINT_2F> left, right;
    // Each cut splits what remains of the outline: points left of it form the finished piece, and
    // those on it or to its right go on to the next cut.
    for (const D2D_POINT_2F& pt : rest) (pt.x < cx ? left : right).push_back(pt);
    const D2D_POINT_2F first = rest.front();
    // The order matters: up to the curve at the cut, down to the bottom, then back to the piece's
    // first point. The remainder receives the same two cut points at its front, so neighbouring
    // pieces share an edge.
    left.push_back({float(cx), float(cy)});
    left.push_back({float(cx), bottom});
    left.push_back(first);
    right.insert(right.begin(), {{float(cx), bottom}, {float(cx), float(cy)}});
    rest = std::move(right);
    // The cut probabilities are cumulative, so each piece shows the difference from the previous
    // one. Cuts of 0.2 and 0.7 give 20%, 50% and, for the last piece, 30%. The outer pieces
    // include the tails beyond the visible range.
    piece(left, k, probability - previous, cx, cy, false, &g);
    previous = probability;
  }
  if (breakEvenCount_ == 0) {
    // With no cut to place the text by, it is centred on the distribution's median price, s x
    // exp(mean).
    double median = 0;
    if (!PlaceX(std::exp(mean_) * s, rangeLow_, rangeHigh_, r.left, r.right, &median, true)) median = r.left;
    p.DrawPolyline(rest, Slot(profits[0] ? 65 : 66), float(opacity), true, true, 1, 0);
    const std::wstring text = Printf(L"%.2f%%", 100.0);
    const float tw = Measure(text, 24).width, th = LineHeight(24);
    const float centreY = float(r.bottom - h / 2);
    p.DrawText(text, Fmt(24), {float(median) - tw / 2, centreY - th / 2, float(median) + tw / 2, centreY + th / 2},
               1 | 4, Slot(profits[0] ? 67 : 68));
  } else {
    piece(rest, breakEvenCount_, 1 - previous, cx, cy, true, &g);
  }
  p.PopClip();
}

void QOptionStrategyCtrl::DrawProbabilityCursor(D2dPainter& p) {
  const PanelRect r = probabilityChart();
  const int mx = static_cast<int>(mouseX_), my = static_cast<int>(mouseY_);
  const korvane::UnderlyingField reference = Field(0);
  if (!IsProfitArea(mx, my) || rangeHigh_ == rangeLow_ || !HasUnderlying() || !reference.Valid) return;
  // The line comes before the volatility test, so it still shows when there are no probabilities
  // to write.
  p.DrawLine({mouseX_, float(r.top)}, {mouseX_, float(r.bottom)}, Slot(86));
  if (volatility_ == 0 || std::isnan(volatility_)) return;
  double m = 0;
  if (cursorPrice_ > 0 && reference.Value > 0)
    m = NormalCdf((std::log(cursorPrice_ / reference.Value) - mean_) / volatility_);
  if (std::isnan(m)) m = 0;
  const bool lowProfit = ExpiryProfit(graphLow_) >= 0;
  const float th = LineHeight(24);
  TextUpTo(p, Printf(L"%.2f%% ", m * 100), 24, mouseX_, float(r.top), r.top + th, Slot(lowProfit ? 67 : 68));
  TextFrom(p, Printf(L"%.2f%% ", (1 - m) * 100), 24, mouseX_ + 4, float(r.top), r.top + th,
           Slot(lowProfit ? 68 : 67));
  DrawCursorPriceBox(p, r.bottom);
}

void QOptionStrategyCtrl::DrawProfitBand(D2dPainter& p) {
  const PanelRect title{0, c_, w_, c_ + 26};
  p.FillRect(Rf(title), Slot(3));
  if (!HasUnderlying()) return;
  DrawProfitGraph(p);
  TextFrom(p, Text(281), 0, 10, float(title.top), float(title.bottom), Slot(27));
  const PanelRect plot = profitPlot();
  const float th = LineHeight(24);
  const float x = plot.left + 5.0f;
  const korvane::TCommodityEntry* underlying = UnderlyingCommodity();
  const double before = TheoreticalProfit(cursorPrice_, true);
  // Stored in the member because the horizontal cursor line further down is placed from it; it has
  // to be set before that.
  cursorProfit_ = ExpiryProfit(cursorPrice_);
  const std::wstring beforeText = std::isnan(before) ? L"0" : PriceText(before, underlying);
  const std::wstring atText = PriceText(cursorProfit_, underlying);
  for (int line = 0; line < 2; ++line) {
    const float y = plot.top + 5 + th / 2 + line * th;
    // The legend uses the same colour slots as the curves in DrawProfitGraph: 69 before expiry, 70
    // at expiry.
    p.DrawLine({x, y}, {x + 20, y}, Slot(line == 0 ? 69 : 70));
    const std::wstring text =
        Printf(L"%ls  %ls", Text(line == 0 ? 285 : 286), (line == 0 ? beforeText : atText).c_str());
    p.DrawText(text, Fmt(23), {x + 25, y - th / 2, x + 200, y + th / 2}, 4, Slot(77));
  }
  DrawPriceAxis(p, {0, c_, w_, 2 * c_}, plot);
  // The profit cursor.
  const int mx = static_cast<int>(mouseX_), my = static_cast<int>(mouseY_);
  if (!graphReady_ || !IsProfitArea(mx, my)) return;
  p.DrawLine({mouseX_, float(plot.top)}, {mouseX_, float(plot.bottom)}, Slot(86));
  double y = 0;
  // No clip is active here, so the line is drawn only when it falls strictly inside the plot. The
  // vertical line and the price box appear regardless.
  if (PlaceY(cursorProfit_, profitTop_, profitBottom_, plot.top, plot.bottom, &y) && y > plot.top &&
      y < plot.bottom)
    p.DrawLine({float(plot.left), float(y)}, {float(plot.right), float(y)}, Slot(86));
  DrawCursorPriceBox(p, plot.bottom);
}

void QOptionStrategyCtrl::DrawProfitGraph(D2dPainter& p) {
  const PanelRect plot = profitPlot();
  const int n = LegCount();
  if (n == 0 || !HasUnderlying()) return;
  // A message on the strategy replaces the whole graph.
  if (strategy_.Message[0]) {
    std::wstring message;
    for (int i = 0; i < 51 && strategy_.Message[i]; ++i) message += wchar_t(strategy_.Message[i]);
    p.DrawText(message, Fmt(25), Rf(plot), 1 | 4, Slot(77));
    return;
  }
  for (int k = 0; k < breakEvenCount_; ++k) {
    double x = 0;
    // The truncated pixel positions are kept because both the fills and the labels below use them.
    breakEvenX_[k] = PlaceX(breakEvens_[k], graphLow_, graphHigh_, plot.left, plot.right, &x) ? int(x) : plot.left;
  }
  // Without a price span or a profit span there is no scale to draw on.
  double y0 = 0;
  if (profitTop_ == profitBottom_ || graphHigh_ == graphLow_ ||
      !PlaceY(0, profitTop_, profitBottom_, plot.top, plot.bottom, &y0))
    return;
  // A profit that has no finite position falls back to the zero line, so one bad value cannot
  // break the polyline. With the plot from 178 to 278 and profits from 50 to -50, that line is at
  // 228.
  auto yOf = [&](double profit) {
    double y = y0;
    PlaceY(profit, profitTop_, profitBottom_, plot.top, plot.bottom, &y);
    return float(y);
  };
  std::vector<double> strikes;
  for (int i = 0; i < n; ++i) {
    const double strike = strategy_.Legs[i].Strike;  // a packed field: by value
    strikes.push_back(strike);
  }
  // The payoff at expiry bends only at strikes, so the ends and the strikes are enough to draw it.
  // They must be in ascending order, or the line would double back when the legs are not.
  std::sort(strikes.begin(), strikes.end());
  std::vector<D2D_POINT_2F> curve;
  curve.push_back({float(plot.left), yOf(ExpiryProfit(graphLow_))});
  for (double k : strikes) {
    double x = 0;
    if (PlaceX(k, graphLow_, graphHigh_, plot.left, plot.right, &x)) curve.push_back({float(x), yOf(ExpiryProfit(k))});
  }
  curve.push_back({float(plot.right), yOf(ExpiryProfit(graphHigh_))});

  p.PushClip(Rf(plot));
  p.DrawPolyline(curve, Slot(70), 1, false, false, 1, 0);
  std::vector<D2D_POINT_2F> rest;
  rest.push_back({float(plot.left), float(y0)});
  rest.insert(rest.end(), curve.begin(), curve.end());
  rest.push_back({float(plot.right), float(y0)});
  const std::vector<bool> profits = PieceSigns(graphLow_, graphHigh_);
  const float opacity = float(QuoteSkinConfig::Instance().opacity());
  auto fill = [&](const std::vector<D2D_POINT_2F>& points, int k) {
    if (points.size() < 3) return;
    p.DrawPolyline(points, Slot(profits[k] ? 65 : 66), opacity, true, true, 1, 0);
  };
  for (int k = 0; k < breakEvenCount_; ++k) {
    const float cut = float(breakEvenX_[k]);
    std::vector<D2D_POINT_2F> piece, right;
    for (const D2D_POINT_2F& pt : rest) (pt.x < cut ? piece : right).push_back(pt);
    // One point closes the piece here, where the probability band needs two: at a break-even the
    // profit is 0, so the curve meets the zero line at the cut.
    piece.push_back({cut, float(y0)});
    right.insert(right.begin(), {cut, float(y0)});
    fill(piece, k);
    rest = std::move(right);
  }
  fill(rest, breakEvenCount_);
  // Break-even labels.
  const korvane::TCommodityEntry* labelCommodity =
      contract_ && contract_->Commodity ? contract_->Commodity : UnderlyingCommodity();
  // One unit of the last displayed decimal, 0.01 at a precision of 2, used to probe the profit on
  // either side of a break-even.
  const double unit = std::pow(10.0, -UnderlyingPrecision());
  const float th = LineHeight(1);
  for (int k = 0; k < breakEvenCount_; ++k) {
    const double b = breakEvens_[k];
    // The label extends to the right of its break-even. Where the profit rises, the curve
    // continues above the zero line and the text goes below it; otherwise the text goes above.
    const bool below = ExpiryProfit(b - unit) < ExpiryProfit(b + unit);
    const float top = below ? float(y0) : float(y0) - th;
    p.DrawText(PriceText(b, labelCommodity), Fmt(1), {float(breakEvenX_[k]), top, breakEvenX_[k] + kWide, top + th},
               4, Slot(27));
  }
  // The curve before expiry.
  if (UpdateLegVolatility() && series_->Days != 0) {
    // Before expiry the value is curved between strikes, so it is sampled at 51 evenly spaced
    // positions instead of at the strikes.
    std::vector<D2D_POINT_2F> before;
    for (int i = 0; i <= 50; ++i) {
      const double x = plot.left + double(plot.right - plot.left) / 50 * i;
      // The inverse of PlaceX: on a plot 400 wide showing 90 to 110, x = 200 gives a price of 100.
      const double price = graphLow_ + (x - plot.left) * (graphHigh_ - graphLow_) / (plot.right - plot.left);
      before.push_back({float(x), yOf(TheoreticalProfit(price, true))});
    }
    p.DrawPolyline(before, Slot(69), 1, false, false, 1, 0);
  }
  p.PopClip();
}

}  // namespace quoteboard
