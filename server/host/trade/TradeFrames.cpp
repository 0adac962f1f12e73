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

// ---- OutFrame -------------------------------------------------------------

OutFrame::OutFrame(size_t bodyRoom) : bytes_(kFrameHeaderSize + bodyRoom, 0) {}

void OutFrame::Answer(const TServerManager& manager, const uint8_t* request, uint16_t id, uint16_t recordSize,
                      uint16_t recordCount, char kind) {
  manager.BuildFrameHeader(bytes_.data(), request, kind, id, recordCount, recordSize,
                           kFrameHeaderSize + uint32_t{recordSize} * recordCount);
}

void OutFrame::Notice(const TServerManager& manager, uint16_t id, uint16_t recordSize, uint16_t recordCount,
                      char kind) {
  manager.BuildFrameHeader(bytes_.data(), nullptr, kind, id, recordCount, recordSize,
                           kFrameHeaderSize + uint32_t{recordSize} * recordCount);
}

void OutFrame::SetHeader(const TFrameHeader& header) { std::memcpy(bytes_.data(), &header, sizeof(header)); }

void OutFrame::SetErrorCode(int32_t code) {
  TFrameHeader h = header();
  h.ErrorCode = code;
  SetHeader(h);
}

void OutFrame::SetRecordCount(uint16_t count) {
  TFrameHeader h = header();
  h.RecordCount = count;
  SetHeader(h);
}

void OutFrame::SetMoreFollows(bool more) {
  TFrameHeader h = header();
  h.MoreFollows = more ? 1 : 0;
  SetHeader(h);
}

void OutFrame::SetSequence(uint32_t sequence) {
  TFrameHeader h = header();
  h.Sequence = sequence;
  SetHeader(h);
}

void OutFrame::SetLength(uint32_t length) {
  TFrameHeader h = header();
  h.Length = length;
  SetHeader(h);
}

void OutFrame::ClearBody(size_t bytes) { std::memset(body(), 0, std::min(bytes, room())); }

int OutFrame::Send(TServerManager& manager) { return SendTo(manager, header().Channel); }

int OutFrame::SendTo(TServerManager& manager, uint32_t channel) {
  const uint32_t asked = header().Length;
  const uint32_t length = std::min<uint32_t>(asked, static_cast<uint32_t>(bytes_.size()));
  return manager.Send(bytes_.data(), length, channel);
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
