/*
 * Keeps drawing settings per shape kind in one set of maps and moves them to and from a JSON
 * settings file. Loading runs from the file through ReadLineRatioText, which lets Section walk the
 * arrays and stores what it finds by kind; saving builds the same layout from the maps and
 * replaces the file. Load and save both work on the static object behind LineRatios(), which has
 * no lock. The lookups answer from the maps alone and do not touch the file.
 */
#include "LineRatioMaps.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "BoardContext.h"
#include "BoardLog.h"
#include "platform/Profile.h"

namespace quoteboard {
namespace {

using nlohmann::json;

// A stored false differs from a kind that is not held: the first is returned as it is, the second
// gives way to the fallback.
bool FlagOr(const std::map<int, bool>& map, int kind, bool fallback) {
  auto found = map.find(kind);
  return found != map.end() ? found->second : fallback;
}

// A member of the object when present and of the kind `is` accepts.
template <class Is>
const json* Member(const json& object, const char* key, Is is) {
  // The pointer handed back points into the object, so it is good only while that object lives
  // unchanged.
  auto found = object.find(key);
  return found != object.end() && (found.value().*is)() ? &*found : nullptr;
}

// A kind that is missing, not an integer or outside int gives -1. The callers still store the
// element, under key -1.
int KindOf(const json& element, const char* key) {
  const json* kind = Member(element, key, &json::is_number_integer);
  if (!kind) return -1;
  // Tested before the signed read, which would wrap: 18446744073709551611 would come out as -5 and
  // pass the range test below.
  if (kind->is_number_unsigned() && kind->get<std::uint64_t>() > 0x7FFFFFFF) return -1;
  const std::int64_t v = kind->get<std::int64_t>();
  return v < INT32_MIN || v > INT32_MAX ? -1 : static_cast<int>(v);
}

// The first n elements of a section (count and array both present; never
// past the array's end). False when the section is not there.
template <class Fn>
bool Section(const json& object, const char* countKey, const char* arrayKey, Fn fn) {
  const json* count = Member(object, countKey, &json::is_number_integer);
  const json* array = Member(object, arrayKey, &json::is_array);
  if (!count || !array) return false;
  // A count above INT64_MAX would turn negative and read nothing, so it is capped and the array's
  // size becomes the limit. A count that is negative in the text reads no element, yet the section
  // still counts as there.
  const std::int64_t n = count->is_number_unsigned() && count->get<std::uint64_t>() > INT64_MAX
                             ? INT64_MAX
                             : count->get<std::int64_t>();
  for (std::int64_t i = 0; i < n && static_cast<std::size_t>(i) < array->size(); ++i) {
    const json& element = (*array)[static_cast<std::size_t>(i)];
    // An element that is not an object is passed over but uses up one of the n places.
    if (element.is_object()) fn(element);
  }
  return true;
}

void ReadFlags(const json& root, const char* countKey, const char* arrayKey, const char* valueKey,
               std::map<int, bool>& map) {
  map.clear();
  Section(root, countKey, arrayKey, [&](const json& element) {
    const json* value = Member(element, valueKey, &json::is_boolean);
    // A value that is missing or not a boolean is stored as true, also in the maps whose default
    // for a kind not held is false.
    map.emplace(KindOf(element, "nShapeId"), value ? value->get<bool>() : true);
  });
}

void WriteFlags(json& root, const char* countKey, const char* arrayKey, const char* valueKey,
                const std::map<int, bool>& map) {
  // The count is written even at 0, where the array is left out; reading that back finds no
  // section and leaves the map empty.
  root[countKey] = map.size();
  if (map.empty()) return;
  json& array = root[arrayKey] = json::array();
  for (const auto& [kind, value] : map) array.push_back({{"nShapeId", kind}, {valueKey, value}});
}

}  // namespace

bool LineRatioMaps::ShowPrice(int kind) const { return FlagOr(showPrice, kind, true); }
bool LineRatioMaps::Filled(int kind) const { return FlagOr(filled, kind, false); }
bool LineRatioMaps::Extend(int kind) const { return FlagOr(extend, kind, false); }

const std::vector<korvane::RatioLine>* LineRatioMaps::Ratios(int kind) const {
  // The pointer lasts while the kind's entry does; reading a settings text clears the map and ends
  // it.
  auto found = ratios.find(kind);
  return found != ratios.end() ? &found->second : nullptr;
}

LineRatioMaps& LineRatios() {
  static LineRatioMaps maps;
  return maps;
}

bool ReadLineRatioText(const std::string& text, LineRatioMaps& maps) {
  // With exceptions off, bad text gives a discarded value, which is tested before the maps are
  // touched.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return false;
  maps.ratios.clear();
  Section(root, "nMapRadiosSize", "mapRadios", [&](const json& element) {
    std::vector<korvane::RatioLine> list;
    Section(element, "vRadiosSize", "vRadios", [&](const json& level) {
      // A level with no readable member is still added, unchecked and with ratio 0, so the levels
      // after it keep their places.
      korvane::RatioLine line{0, 0.0f};
      if (const json* check = Member(level, "bCheck", &json::is_boolean)) line.LineCheck = check->get<bool>() ? 1 : 0;
      if (const json* ratio = Member(level, "fRadio", &json::is_number))
        line.LineRadio = ratio->get<float>();
      else if (const json* flag = Member(level, "fRadio", &json::is_boolean))
        line.LineRadio = flag->get<bool>() ? 1.0f : 0.0f;
      list.push_back(line);
    });
    // An element without its level section stores an empty list, so Ratios then gives a pointer to
    // an empty vector, not null.
    maps.ratios.emplace(KindOf(element, "mapShapeId"), std::move(list));
  });
  ReadFlags(root, "nShowPriceSize", "mapShowPrice", "bShowPrice", maps.showPrice);
  ReadFlags(root, "nFilledSize", "mapFilled", "bFilled", maps.filled);
  ReadFlags(root, "nExtendSize", "mapExtend", "bExtend", maps.extend);
  return true;
}

std::string WriteLineRatioText(const LineRatioMaps& maps) {
  json root = json::object();
  root["nMapRadiosSize"] = maps.ratios.size();
  if (!maps.ratios.empty()) {
    json& array = root["mapRadios"] = json::array();
    for (const auto& [kind, list] : maps.ratios) {
      json levels = json::array();
      for (const korvane::RatioLine& line : list) {
        const float ratio = line.LineRadio;
        // Widening a float is exact, so reading the number back gives the same float. A ratio that
        // is not finite is dumped as null and comes back as 0.
        levels.push_back({{"bCheck", line.LineCheck != 0}, {"fRadio", static_cast<double>(ratio)}});
      }
      array.push_back({{"mapShapeId", kind}, {"vRadios", std::move(levels)}, {"vRadiosSize", list.size()}});
    }
  }
  WriteFlags(root, "nShowPriceSize", "mapShowPrice", "bShowPrice", maps.showPrice);
  WriteFlags(root, "nFilledSize", "mapFilled", "bFilled", maps.filled);
  WriteFlags(root, "nExtendSize", "mapExtend", "bExtend", maps.extend);
  return root.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string LineRatioFilePath() { return ProgramFolder() + "/config/QuoteFrames/QuoteFrames.LineRadios.pri"; }

void LoadLineRatios() {
  std::ifstream in(LineRatioFilePath(), std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // An empty file would fail to parse and be logged as a bad one, so it leaves quietly first.
  if (text.empty()) return;
  if (!ReadLineRatioText(text, LineRatios()))
    LogOnce("line-ratio-file", "chart: %s is not a line-ratio settings file; the drawing kinds keep their settings",
            LineRatioFilePath().c_str());
}

bool SaveLineRatios() {
  std::string error;
  if (platform::ReplaceFileContents(LineRatioFilePath(), WriteLineRatioText(LineRatios()), &error)) return true;
  Log("chart: the drawing kinds' settings not saved: %s", error.c_str());
  return false;
}

}  // namespace quoteboard
