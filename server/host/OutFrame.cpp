/*
 * Builds one frame in a single zeroed heap buffer. Answer or Notice has the manager write the
 * header at the front, the caller fills the body behind it, and the setters patch single header
 * fields in place. Send and SendTo then read Length back from the buffer, check it and pass that
 * many bytes to the manager. The setters change only their own field, so a caller that alters
 * RecordCount or RecordSize must also set a matching Length.
 */
#include "OutFrame.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ServerManager.h"

namespace servicehost {

using korvane::kFrameHeaderSize;
using korvane::TFrameHeader;

OutFrame::OutFrame(size_t bodyRoom)
    : bytes_(static_cast<uint8_t*>(std::calloc(kFrameHeaderSize + bodyRoom, 1))), size_(kFrameHeaderSize + bodyRoom) {
  if (bytes_ == nullptr) throw std::bad_alloc();
}

void OutFrame::Answer(const TServerManager& manager, const uint8_t* request, uint16_t id, uint16_t recordSize,
                      uint16_t recordCount, char kind) {
  // The last argument is the whole frame's length: ten records of 40 bytes give 31 + 400 = 431.
  // Widening to uint32_t first keeps the product of two 16-bit values in range.
  manager.BuildFrameHeader(bytes_.get(), request, kind, id, recordCount, recordSize,
                           kFrameHeaderSize + uint32_t{recordSize} * recordCount);
}

void OutFrame::Notice(const TServerManager& manager, uint16_t id, uint16_t recordSize, uint16_t recordCount,
                      char kind) {
  manager.BuildFrameHeader(bytes_.get(), nullptr, kind, id, recordCount, recordSize,
                           kFrameHeaderSize + uint32_t{recordSize} * recordCount);
}

TFrameHeader OutFrame::header() const {
  TFrameHeader h;
  // The buffer is plain bytes, so the header is copied out rather than accessed through a cast
  // pointer.
  std::memcpy(&h, bytes_.get(), sizeof(h));
  return h;
}

void OutFrame::SetHeader(const TFrameHeader& header) { std::memcpy(bytes_.get(), &header, sizeof(header)); }

void OutFrame::SetErrorCode(int32_t code) {
  Edit([&](TFrameHeader& h) { h.ErrorCode = code; });
}

void OutFrame::SetRecordCount(uint16_t count) {
  Edit([&](TFrameHeader& h) { h.RecordCount = count; });
}

void OutFrame::SetRecordSize(uint16_t size) {
  Edit([&](TFrameHeader& h) { h.RecordSize = size; });
}

void OutFrame::SetMoreFollows(bool more) {
  Edit([&](TFrameHeader& h) { h.MoreFollows = more ? 1 : 0; });
}

void OutFrame::SetSequence(uint32_t sequence) {
  Edit([&](TFrameHeader& h) { h.Sequence = sequence; });
}

void OutFrame::SetLength(uint32_t length) {
  Edit([&](TFrameHeader& h) { h.Length = length; });
}

void OutFrame::ClearBody(size_t bytes) { std::memset(body(), 0, std::min(bytes, room())); }

int OutFrame::Send(TServerManager& manager, const char* failText) {
  return SendTo(manager, header().Channel, failText);
}

int OutFrame::SendTo(TServerManager& manager, uint32_t channel, const char* failText) {
  // A frame whose header was never filled in still has Length 0 and fails the lower limit.
  const TFrameHeader h = header();
  // The callers split long answers; a frame that would still be too long
  // (or longer than its buffer) is a fault of ours and is not sent at all.
  if (h.Length > korvane::kFrameMaxLength || h.Length > size_ || h.Length < kFrameHeaderSize) {
    manager.log().LogFormat("协议 0x%04X 的帧长度 %u 超出范围，未发送", h.ProtocolId, h.Length);
    return -1;
  }
  return manager.Send(bytes_.get(), h.Length, channel, failText);
}

}  // namespace servicehost
