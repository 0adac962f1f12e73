#include "FrameSplitter.h"

#include <cstring>

#include <korvane/Frame.h>
#include "FrameRouting.h"

namespace servicehost {

int SplitFrames(const uint8_t* bytes, size_t count, IFrameSink& sink) {
  if (bytes == nullptr || count < korvane::kFrameHeaderSize) return 0;
  size_t p = 0;
  while (count - p >= korvane::kFrameHeaderSize) {
    korvane::TFrameHeader header;
    std::memcpy(&header, bytes + p, sizeof(header));
    if (header.Magic != korvane::kFrameMagic) return kSplitBadMagic;
    // A Length below the header's own size can never frame anything: taken
    // as a size fault like 0, instead of reading a body that is not there.
    if (header.Length < korvane::kFrameHeaderSize || header.Length > korvane::kFrameMaxLength) return kSplitBadLength;
    if (header.Length > count - p) break;  // the rest has not arrived yet
    const uint32_t client = sink.RegisteredClient();
    if (client != 0 && header.ClientProcessId != client) return kSplitSecondClient;
    const int queue = QueueOfFrame(header.Kind, header.ProtocolId);
    if (queue < 0) {
      sink.OnUnknownKind(bytes + p, header.Length);
    } else {
      sink.OnFrame(queue, bytes + p, header.Length);
    }
    p += header.Length;
  }
  return static_cast<int>(p);
}

}  // namespace servicehost
