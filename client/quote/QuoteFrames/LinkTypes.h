// The link types of the self-selected frames' link groups (0 follow and
// announce contracts, 1 chart periods, any other nothing) and their file
// "config/QuoteFrames/QuoteFrames.SelfLinkeType.pri": one compact JSON
// object, groups ascending. UI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace quoteframes {

using LinkTypeTable = std::map<std::int32_t, std::int32_t>;

std::string LinkTypeFilePath();
std::string FormatLinkTypes(const LinkTypeTable& table);
// Merges the entries of a file's text into the table (an entry read
// replaces one present); false with the reason, and the table untouched,
// for text that does not parse or holds a value of the wrong type.
bool ParseLinkTypes(const std::string& text, LinkTypeTable& table, std::string* error);

// Reads the file into the shared table; a missing or empty file changes
// nothing, a broken one is logged and changes nothing.
void LoadLinkTypes();
// The group's link type; 0 for a group without an entry (none is made).
int LinkTypeOf(int group);
// Stores the type and replaces the file at once (atomically; a failure is
// logged and the change stays in memory).
void SetLinkTypeOf(int group, int type);

}  // namespace quoteframes
