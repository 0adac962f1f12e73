#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(Locale, LanguageOfALocaleName) {
  struct Case {
    const char* locale;
    std::uint16_t want;
  } cases[] = {
      {"zh_CN.UTF-8", 2052}, {"zh_SG", 2052}, {"zh_TW.UTF-8", 1028}, {"zh_HK", 1028}, {"zh", 1028},
      {"zh@latin", 1028},    {"en_US.UTF-8", 1033}, {"C", 1033}, {"", 1033}, {nullptr, 1033}, {"zhx_CN", 1033},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::LanguageFromLocale(c.locale), c.want) << (c.locale ? c.locale : "null");
}

// The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty decides.
TEST(Locale, SystemLanguageTakesTheFirstSetVariable) {
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  } saved[] = {{"LC_ALL", "", false}, {"LC_MESSAGES", "", false}, {"LANG", "", false}};
  for (Saved& s : saved)
    if (const char* v = std::getenv(s.name)) s.value = v, s.set = true;
  struct Case {
    const char *all, *messages, *lang;
    std::uint16_t want;
  } cases[] = {
      {nullptr, nullptr, nullptr, 1033},          {nullptr, nullptr, "zh_CN.UTF-8", 2052},
      {nullptr, "zh_TW.UTF-8", "zh_CN.UTF-8", 1028}, {"en_US.UTF-8", "zh_TW.UTF-8", "zh_CN.UTF-8", 1033},
      {"", "", "zh_SG", 2052},
  };
  for (const Case& c : cases) {
    const char* values[] = {c.all, c.messages, c.lang};
    for (int i = 0; i < 3; ++i)
      values[i] ? setenv(saved[i].name, values[i], 1) : unsetenv(saved[i].name);
    EXPECT_EQ(platform::SystemLanguage(), c.want) << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
                                                  << " " << (c.lang ? c.lang : "-");
  }
  for (Saved& s : saved) s.set ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
}

}  // namespace
