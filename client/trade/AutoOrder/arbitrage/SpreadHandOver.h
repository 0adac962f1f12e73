// The rules by which other windows hand a spread to the local arbitrage
// tab: a quote click's side, a spread order row of the trade views
// ("Synchronize") turned into a configuration, side and open/close text,
// and a local spread position ("SysLocalHold") turned into the order that
// closes it. The rows are the records the arbitrage panel copied from
// MainShell's board; nothing of them is kept. UI thread.
#pragma once
#include <optional>
#include <string>

#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/SettingsStoreApi.h"

namespace autoorder {

// A quote click on a spread with direction 'B', 'S' or 'N': the side the
// tab shows it with ('B' sells the spread: every leg inverted), or none
// when the click changes nothing ('N' on the spread already shown).
// `sameDirect` (the spread options) swaps 'B' and 'S' first.
std::optional<char> QuoteClickSide(bool sameSpread, char direction, bool sameDirect);
// The spread's legs turned round (LegCount legs), as a quote click with
// side 'B' and the swap button show it.
void InvertLegs(korvane::TSpreadDefEntry& spread);

// A spread order row's hand-over.
struct TSynchronizedSpread {
  korvane::TSpreadDefEntry Spread{};  // the definition with the row's leg directions
  korvane::TSpreadConfig Config{};    // the row's mode and leg inputs
  char Side = 'B';
  double Price = 0;
  std::string LegUserNo[4];  // UTF-8, as the row holds them
  std::uint32_t Qty = 0;
  bool SecondTrigger = false;
  std::uint32_t SecondQty = 0;
  // The row's own conditions (0 ">=", 1 "<=", -1 none of the four) and
  // second price: the tab shows them in place of those its side gives.
  int Condition = -1;
  int SecondCondition = -1;
  double SecondPrice = 0;
  // The open/close text to select: a text number, 0 to keep the current
  // text, -1 for the list's first entry.
  int OffsetText = -1;
};
// None when ClientLink does not know the row's spread.
std::optional<TSynchronizedSpread> SynchronizeFromRow(korvane::IClientLink* link, const korvane::TSpreadOrderData& row);
// The open/close text of an order's first two leg offsets.
int SynchronizedOffsetText(char first, char second);
// A trigger condition character's list entry: 'G' and 'g' 0, 'L' and 'l'
// 1, any other -1.
int ConditionEntry(char condition);

// A local spread position's hand-over: the legs turned against the
// position's, so that the order closes it.
struct TLocalHoldSpread {
  korvane::TSpreadDefEntry Spread{};
  std::optional<korvane::TSpreadConfig> Config;
  char Side = 'B';
  double Price = 0;
  std::string Account;  // every leg's
  std::uint32_t Qty = 0;
  unsigned OffsetText = 18;  // 19 when the spread takes open/close
};
std::optional<TLocalHoldSpread> LoadLocalHold(korvane::IClientLink* link, const korvane::TSpreadRowData& row);

// The price-basis list entry of a configuration's price type (0 -> 2,
// 1 -> 0, 2 -> 1, 3 -> 3; any other 0) and the hedge label of a leg ('B'
// or 'T' where the commodity takes open/close, else 'N').
int PriceBasisEntry(int priceType);
char ConfigHedgeLabel(std::uint8_t legHedge, bool takesOffset);

}  // namespace autoorder
