// The interface language of the user's locale, as Windows' language ids:
// 2052 simplified Chinese, 1028 traditional Chinese, 1033 English.
#pragma once
#include <cstdint>

namespace platform {

// From a locale name such as "zh_CN.UTF-8": zh_CN and zh_SG 2052, any other
// zh 1028, everything else (also none) 1033.
std::uint16_t LanguageFromLocale(const char* locale);
// The language of the first of LC_ALL, LC_MESSAGES, LANG that is set and not
// empty; 1033 when none is.
std::uint16_t SystemLanguage();

}  // namespace platform
