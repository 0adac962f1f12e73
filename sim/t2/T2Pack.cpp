#include "T2Pack.h"

#include "Wire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace simt2 {

namespace {

template <typename T>
void Put(std::vector<std::uint8_t>* b, T v) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  b->insert(b->end(), p, p + sizeof v);
}

struct Reader {
  const std::uint8_t* p;
  std::size_t n, at = 0;
  template <typename T>
  bool Get(T* v) {
    if (n - at < sizeof(T)) return false;
    std::memcpy(v, p + at, sizeof(T));
    at += sizeof(T);
    return true;
  }
  bool Bytes(std::size_t k, std::string* out) {
    if (n - at < k) return false;
    out->assign(reinterpret_cast<const char*>(p + at), k);
    at += k;
    return true;
  }
};

}  // namespace

std::vector<std::uint8_t> Pack(const std::vector<Dataset>& sets) {
  std::vector<std::uint8_t> b;
  Put<std::uint32_t>(&b, static_cast<std::uint32_t>(sets.size()));
  for (const Dataset& d : sets) {
    Put<std::uint16_t>(&b, static_cast<std::uint16_t>(d.names.size()));
    for (std::size_t i = 0; i < d.names.size(); ++i) {
      const std::string name = d.names[i].substr(0, 255);
      b.push_back(static_cast<std::uint8_t>(name.size()));
      b.insert(b.end(), name.begin(), name.end());
      b.push_back(static_cast<std::uint8_t>(i < d.types.size() ? d.types[i] : 'S'));
      Put<std::int32_t>(&b, 0);
      Put<std::int32_t>(&b, 0);
    }
    Put<std::uint32_t>(&b, static_cast<std::uint32_t>(d.rows.size()));
    for (const auto& row : d.rows)
      for (std::size_t i = 0; i < d.names.size(); ++i) {
        const std::string& v = i < row.size() ? row[i] : std::string();
        Put<std::uint32_t>(&b, static_cast<std::uint32_t>(v.size()));
        b.insert(b.end(), v.begin(), v.end());
      }
  }
  return b;
}

bool Unpack(const std::uint8_t* data, std::size_t n, std::vector<Dataset>* out) {
  Reader r{data, n};
  std::uint32_t sets = 0;
  if (!r.Get(&sets) || sets > 64) return false;
  for (std::uint32_t s = 0; s < sets; ++s) {
    Dataset d;
    std::uint16_t fields = 0;
    if (!r.Get(&fields)) return false;
    for (std::uint16_t f = 0; f < fields; ++f) {
      std::uint8_t len = 0, type = 0;
      std::int32_t width, scale;
      std::string name;
      if (!r.Get(&len) || !r.Bytes(len, &name) || !r.Get(&type) || !r.Get(&width) || !r.Get(&scale)) return false;
      d.names.push_back(name);
      d.types.push_back(static_cast<char>(type));
    }
    std::uint32_t rows = 0;
    if (!r.Get(&rows) || (fields == 0 ? rows != 0 : rows > (r.n - r.at) / (4u * fields))) return false;
    for (std::uint32_t i = 0; i < rows; ++i) {
      std::vector<std::string> row;
      for (std::uint16_t f = 0; f < fields; ++f) {
        std::uint32_t len = 0;
        std::string v;
        if (!r.Get(&len) || !r.Bytes(len, &v)) return false;
        row.push_back(std::move(v));
      }
      d.rows.push_back(std::move(row));
    }
    out->push_back(std::move(d));
  }
  return true;
}

void Packer::BeginPack() {
  sets_.assign(1, Dataset{});
  pending_.clear();
  buffer_.clear();
}

int Packer::AddField(const char* name, char type, int, int) {
  if (sets_.empty()) BeginPack();
  sets_.back().names.emplace_back(name != nullptr ? name : "");
  sets_.back().types.push_back(type);
  return 0;
}

int Packer::AddValue(std::string v) {
  if (sets_.empty() || sets_.back().names.empty()) return -1;
  pending_.push_back(std::move(v));
  if (pending_.size() == sets_.back().names.size()) {
    sets_.back().rows.push_back(pending_);
    pending_.clear();
  }
  return 0;
}

int Packer::AddStr(const char* value) { return AddValue(value != nullptr ? value : ""); }
int Packer::AddChar(char value) { return AddValue(value == 0 ? std::string() : std::string(1, value)); }
int Packer::AddInt(int value) { return AddValue(std::to_string(value)); }
int Packer::AddDouble(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return AddValue(text);
}
int Packer::AddRaw(const void* data, int length) {
  return AddValue(length > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)) : "");
}
void Packer::NewDataset() {
  pending_.clear();
  sets_.emplace_back();
}
void Packer::EndPack() { buffer_ = Pack(sets_); }

int UnPacker::SetCurrentDatasetByIndex(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= sets_.size()) return -1;
  current_ = static_cast<std::size_t>(index);
  row_ = 0;
  return 0;
}
const char* UnPacker::GetColName(int column) {
  if (sets_.empty() || column < 0 || static_cast<std::size_t>(column) >= sets_[current_].names.size()) return nullptr;
  return sets_[current_].names[static_cast<std::size_t>(column)].c_str();
}

char UnPacker::GetColType(int column) {
  if (sets_.empty() || column < 0 || static_cast<std::size_t>(column) >= sets_[current_].types.size()) return 0;
  return sets_[current_].types[static_cast<std::size_t>(column)];
}

int UnPacker::GetRowCount() { return sets_.empty() ? 0 : static_cast<int>(sets_[current_].rows.size()); }
int UnPacker::IsEOF() { return sets_.empty() || row_ >= sets_[current_].rows.size(); }

const std::string* UnPacker::Value(const char* name) {
  if (IsEOF() || name == nullptr) return nullptr;
  const Dataset& d = sets_[current_];
  for (std::size_t i = 0; i < d.names.size(); ++i)
    if (d.names[i] == name && i < d.rows[row_].size()) return &d.rows[row_][i];
  return nullptr;
}
const char* UnPacker::GetStr(const char* name) {
  const std::string* v = Value(name);
  return v == nullptr ? nullptr : v->c_str();
}
char UnPacker::GetChar(const char* name) {
  const std::string* v = Value(name);
  return v == nullptr || v->empty() ? 0 : (*v)[0];
}
int UnPacker::GetInt(const char* name) {
  const std::string* v = Value(name);
  return v == nullptr ? 0 : std::atoi(v->c_str());
}
double UnPacker::GetDouble(const char* name) {
  const std::string* v = Value(name);
  return v == nullptr ? 0 : std::strtod(v->c_str(), nullptr);
}
const void* UnPacker::GetRaw(const char* name, int* length) {
  const std::string* v = Value(name);
  if (length != nullptr) *length = v == nullptr ? 0 : static_cast<int>(v->size());
  return v == nullptr ? nullptr : v->data();
}

void BizMessage::SetContent(const void* data, int length) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  content_.assign(p, p + (length > 0 && p != nullptr ? length : 0));
}
const void* BizMessage::GetContent(int* length) {
  if (length != nullptr) *length = static_cast<int>(content_.size());
  return content_.empty() ? nullptr : content_.data();
}
void BizMessage::SetKeyInfo(const void* data, int length) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  key_.assign(p, p + (length > 0 && p != nullptr ? length : 0));
}
const void* BizMessage::GetKeyInfo(int* length) {
  if (length != nullptr) *length = static_cast<int>(key_.size());
  return key_.empty() ? nullptr : key_.data();
}

std::vector<std::uint8_t> BizMessage::ToRecord() const {
  std::vector<std::uint8_t> b;
  const std::string text = errorText_.substr(0, sim::kT2MaxText);
  if (content_.size() + key_.size() + text.size() + sim::kT2VariableMinimum + 64 > sim::kMaxT2FrameLength) return b;
  for (std::int32_t v : {function_, packetType_, issueType_, errorNo_, returnCode_}) Put<std::int32_t>(&b, v);
  Put<std::uint32_t>(&b, static_cast<std::uint32_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  Put<std::uint32_t>(&b, static_cast<std::uint32_t>(key_.size()));
  b.insert(b.end(), key_.begin(), key_.end());
  Put<std::uint32_t>(&b, static_cast<std::uint32_t>(content_.size()));
  b.insert(b.end(), content_.begin(), content_.end());
  return b;
}

bool BizMessage::FromRecord(const std::uint8_t* data, std::size_t n) {
  Reader r{data, data == nullptr ? 0 : n};
  std::uint32_t len = 0;
  std::string text, key, content;
  if (!r.Get(&function_) || !r.Get(&packetType_) || !r.Get(&issueType_) || !r.Get(&errorNo_) ||
      !r.Get(&returnCode_) || !r.Get(&len) || len > sim::kT2MaxText || !r.Bytes(len, &text) || !r.Get(&len) ||
      !r.Bytes(len, &key) || !r.Get(&len) || !r.Bytes(len, &content) || r.at != r.n)
    return false;
  errorText_ = std::move(text);
  key_.assign(key.begin(), key.end());
  content_.assign(content.begin(), content.end());
  return true;
}

}  // namespace simt2
