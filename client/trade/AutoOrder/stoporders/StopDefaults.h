// The two stop defaults of the trading settings (configuration block 4):
// the price type and tick offset of the order a stop-loss places when it
// fires, and the same for a take-profit. The stop and spread windows fill
// the stop entries of their requests from them.
#pragma once
#include <cstdint>

namespace autoorder {

struct TStopDefault {
  char priceMode;  // 'L', 'M', 'Q' or 'm'
  std::int32_t ticks;
};

// 0 'L', 1 'M', 2 'Q', 3 'm', any other number 'L'.
char StopPriceModeOf(std::int32_t priceType);

// From the kept copy of block 4 (zeros before the server sent one): the
// stop-loss pair (price type at 34, ticks at 43) and the take-profit pair
// (38, 48).
TStopDefault StopLossDefault();
TStopDefault TakeProfitDefault();

}  // namespace autoorder
