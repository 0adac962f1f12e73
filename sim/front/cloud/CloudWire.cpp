/*
 * Turns the cloud's records into framed bytes and back. An Encode function fills an Out buffer of
 * the record's fixed size, writing each field at a fixed offset after the six header bytes. In the
 * other direction received bytes go into Reader::Add, Reader::Next cuts them into frames whose
 * record size fits their id, and a Decode function reads the fields. The offsets stand as plain
 * numbers on both sides, so an Encode function, its Decode partner and the size RecordSize gives
 * must change together.
 */
#include "CloudWire.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace simfront::cloud {

namespace {

// The last field ends the record: the u32 at 104 takes 4 bytes, which makes 108.
constexpr size_t kLoginSize = 108;
constexpr size_t kLoginAnswerSize = 214;
constexpr size_t kOrderSize = 4 + kInsertBytes;
constexpr size_t kOrderIdSize = 4;
// The report's last field is the 201-byte error text at 460, and 460 + 201 = 661.
constexpr size_t kReportSize = 661;

// Builds one frame. Offsets passed to its methods count from the start of the record, not of the
// frame, and are not checked against the size, so a caller has to keep offset plus width within
// the size it gave the constructor.
class Out {
 public:
  // The length field counts the two id bytes and the record but not itself. A 4-byte order id
  // record gives length 6 in a buffer of 10 bytes. The buffer starts as zeros, so whatever no
  // field writes goes out as zero.
  Out(uint16_t id, size_t size) : bytes_(6 + size, 0) {
    const uint32_t length = static_cast<uint32_t>(2 + size);
    for (int i = 0; i < 4; ++i) bytes_[i] = static_cast<uint8_t>(length >> (8 * i));
    bytes_[4] = static_cast<uint8_t>(id);
    bytes_[5] = static_cast<uint8_t>(id >> 8);
  }
  void U32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[6 + at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // The double's bit pattern is copied into an integer first, so that the shifts put it on the
  // wire in little-endian order whatever the host's own order is.
  void F64(size_t at, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) bytes_[6 + at + i] = static_cast<uint8_t>(u >> (8 * i));
  }
  // A text field of width bytes: at most width - 1 of them and a zero.
  void Text(size_t at, size_t width, const std::string& text) {
    // The terminating zero is not written here: it is there because the buffer began as zeros and
    // at most width - 1 bytes are copied. The limit counts bytes, not characters, so a 21-byte
    // field holds 20 bytes of text.
    std::memcpy(bytes_.data() + 6 + at, text.data(), std::min(text.size(), width - 1));
  }
  void Bytes(size_t at, const uint8_t* from, size_t n) { std::memcpy(bytes_.data() + 6 + at, from, n); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads without a bounds check, as do F64 and Text below. The Decode functions compare the
// record's size first and only then read.
uint32_t U32(const std::vector<uint8_t>& r, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(r[at + i]) << (8 * i);
  return v;
}
double F64(const std::vector<uint8_t>& r, size_t at) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(r[at + i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}
std::string Text(const std::vector<uint8_t>& r, size_t at, size_t width) {
  const char* p = reinterpret_cast<const char*>(r.data() + at);
  // strnlen stops at width, so a field filled to its last byte without a zero is read in full and
  // not past its end.
  return std::string(p, strnlen(p, width));
}

}  // namespace

// Reader::Next takes both the set of known ids and their sizes from here. An id missing from this
// switch gives 0, which turns the reader bad when such a frame arrives.
size_t RecordSize(uint16_t id) {
  switch (id) {
    case kLogin: return kLoginSize;
    case kLoginAnswer: return kLoginAnswerSize;
    case kInsert:
    case kModify: return kOrderSize;
    case kCancel:
    case kSuspend:
    case kResume: return kOrderIdSize;
    case kReport: return kReportSize;
    case kExt1Insert:
    case kExt1Report: return 4 + kExt1Bytes;
    case kExt1Cancel: return kOrderIdSize;
    case kExt1Children: return kExt1ChildrenBytes;
    case kExt2Insert:
    case kExt2Report: return 4 + kExt2Bytes;
    case kExt2Action: return 5;
    case kExt2Log: return 25;
    case kExt2Child: return 63;
    case kExt2LogLine: return 272;
    case kServiceLogin: return kServiceKeyBytes;
    case kServiceAnswer: return 4 + 4 + 201;
    case kServerStop: return 4 + kServerStopBytes;
    case kConditionOrder: return 4 + kInsertBytes + 72;
    case kServiceSpread: return 4 + kServiceSpreadBytes;
    case kServiceSpreadAction: return kServiceSpreadActionBytes;
    case kServiceSpreadState: return kServiceSpreadBytes;
    case kServiceSpreadLeg: return kServiceSpreadLegBytes;
    default: return 0;
  }
}

std::vector<uint8_t> EncodeLogin(const LoginRecord& r) {
  Out o(kLogin, kLoginSize);
  o.Text(0, 21, r.userNo);
  o.Text(21, 51, r.password);
  o.Text(72, 11, r.companyNo);
  o.Text(83, 21, r.siteNo);
  o.U32(104, r.run);
  return o.Take();
}

std::vector<uint8_t> EncodeLoginAnswer(const LoginAnswerRecord& r) {
  Out o(kLoginAnswer, kLoginAnswerSize);
  o.U32(0, static_cast<uint32_t>(r.error));
  o.Text(4, 201, r.text);
  o.Text(205, 9, r.tradingDay);
  return o.Take();
}

std::vector<uint8_t> EncodeOrder(uint16_t id, const OrderRecord& r) {
  Out o(id, kOrderSize);
  o.U32(0, r.orderId);
  o.Bytes(4, r.insert, kInsertBytes);
  return o.Take();
}

std::vector<uint8_t> EncodeOrderId(uint16_t id, uint32_t orderId) {
  Out o(id, kOrderIdSize);
  o.U32(0, orderId);
  return o.Take();
}

std::vector<uint8_t> EncodeReport(const ReportRecord& r) {
  Out o(kReport, kReportSize);
  o.U32(0, r.orderId);
  o.Bytes(4, r.insert, kInsertBytes);
  o.Text(329, 21, r.orderNo);
  // The state is a single char, copied as one raw byte at 350, between the order number (329 to
  // 349) and the insert time at 351.
  o.Bytes(350, reinterpret_cast<const uint8_t*>(&r.state), 1);
  o.Text(351, 21, r.insertTime);
  o.Text(372, 21, r.updateTime);
  o.Text(393, 51, r.systemNo);
  o.U32(444, static_cast<uint32_t>(r.matchQty));
  o.F64(448, r.matchPrice);
  o.U32(456, static_cast<uint32_t>(r.errorCode));
  o.Text(460, 201, r.errorText);
  return o.Take();
}

// Both directions share this layout, so the caller picks the id: the same record travels as
// kExt1Insert or as kExt1Report.
std::vector<uint8_t> EncodeExt1(uint16_t id, uint32_t recordId, const uint8_t (&record)[kExt1Bytes]) {
  Out o(id, 4 + kExt1Bytes);
  o.U32(0, recordId);
  o.Bytes(4, record, kExt1Bytes);
  return o.Take();
}

std::vector<uint8_t> EncodeExt1Children(const std::string& key, const std::string& sign,
                                        const std::vector<std::string>& orderNumbers) {
  Out o(kExt1Children, kExt1ChildrenBytes);
  o.Text(0, 21, key);
  o.Text(21, 21, sign);
  // Numbers past the 34th are left out, and the count written is the reduced one, so it agrees
  // with the entries that follow. The 34th starts at 44 + 21 * 33 = 737 and ends before 758; the
  // last six of the 764 bytes stay zero.
  const size_t n = std::min(orderNumbers.size(), kExt1MaxChildren);
  const uint8_t count[2] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
  o.Bytes(42, count, 2);
  for (size_t k = 0; k < n; ++k) o.Text(44 + 21 * k, 21, orderNumbers[k]);
  return o.Take();
}

std::vector<uint8_t> EncodeServiceAnswer(uint32_t request, int32_t code, const std::string& text) {
  Out o(kServiceAnswer, 4 + 4 + 201);
  o.U32(0, request);
  o.U32(4, static_cast<uint32_t>(code));
  o.Text(8, 201, text);
  return o.Take();
}

// Like the other Decode functions it leaves its outputs untouched when the size is wrong and
// returns false.
bool DecodeServiceLogin(const std::vector<uint8_t>& r, std::string* key) {
  if (r.size() != kServiceKeyBytes) return false;
  *key = Text(r, 0, kServiceKeyBytes);
  return true;
}

bool DecodeConditionOrder(const std::vector<uint8_t>& r, uint32_t* request, uint8_t (&order)[kInsertBytes],
                          uint8_t (&stops)[72]) {
  if (r.size() != 4 + kInsertBytes + 72) return false;
  *request = U32(r, 0);
  std::memcpy(order, r.data() + 4, kInsertBytes);
  std::memcpy(stops, r.data() + 4 + kInsertBytes, 72);
  return true;
}

bool DecodeServiceSpread(const std::vector<uint8_t>& r, uint32_t* request, std::vector<uint8_t>* spread) {
  if (r.size() != 4 + kServiceSpreadBytes) return false;
  *request = U32(r, 0);
  spread->assign(r.begin() + 4, r.end());
  return true;
}

// The fields are packed without padding: after the action byte at 8 the price starts at 9, which
// is not aligned for a double, so F64 puts it together byte by byte.
bool DecodeServiceSpreadAction(const std::vector<uint8_t>& r, SpreadAction* out) {
  if (r.size() != kServiceSpreadActionBytes) return false;
  out->request = U32(r, 0);
  out->id = U32(r, 4);
  out->action = static_cast<char>(r[8]);
  out->price = F64(r, 9);
  out->quantity = U32(r, 17);
  return true;
}

std::vector<uint8_t> EncodeServiceSpreadState(const std::vector<uint8_t>& spread) {
  Out o(kServiceSpreadState, kServiceSpreadBytes);
  // A shorter record is filled up with zeros and a longer one is cut, so the frame has its fixed
  // size either way.
  o.Bytes(0, spread.data(), std::min(spread.size(), kServiceSpreadBytes));
  return o.Take();
}

std::vector<uint8_t> EncodeServiceSpreadLeg(uint32_t id, int leg, const std::string& orderNumber) {
  Out o(kServiceSpreadLeg, kServiceSpreadLegBytes);
  o.U32(0, id);
  const uint8_t which = static_cast<uint8_t>(leg);
  o.Bytes(4, &which, 1);
  o.Text(5, 21, orderNumber);
  return o.Take();
}

bool DecodeServerStop(const std::vector<uint8_t>& r, uint32_t* request, uint8_t (&stop)[kServerStopBytes]) {
  if (r.size() != 4 + kServerStopBytes) return false;
  *request = U32(r, 0);
  std::memcpy(stop, r.data() + 4, kServerStopBytes);
  return true;
}

std::vector<uint8_t> EncodeExt2(uint32_t recordId, const uint8_t (&record)[kExt2Bytes]) {
  Out o(kExt2Report, 4 + kExt2Bytes);
  o.U32(0, recordId);
  o.Bytes(4, record, kExt2Bytes);
  return o.Take();
}

bool DecodeExt2(const std::vector<uint8_t>& r, uint32_t* recordId, uint8_t (&record)[kExt2Bytes]) {
  if (r.size() != 4 + kExt2Bytes) return false;
  *recordId = U32(r, 0);
  std::memcpy(record, r.data() + 4, kExt2Bytes);
  return true;
}

std::vector<uint8_t> EncodeExt2Child(const std::string& key, const std::string& sign, const std::string& orderNo) {
  Out o(kExt2Child, 63);
  o.Text(0, 21, key);
  o.Text(21, 21, sign);
  o.Text(42, 21, orderNo);
  return o.Take();
}

std::vector<uint8_t> EncodeExt2LogLine(const std::string& key, const std::string& sign, uint32_t recordId,
                                       uint32_t sequence, const std::string& text) {
  Out o(kExt2LogLine, 272);
  // Offsets 42 to 62 are skipped and stay zero; the record id follows them at 63.
  o.Text(0, 21, key);
  o.Text(21, 21, sign);
  o.U32(63, recordId);
  o.U32(67, sequence);
  o.Text(71, 201, text);
  return o.Take();
}

bool DecodeExt1(const std::vector<uint8_t>& r, uint32_t* recordId, uint8_t (&record)[kExt1Bytes]) {
  if (r.size() != 4 + kExt1Bytes) return false;
  *recordId = U32(r, 0);
  std::memcpy(record, r.data() + 4, kExt1Bytes);
  return true;
}

bool DecodeLogin(const std::vector<uint8_t>& r, LoginRecord* out) {
  if (r.size() != kLoginSize) return false;
  out->userNo = Text(r, 0, 21);
  out->password = Text(r, 21, 51);
  out->companyNo = Text(r, 72, 11);
  out->siteNo = Text(r, 83, 21);
  out->run = U32(r, 104);
  return true;
}

bool DecodeLoginAnswer(const std::vector<uint8_t>& r, LoginAnswerRecord* out) {
  if (r.size() != kLoginAnswerSize) return false;
  out->error = static_cast<int32_t>(U32(r, 0));
  out->text = Text(r, 4, 201);
  out->tradingDay = Text(r, 205, 9);
  return true;
}

bool DecodeOrder(const std::vector<uint8_t>& r, OrderRecord* out) {
  if (r.size() != kOrderSize) return false;
  out->orderId = U32(r, 0);
  std::memcpy(out->insert, r.data() + 4, kInsertBytes);
  return true;
}

// Serves the messages whose whole record is a single id, cancels of strategy order records among
// them.
bool DecodeOrderId(const std::vector<uint8_t>& r, uint32_t* orderId) {
  if (r.size() != kOrderIdSize) return false;
  *orderId = U32(r, 0);
  return true;
}

bool DecodeReport(const std::vector<uint8_t>& r, ReportRecord* out) {
  if (r.size() != kReportSize) return false;
  out->orderId = U32(r, 0);
  std::memcpy(out->insert, r.data() + 4, kInsertBytes);
  out->orderNo = Text(r, 329, 21);
  out->state = static_cast<char>(r[350]);
  out->insertTime = Text(r, 351, 21);
  out->updateTime = Text(r, 372, 21);
  out->systemNo = Text(r, 393, 51);
  out->matchQty = static_cast<int32_t>(U32(r, 444));
  out->matchPrice = F64(r, 448);
  out->errorCode = static_cast<int32_t>(U32(r, 456));
  out->errorText = Text(r, 460, 201);
  return true;
}

// Frames already cut are removed here and not in Next, so Next can hand out several frames from
// one read by moving at_ alone. Once the reader is bad it takes no more bytes; why_ is not reset,
// so that state is final.
void Reader::Add(const uint8_t* bytes, size_t n) {
  if (Bad()) return;
  if (at_ > 0) {  // what was cut already goes, wiped
    explicit_bzero(buf_.data(), at_);
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ = 0;
  }
  buf_.insert(buf_.end(), bytes, bytes + n);
}

// False means either that more bytes are needed or that the stream is bad, so a caller has to ask
// Bad() after the last false. The frame is copied out and stays valid after further Add calls.
bool Reader::Next(Frame* out) {
  if (Bad() || buf_.size() - at_ < 6) return false;
  const uint8_t* p = buf_.data() + at_;
  const uint32_t length = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                          static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  const uint16_t id = static_cast<uint16_t>(p[4] | p[5] << 8);
  // The header is judged as soon as its six bytes are there, before the record has arrived, so a
  // wrong length or id ends the link without its body being collected first. The lower bound of 2
  // also keeps length - 2 below from wrapping round.
  if (length < 2 || length > kMaxFrame) {
    why_ = "frame length " + std::to_string(length) + " out of range";
    return false;
  }
  const size_t want = RecordSize(id);
  if (want == 0) {
    why_ = "unknown message " + std::to_string(id);
    return false;
  }
  if (length - 2 != want) {
    why_ = "message " + std::to_string(id) + " of " + std::to_string(length - 2) + " bytes, not " +
           std::to_string(want);
    return false;
  }
  // Nothing has been consumed at this point: at_ still stands at the header, and the next call
  // reads it again with more bytes behind it.
  if (buf_.size() - at_ < 4 + static_cast<size_t>(length)) return false;  // the rest is yet to come
  out->id = id;
  // With length 6 this copies bytes 6 to 9, the four of the record, and at_ then moves on by 10.
  out->record.assign(p + 6, p + 4 + length);
  at_ += 4 + length;
  return true;
}

Reader::~Reader() {
  if (!buf_.empty()) explicit_bzero(buf_.data(), buf_.size());
}

}  // namespace simfront::cloud
