#include "UfxCodec.h"

#include <cstring>

namespace simfront::ufx {

namespace {

constexpr uint32_t kMaxText = 1023;
constexpr uint32_t kMaxSets = 64;

template <typename T>
void Put(std::vector<uint8_t>* b, T v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  b->insert(b->end(), p, p + sizeof v);
}

void PutBytes(std::vector<uint8_t>* b, const void* p, std::size_t n) {
  Put<uint32_t>(b, static_cast<uint32_t>(n));
  const auto* q = static_cast<const uint8_t*>(p);
  b->insert(b->end(), q, q + n);
}

class In {
 public:
  In(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  template <typename T>
  bool Get(T* v) {
    if (n_ - at_ < sizeof(T)) return false;
    std::memcpy(v, p_ + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool Bytes(std::size_t k, std::string* out) {
    if (n_ - at_ < k) return false;
    out->assign(reinterpret_cast<const char*>(p_ + at_), k);
    at_ += k;
    return true;
  }
  std::size_t Left() const { return n_ - at_; }

 private:
  const uint8_t* p_;
  std::size_t n_;
  std::size_t at_ = 0;
};

}  // namespace

const std::string* Dataset::Find(std::size_t row, const std::string& name) const {
  if (row >= rows.size()) return nullptr;
  for (std::size_t i = 0; i < names.size() && i < rows[row].size(); ++i)
    if (names[i] == name) return &rows[row][i];
  return nullptr;
}

std::string Dataset::Text(std::size_t row, const std::string& name) const {
  const std::string* v = Find(row, name);
  return v ? *v : std::string();
}

bool ReadMessage(const uint8_t* data, std::size_t size, Message* out, std::string* why) {
  if (data == nullptr) size = 0;
  In in(data, size);
  Message m;
  uint32_t n = 0;
  std::string bytes;
  if (!in.Get(&m.function) || !in.Get(&m.packetType) || !in.Get(&m.issueType) || !in.Get(&m.errorNo) ||
      !in.Get(&m.returnCode)) {
    *why = "business message shorter than its head";
    return false;
  }
  if (!in.Get(&n) || n > kMaxText || !in.Bytes(n, &m.errorText)) {
    *why = "error text length out of range";
    return false;
  }
  if (!in.Get(&n) || !in.Bytes(n, &bytes)) {
    *why = "key length out of range";
    return false;
  }
  m.key.assign(bytes.begin(), bytes.end());
  if (!in.Get(&n) || !in.Bytes(n, &bytes)) {
    *why = "content length out of range";
    return false;
  }
  m.content.assign(bytes.begin(), bytes.end());
  if (in.Left() != 0) {
    *why = std::to_string(in.Left()) + " bytes after the content";
    return false;
  }
  *out = std::move(m);
  return true;
}

std::vector<uint8_t> WriteMessage(const Message& m) {
  std::vector<uint8_t> b;
  for (int32_t v : {m.function, m.packetType, m.issueType, m.errorNo, m.returnCode}) Put<int32_t>(&b, v);
  PutBytes(&b, m.errorText.data(), std::min<std::size_t>(m.errorText.size(), kMaxText));
  PutBytes(&b, m.key.data(), m.key.size());
  PutBytes(&b, m.content.data(), m.content.size());
  return b;
}

bool ReadPack(const uint8_t* data, std::size_t size, std::vector<Dataset>* out, std::string* why) {
  if (data == nullptr) size = 0;
  In in(data, size);
  uint32_t sets = 0;
  if (!in.Get(&sets) || sets > kMaxSets) {
    *why = "dataset count out of range";
    return false;
  }
  std::vector<Dataset> result;
  for (uint32_t s = 0; s < sets; ++s) {
    Dataset d;
    uint16_t fields = 0;
    if (!in.Get(&fields)) {
      *why = "dataset head cut short";
      return false;
    }
    for (uint16_t f = 0; f < fields; ++f) {
      uint8_t len = 0, type = 0;
      int32_t width = 0, scale = 0;
      std::string name;
      if (!in.Get(&len) || !in.Bytes(len, &name) || !in.Get(&type) || !in.Get(&width) || !in.Get(&scale)) {
        *why = "field " + std::to_string(f) + " cut short";
        return false;
      }
      d.names.push_back(std::move(name));
      d.types.push_back(static_cast<char>(type));
    }
    uint32_t rows = 0;
    // Every value takes at least its 4-byte length; rows without fields
    // would take none.
    if (!in.Get(&rows) || (fields == 0 ? rows != 0 : rows > in.Left() / (4u * fields))) {
      *why = "row count out of range";
      return false;
    }
    for (uint32_t r = 0; r < rows; ++r) {
      std::vector<std::string> row(fields);
      for (uint16_t f = 0; f < fields; ++f) {
        uint32_t len = 0;
        if (!in.Get(&len) || !in.Bytes(len, &row[f])) {
          *why = "value cut short";
          return false;
        }
      }
      d.rows.push_back(std::move(row));
    }
    result.push_back(std::move(d));
  }
  if (in.Left() != 0) {
    *why = std::to_string(in.Left()) + " bytes after the datasets";
    return false;
  }
  *out = std::move(result);
  return true;
}

std::vector<uint8_t> WritePack(const std::vector<Dataset>& sets) {
  std::vector<uint8_t> b;
  Put<uint32_t>(&b, static_cast<uint32_t>(sets.size()));
  for (const Dataset& d : sets) {
    Put<uint16_t>(&b, static_cast<uint16_t>(d.names.size()));
    for (std::size_t i = 0; i < d.names.size(); ++i) {
      const std::string name = d.names[i].substr(0, 255);
      b.push_back(static_cast<uint8_t>(name.size()));
      b.insert(b.end(), name.begin(), name.end());
      b.push_back(static_cast<uint8_t>(i < d.types.size() ? d.types[i] : 'S'));
      Put<int32_t>(&b, 0);
      Put<int32_t>(&b, 0);
    }
    Put<uint32_t>(&b, static_cast<uint32_t>(d.rows.size()));
    for (const auto& row : d.rows)
      for (std::size_t i = 0; i < d.names.size(); ++i) {
        const std::string empty;
        const std::string& v = i < row.size() ? row[i] : empty;
        PutBytes(&b, v.data(), v.size());
      }
  }
  return b;
}

}  // namespace simfront::ufx
