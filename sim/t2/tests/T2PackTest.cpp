// The stand-in's business message and packer against the bytes simfront's
// UFX front reads (the same golden bytes are in the front's codec test),
// and its reader of a message whose lengths do not add up.
#include <gtest/gtest.h>

#include "T2Pack.h"

namespace {

const std::vector<std::uint8_t> kGoldenMessage = {
    0x5c, 0x0d, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x6f, 0x6b, 0x01, 0x00, 0x00, 0x00, 0x4b, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02};
const std::vector<std::uint8_t> kGoldenPack = {
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x61, 0x53, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x62, 0x49, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,
    0x00, 0x00, 0x78, 0x79, 0x01, 0x00, 0x00, 0x00, 0x37};

TEST(T2Pack, GoldenBytesBothWays) {
  simt2::BizMessage m;
  m.SetFunction(331100);
  m.SetPacketType(kT2Answer);
  m.SetError(0, 0, "ok");
  m.SetKeyInfo("K", 1);
  const std::uint8_t content[] = {1, 2};
  m.SetContent(content, 2);
  EXPECT_EQ(m.ToRecord(), kGoldenMessage);
  simt2::BizMessage back;
  ASSERT_TRUE(back.FromRecord(kGoldenMessage.data(), kGoldenMessage.size()));
  EXPECT_EQ(back.GetFunction(), 331100);
  EXPECT_STREQ(back.GetErrorInfo(), "ok");
  int n = 0;
  back.GetContent(&n);
  EXPECT_EQ(n, 2);

  simt2::Packer p;
  p.BeginPack();
  p.AddField("a", 'S', 10, 0);
  p.AddField("b", 'I', 5, 0);
  p.AddStr("xy");
  p.AddInt(7);
  p.EndPack();
  const auto* b = static_cast<const std::uint8_t*>(p.GetPackBuf());
  EXPECT_EQ(std::vector<std::uint8_t>(b, b + p.GetPackLen()), kGoldenPack);
}

TEST(T2Pack, MessagesWhoseLengthsDoNotAddUpAreRefused) {
  for (std::size_t cut : {std::size_t{0}, std::size_t{19}, kGoldenMessage.size() - 1}) {
    simt2::BizMessage m;
    EXPECT_FALSE(m.FromRecord(kGoldenMessage.data(), cut)) << cut;
  }
  std::vector<std::uint8_t> longer = kGoldenMessage;
  longer.push_back(0);
  simt2::BizMessage m;
  EXPECT_FALSE(m.FromRecord(longer.data(), longer.size()));
  // Rows without fields would cost nothing to claim: refused.
  const std::vector<std::uint8_t> rowsOfNothing = {1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<simt2::Dataset> sets;
  EXPECT_FALSE(simt2::Unpack(rowsOfNothing.data(), rowsOfNothing.size(), &sets));
  // A text over 1,023 bytes goes out cut.
  simt2::BizMessage big;
  big.SetError(1, 1, std::string(3000, 'e'));
  const auto r = big.ToRecord();
  ASSERT_TRUE(m.FromRecord(r.data(), r.size()));
  EXPECT_EQ(std::string(m.GetErrorInfo()).size(), 1023u);
}

}  // namespace
