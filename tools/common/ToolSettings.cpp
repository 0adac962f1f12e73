#include "ToolSettings.h"

#include <cstdlib>
#include <cstring>

#include "platform/Profile.h"

namespace tools {

std::string ReadPackageCode(const std::string& programDir) {
  std::string code = platform::ProfileGetString(programDir + "/config/korvane.Default.pub", "korvane", "package", "");
  if (code.size() > 99) code.resize(99);
  return code.empty() ? std::string(kDefaultPackage) : code;
}

std::uint16_t ToolLanguageFromLocale(const char* locale) {
  if (locale == nullptr) return 2052;
  if (std::strncmp(locale, "en", 2) == 0) return 1033;
  for (const char* traditional : {"zh_TW", "zh_HK", "zh_MO"})
    if (std::strncmp(locale, traditional, 5) == 0) return 1028;
  return 2052;
}

std::uint16_t ToolLanguageFromLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return ToolLanguageFromLocale(value);
  }
  return ToolLanguageFromLocale(nullptr);
}

}  // namespace tools
