// The stand-in's side of the X-One wire (WIRE.md): message numbers, the
// record size each message carries, and the frame codec. simfront's X-One
// front has its own codec written from the same document.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xone/XOneFields.h"

namespace xone {

enum class Msg : uint16_t {
  Hello = 1,         // client -> front or name server, HelloRecord
  FrontReady = 2,    // front -> client, no record
  NameServerQuery = 3,   // client -> name server, CThostFtdcFensUserInfoField
  NameServerAnswer = 4,  // name server -> client, AddressRecord
  FailRequests = 5,  // front -> client, int32 count (fault for tests)
  OnRspError = 6,    // front -> client, information only
  BeforeFirst = 63,  // the table messages are numbered from 64
#define XONE_REQ(name, record) name,
#define XONE_REQNOID(name, record) name,
#define XONE_RSP(name, record) name,
#define XONE_RTN(name, record) name,
#define XONE_ERRRTN(name, record) name,
#include "xone/XOneMessages.def"
#undef XONE_REQ
#undef XONE_REQNOID
#undef XONE_RSP
#undef XONE_RTN
#undef XONE_ERRRTN
  End
};

// Size of the record a message carries; -1 for an unknown message.
int RecordSize(uint16_t msg);
const char* MsgName(uint16_t msg);

enum class HelloKind : uint8_t { Trader = 1, NameServer = 2 };

#pragma pack(push, 1)
struct HelloRecord {
  char magic[8];  // "KVXONE1"
  uint8_t kind;   // HelloKind
  uint8_t privateResume;
  uint8_t publicResume;
  uint8_t reserved;
  char build[24];
};
static_assert(sizeof(HelloRecord) == 36);
struct AddressRecord {
  char address[128];
};
#pragma pack(pop)

constexpr uint8_t kHasInfo = 1;
constexpr uint8_t kHasRecord = 2;
constexpr uint8_t kIsLast = 4;
constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kMaxFrame = 64 * 1024;
constexpr uint32_t kInfoSize = sizeof(XOneTradePlatform::CThostFtdcRspInfoField);

struct Frame {
  uint16_t msg = 0;
  int32_t requestId = 0;
  bool isLast = false;
  bool hasInfo = false;
  XOneTradePlatform::CThostFtdcRspInfoField info{};
  std::vector<uint8_t> record;  // empty without a record
};

std::vector<uint8_t> Encode(uint16_t msg, int32_t requestId, bool isLast,
                            const XOneTradePlatform::CThostFtdcRspInfoField* info, const void* record,
                            uint32_t recordSize);

// Splits a byte stream into checked frames; false (with the reason) on a
// frame over 64 KiB, of an unknown message, or whose record is not the
// size its table gives: the caller drops the peer.
class FrameReader {
 public:
  bool Feed(const uint8_t* data, size_t size, const std::function<void(const Frame&)>& handler,
            std::string* error);

 private:
  std::vector<uint8_t> buffer_;
};

}  // namespace xone
