// The stored form of a drawing shape: the fields a shape keeps between runs,
// its JSON object in the drawing file and the older binary record (versions
// 1-7, read only). Free of the chart so the readers can run over any bytes
// on their own (the fuzz targets do). Text goes through the core's UTF-8
// codec in both directions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "korvane/FuncPanelsApi.h"

namespace quoteboard {

// Fields and defaults as a new shape has them.
struct ShapeRecord {
  struct Griper {
    std::uint64_t Tm = 0;
    std::int32_t X = 0;
    double Y = 0;
  };
  std::int32_t Type = -1;
  std::uint32_t Color = 0;
  std::int32_t Icon = 0;
  std::int32_t PenWid = 2;
  std::int32_t LineType = 0;
  std::vector<Griper> vGriper;
  bool ShowPrice = true;
  std::wstring Text;  // at most 255 characters
  std::int32_t ChartId = 0;
  bool TxtFrame = true;
  bool IsLock = false;
  std::vector<korvane::RatioLine> vRadios;
  std::string StrKey;
  bool bFilled = false;
  bool bExtend = false;
};

inline constexpr std::size_t kShapeTextMax = 255;

// One shape's JSON object (every member set; "vGriper" and "vRadios" only
// when not empty). A StrKey that is not valid UTF-8 is left out (a JSON
// text can hold nothing else) and *badStrKey set.
void WriteShapeJson(const ShapeRecord& record, nlohmann::json& out, bool* badStrKey = nullptr);
// Reads a shape's JSON object over the defaults in `record`. A record of
// an older version (below 8) is not read. False, `record` partly filled,
// when a member has a type it cannot take (or the object is not one).
bool ReadShapeJson(const nlohmann::json& object, ShapeRecord& record);
// Reads an old binary record of `size` bytes. Nothing past `size` is read:
// a record shorter than its version's fields keeps what it had before the
// first missing one, gripers that would lie past the end are not read.
// False when the record is shorter than its head (24 bytes) or its version
// is not 1-7.
bool ReadBinaryShapeRecord(const std::uint8_t* data, std::size_t size, ShapeRecord& record);

// The text holds valid UTF-8 only (what a JSON text may carry).
bool IsValidUtf8(const std::string& text);

}  // namespace quoteboard
