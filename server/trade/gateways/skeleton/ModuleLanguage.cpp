#include "ModuleLanguage.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/TraditionalChinese.h"

namespace gateway {

namespace {
std::atomic<uint16_t> g_language{1033};
}

uint16_t language_from_locale(const char* locale) {
  if (locale == nullptr || std::strncmp(locale, "zh", 2) != 0 || (locale[2] != 0 && locale[2] != '_' &&
                                                                  locale[2] != '.' && locale[2] != '@'))
    return 1033;
  if (std::strncmp(locale, "zh_CN", 5) == 0 || std::strncmp(locale, "zh_SG", 5) == 0) return 2052;
  return 1028;
}

uint16_t system_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != 0) return language_from_locale(value);
  }
  return 1033;
}

uint16_t fix_module_language(uint16_t loaderLanguage) {
  uint16_t language = loaderLanguage != 0 ? loaderLanguage : system_language();
  g_language.store(language);
  return language;
}

uint16_t module_language() { return g_language.load(); }

void set_module_language(uint16_t languageId) { g_language.store(languageId); }

unsigned module_code_page() { return platform::WantsTraditional(module_language()) ? 950u : 936u; }

}  // namespace gateway
