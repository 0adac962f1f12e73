#include "ModuleLanguage.h"

#include <atomic>

#include "platform/Locale.h"
#include "platform/TraditionalChinese.h"

namespace gateway {

namespace {
std::atomic<uint16_t> g_language{1033};
}

uint16_t language_from_locale(const char* locale) { return platform::LanguageFromLocale(locale); }

uint16_t system_language() { return platform::SystemLanguage(); }

uint16_t fix_module_language(uint16_t loaderLanguage) {
  uint16_t language = loaderLanguage != 0 ? loaderLanguage : system_language();
  g_language.store(language);
  return language;
}

uint16_t module_language() { return g_language.load(); }

void set_module_language(uint16_t languageId) { g_language.store(languageId); }

unsigned module_code_page() { return platform::WantsTraditional(module_language()) ? 950u : 936u; }

}  // namespace gateway
