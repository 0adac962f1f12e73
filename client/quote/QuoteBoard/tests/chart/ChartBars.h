// Daily bars for the chart tests: n days of 28 per month from `firstDate`
// (yyyymm01), closes stepping 10 up in a cycle of nine from 68000, each
// bar 20 above and below its close and opening 5 below it.
#pragma once
#include <cstdint>
#include <vector>

#include "korvane/VornApi.h"

namespace boardtest {

inline std::vector<korvane::CltHisQuoteData> CycleDailyBars(int n, std::uint32_t firstDate) {
  std::vector<korvane::CltHisQuoteData> bars(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    korvane::CltHisQuoteData& b = bars[static_cast<std::size_t>(i)];
    b.Index = static_cast<std::uint32_t>(i);
    b.TradeDate = firstDate + static_cast<std::uint32_t>(i % 28) + static_cast<std::uint32_t>(i / 28) * 100;
    b.DateTimeStamp = std::uint64_t(b.TradeDate) * 1000000000ULL;
    b.Close = 68000 + 10 * (i % 9);
    b.Open = b.Close - 5;
    b.High = b.Close + 20;
    b.Low = b.Close - 20;
    b.Qty = 10;
  }
  return bars;
}

}  // namespace boardtest
