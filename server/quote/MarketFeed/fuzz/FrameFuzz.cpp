// Feeds arbitrary bytes to the frame splitter of the quote links, with and
// without a receive key, and checks what it reports consumed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QuoteFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const marketfeed::TIdeaKey key = [] {
    marketfeed::TIdeaKey k;
    marketfeed::IdeaSetKey(&k, reinterpret_cast<const std::uint8_t*>("fuzz-session-key"), 16);
    return k;
  }();
  std::size_t delivered = 0;
  const marketfeed::FrameHandler handler = [&](const std::uint8_t* f, std::size_t n) {
    if (n < 4 || f[0] != 'C' || f[1] != '1' || n - 4 > marketfeed::kMaxFramePayload) std::abort();
    delivered += n;
  };
  for (const marketfeed::TIdeaKey* k : {static_cast<const marketfeed::TIdeaKey*>(nullptr), &key}) {
    const int used = marketfeed::ParseQuoteFrames(data, size, &handler, k);
    if (used > static_cast<int>(size) || used < -1) std::abort();
  }
  return 0;
}
