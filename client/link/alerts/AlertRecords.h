// The request records of the alert and shared-service requests as they go
// on the pipe, the sizes of the records the server pushes back, and the
// bounded text copies that fill them.
#pragma once
#include <cstddef>
#include <cstdint>

#include <korvane/ClientLinkApi.h>

namespace clientlink::alerts {

inline constexpr std::uint32_t kAlertPipe = 3;   // reply pipe of the 'Q' alert requests
inline constexpr std::uint32_t kSharedPipe = 5;  // reply pipe of the 'T' shared-service requests

inline constexpr std::uint16_t kPriceAlertSize = 351;
inline constexpr std::uint16_t kAlertKeySize = 101;
inline constexpr std::uint16_t kWideTextUnits = 201;
inline constexpr std::uint16_t kMessageKeySize = kWideTextUnits * 2;      // 402
inline constexpr std::uint16_t kMessageRecordSize = sizeof(korvane::TAlertMessage);
static_assert(kMessageRecordSize == 3 * kMessageKeySize);
inline constexpr std::uint32_t kRadarDataSize = 5050;
inline constexpr std::uint16_t kRadarParamsSize = 195;
inline constexpr std::uint16_t kRecord6800Size = 24;
inline constexpr std::uint16_t kItemSize = 101;  // one item of 0x6540 / 0x6543
// The most items one 0x6540 / 0x6543 frame holds below 131,072 bytes.
inline constexpr int kMaxItems = 1296;
// Flag bits 1, 3 and 4 of 0x6530, cleared when text b is empty.
inline constexpr std::int32_t kFlagsNeedingB = 0x1A;

#pragma pack(push, 1)
struct TRadarCodes5A15 {
  char A[21];
  char B[21];
  std::uint8_t Data[kRadarDataSize];
};
static_assert(sizeof(TRadarCodes5A15) == 5092);

struct TRadarStop5A19 {
  char A[21];
  char B[21];
};
static_assert(sizeof(TRadarStop5A19) == 42);

struct TReq6500 {
  char A[21];
  char B[21];
  char C[101];
  std::uint8_t Flag;
};
static_assert(sizeof(TReq6500) == 144);

struct TReq6520 {
  char A[21];
  char B[21];
  char C[101];
  std::uint8_t X;
  std::uint8_t Y;
};
static_assert(sizeof(TReq6520) == 145);

struct TReq6530 {
  char A[21];
  char B[21];
  char C[21];
  char D[101];
  std::uint8_t X;
  std::int32_t Flags;
};
static_assert(sizeof(TReq6530) == 169);

// Head of 0x6540 and 0x6543; n items of 101 bytes follow.
struct TItemsHead {
  char A[21];
  char B[21];
  std::int32_t N;
};
static_assert(sizeof(TItemsHead) == 46);

struct TReq6802 {
  char A[21];
  char B[21];
  std::uint8_t X;
  char C[101];
};
static_assert(sizeof(TReq6802) == 144);
#pragma pack(pop)

// Smallest bodies of the pushes whose records the subscribers read whole.
inline constexpr std::uint32_t kRadarResultSize = 353;  // 0x5A1B
inline constexpr std::uint32_t kRadarStateSize = 226;   // 0x5A1C
inline constexpr std::uint32_t kAlertQuoteSize = 109;   // 0x5A21
// 0x6551 / 0x6554: a 33-byte head, then a zero-terminated text.
inline constexpr std::uint32_t kNoticeHeadSize = 33;

// Copies a narrow text into a char[N] field: at most N - 1 bytes, never a
// split double-byte character, zero-filled. Reads at most N bytes of text.
void PutField(char* field, std::size_t size, const char* text);
template <std::size_t N>
void PutField(char (&field)[N], const char* text) {
  PutField(field, N, text);
}

// Copies a wide text into a UTF-16 field of `units` units: at most
// units - 1 units, never half a surrogate pair, zero-filled. Reads at most
// units - 1 characters of text.
void PutWideField(std::uint8_t* field, std::size_t units, const wchar_t* text);

}  // namespace clientlink::alerts
