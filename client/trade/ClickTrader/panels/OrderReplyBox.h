// The reply box of an order panel: the ids of the extended requests the panel
// sent (each with the send flags it went out with), the server's answers to
// them as they arrive on ClientLink's reader thread, and, on the UI thread,
// the handling of one answer: its text shown, a warning asked, a
// confirmation asked, and the request sent again when a check passed.
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "korvane/TradeRequestRecords.h"

class VLForm;

namespace clicktrader {

class TOrderReplyBox {
 public:
  using Clock = std::chrono::steady_clock;
  // An answer whose id is not (yet) remembered is kept this long: it may
  // arrive before InsertOrderEx has returned the id to the sender. At most
  // kEarlyMax are kept, the oldest dropped first.
  static constexpr std::chrono::seconds kEarlyKeep{30};
  static constexpr std::size_t kEarlyMax = 256;

  // A request sent with check (0x10) or confirmation (0x20) flags is a
  // check whose passed answer is sent again; one sent with neither is final.
  // true when an answer for the id had already arrived: the caller posts
  // its reply message as StoreReply's true would have.
  bool Remember(std::uint32_t id, std::uint32_t sendFlags, Clock::time_point now = Clock::now());
  // Reader thread. true when the id is pending here (the caller posts).
  bool StoreReply(std::uint32_t id, const korvane::TOrderInsertExRsp& reply, Clock::time_point now = Clock::now());
  // UI thread: acts on the stored answer of the id (none: nothing).
  void HandleReply(std::uint32_t id, VLForm* owner);

  // Forgets every remembered id and kept answer.
  void Clear();
  bool IsPending(std::uint32_t id) const;
  std::size_t PendingCount() const;

 private:
  struct Early {
    korvane::TOrderInsertExRsp reply;
    Clock::time_point at;
  };
  void DropExpiredLocked(Clock::time_point now);
  // Sends the request once more as final (0x10 and 0x20 cleared); a failed
  // write shows its message.
  void SendFinal(korvane::TOrderInsertExReq& request, VLForm* owner);

  mutable std::mutex lock_;  // guards pending_, replies_ and early_
  std::map<std::uint32_t, std::uint32_t> pending_;  // id -> send flags it went out with
  std::map<std::uint32_t, korvane::TOrderInsertExRsp> replies_;
  std::map<std::uint32_t, Early> early_;
};

// The offset rule of spot commodities: a limit or market order of a
// commodity of type 'P' opens a buy and closes a sell.
void ApplySpotOffset(korvane::TOrderInsertReq& request);

// Sends the extended request through ClientLink; false (after the "order not
// sent" message on the owner) when the write failed.
bool SendOrderEx(const korvane::TOrderInsertExReq& request, std::uint32_t* id, VLForm* owner);

}  // namespace clicktrader
