#include "QuoteFrames.h"

#include <algorithm>

#include "ServerManager.h"

namespace servicehost {

using korvane::kFrameHeaderSize;
using korvane::TFrameHeader;

Request::Request(const uint8_t* f) : frame(f), body(f + kFrameHeaderSize) {
  korvane::TFrameHeader h;
  std::memcpy(&h, f, sizeof(h));
  header = RequestHeader{h.Length,   h.Kind,        h.ProtocolId,  h.Sequence,    h.ClientProcessId,
                         h.Channel,  h.MoreFollows, h.RecordSize,  h.RecordCount, h.ErrorCode};
  bodySize = header.Length > kFrameHeaderSize ? header.Length - kFrameHeaderSize : 0;
}

void Request::Text(uint32_t offset, char* out, uint32_t n) const {
  std::memset(out, 0, n);
  if (n == 0 || offset >= bodySize) return;
  const uint32_t present = std::min(bodySize - offset, n - 1);
  std::memcpy(out, body + offset, present);
  out[n - 1] = '\0';
}

uint32_t Request::RecordsPresent(uint32_t offset, uint32_t size) const {
  if (size == 0 || offset >= bodySize) return 0;
  return (bodySize - offset) / size;
}

void BuildNotification(TServerManager& manager, OutFrame& frame, char kind, uint16_t id, uint16_t recordSize,
                       uint16_t recordCount) {
  std::memset(frame.data(), 0, kFrameHeaderSize);  // Sequence 0, whatever the buffer held
  manager.BuildFrameHeader(frame.data(), nullptr, kind, id, recordCount, recordSize,
                           korvane::FrameLength(recordSize, recordCount));
}

int SendBuilt(TServerManager& manager, OutFrame& frame, uint32_t length, const char* failText) {
  TFrameHeader h = frame.header();
  h.Length = length;
  frame.SetHeader(h);
  return manager.Send(frame.data(), length, h.Channel, failText);
}

void SendRecordPages(TServerManager& manager, OutFrame& frame, uint32_t headLength, const void* records,
                     uint32_t n, uint32_t size, uint32_t perFrame) {
  const auto* bytes = static_cast<const uint8_t*>(records);
  uint32_t sent = 0;
  do {
    const uint32_t take = std::min(perFrame, n - sent);
    if (take > 0) std::memcpy(frame.data() + headLength, bytes + size_t{sent} * size, size_t{take} * size);
    sent += take;
    TFrameHeader h = frame.header();
    h.RecordSize = static_cast<uint16_t>(size);
    h.RecordCount = static_cast<uint16_t>(take);
    h.MoreFollows = sent < n ? 1 : 0;
    h.Length = headLength + take * size;
    frame.SetHeader(h);
    manager.Send(frame.data(), h.Length, h.Channel);
  } while (sent < n);
}

}  // namespace servicehost
