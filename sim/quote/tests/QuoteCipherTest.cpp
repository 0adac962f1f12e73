/*
 * Checks the quote link's IDEA cipher against a known vector, in place and in both directions, and
 * its handling of bytes beyond the last whole block. WrapForClient must also return false for
 * unusable public key texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "QuoteCipher.h"

using simquote::IdeaKey;

TEST(SimQuoteCipher, PublishedIdeaVectorWithWordsLowByteFirst) {
  // The explicit length is needed because the key contains zero bytes, which would otherwise end
  // the string early.
  const std::string key("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00\x07\x00\x08\x00", 16);
  const IdeaKey idea(key);
  std::uint8_t block[8] = {0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00};
  const std::uint8_t expected[8] = {0xFB, 0x11, 0x2B, 0xED, 0x98, 0x01, 0xE5, 0x6D};
  idea.Encrypt(block, 8);
  EXPECT_EQ(0, std::memcmp(block, expected, 8));
  idea.Decrypt(block, 8);
  const std::uint8_t plain[8] = {0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00};
  EXPECT_EQ(0, std::memcmp(block, plain, 8));
}

TEST(SimQuoteCipher, TailsAndRoundTrips) {
  const IdeaKey idea("0123456789abcdef");
  for (std::size_t n : {5u, 13u, 56u, 89u}) {
    std::vector<std::uint8_t> data(n);
    std::iota(data.begin(), data.end(), 3);
    std::vector<std::uint8_t> enc(data);
    idea.Encrypt(enc.data(), n);
    // The tail is XORed with the key's first t bytes reversed: for 13 bytes, positions 8 to 12
    // take key bytes 4 down to 0.
    const std::size_t t = n % 8, tail = n - t;
    for (std::size_t i = 0; i < t; ++i)
      EXPECT_EQ(enc[tail + i], data[tail + i] ^ static_cast<std::uint8_t>("0123456789abcdef"[t - 1 - i])) << n;
    idea.Decrypt(enc.data(), n);
    EXPECT_EQ(enc, data) << n;
  }
}

TEST(SimQuoteCipher, RefusesPublicKeyTextsThatAreNotKeyRecords) {
  std::uint8_t block[128];
  EXPECT_FALSE(simquote::WrapForClient("", "k", block));
  EXPECT_FALSE(simquote::WrapForClient(std::string(184, '!'), "k", block));
  EXPECT_FALSE(simquote::WrapForClient(std::string(184, 'A'), "k", block));  // 0 bits
}
