/*
 * Finds the records that match a typed GBK text and turns a picked record into a command on the
 * shell's bus. Both finders run through Group, which puts each hit into one of three buckets
 * chosen by HitGroup and emits the buckets in turn, keeping the candidates' order inside each.
 * NarrowSearch sits above FindMacros and decides whether the previous results or the whole
 * catalogue are the candidates. SendMacroCommand broadcasts what MacroCommand builds.
 */
#include "Search.h"

#include <cstdio>
#include <cstring>

#include "korvane/MainShellApi.h"

namespace macrokeys {

namespace {

// Folds a to z only and does not depend on the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// strnlen stops at the field's width, so a field without a terminator is read no further.
std::string TextOf(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Whether a fixed-width field (terminated within it or filling it) begins
// with the prefix, letters in either case; read in place, nothing copied.
bool FieldBeginsWithNoCase(const char* field, std::size_t size, const char* prefix) {
  if (*prefix == 0) return false;
  for (std::size_t i = 0; prefix[i] != 0; ++i) {
    // The width is tested before the byte is read, so a field that fills its width is not overrun.
    if (i == size || field[i] == 0 || Upper(field[i]) != Upper(prefix[i])) return false;
  }
  return true;
}

bool FieldHolds(const char* field, std::size_t size, char c) {
  for (std::size_t i = 0; i < size && field[i] != 0; ++i) {
    if (field[i] == c) return true;
  }
  return false;
}

// 0 no hit, 1 key hit, 2 initials hit, 3 demoted hit. Runs once per record
// per keystroke over the whole catalogue.
int HitGroup(const char* text, const TMacroRecord& record) {
  // A key hit outranks an initials hit, and a '*' in Tag overrides both. For "M", a shown key "MA"
  // gives 1, initials "MX" under another key give 2, and either with a starred Tag gives 3.
  const bool key = BeginsWithNoCase(ShownKeyOf(record), text);
  if (!key && !FieldBeginsWithNoCase(record.Initials, sizeof record.Initials, text)) return 0;
  if (FieldHolds(record.Tag, sizeof record.Tag, '*')) return 3;
  return key ? 1 : 2;
}

template <class Out, class Put>
void Group(const char* text, const std::vector<TMacroRecord>& candidates, Out& out, Put put) {
  // The buckets hold pointers into candidates, so out must not be the same vector.
  std::vector<const TMacroRecord*> groups[3];
  for (const TMacroRecord& r : candidates) {
    const int g = HitGroup(text, r);
    if (g != 0) groups[g - 1].push_back(&r);
  }
  for (const auto& group : groups)
    for (const TMacroRecord* r : group) put(out, r);
}

}  // namespace

const char* ShownKeyOf(const TMacroRecord& record) {
  // Both fields hold at most 30 bytes and a terminator.
  return record.ShownKey[0] != 0 ? record.ShownKey : record.Key;
}

bool BeginsWithNoCase(const char* text, const char* prefix) {
  if (text == nullptr || prefix == nullptr || *text == 0 || *prefix == 0) return false;
  for (; *prefix != 0; ++text, ++prefix) {
    if (*text == 0 || Upper(*text) != Upper(*prefix)) return false;
  }
  return true;
}

int FindMacros(const char* text, const std::vector<TMacroRecord>& candidates, std::vector<TMacroRecord>& results) {
  results.clear();
  if (text == nullptr || *text == 0) return 0;
  Group(text, candidates, results, [](std::vector<TMacroRecord>& out, const TMacroRecord* r) { out.push_back(*r); });
  return static_cast<int>(results.size());
}

void FindMacroPointers(const char* text, const std::vector<TMacroRecord>& catalogue,
                       std::vector<const TMacroRecord*>& results) {
  results.clear();
  if (text == nullptr || *text == 0) return;
  Group(text, catalogue, results,
        [](std::vector<const TMacroRecord*>& out, const TMacroRecord* r) { out.push_back(r); });
}

bool NarrowSearch(const std::string& text, const std::vector<TMacroRecord>& catalogue, SearchState& state) {
  // A separate vector, because FindMacros clears its output first and state.results may be the
  // input.
  std::vector<TMacroRecord> results;
  // A record that matches "CU" also matched "C", so the hits of "C" are enough to search. An empty
  // previous text never counts as a prefix, so the first keystroke takes the whole catalogue.
  if (!state.changed && BeginsWithNoCase(text.c_str(), state.previous.c_str())) {
    FindMacros(text.c_str(), state.results, results);
  } else {
    FindMacros(text.c_str(), catalogue, results);
  }
  // Worked out before previous and changed are overwritten. The same text over an unchanged
  // catalogue gives false.
  const bool reset = text != state.previous || state.changed;
  state.results = std::move(results);
  state.changed = false;
  state.previous = text;
  return reset;
}

void MacroCommand(const TMacroRecord& record, std::string& command, std::string& text) {
  const char* type = nullptr;
  std::string key = TextOf(record.Key, sizeof record.Key);
  std::string descriptor = TextOf(record.Name, sizeof record.Name);
  const std::string contract = TextOf(record.ContractId, sizeof record.ContractId);
  switch (record.Kind) {
    case korvane::kMacroIndicator: command = "Indicator", type = "Indicator"; break;
    case korvane::kMacroKLine: command = "Line", type = "Kline"; break;
    case korvane::kMacroTimeChart: command = "Line", type = "Time"; break;
    case korvane::kMacroTickChart: command = "Line", type = "Tick"; break;
    case korvane::kMacroContract:
      // Contracts and stocks are addressed by ContractId instead of Key: SHFE|F|CU|2309 gives
      // "Key=SHFE|F|CU|2309;Type=Contract;Descripte=F", and a "|O|" in the id gives O.
      command = "Contract", type = "Contract", key = contract;
      descriptor = contract.find("|O|") != std::string::npos ? "O" : "F";
      break;
    case korvane::kMacroStock: command = "Stock", type = "Stock", key = contract, descriptor = "T"; break;
    case korvane::kMacroAuto: command = "Auto", type = "Auto"; break;
    case korvane::kMacroCustomPeriod: command = "Line", type = "KlineSelf"; break;
    case korvane::kMacroUserIndicator: command = "Index", type = "Index"; break;
    default:
      command.clear();
      text.clear();
      return;
  }
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "Key=%s;Type=%s;Descripte=%s", key.c_str(), type, descriptor.c_str());
  text = buffer;
}

bool SendMacroCommand(korvane::IMainShellApi* shell, void* senderWindow, const TMacroRecord& record) {
  // ContractId becomes the command's Key for these two kinds, so without it there is nothing to
  // address.
  const bool contractLess = record.ContractId[0] == 0;
  if (contractLess && (record.Kind == korvane::kMacroContract || record.Kind == korvane::kMacroStock)) return false;
  if (shell == nullptr) return false;
  std::string command, text;
  MacroCommand(record, command, text);
  shell->BroadcastCommand(senderWindow, kSenderName, command.c_str(), text.c_str());
  return true;
}

}  // namespace macrokeys
