// Byte layouts of the reference-data records that cross the pipe or the
// plug-in boundary.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "korvane/ClientLinkRefData.h"

using namespace korvane;

namespace {

#define AT(type, field, offset) std::pair<std::size_t, std::size_t>(offsetof(type, field), offset)

TEST(RefRecordsTest, FieldOffsets) {
  const std::pair<std::size_t, std::size_t> cases[] = {
      AT(TExchangeInfo, ExchangeName, 11),      AT(TCodePair, Value, 101),
      AT(TStrikeTextRow, StrikeText, 101),      AT(TCommodityMapPair, MappedNo, 21),
      AT(TConfigSwitch, Value, 48),             AT(TConfigSwitch, Flag, 52),
      AT(TCommodityF10, CommodityKey, 4286),    AT(TTimeTemplateRecord, Time, 11),
      AT(TTimeTemplateRecord, Kind, 15),        AT(TTimeTemplateRecord, Day, 16),
      AT(TCommodityTimeRecord, TemplateNo, 21), AT(TCommodityTempTimeRecord, FirstDate, 32),
      AT(TCommodityTempTimeRecord, LastDate, 36), AT(TTimeSegment, Start, 2),
      AT(TTimeSegment, End, 6),                 AT(TTimeSegment, Kind, 10),
      AT(TTimeSegment, Day, 11),                AT(TTimeSegment, Mark, 12),
      AT(TSpreadDefEntry, Code, 51),            AT(TSpreadDefEntry, Legs, 152),
      AT(TSpreadDefEntry, LegQty, 184),         AT(TSpreadDefEntry, LegDirect, 216),
      AT(TSpreadDefEntry, LegCount, 220),       AT(TSpreadDefEntry, PriceTick, 228),
      AT(TSpreadDefEntry, Precision, 236),      AT(TSpreadDefEntry, TradeMode, 237),
      AT(TSpreadDefEntry, Formula, 238),        AT(TSpreadDefEntry, PriceNumerator, 339),
      AT(TSpreadDefEntry, PriceDenominator, 347), AT(TCommonNotice, Time, 4),
      AT(TCommonNotice, Value, 25),             AT(TCommonNotice, TextLength, 29),
      AT(TCommonNotice, Text, 33),
  };
  for (auto [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(RefRecordsTest, TimeSegmentGoldenBytes) {
  TTimeSegment s{};
  s.Position = 0x0102;
  s.Start = 90000000;  // 0x055D4A80
  s.End = 210000000;   // 0x0C845880
  s.Kind = '3';
  s.Day = '1';
  s.Mark = -2;
  std::uint8_t bytes[sizeof s];
  std::memcpy(bytes, &s, sizeof s);
  const std::vector<std::uint8_t> expected = {0x02, 0x01, 0x80, 0x4A, 0x5D, 0x05, 0x80, 0x58,
                                              0x84, 0x0C, '3',  '1',  0xFE, 0xFF};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + sizeof bytes), expected);
}

TEST(RefRecordsTest, CommodityCoreFieldsReadByOffset) {
  TCommodityCore core{};
  auto* raw = reinterpret_cast<std::uint8_t*>(&core);
  raw[115] = 'I';
  raw[246] = '/';
  const double ratio = 2.5;
  std::memcpy(raw + 248 + 8 * 3, &ratio, 8);
  const std::uint64_t qty = 7;
  std::memcpy(raw + 280 + 8, &qty, 8);
  EXPECT_EQ(CoreUnderlyingKind(core), 'I');
  EXPECT_EQ(CoreLegOperator(core, 2), '/');
  EXPECT_EQ(CoreLegRatio(core, 3), 2.5);
  EXPECT_EQ(CoreLegQuantity(core, 1), 7u);
}

}  // namespace
