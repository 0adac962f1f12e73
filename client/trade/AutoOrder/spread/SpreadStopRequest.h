// The stop tab's send: the user's right and the tab's fields checked, one
// 887-byte spread order request built (stop-loss 11, take-profit 12 or
// trailing stop-loss 14 on the spread price), optionally confirmed, and
// handed to ClientLink (InsertSpreadOrder). The server holds and triggers
// it; nothing waits for an answer. A failed check shows its message (title
// text 100, on the main form) and sends nothing. UI thread.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "SpreadTabRequest.h"

namespace autoorder {

// Everything the send reads of the stop tab.
struct SpreadStopInput : SpreadTabInput {
  // The spread's price format.
  double tick = 0.0001;
  std::uint8_t precision = 4;
  std::uint16_t denominator = 1;
  bool stopLoss = false;
  bool trailing = false;      // the trailing check shown and checked
  int condition = 0;          // 0 ">=", else "<="
  std::wstring trigger;       // the decimal trigger's text
  double triggerFraction = 0; // the fraction trigger's value
  std::wstring distance;      // the decimal trailing distance
  double distanceFraction = 0;
};

// The request in `out` (zeroed first); 0, or the text number of the first
// failed check (-1: a check that fails without a message).
int BuildSpreadStopOrder(korvane::IClientLink* link, const SpreadStopInput& in, korvane::TSpreadOrder& out);
// The whole send; true when the request was written. `sent` (may be null)
// receives the request as sent.
bool SendSpreadStop(const SpreadStopInput& in, korvane::TSpreadOrder* sent = nullptr);

}  // namespace autoorder
