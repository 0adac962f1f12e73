#include "Dispatch.h"

namespace clientlink {

bool HasOwnBodyLayout(std::uint16_t id) {
  switch (id) {
    case 0x30A1:  // bill piece: 59-byte head (record size 60) plus a text of its own length
    case 0x5503:  // deal ticks, 0x5507 items, 0x5B21 trades: the count is the total over all frames
    case 0x5507:
    case 0x5B21:
    case 0x5201:  // empty lists that still say one record
    case 0x5B22:
    case 0x4222:
      return true;
    default:
      return false;
  }
}

void TDispatchTable::Register(std::uint16_t id, TFrameHandler handler, TBodyCheck check) {
  entries_[id] = TEntry{std::move(handler), HasOwnBodyLayout(id) ? TBodyCheck::Own : check};
}

const TFrameHandler* TDispatchTable::Find(std::uint16_t id, TBodyCheck* check) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  if (check) *check = it->second.check;
  return &it->second.handler;
}

}  // namespace clientlink
