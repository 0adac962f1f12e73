// The quote records' layouts (golden bytes of a few fields) and the quote
// password's pipe encoding.
#include <gtest/gtest.h>

#include <cstring>

#include <korvane/QuotePipeRecords.h>

namespace {

TEST(QuotePassword, EncodingRoundTripsEveryByteAndNeverMakesAZero) {
  // The loop starts at 1 because a zero is the text's terminator, not a password byte.
  for (int b = 1; b < 256; ++b) {
    char text[2] = {static_cast<char>(b), 0};
    korvane::EncodeQuotePassword(text, 2);
    EXPECT_NE(text[0], 0) << b;
    korvane::DecodeQuotePassword(text, 2);
    EXPECT_EQ(static_cast<uint8_t>(text[0]), b);
  }
  char password[21] = "pa\xC3\xA9ss";
  korvane::EncodeQuotePassword(password, sizeof(password));
  EXPECT_STRNE(password, "pa\xC3\xA9ss");
  // The text is 6 bytes, since the accented letter takes two. The length holds only if encoding
  // adds no zero and leaves the one after the text in place.
  EXPECT_EQ(std::strlen(password), 6u);
  korvane::DecodeQuotePassword(password, sizeof(password));
  EXPECT_STREQ(password, "pa\xC3\xA9ss");
}

TEST(QuoteRecords, FieldsSitAtTheirOffsets) {
  korvane::TQuoteLoginReq login{};
  login.Port = 0x1234;
  login.ConnectFlag = 9;
  const auto* l = reinterpret_cast<const uint8_t*>(&login);
  // Fields are little-endian: 0x1234 puts 0x34 at 83 and 0x12 at 84.
  EXPECT_EQ(l[83], 0x34);
  EXPECT_EQ(l[84], 0x12);
  EXPECT_EQ(l[148], 9);

  korvane::THisQuoteReq his{};
  his.KLineType = 'M';
  his.Count = 0x01020304;
  his.Keep = 1;
  his.StartHigh = -1;
  const auto* h = reinterpret_cast<const uint8_t*>(&his);
  EXPECT_EQ(h[101], 'M');
  // Count starts at 106 with its lowest byte, 0x04, and its four bytes end right before Keep at
  // 110.
  EXPECT_EQ(h[106], 0x04);
  EXPECT_EQ(h[110], 1);
  EXPECT_EQ(h[115], 0xFF);

  korvane::TQuoteSnapshotRow row{};
  row.SnapshotFlag = 'Y';
  row.AskDepth.Levels[0].Qty = 5;
  const auto* r = reinterpret_cast<const uint8_t*>(&row);
  EXPECT_EQ(r[1573], 'Y');
  EXPECT_EQ(r[1413 + 8], 5);

  korvane::TStockDetailRow detail{};
  detail.Tick = 1.0;
  detail.DetailKind = 'C';
  const auto* d = reinterpret_cast<const uint8_t*>(&detail);
  // 1.0 is the double 0x3FF0000000000000, so its top byte, 0x3F, is the last of the eight from 600
  // on.
  EXPECT_EQ(d[600 + 7], 0x3F);
  EXPECT_EQ(d[609], 'C');

  korvane::TCommodityDetail commodity{};
  std::strcpy(commodity.CommodityNo, "X");
  std::strcpy(commodity.ExchangeName, "E");
  std::strcpy(commodity.PriceText, "P");
  const auto* c = reinterpret_cast<const uint8_t*>(&commodity);
  EXPECT_EQ(c[4286], 'X');
  EXPECT_EQ(c[4235], 'E');
  EXPECT_EQ(c[203], 'P');
}

}  // namespace
