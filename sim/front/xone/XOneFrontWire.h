// simfront's reader and writer of the X-One wire, written from
// sim/xone/WIRE.md alone (the stand-in's codec is a separate program text):
// a frame is a u32 length, u16 message, u8 flags, u8 0, i32 request id,
// then the 88-byte information and the record when flagged.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace simfront::xonewire {

constexpr uint8_t kInfo = 1, kRecord = 2, kLast = 4;
constexpr size_t kInfoBytes = 88;
constexpr size_t kMaxFrameBytes = 65536;
constexpr uint16_t kHello = 1, kFrontReady = 2, kNsQuery = 3, kNsAnswer = 4, kFailRequests = 5, kRspError = 6;

struct XFrame {
  uint16_t message = 0;
  uint8_t flags = 0;
  int32_t requestId = 0;
  std::vector<uint8_t> info;    // 88 bytes or empty
  std::vector<uint8_t> record;  // the record or empty
};

// Record size of a message; -1 unknown.
long SizeOf(uint16_t message);
// Number of a message by its name; 0 unknown.
uint16_t NumberOf(const std::string& name);
std::string NameOf(uint16_t message);

std::vector<uint8_t> Write(const XFrame& f);

// Collects bytes and hands out whole checked frames; Bad() after a frame
// over 64 KiB, of an unknown message, or of the wrong size.
class Reader {
 public:
  void Add(const uint8_t* p, size_t n) { bytes_.insert(bytes_.end(), p, p + n); }
  // true with *out for each whole frame; false when none is complete or the
  // stream is bad.
  bool Next(XFrame* out);
  bool Bad() const { return !why_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  std::vector<uint8_t> bytes_;
  std::string why_;
};

}  // namespace simfront::xonewire
