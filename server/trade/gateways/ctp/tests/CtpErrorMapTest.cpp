/*
 * Looks up texts for error codes in map files chosen by language. The path test needs no files,
 * the next one reads the maps in the source tree, and the last writes its own small map to reach
 * the length limit.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "CtpErrorMap.h"
#include "GatewayText.h"
#include "ModuleLanguage.h"
#include "platform/Codepage.h"

using namespace ctp;

namespace {
// The slash is needed because error_map_path puts its relative path straight after the root.
const std::string kSourceDir = std::string(KORVANE_SOURCE_DIR) + "/";
}

TEST(CtpErrorMap, PathByLanguage) {
  EXPECT_EQ(error_map_path("/p/", 1028), "/p/config/tradeapi/ctpclassicgateway.errormap.cht.pub");
  EXPECT_EQ(error_map_path("/p/", 2052), "/p/config/tradeapi/ctpclassicgateway.errormap.chs.pub");
  EXPECT_EQ(error_map_path("/p/", 1033), "/p/config/tradeapi/ctpclassicgateway.errormap.enu.pub");
  // A language without a map of its own, here 1041, falls back to the English one.
  EXPECT_EQ(error_map_path("/p/", 1041), "/p/config/tradeapi/ctpclassicgateway.errormap.enu.pub");
}

TEST(CtpErrorMap, ShippedMapsInThreeLanguages) {
  struct Case {
    uint16_t language;
    int code;
    const wchar_t* want;
  } cases[] = {
      {1033, -1, L"Network connection failed"},
      {1033, -3, L"Password changed, please log in again with the new password"},
      {1033, 4096, L"Could not connect to the trading front"},
      {2052, -1, L"\u7F51\u7EDC\u8FDE\u63A5\u5931\u8D25"},
      {1028, -1, L"\u7DB2\u7D61\u9023\u63A5\u5931\u6557"},
  };
  for (const Case& c : cases) {
    // error_text gets no language argument, so the module language is set to match the path first.
    // The expected bytes are Big5 for 1028 and GBK for the others.
    gateway::set_module_language(c.language);
    std::string text = error_text(error_map_path(kSourceDir, c.language), c.code);
    unsigned page = c.language == 1028 ? platform::kCodePageBig5 : platform::kCodePageGbk;
    EXPECT_EQ(text, platform::FromWide(c.want, page)) << c.language << " " << c.code;
  }
  // The loop ends on 1028, and the setting outlives it.
  gateway::set_module_language(1033);
  // Every code the adapters report has a text in every language.
  for (const char* lang : {"chs", "cht", "enu"}) {
    std::string path = kSourceDir + "config/tradeapi/ctpclassicgateway.errormap." + lang + ".pub";
    for (int code : {-3, -2, -1, 1, 2, 10, 14, 77, 4096, 953015, 953016, 953017, 3, 6, 42, 63, 75, 131, 140, 141})
      EXPECT_FALSE(error_text(path, code).empty()) << lang << " " << code;
  }
}

TEST(CtpErrorMap, MissingFileOrKeyAndLongEntries) {
  EXPECT_EQ(error_text("/nonexistent/map.pub", 1), "");
  EXPECT_EQ(error_text(error_map_path(kSourceDir, 1033), 999999), "");

  char dir[] = "/tmp/ctperrXXXXXX";
  // mkdtemp replaces the X characters in place, which is why dir is a writable array.
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/map.pub";
  std::u16string body = u"[CtpClassicGateway]\r\n7=" + std::u16string(5000, u'x') + u"\r\n";
  std::ofstream out(path, std::ios::binary);
  // The UTF-16 little-endian byte order mark. The body is written as it lies in memory, so this
  // fits a little-endian host.
  out.write("\xFF\xFE", 2);
  out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size() * 2));
  out.close();
  // The value of 5000 characters comes back cut to 4095.
  EXPECT_EQ(error_text(path, 7), std::string(4095, 'x'));
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}
