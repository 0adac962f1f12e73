// What the update and removal tools read from the installation they run in:
// the package code of config/korvane.Default.pub and the interface language
// the user's locale gives.
#pragma once
#include <cstdint>
#include <string>

namespace tools {

// The code every part of the client falls back to when the installation
// names none (ClientLink and SettingsStore use the same).
inline constexpr const char* kDefaultPackage = "000105";

// `[korvane] package` of <programDir>/config/korvane.Default.pub, at most 99
// characters (a longer value is cut there); kDefaultPackage when the file or
// the key is missing or empty.
std::string ReadPackageCode(const std::string& programDir);

// The tools' three languages from LC_ALL, LC_MESSAGES, LANG (the first one
// set): "en..." 1033, zh_TW, zh_HK and zh_MO 1028, anything else 2052.
std::uint16_t ToolLanguageFromLocale();
std::uint16_t ToolLanguageFromLocale(const char* locale);

}  // namespace tools
