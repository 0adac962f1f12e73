// Finding macros by a typed text (key hits, then initials hits, then the
// demoted hits whose Tag holds '*'), the narrowing of the search box from
// keystroke to keystroke, and the command a picked macro sends on
// MainShell's command bus.
#pragma once
#include <string>
#include <vector>

#include "korvane/MacroKeysApi.h"

namespace korvane {
class IMainShellApi;
}

namespace macrokeys {

using korvane::TMacroRecord;

inline constexpr const char* kSenderName = "MacroKeys";

// ShownKey, or Key when it is empty.
const char* ShownKeyOf(const TMacroRecord& record);
// Both non-empty and text begins with prefix, ASCII case ignored.
bool BeginsWithNoCase(const char* text, const char* prefix);
// The hits among the candidates in their groups' order; each once.
int FindMacros(const char* text, const std::vector<TMacroRecord>& candidates, std::vector<TMacroRecord>& results);
// The same over pointers into the catalogue (SearchMacros).
void FindMacroPointers(const char* text, const std::vector<TMacroRecord>& catalogue,
                       std::vector<const TMacroRecord*>& results);

// The search box's state between keystrokes.
struct SearchState {
  std::string previous;              // GBK
  std::vector<TMacroRecord> results;
  bool changed = false;              // an add, update or delete since the last search
};
// One keystroke: narrows within the previous results when nothing changed
// and the text extends the previous one, else searches the whole catalogue.
// True when the list is to show the new results from their first row.
bool NarrowSearch(const std::string& text, const std::vector<TMacroRecord>& catalogue, SearchState& state);

// Command name and "Key=...;Type=...;Descripte=..." (GBK) of a record; both
// empty for an unknown kind.
void MacroCommand(const TMacroRecord& record, std::string& command, std::string& text);
// Sends the record's command with the sender name "MacroKeys", or nothing
// (an empty contract record, or no shell). True when sent.
bool SendMacroCommand(korvane::IMainShellApi* shell, void* senderWindow, const TMacroRecord& record);

}  // namespace macrokeys
