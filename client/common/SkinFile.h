// The quote skin file (config/QuoteFrames/QuoteFrames.QuoteSkinConfig.pri):
// the dark and the light colour set as decimal numbers, each followed by one
// blank, format version 4. QuoteBoard keeps the skin; QuoteFrames reads the
// same file for its own colours.
#pragma once
#include <string>

#include "korvane/FuncPanelsApi.h"

namespace korvane::common {

inline constexpr int kSkinListEntries = 15;
inline constexpr int kSkinUserListEntries = 6;  // entries the file keeps
inline constexpr int kSkinFileVersion = 4;

// The built-in dark (true) or light set, used where the file gives nothing.
QuoteColourSet DefaultSkinSet(bool dark);

// Entries 6 to 14 of the colour list are fixed: set after every read.
void FixSkinListTail(QuoteColourSet& dark, QuoteColourSet& light);

// Reads the file into the two sets. False, nothing touched, when it cannot
// be opened. A value that cannot be read leaves that field and every later
// field of the two sets as they were; the fields of later format versions
// then come from the defaults. A colour-list count above 15 keeps 15 entries
// and skips the rest, so the fields after the list stay aligned.
bool ReadSkinFile(const std::string& path, QuoteColourSet& dark, QuoteColourSet& light,
                  const QuoteColourSet& darkDefaults, const QuoteColourSet& lightDefaults);

// The file's text for the two sets (117 values).
std::string FormatSkinFile(const QuoteColourSet& dark, const QuoteColourSet& light);
// Replaces the file atomically; false when it cannot be written.
bool WriteSkinFile(const std::string& path, const QuoteColourSet& dark, const QuoteColourSet& light);

}  // namespace korvane::common
