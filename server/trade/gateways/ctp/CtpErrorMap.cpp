/*
 * Picks the error-map file by language id, with enu as the fallback, and reads a broker code's
 * text from it, with an empty default for codes without an entry.
 */
#include "CtpErrorMap.h"

#include "GatewayText.h"
#include "platform/Profile.h"

namespace ctp {

std::string error_map_path(const std::string& programDir, uint16_t languageId) {
  const char* suffix = languageId == 1028 ? "cht" : languageId == 2052 ? "chs" : "enu";
  return programDir + "config/tradeapi/ctpclassicgateway.errormap." + suffix + ".pub";
}

std::string error_text(const std::string& mapPath, int code) {
  std::wstring text = platform::ProfileGetStringW(mapPath, L"CtpClassicGateway", std::to_wstring(code), L"");
  if (text.size() > 4095) text.resize(4095);
  return gateway::wide_to_module_text(text);
}

}  // namespace ctp
