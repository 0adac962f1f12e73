// The indicator parameter files' readers over any bytes: the binary form
// must never read past the bytes it is given, the JSON form never throw.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ParamFileFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quoteboard::IndicatorParamMap binary;
  quoteboard::ReadBinaryParams(data, size, binary);
  quoteboard::IndicatorParamMap json;
  quoteboard::ReadJsonParams(std::string(reinterpret_cast<const char*>(data), size), json);
  return 0;
}
