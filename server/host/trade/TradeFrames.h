// The frames of the trade side: bounded reads of request bodies (a client
// may send fewer bytes than a record holds; what is missing reads as zero),
// and the list answer that cuts a list into frames with MoreFollows; the
// frames themselves are built in OutFrame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <korvane/Frame.h>

#include "OutFrame.h"

namespace servicehost {

class TServerManager;

korvane::TFrameHeader FrameHeaderOf(const uint8_t* frame);
// Body bytes present behind the header (the splitter checked Length).
uint32_t BodySize(const uint8_t* frame);
inline const uint8_t* BodyOf(const uint8_t* frame) { return frame + korvane::kFrameHeaderSize; }

// Copies `size` bytes of the body from `offset` into `out`: the bytes the
// frame holds, zeros for the rest.
void ReadBodyBytes(const uint8_t* frame, size_t offset, void* out, size_t size);

template <class T>
T ReadBody(const uint8_t* frame, size_t offset = 0) {
  T record{};
  ReadBodyBytes(frame, offset, &record, sizeof(T));
  return record;
}

// A text field of a record read from outside: always terminated inside it.
template <size_t N>
void Terminate(char (&field)[N]) {
  field[N - 1] = '\0';
}

// The list answer: for every entry of a list call Visit() first (a full
// frame goes out with MoreFollows 1 before the entry is looked at), then
// Append() when the entry is kept; Finish() sends the last frame with
// MoreFollows 0, also when it holds nothing. The records per frame are
// capped so that a frame never exceeds the frame limit.
class ListAnswer {
 public:
  ListAnswer(TServerManager& manager, const uint8_t* request, uint16_t answerId, uint16_t recordSize,
             uint32_t perFrame);
  // A notification list (no request): the id's channel, Sequence 0.
  ListAnswer(TServerManager& manager, uint16_t noticeId, uint16_t recordSize, uint32_t perFrame);

  void Visit();
  uint8_t* Append();
  void Finish();
  uint32_t count() const { return count_; }
  uint32_t perFrame() const { return perFrame_; }
  OutFrame& frame() { return frame_; }

 private:
  void Flush(bool last);

  TServerManager& manager_;
  OutFrame frame_;
  const uint16_t recordSize_;
  const uint32_t perFrame_;
  uint32_t count_ = 0;
};

// Records per frame for a record size: the asked number, or fewer when that
// many would not fit a frame.
uint32_t FitPerFrame(uint16_t recordSize, uint32_t asked);

// A value of a record at a byte offset (records are packed: no alignment).
template <typename T>
T At(const void* record, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(T));
  return value;
}

}  // namespace servicehost
