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

// The leg (0..3) a mode text names (23..26 lead, 27..30 follow); -1 for
// any other text.
int ModeTextLeg(const std::wstring& modeText);

}  // namespace autoorder
