// Arbitrary bytes into the frame splitter: it must never crash nor read
// past the bytes it is given, and every frame it hands on must lie inside
// them with a sane Length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FrameSplitter.h"

namespace {

class CheckingSink : public servicehost::IFrameSink {
 public:
  CheckingSink(const uint8_t* begin, size_t size, uint32_t client) : begin_(begin), end_(begin + size), client_(client) {}
  uint32_t RegisteredClient() const override { return client_; }
  void OnFrame(int queue, const uint8_t* frame, uint32_t length) override {
    if (queue < 0 || queue > 5) std::abort();
    Check(frame, length);
  }
  void OnUnknownKind(const uint8_t* frame, uint32_t length) override { Check(frame, length); }

 private:
  void Check(const uint8_t* frame, uint32_t length) {
    if (frame < begin_ || length < 31 || length > 0x1FFFF || frame + length > end_) std::abort();
    volatile uint8_t sink = frame[length - 1];
    (void)sink;
  }
  const uint8_t* begin_;
  const uint8_t* end_;
  uint32_t client_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that AddressSanitizer sees any read past it.
  std::vector<uint8_t> bytes(data, data + size);
  const uint32_t client = size > 0 && (data[0] & 1) ? 0 : 4242;
  CheckingSink sink(bytes.data(), bytes.size(), client);
  const int result = servicehost::SplitFrames(bytes.data(), bytes.size(), sink);
  if (result > static_cast<int>(size) || result < -3) std::abort();
  return 0;
}
