// The old binary shape record's reader over any bytes: it must never read
// past the bytes it is given. The same bytes as a JSON shape record must
// never throw.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "ShapeRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quoteboard::ShapeRecord binary;
  quoteboard::ReadBinaryShapeRecord(data, size, binary);
  const nlohmann::json object =
      nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (!object.is_discarded()) {
    quoteboard::ShapeRecord record;
    quoteboard::ReadShapeJson(object, record);
    nlohmann::json back;
    quoteboard::WriteShapeJson(record, back);
    (void)back.dump();
  }
  return 0;
}
