// The Hundsun T2 stand-in's business message on the wire to simfront (both
// ways, message T2Message after a greeting of session kind T2Quote).
#pragma once
#include <cstdint>

namespace sim {

#pragma pack(push, 1)
struct T2Record {
  int32_t function;
  int32_t packetType;  // 0 request, 1 answer
  int32_t issueType;
  int32_t errorNo;
  int32_t returnCode;
  char errorText[64];
  uint32_t keyLength;
  uint8_t key[256];
  uint32_t contentLength;
  uint8_t content[4096];
};
#pragma pack(pop)
static_assert(sizeof(T2Record) == 20 + 64 + 4 + 256 + 4 + 4096);

}  // namespace sim
