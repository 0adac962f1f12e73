// What the arbitrage panel's repair and stop tabs share of their send: the
// leg rows, accounts, quantity and open/close choice they read, the checks
// and leg fields of the 887-byte spread order request both build, its
// confirmation and the hand-over to ClientLink (InsertSpreadOrder). A
// failed check shows its message (title text 100, on the main form) and
// sends nothing. UI thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"

namespace korvane {
class IClientLink;
}

namespace autoorder {

inline constexpr std::uint32_t kSpreadTabRight = 0x4;  // the right to send spread orders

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

struct SpreadTabInput {
  std::uint32_t rights = 0;
  // The current spread with its leg sides as the tab shows them; an empty
  // code: no spread.
  korvane::TSpreadDefEntry spread{};
  char coverMode = 0;
  std::wstring quantity = L"1";
  int openClose = 0;          // 0 open, 1 close, 2 automatic
  SpreadStopLeg legs[4];
  // The logged-in accounts by number (the empty entry of several included).
  std::map<std::string, SpreadStopAccount> accounts;
};

// The legs a tab's spread uses (2..4).
int SpreadTabLegs(const korvane::TSpreadDefEntry& spread);
// The quantity: a whole number from 1 to 99999, else 0.
std::uint32_t SpreadTabQty(const std::wstring& text);

// Clears `out` and starts it: the spread's code and leg count, with
// ClientLink's definition of the spread in `def`; 104 when ClientLink
// does not know the spread, else 0.
int BeginSpreadTabOrder(korvane::IClientLink* link, const SpreadTabInput& in, korvane::TSpreadDefEntry& def,
                        korvane::TSpreadOrder& out);

// The leg fields of `out` from the tab and ClientLink's definition of the
// spread: accounts (1946 for an empty choice, 106 for one that is unknown
// or not logged in), signs, contracts, the order's and the legs' sides,
// prices, ratios (116 when all are 0), hedges, open/close and leg options.
// With `checkOptionNumber` a ticked option number that is not a whole
// number from 0 to 999 gives 1897. 0, a text number, or -1 for a check
// that fails without a message.
int FillSpreadTabLegs(korvane::IClientLink* link, const SpreadTabInput& in, const korvane::TSpreadDefEntry& def,
                      bool checkOptionNumber, korvane::TSpreadOrder& out);

// The confirmation text of a built request: one line per leg, then text
// 1436 with the kind text and the quantity.
std::wstring SpreadTabConfirmText(korvane::IClientLink* link, const korvane::TSpreadOrder& order);

// The send: the right (98), a spread shown (102), the request `build`
// fills (its result as BuildSpreadStopOrder's), block 0's confirmation and
// InsertSpreadOrder (103 when it fails). True when the request was written;
// `sent` (may be null) receives it.
using SpreadTabBuild = std::function<int(korvane::IClientLink*, korvane::TSpreadOrder&)>;
bool SendSpreadTabOrder(const SpreadTabInput& in, const SpreadTabBuild& build, korvane::TSpreadOrder* sent);

}  // namespace autoorder
