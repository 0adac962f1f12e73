// Cutting received bytes into strategy frames and checking each frame
// against its message before the owner's dispatcher sees it. Both owners
// (QuantLink's units and workers, StrategyHost's engine) use the same
// cutting; what differs is passed in as SplitOwner.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/StrategyPipe.h"

namespace korvane::quant {

// What the splitter asks of its owner.
class SplitOwner {
 public:
  // True while the owner is stopping: the splitter uses nothing more.
  virtual bool IsStopping() = 0;
  // StrategyHost's owner checks ProtocolVer: true there.
  virtual bool ChecksProtocolVer() = 0;
  // A frame with a ProtocolVer other than 1 arrived (only when checked):
  // the owner reports it and stops; the pipe is closed.
  virtual void OnProtocolVerError() = 0;
  // One whole frame that passed CheckFrame.
  virtual void OnFrame(const std::uint8_t* frame, std::uint32_t length) = 0;
  // A frame dropped by CheckFrame, or a Length that closes the pipe; the
  // default writes one debug line.
  virtual void OnBadFrame(const FrameHead& head, const char* why);

 protected:
  ~SplitOwner() = default;
};

// The catalogue's FieldSize of a message id, 0 where it is free (ids the
// catalogue gives none, and ids it does not list).
std::uint16_t CatalogueFieldSize(std::uint16_t protocolId);

// nullptr when the frame holds every byte its message says it holds, else
// why not: Length at least 25 + FieldSize x FieldCount for record lists, the
// catalogue's FieldSize where it gives one, and for the messages with a
// prefix (258/259, 514/515, 523/524, 526, 530) the prefix and the count it
// states; FieldCount 0 (a list end) needs only the prefix.
const char* CheckFrame(const std::uint8_t* frame, std::uint32_t length);

// The bytes of a whole frame from its head, or 0 when Length is below 25 or
// above 32,767 (the pipe is then closed).
std::uint32_t FrameLength(const FrameHead& head);

// Cuts frames from n received bytes: calls owner.OnFrame once per whole,
// good frame in order, drops a bad one with a line and goes on. Returns the
// bytes used (a partial frame at the end stays for the next read), -1 after
// a ProtocolVer error, -2 for a Length of 0, below 25 or above 32,767.
int SplitFrames(const std::uint8_t* bytes, int n, SplitOwner& owner);

}  // namespace korvane::quant
