#include "KingstarFrontWire.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>

namespace simfront::kingstarwire {

namespace {

struct Msg {
  const char* name;
  const char* record;
  uint32_t size;
};
struct Field {
  uint16_t tag;
  size_t at;
  size_t width;
  char kind;  // t text, c char, i int, s short, d double
  const char* name;
};

template <class T>
constexpr char KindOf() {
  if constexpr (std::is_array_v<T>) return 't';
  else if constexpr (std::is_same_v<T, char>) return 'c';
  else if constexpr (std::is_same_v<T, int>) return 'i';
  else if constexpr (std::is_same_v<T, short>) return 's';
  else return 'd';
}

const std::map<uint16_t, Msg>& Messages() {
  static const std::map<uint16_t, Msg> k = {
#define KF_MSG(NAME, NUMBER, RECORD) {NUMBER, Msg{#NAME, #RECORD, sizeof(RECORD)}},
#define KF_FIELD(R, F, TAG)
#define KF_TAG(TAG, MOST)
#include "KingstarFrontTables.inc"
#undef KF_MSG
#undef KF_FIELD
#undef KF_TAG
  };
  return k;
}

const std::map<std::string, std::vector<Field>>& Fields() {
  static const std::map<std::string, std::vector<Field>> k = [] {
    std::map<std::string, std::vector<Field>> m;
#define KF_MSG(NAME, NUMBER, RECORD)
#define KF_FIELD(R, F, TAG) m[#R].push_back(Field{TAG, offsetof(R, F), sizeof(R::F), KindOf<decltype(R::F)>(), #F});
#define KF_TAG(TAG, MOST)
#include "KingstarFrontTables.inc"
#undef KF_MSG
#undef KF_FIELD
#undef KF_TAG
    return m;
  }();
  return k;
}

const std::map<uint16_t, size_t>& Most() {
  static const std::map<uint16_t, size_t> k = {
#define KF_MSG(NAME, NUMBER, RECORD)
#define KF_FIELD(R, F, TAG)
#define KF_TAG(TAG, MOST) {TAG, MOST},
#include "KingstarFrontTables.inc"
#undef KF_MSG
#undef KF_FIELD
#undef KF_TAG
  };
  return k;
}

void U16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(static_cast<uint8_t>(v & 0xFF));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(std::vector<uint8_t>& o, uint32_t v) {
  for (int s = 0; s < 32; s += 8) o.push_back(static_cast<uint8_t>((v >> s) & 0xFF));
}
uint16_t R16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t R32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Tagged(std::vector<uint8_t>& o, uint16_t tag, const uint8_t* p, size_t n) {
  U16(o, tag);
  U16(o, static_cast<uint16_t>(n));
  o.insert(o.end(), p, p + n);
}

}  // namespace

uint16_t NumberOf(const std::string& name) {
  static const std::map<std::string, uint16_t> k = [] {
    std::map<std::string, uint16_t> m;
    for (const auto& [n, msg] : Messages()) m[msg.name] = n;
    return m;
  }();
  auto it = k.find(name);
  return it == k.end() ? 0 : it->second;
}

std::string NameOf(uint16_t number) {
  auto it = Messages().find(number);
  return it == Messages().end() ? std::string() : it->second.name;
}

uint32_t RecordSizeOf(uint16_t number) {
  auto it = Messages().find(number);
  return it == Messages().end() ? 0 : it->second.size;
}

std::vector<std::pair<size_t, size_t>> TextFieldsNamed(uint16_t message, const std::string& field) {
  std::vector<std::pair<size_t, size_t>> out;
  auto m = Messages().find(message);
  if (m == Messages().end()) return out;
  auto fields = Fields().find(m->second.record);
  if (fields == Fields().end()) return out;
  for (const Field& f : fields->second)
    if (f.kind == 't' && field == f.name) out.emplace_back(f.at, f.width);
  return out;
}

std::string Show(const KFrame& f) {
  auto m = Messages().find(f.message);
  if (m == Messages().end()) return {};
  std::string out = m->second.name;
  auto fields = Fields().find(m->second.record);
  if (!f.hasRecord || fields == Fields().end() || f.record.size() < m->second.size) return out;
  for (const Field& fd : fields->second) {
    const uint8_t* p = f.record.data() + fd.at;
    std::string name = fd.name;
    bool secret = name.find("Password") != std::string::npos || name.find("PassWord") != std::string::npos ||
                  name == "AuthCode" || name == "OneTimePassword" || name == "PIN";
    out += ' ' + name + '=';
    if (secret) {
      out += "***";
    } else if (fd.kind == 't') {
      out.append(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), fd.width));
    } else if (fd.kind == 'c') {
      if (*p) out += static_cast<char>(*p);
    } else if (fd.kind == 'i') {
      int v;
      std::memcpy(&v, p, 4);
      out += std::to_string(v);
    } else if (fd.kind == 's') {
      short v;
      std::memcpy(&v, p, 2);
      out += std::to_string(v);
    } else {
      double v;
      std::memcpy(&v, p, 8);
      char b[32];
      std::snprintf(b, sizeof b, "%.10g", v);
      out += b;
    }
  }
  return out;
}

std::vector<uint8_t> Write(const KFrame& f) {
  auto m = Messages().find(f.message);
  bool record = f.hasRecord && m != Messages().end() && f.record.size() >= m->second.size;
  std::vector<uint8_t> o;
  U32(o, 0);
  U16(o, f.message);
  o.push_back(static_cast<uint8_t>((f.flags & kLast) | (f.hasInfo ? kInfo : 0) | (record ? kRecord : 0)));
  o.push_back(0);
  U32(o, static_cast<uint32_t>(f.requestId));
  if (f.hasInfo) {
    uint8_t id[4];
    std::memcpy(id, &f.errorId, 4);
    Tagged(o, kTagErrorId, id, 4);
    std::string msg = f.errorMsg.substr(0, 255);
    Tagged(o, kTagErrorMsg, reinterpret_cast<const uint8_t*>(msg.data()), msg.size());
  }
  for (const auto& [tag, bytes] : f.raw) Tagged(o, tag, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (record) {
    auto fields = Fields().find(m->second.record);
    if (fields != Fields().end())
      for (const Field& fd : fields->second) {
        const uint8_t* p = f.record.data() + fd.at;
        size_t n = fd.width;
        if (fd.kind == 't') {
          n = strnlen(reinterpret_cast<const char*>(p), fd.width);
          if (n == 0) continue;
        } else {
          bool any = false;
          for (size_t i = 0; i < n; ++i) any = any || p[i];
          if (!any) continue;
        }
        Tagged(o, fd.tag, p, n);
      }
  }
  uint32_t length = static_cast<uint32_t>(o.size() - 4);
  for (int i = 0; i < 4; ++i) o[static_cast<size_t>(i)] = static_cast<uint8_t>((length >> (8 * i)) & 0xFF);
  return o;
}

void Reader::Add(const uint8_t* data, size_t n) {
  if (at_ == buf_.size()) {
    buf_.clear();
    at_ = 0;
  }
  buf_.insert(buf_.end(), data, data + n);
}

bool Reader::Next(KFrame* out) {
  if (Bad() || buf_.size() - at_ < 4) return false;
  const uint32_t length = R32(buf_.data() + at_);
  if (length < kHead - 4) {
    why_ = "a frame of " + std::to_string(length + 4) + " bytes is shorter than its head";
    return false;
  }
  if (length > kMaxFrame - 4) {
    why_ = "a frame of " + std::to_string(length + 4) + " bytes is over 64 KiB";
    return false;
  }
  if (buf_.size() - at_ < 4 + length) return false;
  const uint8_t* p = buf_.data() + at_;
  const uint8_t* end = p + 4 + length;
  at_ += 4 + length;
  *out = KFrame{};
  out->message = R16(p + 4);
  out->flags = p[6];
  out->requestId = static_cast<int32_t>(R32(p + 8));
  bool link = out->message >= kHello && out->message <= kRspError;
  auto m = Messages().find(out->message);
  if (!link && m == Messages().end()) {
    why_ = "message " + std::to_string(out->message) + " is not Kingstar's";
    return false;
  }
  out->hasInfo = (out->flags & kInfo) != 0;
  out->hasRecord = !link && (out->flags & kRecord) != 0;
  const std::vector<Field>* fields = nullptr;
  if (out->hasRecord) {
    out->record.assign(m->second.size, 0);
    auto it = Fields().find(m->second.record);
    if (it != Fields().end()) fields = &it->second;
  }
  for (const uint8_t* q = p + kHead; q < end;) {
    if (end - q < 4) {
      why_ = "a field head is cut off";
      return false;
    }
    uint16_t tag = R16(q), n = R16(q + 2);
    q += 4;
    if (n > end - q) {
      why_ = "field " + std::to_string(tag) + " claims " + std::to_string(n) + " bytes the frame does not have";
      return false;
    }
    const uint8_t* v = q;
    q += n;
    if (tag == kTagErrorId || tag == kTagErrorMsg) {
      if (tag == kTagErrorId ? n != 4 : n > 255) {
        why_ = "response information of a bad length";
        return false;
      }
      if (tag == kTagErrorId) std::memcpy(&out->errorId, v, 4);
      else out->errorMsg.assign(reinterpret_cast<const char*>(v), n);
      continue;
    }
    if (link) {
      out->raw.emplace_back(tag, std::string(reinterpret_cast<const char*>(v), n));
      continue;
    }
    auto most = Most().find(tag);
    if (most == Most().end()) continue;  // a tag of a later kit
    if (n > most->second) {
      why_ = "field " + std::to_string(tag) + " of " + std::to_string(n) + " bytes, over its " +
             std::to_string(most->second);
      return false;
    }
    if (fields == nullptr) continue;
    for (const Field& f : *fields) {
      if (f.tag != tag) continue;
      if (f.kind != 't' && n != f.width) {
        why_ = "field " + std::to_string(tag) + " of " + std::to_string(n) + " bytes for a number of " +
               std::to_string(f.width);
        return false;
      }
      if (f.kind == 't' && std::memchr(v, 0, n) != nullptr) {
        why_ = "text field " + std::to_string(tag) + " holds a NUL";
        return false;
      }
      size_t copy = f.kind == 't' ? std::min<size_t>(n, f.width - 1) : n;
      std::memset(out->record.data() + f.at, 0, f.width);
      std::memcpy(out->record.data() + f.at, v, copy);
    }
  }
  if (at_ > 65536) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ = 0;
  }
  return true;
}

}  // namespace simfront::kingstarwire
