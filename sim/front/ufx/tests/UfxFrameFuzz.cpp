// Fuzz target: simfront's reader of the T2 stand-in's business message and
// of the datasets packed in its content and key. What reads must write back
// to the same bytes.
#include <cstddef>
#include <cstdint>

#include "UfxCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ufx = simfront::ufx;
  ufx::Message m;
  std::string why;
  if (ufx::ReadMessage(data, size, &m, &why)) {
    if (m.errorText.size() > 1023) __builtin_trap();
    const std::vector<uint8_t> back = ufx::WriteMessage(m);
    if (back.size() != size || !std::equal(back.begin(), back.end(), data)) __builtin_trap();
    for (const std::vector<uint8_t>* part : {&m.content, &m.key}) {
      std::vector<ufx::Dataset> sets;
      if (!ufx::ReadPack(part->data(), part->size(), &sets, &why)) continue;
      if (sets.size() > 64) __builtin_trap();
      for (const ufx::Dataset& d : sets)
        for (const auto& row : d.rows)
          if (row.size() != d.names.size()) __builtin_trap();
    }
  }
  // The bytes as a pack of their own too.
  std::vector<ufx::Dataset> sets;
  ufx::ReadPack(data, size, &sets, &why);
  return 0;
}
