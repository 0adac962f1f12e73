// One outgoing frame under construction, shared by the trade and quote
// sides: the 31-byte header and a zeroed body of a fixed room, setters for
// the header fields, and the send to the header's (or a given) channel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <korvane/Frame.h>

namespace servicehost {

class TServerManager;

class OutFrame {
 public:
  // The whole frame buffer by default; the trade side sizes it per answer.
  explicit OutFrame(size_t bodyRoom = korvane::kFrameBufferSize - korvane::kFrameHeaderSize);
  uint8_t* data() { return bytes_.get(); }
  uint8_t* body() { return bytes_.get() + korvane::kFrameHeaderSize; }
  size_t room() const { return size_ - korvane::kFrameHeaderSize; }

  // An answer: Sequence, ClientProcessId and Channel from the request.
  void Answer(const TServerManager& manager, const uint8_t* request, uint16_t id, uint16_t recordSize,
              uint16_t recordCount, char kind = korvane::kKindTrade);
  // A notification on the channel that the id's range names, Sequence 0.
  void Notice(const TServerManager& manager, uint16_t id, uint16_t recordSize, uint16_t recordCount,
              char kind = korvane::kKindTrade);

  korvane::TFrameHeader header() const;
  void SetHeader(const korvane::TFrameHeader& header);
  void SetErrorCode(int32_t code);
  void SetRecordCount(uint16_t count);
  void SetRecordSize(uint16_t size);
  void SetMoreFollows(bool more);
  void SetSequence(uint32_t sequence);
  void SetLength(uint32_t length);
  // Zeroes the body bytes [0, bytes) (before the next page of a list).
  void ClearBody(size_t bytes);

  // Sends Length bytes to the header's channel, or to `channel` when given.
  // A Length over 0x1FFFF (or the buffer) is refused with a log line: -1.
  int Send(TServerManager& manager, const char* failText = "SendSyncEx fail");
  int SendTo(TServerManager& manager, uint32_t channel, const char* failText = "SendSyncEx fail");

 private:
  // Reads the header, lets `change` set fields, writes it back.
  template <class Change>
  void Edit(Change change) {
    korvane::TFrameHeader h = header();
    change(h);
    SetHeader(h);
  }

  struct FreeBytes {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  // Zeroed by calloc: a frame of the whole buffer's room is mostly never
  // written, and the pages of a fresh large block come zeroed from the
  // system only when first touched (a quote answer's 128 KB used to be
  // written through in full for each frame).
  std::unique_ptr<uint8_t[], FreeBytes> bytes_;
  size_t size_;
};

}  // namespace servicehost
