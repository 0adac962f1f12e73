/*
 * Converts drawings between shape records grouped by chart key and their stored forms: JSON text,
 * read and written, and a binary layout that is only read. Both readers go from file to entry to
 * shape, leave the decoding of a single shape to the shape-record functions, and append to the
 * caller's output without clearing it. The JSON writer stores a count beside each array it writes,
 * because the JSON reader takes nothing from an array without its count. The functions share no
 * state, so they can be called in any order.
 */
#include "DrawObjectFormat.h"

#include <cstring>

#include <nlohmann/json.hpp>

#include "Utf8Codec.h"

namespace quoteboard {
namespace {

using nlohmann::json;

// A fixed-width key field; with the 4-byte shape count after it, an entry's header takes 65 bytes.
constexpr std::size_t kZoneKeyBytes = 61;

// Copied rather than cast, because the 61-byte keys and variable record lengths leave the integers
// unaligned. The caller checks that 4 bytes remain.
std::int32_t I32At(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The first n items of the array member when the object holds both the
// count and the array (an integer count; never past the array's end).
template <class Fn>
void CountedObjects(const json& object, const char* countKey, const char* arrayKey, Fn fn) {
  auto count = object.find(countKey);
  auto array = object.find(arrayKey);
  if (count == object.end() || array == object.end() || !count->is_number_integer() || !array->is_array()) return;
  // An unsigned count above INT64_MAX is clamped, as the conversion would otherwise turn it
  // negative and skip the whole array. A count of 5 over 3 items visits 3; a count of 2 visits the
  // first 2.
  const std::int64_t n = count->is_number_unsigned() && count->get<std::uint64_t>() > INT64_MAX
                             ? INT64_MAX
                             : count->get<std::int64_t>();
  for (std::int64_t i = 0; i < n && static_cast<std::size_t>(i) < array->size(); ++i)
    fn((*array)[static_cast<std::size_t>(i)]);
}

}  // namespace

bool ReadDrawObjectText(const std::string& text, DrawObjectFile& out) {
  // Exceptions are turned off, so malformed text comes back as a discarded value.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return false;
  if (root.contains("nMapShapeSize") && root.contains("mapShape")) {
    CountedObjects(root, "nMapShapeSize", "mapShape", [&](const json& element) {
      if (!element.is_object()) {
        ++out.droppedRecords;
        return;
      }
      DrawObjectEntry entry;
      auto id = element.find("mapShapeId");
      // An entry without an id is kept under an empty key; one whose id is not a string is dropped
      // with all its shapes and counted once.
      if (id != element.end()) {
        if (!id->is_string()) {
          ++out.droppedRecords;
          return;
        }
        entry.key = id->get<std::string>();
      }
      CountedObjects(element, "mapShapeSize", "vShapes", [&](const json& object) {
        ShapeRecord record;
        if (ReadShapeJson(object, record))
          entry.shapes.push_back(std::move(record));
        else
          ++out.droppedRecords;
      });
      out.entries.push_back(std::move(entry));
    });
  }
  auto gaps = root.find("G_bDisplayGaps");
  if (gaps != root.end()) {
    if (gaps->is_boolean())
      out.displayGaps = gaps->get<bool>();
    else
      ++out.droppedRecords;
  }
  auto index = root.find("HisTLineIndex");
  if (index != root.end()) {
    if (index->is_string())
      out.hisTLineIndex = korvane::common::Utf8ToWideString(index->get_ref<const std::string&>());
    else
      ++out.droppedRecords;
  }
  return true;
}

std::string WriteDrawObjectText(const std::vector<DrawObjectEntry>& entries, bool displayGaps,
                                const std::wstring& hisTLineIndex, int* leftOut) {
  int omitted = 0;
  json root = json::object();
  json keys = json::array();
  for (const DrawObjectEntry& entry : entries) {
    // Leaving out an entry counts as one, however many shapes it holds.
    if (!IsValidUtf8(entry.key)) {
      ++omitted;
      continue;
    }
    json element = json::object();
    element["mapShapeId"] = entry.key;
    element["mapShapeSize"] = static_cast<std::uint64_t>(entry.shapes.size());
    if (!entry.shapes.empty()) {
      json& shapes = element["vShapes"] = json::array();
      for (const ShapeRecord& record : entry.shapes) {
        json object = json::object();
        bool badKey = false;
        WriteShapeJson(record, object, &badKey);
        // Only the key is left out here; the shape itself is still written.
        if (badKey) ++omitted;
        shapes.push_back(std::move(object));
      }
    }
    keys.push_back(std::move(element));
  }
  // Counts the entries kept, not those passed in, and must be read before the array is moved away
  // below.
  root["nMapShapeSize"] = static_cast<std::uint64_t>(keys.size());
  root["mapShape"] = std::move(keys);
  root["G_bDisplayGaps"] = displayGaps;
  root["HisTLineIndex"] = korvane::common::WideToUtf8String(hisTLineIndex);
  if (leftOut) *leftOut = omitted;
  // Every text above is valid UTF-8; the replacing handler is the last
  // guard that the dump cannot throw.
  return root.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool ReadZoneDrawObjects(const std::uint8_t* data, std::size_t size, std::vector<DrawObjectEntry>& out) {
  // An empty file is a valid one without entries; 1 to 3 bytes cannot hold the count and fail.
  if (!data || size < 4) return size == 0;
  const std::int32_t count = I32At(data);
  std::size_t at = 4;
  for (std::int32_t e = 0; e < count; ++e) {
    // `at` never passes `size`, so this unsigned subtraction cannot wrap.
    if (size - at < kZoneKeyBytes + 4) return false;
    DrawObjectEntry entry;
    const char* key = reinterpret_cast<const char*>(data + at);
    // A key that fills all 61 bytes has no terminator, hence the bounded length.
    entry.key.assign(key, strnlen(key, kZoneKeyBytes));
    const std::int32_t n = I32At(data + at + kZoneKeyBytes);
    at += kZoneKeyBytes + 4;
    bool broken = false;
    for (std::int32_t i = 0; i < n; ++i) {
      if (size - at < 4) {
        broken = true;
        break;
      }
      const std::int32_t length = I32At(data + at);
      at += 4;
      if (length < 0 || static_cast<std::size_t>(length) > size - at) {
        broken = true;
        break;
      }
      ShapeRecord record;
      if (ReadBinaryShapeRecord(data + at, static_cast<std::size_t>(length), record))
        entry.shapes.push_back(std::move(record));
      // Advances by the stored length even when the record was not readable, so the next one is
      // still found.
      at += static_cast<std::size_t>(length);
    }
    // Stored before the failure is reported, to keep the shapes already read. With one entry
    // announcing 2 shapes and a first record of 40 bytes, a file ending at byte 113 (4 + 65 + 4 +
    // 40) yields that entry with its first shape, if readable, and false.
    out.push_back(std::move(entry));
    if (broken) return false;
  }
  return true;
}

}  // namespace quoteboard
