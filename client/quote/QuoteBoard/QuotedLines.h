// The reader of QuoteBoard's quoted comma-separated files: UTF-16LE text
// after a two-byte mark, lines "f0","f1",... ending in LF or CR LF; '#'
// starts a comment line; at most 30 fields a line; a line of fewer fields
// than asked is skipped, and so is (with a log line) a line longer than
// 1023 characters, the reading going on with the next line.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace quoteboard {

// Fields are cut as the files' own writer expects: a '"' first in the line
// opens field 0; each ',' ends the field before it one character early (its
// closing quote) and opens the next two characters on (past the opening
// quote); the line's end drops the character before it. A line that does
// not open with '"' has no field 0: its fields are those after its commas.
void ReadQuotedLines(const std::string& path, std::size_t fieldCount,
                     const std::function<void(const std::vector<std::wstring>&)>& onLine);

}  // namespace quoteboard
