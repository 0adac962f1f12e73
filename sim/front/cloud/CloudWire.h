// The order cloud's wire (sim/README.md, "Order cloud"): frames of a u32
// length (the bytes after it), a u16 message id and one fixed record per id,
// little-endian, over TLS. simfront's side of it; DolveGateway has its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simfront::cloud {

enum MessageId : uint16_t {
  kLogin = 1,        // client: user, password, company, site, run
  kLoginAnswer = 2,  // server: error, text, trading day
  kInsert = 3,       // client: hub order id, the 325-byte order request
  kModify = 4,       // client: hub order id, the changed request
  kCancel = 5,       // client: hub order id
  kReport = 10,      // server: one state of a held order
  kSuspend = 22,     // client: hub order id
  kResume = 23,      // client: hub order id
  kExt1Insert = 36,  // client: hub record id, the hub's 1,057-byte strategy order record
  kExt1Cancel = 37,  // client: hub record id
  kExt1Report = 86,  // server: one state of a held strategy order record
};

constexpr size_t kInsertBytes = 325;
constexpr size_t kExt1Bytes = 1057;
// Offsets in the strategy order record.
constexpr size_t kExt1User = 21;       // [21]
constexpr size_t kExt1RecordId = 562;  // u32
constexpr size_t kExt1State = 754;
constexpr size_t kExt1Text = 755;      // [201]
constexpr size_t kExt1Error = 956;     // i32
constexpr size_t kMaxFrame = 64 * 1024;  // the length field's largest value

// The record size of a message id; 0 for an unknown id.
size_t RecordSize(uint16_t id);

struct LoginRecord {
  std::string userNo, password, companyNo, siteNo;
  uint32_t run = 0;  // the client process's run: hub order ids belong to one run
};
struct LoginAnswerRecord {
  int32_t error = 0;
  std::string text;  // GBK
  std::string tradingDay;
};
struct OrderRecord {  // kInsert, kModify
  uint32_t orderId = 0;
  uint8_t insert[kInsertBytes] = {};
};
struct ReportRecord {
  uint32_t orderId = 0;
  uint8_t insert[kInsertBytes] = {};
  std::string orderNo;
  char state = 0;
  std::string insertTime, updateTime;  // "YYYY-MM-DD HH:MM:SS", China time
  std::string systemNo;
  int32_t matchQty = 0;
  double matchPrice = 0;
  int32_t errorCode = 0;
  std::string errorText;  // GBK
};

std::vector<uint8_t> EncodeLogin(const LoginRecord& r);
std::vector<uint8_t> EncodeLoginAnswer(const LoginAnswerRecord& r);
std::vector<uint8_t> EncodeOrder(uint16_t id, const OrderRecord& r);
std::vector<uint8_t> EncodeOrderId(uint16_t id, uint32_t orderId);  // kCancel, kSuspend, kResume
std::vector<uint8_t> EncodeReport(const ReportRecord& r);
// kExt1Insert, kExt1Report: a record id and the record.
std::vector<uint8_t> EncodeExt1(uint16_t id, uint32_t recordId, const uint8_t (&record)[kExt1Bytes]);
bool DecodeExt1(const std::vector<uint8_t>& frame, uint32_t* recordId, uint8_t (&record)[kExt1Bytes]);

bool DecodeLogin(const std::vector<uint8_t>& record, LoginRecord* out);
bool DecodeLoginAnswer(const std::vector<uint8_t>& record, LoginAnswerRecord* out);
bool DecodeOrder(const std::vector<uint8_t>& record, OrderRecord* out);
bool DecodeOrderId(const std::vector<uint8_t>& record, uint32_t* orderId);
bool DecodeReport(const std::vector<uint8_t>& record, ReportRecord* out);

struct Frame {
  uint16_t id = 0;
  std::vector<uint8_t> record;
};

// Collects bytes and cuts frames. A frame longer than kMaxFrame, of an
// unknown id or whose record is not its id's size makes the reader bad: the
// link is dropped (Why() tells why).
class Reader {
 public:
  void Add(const uint8_t* bytes, size_t n);
  bool Next(Frame* out);
  bool Bad() const { return !why_.empty(); }
  const std::string& Why() const { return why_; }
  // Wipes what is buffered (a login's password may be in it).
  ~Reader();

 private:
  std::vector<uint8_t> buf_;
  size_t at_ = 0;
  std::string why_;
};

}  // namespace simfront::cloud
