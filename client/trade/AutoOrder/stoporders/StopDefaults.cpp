/*
 * Reads a price type and a tick count for each kind of stop out of raw configuration bytes, afresh
 * on each call.
 */
#include "StopDefaults.h"

#include <cstring>

#include "Globals.h"

namespace autoorder {

namespace {

constexpr unsigned kStopDefAdvancedBlock = 4;
constexpr std::size_t kStopDefStopLossType = 34, kStopDefTakeProfitType = 38, kStopDefStopLossTicks = 43, kStopDefTakeProfitTicks = 48;

TStopDefault StopDefPairAt(std::size_t typeAt, std::size_t ticksAt) {
  // Starting from zeros, a block that was never filled yields 'L' and 0 ticks.
  unsigned char block[kMaxKeptBlock] = {};
  CopyConfigBlock(kStopDefAdvancedBlock, block);
  std::int32_t type = 0, ticks = 0;
  // Copied bytewise, since offsets such as 34 and 43 are not aligned for a 32-bit read.
  std::memcpy(&type, block + typeAt, sizeof type);
  std::memcpy(&ticks, block + ticksAt, sizeof ticks);
  return {StopPriceModeOf(type), ticks};
}

}  // namespace

char StopPriceModeOf(std::int32_t priceType) {
  switch (priceType) {
    case 1: return 'M';
    case 2: return 'Q';
    case 3: return 'm';
    default: return 'L';
  }
}

TStopDefault StopLossDefault() { return StopDefPairAt(kStopDefStopLossType, kStopDefStopLossTicks); }
TStopDefault TakeProfitDefault() { return StopDefPairAt(kStopDefTakeProfitType, kStopDefTakeProfitTicks); }

}  // namespace autoorder
