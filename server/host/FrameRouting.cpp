#include "FrameRouting.h"

#include <algorithm>
#include <array>

namespace servicehost {
namespace {

constexpr std::array<uint16_t, 8> kFastQuoteIds = {0x0101, 0x1001, 0x1005, 0x1033, 0x1035, 0x1201, 0x1206, 0x1211};

constexpr std::array<uint16_t, 43> kOrderEntryIds = {
    0x3000, 0x3002, 0x300A, 0x300C, 0x3032, 0x3034, 0x3036, 0x3038, 0x303A, 0x303C, 0x303E,
    0x3040, 0x3043, 0x3045, 0x3047, 0x3048, 0x304A, 0x304C, 0x3053, 0x3055, 0x3066, 0x3090,
    0x30A0, 0x30C2, 0x30C4, 0x30D2, 0x30D4, 0x30E0, 0x30F0, 0x3107, 0x3110, 0x3120, 0x3130,
    0x3134, 0x3138, 0x3150, 0x3152, 0x3160, 0x3170, 0x3180, 0x31B0, 0x31C0, 0x31C2};

constexpr std::array<uint16_t, 18> kQuoteHubIds = {0x5000, 0x5002, 0x5004, 0x5006, 0x5008, 0x500A,
                                                   0x5010, 0x5012, 0x5100, 0x5102, 0x5200, 0x5400,
                                                   0x5405, 0x5500, 0x5504, 0x5506, 0x5600, 0x5300};

template <size_t N>
bool Contains(const std::array<uint16_t, N>& ids, uint16_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

bool IsFastQuoteId(uint16_t protocolId) { return Contains(kFastQuoteIds, protocolId); }

bool IsOrderEntryId(uint16_t protocolId) { return Contains(kOrderEntryIds, protocolId); }

bool IsQuoteHubId(uint16_t protocolId) {
  if (protocolId >= 0x5300 && protocolId <= 0x530E) return protocolId % 2 == 0;
  return Contains(kQuoteHubIds, protocolId);
}

int QueueOfFrame(char kind, uint16_t protocolId) {
  switch (kind) {
    case 'A':
      return kAccessQueue;
    case 'H':
    case 'Q':
      return IsFastQuoteId(protocolId) ? kFastQuoteQueue : kQuoteQueue;
    case 'T':
      if (protocolId >= 0x6000) return kSettingsQueue;
      return IsOrderEntryId(protocolId) ? kOrderEntryQueue : kTradeQueue;
    default:
      return -1;
  }
}

}  // namespace servicehost
