#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "platform/Idea.h"

using namespace platform;

namespace {

TIdeaKey KeyOf(const std::vector<std::uint8_t>& bytes) {
  TIdeaKey k;
  IdeaSetKey(&k, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return k;
}

const std::vector<std::uint8_t> kPublishedKey = {0x01, 0, 0x02, 0, 0x03, 0, 0x04, 0,
                                                 0x05, 0, 0x06, 0, 0x07, 0, 0x08, 0};

}  // namespace

TEST(Idea, PublishedVectorWithWordsLowByteFirst) {
  const TIdeaKey key = KeyOf(kPublishedKey);
  const std::uint8_t plain[8] = {0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00};
  const std::uint8_t expected[8] = {0xFB, 0x11, 0x2B, 0xED, 0x98, 0x01, 0xE5, 0x6D};
  std::uint8_t out[8];
  IdeaCipherBlock(plain, out, key.Encrypt);
  EXPECT_EQ(0, std::memcmp(out, expected, 8));
  std::uint8_t back[8];
  IdeaCipherBlock(out, back, key.Decrypt);
  EXPECT_EQ(0, std::memcmp(back, plain, 8));
}

TEST(Idea, InverseIsMultiplicativeModulo65537) {
  EXPECT_EQ(IdeaInverse(0), 0);
  EXPECT_EQ(IdeaInverse(1), 1);
  for (std::uint32_t x : {2u, 3u, 255u, 256u, 4097u, 65535u}) {
    const std::uint32_t inv = IdeaInverse(static_cast<std::uint16_t>(x));
    const std::uint32_t a = x, b = inv == 0 ? 65536 : inv;
    EXPECT_EQ((static_cast<std::uint64_t>(a) * b) % 65537, 1u) << x;
  }
}

// The tail (length mod 8 bytes) is XOR-ed with the raw key bytes in reverse
// order, the last tail byte with key byte 0; whole blocks are enciphered.
TEST(Idea, TailsAreXoredWithTheKeyReversed) {
  const std::vector<std::uint8_t> keyBytes = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                              0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x0F};
  const TIdeaKey key = KeyOf(keyBytes);
  for (int length : {5, 13, 89, 56}) {
    std::vector<std::uint8_t> in(length);
    std::iota(in.begin(), in.end(), 1);
    std::vector<std::uint8_t> out(length);
    IdeaEncrypt(in.data(), out.data(), length, &key);
    const int blocks = length / 8, t = length % 8;
    for (int i = 0; i < t; ++i)
      EXPECT_EQ(out[8 * blocks + i], in[8 * blocks + i] ^ keyBytes[t - 1 - i]) << length << " byte " << i;
    for (int b = 0; b < blocks; ++b) {
      std::uint8_t block[8];
      IdeaCipherBlock(in.data() + 8 * b, block, key.Encrypt);
      EXPECT_EQ(0, std::memcmp(block, out.data() + 8 * b, 8)) << length << " block " << b;
    }
    std::vector<std::uint8_t> back(out);
    IdeaDecrypt(back.data(), back.data(), length, &key);  // in place
    EXPECT_EQ(back, in) << length;
  }
}

TEST(Idea, ShortKeysArePaddedAndLongOnesCut) {
  const std::vector<std::uint8_t> ten = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  const TIdeaKey k10 = KeyOf(ten);
  EXPECT_EQ(0, std::memcmp(k10.Raw, ten.data(), 10));
  for (int i = 10; i < 16; ++i) EXPECT_EQ(k10.Raw[i], 0);
  std::vector<std::uint8_t> twenty(20, 'x');
  twenty[16] = 'y';
  const TIdeaKey k20 = KeyOf(twenty);
  const TIdeaKey k16 = KeyOf(std::vector<std::uint8_t>(16, 'x'));
  EXPECT_EQ(0, std::memcmp(&k20, &k16, sizeof k16));
}

TEST(Idea, NothingChangesForEmptyLengths) {
  const TIdeaKey key = KeyOf(kPublishedKey);
  std::uint8_t buf[4] = {1, 2, 3, 4};
  IdeaEncrypt(buf, buf, 0, &key);
  IdeaDecrypt(buf, buf, -3, &key);
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(buf[3], 4);
}
