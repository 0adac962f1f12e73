// The trade request records only ServiceHost reads: requests ClientLink does
// not build, and the record handed to the hub for 0x31C2. The records both
// ends use are in korvane/TradeRequestRecords.h. Packed, little-endian; texts
// zero-terminated in the client's narrow code page.
#pragma once
#include <cstdint>

#include <korvane/TradeRequestRecords.h>

namespace servicehost {

#pragma pack(push, 1)

// 0x3110, 0x3130, 0x3134.
struct THisQryReq {
  char UserNo[21];
  char Sign[21];
  char BeginDate[11];
  char EndDate[11];
};
static_assert(sizeof(THisQryReq) == 64);

// 0x3138.
struct THisOrderProcReq {
  char UserNo[21];
  char Sign[21];
  char OrderNo[21];
  char OrderDate[11];
};
static_assert(sizeof(THisOrderProcReq) == 74);

// What 0x31C2 with flag '0' hands to the hub.
struct T31C2Record {
  char UserNo[21];
  char Sign[21];
  char Text[11];
};
static_assert(sizeof(T31C2Record) == 53);

#pragma pack(pop)

}  // namespace servicehost
