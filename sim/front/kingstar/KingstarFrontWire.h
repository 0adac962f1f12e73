// simfront's codec of the Kingstar wire (sim/kingstar/KsWire.md), written
// apart from the kit's: its own tables over the exchange's CTP records and
// a few records of its own. A frame: u32 length of what follows, u16
// message, u8 flags, u8 0, i32 request id, then tagged fields (u16 tag,
// u16 length, the bytes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ctp/CtpFields.h"

namespace simfront::kingstarwire {

constexpr uint32_t kHead = 12;
constexpr uint32_t kMaxFrame = 65536;
constexpr uint8_t kLast = 1, kInfo = 2, kRecord = 4;
constexpr uint16_t kHello = 1, kFrontReady = 2, kNsQuery = 3, kNsAnswer = 4, kFailRequests = 5, kRspError = 6;
constexpr uint16_t kTagMagic = 1001, kTagKind = 1002, kTagPrivateResume = 1003, kTagPublicResume = 1004,
                   kTagBuild = 1005, kTagAddress = 1006, kTagCount = 1007, kTagErrorId = 0xFFF0,
                   kTagErrorMsg = 0xFFF1;

// The front's own records of the Kingstar messages the exchange has no
// CTP record for.
struct OptionCancelRecord {
  char BrokerID[11];
  char InvestorID[16];
  int Flag;
};
struct OptionCancelResult {
  int Result;
};
struct CfmmcKeyQuery {
  char BrokerID[11];
  char InvestorID[16];
};
struct CfmmcKey {
  char BrokerID[11];
  char ParticipantID[11];
  char AccountID[13];
  int KeyID;
  char CurrentKey[21];
};

// 0 / empty / 0 for what the table does not have.
uint16_t NumberOf(const std::string& name);
std::string NameOf(uint16_t number);
uint32_t RecordSizeOf(uint16_t number);

struct KFrame {
  uint16_t message = 0;
  uint8_t flags = kLast;
  int32_t requestId = 0;
  bool hasInfo = false;
  int32_t errorId = 0;
  std::string errorMsg;  // GBK, at most 255 bytes
  bool hasRecord = false;
  std::vector<uint8_t> record;  // the front's record of the message, its size
  std::vector<std::pair<uint16_t, std::string>> raw;  // link messages' fields
};

// The (offset, width) of every text field of that name in the message's
// record (contract codes and currencies are rewritten by name).
std::vector<std::pair<size_t, size_t>> TextFieldsNamed(uint16_t message, const std::string& field);
// The record's fields as "Name Field=value ..." (texts, chars and numbers;
// a password or code field shows ***).
std::string Show(const KFrame& f);

// Encodes the record (the message's record layout) field by field.
std::vector<uint8_t> Write(const KFrame& f);

class Reader {
 public:
  void Add(const uint8_t* data, size_t n);
  // false when no whole frame is buffered or the stream is bad.
  bool Next(KFrame* out);
  bool Bad() const { return !why_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  std::vector<uint8_t> buf_;
  size_t at_ = 0;
  std::string why_;
};

}  // namespace simfront::kingstarwire
