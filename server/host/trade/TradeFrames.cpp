#include "TradeFrames.h"

#include <algorithm>

#include "ServerManager.h"

namespace servicehost {

using korvane::kFrameHeaderSize;
using korvane::TFrameHeader;

TFrameHeader FrameHeaderOf(const uint8_t* frame) {
  TFrameHeader header;
  std::memcpy(&header, frame, sizeof(header));
  return header;
}

uint32_t BodySize(const uint8_t* frame) {
  const uint32_t length = FrameHeaderOf(frame).Length;
  return length > kFrameHeaderSize ? length - kFrameHeaderSize : 0;
}

void ReadBodyBytes(const uint8_t* frame, size_t offset, void* out, size_t size) {
  const size_t present = BodySize(frame);
  const size_t available = offset < present ? std::min(size, present - offset) : 0;
  if (available > 0) std::memcpy(out, BodyOf(frame) + offset, available);
  if (available < size) std::memset(static_cast<uint8_t*>(out) + available, 0, size - available);
}

uint32_t FitPerFrame(uint16_t recordSize, uint32_t asked) {
  if (recordSize == 0) return asked;
  const uint32_t fits = (korvane::kFrameMaxLength - kFrameHeaderSize) / recordSize;
  return std::max<uint32_t>(1, std::min(asked, fits));
}

// ---- ListAnswer -------------------------------------------------------------

ListAnswer::ListAnswer(TServerManager& manager, const uint8_t* request, uint16_t answerId, uint16_t recordSize,
                       uint32_t perFrame)
    : manager_(manager),
      frame_(size_t{recordSize} * FitPerFrame(recordSize, perFrame)),
      recordSize_(recordSize),
      perFrame_(FitPerFrame(recordSize, perFrame)) {
  frame_.Answer(manager, request, answerId, recordSize, 0);
}

ListAnswer::ListAnswer(TServerManager& manager, uint16_t noticeId, uint16_t recordSize, uint32_t perFrame)
    : manager_(manager),
      frame_(size_t{recordSize} * FitPerFrame(recordSize, perFrame)),
      recordSize_(recordSize),
      perFrame_(FitPerFrame(recordSize, perFrame)) {
  frame_.Notice(manager, noticeId, recordSize, 0);
}

void ListAnswer::Visit() {
  if (count_ >= perFrame_) Flush(false);
}

uint8_t* ListAnswer::Append() {
  if (count_ >= perFrame_) Flush(false);
  return frame_.body() + size_t{recordSize_} * count_++;
}

void ListAnswer::Finish() { Flush(true); }

void ListAnswer::Flush(bool last) {
  frame_.SetRecordCount(static_cast<uint16_t>(count_));
  frame_.SetMoreFollows(!last);
  frame_.SetLength(kFrameHeaderSize + uint32_t{recordSize_} * count_);
  frame_.Send(manager_);
  frame_.ClearBody(size_t{recordSize_} * count_);
  count_ = 0;
}

}  // namespace servicehost
