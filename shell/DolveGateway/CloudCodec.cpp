/*
 * Turns records into length-prefixed frames and cuts a received byte stream back into records.
 * RecordBytes is the single table of sizes that Take holds incoming frames against. Received bytes
 * gather through Feed, and Take is called until it returns false, which means either that more
 * bytes are needed or that the stream has failed for good.
 */
#include "CloudCodec.h"

#include <strings.h>

#include <cstring>

namespace dolve {

std::size_t RecordBytes(std::uint16_t id) {
  switch (id) {
    case kMsgLogin: return sizeof(WireLogin);
    case kMsgLoginAnswer: return sizeof(WireLoginAnswer);
    case kMsgInsert:
    case kMsgModify: return sizeof(WireOrder);
    case kMsgCancel:
    case kMsgSuspend:
    case kMsgResume: return sizeof(WireOrderId);
    case kMsgReport: return sizeof(WireReport);
    case kMsgExt1Insert:
    case kMsgExt1Report: return sizeof(WireExt1);
    // The four bytes carry a record id here, not an order id.
    case kMsgExt1Cancel: return sizeof(WireOrderId);
    case kMsgExt1Children: return sizeof(WireExt1Children);
    case kMsgExt2Insert:
    case kMsgExt2Report: return sizeof(WireExt2);
    case kMsgExt2Action: return sizeof(WireExt2Action);
    case kMsgExt2Log: return sizeof(WireExt2Log);
    case kMsgExt2Child: return sizeof(WireExt2Child);
    case kMsgExt2LogLine: return sizeof(WireExt2LogLine);
    default: return 0;
  }
}

std::vector<std::uint8_t> EncodeBytes(std::uint16_t id, const void* record, std::size_t size) {
  std::vector<std::uint8_t> out(6 + size);
  // The length counts the id and the record but not itself: a cancel has a 4-byte record, length 6
  // and 10 bytes in all.
  const std::uint32_t length = static_cast<std::uint32_t>(size + 2);
  std::memcpy(out.data(), &length, 4);
  std::memcpy(out.data() + 4, &id, 2);
  if (size != 0) std::memcpy(out.data() + 6, record, size);
  return out;
}

FrameCutter::~FrameCutter() {
  if (!pending_.empty()) explicit_bzero(pending_.data(), pending_.size());
}

void FrameCutter::Feed(const std::uint8_t* bytes, std::size_t n) {
  if (!failed()) pending_.insert(pending_.end(), bytes, bytes + n);
}

bool FrameCutter::Take(std::uint16_t* id, std::vector<std::uint8_t>* record) {
  if (failed() || pending_.size() < 6) return false;
  std::uint32_t length;
  std::uint16_t kind;
  std::memcpy(&length, pending_.data(), 4);
  std::memcpy(&kind, pending_.data() + 4, 2);
  const std::size_t want = RecordBytes(kind);
  // Tested before length - 2 is used below, which would wrap for 0 or 1. Both header tests need
  // only six bytes, so a bad frame is refused without waiting for its record.
  if (length < 2 || length > kLongestFrame) {
    reason_ = "a frame of " + std::to_string(length) + " bytes";
    return false;
  }
  if (want == 0 || length - 2 != want) {
    reason_ = "message " + std::to_string(kind) + " with " + std::to_string(length - 2) + " record bytes";
    return false;
  }
  // Incomplete, not failed: no reason is set and the bytes stay for the next Feed.
  if (pending_.size() < 4 + static_cast<std::size_t>(length)) return false;
  *id = kind;
  record->assign(pending_.begin() + 6, pending_.begin() + 4 + length);
  explicit_bzero(pending_.data(), 4 + length);
  pending_.erase(pending_.begin(), pending_.begin() + 4 + length);
  return true;
}

}  // namespace dolve
