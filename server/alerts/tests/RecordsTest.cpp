// The records PriceWatch exchanges with ServiceHost and the client: a few
// fields of each written through the struct and read back at the offsets
// the pipe carries them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/PriceWatchApi.h>

namespace {

using namespace korvane;

// The whole record is copied, any padding included, so the size of the result is the struct's own
// size and the tests can check it together with the offsets. T must be trivially copyable.
template <class T>
std::vector<uint8_t> BytesOf(const T& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// Copies the value out because many pipe offsets, such as 101 for a double, are not aligned for
// their type. Nothing checks the range here, so the tests assert the record's size first.
template <class V>
V At(const std::vector<uint8_t>& bytes, size_t offset) {
  V v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

TEST(PriceWatchRecords, PriceAlertFieldsSitAtTheirPipeOffsets) {
  TPriceAlert a{};
  std::strcpy(a.ContractNo, "ZCE|F|AP|605");
  a.UpperPrice1 = 3000.5;
  a.FallRatio = -2.5;
  a.LastVolume = 7;
  a.OpenIntBelow = 9;
  a.LimitDown = 1;
  a.PlaySound = 1;
  a.RepeatCount = kAlertRepeatAlways;
  a.Enabled = 1;
  std::strcpy(a.Remark, "r");
  std::strcpy(a.CreateTime, "12-17 09:30:05");
  a.Field110Above = 1.25;
  a.Field19Below = 2999;
  a.Field20Above = 44;
  const auto b = BytesOf(a);
  // Fatal on purpose: the last read below takes 4 bytes at 347 and so ends exactly at 351, and a
  // shorter record would be read past its end.
  ASSERT_EQ(b.size(), 351u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "ZCE|F|AP|605");
  EXPECT_EQ(At<double>(b, 101), 3000.5);
  EXPECT_EQ(At<double>(b, 141), -2.5);
  EXPECT_EQ(At<int32_t>(b, 149), 7);
  EXPECT_EQ(At<int32_t>(b, 161), 9);
  EXPECT_EQ(b[166], 1);
  EXPECT_EQ(b[167], 1);
  EXPECT_EQ(At<int32_t>(b, 168), 2147483647);
  EXPECT_EQ(b[172], 1);
  EXPECT_EQ(b[173], 'r');
  EXPECT_EQ(b[274], '1');
  EXPECT_EQ(At<double>(b, 295), 1.25);
  EXPECT_EQ(At<double>(b, 335), 2999.0);
  EXPECT_EQ(At<int32_t>(b, 347), 44);
  uint64_t unset;
  std::memcpy(&unset, &kAlertUnsetPrice, 8);
  // Compared as bits, so the exact pattern is pinned: sign set, exponent 0x41e = 1054, 1054 - 1023
  // = 31 and no fraction, which is -2^31.
  EXPECT_EQ(unset, 0xc1e0000000000000ULL);
}

TEST(PriceWatchRecords, AlertEntryAndMessageShareTheirTextOffsets) {
  TAlertEntry e{};
  e.Key[0] = u'A';
  e.Text[0] = u'>';
  // The last unit of the entry's time: it is read back at 844, and 844 + 2 is the record's 846
  // bytes.
  e.Time[20] = u'x';
  auto b = BytesOf(e);
  ASSERT_EQ(b.size(), 846u);
  EXPECT_EQ(At<char16_t>(b, 0), u'A');
  EXPECT_EQ(At<char16_t>(b, 402), u'>');
  EXPECT_EQ(At<char16_t>(b, 844), u'x');
  // The client's message is the entry followed by 360 zero bytes.
  b.resize(sizeof(TAlertMessage), 0);
  TAlertMessage m;
  std::memcpy(&m, b.data(), sizeof m);
  EXPECT_EQ(m.Key[0], u'A');
  EXPECT_EQ(m.Text[0], u'>');
  EXPECT_EQ(m.Time[20], u'x');
  // Index 21 lies just past the entry's text, in the zero bytes, so the client finds the time
  // terminated even when all 21 units are used.
  EXPECT_EQ(m.Time[21], 0);
}

TEST(PriceWatchRecords, RadarRecordsSitAtTheirPipeOffsets) {
  TRadarCodeBatch batch{};
  std::strcpy(batch.User, "u");
  std::strcpy(batch.Codes[49], "Z");
  auto b = BytesOf(batch);
  ASSERT_EQ(b.size(), 5092u);
  EXPECT_EQ(b[0], 'u');
  // Codes are 101 bytes apart after the first 42 bytes. Index 49 starts at 4991 and ends at 5092,
  // the record's size, so it is the last one.
  EXPECT_EQ(b[42 + 49 * 101], 'Z');

  TRadarCondition c{};
  c.bMultipleTimes = 1;
  c.bBreakLimitDown = 1;
  c.RiseRate = 3;
  c.TurnoverRate = 10;
  b = BytesOf(c);
  ASSERT_EQ(b.size(), 195u);
  EXPECT_EQ(b[42], 1);
  EXPECT_EQ(b[51], 1);
  EXPECT_EQ(At<int32_t>(b, 52), 3);
  EXPECT_EQ(At<int32_t>(b, 68), 10);

  TRadarState s{};
  s.State = -1;
  std::strcpy(s.Text, "t");
  b = BytesOf(s);
  ASSERT_EQ(b.size(), 226u);
  EXPECT_EQ(At<int32_t>(b, 21), -1);
  EXPECT_EQ(b[25], 't');

  TRadarResult r{};
  std::strcpy(r.Code, "C");
  r.Time = 93005;
  std::strcpy(r.Text, "h");
  r.Direction = 'B';
  b = BytesOf(r);
  ASSERT_EQ(b.size(), 353u);
  EXPECT_EQ(b[42], 'C');
  // The fields follow one another without padding: the code's 101 bytes from 42 end at 143, and
  // the 8-byte time ends at 151, where the text begins.
  EXPECT_EQ(At<int64_t>(b, 143), 93005);
  EXPECT_EQ(b[151], 'h');
  EXPECT_EQ(b[352], 'B');

  EXPECT_EQ(sizeof(TRadarStop), 42u);
  TReferencePrice p{};
  p.Price = 2950.5;
  b = BytesOf(p);
  ASSERT_EQ(b.size(), 109u);
  EXPECT_EQ(At<double>(b, 101), 2950.5);
}

}  // namespace
