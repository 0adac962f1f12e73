#include "korvane/Frame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korvane {
namespace {

TEST(Frame, HeaderFieldsSitAtTheirOffsets) {
  TFrameHeader h{};
  h.Magic = kFrameMagic;
  h.Length = 0x0001F00D;
  h.Version = kFrameVersion;
  h.Kind = kKindTrade;
  h.ProtocolId = 0x3001;
  h.Sequence = 0x11223344;
  h.ClientProcessId = 0x55667788;
  h.Channel = 0x99AABBCC;
  h.MoreFollows = 1;
  h.RecordSize = 0x03BF;
  h.RecordCount = 0x0102;
  h.ErrorCode = 950001;

  const unsigned char expected[31] = {
      '#', 0x0D, 0xF0, 0x01, 0x00, 0x01, 0x00, 'T', 0x01, 0x30,  // 0..9
      0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,            // 10..17
      0xCC, 0xBB, 0xAA, 0x99, 0x01, 0xBF, 0x03, 0x02, 0x01,      // 18..26
      0xF1, 0x7E, 0x0E, 0x00};                                   // 27..30 950001
  EXPECT_EQ(0, std::memcmp(&h, expected, sizeof expected));
}

TEST(Frame, PipeRegistrationRecord) {
  TPipeReg r{'Q', 0x01020304};
  const unsigned char expected[5] = {'Q', 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(0, std::memcmp(&r, expected, 5));
}

TEST(Frame, ReplyIdIsRequestPlusOneExceptKnownMessages) {
  EXPECT_EQ(ReplyProtocolId(0x0001), 0x0002);
  EXPECT_EQ(ReplyProtocolId(0x1FFF), 0x2000);
  EXPECT_EQ(ReplyProtocolId(0x3043), 0x3041);
  EXPECT_EQ(ReplyProtocolId(0x3047), 0x3047);
  EXPECT_EQ(ReplyProtocolId(0x3002), 0x300B);
  EXPECT_EQ(ReplyProtocolId(0x3112), 0x3105);
  EXPECT_EQ(ReplyProtocolId(0xFFFF), 0x0000);
}

TEST(Frame, RequestKinds) {
  for (char c : {'A', 'H', 'Q', 'T'}) EXPECT_TRUE(IsRequestKind(c)) << c;
  for (char c : {'R', 'U', 'a', '\0', '#'}) EXPECT_FALSE(IsRequestKind(c)) << c;
}

TEST(Frame, LengthCoversHeaderAndRecords) {
  EXPECT_EQ(FrameLength(0, 0), 31u);
  EXPECT_EQ(FrameLength(959, 2), 31u + 1918u);
  EXPECT_EQ(FrameLength(0xFFFF, 0xFFFF), 31u + 0xFFFFu * 0xFFFFu);  // no 16-bit wrap
}

TEST(Frame, ReplyRecordSizes) {
  struct Case { std::uint16_t id, size; };
  const Case cases[] = {
      {0x4101, 959}, {0x414A, 959}, {0x4123, 457}, {0x410F, 477}, {0x4111, 316}, {0x4115, 296},
      {0x4117, 450}, {0x4119, 262}, {0x411B, 1042}, {0x411F, 234}, {0x4127, 669}, {0x4131, 460},
      {0x4133, 2254}, {0x4135, 281}, {0x413B, 1578}, {0x4145, 386}, {0x4148, 591}, {0x414C, 272},
      {0x4153, 617}, {0x6004, 61}, {0x6013, 89}, {0x6024, 200}, {0x6033, 11}, {0x6044, 91},
      {0x60C3, 113}, {0x6065, 121}, {0x6075, 22}, {0x6095, 109}, {0x60B5, 759}, {0x6603, 82},
      {0x4100, 0}, {0x6005, 0}, {0x0002, 0}, {0xFFFF, 0}};
  for (const auto& c : cases) EXPECT_EQ(ReplyRecordSize(c.id), c.size) << std::hex << c.id;
}

TEST(Frame, NotificationChannelFollowsIdRanges) {
  ChannelTable t;
  t.Set('A', 11);
  t.Set('Q', 12);
  t.Set('T', 13);
  t.Set('R', 14);
  t.Set('U', 15);
  struct Case { std::uint16_t id; std::uint32_t channel; };
  const Case cases[] = {{0x0001, 0},  {0x1000, 0},  {0x1001, 12}, {0x2000, 12}, {0x2001, 11},
                        {0x2FFF, 11}, {0x3000, 13}, {0x3FFF, 13}, {0x4000, 14}, {0x4FFF, 14},
                        {0x5000, 15}, {0x5FFF, 15}, {0x6000, 13}, {0xFFFF, 13}};
  for (const auto& c : cases) EXPECT_EQ(t.ForNotification(c.id), c.channel) << std::hex << c.id;
}

TEST(Frame, ChannelTableRefusesLettersWithoutChannel) {
  ChannelTable t;
  EXPECT_FALSE(t.Set('H', 5));
  EXPECT_FALSE(t.Set('x', 5));
  EXPECT_EQ(t.Get('H'), 0u);
  EXPECT_EQ(t.Get('A'), 0u);
  t.Set('A', 7);
  t.Reset();
  EXPECT_EQ(t.Get('A'), 0u);
}

TEST(Frame, FixedChannelAnswers) {
  for (std::uint16_t id : {0x3033, 0x3046, 0x3049, 0x31A1}) EXPECT_TRUE(AnswerUsesFixedChannel(id));
  for (std::uint16_t id : {0x3032, 0x3001, 0x31A0}) EXPECT_FALSE(AnswerUsesFixedChannel(id));
}

}  // namespace
}  // namespace korvane
