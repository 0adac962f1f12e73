// Page 3 of the strategy panel: delta, gamma, theta and vega over the graph
// range, each in a quadrant with the underlying's price marked and a cursor
// that reads the curve, and the Greeks table below.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

#include "BoardContext.h"
#include "PanelDrawing.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteboard {

using namespace strategy;

namespace {
// The index g is shared by kGreekNames, the quadrants and greekMax_ and greekMin_, so their order
// must agree. Any index other than 0, 1 or 2 reads as vega.
double GreekOf(const GreeksRecord& r, int g) { return g == 0 ? r.delta : g == 1 ? r.gamma : g == 2 ? r.theta : r.vega; }
const wchar_t* const kGreekNames[4] = {L"Delta", L"Gamma", L"Theta", L"Vega"};
}  // namespace

// The quadrants need a contract with an underlying; the days row and the table are drawn in any
// case.
void QOptionStrategyCtrl::DrawGreeksPage(D2dPainter& p) {
  if (contract_ && HasUnderlying())
    for (int g = 0; g < 4; ++g) DrawGreekQuadrant(p, g);
  DrawDaysRow(p);
  DrawTable(p, true);
}

void QOptionStrategyCtrl::DrawGreekQuadrant(D2dPainter& p, int g) {
  const PanelRect q = Quadrant(g);
  const float left = float(q.left), top = float(q.top), right = float(q.right);
  // Thirty pixels under the axis are kept for its ticks and price labels.
  const float axis = float(q.bottom - 30);
  const float e = English() ? 0 : 5;
  const float th = LineHeight(0);
  TextFrom(p, kGreekNames[g], 0, left + 15, top + e, top + e + th, Slot(27));
  const std::uint32_t axisColour = Slot(76);
  p.DrawLine({left + 10, top}, {left + 10, axis}, axisColour);
  p.DrawLine({left + 10, top}, {left + 6, top + 6}, axisColour);
  p.DrawLine({left + 10, top}, {left + 14, top + 6}, axisColour);
  p.DrawLine({left + 10, axis}, {right, axis}, axisColour);
  p.DrawLine({right, axis}, {right - 6, axis - 4}, axisColour);
  p.DrawLine({right, axis}, {right - 6, axis + 4}, axisColour);
  const korvane::TCommodityEntry* underlying = UnderlyingCommodity();
  const korvane::UnderlyingField last = Field(4);
  double x = 0;
  if (last.Valid && PlaceX(last.Value, graphLow_, graphHigh_, left + 10, right - 10, &x, true)) {
    x = RoundHalfAway(x);
    p.DrawDashDotLine({float(x), top}, {float(x), axis}, Slot(75), 1);
    p.DrawText(PriceText(last.Value, underlying), Fmt(0), {float(x) + 2, axis - th + 2, float(x) + 2 + kWide, axis + 2},
               4, Slot(18));
  }
  const int n = LegCount();
  // The price labels need at least one leg and no strategy message. The middle one shows the
  // centre of the range: 3500 for a graph from 3000 to 4000.
  if (!strategy_.Message[0] && n > 0) {
    const float middle = left + 10 + (q.right - q.left - 20) / 2;
    TextFrom(p, PriceText(graphLow_, underlying), 0, left + 3, axis + 4, axis + 4 + th, axisColour);
    TextAround(p, PriceText(graphLow_ + (graphHigh_ - graphLow_) / 2, underlying), 0, middle, axis + 4,
               axis + 4 + th, axisColour);
    TextUpTo(p, PriceText(graphHigh_, underlying), 0, right - 3, axis + 4, axis + 4 + th, axisColour);
    for (float tick : {left + 10, middle, right - 10}) p.DrawLine({tick, axis}, {tick, axis + 4}, axisColour);
  }
  if (n == 0) return;
  BuildGreeksCurve();
  if (curve_.empty()) return;
  // A Greek without spread (all values equal) has no vertical scale: its
  // curve, zero line and cursor value are left out.
  const double top_ = greekMax_[g], bottom_ = greekMin_[g];
  if (top_ == bottom_) return;
  // The curve's box starts 31 pixels below the quadrant's top, clear of the heading, and ends 21
  // pixels above the axis.
  const PanelRect box{q.left + 11, q.top + 31, q.right - 11, q.bottom - 51};
  std::vector<D2D_POINT_2F> points;
  for (const auto& [price, record] : curve_) {
    double px = 0, py = 0;
    // A range without width would divide by zero below, and a value PlaceY rejects has no height;
    // such points are left out and the line joins their neighbours.
    if (graphHigh_ == graphLow_ || !PlaceY(GreekOf(record, g), top_, bottom_, box.top, box.bottom, &py)) continue;
    px = box.left + RoundHalfAway((price - graphLow_) * (box.right - box.left) / (graphHigh_ - graphLow_) + 0.5);
    // Drops infinite and far-off coordinates before they are narrowed to float and handed to the
    // painter.
    if (!std::isfinite(px) || std::fabs(px) > 1e7) continue;
    points.push_back({float(px), float(py)});
  }
  p.DrawPolyline(points, Slot(69), 1, false, false, 1, 0);
  double zero = 0;
  if (PlaceY(0, top_, bottom_, box.top, box.bottom, &zero)) {
    p.DrawDashDotLine({float(box.left), float(zero)}, {float(box.right), float(zero)}, Slot(75), 1);
    TextFrom(p, L"0", 0, box.left + 1.0f, float(zero), float(zero) + th, Slot(18));
  }
  // The cursor.
  const int mx = static_cast<int>(mouseX_), my = static_cast<int>(mouseY_);
  if (!PanelRect{q.left + 10, q.top, q.right - 10, q.bottom - 30}.Holds(mx, my)) return;
  p.DrawLine({mouseX_, top + 10}, {mouseX_, axis}, Slot(86));
  // The inverse of the price axis: a mouse halfway between left + 10 and right - 10 reads the
  // middle of the graph range.
  const double cursor = graphLow_ + (mouseX_ - (left + 10)) / (right - 10 - (left + 10)) * (graphHigh_ - graphLow_);
  const std::wstring priceText = PriceText(cursor, underlying);
  const float th24 = LineHeight(24);
  TextFrom(p, priceText, 24, mouseX_ + 4, axis - th24, axis, axisColour);
  // The price is read back from its own text, so the Greeks belong to the price the user sees: if
  // 3512.37 is shown as 3512.4, they are computed at 3512.4. An empty text falls back to the raw
  // position.
  const double read = priceText.empty() ? cursor : std::wcstod(priceText.c_str(), nullptr);
  const GreeksRecord record = ComputeGreeks(read);
  // Runs before DrawGreeksPage goes on to draw the table.
  StoreGreeks(read, record);
  const std::wstring valueText = Printf(g == 1 ? L"%.4f" : L"%.2f", GreekOf(record, g));
  // The level line is placed by the rounded value, so it agrees with the text beside it; gamma
  // keeps four decimals, the others two.
  const double shown = std::wcstod(valueText.c_str(), nullptr);
  double y = 0;
  // Takes the extremes from the members again, as top_ and bottom_ were read before StoreGreeks
  // ran. A level outside the quadrant or below the axis is not drawn.
  if (PlaceY(shown, greekMax_[g], greekMin_[g], box.top, box.bottom, &y) && y >= q.top && y <= axis) {
    p.DrawLine({float(std::max(q.left + 10, 0)), float(y)}, {right - 10, float(y)}, Slot(86));
    TextFrom(p, valueText, 24, left + 12, float(y) - th24, float(y), axisColour);
  }
}

}  // namespace quoteboard
