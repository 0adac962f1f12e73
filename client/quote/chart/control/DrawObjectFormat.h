// The drawing file's text and the older binary file per frame zone (read
// only), as lists of shape records by chart key; and the two plug-in chart
// settings the JSON file also carries. Free of the chart: the control
// turns records into shapes (ChartDrawObjects.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ShapeRecord.h"

namespace quoteboard {

struct DrawObjectEntry {
  std::string key;  // chart key, e.g. SHFE|F|CU|2309_5_M_K
  std::vector<ShapeRecord> shapes;
};

struct DrawObjectFile {
  std::vector<DrawObjectEntry> entries;
  std::optional<bool> displayGaps;
  std::optional<std::wstring> hisTLineIndex;
  int droppedRecords = 0;  // records (or entries) of a type they cannot have
};

// Reads the JSON text. False when it is not a JSON object (nothing read);
// a record or entry of a wrong type is dropped alone and counted.
bool ReadDrawObjectText(const std::string& text, DrawObjectFile& out);

// The JSON text: members in name order, compact. An entry whose key is not
// valid UTF-8 is left out, and so is a StrKey that is not: each counted in
// *leftOut. Never throws.
std::string WriteDrawObjectText(const std::vector<DrawObjectEntry>& entries, bool displayGaps,
                                const std::wstring& hisTLineIndex, int* leftOut = nullptr);

// Reads a zone's binary file. Nothing past `size` is read; a negative or
// oversized count or length ends that entry and the reading (what came
// before is kept). False when the file ended early or held a broken entry.
bool ReadZoneDrawObjects(const std::uint8_t* data, std::size_t size, std::vector<DrawObjectEntry>& out);

}  // namespace quoteboard
