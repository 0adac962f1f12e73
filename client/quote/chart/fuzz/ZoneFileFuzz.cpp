// A frame zone's old drawing file (keys, counts, lengths and the records
// inside) over any bytes: never read past them. The same bytes as the JSON
// drawing file must never throw, and what is read writes back as a text
// that parses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DrawObjectFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<quoteboard::DrawObjectEntry> zone;
  quoteboard::ReadZoneDrawObjects(data, size, zone);
  const std::string written = quoteboard::WriteDrawObjectText(zone, false, L"VOL");
  if (!nlohmann::json::accept(written)) std::abort();
  quoteboard::DrawObjectFile file;
  quoteboard::ReadDrawObjectText(std::string(reinterpret_cast<const char*>(data), size), file);
  return 0;
}
