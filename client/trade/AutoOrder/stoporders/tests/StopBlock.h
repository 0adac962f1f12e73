// The trading settings' block 4 as the server pushes it, with the two stop
// defaults at their offsets, stored as the plug-in object keeps it; and the
// writers of the stop windows' expected request bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "Globals.h"

namespace autoorder_stop_test {

inline void StoreStopPairs(std::int32_t lossType, std::int32_t lossTicks, std::int32_t profitType,
                           std::int32_t profitTicks) {
  unsigned char block[91] = {};
  std::memcpy(block + 34, &lossType, 4);
  std::memcpy(block + 38, &profitType, 4);
  std::memcpy(block + 43, &lossTicks, 4);
  std::memcpy(block + 48, &profitTicks, 4);
  autoorder::StoreConfigBlock(4, block);
}

// A text or a value written into expected request bytes at its offset.
inline void PutText(std::string& b, std::size_t at, const char* text) { std::memcpy(&b[at], text, std::strlen(text)); }
template <class T>
void PutValue(std::string& b, std::size_t at, T v) {
  std::memcpy(&b[at], &v, sizeof v);
}

}  // namespace autoorder_stop_test
