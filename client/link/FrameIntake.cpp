// The frame intake: walks the whole frames a reply pipe delivered, checks
// each header and hands the frame to the handler of its message id.
#include <cstring>
#include <exception>

#include "LinkCore.h"

namespace clientlink {

int TLinkCore::OnRecvData(const std::uint8_t* data, std::uint32_t length, std::uint32_t pipe, int flag) {
  if (!data) return -1;
  // Fewer bytes than a header: keep them until the rest arrives.
  if (length < korvane::kFrameHeaderSize) return 0;
  std::uint32_t p = 0;
  for (;;) {
    if (data[p] != korvane::kFrameMagic) {
      Log("检查帧头标志异常，管理管道退出 ");
      return -1;
    }
    std::uint32_t frameLength;
    std::memcpy(&frameLength, data + p + 1, 4);
    // A length shorter than the header is as wrong as an over-long one.
    if (frameLength < korvane::kFrameHeaderSize || frameLength > korvane::kFrameMaxLength) {
      Log("数据大小异常，管理管道退出 ");
      return -2;
    }
    if (frameLength > length - p) return static_cast<int>(p);
    TFrame frame;
    frame.head = reinterpret_cast<const korvane::TFrameHeader*>(data + p);
    frame.body = data + p + korvane::kFrameHeaderSize;
    frame.bodySize = frameLength - korvane::kFrameHeaderSize;
    frame.pipe = pipe;
    DispatchFrame(frame);
    p += frameLength;
    if (length - p < korvane::kFrameHeaderSize) return static_cast<int>(p);
  }
}

void TLinkCore::DispatchFrame(const TFrame& frame) {
  TBodyCheck check = TBodyCheck::Records;
  const TFrameHandler* handler = dispatch_.Find(frame.Id(), &check);
  if (!handler) return;
  if (check == TBodyCheck::Records &&
      std::uint64_t(frame.RecordCount()) * frame.RecordSize() > frame.bodySize) {
    LogFormat("帧长度异常,丢弃 协议号:0x%04X 记录数:%u 记录大小:%u 数据长度:%u", frame.Id(), frame.RecordCount(),
              frame.RecordSize(), frame.bodySize);
    return;
  }
  try {
    (*handler)(frame);
  } catch (const std::exception& e) {
    LogFormat("处理异常 协议号:0x%04X %s", frame.Id(), e.what());
  } catch (...) {
    LogFormat("处理异常 协议号:0x%04X", frame.Id());
  }
}

}  // namespace clientlink
