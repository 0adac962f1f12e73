// The frame that carries every request, answer and notification between the
// client and ServiceHost: a 31-byte header followed by fixed-size records.
// Also the service letters, the reply-channel table, the answer-id rules and
// the record sizes of the table and settings answers.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace korvane {

inline constexpr std::uint8_t kFrameMagic = '#';
inline constexpr std::uint16_t kFrameVersion = 1;
inline constexpr std::uint32_t kFrameHeaderSize = 31;
inline constexpr std::uint32_t kFrameMaxLength = 0x1FFFF;
// Every frame is built in a zeroed buffer of this size.
inline constexpr std::size_t kFrameBufferSize = 0x20000;

// Header error codes.
inline constexpr std::int32_t kErrUnhandledProtocol = 950001;
inline constexpr std::int32_t kErrAlreadyConnected = 950003;
inline constexpr std::int32_t kErrPluginsMissing = 950004;

// Service letters (`Kind`).
inline constexpr char kKindAccess = 'A';
inline constexpr char kKindQuote = 'Q';
inline constexpr char kKindHistory = 'H';  // handled exactly as 'Q' on input
inline constexpr char kKindTrade = 'T';
inline constexpr char kKindTable = 'R';    // reply channel only
inline constexpr char kKindChart = 'U';    // reply channel only

#pragma pack(push, 1)
struct TFrameHeader {
  std::uint8_t Magic;            // '#'
  std::uint32_t Length;          // whole frame, header included
  std::uint16_t Version;         // 1
  char Kind;                     // service letter
  std::uint16_t ProtocolId;
  std::uint32_t Sequence;
  std::uint32_t ClientProcessId;
  std::uint32_t Channel;
  std::uint8_t MoreFollows;
  std::uint16_t RecordSize;
  std::uint16_t RecordCount;
  std::int32_t ErrorCode;
};
static_assert(sizeof(TFrameHeader) == 31);

// Record of RegisterPipeReq 0x0006.
struct TPipeReg {
  char Letter;
  std::uint32_t Channel;
};
static_assert(sizeof(TPipeReg) == 5);

// Record of AccessReq 0x0001: the client's product text ("korvane v9.5"),
// its language and its quote source type (the client's mode).
struct TAccessReq {
  char ProductText[21];
  std::uint16_t LanguageId;
  std::uint8_t QuoteSourceType;
};
static_assert(sizeof(TAccessReq) == 24);
#pragma pack(pop)

// A request may only carry these letters; anything else is answered 950001.
constexpr bool IsRequestKind(char kind) {
  return kind == kKindAccess || kind == kKindHistory || kind == kKindQuote || kind == kKindTrade;
}

// `Length` of a frame of fixed-size records.
constexpr std::uint32_t FrameLength(std::uint16_t recordSize, std::uint16_t recordCount) {
  return kFrameHeaderSize + std::uint32_t(recordSize) * recordCount;
}

// Id of the answer to a request: request id + 1, except for a few messages.
constexpr std::uint16_t ReplyProtocolId(std::uint16_t requestId) {
  switch (requestId) {
    case 0x3043: return 0x3041;
    case 0x3047: return 0x3047;
    case 0x3002: return 0x300B;
    case 0x3112: return 0x3105;
    default: return std::uint16_t(requestId + 1);
  }
}

// These answers are written to the reply pipe of channel 4 whatever channel
// the request named; their header still carries the request's channel.
inline constexpr std::uint32_t kFixedAnswerChannel = 4;
constexpr bool AnswerUsesFixedChannel(std::uint16_t answerId) {
  return answerId == 0x3033 || answerId == 0x3046 || answerId == 0x3049 || answerId == 0x31A1;
}

// Record size of the answers to trade-table queries and of the settings
// answers and notifications; 0 for any other id.
constexpr std::uint16_t ReplyRecordSize(std::uint16_t id) {
  switch (id) {
    case 0x4101: case 0x4103: case 0x4121: case 0x4125:
    case 0x4137: case 0x4139: case 0x413D: case 0x414A: return 959;
    case 0x4105: case 0x4107: case 0x4109: case 0x4123: return 457;
    case 0x410B: case 0x410D: case 0x410F: return 477;
    case 0x4111: return 316;
    case 0x4113: case 0x4115: return 296;
    case 0x4117: return 450;
    case 0x4119: return 262;
    case 0x411B: return 1042;
    case 0x411F: return 234;
    case 0x4127: return 669;
    case 0x4131: return 460;
    case 0x4133: return 2254;
    case 0x4135: return 281;
    case 0x413B: return 1578;
    case 0x4145: return 386;
    case 0x4148: return 591;
    case 0x414C: return 272;
    case 0x4151: case 0x4153: return 617;
    case 0x6003: case 0x6004: return 61;
    case 0x6013: case 0x6014: return 89;
    case 0x6023: case 0x6024: return 200;
    case 0x6033: case 0x6034: return 11;
    case 0x6043: case 0x6044: return 91;
    case 0x6055: case 0x6085: case 0x60C3: return 113;
    case 0x6065: return 121;
    case 0x6075: return 22;
    case 0x6095: return 109;
    case 0x60B5: return 759;
    case 0x6603: case 0x6604: return 82;
    default: return 0;
  }
}

// One reply channel number per letter A, Q, T, R and U, all 0 until the
// client registers its pipes; ids up to 0x1000 use a channel nothing sets.
// Written by the session dispatcher, read by every notifying thread.
class ChannelTable {
 public:
  // Stores the channel of a letter; false for a letter that has no channel.
  bool Set(char letter, std::uint32_t channel) {
    int i = IndexOf(letter);
    if (i < 0) return false;
    slots_[i].store(channel, std::memory_order_release);
    return true;
  }

  // Channel of a letter; 0 when unset or for a letter that has no channel.
  std::uint32_t Get(char letter) const {
    int i = IndexOf(letter);
    return i < 0 ? 0 : slots_[i].load(std::memory_order_acquire);
  }

  // Channel of a frame built without a request (a notification).
  std::uint32_t ForNotification(std::uint16_t protocolId) const {
    if (protocolId <= 0x1000) return 0;  // the channel nothing ever sets
    if (protocolId <= 0x2000) return Get(kKindQuote);
    if (protocolId <= 0x2FFF) return Get(kKindAccess);
    if (protocolId <= 0x3FFF) return Get(kKindTrade);
    if (protocolId <= 0x4FFF) return Get(kKindTable);
    if (protocolId <= 0x5FFF) return Get(kKindChart);
    return Get(kKindTrade);
  }

  void Reset() {
    for (auto& slot : slots_) slot.store(0, std::memory_order_release);
  }

 private:
  static constexpr int IndexOf(char letter) {
    switch (letter) {
      case kKindAccess: return 0;
      case kKindQuote: return 1;
      case kKindTrade: return 2;
      case kKindTable: return 3;
      case kKindChart: return 4;
      default: return -1;
    }
  }
  std::atomic<std::uint32_t> slots_[5] = {};
};

}  // namespace korvane
