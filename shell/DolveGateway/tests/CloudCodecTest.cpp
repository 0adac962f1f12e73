// DolveGateway's codec of the order cloud's wire against the golden bytes
// of sim/README.md's table, and its frame checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CloudCodec.h"

namespace dolve {
namespace {

// Two hex digits make one byte, so "0700" gives 07 00. An odd last digit is dropped by the i + 1
// bound, and a pair with no number in it makes std::stoi throw, which fails the test.
std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}
// Starts from size zero bytes and lays each piece at its offset, so the bytes between the pieces
// are checked to be zero as well. A piece has to end within size.
std::vector<std::uint8_t> Golden(std::size_t size, std::vector<std::pair<std::size_t, std::string>> pieces) {
  std::vector<std::uint8_t> out(size, 0);
  for (auto& [at, hex] : pieces) {
    auto b = Hex(hex);
    std::memcpy(out.data() + at, b.data(), b.size());
  }
  return out;
}

TEST(DolveCloudCodec, FramesMatchTheirGoldenBytes) {
  WireLogin login{};
  std::strcpy(login.UserNo, "10001");
  std::strcpy(login.Password, "secret");
  std::strcpy(login.CompanyNo, "SIM");
  std::strcpy(login.SiteNo, "SimCloud");
  login.Run = 7;
  WireOrder order{};
  order.OrderId = 0x0A0B0C0D;
  order.Request[0] = 'x';
  order.Request[324] = 'y';
  // The first four bytes are the length, low byte first, counting the two id bytes and the record
  // but not themselves: 6e is 110 in a frame of 114. The record starts at offset 6, so the 21
  // bytes of UserNo put Password at 27.
  EXPECT_EQ(Encode(kMsgLogin, login),
            Golden(114, {{0, "6e0000000100"}, {6, "3130303031"}, {27, "736563726574"}, {78, "53494d"},
                         {89, "53696d436c6f7564"}, {110, "07000000"}}));
  // Marking the first and last byte of Request pins both its ends: 6 + 4 bytes of OrderId + 324 is
  // 334, the last byte of the 335.
  EXPECT_EQ(Encode(kMsgInsert, order), Golden(335, {{0, "4b01000003000d0c0b0a78"}, {334, "79"}}));
  EXPECT_EQ(Encode(kMsgModify, order), Golden(335, {{0, "4b01000004000d0c0b0a78"}, {334, "79"}}));
  EXPECT_EQ(Encode(kMsgCancel, WireOrderId{0x01020304}), Hex("06000000050004030201"));
  EXPECT_EQ(Encode(kMsgSuspend, WireOrderId{1}), Hex("06000000160001000000"));
  EXPECT_EQ(Encode(kMsgResume, WireOrderId{1}), Hex("06000000170001000000"));
  WireExt1 strategy{};
  strategy.RecordId = 0x11;
  strategy.Record[0] = 'K';
  strategy.Record[1056] = 'z';
  EXPECT_EQ(Encode(kMsgExt1Insert, strategy), Golden(1067, {{0, "270400002400110000004b"}, {6 + 4 + 1056, "7a"}}));
  EXPECT_EQ(Encode(kMsgExt1Cancel, WireOrderId{2}), Hex("06000000250002000000"));
  EXPECT_EQ(RecordBytes(kMsgExt1Report), 1061u);
  EXPECT_EQ(RecordBytes(kMsgExt1Children), 764u);
  EXPECT_EQ(Encode(kMsgExt2Action, WireExt2Action{3, 'S'}), Hex("070000002b000300000053"));
  for (auto [id, size] : {std::pair<std::uint16_t, std::size_t>{kMsgExt2Insert, 544}, {kMsgExt2Report, 544},
                          {kMsgExt2Log, 25}, {kMsgExt2Child, 63}, {kMsgExt2LogLine, 272}})
    EXPECT_EQ(RecordBytes(id), size) << id;

  // What the cloud sends, cut and read back field by field.
  std::vector<std::uint8_t> bytes = Golden(220, {{0, "d80000000200fdffffff6e6f"}, {211, "3230323330363031"}});
  // Offsets are written as 6 for the header plus the place in the record. The length 97 02 is 663,
  // and the eight bytes at 448 are the double 1.5, low byte first.
  std::vector<std::uint8_t> report =
      Golden(667, {{0, "970200000a0009000000"}, {6 + 4 + 212, "44"}, {6 + 329, "434c443030303030303030303030303030303030"},
                   {6 + 350, "48"}, {6 + 351, "323032332d30362d30312031303a30303a3330"},
                   {6 + 393, "303030303030303030303030303030303031326f"}, {6 + 444, "01000000"},
                   {6 + 448, "000000000000f83f"}, {6 + 456, "4b000000"}, {6 + 460, "74"}});
  // Both frames go in by one Feed, so the second Take has to start exactly where the first frame
  // ended.
  bytes.insert(bytes.end(), report.begin(), report.end());
  FrameCutter cut;
  cut.Feed(bytes.data(), bytes.size());
  std::uint16_t id = 0;
  std::vector<std::uint8_t> record;
  ASSERT_TRUE(cut.Take(&id, &record));
  ASSERT_EQ(id, kMsgLoginAnswer);
  WireLoginAnswer a;
  std::memcpy(&a, record.data(), sizeof a);
  EXPECT_EQ(a.Error, -3);
  EXPECT_STREQ(a.Text, "no");
  EXPECT_STREQ(a.TradingDay, "20230601");
  ASSERT_TRUE(cut.Take(&id, &record));
  ASSERT_EQ(id, kMsgReport);
  WireReport r;
  std::memcpy(&r, record.data(), sizeof r);
  EXPECT_EQ(r.OrderId, 9u);
  EXPECT_EQ(r.Request[212], 'D');
  EXPECT_EQ(std::string(r.OrderNo), "CLD00000000000000000");
  EXPECT_EQ(r.State, 'H');
  EXPECT_STREQ(r.InsertTime, "2023-06-01 10:00:30");
  EXPECT_STREQ(r.SystemNo, "0000000000000000012o");
  EXPECT_EQ(r.MatchQty, 1);
  EXPECT_EQ(r.MatchPrice, 1.5);
  EXPECT_EQ(r.ErrorCode, 75);
  EXPECT_STREQ(r.ErrorText, "t");
  // Running out of bytes is no error: failed() stays false, and the same cutter is fed again
  // below.
  EXPECT_FALSE(cut.Take(&id, &record));
  EXPECT_FALSE(cut.failed());

  // The leg orders of a spread order, as the cloud writes them.
  const auto legs = Golden(770, {{0, "fe0200005700434c4431"}, {6 + 21, "5349474e"}, {6 + 42, "0200376f"}, {6 + 65, "386f"}});
  cut.Feed(legs.data(), legs.size());
  ASSERT_TRUE(cut.Take(&id, &record));
  ASSERT_EQ(id, kMsgExt1Children);
  WireExt1Children c;
  std::memcpy(&c, record.data(), sizeof c);
  EXPECT_STREQ(c.KeyText, "CLD1");
  EXPECT_STREQ(c.Sign, "SIGN");
  ASSERT_EQ(c.Count, 2);
  EXPECT_STREQ(c.OrderNo[0], "7o");
  EXPECT_STREQ(c.OrderNo[1], "8o");
}

TEST(DolveCloudCodec, BadFramesStopTheCutter) {
  // In order: a length of 65,538, a length of 1 that cannot hold the id, the id 99, a length of 7
  // where a report needs 663, and 217 where a login answer needs 216.
  const char* heads[] = {"020001000a00", "010000000a00", "060000006300", "070000000a00", "d90000000200"};
  for (const char* head : heads) {
    FrameCutter cut;
    auto b = Hex(head);
    // The 700 zeros complete all these frames but the first, so a false Take cannot be mere
    // waiting; the first has to be refused by its length alone.
    b.resize(b.size() + 700, 0);
    cut.Feed(b.data(), b.size());
    std::uint16_t id;
    std::vector<std::uint8_t> record;
    EXPECT_FALSE(cut.Take(&id, &record)) << head;
    EXPECT_TRUE(cut.failed()) << head;
  }
  // Whole frames only: a report a byte at a time is cut once it is all there.
  WireReport r{};
  r.OrderId = 3;
  auto frame = Encode(kMsgReport, r);
  FrameCutter slow;
  std::uint16_t id;
  std::vector<std::uint8_t> record;
  for (std::uint8_t byte : frame) {
    // Take runs before its byte is fed, so the last false answer is given with one byte still to
    // come.
    EXPECT_FALSE(slow.Take(&id, &record));
    slow.Feed(&byte, 1);
  }
  ASSERT_TRUE(slow.Take(&id, &record));
  EXPECT_EQ(record.size(), sizeof(WireReport));
}

}  // namespace
}  // namespace dolve
