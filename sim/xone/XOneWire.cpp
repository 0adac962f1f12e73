/*
 * Turns messages into length-prefixed frames and a received byte stream back into checked ones. A
 * table built from the message list gives the name and record size behind a message number.
 * Encode() writes a 12-byte header, then the optional information and record; FrameReader::Feed()
 * checks that layout against RecordSize() before it hands a frame on. Header numbers go low byte
 * first, but records are copied as they lie in memory, so both ends need the same packing.
 */
#include "XOneWire.h"

#include <cstring>

// Every message's name and record size, in the order of XOneMessages.def.
namespace XOneTradePlatform {
namespace {
struct Entry {
  const char* name;
  int size;
};
// An entry's place is its message number less 64, so the table and the enum must expand the same
// list in the same order.
const Entry kEntries[] = {
#define XONE_REQ(name, record) {#name, static_cast<int>(sizeof(record))},
#define XONE_REQNOID(name, record) {#name, static_cast<int>(sizeof(record))},
#define XONE_RSP(name, record) {#name, static_cast<int>(sizeof(record))},
#define XONE_RTN(name, record) {#name, static_cast<int>(sizeof(record))},
#define XONE_ERRRTN(name, record) {#name, static_cast<int>(sizeof(record))},
#include "xone/XOneMessages.def"
#undef XONE_REQ
#undef XONE_REQNOID
#undef XONE_RSP
#undef XONE_RTN
#undef XONE_ERRRTN
};
constexpr uint16_t kCount = sizeof kEntries / sizeof kEntries[0];
}  // namespace
}  // namespace XOneTradePlatform

namespace xone {

using XOneTradePlatform::CThostFtdcFensUserInfoField;
using XOneTradePlatform::CThostFtdcRspInfoField;
using XOneTradePlatform::kEntries;
using XOneTradePlatform::kCount;
constexpr uint16_t kFirst = 64;
// Stops the build when the enum and the table differ in length, since lookups index the table by
// message number.
static_assert(static_cast<uint16_t>(Msg::End) == kFirst + kCount);

namespace {

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The top byte is widened before its shift, as a byte from 0x80 up moved by 24 does not fit a
// signed int.
uint32_t GetU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
}  // namespace

// 0 means a known message without a record, which is not the same as -1.
int RecordSize(uint16_t msg) {
  switch (static_cast<Msg>(msg)) {
    case Msg::Hello: return sizeof(HelloRecord);
    case Msg::FrontReady: return 0;
    case Msg::NameServerQuery: return sizeof(CThostFtdcFensUserInfoField);
    case Msg::NameServerAnswer: return sizeof(AddressRecord);
    case Msg::FailRequests: return 4;
    case Msg::OnRspError: return 0;
    default: break;
  }
  if (msg >= kFirst && msg < static_cast<uint16_t>(Msg::End))
    return kEntries[msg - kFirst].size;
  return -1;
}

const char* MsgName(uint16_t msg) {
  switch (static_cast<Msg>(msg)) {
    case Msg::Hello: return "Hello";
    case Msg::FrontReady: return "FrontReady";
    case Msg::NameServerQuery: return "NameServerQuery";
    case Msg::NameServerAnswer: return "NameServerAnswer";
    case Msg::FailRequests: return "FailRequests";
    case Msg::OnRspError: return "OnRspError";
    default: break;
  }
  if (msg >= kFirst && msg < static_cast<uint16_t>(Msg::End))
    return kEntries[msg - kFirst].name;
  return "?";
}

std::vector<uint8_t> Encode(uint16_t msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* info,
                            const void* record, uint32_t recordSize) {
  std::vector<uint8_t> out;
  // The length leaves out its own four bytes: a bare frame says 8, one with the 36-byte Hello
  // record says 44.
  uint32_t body = kHeaderSize - 4 + (info ? kInfoSize : 0) + (record ? recordSize : 0);
  out.reserve(4 + body);
  PutU32(&out, body);
  out.push_back(static_cast<uint8_t>(msg));
  out.push_back(static_cast<uint8_t>(msg >> 8));
  out.push_back(static_cast<uint8_t>((info ? kHasInfo : 0) | (record ? kHasRecord : 0) | (isLast ? kIsLast : 0)));
  out.push_back(0);
  PutU32(&out, static_cast<uint32_t>(requestId));
  if (info) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(info);
    out.insert(out.end(), p, p + kInfoSize);
  }
  if (record) {
    const uint8_t* p = static_cast<const uint8_t*>(record);
    out.insert(out.end(), p, p + recordSize);
  }
  return out;
}

// The bytes of an unfinished frame stay in buffer_ for the next call. When a bad frame ends the
// loop, the good ones before it have already reached the handler.
bool FrameReader::Feed(const uint8_t* data, size_t size, const std::function<void(const Frame&)>& handler,
                       std::string* error) {
  buffer_.insert(buffer_.end(), data, data + size);
  size_t pos = 0;
  bool ok = true;
  while (buffer_.size() - pos >= 4) {
    const uint8_t* p = buffer_.data() + pos;
    uint32_t length = GetU32(p);
    if (length + 4 > kMaxFrame || length < kHeaderSize - 4) {
      *error = "frame length " + std::to_string(length) + " out of bounds";
      ok = false;
      break;
    }
    if (buffer_.size() - pos < 4 + length) break;
    Frame f;
    f.msg = static_cast<uint16_t>(p[4] | p[5] << 8);
    uint8_t flags = p[6];
    f.requestId = static_cast<int32_t>(GetU32(p + 8));
    f.isLast = (flags & kIsLast) != 0;
    f.hasInfo = (flags & kHasInfo) != 0;
    uint32_t rest = length - (kHeaderSize - 4);
    const uint8_t* q = p + kHeaderSize;
    int want = RecordSize(f.msg);
    // For an unknown message want is -1 and this sum means nothing; the want < 0 test below
    // refuses the frame before q or want is used.
    uint32_t need = (f.hasInfo ? kInfoSize : 0) + ((flags & kHasRecord) ? static_cast<uint32_t>(want) : 0);
    if (want < 0 || p[7] != 0 || (flags & ~(kHasInfo | kHasRecord | kIsLast)) != 0 || rest != need) {
      *error = std::string("bad frame of message ") + std::to_string(f.msg) + " (" + MsgName(f.msg) + ")";
      ok = false;
      break;
    }
    if (f.hasInfo) {
      std::memcpy(&f.info, q, kInfoSize);
      // The text comes from the peer, so its last byte is forced to zero before anyone reads it as
      // a C string.
      f.info.ErrorMsg[sizeof f.info.ErrorMsg - 1] = '\0';
      q += kInfoSize;
    }
    if (flags & kHasRecord) f.record.assign(q, q + want);
    pos += 4 + length;
    handler(f);
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
  return ok;
}

}  // namespace xone
