// Fuzz target: the order cloud's frame checks and record decoders.
#include <cstddef>
#include <cstdint>

#include "CloudWire.h"

// Feeds the input to one Reader in two pieces and drains the frames after each, so a frame split
// at the midpoint is completed by the second piece. It traps when a returned record's length
// differs from RecordSize for its id or breaks the kMaxFrame limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace simfront::cloud;
  Reader reader;
  const size_t half = size / 2;  // in two pieces: partial frames too
  Frame f;
  for (const auto& [from, n] : {std::pair<size_t, size_t>{0, half}, {half, size - half}}) {
    reader.Add(data + from, n);
    while (reader.Next(&f)) {
      if (f.record.size() != RecordSize(f.id) || f.record.size() + 2 > kMaxFrame) __builtin_trap();
      LoginRecord l;
      LoginAnswerRecord a;
      OrderRecord o;
      ReportRecord r;
      uint32_t id;
      bool any = DecodeLogin(f.record, &l) || DecodeLoginAnswer(f.record, &a) || DecodeOrder(f.record, &o) ||
                 DecodeOrderId(f.record, &id) || DecodeReport(f.record, &r);
      if (!any) __builtin_trap();
    }
  }
  return 0;
}
