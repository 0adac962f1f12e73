// Fuzz target: simfront's reader of the X-One wire.
#include <cstddef>
#include <cstdint>

#include "XOneFrontWire.h"

// Feeds the input to one reader in two halves, so a frame cut at the middle must be resumed, and
// traps when a delivered frame has an unknown message or a wrongly sized record or information.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  simfront::xonewire::Reader reader;
  size_t half = size / 2;
  simfront::xonewire::XFrame f;
  for (int piece = 0; piece < 2; ++piece) {
    if (piece == 0) reader.Add(data, half);
    else reader.Add(data + half, size - half);
    while (reader.Next(&f)) {
      long want = simfront::xonewire::SizeOf(f.message);
      if (want < 0 || (!f.record.empty() && static_cast<long>(f.record.size()) != want)) __builtin_trap();
      if (!f.info.empty() && f.info.size() != simfront::xonewire::kInfoBytes) __builtin_trap();
    }
  }
  return 0;
}
