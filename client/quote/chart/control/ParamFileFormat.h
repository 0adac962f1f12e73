// The indicator parameter files' contents: the older binary file
// "QuoteFrames.ParamNew.pri" (read only) and the JSON text of
// "QuoteFrames.JsonParamNew.pri" (read and written). Both map an indicator
// name to its parameter records (26 bytes: UTF-16 name, float value).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "korvane/FuncPanelsApi.h"

namespace quoteboard {

using IndicatorParamList = std::vector<korvane::IndicatorParam>;
using IndicatorParamMap = std::map<std::wstring, IndicatorParamList>;

// Reads the binary file's bytes into `out` (a later entry of one name
// replaces an earlier one). Never reads past `size`: an entry the bytes end
// inside is dropped with everything after it, and false is returned; the
// entries read whole stay.
bool ReadBinaryParams(const std::uint8_t* data, std::size_t size, IndicatorParamMap& out);

// Reads the JSON text into `out`; false (nothing read) when it is not
// valid JSON or not an object holding "nMapParamSize" and "mapParam".
// Counts past an array's end read what is there; an element or parameter of
// the wrong type is skipped.
bool ReadJsonParams(const std::string& text, IndicatorParamMap& out);

// The JSON text of a store: compact, members in byte order, counts beside
// the arrays.
std::string WriteJsonParams(const IndicatorParamMap& params);

}  // namespace quoteboard
