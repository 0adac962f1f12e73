/*
 * Converts a ShapeRecord to and from a JSON object and decodes the older packed binary record into
 * the same struct. The JSON reader looks each member up by name and runs it through a small
 * converter that either yields the field's type or throws WrongType, which ReadShapeJson turns
 * into false. JSON arrays are gathered in a local vector and moved into the record once every item
 * has converted. The binary reader works from fixed offsets and compares each with the size before
 * touching the bytes. Both readers write over what the record already holds, so members missing
 * from the input keep the caller's values.
 */
#include "ShapeRecord.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "Utf16Field.h"
#include "Utf8Codec.h"

namespace quoteboard {
namespace {

using nlohmann::json;

// Written into each object and compared on reading: a lower number ends the read at once, while a
// higher one is read member by member like the current one.
constexpr int kJsonVersion = 8;

// The reasons a member is refused: the record is then dropped by its reader.
struct WrongType {};

// Integer fields take a boolean, any integer or a floating-point number
// (truncated toward zero).
std::int64_t AsInteger(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  // Tested before is_number_integer, which is also true for unsigned values. Numbers above
  // INT64_MAX wrap, so 18446744073709551615 becomes -1.
  if (value.is_number_unsigned()) return static_cast<std::int64_t>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // Past the 64-bit range (or NaN) a cast is undefined: held at the ends.
    if (!(d > -9.2e18)) return d != d ? 0 : INT64_MIN;
    if (d > 9.2e18) return INT64_MAX;
    return static_cast<std::int64_t>(d);
  }
  throw WrongType{};
}

// Keeps the low 32 bits without a range check: 4294967297 becomes 1.
std::int32_t AsInt32(const json& value) { return static_cast<std::int32_t>(AsInteger(value)); }

// `boolean` tells whether true and false may stand for 1 and 0: ratios accept them, a griper's Y
// does not.
double AsDouble(const json& value, bool boolean) {
  if (value.is_number()) return value.get<double>();
  if (boolean && value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  throw WrongType{};
}

std::uint64_t AsTime(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) return static_cast<std::uint64_t>(value.get<std::int64_t>());
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // Written as a negated test so that NaN, which fails every comparison, gives 0 together with
    // zero and negative values.
    if (!(d > 0)) return 0;
    return d >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(d);
  }
  throw WrongType{};
}

// Stricter than AsInteger: a stored 0 or 1 is refused here, and the whole read then fails.
bool AsBool(const json& value) {
  if (!value.is_boolean()) throw WrongType{};
  return value.get<bool>();
}

// An absent member leaves the field alone. A member present as null still reaches fn, whose
// converter throws.
template <class Fn>
void IfPresent(const json& object, const char* key, Fn fn) {
  auto found = object.find(key);
  if (found != object.end()) fn(*found);
}

// The first `countKey` items of the array `arrayKey`, only when both are
// present (never past the array's end).
template <class Fn>
void CountedItems(const json& object, const char* countKey, const char* arrayKey, Fn fn) {
  auto count = object.find(countKey);
  auto array = object.find(arrayKey);
  if (count == object.end() || array == object.end()) return;
  // A count of zero or below yields no items; a count of 5 over an array of 3 yields three.
  const std::int64_t n = AsInteger(*count);
  if (!array->is_array()) throw WrongType{};
  for (std::int64_t i = 0; i < n && static_cast<std::size_t>(i) < array->size(); ++i)
    fn((*array)[static_cast<std::size_t>(i)]);
}

// Little-endian fields of a binary record (unaligned).
template <class T>
T At(const std::uint8_t* data, std::size_t offset) {
  // Copied bytewise because fields sit at odd offsets such as 537 and 547, where a cast pointer
  // would be misaligned. The caller checks the bounds.
  T v;
  std::memcpy(&v, data + offset, sizeof v);
  return v;
}

// The griper array's offset by version.
std::size_t GriperOffset(std::int32_t version) {
  // The gripers follow the fixed fields, which grow by version: 5 adds two flag bytes (541 + 2 =
  // 543), 6 adds a count, 20 floats and 20 check bytes (543 + 104 = 647), 7 adds a 201-byte key
  // (647 + 201 = 848).
  if (version <= 4) return 541;
  if (version == 5) return 543;
  if (version == 6) return 647;
  return 848;
}

}  // namespace

bool IsValidUtf8(const std::string& text) {
  // The codec turns every broken sequence into U+FFFD: only valid text
  // comes back byte for byte.
  return korvane::common::WideToUtf8String(korvane::common::Utf8ToWideString(text)) == text;
}

// `out` must be null or an object, since indexing any other JSON kind by name throws. An object
// used before keeps its earlier vGriper, vRadios or StrKey where this record leaves them out.
void WriteShapeJson(const ShapeRecord& r, json& out, bool* badStrKey) {
  out["Version"] = kJsonVersion;
  out["Type"] = r.Type;
  out["Color"] = r.Color;
  out["Icon"] = r.Icon;
  out["PenWid"] = r.PenWid;
  out["LineType"] = r.LineType;
  out["GriperSize"] = static_cast<std::uint64_t>(r.vGriper.size());
  if (!r.vGriper.empty()) {
    json& gripers = out["vGriper"] = json::array();
    for (const ShapeRecord::Griper& g : r.vGriper) gripers.push_back({{"Tm", g.Tm}, {"Y", g.Y}, {"X", g.X}});
  }
  out["ShowPrice"] = r.ShowPrice;
  out["Text"] = korvane::common::WideToUtf8String(r.Text);
  out["ChartId"] = r.ChartId;
  out["TxtFrame"] = r.TxtFrame;
  out["IsLock"] = r.IsLock;
  out["RadiosNum"] = static_cast<std::uint64_t>(r.vRadios.size());
  if (!r.vRadios.empty()) {
    json& ratios = out["vRadios"] = json::array();
    for (const korvane::RatioLine& line : r.vRadios) {
      const float ratio = line.LineRadio;
      // The float widens exactly: 0.1f is written as 0.10000000149011612 and narrows back to the
      // same float when read.
      ratios.push_back({{"LineCheck", line.LineCheck != 0}, {"LineRadio", static_cast<double>(ratio)}});
    }
  }
  // By default the JSON library throws when it prints invalid UTF-8, so a bad key left in would
  // cost the whole text, not just this member.
  const bool keyOk = IsValidUtf8(r.StrKey);
  if (keyOk) out["StrKey"] = r.StrKey;
  if (badStrKey) *badStrKey = !keyOk;
  out["bFilled"] = r.bFilled;
  out["bExtend"] = r.bExtend;
}

bool ReadShapeJson(const json& object, ShapeRecord& r) {
  if (!object.is_object()) return false;
  try {
    bool older = false;
    IfPresent(object, "Version", [&](const json& v) { older = AsInteger(v) < kJsonVersion; });
    // An older object counts as success with the record untouched, so the caller cannot tell it
    // from an empty object by the result. An object without a Version is read as a current one.
    if (older) return true;
    IfPresent(object, "Type", [&](const json& v) { r.Type = AsInt32(v); });
    IfPresent(object, "Color", [&](const json& v) { r.Color = static_cast<std::uint32_t>(AsInteger(v)); });
    IfPresent(object, "Icon", [&](const json& v) { r.Icon = AsInt32(v); });
    IfPresent(object, "PenWid", [&](const json& v) { r.PenWid = AsInt32(v); });
    IfPresent(object, "LineType", [&](const json& v) { r.LineType = AsInt32(v); });
    // Both members are needed to replace the list; with the pair present and a GriperSize of 0 the
    // list is emptied.
    if (object.contains("GriperSize") && object.contains("vGriper")) {
      std::vector<ShapeRecord::Griper> gripers;
      CountedItems(object, "GriperSize", "vGriper", [&](const json& item) {
        if (!item.is_object()) throw WrongType{};
        ShapeRecord::Griper g;
        IfPresent(item, "Tm", [&](const json& v) { g.Tm = AsTime(v); });
        IfPresent(item, "Y", [&](const json& v) { g.Y = AsDouble(v, false); });
        IfPresent(item, "X", [&](const json& v) { g.X = AsInt32(v); });
        gripers.push_back(g);
      });
      r.vGriper = std::move(gripers);
    }
    IfPresent(object, "ShowPrice", [&](const json& v) { r.ShowPrice = AsBool(v); });
    IfPresent(object, "Text", [&](const json& v) {
      if (!v.is_string()) throw WrongType{};
      std::wstring text = korvane::common::Utf8ToWideString(v.get_ref<const std::string&>());
      if (text.size() > kShapeTextMax) text.resize(kShapeTextMax);
      r.Text = std::move(text);
    });
    IfPresent(object, "ChartId", [&](const json& v) { r.ChartId = AsInt32(v); });
    IfPresent(object, "TxtFrame", [&](const json& v) { r.TxtFrame = AsBool(v); });
    IfPresent(object, "IsLock", [&](const json& v) { r.IsLock = AsBool(v); });
    if (object.contains("RadiosNum") && object.contains("vRadios")) {
      std::vector<korvane::RatioLine> ratios;
      // Lives outside the item callback so that values carry over: after an item {true, 0.5}, an
      // item holding only LineRadio 0.6 is read as checked too. The first item falls back to
      // unchecked and 0.
      korvane::RatioLine last{0, 0.0f};
      CountedItems(object, "RadiosNum", "vRadios", [&](const json& item) {
        if (!item.is_object()) throw WrongType{};
        // A missing value keeps the one of the item before.
        IfPresent(item, "LineCheck", [&](const json& v) { last.LineCheck = AsBool(v) ? 1 : 0; });
        IfPresent(item, "LineRadio", [&](const json& v) { last.LineRadio = static_cast<float>(AsDouble(v, true)); });
        ratios.push_back(last);
      });
      r.vRadios = std::move(ratios);
    }
    IfPresent(object, "StrKey", [&](const json& v) {
      if (!v.is_string()) throw WrongType{};
      r.StrKey = v.get<std::string>();
    });
    IfPresent(object, "bFilled", [&](const json& v) { r.bFilled = AsBool(v); });
    IfPresent(object, "bExtend", [&](const json& v) { r.bExtend = AsBool(v); });
  } catch (const WrongType&) {
    return false;
  }
  return true;
}

bool ReadBinaryShapeRecord(const std::uint8_t* data, std::size_t size, ShapeRecord& r) {
  if (!data || size < 24) return false;
  const std::int32_t version = At<std::int32_t>(data, 0);
  if (version < 1 || version > 7) return false;
  r.Type = At<std::int32_t>(data, 4);
  r.Color = At<std::uint32_t>(data, 8);
  r.PenWid = At<std::int32_t>(data, 12);
  r.Icon = At<std::int32_t>(data, 16);
  const std::int32_t count = At<std::int32_t>(data, 20);
  const std::size_t g = GriperOffset(version);
  // Testing g against size first keeps the unsigned subtraction below from wrapping.
  if (count > 0 && g <= size) {
    const std::size_t room = (size - g) / 20;
    // The stored count is not relied on: a version 7 record of 900 bytes has room for (900 - 848)
    // / 20 = 2 gripers, whatever it claims.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), room);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = g + 20 * i;
      // The stored order is Tm, Y, X, but the struct's is Tm, X, Y, hence offset 16 before offset
      // 8.
      r.vGriper.push_back({At<std::uint64_t>(data, at), At<std::int32_t>(data, at + 16), At<double>(data, at + 8)});
    }
  }
  // Each later field only while the record holds it.
  if (version >= 2 && r.Type == 0 && size >= 25) r.ShowPrice = data[24] != 0;
  if (version >= 3 && size >= 537) {
    r.Text = FromUtf16Field(data + 25, 256);
    if (r.Text.size() > kShapeTextMax) r.Text.resize(kShapeTextMax);
  }
  if (version >= 4 && size >= 541) r.ChartId = At<std::int32_t>(data, 537);
  if (version >= 5 && size >= 543) {
    r.TxtFrame = data[541] != 0;
    r.IsLock = data[542] != 0;
  }
  if (version >= 6 && size >= 647) {
    // The layout has 20 slots: floats at 547 to 626 and their check bytes at 627 to 646. Clamping
    // the count keeps both reads inside the 647 bytes just tested.
    const std::int32_t m = std::clamp<std::int32_t>(At<std::int32_t>(data, 543), 0, 20);
    r.vRadios.clear();
    for (std::int32_t i = 0; i < m; ++i)
      r.vRadios.push_back({data[627 + i], At<float>(data, 547 + 4 * static_cast<std::size_t>(i))});
  }
  if (version >= 7 && size >= 848) {
    const char* key = reinterpret_cast<const char*>(data + 647);
    // Stops at the first zero byte, or after 201 bytes when the field has no terminator.
    r.StrKey.assign(key, strnlen(key, 201));
  }
  return true;
}

}  // namespace quoteboard
