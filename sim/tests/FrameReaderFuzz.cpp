// Fuzz target: the frame checks of the wire between stand-ins and simfront.
#include <cstddef>
#include <cstdint>
#include <string>

#include "T2Wire.h"
#include "Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::FrameReader reader;
  std::string error;
  // Feed in two pieces to exercise partial frames.
  size_t half = size / 2;
  auto handler = [](const sim::Frame& f) {
    if (f.record != nullptr && f.recordSize != sim::ExpectedRecordSize(f.msg) &&
        !(f.msg == sim::Msg::T2Variable && f.recordSize >= sim::kT2VariableMinimum))
      __builtin_trap();
  };
  if (reader.Feed(data, half, handler, &error)) reader.Feed(data + half, size - half, handler, &error);
  return 0;
}
