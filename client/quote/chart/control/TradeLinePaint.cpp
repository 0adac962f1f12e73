// The trade lines on the main pane: positions, their stop orders, condition
// orders and price alerts as horizontal lines at their prices, with labels
// in the value-axis column, and the line being dragged or placed. Painting
// also rebuilds the hit rows the mouse reads between paints. UI thread.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PriceWatchApi.h"

namespace quoteboard {
namespace {

// The hints' distance from the edge of what they must not touch.
constexpr float kHintInset = 6;

// The trade lines' colour roles and their palette slots.
enum class LineColour { kCondBuy, kCondSell, kCondSpecial, kCondFlagged, kPosBuy, kPosSell, kPosBand, kStopA, kStopB,
                        kSelected, kAlert };
// Indexed by the LineColour value, so the entries must keep the enum's order: kStopA has the value
// 7 and picks the eighth entry, slot 105.
constexpr int kLineSlots[] = {
    19,   // clrCondBuy: a plain buy condition order (the rise colour)
    20,   // clrCondSell
    47,   // clrCondSpecial: condition kinds 'C' and 'T'
    87,   // clrCondFlagged: a second-list order
    19,   // clrPosBuy
    20,   // clrPosSell
    72,   // clrPosBand: behind a position's label
    105,  // clrStopA: the first stop price
    104,  // clrStopB: the second stop price
    79,   // clrLineSelected
    70,   // clrAlertLine: an enabled price alert
};

std::uint32_t LineColourOf(LineColour c) { return QuoteSkinConfig::Instance().Colour(kLineSlots[static_cast<int>(c)]); }

D2D_POINT_2F TradeLinePt(float x, float y) { return D2D_POINT_2F{x, y}; }

// Without a contract or its commodity, as on a chart that has just a spread id, the factor is 1
// and leaves a product unchanged. The size is copied bytewise, which is valid at whatever
// alignment the field has.
double LineContractMultiplier(const korvane::TContractEntry* contract) {
  if (!contract || !contract->Commodity) return 1;
  double size = 0;
  std::memcpy(&size, &contract->Commodity->Core.ContractSize, sizeof size);
  return size;
}

std::wstring LineFixed2(double v) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%.2f", v);
  return text;
}

}  // namespace

// The left and top edges count as inside, the right and bottom ones do not, so two rectangles that
// share an edge cannot both claim a point.
bool KLineControl::InMainPane(int x, int y) const {
  const ChartArea* main = Area(0);
  if (!main) return false;
  const D2D_RECT_F& r = main->rcPane;
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Without a main area the answer is 0, which looks like a price, so a caller has to check for the
// area first, as DrawDragLine does.
double KLineControl::ValueAtRow(int y) const {
  const ChartArea* main = Area(0);
  return main ? main->YToValue(y, axis_.kind == 'D') : 0;
}

// Works in two passes: the first gives the lines their pixel rows and fills the hit rows, the
// second draws what the settings allow. DrawDragLine later reads the y and positionY values stored
// here.
void KLineControl::DrawTradeLines(D2dPainter& painter) {
  korvane::IAutoOrderAPI* autoOrder = static_cast<korvane::IAutoOrderAPI*>(Context().autoOrder);
  // Cleared ahead of the early returns, as are the hit rows below, so a paint that ends there
  // keeps no hint flags or mouse targets from the previous one.
  trade_.bPositionsOut = trade_.bStopsOut = trade_.bConditionsOut = false;
  float cw = 0, ch = 0;
  GetSize(cw, ch);
  trade_.tradeRows.Reset(static_cast<int>(ch));
  ChartArea* main = Area(0);
  if (!autoOrder || (!axis_.contract && !axis_.spreadId[0]) || axis_.kind == 'F' || !main) return;
  if (main->mainAxis.Empty()) return;
  const bool timeSharing = axis_.kind == 'D';
  const D2D_RECT_F& draw = main->rcDraw;
  double top = main->YToValue(static_cast<int>(draw.top), timeSharing);
  double bottom = main->YToValue(static_cast<int>(draw.bottom), timeSharing);
  // If the axis gives the smaller value at the top edge, the swap restores bottom <= top, which
  // the range test in yOf relies on.
  if (top < bottom) std::swap(top, bottom);
  // Gives 0 for a price outside the visible range. The drawing loops take a row of 0 or less as
  // out of view, skip the line and raise its hint flag: with 90 to 110 in view, a price of 115
  // gets 0.
  const auto yOf = [&](double price) {
    if (price < bottom || price > top) return 0;
    return static_cast<int>(main->ValueToY(price, timeSharing));
  };
  // Both edges count here, unlike in InMainPane. The result is passed to Place and decides whether
  // a line may own the rows around it.
  const auto inPane = [&](int y) { return y >= draw.top && y <= draw.bottom; };

  // Positions come first because the stop loop copies their fresh rows into positionY.
  for (std::size_t i = 0; i < trade_.lines.positions.size(); ++i) {
    PositionLine& line = trade_.lines.positions[i];
    line.y = yOf(line.price);
    trade_.tradeRows.Place(kRowPosition, static_cast<int>(i), line.y, inPane(line.y));
  }
  for (std::size_t i = 0; i < trade_.lines.stops.size(); ++i) {
    StopLine& line = trade_.lines.stops[i];
    line.y = yOf(line.price);
    trade_.tradeRows.Place(kRowStop, static_cast<int>(i), line.y, inPane(line.y));
    // An index outside the position list leaves positionY at its former value.
    if (line.positionIndex >= 0 && line.positionIndex < static_cast<int>(trade_.lines.positions.size()))
      line.positionY = trade_.lines.positions[static_cast<std::size_t>(line.positionIndex)].y;
  }
  for (std::size_t i = 0; i < trade_.lines.conditions.size(); ++i) {
    ConditionLine& line = trade_.lines.conditions[i];
    line.y = yOf(line.price);
    trade_.tradeRows.Place(kRowCondition, static_cast<int>(i), line.y, inPane(line.y));
  }
  // Leaving after the first pass keeps the rows and hit areas current although no line, label or
  // hint is drawn.
  if (bQuant_) return;

  const korvane::TBaseQuoteCfg& settings = QuoteSettings().Base;
  // Width of the price box: 100 for a denominator above 1, else 70 for a precision above 5, else
  // 60.
  const float A = axis_.denominator > 1 ? 100.0f : axis_.precision > 5 ? 70.0f : 60.0f;
  // Time-sharing charts use the right column whatever the setting says. The flag mirrors the whole
  // layout below.
  const bool right = timeSharing || settings.cKlineYAxis != 0;
  const D2D_RECT_F column = right ? main->rcRightAxis : main->rcLeftAxis;
  const float W = main->rcPane.left, V = main->rcPane.right;
  const int dash = settings.bSolidLine ? 0 : 3;
  // The stub at the label side, the price box beside the label column, and
  // the rest of the line from the price text's far end to the other edge.
  const auto drawLine = [&](float y, const std::wstring& price, std::uint32_t c, int lineDash, float opacity,
                            bool withLine) {
    // The half pixel puts a one-pixel line on the pixel's centre: row 100 is drawn at 100.5 and
    // fills that row instead of blurring over two.
    const float ly = y + 0.5f;
    if (withLine) {
      if (right)
        painter.DrawLine(TradeLinePt(V - 10, ly), TradeLinePt(V, ly), c, 1, false, lineDash, opacity);
      else
        painter.DrawLine(TradeLinePt(W, ly), TradeLinePt(W + 10, ly), c, 1, false, lineDash, opacity);
    }
    // With the right column at 800 and A at 60 the box runs from 730 to 790, leaving 10 pixels for
    // the stub.
    const D2D_RECT_F box = right ? D2D_RECT_F{column.left - 10 - A, y - 9, column.left - 10, y + 9}
                                 : D2D_RECT_F{column.right + 10, y - 9, column.right + 10 + A, y + 9};
    // The text must lean toward the stub's side of the box, because the rest of the line is
    // started from that side plus the text width.
    ChartText(painter, price, ChartFont::kSmall, box, right ? (2 | 4) : 4, ChartRole::kLabelText, c);
    // A dragged line keeps its price text at the old place, while DrawDragLine draws the moving
    // line.
    if (!withLine) return;
    // Measured in the font the text is drawn in, so the line resumes where the text ends: a box
    // edge at 790 and a 42-pixel price start it at 748.
    const float textWidth = ChartMeasure(price, ChartFont::kSmall).width;
    if (right)
      painter.DrawLine(TradeLinePt(box.right - textWidth, ly), TradeLinePt(W, ly), c, 1, false, lineDash, opacity);
    else
      painter.DrawLine(TradeLinePt(box.left + textWidth, ly), TradeLinePt(V, ly), c, 1, false, lineDash, opacity);
  };
  // The reverse of the price text's alignment: labels lean toward the pane, whichever side the
  // column is on.
  const int labelAlign = right ? 4 : (2 | 4);

  // This setting governs the stops as well. While it is off neither of their hints can appear,
  // since the flags are raised inside this block.
  if (settings.bShowPosLine) {
    for (const PositionLine& line : trade_.lines.positions) {
      if (line.y <= 0) {
        trade_.bPositionsOut = true;
        continue;
      }
      const float y = static_cast<float>(line.y);
      // Room for two 18-pixel text rows, the quantity above the line and the result below, plus
      // one pixel around: row 200 gives a band from 181 to 219. It is filled before the texts so
      // that they lie on top.
      D2D_RECT_F band{column.left, y - 18, column.right, y + 18};
      InflateRectF(&band, 1, 1);
      painter.FillRect(band, LineColourOf(LineColour::kPosBand), 0.5f);
      const std::uint32_t c = LineColourOf(line.direction == 'B' ? LineColour::kPosBuy : LineColour::kPosSell);
      const std::wstring label = std::wstring(Text(line.direction == 'B' ? 151 : 152)) +
                                 std::to_wstring(line.quantity) + Text(154);
      ChartText(painter, label, ChartFont::kNote, D2D_RECT_F{column.left, y - 18, column.right, y}, labelAlign,
                ChartRole::kLabelText, c);
      ChartText(painter, LineFixed2(line.result), ChartFont::kNote, D2D_RECT_F{column.left, y, column.right, y + 18},
                2 | 4, ChartRole::kLabelText, c);
      // The position's price is formatted with the axis precision plus two, and its line ignores
      // bSolidLine: it has dash style 0 and half opacity.
      drawLine(y, FormatPriceText(line.price, static_cast<std::uint8_t>(axis_.precision + 2), axis_.denominator), c,
               0, 0.5f, true);
    }
    const double multiplier = LineContractMultiplier(axis_.contract);
    for (const StopLine& line : trade_.lines.stops) {
      if (line.y <= 0) {
        trade_.bStopsOut = true;
        continue;
      }
      const float y = static_cast<float>(line.y);
      const bool selected = line.mark != 0;
      const std::uint32_t c = selected ? LineColourOf(LineColour::kSelected)
                                       : LineColourOf(line.side == 1 ? LineColour::kStopB : LineColour::kStopA);
      const std::wstring label =
          std::wstring(Text(line.side == 1 ? 157 : 158)) + std::to_wstring(line.quantity) + Text(154);
      ChartText(painter, label, ChartFont::kNote, D2D_RECT_F{column.left, y - 18, column.right, y}, labelAlign,
                ChartRole::kLabelText, c);
      ChartText(painter, LineFixed2((line.price - line.positionPrice) * line.quantity * multiplier), ChartFont::kNote,
                D2D_RECT_F{column.left, y, column.right, y + 18}, 2 | 4, ChartRole::kLabelText, c);
      // One order can carry two stop prices, so the order number and the side are needed together
      // to identify the line. While the drag row is still 0 the line stays drawn at its own place.
      const bool dragged = trade_.dragStop && trade_.dragStop->orderNo == line.orderNo && trade_.dragStop->side == line.side &&
                           trade_.nDragLineY != 0;
      drawLine(y, axis_.PriceText(line.price), c, dash, 1, !dragged);
    }
  }

  if (trade_.bShowConditionLines) {
    const bool spreadLike = axis_.IsSpread();
    for (const ConditionLine& line : trade_.lines.conditions) {
      // Tested before the row, so an order that is filtered out raises no out-of-view hint. With
      // bShowParLine off, movable orders and those on a spread chart still pass.
      if (!(settings.bShowParLine || line.movable || spreadLike)) continue;
      if (line.y <= 0) {
        trade_.bConditionsOut = true;
        continue;
      }
      const float y = static_cast<float>(line.y);
      const std::wstring side = Text(line.direction == 'B' ? 149 : 150);
      const std::wstring qty = std::to_wstring(line.quantity) + Text(154);
      const wchar_t* kindText = line.kind == 'C' ? Text(156) : line.kind == 'T' ? Text(510) : L"";
      std::wstring label;
      if (line.second)
        label = side + Text(159) + qty;
      else
        label = side + kindText + qty + (line.movable ? Text(153) : L"");
      // The second flag outranks the kind, the kind outranks the direction, and selection
      // overrides them all. A second order of kind 'C' gets kCondFlagged, and its label has
      // Text(159) where the kind text would stand.
      std::uint32_t c = line.second ? LineColourOf(LineColour::kCondFlagged)
                        : (line.kind == 'C' || line.kind == 'T')
                            ? LineColourOf(LineColour::kCondSpecial)
                            : LineColourOf(line.direction == 'B' ? LineColour::kCondBuy : LineColour::kCondSell);
      if (line.selected) c = LineColourOf(LineColour::kSelected);
      ChartText(painter, label, ChartFont::kNote, D2D_RECT_F{column.left, y - 9, column.right, y + 9}, labelAlign,
                ChartRole::kLabelText, c);
      // An id of 0 means that no condition order is being dragged, so it is ruled out before the
      // order numbers are compared.
      const bool dragged = trade_.nDragConditionId != 0 && static_cast<std::uint32_t>(line.orderNo) == trade_.nDragConditionId &&
                           trade_.nDragLineY != 0;
      drawLine(y, axis_.PriceText(line.price), c, dash, 1, !dragged);
    }
  }

  // Dropped in one case: an alert record was found for the contract while the drawings are hidden.
  bool hints = true;
  if (settings.bShowPriceAlertLine) {
    korvane::TPriceAlert alert{};
    const std::string code = ChartContractId();
    if (autoOrder->GetPriceAlert(code.c_str(), &alert) != 0) {
      if (!drawings_.bShowDrawings) {
        hints = false;
      } else {
        const std::uint32_t c = alert.Enabled ? LineColourOf(LineColour::kAlert) : ChartColour(ChartRole::kCrossLine);
        // The four prices are copied bytewise into an aligned array so that one loop can treat
        // them alike.
        double prices[4];
        std::memcpy(&prices[0], &alert.UpperPrice1, sizeof(double));
        std::memcpy(&prices[1], &alert.LowerPrice1, sizeof(double));
        std::memcpy(&prices[2], &alert.UpperPrice2, sizeof(double));
        std::memcpy(&prices[3], &alert.LowerPrice2, sizeof(double));
        for (double price : prices) {
          if (price == korvane::kAlertUnsetPrice) continue;
          // yOf is not used here: an alert out of view is skipped and sets no hint flag.
          const int iy = static_cast<int>(main->ValueToY(price, timeSharing));
          if (!inPane(iy)) continue;
          // Alerts have no list index, so the price itself goes into the hit rows to tell the
          // lines apart.
          trade_.tradeRows.Place(kRowAlert, 0, iy, true, price);
          const float y = static_cast<float>(iy), ly = y + 0.5f;
          const std::wstring label = Text(451);
          const float textWidth = ChartMeasure(label, ChartFont::kNote).width;
          // Alert labels stand at the opposite side of the pane from the price column, away from
          // the order prices. With W at 50 and a 40-pixel text, the stub covers 50 to 60, the text
          // 60 to 100, and the line goes on from 100 to V.
          if (right) {
            painter.DrawLine(TradeLinePt(W, ly), TradeLinePt(W + 10, ly), c, 1, false, dash);
            ChartText(painter, label, ChartFont::kNote, D2D_RECT_F{W + 10, y - 9, W + 10 + A, y + 9}, 4,
                      ChartRole::kLabelText, c);
            painter.DrawLine(TradeLinePt(W + 10 + textWidth, ly), TradeLinePt(V, ly), c, 1, false, dash);
          } else {
            painter.DrawLine(TradeLinePt(V - 10, ly), TradeLinePt(V, ly), c, 1, false, dash);
            ChartText(painter, label, ChartFont::kNote, D2D_RECT_F{V - 10 - A, y - 9, V - 10, y + 9}, 2 | 4,
                      ChartRole::kLabelText, c);
            painter.DrawLine(TradeLinePt(V - 10 - textWidth, ly), TradeLinePt(W, ly), c, 1, false, dash);
          }
        }
      }
    }
  }
  if (!hints) return;
  // The hints keep clear of the cursor's figures column: a few pixels off
  // the axis beside it, or right of the column where it lies over the pane.
  const float hintLeft =
      std::min(draw.right, draw.left + kHintInset + (input_.crossShown && !options_.bShowYAxis ? kInfoPanelWidth : 0));
  // The three hint boxes differ just in their bottom edge (30 less, 30 more, unchanged), which
  // sets the texts at different heights when several flags are up.
  if (trade_.bPositionsOut)
    ChartText(painter, Text(317), ChartFont::kNote, D2D_RECT_F{hintLeft, draw.top, draw.right, draw.bottom - 30}, 4,
              ChartRole::kLabelText);
  if (trade_.bStopsOut)
    ChartText(painter, Text(318), ChartFont::kNote, D2D_RECT_F{hintLeft, draw.top, draw.right, draw.bottom + 30}, 4,
              ChartRole::kLabelText);
  if (trade_.bConditionsOut)
    ChartText(painter, Text(155), ChartFont::kNote, D2D_RECT_F{hintLeft, draw.top, draw.right, draw.bottom}, 4,
              ChartRole::kLabelText);
}

// Draws the line at the drag row with its price box and, for a stop or position drag, a connector
// to the position's row with the price difference beside it. It changes no state and takes the
// other lines' rows as DrawTradeLines left them.
void KLineControl::DrawDragLine(D2dPainter& painter) {
  ChartArea* main = Area(0);
  if (!main) return;
  const bool dragging = trade_.nDragConditionId != 0 || trade_.dragStop || trade_.dragPosition || trade_.bAlertRowHit;
  // Modes 1 and 3 show the line without a drag; in other modes one of the drag targets must be
  // set.
  if (!(trade_.nTradeLineMode == 1 || trade_.nTradeLineMode == 3 || dragging)) return;
  const D2D_RECT_F& pane = main->rcPane;
  if (!(trade_.nDragLineY >= pane.top && trade_.nDragLineY < pane.bottom)) return;
  std::uint32_t c = ChartColour(ChartRole::kCrossLine);
  for (const ConditionLine& line : trade_.lines.conditions)
    if (line.selected && trade_.nDragConditionId != 0 && static_cast<std::uint32_t>(line.orderNo) == trade_.nDragConditionId)
      c = LineColourOf(LineColour::kSelected);
  const float y = static_cast<float>(trade_.nDragLineY);
  painter.DrawDashDotLine(TradeLinePt(pane.left, y + 0.5f), TradeLinePt(pane.right, y + 0.5f), c, 1);
  // The price is derived from the pixel row, so it moves in steps of whole rows.
  const double value = ValueAtRow(trade_.nDragLineY);
  const std::wstring text = axis_.PriceText(value);
  D2D_RECT_F box = main->rcRightAxis;
  // Without a right column the box is laid inside the pane against its right edge. Its top and
  // bottom are filled in below.
  if (box.right - box.left <= 0) {
    const float width = axis_.denominator >= 2 ? 100.0f : 60.0f;
    box = D2D_RECT_F{pane.right - width, 0, pane.right, 0};
  }
  // The box normally sits on the line, from y - 17 to y + 1. Near the top it is pinned to the pane
  // instead: with the pane at 20 and the line at 30 it covers 20 to 38.
  if (y - 17 >= pane.top) {
    box.top = y - 17;
    box.bottom = y + 1;
  } else {
    box.top = pane.top;
    box.bottom = pane.top + 18;
  }
  if (trade_.dragStop || trade_.dragPosition) {
    const float xm = (box.left + box.right) / 2;
    const std::uint32_t cross = ChartColour(ChartRole::kCrossLine);
    float B = 0;
    double C = 0;
    if (trade_.dragStop) {
      B = static_cast<float>(trade_.dragStop->positionY);
      // The dragged stop has a positionY of its own, but the listed stop's value is preferred when
      // found, because DrawTradeLines refreshes it, for instance after the axis has been rescaled.
      for (const StopLine& s : trade_.lines.stops)
        if (s.orderNo == trade_.dragStop->orderNo && s.side == trade_.dragStop->side) B = static_cast<float>(s.positionY);
      C = value - trade_.dragStop->positionPrice;
    } else {
      B = static_cast<float>(trade_.dragPosition->y);
      C = value - trade_.dragPosition->price;
    }
    painter.DrawDashDotLine(TradeLinePt(xm, y), TradeLinePt(xm, B), cross, 1);
    if (trade_.dragStop) {
      // The other stop price of the same order, 20 pixels to the left.
      for (const StopLine& other : trade_.lines.stops) {
        // The partner is the first stop with the same order number and the opposite side.
        if (other.orderNo != trade_.dragStop->orderNo || other.side == trade_.dragStop->side) continue;
        painter.DrawDashDotLine(TradeLinePt(xm - 20, static_cast<float>(other.y)), TradeLinePt(xm - 20, B), cross, 1);
        break;
      }
    }
    D2D_RECT_F between{};
    bool shown = false;
    // The line is above the position. With y at 100 and B at 200 the price box ends at 101, and
    // the figure takes 142 to 160, 18 pixels high and midway to B.
    if (C > 0 && B - y > 18) {
      between = D2D_RECT_F{box.left, box.bottom + (B - y - 18) / 2, box.right, box.bottom + (B - y + 18) / 2};
      shown = true;
    } else if (C < 0 && y - B > 36) {
      // The line is below the position. The gap must exceed 36 to hold both the price box above
      // the line and this figure: y at 300 and B at 200 give 232 to 250.
      between = D2D_RECT_F{box.left, B + (y - B - 36) / 2, box.right, B + (y - B) / 2};
      shown = true;
    }
    // Too small a gap or a difference of 0 leaves the connector without a figure.
    if (shown) {
      painter.FillRect(between, ChartColour(ChartRole::kChartBack), 0.5f);
      painter.DrawRect(between, cross);
      ChartText(painter, axis_.PriceText(C), ChartFont::kSmall, between, 1 | 4, ChartRole::kCrossLine, cross);
    }
  }
  // Painted after the connector, which runs through this box when the position lies above the
  // line, so the price stays readable.
  painter.FillRect(box, ChartColour(ChartRole::kChartBack), 0.5f);
  painter.DrawRect(box, c);
  ChartText(painter, text, ChartFont::kSmall, box, 1 | 4, ChartRole::kCrossLine, c);
}

}  // namespace quoteboard
