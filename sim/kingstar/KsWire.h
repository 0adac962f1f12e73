// The kit's side of the Kingstar wire (KsWire.md): a frame is a 12-byte
// head (u32 length of what follows it, u16 message, u8 flags, u8 0, i32
// request id) and tagged fields (u16 tag, u16 length, the bytes). Records
// travel field by field, so a field the other side reads at another width
// or place is still the same field. simfront's front has its own codec
// over its own records, written from the same document.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kingstar/KSTradeApi.h"

namespace kswire {

constexpr uint32_t kHeadSize = 12;
constexpr uint32_t kMaxFrame = 64 * 1024;  // the whole frame, head included
constexpr uint8_t kLast = 1, kHasInfo = 2, kHasRecord = 4;

// Messages of the link itself (the table's messages are 100 and up).
enum : uint16_t { kHello = 1, kFrontReady = 2, kNsQuery = 3, kNsAnswer = 4, kFailRequests = 5, kRspError = 6 };
// Tags of the link messages' fields and of the response information.
enum : uint16_t {
  kTagMagic = 1001,
  kTagKind = 1002,
  kTagPrivateResume = 1003,
  kTagPublicResume = 1004,
  kTagBuild = 1005,
  kTagAddress = 1006,
  kTagCount = 1007,
  kTagErrorId = 0xFFF0,
  kTagErrorMsg = 0xFFF1,
};

enum class Kind : uint8_t { Req, ReqNoId, Rsp, Rtn, ErrRtn };

struct MessageInfo {
  uint16_t number;
  const char* name;
  const char* record;  // the record's type name
  uint32_t size;       // sizeof the record
  Kind kind;
};
// Null for a number the table does not have.
const MessageInfo* FindMessage(uint16_t number);
const MessageInfo* FindMessage(const std::string& name);
const std::vector<MessageInfo>& Messages();

struct FieldInfo {
  uint16_t tag;
  uint32_t offset;
  uint32_t width;  // bytes of the member (texts: with the NUL)
  char kind;       // t text, c char, i int, s short, d double
  const char* name;
};
// The fields of a record type by its name (empty for an unknown one).
const std::vector<FieldInfo>& FieldsOf(const std::string& record);

struct Frame {
  uint16_t message = 0;
  uint8_t flags = 0;
  int32_t requestId = 0;
  bool hasInfo = false;
  KingstarAPI::CThostFtdcRspInfoField info{};
  bool hasRecord = false;
  std::vector<uint8_t> record;  // the message's record, decoded (its size)
  // Link messages: their fields as raw bytes by tag.
  std::vector<std::pair<uint16_t, std::string>> raw;
  bool isLast() const { return flags & kLast; }
};

// A table message with its record (null: none) and information (null: none).
std::vector<uint8_t> Encode(uint16_t message, int32_t requestId, bool last, const KingstarAPI::CThostFtdcRspInfoField* info,
                            const void* record);
// A link message with raw fields.
std::vector<uint8_t> EncodeRaw(uint16_t message, const std::vector<std::pair<uint16_t, std::string>>& fields);

// Splits a byte stream into checked frames. Bad() after a frame that is
// too short or too long (over 64 KiB), of an unknown message, or whose
// field runs past the frame or has a length its field cannot hold: the
// caller drops the link.
class Reader {
 public:
  void Add(const uint8_t* data, size_t n);
  bool Next(Frame* out);
  bool Bad() const { return !why_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  std::vector<uint8_t> buf_;
  size_t at_ = 0;
  std::string why_;
};

// Decodes one whole frame (head included); false with the reason.
bool Decode(const uint8_t* data, size_t size, Frame* out, std::string* why);

}  // namespace kswire
