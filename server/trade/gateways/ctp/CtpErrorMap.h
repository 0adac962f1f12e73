// Texts of broker error codes in the module language, from the error-map
// files config/tradeapi/ctpclassicgateway.errormap.{chs,cht,enu}.pub
// (UTF-16 profiles, section CtpClassicGateway, key the code in decimal).
#pragma once
#include <cstdint>
#include <string>

namespace ctp {

// The error-map file of a language under a program folder (ending in '/'):
// 1028 cht, 2052 chs, any other enu.
std::string error_map_path(const std::string& programDir, uint16_t languageId);
// The text of code in the module language's code page (GBK, Big5 for
// traditional Chinese), at most 4,095 characters; "" when the file or key is missing.
std::string error_text(const std::string& mapPath, int code);

}  // namespace ctp
