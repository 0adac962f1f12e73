// Test builds only: sets the chart state that the product reaches through
// its data holder, its timer or a mouse drag, so a case can start from it.
#pragma once
#include <cstdint>
#include <utility>

#include "KLineControl.h"

namespace quoteboard {

struct KLineControlTestAccess {
  // A running bar countdown with `base` seconds left after `ticks` ticks.
  static void SetCountdown(KLineControl& chart, std::int64_t base, std::int64_t ticks) {
    chart.data_.nCountdownBase.store(base);
    chart.data_.nCountdownTicks.store(ticks);
    chart.data_.bCountdown.store(1);
  }
  // The trade-line tables as the data holder hands them over.
  static void SetTradeLines(KLineControl& chart, TradeLineTables tables) { chart.trade_.lines = std::move(tables); }
  // A trade-line mode without AutoOrder's command.
  static void SetTradeLineMode(KLineControl& chart, int mode) { chart.trade_.nTradeLineMode = mode; }
  // A zoom box or range selection between two x positions.
  static void SetRange(KLineControl& chart, int beginX, int endX, bool zoomBox, bool rangeStat) {
    chart.range_.nRangeBeginX = beginX;
    chart.range_.nRangeEndX = endX;
    chart.range_.bZoomBox = zoomBox;
    chart.range_.bRangeStat = rangeStat;
  }
  // The axes shown or not, as the layout text's switches set them.
  static void SetShowAxes(KLineControl& chart, bool values, bool times) {
    chart.options_.bShowYAxis = values;
    chart.options_.bShowXAxis = times;
  }
  // The cross-hair as the mouse or the keys leave it.
  static void SetCross(KLineControl& chart, bool shown, int x, int y) {
    chart.input_.crossShown = shown;
    chart.input_.nCrossX = x;
    chart.input_.nCrossY = y;
  }
  // A press held in the plot, with the measuring line's anchor.
  static void SetPlotButtonDown(KLineControl& chart, bool down) { chart.input_.bPlotButtonDown = down; }
  static void SetMeasureAnchor(KLineControl& chart, float x, float y) {
    chart.input_.fMeasureX = x;
    chart.input_.fMeasureY = y;
  }
  // The pointer's last place and the mark under it, where the tip opens.
  static void SetMousePos(KLineControl& chart, float x, float y) {
    chart.input_.fMouseX = x;
    chart.input_.fMouseY = y;
  }
  static void SetHoverItem(KLineControl& chart, int index) { chart.paint_.nHoverItem = index; }
  // The tip box of the hovered mark alone (a painting step).
  static void PaintHoverBox(KLineControl& chart, D2dPainter& painter) { chart.DrawHoverBox(painter); }
  // A drag of the main value axis by `pixels`.
  static void SetAxisDragDelta(KLineControl& chart, int pixels) { chart.input_.nAxisDragDelta = pixels; }
  static void SetLinkage(KLineControl& chart, bool on) { chart.options_.bLinkage = on; }
  static void SetAllowTimeSharing(KLineControl& chart, bool allow) { chart.options_.bAllowTimeSharing = allow; }
  static void SetSelectedArea(KLineControl& chart, int i) { chart.layout_.nSelectedArea = i; }
  // As after a jump to the newest bar: the next bars put the cross-hair on
  // the last price.
  static void SetCrossToPricePending(KLineControl& chart) { chart.input_.bCrossToPricePending = true; }
};

}  // namespace quoteboard
