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
};

}  // namespace quoteboard
