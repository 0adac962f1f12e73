// The request signature on both sides, each against one golden vector worked
// out with the openssl tool (a HEAD and a ranged GET); the endpoint rule; the
// store's path checks; the installation's package code and language.
#include <gtest/gtest.h>

#include "StoreClient.h"
#include "StoreProcess.h"
#include "StoreServer.h"
#include "StoreSigner.h"
#include "ToolSettings.h"

namespace {

// One signed request and the whole header value it must yield: the access id before the colon, the
// base64 signature after it. A request without a range has an empty string here, and its line in
// the signed text stays, only empty.
struct Golden {
  const char* method;
  const char* path;
  const char* range;
  const char* authorization;
};
// printf '<method>\n<path>\n<range>\n20261229T080000Z\naccelerate' |
//   openssl dgst -sha256 -hmac golden-secret-key -binary | base64
constexpr const char* kGoldenDate = "20261229T080000Z";
// Both signature tests walk these same rows, so signer and checker are held to one format, and a
// new row covers both sides.
const Golden kGolden[] = {
    {"HEAD", "/korvane-1250000000/9.5quant/summary.ini", "",
     "KV1 KVgolden:bayLn0KgfhGYxP3nYYsmUVyKI2s/GmUoUgaYNd4p2Vo="},
    {"GET", "/korvane-1250000000/9.5quant/fix/9.5.1.2.zip", "bytes=0-65535",
     "KV1 KVgolden:jZmIm8r1uyVg4MgZvmlcFDVlgIaTTzyJO2l5NAeo8VI="},
};

TEST(StoreSignature, TheClientsSignerGivesTheGoldenVector) {
  for (const Golden& g : kGolden)
    EXPECT_EQ(updatefetcher::SignRequest("KVgolden", "golden-secret-key", g.method, g.path, g.range, kGoldenDate,
                                         "accelerate"),
              g.authorization)
        << g.method;
  // 1798531200 is 20816 whole days and 28800 seconds after the epoch, which is 08:00:00 UTC on 29
  // December 2026.
  EXPECT_EQ(updatefetcher::StoreDate(1798531200), kGoldenDate);
}

TEST(StoreSignature, TheStoresCheckerGivesTheGoldenVector) {
  // Id, key and region must equal the client test's arguments, since each of them affects the
  // expected value.
  simstore::StoreConfig config;
  config.accessId = "KVgolden";
  config.accessKey = "golden-secret-key";
  config.region = "accelerate";
  for (const Golden& g : kGolden)
    EXPECT_EQ(simstore::ExpectedAuthorization(config, g.method, g.path, g.range, kGoldenDate), g.authorization)
        << g.method;
  EXPECT_EQ(simstore::ParseStoreDate(kGoldenDate), 1798531200);
  // In turn: empty, no T, month 13, a letter in the day, no closing Z. The answer for each is -1,
  // not a partly read time.
  for (const char* bad : {"", "20261229080000Z", "20261329T080000Z", "2026122xT080000Z", "20261229T080000"})
    EXPECT_EQ(simstore::ParseStoreDate(bad), -1) << bad;
}

TEST(StoreSignature, KeysAreSentPercentEncoded) {
  EXPECT_EQ(updatefetcher::EncodeKey("9.5quant/fix/9.5.1.2.zip"), "9.5quant/fix/9.5.1.2.zip");
  // The percent sign is itself encoded, so one decoding gives the key back; the slash in the key
  // above stays a separator.
  EXPECT_EQ(updatefetcher::EncodeKey("a b%\\c"), "a%20b%25%5Cc");
}

TEST(StoreEndpoint, PlainHttpOnlyToTheLoopbackLiterals) {
  // A missing port becomes 80 or 443 by scheme, and the brackets of an IPv6 host are dropped.
  // Refused rows leave the remaining fields zeroed, and these are not compared. The name localhost
  // is refused because the rule goes by the literal address.
  const struct {
    const char* text;
    bool ok;
    bool https;
    const char* host;
    int port;
  } cases[] = {
      {"http://127.0.0.1:41220", true, false, "127.0.0.1", 41220},
      {"http://[::1]:8080/", true, false, "::1", 8080},
      {"http://127.0.0.1", true, false, "127.0.0.1", 80},
      {"https://store.example.com", true, true, "store.example.com", 443},
      {"https://store.example.com:8443", true, true, "store.example.com", 8443},
      {"http://localhost:41220", false},
      {"http://127.0.0.2:41220", false},
      {"http://store.example.com", false},
      {"ftp://127.0.0.1", false},
      {"http://127.0.0.1:99999", false},
      {"http://127.0.0.1:41220/x", false},
      {"https://a@b.example", false},
      {"", false},
  };
  for (const auto& c : cases) {
    updatefetcher::StoreEndpoint e;
    std::string why;
    ASSERT_EQ(updatefetcher::ParseEndpoint(c.text, &e, &why), c.ok) << c.text << ": " << why;
    if (!c.ok) {
      // A refusal must also give its reason.
      EXPECT_FALSE(why.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(e.https, c.https) << c.text;
    EXPECT_EQ(e.host, c.host) << c.text;
    EXPECT_EQ(e.port, c.port) << c.text;
  }
}

TEST(StorePaths, DecodedOnceAndCheckedAfterDecoding) {
  const struct {
    const char* raw;
    bool decodes;
    // A std::string with an explicit length, because a plain C string would end "a\0b" after its
    // first letter.
    std::string decoded;
    bool refused;
  } cases[] = {
      {"9.5quant/summary.ini", true, "9.5quant/summary.ini", false},
      {"%2e%2e/x", true, "../x", true},
      {"a%5cb", true, "a\\b", true},
      {"%2fetc/passwd", true, "/etc/passwd", true},
      {"a%00b", true, std::string("a\0b", 3), true},
      {"a%2", false, "", true},
      {"a%zz", false, "", true},
      {"a%20b", true, "a b", false},
  };
  for (const auto& c : cases) {
    std::string decoded;
    ASSERT_EQ(simstore::DecodePath(c.raw, &decoded), c.decodes) << c.raw;
    // Text that does not decode yields no key to check, so the refused value of such a row is not
    // read.
    if (!c.decodes) continue;
    EXPECT_EQ(decoded, c.decoded) << c.raw;
    // The check needs the decoded text: "%2e%2e/x" shows its parent step only as "../x".
    EXPECT_EQ(simstore::RefusedKey(decoded), c.refused) << c.raw;
  }
}

// The cases share one folder, so their order counts: the missing file is tested before the first
// write. Section and key match in either case, and a code of 150 digits is cut to 99.
TEST(ToolSettings, PackageCodeFromTheInstallation) {
  const std::string dir = uftest::MakeTempDir("package");
  EXPECT_EQ(tools::ReadPackageCode(dir), "000105") << "no korvane.Default.pub";
  uftest::WriteFile(dir + "/config/korvane.Default.pub", "[korvane]\npackage=\n");
  EXPECT_EQ(tools::ReadPackageCode(dir), "000105") << "an empty code";
  uftest::WriteFile(dir + "/config/korvane.Default.pub", "[Korvane]\nPackage=000231\n");
  EXPECT_EQ(tools::ReadPackageCode(dir), "000231");
  uftest::WriteFile(dir + "/config/korvane.Default.pub", "[korvane]\npackage=" + std::string(150, '7') + "\n");
  EXPECT_EQ(tools::ReadPackageCode(dir), std::string(99, '7'));
  uftest::RemoveTree(dir);
}

// English gives 1033 whatever the region; Chinese of TW, HK or MO gives 1028; the other rows, the
// null locale included, fall back to 2052.
TEST(ToolSettings, LanguageFromTheLocale) {
  const struct {
    const char* locale;
    int lang;
  } cases[] = {{"en_US.UTF-8", 1033}, {"en_GB", 1033}, {"zh_TW.UTF-8", 1028}, {"zh_HK.UTF-8", 1028},
               {"zh_MO", 1028},       {"zh_CN.UTF-8", 2052}, {"zh_SG", 2052},  {"de_DE.UTF-8", 2052},
               {"C", 2052},           {nullptr, 2052}};
  for (const auto& c : cases)
    EXPECT_EQ(tools::ToolLanguageFromLocale(c.locale), c.lang) << (c.locale ? c.locale : "(none)");
}

}  // namespace
