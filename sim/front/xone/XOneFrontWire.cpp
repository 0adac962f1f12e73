#include "XOneFrontWire.h"

#include <cstring>
#include <map>

namespace simfront::xonewire {

namespace {
struct Known {
  uint16_t number;
  const char* name;
  long size;
};
const Known kKnown[] = {
    {kHello, "Hello", 36}, {kFrontReady, "FrontReady", 0}, {kNsQuery, "NameServerQuery", 29},
    {kNsAnswer, "NameServerAnswer", 128}, {kFailRequests, "FailRequests", 4}, {kRspError, "OnRspError", 0},
#define XONE_FRONT_MSG(number, name, size) {number, #name, size},
#include "XOneFrontMessages.inc"
#undef XONE_FRONT_MSG
};

const Known* Find(uint16_t m) {
  for (const Known& k : kKnown)
    if (k.number == m) return &k;
  return nullptr;
}

uint32_t Le32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xff);
}
}  // namespace

long SizeOf(uint16_t message) {
  const Known* k = Find(message);
  return k ? k->size : -1;
}

uint16_t NumberOf(const std::string& name) {
  for (const Known& k : kKnown)
    if (name == k.name) return k.number;
  return 0;
}

std::string NameOf(uint16_t message) {
  const Known* k = Find(message);
  return k ? k->name : "?";
}

std::vector<uint8_t> Write(const XFrame& f) {
  std::vector<uint8_t> out(12, 0);
  uint8_t flags = f.flags & kLast;
  if (!f.info.empty()) flags |= kInfo;
  if (!f.record.empty() || (f.flags & kRecord)) flags |= kRecord;
  out[4] = static_cast<uint8_t>(f.message & 0xff);
  out[5] = static_cast<uint8_t>(f.message >> 8);
  out[6] = flags;
  Put32(out, 8, static_cast<uint32_t>(f.requestId));
  if (!f.info.empty()) {
    out.insert(out.end(), f.info.begin(), f.info.end());
    out.resize(12 + kInfoBytes);
  }
  out.insert(out.end(), f.record.begin(), f.record.end());
  Put32(out, 0, static_cast<uint32_t>(out.size() - 4));
  return out;
}

bool Reader::Next(XFrame* out) {
  if (Bad() || bytes_.size() < 4) return false;
  uint32_t length = Le32(bytes_.data());
  if (length + 4ull > kMaxFrameBytes || length < 8) {
    why_ = "frame of " + std::to_string(length + 4ull) + " bytes";
    return false;
  }
  if (bytes_.size() < length + 4ull) return false;
  const uint8_t* p = bytes_.data();
  XFrame f;
  f.message = static_cast<uint16_t>(p[4] | (p[5] << 8));
  f.flags = p[6];
  f.requestId = static_cast<int32_t>(Le32(p + 8));
  long size = SizeOf(f.message);
  size_t body = length - 8;
  size_t want = ((f.flags & kInfo) ? kInfoBytes : 0) + ((f.flags & kRecord) ? static_cast<size_t>(size) : 0);
  if (size < 0 || p[7] != 0 || (f.flags & 0xf8) != 0 || body != want) {
    why_ = "frame of message " + std::to_string(f.message) + " does not match its table";
    return false;
  }
  const uint8_t* q = p + 12;
  if (f.flags & kInfo) {
    f.info.assign(q, q + kInfoBytes);
    q += kInfoBytes;
  }
  if (f.flags & kRecord) f.record.assign(q, q + size);
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length + 4));
  *out = std::move(f);
  return true;
}

}  // namespace simfront::xonewire
