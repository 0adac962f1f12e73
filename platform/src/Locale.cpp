#include "platform/Locale.h"

#include <cstdlib>
#include <cstring>

namespace platform {

std::uint16_t LanguageFromLocale(const char* locale) {
  if (locale == nullptr || std::strncmp(locale, "zh", 2) != 0 ||
      (locale[2] != 0 && locale[2] != '_' && locale[2] != '.' && locale[2] != '@'))
    return 1033;
  if (std::strncmp(locale, "zh_CN", 5) == 0 || std::strncmp(locale, "zh_SG", 5) == 0) return 2052;
  return 1028;
}

std::uint16_t SystemLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != 0) return LanguageFromLocale(value);
  }
  return 1033;
}

}  // namespace platform
