// Profile (INI) files with the Windows semantics the system relies on:
// case-insensitive sections and keys, first match wins, defaults, section
// and key listings. Writes replace the file atomically (temporary file in
// the same folder, fsync, rename) keeping its encoding, mode and owner.
// UTF-16LE files (with a byte-order mark) are read and written as such.
//
// Reading: names are compared without regard to ASCII case after trimming
// blanks; only the first section of a name is searched, and the first key
// of a name in it wins. Values are trimmed and lose one pair of matching
// surrounding quotes. A missing, unreadable or broken file reads as empty.
// Writing edits only the line concerned and keeps every other byte of the
// file. A write fails (false, file untouched, line on stderr) when the file
// cannot be read or is not a text profile, when it is read-only, when the
// new file cannot be written completely, or when a name or value holds a
// line break (it would inject lines into the file).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Narrow forms take and give GBK text for GBK/ANSI files (UTF-8 files are
// read as they are); wide forms convert at the boundary.
std::string ProfileGetString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& defaultValue);
// A present value gives its leading number (decimal, or 0x/0o/0b with a
// sign, wrapping at 32 bits as Windows does); a present value without one
// gives 0; a missing or empty value gives the default.
int ProfileGetInt(const std::string& file, const std::string& section, const std::string& key, int defaultValue);
std::wstring ProfileGetStringW(const std::string& file, const std::wstring& section, const std::wstring& key,
                               const std::wstring& defaultValue);
// Writes (creating the file when missing, as a GBK file). value == nullptr
// deletes the first such key of the section.
bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const char* value);
bool ProfileWriteStringW(const std::string& file, const std::wstring& section, const std::wstring& key,
                         const wchar_t* value);
// Removes every section of that name with all its lines.
bool ProfileDeleteSection(const std::string& file, const std::string& section);
// Names in file order, each once (the first spelling).
std::vector<std::string> ProfileSections(const std::string& file);
std::vector<std::string> ProfileKeys(const std::string& file, const std::string& section);

// Replaces a whole file atomically as the profile writes do (temporary file
// beside it, fsync, rename; an existing file keeps its mode and owner, a
// link stays a link, the folder is flushed after the rename). A new file gets
// `newMode` (-1: 0666 less the umask). False, target untouched, no temporary
// left and a line on stderr (the reason also in *error) when any step fails.
// The one atomic file writer of the client's and the server's stores.
bool ReplaceFileContents(const std::string& file, std::string_view bytes, std::string* error = nullptr,
                         int newMode = -1);

}  // namespace platform
