// simfront's reader and writer of the T2 business message and its packed
// datasets: the bytes the stand-in writes (the same golden bytes are in the
// stand-in's own test) and what a broken message must not get past.
#include <gtest/gtest.h>

#include <cstring>

#include "UfxCodec.h"

namespace {

using simfront::ufx::Dataset;
using simfront::ufx::Message;

// Answer 331100, text "ok", key "K", content 01 02.
const std::vector<uint8_t> kGoldenMessage = {
    0x5c, 0x0d, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x6f, 0x6b, 0x01, 0x00, 0x00, 0x00, 0x4b, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02};
// One dataset: fields a (S) and b (I), one row "xy", "7".
const std::vector<uint8_t> kGoldenPack = {
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x61, 0x53, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x62, 0x49, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,
    0x00, 0x00, 0x78, 0x79, 0x01, 0x00, 0x00, 0x00, 0x37};

TEST(UfxCodec, GoldenBytesBothWays) {
  Message m;
  std::string why;
  ASSERT_TRUE(simfront::ufx::ReadMessage(kGoldenMessage.data(), kGoldenMessage.size(), &m, &why)) << why;
  EXPECT_EQ(m.function, 331100);
  EXPECT_EQ(m.packetType, 1);
  EXPECT_EQ(m.errorText, "ok");
  EXPECT_EQ(m.key, std::vector<uint8_t>({'K'}));
  EXPECT_EQ(m.content, std::vector<uint8_t>({1, 2}));
  EXPECT_EQ(simfront::ufx::WriteMessage(m), kGoldenMessage);

  std::vector<Dataset> sets;
  ASSERT_TRUE(simfront::ufx::ReadPack(kGoldenPack.data(), kGoldenPack.size(), &sets, &why)) << why;
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].Text(0, "a"), "xy");
  EXPECT_EQ(sets[0].Text(0, "b"), "7");
  EXPECT_EQ(sets[0].Find(0, "c"), nullptr);
  EXPECT_EQ(sets[0].types, std::vector<char>({'S', 'I'}));
  EXPECT_EQ(simfront::ufx::WritePack(sets), kGoldenPack);
}

TEST(UfxCodec, BrokenMessagesAreRefused) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  const std::vector<Case> cases = {
      {"cut in the head", [](std::vector<uint8_t>& b) { b.resize(10); }},
      {"cut in the content", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"a byte too many", [](std::vector<uint8_t>& b) { b.push_back(0); }},
      {"text longer than 1023", [](std::vector<uint8_t>& b) {
         uint32_t n = 1024;
         std::memcpy(b.data() + 20, &n, 4);
         b.insert(b.begin() + 24, 1022, 'x');
       }},
      {"key length past the end", [](std::vector<uint8_t>& b) {
         uint32_t n = 0xFFFFFFF0u;
         std::memcpy(b.data() + 26, &n, 4);
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = kGoldenMessage;
    c.spoil(b);
    Message m;
    std::string why;
    EXPECT_FALSE(simfront::ufx::ReadMessage(b.data(), b.size(), &m, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // The longest text still reads, and a longer one is cut when written.
  Message m;
  m.errorText.assign(5000, 'e');
  const std::vector<uint8_t> written = simfront::ufx::WriteMessage(m);
  Message back;
  std::string why;
  ASSERT_TRUE(simfront::ufx::ReadMessage(written.data(), written.size(), &back, &why)) << why;
  EXPECT_EQ(back.errorText.size(), 1023u);
}

TEST(UfxCodec, BrokenPacksAreRefused) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  const std::vector<Case> cases = {
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
      {"65 datasets", [](std::vector<uint8_t>& b) { b[0] = 65; }},
      {"name past the end", [](std::vector<uint8_t>& b) { b.resize(7); }},
      {"rows more than the bytes hold", [](std::vector<uint8_t>& b) { b[28] = 0xFF; }},
      {"value cut", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"a byte after", [](std::vector<uint8_t>& b) { b.push_back(1); }},
      {"four thousand million rows of no fields", [](std::vector<uint8_t>& b) {
         b = {1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = kGoldenPack;
    c.spoil(b);
    std::vector<Dataset> sets;
    std::string why;
    EXPECT_FALSE(simfront::ufx::ReadPack(b.data(), b.size(), &sets, &why)) << c.what;
  }
  // No datasets at all is a good pack; a row shorter than its fields reads
  // as empty values.
  std::vector<uint8_t> none = {0, 0, 0, 0};
  std::vector<Dataset> sets;
  std::string why;
  EXPECT_TRUE(simfront::ufx::ReadPack(none.data(), none.size(), &sets, &why));
  Dataset d;
  d.names = {"a", "b"};
  d.rows = {{"1"}};
  const auto bytes = simfront::ufx::WritePack({d});
  ASSERT_TRUE(simfront::ufx::ReadPack(bytes.data(), bytes.size(), &sets, &why));
  EXPECT_EQ(sets[0].Text(0, "b"), "");
}

}  // namespace
