#include <gtest/gtest.h>

#include <string>

#include "platform/FileName.h"

TEST(FileName, OutsideTextIsOneSafeComponent) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"a/b_9999", "a%2Fb_9999"}, {"..", "%2E%2E"}, {".", "%2E"}, {"a b\\c", "a%20b%5Cc"},
      {"x.y-z_1", "x.y-z_1"},     {"\xD6\xD0", "%D6%D0"},
  };
  for (const Case& c : cases) {
    std::string name = platform::SafeFileName(c.in);
    EXPECT_EQ(name, c.want);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_NE(name, "..");
  }
}
