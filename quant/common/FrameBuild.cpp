#include "FrameBuild.h"

#include <cstring>

namespace korvane::quant {

FrameBuilder::FrameBuilder(FrameSide side, std::uint32_t senderId)
    : protocolVer_(side == FrameSide::QuantLink ? kQuantLinkProtocolVer : kStrategyHostProtocolVer),
      senderId_(senderId) {}

void FrameBuilder::Begin(std::uint16_t protocolId, std::uint32_t requestId, std::uint16_t fieldSize,
                         std::uint16_t fieldCount, std::uint8_t chain, std::uint32_t errorCode) {
  // Only what the previous frame wrote can be non-zero: the rest is clear.
  std::memset(buffer_, 0, dirty_);
  dirty_ = sizeof(FrameHead);
  length_ = sizeof(FrameHead);
  FrameHead& h = Head();
  h.ProtocolVer = protocolVer_;
  h.ProtocolId = protocolId;
  h.RequestId = requestId;
  h.SenderId = senderId_;
  h.Chain = chain;
  h.Length = length_;
  h.FieldSize = fieldSize;
  h.FieldCount = fieldCount;
  h.ErrorCode = errorCode;
}

std::uint8_t* FrameBuilder::Extend(std::size_t size) {
  if (size > kMaxStrategyFrameLength - length_) return nullptr;
  std::uint8_t* at = buffer_ + length_;
  length_ += static_cast<std::uint32_t>(size);
  if (length_ > dirty_) dirty_ = length_;
  return at;
}

bool FrameBuilder::Append(const void* data, std::size_t size) {
  std::uint8_t* at = Extend(size);
  if (!at) return false;
  if (size) std::memcpy(at, data, size);
  return true;
}

const std::uint8_t* FrameBuilder::Finish() {
  Head().Length = length_;
  return buffer_;
}

int SendRecordList(FrameBuilder& builder, std::uint16_t protocolId, std::uint32_t requestId, const void* records,
                   std::size_t recordSize, std::size_t count, std::size_t perFrame, bool lastCall, bool sendEmpty,
                   const FrameSink& sink) {
  if (perFrame == 0 || recordSize == 0 || recordSize > 0xFFFF) return -1;
  // A frame never passes 32,767 bytes, whatever the caller asked for.
  std::size_t fits = (kMaxStrategyFrameLength - sizeof(FrameHead)) / recordSize;
  if (fits == 0) return -1;
  if (perFrame > fits) perFrame = fits;
  if (count == 0) {
    if (!sendEmpty) return 0;
    builder.Begin(protocolId, requestId, static_cast<std::uint16_t>(recordSize), 0, lastCall ? 0 : 1);
    return sink(builder.Finish(), builder.Length()) ? 1 : -1;
  }
  const auto* p = static_cast<const std::uint8_t*>(records);
  int frames = 0;
  for (std::size_t done = 0; done < count;) {
    std::size_t n = count - done < perFrame ? count - done : perFrame;
    bool last = done + n == count;
    builder.Begin(protocolId, requestId, static_cast<std::uint16_t>(recordSize), static_cast<std::uint16_t>(n),
                  last && lastCall ? 0 : 1);
    builder.Append(p + done * recordSize, n * recordSize);
    if (!sink(builder.Finish(), builder.Length())) return -1;
    ++frames;
    done += n;
  }
  return frames;
}

}  // namespace korvane::quant
