// Texts of broker error codes in the module language, from a gateway's
// error-map files config/tradeapi/<name>.errormap.{chs,cht,enu}.pub (UTF-16
// profiles, one section, key the code in decimal). Every lookup reads the
// file anew.
#pragma once
#include <cstdint>
#include <string>

namespace gateway {

// The error-map file of a language under a program folder (ending in '/'):
// 1028 cht, 2052 chs, any other enu.
std::string error_map_path(const std::string& programDir, const std::string& name, uint16_t languageId);
// The text of code in the module language's code page (GBK, Big5 for
// traditional Chinese), at most 4,095 characters; "" when the file or key
// is missing.
std::string error_text(const std::string& mapPath, const std::wstring& section, int code);

}  // namespace gateway
