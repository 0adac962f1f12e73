// DolveGateway's side of the order cloud's wire (sim/README.md, "Order
// cloud"): a u32 length, a u16 message id and the id's fixed record, all
// little-endian. simfront keeps a codec of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dolve {

enum : std::uint16_t {
  kMsgLogin = 1,
  kMsgLoginAnswer = 2,
  kMsgInsert = 3,
  kMsgModify = 4,
  kMsgCancel = 5,
  kMsgReport = 10,
  kMsgSuspend = 22,
  kMsgResume = 23,
  kMsgExt1Insert = 36,
  kMsgExt1Cancel = 37,
  kMsgExt1Report = 86,
  kMsgExt1Children = 87,
  kMsgExt2Insert = 42,
  kMsgExt2Action = 43,
  kMsgExt2Log = 44,
  kMsgExt2Report = 92,
  kMsgExt2Child = 93,
  kMsgExt2LogLine = 94,
};
inline constexpr std::size_t kRequestBytes = 325;
inline constexpr std::size_t kLongestFrame = 65536;

#pragma pack(push, 1)
struct WireLogin {
  char UserNo[21];
  char Password[51];
  char CompanyNo[11];
  char SiteNo[21];
  std::uint32_t Run;
};
static_assert(sizeof(WireLogin) == 108);
struct WireLoginAnswer {
  std::int32_t Error;
  char Text[201];
  char TradingDay[9];
};
static_assert(sizeof(WireLoginAnswer) == 214);
struct WireOrder {
  std::uint32_t OrderId;
  std::uint8_t Request[kRequestBytes];
};
static_assert(sizeof(WireOrder) == 329);
struct WireOrderId {
  std::uint32_t OrderId;
};
struct WireExt1 {
  std::uint32_t RecordId;
  std::uint8_t Record[1057];  // the hub's TExt1Record
};
static_assert(sizeof(WireExt1) == 1061);
// The leg orders of a spread order: its key text and sign, then the
// numbers ("%019do") of every leg order placed so far; the hub's event 87.
struct WireExt1Children {
  char KeyText[21];
  char Sign[21];
  std::uint16_t Count;
  char OrderNo[34][21];
  std::uint8_t Reserved[6];
};
static_assert(sizeof(WireExt1Children) == 764);
struct WireExt2 {
  std::uint32_t RecordId;
  std::uint8_t Record[540];  // the hub's TExt2Record
};
static_assert(sizeof(WireExt2) == 544);
struct WireExt2Action {
  std::uint32_t RecordId;
  char Action;  // 'S' suspend, 'R' resume, 'C' cancel, 'D' delete
};
static_assert(sizeof(WireExt2Action) == 5);
struct WireExt2Log {  // all log lines of a strategy order again
  char KeyText[21];
  std::int32_t Value;
};
static_assert(sizeof(WireExt2Log) == 25);
// A child order of a strategy order (the hub's event 93).
struct WireExt2Child {
  char KeyText[21];
  char Sign[21];
  char OrderNo[21];
};
static_assert(sizeof(WireExt2Child) == 63);
// One log line of a strategy order (the hub's event 94).
struct WireExt2LogLine {
  char KeyText[21];
  char Sign[21];
  char Reserved42[21];
  std::uint32_t RecordId;
  std::uint32_t Sequence;
  char Text[201];  // UTF-8
};
static_assert(sizeof(WireExt2LogLine) == 272);
struct WireReport {
  std::uint32_t OrderId;
  std::uint8_t Request[kRequestBytes];
  char OrderNo[21];
  char State;
  char InsertTime[21];
  char UpdateTime[21];
  char SystemNo[51];
  std::int32_t MatchQty;
  double MatchPrice;
  std::int32_t ErrorCode;
  char ErrorText[201];
};
static_assert(sizeof(WireReport) == 661);
#pragma pack(pop)

// The record size of an id; 0 when the id is unknown.
std::size_t RecordBytes(std::uint16_t id);

// One frame of the record (the host is little-endian, as the wire).
template <class Record>
std::vector<std::uint8_t> Encode(std::uint16_t id, const Record& r) {
  static_assert(sizeof(Record) < kLongestFrame);
  return EncodeBytes(id, &r, sizeof r);
}
std::vector<std::uint8_t> EncodeBytes(std::uint16_t id, const void* record, std::size_t size);

// Cuts frames from the bytes received. A frame of an unknown id, of a
// length beyond 64 KiB or whose record does not have its id's size stops
// it for good: failed() and reason() tell, and the link is dropped.
class FrameCutter {
 public:
  ~FrameCutter();
  void Feed(const std::uint8_t* bytes, std::size_t n);
  // The next whole frame: its id and record bytes.
  bool Take(std::uint16_t* id, std::vector<std::uint8_t>* record);
  bool failed() const { return !reason_.empty(); }
  const std::string& reason() const { return reason_; }

 private:
  std::vector<std::uint8_t> pending_;
  std::string reason_;
};

}  // namespace dolve
