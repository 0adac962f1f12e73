// Cuts the bytes received on the management pipe into whole frames, checks
// each header and hands every complete frame to its dispatcher queue. Pure:
// no pipe, no thread, no log; the caller logs the fatal results.
#pragma once
#include <cstddef>
#include <cstdint>

namespace servicehost {

constexpr int kSplitBadMagic = -1;     // "检查帧头标志异常，管理管道退出"
constexpr int kSplitBadLength = -2;    // "数据大小异常，管理管道退出"
constexpr int kSplitSecondClient = -3; // "多个终端接入，管理管道退出"

class IFrameSink {
 public:
  virtual ~IFrameSink() = default;
  // The registered client process id, 0 while none; read for every frame.
  virtual uint32_t RegisteredClient() const = 0;
  // A whole frame for queue 0..5; the bytes are valid only during the call.
  virtual void OnFrame(int queue, const uint8_t* frame, uint32_t length) = 0;
  // A whole frame whose letter is not a request letter.
  virtual void OnUnknownKind(const uint8_t* frame, uint32_t length) = 0;
};

// Returns the bytes consumed (whole frames only; 0 when the first frame is
// incomplete) or one of the negative codes above. Never reads past count.
int SplitFrames(const uint8_t* bytes, size_t count, IFrameSink& sink);

}  // namespace servicehost
