/*
 * Picks the error-text profile for a language and reads one code's text from it in the module's
 * code page.
 */
#include "GatewayErrorMap.h"

#include "GatewayText.h"
#include "platform/Profile.h"

namespace gateway {

std::string error_map_path(const std::string& programDir, const std::string& name, uint16_t languageId) {
  const char* suffix = languageId == 1028 ? "cht" : languageId == 2052 ? "chs" : "enu";
  return programDir + "config/tradeapi/" + name + ".errormap." + suffix + ".pub";
}

std::string error_text(const std::string& mapPath, const std::wstring& section, int code) {
  std::wstring text = platform::ProfileGetStringW(mapPath, section, std::to_wstring(code), L"");
  // The cut counts wide characters before the conversion, so the result can still be longer than
  // 4,095 bytes.
  if (text.size() > 4095) text.resize(4095);
  return wide_to_module_text(text);
}

}  // namespace gateway
