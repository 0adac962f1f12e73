/*
 * Turns Kingstar API records into wire frames and back, driven by two tables expanded from
 * KsFields.inc and KsMessages.inc. Encode finds a message by number, takes its record's field list
 * by type name and writes the fields that hold something behind a 12-byte head. Decode walks the
 * same table the other way and checks each length before it copies. Reader gathers stream bytes
 * and passes whole frames to Decode. The lookup tables are function-local statics, built on first
 * use and not changed afterwards, so pointers and references into them stay valid.
 */
#include "KsWire.h"

#include <cstring>
#include <map>
#include <type_traits>

namespace kswire {

using namespace KingstarAPI;

namespace {

// Arrays are tested first, so an array member counts as text. A type that matches no test becomes
// 'd', for which Fits demands 8 bytes; a member of another type needs a branch here and in Fits.
template <class T>
constexpr char KindOf() {
  if constexpr (std::is_array_v<T>) return 't';
  else if constexpr (std::is_same_v<T, char>) return 'c';
  else if constexpr (std::is_same_v<T, int>) return 'i';
  else if constexpr (std::is_same_v<T, short>) return 's';
  else return 'd';
}

const std::map<std::string, std::vector<FieldInfo>>& Fields() {
  static const std::map<std::string, std::vector<FieldInfo>> k = [] {
    std::map<std::string, std::vector<FieldInfo>> m;
// The record's name is the map key, so it has to be spelled as in KS_MSG, whose name FieldsOf is
// asked for.
#define KS_FIELD(R, F, TAG)                                                                                 \
  m[#R].push_back(FieldInfo{TAG, static_cast<uint32_t>(offsetof(R, F)), static_cast<uint32_t>(sizeof(R::F)), \
                            KindOf<decltype(R::F)>(), #F});
#include "KsFields.inc"
#undef KS_FIELD
    return m;
  }();
  return k;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void PutField(std::vector<uint8_t>& out, uint16_t tag, const void* bytes, size_t n) {
  Put16(out, tag);
  // The length travels in 16 bits, so n must stay below 65,536.
  Put16(out, static_cast<uint16_t>(n));
  const auto* b = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), b, b + n);
}

std::vector<uint8_t> Head(uint16_t message, uint8_t flags, int32_t requestId) {
  std::vector<uint8_t> out;
  out.reserve(256);
  // Holds the place of the length, which SetLength fills in once the fields are written.
  Put32(out, 0);
  Put16(out, message);
  out.push_back(flags);
  out.push_back(0);
  Put32(out, static_cast<uint32_t>(requestId));
  return out;
}
void SetLength(std::vector<uint8_t>& out) {
  // The length leaves out its own four bytes: a frame with no fields has 12 bytes and says 8.
  uint32_t n = static_cast<uint32_t>(out.size() - 4);
  std::memcpy(out.data(), &n, 4);  // little-endian hosts only, as the rest of sim/
}

// Whether a field of that kind and width may carry n bytes.
bool Fits(const FieldInfo& f, size_t n) {
  switch (f.kind) {
    // One byte stays free for the NUL: a text of width 11 takes at most 10 bytes.
    case 't': return n <= f.width - 1;
    case 'c': return n == 1;
    case 'i': return n == 4;
    case 's': return n == 2;
    default: return n == 8;
  }
}

}  // namespace

const std::vector<MessageInfo>& Messages() {
  static const std::vector<MessageInfo> k = {
#define KS_MSG(NAME, NUMBER, RECORD, KIND) {NUMBER, #NAME, #RECORD, sizeof(RECORD), Kind::KIND},
#define REQ Req
#define REQNOID ReqNoId
#define RSP Rsp
#define RTN Rtn
#define ERRRTN ErrRtn
#define EXTREQ Req
#define EXTRSP Rsp
#include "KsMessages.inc"
#undef REQ
#undef REQNOID
#undef RSP
#undef RTN
#undef ERRRTN
#undef EXTREQ
#undef EXTRSP
#undef KS_MSG
  };
  return k;
}

const MessageInfo* FindMessage(uint16_t number) {
  static const std::map<uint16_t, const MessageInfo*> k = [] {
    std::map<uint16_t, const MessageInfo*> m;
    // The pointers aim into the static vector of Messages(), which does not change after it is
    // built. Of two entries with one number the later wins.
    for (const MessageInfo& i : Messages()) m[i.number] = &i;
    return m;
  }();
  auto it = k.find(number);
  return it == k.end() ? nullptr : it->second;
}

const MessageInfo* FindMessage(const std::string& name) {
  static const std::map<std::string, const MessageInfo*> k = [] {
    std::map<std::string, const MessageInfo*> m;
    for (const MessageInfo& i : Messages()) m[i.name] = &i;
    return m;
  }();
  auto it = k.find(name);
  return it == k.end() ? nullptr : it->second;
}

const std::vector<FieldInfo>& FieldsOf(const std::string& record) {
  static const std::vector<FieldInfo> none;
  auto it = Fields().find(record);
  return it == Fields().end() ? none : it->second;
}

std::vector<uint8_t> Encode(uint16_t message, int32_t requestId, bool last, const CThostFtdcRspInfoField* info,
                            const void* record) {
  // A number the table lacks still gives a frame with head and information, but without record or
  // kHasRecord.
  const MessageInfo* m = FindMessage(message);
  uint8_t flags = static_cast<uint8_t>((last ? kLast : 0) | (info ? kHasInfo : 0) | (record && m ? kHasRecord : 0));
  std::vector<uint8_t> out = Head(message, flags, requestId);
  if (info) {
    PutField(out, kTagErrorId, &info->ErrorID, 4);
    PutField(out, kTagErrorMsg, info->ErrorMsg, strnlen(info->ErrorMsg, sizeof info->ErrorMsg));
  }
  if (record && m) {
    const auto* r = static_cast<const uint8_t*>(record);
    for (const FieldInfo& f : FieldsOf(m->record)) {
      const uint8_t* p = r + f.offset;
      if (f.kind == 't') {
        // Stops at width - 1 even if the array has no NUL. An empty text is left out, since Decode
        // starts from a zeroed record.
        size_t n = strnlen(reinterpret_cast<const char*>(p), f.width - 1);
        if (n) PutField(out, f.tag, p, n);
      } else {
        bool zero = true;
        // Compares bytes, not values: 0.0 is left out, while -0.0 has its sign bit set and is
        // sent.
        for (uint32_t i = 0; i < f.width; ++i) zero = zero && p[i] == 0;
        if (!zero) PutField(out, f.tag, p, f.width);
      }
    }
  }
  SetLength(out);
  return out;
}

std::vector<uint8_t> EncodeRaw(uint16_t message, const std::vector<std::pair<uint16_t, std::string>>& fields) {
  std::vector<uint8_t> out = Head(message, kLast, 0);
  for (const auto& [tag, bytes] : fields) PutField(out, tag, bytes.data(), bytes.size());
  SetLength(out);
  return out;
}

bool Decode(const uint8_t* data, size_t size, Frame* out, std::string* why) {
  *out = Frame{};
  if (size < kHeadSize) {
    *why = "frame of " + std::to_string(size) + " bytes is shorter than its head";
    return false;
  }
  if (size > kMaxFrame) {
    *why = "frame of " + std::to_string(size) + " bytes is over 64 KiB";
    return false;
  }
  // The buffer must hold exactly one frame: 20 bytes have to say 16.
  if (Get32(data) != size - 4) {
    *why = "frame length does not match its bytes";
    return false;
  }
  out->message = Get16(data + 4);
  out->flags = data[6];
  out->requestId = static_cast<int32_t>(Get32(data + 8));
  const MessageInfo* m = FindMessage(out->message);
  bool link = out->message >= kHello && out->message <= kRspError;
  if (!m && !link) {
    *why = "unknown message " + std::to_string(out->message);
    return false;
  }
  const std::vector<FieldInfo>* fields = m ? &FieldsOf(m->record) : nullptr;
  out->hasInfo = out->flags & kHasInfo;
  // A link message has no record type, so the flag counts for table messages alone.
  out->hasRecord = m && (out->flags & kHasRecord);
  if (out->hasRecord) out->record.assign(m->size, 0);
  size_t at = kHeadSize;
  while (at < size) {
    if (size - at < 4) {
      *why = "field head runs past the frame";
      return false;
    }
    uint16_t tag = Get16(data + at), n = Get16(data + at + 2);
    at += 4;
    // at is not above size here, so the subtraction cannot wrap as at + n might.
    if (n > size - at) {
      *why = "field " + std::to_string(tag) + " of " + std::to_string(n) + " bytes runs past the frame";
      return false;
    }
    const uint8_t* p = data + at;
    at += n;
    if (tag == kTagErrorId || tag == kTagErrorMsg) {
      // The text must be shorter than the array; the zeroed info then keeps a NUL behind it.
      if ((tag == kTagErrorId && n != 4) || (tag == kTagErrorMsg && n >= sizeof out->info.ErrorMsg)) {
        *why = "response information field of " + std::to_string(n) + " bytes";
        return false;
      }
      if (tag == kTagErrorId) std::memcpy(&out->info.ErrorID, p, 4);
      else std::memcpy(out->info.ErrorMsg, p, n);
      continue;
    }
    if (link) {
      out->raw.emplace_back(tag, std::string(reinterpret_cast<const char*>(p), n));
      continue;
    }
    if (!out->hasRecord) continue;
    const FieldInfo* f = nullptr;
    for (const FieldInfo& c : *fields)
      if (c.tag == tag) f = &c;
    if (f == nullptr) continue;  // a field this kit's record does not have
    if (f->kind == 't' && std::memchr(p, 0, n) != nullptr) {
      *why = std::string("text field ") + f->name + " holds a NUL";
      return false;
    }
    if (!Fits(*f, n)) {
      *why = std::string("field ") + f->name + " of " + std::to_string(n) + " bytes does not fit its " +
             std::to_string(f->width);
      return false;
    }
    // Clearing first matters when a tag repeats: "ABCD" followed by "XY" leaves "XY", not "XYCD".
    std::memset(out->record.data() + f->offset, 0, f->width);
    std::memcpy(out->record.data() + f->offset, p, n);
  }
  return true;
}

void Reader::Add(const uint8_t* data, size_t n) {
  if (at_ > 0 && at_ == buf_.size()) {
    buf_.clear();
    at_ = 0;
  }
  buf_.insert(buf_.end(), data, data + n);
}

bool Reader::Next(Frame* out) {
  // A bad frame ends the stream for good, as why_ is not cleared again.
  if (Bad()) return false;
  size_t left = buf_.size() - at_;
  if (left < 4) return false;
  uint32_t length = Get32(buf_.data() + at_);
  // Checked before the rest has arrived, so a wrong length fails at once instead of waiting for
  // bytes. The range is 8 to 65,532.
  if (length < kHeadSize - 4 || length > kMaxFrame - 4) {
    why_ = "frame length " + std::to_string(length) + " out of range";
    return false;
  }
  if (left < 4 + length) return false;
  std::string why;
  bool ok = Decode(buf_.data() + at_, 4 + length, out, &why);
  at_ += 4 + length;
  // Used bytes are erased once they pass 64 KiB, not after each frame, which would move the
  // remainder every time.
  if (at_ > 65536) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(at_));
    at_ = 0;
  }
  if (!ok) why_ = why;
  return ok;
}

}  // namespace kswire
