/*
 * Decodes indicator parameters from binary bytes or JSON text into an IndicatorParamMap, and
 * encodes such a map as JSON. The functions share no state beyond the map they are given. Neither
 * reader clears that map: entries are added, and an entry already held under the same name is
 * replaced. Binary records are copied whole over the parameter struct, while JSON names pass
 * through the UTF-8 and UTF-16 helpers.
 */
#include "ParamFileFormat.h"

#include <cstring>

#include <nlohmann/json.hpp>

#include "Utf16Field.h"
#include "Utf8Codec.h"

namespace quoteboard {
namespace {

// 21 two-byte units, the length handed to FromUtf16Field.
constexpr std::size_t kBinaryNameBytes = 42;
// Records are copied byte for byte over IndicatorParam, so its layout must match the stored one.
constexpr std::size_t kBinaryRecordBytes = 26;

// Copied because the values are not aligned: after a 4-byte header the first entry's record count
// sits at byte 4 + 42 = 46.
std::int32_t ParamI32(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Falls back to 0 for strings, null and containers, where a direct get<float> would throw.
float JsonParamValue(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0f : 0.0f;
  if (value.is_number()) return value.get<float>();
  return 0.0f;
}

// The first n elements of an array member (never past its end), when the
// object holds both the count and the array.
template <class Fn>
void EachCounted(const nlohmann::json& object, const char* countKey, const char* arrayKey, Fn fn) {
  auto count = object.find(countKey);
  auto array = object.find(arrayKey);
  if (count == object.end() || array == object.end() || !count->is_number_integer() || !array->is_array()) return;
  const long long n = count->get<long long>();
  for (long long i = 0; i < n && static_cast<std::size_t>(i) < array->size(); ++i) fn((*array)[static_cast<std::size_t>(i)]);
}

}  // namespace

bool ReadBinaryParams(const std::uint8_t* data, std::size_t size, IndicatorParamMap& out) {
  // Empty input succeeds with nothing read, even with a null pointer; 1 to 3 bytes fail.
  if (!data || size < 4) return size == 0;
  std::size_t at = 4;
  std::int64_t count = ParamI32(data);
  // A first value of 10000 or more is not the count: the count is then the second value, and the
  // entries start at byte 8.
  if (count >= 10000) {
    if (size < 8) return false;
    count = ParamI32(data + 4);
    at = 8;
  }
  for (std::int64_t e = 0; e < count; ++e) {
    if (size - at < kBinaryNameBytes + 4) return false;
    const std::wstring name = FromUtf16Field(data + at, 21);
    const std::int32_t n = ParamI32(data + at + kBinaryNameBytes);
    at += kBinaryNameBytes + 4;
    const std::size_t records = n > 0 ? static_cast<std::size_t>(n) : 0;
    // Dividing what is left avoids an overflowing product and rejects a false count before the
    // list is allocated: with 60 bytes left, 2 records fit and a claim of 3 fails.
    if (records > (size - at) / kBinaryRecordBytes) return false;
    IndicatorParamList list(records);
    for (std::size_t i = 0; i < records; ++i) std::memcpy(&list[i], data + at + i * kBinaryRecordBytes, kBinaryRecordBytes);
    at += records * kBinaryRecordBytes;
    out[name] = std::move(list);
  }
  return true;
}

bool ReadJsonParams(const std::string& text, IndicatorParamMap& out) {
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  // The parse runs with exceptions off, so malformed text arrives here as a discarded value.
  if (root.is_discarded() || !root.is_object() || !root.contains("nMapParamSize") || !root.contains("mapParam"))
    return false;
  EachCounted(root, "nMapParamSize", "mapParam", [&out](const nlohmann::json& element) {
    if (!element.is_object()) return;
    std::wstring name;
    auto found = element.find("ParamName");
    // An element without a string name is still stored, under the empty name.
    if (found != element.end() && found->is_string())
      name = korvane::common::Utf8ToWideString(found->get_ref<const std::string&>());
    IndicatorParamList list;
    EachCounted(element, "vParramSize", "vParams", [&list](const nlohmann::json& param) {
      if (!param.is_object()) return;
      korvane::IndicatorParam record{};
      auto n = param.find("Name");
      // The name starts at the record's first byte and takes 11 units, 22 of the 26 bytes.
      if (n != param.end() && n->is_string())
        ToUtf16Field(korvane::common::Utf8ToWideString(n->get_ref<const std::string&>()), &record, 11);
      auto v = param.find("Value");
      if (v != param.end()) record.Value = JsonParamValue(*v);
      list.push_back(record);
    });
    out[name] = std::move(list);
  });
  return true;
}

std::string WriteJsonParams(const IndicatorParamMap& params) {
  nlohmann::json entries = nlohmann::json::array();
  for (const auto& [name, list] : params) {
    nlohmann::json values = nlohmann::json::array();
    for (const korvane::IndicatorParam& p : list) {
      nlohmann::json item = nlohmann::json::object();
      item["Name"] = korvane::common::WideToUtf8String(FromUtf16Field(&p, 11));
      item["Value"] = static_cast<double>(p.Value);
      values.push_back(std::move(item));
    }
    nlohmann::json entry = nlohmann::json::object();
    entry["ParamName"] = korvane::common::WideToUtf8String(name);
    entry["vParramSize"] = list.size();
    entry["vParams"] = std::move(values);
    entries.push_back(std::move(entry));
  }
  nlohmann::json root = nlohmann::json::object();
  // Both counts come from the containers themselves, so EachCounted reads back every element
  // written.
  root["nMapParamSize"] = params.size();
  root["mapParam"] = std::move(entries);
  return root.dump();
}

}  // namespace quoteboard
