// Fuzz target: simfront's reader of the Kingstar wire. Whatever the bytes,
// a frame it hands on has a record of its message's size (or none), and
// what it writes back reads back.
#include <cstddef>
#include <cstdint>

#include "KingstarFrontWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace kw = simfront::kingstarwire;
  kw::Reader reader;
  size_t half = size / 2;
  kw::KFrame f;
  for (int piece = 0; piece < 2; ++piece) {
    if (piece == 0) reader.Add(data, half);
    else reader.Add(data + half, size - half);
    while (reader.Next(&f)) {
      if (f.hasRecord && f.record.size() != kw::RecordSizeOf(f.message)) __builtin_trap();
      if (f.errorMsg.size() > 255) __builtin_trap();
      std::vector<uint8_t> again = kw::Write(f);
      kw::Reader back;
      back.Add(again.data(), again.size());
      kw::KFrame g;
      if (!back.Next(&g) || g.message != f.message || g.record != f.record) __builtin_trap();
    }
  }
  return 0;
}
