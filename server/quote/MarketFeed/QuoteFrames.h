// The frames of the quote and history links: 'C', a kind ('1' plain, '3'
// LZO, '4' IDEA, '5' IDEA over LZO), a u16 payload length (at most 32768),
// the payload. Every plain payload starts with the 56-byte packet header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Idea.h"

namespace marketfeed {

// The cipher of the quote links is the shared one.
using platform::IdeaDecrypt;
using platform::IdeaEncrypt;
using platform::IdeaSetKey;
using platform::TIdeaKey;

inline constexpr std::size_t kFrameHeadSize = 4;
inline constexpr std::size_t kMaxFramePayload = 32768;
inline constexpr std::size_t kPacketHeaderSize = 56;
inline constexpr std::size_t kHelloBodySize = 322;
inline constexpr std::size_t kLogonBodySize = 124;
inline constexpr std::size_t kKeyAnswerMinFrame = 468;  // frame head, header, 408 body bytes

#pragma pack(push, 1)
struct TPacketHeader {
  std::uint16_t HeaderTag;  // 4
  std::uint16_t Language;
  char CompanyText[11];     // logon only
  std::uint8_t HelloFlag;   // 2 in the hello and the heartbeat
  std::uint16_t Command;
  std::uint32_t RequestId;
  std::uint32_t Reserved22;
  char LastFlag;            // '0' in requests and on an answer's last packet
  std::uint16_t RecordSize; // the body length in single-record requests
  std::uint16_t RecordCount;
  std::int32_t ErrorCode;   // replies
  std::uint8_t Reserved35[21];
};
static_assert(sizeof(TPacketHeader) == kPacketHeaderSize);

struct THelloBody {
  std::uint32_t Nonce1;
  std::uint8_t HelloVersion;  // 2
  std::uint32_t Nonce2;
  std::uint32_t Nonce3;
  std::uint32_t Nonce4;
  char PublicKeyText[301];
  std::uint32_t Nonce5;
};
static_assert(sizeof(THelloBody) == kHelloBodySize);

struct TLogonBody {
  char LinkLetter;      // 'U' quote link, 'W' history link
  char User[51];
  char Password[21];    // each byte shifted by the password offset
  char ClientText[51];
};
static_assert(sizeof(TLogonBody) == kLogonBodySize);
#pragma pack(pop)

enum : std::uint16_t {
  kCmdHeartbeat = 0,
  kCmdHello = 2,
  kCmdKeyAnswer = 3,
  kCmdHisLogon = 4,
  kCmdHisLogonRsp = 5,
  kCmdQuoteLogon = 8,
  kCmdQuoteLogonRsp = 9,
  kCmdContractQry = 312,
  kCmdContractData = 306,
  kCmdContractEnd = 313,
  kCmdUnderlyingQry = 336,
  kCmdUnderlyingEnd = 337,
  kCmdUnderlyingData = 338,
  kCmdUnderlyingNotice = 339,
  kCmdTimeBucketQry = 2816,
  kCmdTimeBucketEnd = 2817,
  kCmdTimeBucketData = 2818,
  kCmdCommodityBucketQry = 2822,
  kCmdCommodityBucketEnd = 2823,
  kCmdCommodityBucketData = 2824,
  kCmdTempTemplateQry = 2896,
  kCmdTempTemplateEnd = 2897,
  kCmdTempTemplateData = 2898,
  kCmdForcedLogout = 2960,
  kCmdStockStrikeQry = 2976,
  kCmdStockStrikeRsp = 2977,
  kCmdStockData = 2978,
  kCmdUserRightQry = 2992,
  kCmdUserRightRsp = 2993,
  kCmdServerTexts = 2994,
};

// A plain frame as the handler receives it: the 4-byte head then the payload.
using FrameHandler = std::function<void(const std::uint8_t* frame, std::size_t length)>;

// Splits received bytes into frames and hands every usable one to the handler
// as a plain frame. Returns the bytes consumed (whole frames only) or -1 when
// the stream is broken (no 'C' where a frame starts, or a length above
// 32768). Frames that cannot be decompressed or decrypted, kinds '4' and '5'
// without a receive key, and unknown kinds are dropped. A decrypted or
// unpacked frame is handed over from the calling thread's own buffer, which
// the next such frame of that thread overwrites: a handler copies what it
// keeps and parses no frames itself.
int ParseQuoteFrames(const std::uint8_t* data, std::size_t length, const FrameHandler* handler,
                     const TIdeaKey* receiveKey);

// A header with the version tag, the language and the fields given.
TPacketHeader MakeHeader(std::uint16_t command, std::uint16_t language, std::uint16_t recordSize,
                         std::uint16_t recordCount = 1);
// Frames of each kind around a payload; empty when it does not fit.
std::vector<std::uint8_t> PlainFrame(const std::uint8_t* payload, std::size_t n);
// LZO1X-1; empty when compression fails.
std::vector<std::uint8_t> CompressedFrame(const std::uint8_t* payload, std::size_t n);
std::vector<std::uint8_t> EncryptedFrame(const std::uint8_t* payload, std::size_t n, const TIdeaKey& sendKey);

// The 378-byte hello packet with fresh random values.
std::vector<std::uint8_t> BuildHelloPacket(std::uint16_t language, const std::string& publicKeyText);
// The 56-byte heartbeat packet.
std::vector<std::uint8_t> BuildHeartbeatPacket(std::uint16_t language);

// LZO1X decompression in safe mode into at most `max` bytes; false on error.
bool LzoDecompress(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>* out, std::size_t max);
bool LzoCompress(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>* out);

}  // namespace marketfeed
