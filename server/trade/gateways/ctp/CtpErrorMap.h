// Texts of broker error codes in the module language, from the error-map
// files config/tradeapi/ctpclassicgateway.errormap.{chs,cht,enu}.pub
// (section CtpClassicGateway): the skeleton's reader with CTP's file and
// section.
#pragma once
#include <cstdint>
#include <string>

#include "GatewayErrorMap.h"

namespace ctp {

inline std::string error_map_path(const std::string& programDir, uint16_t languageId) {
  return gateway::error_map_path(programDir, "ctpclassicgateway", languageId);
}
inline std::string error_text(const std::string& mapPath, int code) {
  return gateway::error_text(mapPath, L"CtpClassicGateway", code);
}

}  // namespace ctp
