// The repair tab's send: a spread order of mode 13 that places the
// quantities a spread order's legs still miss (each leg's ratio edit) and
// carries the number of the order it repairs; no trigger, no second
// trigger, none of the spread options. Checked, optionally confirmed and
// handed to ClientLink as the stop tab's request is. UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "SpreadTabRequest.h"

namespace autoorder {

inline constexpr std::uint16_t kRepairSpreadMode = 13;

struct RepairOrderInput : SpreadTabInput {
  std::wstring orderNo;  // the order number edit: empty for a spread not loaded from a row
};

// The request in `out` (zeroed first); 0, or the text number of the first
// failed check (-1: a check that fails without a message).
int BuildRepairOrder(korvane::IClientLink* link, const RepairOrderInput& in, korvane::TSpreadOrder& out);
// The whole send; true when the request was written. `sent` (may be null)
// receives the request as sent.
bool SendRepairOrder(const RepairOrderInput& in, korvane::TSpreadOrder* sent = nullptr);

}  // namespace autoorder
