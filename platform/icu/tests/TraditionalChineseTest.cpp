/*
 * Checks the language choice and both conversions, with ASCII, empty and malformed input beside
 * the Chinese samples.
 */
#include "platform/TraditionalChinese.h"

#include <gtest/gtest.h>

#include "platform/Codepage.h"

namespace {

TEST(TraditionalChinese, OnlyTraditionalChineseLanguagesConvert) {
  // 4100 is 4 + 4 * 1024, so it is turned down for its sub-language 4, while 1033 fails on its
  // primary language, 9.
  struct Case {
    int id;
    bool wanted;
  } cases[] = {{1028, true}, {3076, true}, {5124, true}, {2052, false}, {4100, false}, {1033, false}, {0, false}};
  for (const auto& c : cases) EXPECT_EQ(platform::WantsTraditional(c.id), c.wanted) << c.id;
}

TEST(TraditionalChinese, SimplifiedGbkBecomesTraditionalBig5) {
  const std::string gbk = "网络连接超时";  // GBK bytes at run time
  EXPECT_EQ(platform::SimplifiedToTraditionalBig5(gbk), platform::FromWide(L"網絡連接超時", platform::kCodePageBig5));
  EXPECT_EQ(platform::SimplifiedToTraditionalBig5("abc 123"), "abc 123");
  EXPECT_EQ(platform::SimplifiedToTraditionalBig5(""), "");
}

TEST(TraditionalChinese, TraditionalGbkBecomesSimplifiedGbk) {
  // GBK has codes for these traditional characters too, so none becomes '?' before the conversion.
  const std::string traditional = platform::FromWide(L"網絡連接", platform::kCodePageGbk);
  EXPECT_EQ(platform::TraditionalToSimplified(traditional), "网络连接");
  EXPECT_EQ(platform::TraditionalToSimplified("abc"), "abc");
}

TEST(TraditionalChinese, BrokenInputStillConverts) {
  // A lone lead byte reads as '?', never past the text.
  const std::string broken("\x81", 1);
  // The '?' put in by decoding is ASCII, so transliteration and Big5 encoding leave it alone.
  EXPECT_EQ(platform::SimplifiedToTraditionalBig5(broken), "?");
}

}  // namespace
