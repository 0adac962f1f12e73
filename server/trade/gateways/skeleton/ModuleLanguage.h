// The module language of an adapter plug-in: 2052 (simplified Chinese), 1028
// (traditional Chinese) or 1033 (English), or the id the loader passed. Fixed
// once while the plug-in loads, read-only afterwards.
#pragma once
#include <cstdint>

namespace gateway {

// The platform's locale rule (platform/Locale.h), shared with OptionDesk:
// zh_CN and zh_SG 2052, any other zh 1028, everything else 1033.
uint16_t language_from_locale(const char* locale);
// From the environment: LC_ALL, LC_MESSAGES, LANG.
uint16_t system_language();
// OnPluginLoad: the loader's id when non-zero, else the system's.
uint16_t fix_module_language(uint16_t loaderLanguage);
uint16_t module_language();
// For tests and for plug-ins that fix it themselves.
void set_module_language(uint16_t languageId);
// The code page of the module language's texts: 950 for traditional Chinese, else 936.
unsigned module_code_page();

}  // namespace gateway
