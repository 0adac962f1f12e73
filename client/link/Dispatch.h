// The table from message id to handler that the frame intake dispatches on.
// Each part of ClientLink registers its handlers while the link is being
// built (before any reply pipe is read); after that the table is read-only,
// so reader threads use it without a lock.
#pragma once
#include <cstdint>
#include <functional>
#include <unordered_map>

#include <korvane/Frame.h>

namespace clientlink {

// One whole frame as a handler sees it. Header and body point into the
// reader's buffer and are valid only during the call.
struct TFrame {
  const korvane::TFrameHeader* head = nullptr;
  const std::uint8_t* body = nullptr;
  std::uint32_t bodySize = 0;  // head->Length - 31
  std::uint32_t pipe = 0;      // the reply pipe that carried it

  std::uint16_t Id() const { return head->ProtocolId; }
  std::uint32_t Sequence() const { return head->Sequence; }
  std::uint16_t RecordSize() const { return head->RecordSize; }
  std::uint16_t RecordCount() const { return head->RecordCount; }
  std::int32_t Error() const { return head->ErrorCode; }
  // The last (or only) frame of an answer.
  bool IsLast() const { return head->MoreFollows == 0; }
  const std::uint8_t* Record(std::uint32_t index) const { return body + std::size_t(index) * head->RecordSize; }
  // True when the frame carries records of exactly `size` bytes (any count,
  // 0 included); a handler of fixed-size records drops other frames.
  bool HasRecordSize(std::uint16_t size) const { return head->RecordCount == 0 || head->RecordSize == size; }
};

// How the intake checks a frame before its handler runs.
enum class TBodyCheck {
  // RecordCount x RecordSize must fit the body; a frame that does not is
  // logged and dropped.
  Records,
  // The header does not describe the body by design (counts over several
  // frames, a head plus a text, an empty list with count 1): the handler
  // checks its own lengths.
  Own,
};

using TFrameHandler = std::function<void(const TFrame&)>;

// Messages whose header does not describe the body by design; their
// handlers are always registered with TBodyCheck::Own.
bool HasOwnBodyLayout(std::uint16_t id);

class TDispatchTable {
 public:
  // Installs (or replaces) the handler of one message id.
  void Register(std::uint16_t id, TFrameHandler handler, TBodyCheck check = TBodyCheck::Records);
  // Handler of an id, or null when the id is not handled.
  const TFrameHandler* Find(std::uint16_t id, TBodyCheck* check) const;

 private:
  struct TEntry {
    TFrameHandler handler;
    TBodyCheck check;
  };
  std::unordered_map<std::uint16_t, TEntry> entries_;
};

}  // namespace clientlink
