// The options every spread order of the local arbitrage tab carries, as
// the spread-options pop-up keeps them (section [Spread] of the user's
// SettingsStore.pri): automatic cancel and cover, splitting, the valid-time
// windows, the long-valid flag, fishing and its tick steps, the quote
// click's direction rule and the quantity lock. In-process only; read and
// written on the UI thread.
#pragma once
#include <cstdint>

namespace autoorder {

struct TSpreadOptions {
  std::uint8_t AutoCancelMode = 0;  // list item 0..3: 0 off, 1 after CancelInterval
  std::int32_t CancelInterval = 0;
  std::uint8_t AutoCover = 0;
  std::int32_t CoverInterval = 0;
  std::int32_t PriceType = 0;  // list item 0..3; the order takes 1, 2, 0, 3
  std::int32_t OverPriceTicks = 0;
  std::uint8_t SplitOrder = 0;
  std::uint8_t ValidTime = 0;
  std::int32_t BeginTime[4] = {};  // HHMMSS
  std::int32_t EndTime[4] = {};
  std::uint8_t LongTime = 0;
  std::uint8_t Fishing = 0;
  std::uint32_t IncTick = 0;
  std::uint32_t DecTick = 0;
  std::uint32_t ValidRange = 0;
  std::uint8_t SameDirect = 0;
  std::uint8_t LockSpreadQty = 0;
};

}  // namespace autoorder
