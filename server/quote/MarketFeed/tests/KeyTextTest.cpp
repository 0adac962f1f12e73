#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base64.h"
#include "Rsa.h"

using namespace marketfeed;

TEST(Base64, EncodesAndDecodesTheStandardCases) {
  struct Case {
    const char* plain;
    const char* text;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
               {"\xfb\xff", "+/8="}};
  for (const Case& c : cases) {
    const std::string plain(c.plain);
    EXPECT_EQ(Base64Encode(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), c.text);
    std::vector<std::uint8_t> out;
    ASSERT_EQ(Base64Decode(c.text, std::strlen(c.text), &out), 0) << c.text;
    EXPECT_EQ(std::string(out.begin(), out.end()), plain);
  }
}

TEST(Base64, RejectsBadTextsWith1027) {
  for (const char* bad : {"Zm9", "Zm9vY", "Zg=a", "Z===", "Zm9v\x80m9v", "Zm 9", "=Zm9"}) {
    std::vector<std::uint8_t> out;
    EXPECT_EQ(Base64Decode(bad, std::strlen(bad), &out), kBase64Invalid) << bad;
  }
}

class RsaKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(RsaMakeKeyPair(1024, &keys_), 0); }
  static TRsaKeyTexts keys_;

  // Raw m^e mod n of a 128-byte block, to build paddings the wrapper never makes.
  static std::vector<std::uint8_t> RawEncrypt(const std::uint8_t* plain) {
    std::vector<std::uint8_t> pub;
    EXPECT_EQ(Base64Decode(keys_.PublicText.data(), keys_.PublicText.size(), &pub), 0);
    BIGNUM* n = BN_bin2bn(pub.data() + 2, 128, nullptr);
    BIGNUM* e = BN_bin2bn(pub.data() + 130, 8, nullptr);
    BIGNUM* m = BN_bin2bn(plain, 128, nullptr);
    BIGNUM* c = BN_new();
    BN_CTX* ctx = BN_CTX_new();
    BN_mod_exp(c, m, e, n, ctx);
    std::vector<std::uint8_t> out(128);
    BN_bn2binpad(c, out.data(), 128);
    BN_free(n), BN_free(e), BN_free(m), BN_free(c), BN_CTX_free(ctx);
    return out;
  }
};
TRsaKeyTexts RsaKeys::keys_;

TEST_F(RsaKeys, TextsHaveTheRecordSizes) {
  EXPECT_EQ(keys_.PublicText.size(), 184u);
  EXPECT_EQ(keys_.PrivateText.size(), 784u);
  std::vector<std::uint8_t> priv;
  ASSERT_EQ(Base64Decode(keys_.PrivateText.data(), keys_.PrivateText.size(), &priv), 0);
  EXPECT_EQ(priv[0] | (priv[1] << 8), 1024);
  // p (at 266) is the larger prime.
  EXPECT_GT(std::memcmp(priv.data() + 266, priv.data() + 330, 64), 0);
  EXPECT_EQ(priv[137], 0x01);  // exponent 65537, big-endian in 8 bytes
  EXPECT_EQ(priv[135], 0x01);
}

TEST_F(RsaKeys, WrappedKeysUnwrap) {
  for (const std::string& message : {std::string("ABCDEFGHIJKLMNOP"), std::string("k"), std::string(117, 'z')}) {
    std::uint8_t block[128];
    ASSERT_TRUE(RsaWrapKey(keys_.PublicText, message, block));
    std::string out;
    ASSERT_EQ(RsaUnwrapKey(&out, block, keys_.PrivateText), 0);
    EXPECT_EQ(out, message);
  }
}

TEST_F(RsaKeys, BadPaddingsAndBlocksAreRefused) {
  auto block = [](int nonZeroPadding, std::size_t messageLength, std::uint8_t first, std::uint8_t second) {
    std::vector<std::uint8_t> p(128, 0x5A);
    p[0] = first;
    p[1] = second;
    // Zero separator after the padding, then the message bytes.
    std::size_t sep = 2 + static_cast<std::size_t>(nonZeroPadding);
    std::fill(p.begin() + 2, p.begin() + sep, 0x77);
    p[sep] = 0;
    std::fill(p.begin() + sep + 1, p.end(), 0x41);
    (void)messageLength;
    return p;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> plain;
    int expected;
  } cases[] = {
      {"eight padding bytes", block(8, 0, 0, 2), 0},
      {"seven padding bytes", block(7, 0, 0, 2), -1},
      {"type 1 block", block(20, 0, 0, 1), -1},
      {"empty message", block(125, 0, 0, 2), -1},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> enc = RawEncrypt(c.plain.data());
    std::string out;
    EXPECT_EQ(RsaUnwrapKey(&out, enc.data(), keys_.PrivateText), c.expected) << c.name;
  }
  std::uint8_t ones[128];
  std::memset(ones, 0xFF, sizeof ones);  // not below the modulus
  std::string out;
  EXPECT_EQ(RsaUnwrapKey(&out, ones, keys_.PrivateText), -1);
  std::uint8_t good[128];
  ASSERT_TRUE(RsaWrapKey(keys_.PublicText, "secret", good));
  EXPECT_EQ(RsaUnwrapKey(&out, good, keys_.PrivateText.substr(0, 780)), -1);
  EXPECT_EQ(RsaUnwrapKey(&out, good, ""), -1);
}

TEST(Rsa, RefusesBitsOutsideTheRange) {
  TRsaKeyTexts keys;
  EXPECT_EQ(RsaMakeKeyPair(256, &keys), kRsaBadBits);
  EXPECT_EQ(RsaMakeKeyPair(2048, &keys), kRsaBadBits);
  EXPECT_TRUE(keys.PublicText.empty());
}
