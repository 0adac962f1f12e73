// Building strategy frames: a FrameHead and its body in a zeroed buffer of
// 32,768 bytes (text fields NUL-padded, bytes not written 0), with the
// writer's ProtocolVer (1 QuantLink, 0 StrategyHost) and own process id, and
// the cutting of record lists into frames linked by Chain.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "korvane/StrategyPipe.h"

namespace korvane::quant {

enum class FrameSide { QuantLink, StrategyHost };

class FrameBuilder {
 public:
  FrameBuilder(FrameSide side, std::uint32_t senderId);
  FrameBuilder(const FrameBuilder&) = delete;
  FrameBuilder& operator=(const FrameBuilder&) = delete;

  // Starts a frame: the buffer zeroed, the head set, Length 25.
  void Begin(std::uint16_t protocolId, std::uint32_t requestId, std::uint16_t fieldSize, std::uint16_t fieldCount,
             std::uint8_t chain = 0, std::uint32_t errorCode = 0);
  // Appends body bytes; false (nothing appended) past 32,767 bytes.
  bool Append(const void* data, std::size_t size);
  // Reserves size zeroed body bytes and returns them (nullptr past 32,767).
  std::uint8_t* Extend(std::size_t size);
  FrameHead& Head() { return *reinterpret_cast<FrameHead*>(buffer_); }
  std::uint32_t Length() const { return length_; }
  // Sets the head's Length; returns the frame.
  const std::uint8_t* Finish();

  std::uint16_t ProtocolVer() const { return protocolVer_; }
  std::uint32_t SenderId() const { return senderId_; }

 private:
  alignas(8) std::uint8_t buffer_[kStrategyFrameBufferSize];
  std::uint32_t length_ = 0;
  std::uint32_t dirty_ = kStrategyFrameBufferSize;  // bytes that may be non-zero
  const std::uint16_t protocolVer_;
  const std::uint32_t senderId_;
};

// Receives each finished frame; false when it could not be sent (the list
// stops there).
using FrameSink = std::function<bool(const std::uint8_t* frame, std::uint32_t length)>;

// Sends `count` records of `recordSize` bytes as frames of at most
// `perFrame` records. Every frame but the last of the call has Chain 1; the
// last has Chain 0 only when this call ends the list (`lastCall`). A call
// without records sends one empty frame (FieldCount 0) when `sendEmpty`.
// Returns the number of frames sent, -1 when the sink refused one.
int SendRecordList(FrameBuilder& builder, std::uint16_t protocolId, std::uint32_t requestId, const void* records,
                   std::size_t recordSize, std::size_t count, std::size_t perFrame, bool lastCall, bool sendEmpty,
                   const FrameSink& sink);

}  // namespace korvane::quant
