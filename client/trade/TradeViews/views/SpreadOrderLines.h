// The description lines of a spread order (a TSpreadOrderData row): line 0
// describes the order (its name, conditions, kind and flags, with the
// price and filled quantities as the second text), then one line per leg
// (side, offset, contract, hedge, quantity, trigger and order number, with
// the leg's price and progress as the second text for a single-condition
// order). The spread-order views show them in their card rows; the
// strategy report turns them into its order table. UI thread.
#pragma once
#include <string>
#include <vector>

#include "korvane/ExtendedPipeRecords.h"
#include "platform/WinTypes.h"

namespace tradeviews {

struct TSpreadOrderLine {
  std::wstring first;   // at most 511 characters
  std::wstring second;  // at most 259 characters
  D3DCOLORVALUE colour{};
};

// The legs a row describes: its leg count, held to the four it holds.
int SpreadLegCount(const korvane::TSpreadOrderData& order);
// The order's name: its spread definition's (ClientLink), else its code.
std::wstring SpreadOrderName(const korvane::TSpreadOrderData& order);
// Line 0 and a line per leg; colours are the colour table's 12 (the
// order), 13 (a buying leg) and 14 (a selling leg).
std::vector<TSpreadOrderLine> BuildSpreadOrderLines(const korvane::TSpreadOrderData& order, bool keepLight);
// "Synchronize" (follow the order) or "RepairSpread" (repair a partly filled
// one) to AutoOrder's arbitrage window: the row goes by MainShell's board.
bool SendSpreadOrderCommand(void* senderWindow, const char* command, const korvane::TSpreadOrderData& order);

}  // namespace tradeviews
