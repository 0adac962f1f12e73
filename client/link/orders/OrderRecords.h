// The record sizes ClientLink's order part sends and delivers beyond the
// records both ends declare in korvane/TradeRequestRecords.h (the
// whole-record requests go out as the caller passed them).
#pragma once
#include <cstddef>
#include <cstdint>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>
#include <korvane/TradeRequestRecords.h>

namespace clientlink::orders {

#pragma pack(push, 1)
// 0x6157: read by ServiceHost's shared-service side.
struct TQuickOperationReq {
  std::int32_t Operation;
  char UserNo[21];
  char ContractNo[101];
};
static_assert(sizeof(TQuickOperationReq) == 126);
#pragma pack(pop)

// Bytes of the caller's record that the whole-record requests send.
inline constexpr std::uint32_t kMarkOrderSize = sizeof(korvane::TOrderMarkReq);
inline constexpr std::uint32_t kInputOrderSize = sizeof(korvane::TOrderInputReq);
inline constexpr std::uint32_t kInputExecuteSize = sizeof(korvane::TExecuteInputReq);
inline constexpr std::uint32_t kInputMatchSize = sizeof(korvane::TMatchInputReq);
inline constexpr std::uint32_t kInsertExt1Size = sizeof(korvane::TExt1InsertReq);
inline constexpr std::uint32_t kInsertExt2Size = sizeof(korvane::TExt2InsertReq);
inline constexpr std::uint32_t kTrade304CSize = sizeof(korvane::TExt2SubReq);
inline constexpr std::uint32_t kInsertOrderExSize = 437;
inline constexpr std::uint32_t kInsertOrderCheckSize = 447;
inline constexpr std::uint32_t kReq6580Size = 165;
inline constexpr std::uint32_t kTrade31A0Size = sizeof(korvane::TDirectQryReq);

// Record sizes of the trade answers and pushes.
inline constexpr std::uint16_t kExchangeStateSize = sizeof(korvane::TExchangeStateData);
inline constexpr std::uint16_t kTrade30D0Size = 244;
inline constexpr std::uint16_t kTradeNtf3181Size = 247;
inline constexpr std::uint16_t kTradeNtf304ESize = 272;
inline constexpr std::uint16_t kDirectQrySize = sizeof(korvane::TDirectQryRsp);  // 0x31A1 and 0x31C3
inline constexpr std::uint16_t kTradeNtf31B1Size = 195;
inline constexpr std::uint16_t kTradeNtf31C1Size = 244;

}  // namespace clientlink::orders
