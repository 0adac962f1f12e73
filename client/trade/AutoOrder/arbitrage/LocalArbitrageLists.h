// What the local arbitrage tab's lists hold: the accounts offered on every
// leg (from ClientLink's logged-in users), the text the tab tells the
// command bus about them, the entries of the spread-mode and open/close
// lists for a leg count, and the leg a spread-mode text names. UI thread.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "SpreadOrderRequest.h"

namespace autoorder {

inline constexpr int kArbitrageUserWalk = 50;  // user records read at most

// Rebuilds the accounts: the first 50 user records whose login is ready,
// up to the first one whose login's user type is 't'; with more than one
// account an entry under the empty key (the first account's sign only)
// sorts first. False without ClientLink.
bool FillArbitrageAccounts(korvane::IClientLink* link, ArbitrageAccounts& out);

// "user=<number>" for a single account, "user=" for several, none without
// any: the text of "UserNoChange".
std::optional<std::string> UserNoChangeText(const ArbitrageAccounts& accounts);

// The spread-mode list's texts for a leg count (22..31, legs C and D only
// when in use) and the open/close list's (271..274 with a second trigger;
// otherwise 18..20 and, for two legs, 263 and 264).
std::vector<unsigned> SpreadModeTexts(int legCount);
std::vector<unsigned> OpenCloseTexts(int legCount, bool secondTrigger);

// The account each leg sends with, as the tab's account lists choose it.
struct TArbitrageLegAccounts {
  std::string UserNo[4];
  std::string Sign[4];
  std::string AccountName;  // leg A's account's name

  // After the accounts were rebuilt: with exactly one every leg takes it,
  // otherwise every leg is cleared.
  void Reset(const ArbitrageAccounts& accounts);
  // A leg's list chose `text` (a list text not among the accounts changes
  // nothing for that leg). Leg A's choice is chosen on every further leg
  // below `legCount` too; the legs whose lists chose the text are returned
  // so that the tab selects it there.
  std::vector<int> Select(const ArbitrageAccounts& accounts, int leg, const std::string& text, int legCount);
};

// The leg (0..3) a mode text names (23..26 lead, 27..30 follow); -1 for
// any other text.
int ModeTextLeg(const std::wstring& modeText);

}  // namespace autoorder
