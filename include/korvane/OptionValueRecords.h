// The option value service's records as ClientLink hands them to the
// category-7 listeners (ICommonUISpi::OnCommonNtf6542): one option's values
// (the leading 182 bytes of the 6542 record) and its underlying's (6545).
// Packed, little-endian; contract texts zero-terminated.
#pragma once
#include <cstdint>

namespace korvane {

#pragma pack(push, 1)

// A value with its presence byte (non-zero: the value is set).
struct TOptionValueSlot {
  std::uint8_t Present;
  double Value;
};
static_assert(sizeof(TOptionValueSlot) == 9);

// Slots 1 to 9 at Slots[0..8]: 1 to 3 prices (1 the latest, 2 the bid,
// 3 the ask), 4 the model price, 5 the implied volatility, 6 delta, 7 to 9
// the further sensitivities.
struct TOptionValueRecord {
  char ContractNo[101];
  TOptionValueSlot Slots[9];
};
static_assert(sizeof(TOptionValueRecord) == 182);

struct TUnderlyingValueRecord {
  char ContractNo[101];
  double Margin;  // of one contract
  double Price;
  double Value3;
};
static_assert(sizeof(TUnderlyingValueRecord) == 125);

#pragma pack(pop)

}  // namespace korvane
