// Profile (INI) files with the Windows semantics the system relies on:
// case-insensitive sections and keys, first match wins, defaults, section
// and key listings. Writes replace the file atomically (temporary file in
// the same folder, fsync, rename) keeping its encoding, mode and owner.
// UTF-16LE files (with a byte-order mark) are read and written as such.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Narrow forms take and give GBK text for GBK/ANSI files (UTF-8 files are
// read as they are); wide forms convert at the boundary.
std::string ProfileGetString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& defaultValue);
int ProfileGetInt(const std::string& file, const std::string& section, const std::string& key, int defaultValue);
std::wstring ProfileGetStringW(const std::string& file, const std::wstring& section, const std::wstring& key,
                               const std::wstring& defaultValue);
// Writes (creating the file when missing). value == nullptr deletes the key.
bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const char* value);
bool ProfileWriteStringW(const std::string& file, const std::wstring& section, const std::wstring& key,
                         const wchar_t* value);
bool ProfileDeleteSection(const std::string& file, const std::string& section);
std::vector<std::string> ProfileSections(const std::string& file);
std::vector<std::string> ProfileKeys(const std::string& file, const std::string& section);

}  // namespace platform
