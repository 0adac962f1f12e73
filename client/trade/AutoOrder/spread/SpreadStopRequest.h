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

#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"

namespace korvane {
class IClientLink;
}

namespace autoorder {

// The field values of one leg row as the tab shows them.
struct SpreadStopLeg {
  int priceChoice = 0;       // 0..3; another index sends price code 2
  int priceOffset = 0;
  bool flag = false;
  std::wstring ticks = L"0";
  std::wstring ratio = L"1";
  char hedge = 'N';          // 'B', 'T' or 'N' from the hedge button
  std::wstring account;      // the account drop-down's text
  std::string sign;          // the tab's sign of the leg's account
};

struct SpreadStopAccount {
  std::string number;
  std::string sign;
};

// Everything the send reads of the tab.
struct SpreadStopInput {
  std::uint32_t rights = 0;
  // The current spread with its leg sides as the tab set them (inverted
  // after a click on the buy side); an empty code: no spread.
  korvane::TSpreadDefEntry spread{};
  // Its price format.
  double tick = 0.0001;
  std::uint8_t precision = 4;
  std::uint16_t denominator = 1;
  char coverMode = 0;
  bool stopLoss = false;
  bool trailing = false;      // the trailing check shown and checked
  std::wstring quantity = L"1";
  int condition = 0;          // 0 ">=", else "<="
  std::wstring trigger;       // the decimal trigger's text
  double triggerFraction = 0; // the fraction trigger's value
  std::wstring distance;      // the decimal trailing distance
  double distanceFraction = 0;
  int openClose = 0;          // 0 open, 1 close, 2 automatic
  SpreadStopLeg legs[4];
  // The logged-in accounts by number (the empty entry of several included).
  std::map<std::string, SpreadStopAccount> accounts;
};

// The request in `out` (zeroed first); 0, or the text number of the first
// failed check (-1: a check that fails without a message).
int BuildSpreadStopOrder(korvane::IClientLink* link, const SpreadStopInput& in, korvane::TSpreadOrder& out);
// The confirmation text of a built request: one line per leg, then text
// 1436 with the kind text and the quantity.
std::wstring SpreadStopConfirmText(korvane::IClientLink* link, const korvane::TSpreadOrder& order);
// The whole send; true when the request was written. `sent` (may be null)
// receives the request as sent.
bool SendSpreadStop(const SpreadStopInput& in, korvane::TSpreadOrder* sent = nullptr);

}  // namespace autoorder
