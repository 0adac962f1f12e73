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
  kExt1Children = 87,  // server: the leg orders a spread order placed
  kExt2Insert = 42,    // client: hub record id, the hub's 540-byte strategy order record
  kExt2Action = 43,    // client: hub record id, action 'S', 'R', 'C', 'D'
  kExt2Log = 44,       // client: key text[21], i32: all log lines of the order again
  kExt2Report = 92,    // server: hub record id, the record
  kExt2Child = 93,     // server: key text[21], sign[21], child order number[21]
  kExt2LogLine = 94,   // server: key text, sign, [21] zero, u32 record id, u32 sequence, UTF-8 text[201]
  // SharedServices' service link.
  kServiceLogin = 100,   // client: the service key
  kServiceAnswer = 101,  // server: request number (0: the login), code, text
  kServerStop = 102,     // client: request number, the 165-byte server stop record
  kConditionOrder = 103, // client: request number, the 325-byte order request, its 72-byte stop part
  kServiceSpread = 104,        // client: request number, SharedServices' 1,424-byte spread order record
  kServiceSpreadAction = 105,  // client: request number, u32 id, action, f64 price, u32 quantity
  kServiceSpreadState = 106,   // server: the spread order record in its state now
  kServiceSpreadLeg = 107,     // server: u32 id, the leg (0-3), the leg order's number[21]
};

constexpr size_t kInsertBytes = 325;
constexpr size_t kExt1Bytes = 1057;
// Offsets in the strategy order record.
constexpr size_t kExt1User = 21;       // [21]
constexpr size_t kExt1RecordId = 562;  // u32
constexpr size_t kExt1State = 754;
constexpr size_t kExt1Text = 755;      // [201]
constexpr size_t kExt1Error = 956;     // i32
// The spread order the record carries.
constexpr size_t kExt1Sign = 0;           // [21]
constexpr size_t kExt1Spread = 42;        // [101] the spread's key text "DCE|S|A|2305|2309"
constexpr size_t kExt1Legs = 143;         // [4][51] leg contract texts "SHFE|F|CU|2309"
constexpr size_t kExt1Formula = 347;      // [51] "A-B", over the legs A-D; empty: by the ratios
constexpr size_t kExt1LegCount = 398;     // i32
constexpr size_t kExt1Type = 402;         // '0', 'E' all legs at once; 'A'-'D', '1'-'4' that leg first
constexpr size_t kExt1LegSide = 403;      // [4] 'B', 'S': the leg's side when the spread is bought
constexpr size_t kExt1LegRatio = 407;     // [4] i32
constexpr size_t kExt1Direct = 478;       // 'B', 'S'
constexpr size_t kExt1LegOffset = 479;    // [4] 'O', 'C', 'T'
constexpr size_t kExt1LegHedge = 483;     // [4]
constexpr size_t kExt1LegPriceKind = 487; // [4] 'L', 'Q', 'M', 'm'
constexpr size_t kExt1LegPriceAdd = 491;  // [4] f64
constexpr size_t kExt1Validity = 524;     // '1' good till cancelled
constexpr size_t kExt1Quantity = 529;     // i32 spread lots
constexpr size_t kExt1Done = 533;         // i32 spread lots done
constexpr size_t kExt1Trigger = 537;      // f64
constexpr size_t kExt1Condition = 546;    // 'G', 'L'
constexpr size_t kExt1WindowBegin = 566;  // [4] u32 HHMMSS
constexpr size_t kExt1WindowEnd = 582;    // [4] u32 HHMMSS
constexpr size_t kExt1Split = 670;        // non-zero: one spread lot at a time
constexpr size_t kExt1CancelAfter = 671;  // i32 seconds (types '1'-'4')
constexpr size_t kExt1Key = 712;          // [21] the cloud's number
constexpr size_t kExt1Time = 733;         // [21] last change
constexpr size_t kExt1LegOrdered = 1025;  // [4] i32
constexpr size_t kExt1LegFilled = 1041;   // [4] i32
// The leg order list (kExt1Children): key[21], sign[21], u16 count, order numbers [34][21].
constexpr size_t kExt1ChildrenBytes = 764;
constexpr size_t kExt1MaxChildren = 34;
constexpr size_t kMaxFrame = 64 * 1024;  // the length field's largest value

constexpr size_t kExt2Bytes = 540;
// Offsets in the strategy order record.
namespace ext2 {
constexpr size_t kSign = 0;        // [21]
constexpr size_t kUser = 21;       // [21]
constexpr size_t kContract = 42;   // [51] "SHFE|F|CU|2309"
constexpr size_t kDirect = 117;
constexpr size_t kOffset = 118;
constexpr size_t kHedge = 119;
constexpr size_t kKind = 120;      // 'A'-'L'
constexpr size_t kPriceType = 121; // 'A' the price, 'L' last, 'Q' own side, 'M' opposite, 'm' market
constexpr size_t kPrice = 122;     // f64
constexpr size_t kQuantity = 130;  // u32
constexpr size_t kParams = 134;    // [32]: u32 parameters 1-6, parameter 7 at 24
constexpr size_t kRecordId = 216;  // u32
constexpr size_t kKey = 220;       // [21] the cloud's number
constexpr size_t kState = 283;     // 'L' running, 'S', 'R', 'F', 'A', 'D', 'B'
constexpr size_t kFilled = 284;    // i32
constexpr size_t kChildren = 288;  // i32
constexpr size_t kAverage = 292;   // f64
constexpr size_t kShare = 308;     // f64 filled share, %
constexpr size_t kCode = 335;      // i32
constexpr size_t kText = 339;      // [201]
}  // namespace ext2

constexpr size_t kServiceKeyBytes = 65;
constexpr size_t kServerStopBytes = 165;
// Offsets in the server stop record.
namespace stop {
constexpr size_t kUserNo = 0;     // [21]
constexpr size_t kSign = 21;      // [21]
constexpr size_t kContract = 42;  // [101] "SHFE|F|CU|2309"
constexpr size_t kMode = 143;     // 1 the last, 0 the opposite best
constexpr size_t kLoss = 144;     // f64 ticks (S1)
constexpr size_t kProfit = 152;   // f64 ticks (S2)
constexpr size_t kTrail = 160;    // i32 ticks (S3)
constexpr size_t kEnabled = 164;  // 1 on, 0 off
}  // namespace stop

// SharedServices' spread order record (1,424 bytes): the client's request
// with the legs as sign-and-contract keys, the request's bytes from 510 on
// 136 earlier, then SharedServices' own fields from the id on.
constexpr size_t kServiceSpreadBytes = 1424;
constexpr size_t kServiceSpreadActionBytes = 4 + 4 + 1 + 8 + 4;
namespace svc {
constexpr size_t kSpreadNo = 0;         // [101]
constexpr size_t kDirect = 101;         // 'B' bought as defined, 'S' sold
constexpr size_t kLegDirect = 102;      // [4] each leg's own side
constexpr size_t kLegs = 106;           // [4] x 67: sign[21], exchange[11], type, commodity[11], contract[11] ...
constexpr size_t kLegKeyBytes = 67;
constexpr size_t kLegPriceType = 374;   // u32[4]: 0 last, 1 opposite, 2 own side, 3 market
constexpr size_t kLegPriceOffset = 390; // i32[4] ticks
constexpr size_t kLegRatio = 426;       // i64[4]
constexpr size_t kLegUserNo = 458;      // [4][21]
constexpr size_t kLegOffset = 626;      // [4]
constexpr size_t kLegHedge = 630;       // [4]
constexpr size_t kLegCount = 634;       // u64
constexpr size_t kMode = 642;           // u16: 1-10 the arbitrage modes, 11, 12, 14 stops, 13 a repair
constexpr size_t kSplit = 644;          // u8
constexpr size_t kOrderQty = 649;       // u32
constexpr size_t kCondition = 653;      // 'G', 'L'
constexpr size_t kTrigger = 654;        // f64
constexpr size_t kSecondTrigger = 662;  // u8
constexpr size_t kTrailDistance = 664;  // f64 (mode 14; the second price otherwise)
constexpr size_t kRepairOf = 676;       // u32: the order a repair completes
constexpr size_t kCancelTime = 680;     // u32 seconds (modes 5-8)
constexpr size_t kAutoOffset = 684;     // u8: legs open, or close what is held on the other side
constexpr size_t kCoverTime = 685;      // u32: automatic cover
constexpr size_t kRangeCount = 698;     // u32
constexpr size_t kBeginTime = 702;      // u32[4]
constexpr size_t kEndTime = 718;        // u32[4]
constexpr size_t kFishRange = 735;      // f64: fishing
constexpr size_t kId = 751;             // i32: SharedServices' number, the cloud's key
constexpr size_t kLegRemain = 759;      // i32[4] lots still to fill
constexpr size_t kLegFilled = 775;      // u32[4]
constexpr size_t kLegPrice = 791;       // f64[4] average fill price
constexpr size_t kPrice = 823;          // f64 the spread price it fired at
constexpr size_t kOrderState = 831;     // '2' waiting, 'D' suspended, '5' legs working, '6', '9', 'A', 'B'
constexpr size_t kListState = 832;      // 'A' working, 'E' finished
constexpr size_t kSubStatus = 833;      // the order state as the lists show it
constexpr size_t kDone = 834;           // i32 spread lots filled
constexpr size_t kFinalText = 1403;     // [21] GBK
}  // namespace svc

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
std::vector<uint8_t> EncodeExt1Children(const std::string& key, const std::string& sign,
                                        const std::vector<std::string>& orderNumbers);
std::vector<uint8_t> EncodeExt2(uint32_t recordId, const uint8_t (&record)[kExt2Bytes]);
bool DecodeExt2(const std::vector<uint8_t>& frame, uint32_t* recordId, uint8_t (&record)[kExt2Bytes]);
std::vector<uint8_t> EncodeExt2Child(const std::string& key, const std::string& sign, const std::string& orderNo);
std::vector<uint8_t> EncodeExt2LogLine(const std::string& key, const std::string& sign, uint32_t recordId,
                                       uint32_t sequence, const std::string& text);
bool DecodeExt1(const std::vector<uint8_t>& frame, uint32_t* recordId, uint8_t (&record)[kExt1Bytes]);

std::vector<uint8_t> EncodeServiceAnswer(uint32_t request, int32_t code, const std::string& text);
// kServiceLogin: the key (wiped from the record by the caller).
bool DecodeServiceLogin(const std::vector<uint8_t>& record, std::string* key);
// kServerStop: the request number and the record.
// kConditionOrder: the request number, the order request and its stop part.
bool DecodeConditionOrder(const std::vector<uint8_t>& record, uint32_t* request, uint8_t (&order)[kInsertBytes],
                          uint8_t (&stops)[72]);
bool DecodeServerStop(const std::vector<uint8_t>& record, uint32_t* request, uint8_t (&stop)[kServerStopBytes]);
bool DecodeServiceSpread(const std::vector<uint8_t>& record, uint32_t* request, std::vector<uint8_t>* spread);
struct SpreadAction {
  uint32_t request = 0, id = 0;
  char action = 0;  // 'C' cancel, 'S' suspend, 'R' resume, 'M' move the trigger
  double price = 0;
  uint32_t quantity = 0;
};
bool DecodeServiceSpreadAction(const std::vector<uint8_t>& record, SpreadAction* out);
std::vector<uint8_t> EncodeServiceSpreadState(const std::vector<uint8_t>& spread);
constexpr size_t kServiceSpreadLegBytes = 4 + 1 + 21;
std::vector<uint8_t> EncodeServiceSpreadLeg(uint32_t id, int leg, const std::string& orderNumber);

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
