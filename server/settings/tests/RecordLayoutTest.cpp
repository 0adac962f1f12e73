// The records that cross the plug-in boundary and the pipe keep their layout:
// a few fields of each written through the struct land on the given bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/QuotePipeRecords.h>
#include <korvane/SettingsStoreApi.h>

namespace {

using namespace korvane;

// Copies the record's object representation, padding included, so an index into the result is a
// byte offset in the struct.
template <class T>
std::vector<std::uint8_t> BytesOf(const T& r) {
  std::vector<std::uint8_t> b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}

// Copies the value out instead of casting the pointer, because packed offsets such as 157 for a
// double are not aligned. The caller must keep offset plus the size of V within the buffer.
template <class V>
V At(const std::vector<std::uint8_t>& b, std::size_t offset) {
  V v;
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

TEST(RecordLayout, BlocksPutTheirFieldsAtTheProtocolOffsets) {
  TBaseQuoteCfg quote{};
  quote.cQuoteReferType = 3;
  quote.nBandRangeRatio = 15;
  quote.nAverageCycle = 20;
  quote.cPanelStyle = -2;
  auto q = BytesOf(quote);
  EXPECT_EQ(q[48], 3);
  EXPECT_EQ(At<std::int32_t>(q, 20), 15);
  EXPECT_EQ(At<std::int32_t>(q, 56), 20);
  // -2 in one signed byte is 256 - 2 = 254, or 0xFE.
  EXPECT_EQ(q[78], 0xFE);

  TBaseTradeCfg trade{};
  trade.uiCffexMinMatchNum = 1;
  trade.bRecordTradeLog = 1;
  trade.uiQueryFrequency = 2;
  trade.uiCoverCancelWaitTime = 100;
  trade.bIgnoreTriggingOrder = 1;
  auto t = BytesOf(trade);
  EXPECT_EQ(At<std::uint32_t>(t, 0), 1u);
  EXPECT_EQ(t[45], 1);
  // This field takes bytes 51 to 54 and the next starts at 55: four-byte fields sit at odd offsets
  // with no padding between them.
  EXPECT_EQ(At<std::uint32_t>(t, 51), 2u);
  EXPECT_EQ(At<std::uint32_t>(t, 55), 100u);
  EXPECT_EQ(t[60], 1);

  TRiskControlCfg risk{};
  risk.dBaseValue = 12.5;
  risk.uiGfexBigCancelNum = 7;
  auto r = BytesOf(risk);
  EXPECT_EQ(At<double>(r, 157), 12.5);
  // Bytes 196 to 199 are the last of the 200-byte record, so this also pins its end.
  EXPECT_EQ(At<std::uint32_t>(r, 196), 7u);

  TAdvancedCfg advanced{};
  advanced.iOverPriceBaseType = -1;
  advanced.iCancelCountLimit = 9;
  auto a = BytesOf(advanced);
  EXPECT_EQ(a[86], 0xFF);
  // Follows directly on the single byte at 86 and ends at 91, the size of the record.
  EXPECT_EQ(At<std::int32_t>(a, 87), 9);

  TFastKeyCfg fast{};
  fast.iOverPoint05 = 5;
  fast.bClearRatioQty = 1;
  auto f = BytesOf(fast);
  EXPECT_EQ(At<std::int32_t>(f, 82), 5);
  EXPECT_EQ(f[88], 1);

  EXPECT_EQ(sizeof(TMessageTipCfg), 11u);
  // The sizes are listed by block type, 0 to 5; inserting or reordering an entry would shift the
  // types after it.
  EXPECT_EQ((std::vector<std::size_t>(std::begin(kConfigBlockSize), std::end(kConfigBlockSize))),
            (std::vector<std::size_t>{61, 89, 200, 11, 91, 82}));
  EXPECT_EQ((std::vector<std::size_t>(std::begin(kConfigRowSize), std::end(kConfigRowSize))),
            (std::vector<std::size_t>{22, 113, 109, 113, 121, 759, 113}));
}

TEST(RecordLayout, RowsAndSpreadPutTheirFieldsAtTheProtocolOffsets) {
  TBatchGroupRow group{};
  group.MemberCount = 3;
  // The last of ten members is set, so a wrong member size shows up multiplied by nine.
  group.Members[9].IntValue = 42;
  auto g = BytesOf(group);
  EXPECT_EQ(At<std::int32_t>(g, 85), 3);
  // Members start at 89, after the count at 85, and take 67 bytes each, with the integer in the
  // last four: 89 + 603 + 63 = 755. It ends at 759, the row size of list type 5.
  EXPECT_EQ(At<std::int32_t>(g, 89 + 67 * 9 + 63), 42);

  TStopLossRow stop{};
  stop.Value5 = -4;
  EXPECT_EQ(At<std::int32_t>(BytesOf(stop), 117), -4);

  TSpreadConfig s{};
  std::strcpy(s.SpreadKey, "K");
  std::strcpy(s.SpreadName, "N");
  s.LegDirection[1] = 'S';
  std::strcpy(s.LegContract[3], "L3");
  // Larger than 32 bits can hold, so a field narrowed to four bytes would fail the check.
  s.LegValue[2] = 3000000000LL;
  s.LegCount = 4;
  s.ShortValue = 0x1234;
  std::strcpy(s.Formula, "A-B");
  s.ByteValue = 2;
  auto b = BytesOf(s);
  EXPECT_EQ(b[0], 'K');
  EXPECT_EQ(b[101], 'N');
  EXPECT_EQ(b[153], 'S');
  // The leg names start at 156 and take 101 bytes each, so the fourth is at 156 + 3 * 101 = 459.
  EXPECT_EQ(b[459], 'L');
  // The values start at 600 and take eight bytes each: 600 + 2 * 8 = 616.
  EXPECT_EQ(At<std::int64_t>(b, 616), 3000000000LL);
  EXPECT_EQ(At<std::int64_t>(b, 636), 4);
  EXPECT_EQ(At<std::uint16_t>(b, 644), 0x1234);
  EXPECT_EQ(b[647], 'A');
  // The formula takes 101 bytes from 647, which puts the next field at 748.
  EXPECT_EQ(b[748], 2);
  // ServiceHost reads the same fields by these offsets.
  EXPECT_EQ(kSpreadParamOffset, 152u);
  EXPECT_EQ(kSpreadNameOffset, 156u);
  EXPECT_EQ(kSpreadValuesOffset, 600u);
  EXPECT_EQ(kSpreadTextOffset, 647u);
}

}  // namespace
