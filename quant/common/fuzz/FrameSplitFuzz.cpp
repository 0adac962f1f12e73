// Arbitrary bytes into the strategy frame splitter and its record checks,
// with either owner's rules (the first byte chooses): nothing may crash or
// read past the bytes given, and every frame handed on must hold every byte
// its message says it holds, so a dispatcher reading its records (and the
// counts in their prefixes) stays inside the frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FrameSplit.h"

namespace {

using namespace korvane;

template <typename T>
T ReadAt(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

class CheckingOwner : public quant::SplitOwner {
 public:
  CheckingOwner(const std::uint8_t* begin, size_t size, bool host) : begin_(begin), end_(begin + size), host_(host) {}
  bool IsStopping() override { return stopped_; }
  bool ChecksProtocolVer() override { return host_; }
  void OnProtocolVerError() override {
    if (!host_ || stopped_) std::abort();  // once, and only for StrategyHost
    stopped_ = true;
  }
  void OnBadFrame(const FrameHead&, const char*) override {}
  void OnFrame(const std::uint8_t* frame, std::uint32_t length) override {
    if (frame < begin_ || frame + length > end_ || length < 25 || length > kMaxStrategyFrameLength) std::abort();
    FrameHead h;
    std::memcpy(&h, frame, sizeof h);
    if (h.Length != length) std::abort();
    if (host_ && h.ProtocolVer != kQuantLinkProtocolVer) std::abort();
    // The extent a dispatcher reads, from the head and the body's own counts.
    const std::uint8_t* body = frame + sizeof h;
    std::uint64_t need = 0;
    switch (h.ProtocolId) {
      case StrategyMsg::SnapshotAnswer:
      case StrategyMsg::SnapshotPush:
        if (h.FieldCount) need = 1577 + std::uint64_t(ReadAt<std::uint32_t>(body + 1573));
        break;
      case StrategyMsg::BarHistory:
      case StrategyMsg::BarPush:
        need = 106 + std::uint64_t(h.FieldSize) * h.FieldCount;
        break;
      case StrategyMsg::StrategyBars:
      case StrategyMsg::StrategyBar:
        if (h.FieldCount) need = 8 + std::uint64_t(h.FieldSize) * ReadAt<std::uint32_t>(body + 4);
        break;
      case StrategyMsg::PlotPointNotice:
        if (h.FieldCount) need = 59 + std::uint64_t(h.FieldSize) * ReadAt<std::uint32_t>(body + 55);
        break;
      case StrategyMsg::TradeMark:
        if (h.FieldCount) need = 59 + std::uint64_t(h.FieldSize) * ReadAt<std::uint32_t>(body + 55);
        break;
      default:
        need = std::uint64_t(h.FieldSize) * h.FieldCount;
        if (std::uint16_t want = quant::CatalogueFieldSize(h.ProtocolId); want && h.FieldSize != want) std::abort();
    }
    if (need > length - sizeof h) std::abort();
    if (need) {
      volatile std::uint8_t last = body[need - 1];
      (void)last;
    }
    ++frames_;
  }

 private:
  const std::uint8_t* begin_;
  const std::uint8_t* end_;
  bool host_;
  bool stopped_ = false;
  int frames_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool host = data[0] & 1;
  // An exact-size heap copy, so that AddressSanitizer sees any read past it.
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  CheckingOwner owner(bytes.data(), bytes.size(), host);
  int used = quant::SplitFrames(bytes.data(), static_cast<int>(bytes.size()), owner);
  if (used > static_cast<int>(bytes.size()) || used < -2) std::abort();
  return 0;
}
