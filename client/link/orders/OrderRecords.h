// The request records ClientLink builds field by field for the trade side
// (the whole-record requests go out as the caller passed them), and the
// record sizes of the trade answers it delivers.
#pragma once
#include <cstddef>
#include <cstdint>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>

namespace clientlink::orders {

#pragma pack(push, 1)
// Orders, fills, calculation parameters and the 0x3196 list of one account.
struct TTradeQryReq {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
};
static_assert(sizeof(TTradeQryReq) == 143);

// 0x3060: the query followed by the kind of positions asked for.
struct TPositionQryReq {
  TTradeQryReq Query;
  char PositionKind;  // always 'T' from ClientLink
};
static_assert(sizeof(TPositionQryReq) == 144);

struct TMoneyQryReq {
  char UserNo[21];
  char Sign[21];
  char Currency[21];
};
static_assert(sizeof(TMoneyQryReq) == 63);

// 0x3055, 0x3066, 0x31C0: two texts.
struct TTwoTextReq {
  char First[21];
  char Second[21];
};
static_assert(sizeof(TTwoTextReq) == 42);

struct TExt2ActionReq {
  char Text0[21];
  char Text21[21];
  std::int32_t RecordId;
  std::uint8_t Action;
};
static_assert(sizeof(TExt2ActionReq) == 47);

struct TQuickOperationReq {
  std::int32_t Operation;
  char UserNo[21];
  char ContractNo[101];
};
static_assert(sizeof(TQuickOperationReq) == 126);

struct TOptionMarginReq {
  char Sign[21];
  char UserNo[21];
  std::uint8_t Kind;
  char ContractNo[101];
  double Value;
};
static_assert(sizeof(TOptionMarginReq) == 152);

struct TTrade31C2Req {
  char Sign[21];
  char UserNo[21];
  char Code[11];
  std::uint8_t Kind;
};
static_assert(sizeof(TTrade31C2Req) == 54);
#pragma pack(pop)

// Bytes of the caller's record that the whole-record requests send.
inline constexpr std::uint32_t kMarkOrderSize = 56;
inline constexpr std::uint32_t kInputOrderSize = 382;
inline constexpr std::uint32_t kInputExecuteSize = 260;
inline constexpr std::uint32_t kInputMatchSize = 329;
inline constexpr std::uint32_t kInsertExt1Size = 1009;
inline constexpr std::uint32_t kInsertExt2Size = 267;
inline constexpr std::uint32_t kTrade304CSize = 50;
inline constexpr std::uint32_t kInsertOrderExSize = 437;
inline constexpr std::uint32_t kInsertOrderCheckSize = 447;
inline constexpr std::uint32_t kTrade3180Size = 496;
inline constexpr std::uint32_t kReq6580Size = 165;
inline constexpr std::uint32_t kTrade31A0Size = 64;

// Record sizes of the trade answers and pushes.
inline constexpr std::uint16_t kExchangeStateSize = 96;
inline constexpr std::uint16_t kTrade30B0HeadSize = 207;  // then n bytes, n the i32 at 202
inline constexpr std::size_t kTrade30B0LengthOffset = 202;
inline constexpr std::uint16_t kTrade30D0Size = 244;
inline constexpr std::uint16_t kTradeNtf3181Size = 247;
inline constexpr std::uint16_t kTradeNtf304ESize = 272;
inline constexpr std::uint16_t kDirectQrySize = 248;  // 0x31A1 and 0x31C3
inline constexpr std::uint16_t kTradeNtf31B1Size = 195;
inline constexpr std::uint16_t kTradeNtf31C1Size = 244;

}  // namespace clientlink::orders
