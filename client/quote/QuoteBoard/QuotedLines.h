// The reader of QuoteBoard's quoted comma-separated files: UTF-16LE text
// after a two-byte mark, lines "f0","f1",... ending in LF or CR LF; '#'
// starts a comment line; at most 30 fields a line; a line of fewer fields
// than asked is skipped; a line longer than 1023 characters ends the reading.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace quoteboard {

void ReadQuotedLines(const std::string& path, std::size_t fieldCount,
                     const std::function<void(const std::vector<std::wstring>&)>& onLine);

}  // namespace quoteboard
