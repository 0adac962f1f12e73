// Records of the strategy-order requests that ClientLink builds and
// ServiceHost reads, declared once for both ends: the body of the automatic
// order request 0x6236 (a head, then contract keys) and the head record that
// ServiceHost hands SharedServices with the keys it gathered.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/ContractKey.h"

namespace korvane {

inline constexpr std::uint16_t kAutoOrder6236Id = 0x6236;

#pragma pack(push, 1)
// Body of 0x6236. The caller's 145-byte record comes first; its leading 69
// bytes are the contract key that heads the request. KeyCount says how many
// contract keys (TContractKey) follow this head in the same frame, at a
// stride of the frame's RecordSize. A request may span frames (MoreFollows
// 1 on all but the last, one Sequence); the server gathers their keys.
struct TAutoOrder6236Body {
  TContractKey HeadKey;
  std::uint8_t HeadRest[76];
  std::int32_t KeyCount;
};
static_assert(sizeof(TAutoOrder6236Body) == 149);
static_assert(offsetof(TAutoOrder6236Body, KeyCount) == 145);

// What SharedServices receives with the gathered keys: the head key, 80 zero
// bytes and the number of keys in the array it is handed.
struct TAutoOrder6236Head {
  TContractKey HeadKey;
  std::uint8_t Reserved[80];
  std::uint32_t KeyCount;
};
static_assert(sizeof(TAutoOrder6236Head) == 153);
static_assert(offsetof(TAutoOrder6236Head, KeyCount) == 149);
#pragma pack(pop)

// The stride ClientLink writes in RecordSize: one contract key.
inline constexpr std::uint16_t kAutoOrder6236KeyStride = sizeof(TContractKey);

// How many keys of a 0x6236 body can be read: the count the head asks for,
// cut to the whole keys present in bodySize bytes at `stride`. A negative
// count, or a stride shorter than a key (keys would overlap), reads none.
constexpr std::uint32_t AutoOrder6236KeysPresent(std::int32_t keyCount, std::uint32_t bodySize,
                                                 std::uint16_t stride) {
  constexpr std::uint32_t head = sizeof(TAutoOrder6236Body);
  constexpr std::uint32_t key = sizeof(TContractKey);
  if (keyCount <= 0 || stride < key || bodySize < head + key) return 0;
  const std::uint32_t fit = (bodySize - head - key) / stride + 1;
  return static_cast<std::uint32_t>(keyCount) < fit ? static_cast<std::uint32_t>(keyCount) : fit;
}

// Offset of key i inside a 0x6236 body.
constexpr std::size_t AutoOrder6236KeyOffset(std::uint32_t index, std::uint16_t stride) {
  return sizeof(TAutoOrder6236Body) + std::size_t{index} * stride;
}

}  // namespace korvane
