// Small helpers the quote-side handlers share: safe reads of request bodies
// (what is present, the rest zero), notifications and the cutting of record
// arrays into frames with MoreFollows; frames are built in OutFrame.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <korvane/Frame.h>

#include "OutFrame.h"

namespace servicehost {

class TServerManager;

// The header fields of a request, unpacked so that they bind to references.
struct RequestHeader {
  uint32_t Length;
  char Kind;
  uint16_t ProtocolId;
  uint32_t Sequence;
  uint32_t ClientProcessId;
  uint32_t Channel;
  uint8_t MoreFollows;
  uint16_t RecordSize;
  uint16_t RecordCount;
  int32_t ErrorCode;
};

// A request frame whose Length the dispatcher has checked.
struct Request {
  explicit Request(const uint8_t* frame);
  const uint8_t* frame;
  RequestHeader header;
  const uint8_t* body;
  uint32_t bodySize;

  // Copies the body into a record; bytes the client did not send stay zero.
  template <class T>
  T Read(uint32_t offset = 0) const {
    T value{};
    if (offset < bodySize) {
      const uint32_t n = bodySize - offset < sizeof(T) ? bodySize - offset : uint32_t{sizeof(T)};
      std::memcpy(&value, body + offset, n);
    }
    return value;
  }
  // A text field of n bytes at offset, always zero-terminated.
  void Text(uint32_t offset, char* out, uint32_t n) const;
  // How many records of `size` bytes from `offset` lie wholly in the body.
  uint32_t RecordsPresent(uint32_t offset, uint32_t size) const;
};

// A zero-terminated text of n bytes from the body.
struct RequestText {
  RequestText(const Request& r, uint32_t offset, uint32_t n) : bytes(n + 1, 0) { r.Text(offset, bytes.data(), n + 1); }
  const char* c_str() const { return bytes.data(); }
  std::vector<char> bytes;
};

// The body copied into a zeroed buffer of at least `size` bytes.
inline std::vector<uint8_t> RequestBody(const Request& r, size_t size) {
  std::vector<uint8_t> copy(std::max<size_t>(size, r.bodySize) + 1, 0);
  std::memcpy(copy.data(), r.body, r.bodySize);
  return copy;
}

// A frame addressed to the client as a notification (no request): '#', 1,
// the kind and id, Sequence 0, the registered client and the letter's
// channel for the id.
void BuildNotification(TServerManager& manager, OutFrame& frame, char kind, uint16_t id, uint16_t recordSize,
                       uint16_t recordCount);

// Sends the frame with its Length; the send result.
int SendBuilt(TServerManager& manager, OutFrame& frame, uint32_t length, const char* failText = "SendSyncEx fail");

// Cuts n records of `size` bytes into frames of at most `perFrame` behind a
// head of `headLength` bytes (header included) already in the frame; the
// header's RecordCount is the frame's count, MoreFollows 1 on all frames but
// the last; n = 0 sends one frame with no record.
void SendRecordPages(TServerManager& manager, OutFrame& frame, uint32_t headLength, const void* records,
                     uint32_t n, uint32_t size, uint32_t perFrame);

// Copies a plug-in's zero-terminated text into a zeroed field of size bytes,
// leaving the last byte zero; a null text leaves the field as it is.
inline void CopyPluginText(char* out, const char* text, size_t size) {
  if (text != nullptr) std::strncpy(out, text, size - 1);
}

}  // namespace servicehost
