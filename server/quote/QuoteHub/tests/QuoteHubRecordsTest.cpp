// Byte layouts of the records QuoteHub and ReplayFeed hand across the plug-in
// boundary and ServiceHost frames onto the pipe: each record is filled
// through its fields and compared with bytes placed at the offsets the
// client reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <korvane/QuoteHubApi.h>
#include <korvane/SharedServicesApi.h>

namespace korvane {
namespace {

// Builds the expected bytes of a record by hand and compares them with the record's own memory. A
// test fills a record through its fields, chains At, Text and Text16 on a Golden of the exact size
// to place the same values at fixed offsets, and ends the chain with Expect. A moved field, a
// changed width or inserted padding then shows up as a different size or byte.
class Golden {
 public:
  // Starts from zeros, so a byte that no call places must be zero in the record too; the tests
  // therefore value-initialize the records they fill field by field.
  explicit Golden(size_t size) : bytes_(size, 0) {}
  // T sets how many bytes are written, so callers name it where a literal's own type could differ:
  // At<std::uint8_t>(0, 1) writes one byte, while a deduced int would write four. The value is
  // copied in the host's byte order, and offsets need no alignment.
  template <class T>
  Golden& At(size_t offset, T value) {
    EXPECT_LE(offset + sizeof(T), bytes_.size());
    std::memcpy(bytes_.data() + offset, &value, sizeof(T));
    return *this;
  }
  // Copies the characters without a terminator; the zero after them comes from the initial fill.
  // Neighbouring one-byte fields can also be placed as one text.
  Golden& Text(size_t offset, const std::string& text) {
    std::memcpy(bytes_.data() + offset, text.data(), text.size());
    return *this;
  }
  // The offset counts bytes, while the text's size counts two-byte units, hence the doubling.
  Golden& Text16(size_t offset, const std::u16string& text) {
    std::memcpy(bytes_.data() + offset, text.data(), text.size() * 2);
    return *this;
  }
  template <class R>
  void Expect(const R& record) const {
    // A fatal check, because the loop below indexes the record by the expected size and would read
    // past a shorter one.
    ASSERT_EQ(sizeof(R), bytes_.size());
    const auto* got = reinterpret_cast<const std::uint8_t*>(&record);
    for (size_t i = 0; i < bytes_.size(); ++i) EXPECT_EQ(got[i], bytes_[i]) << "byte " << i;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A set field takes nine bytes, the flag and then the raw double, so a value lies one byte after
// its field's offset.
TQuoteField Field(double value) {
  TQuoteField f{};
  f.Set = 1;
  std::memcpy(f.Value, &value, 8);
  return f;
}

TEST(QuoteHubRecords, OptionPageRowsAndInfo) {
  TOptionPageRow row{};
  std::strcpy(row.StrikeText, "3500");
  row.ClientBytes[7] = 0xEE;
  std::strcpy(row.CallContract, "CALL");
  std::strcpy(row.PutContract, "PUT");
  row.RowTag = -7;
  // ClientBytes[7] at 18 puts that array's start at 11. The contract texts are 101 bytes apart
  // (19, 120, 221), which leaves RowTag unaligned at 221.
  Golden(225).Text(0, "3500").At<std::uint8_t>(18, 0xEE).Text(19, "CALL").Text(120, "PUT").At<std::int32_t>(221, -7).Expect(row);

  TOptionPageInfo info{};
  info.Fields[12] = Field(1.5);
  info.Figures[1] = 0.2;
  // Fields[12] starts at 12 * 9 = 108, with its value at 109. Figures[1] at 125 puts Figures[0] at
  // 117, directly after that field.
  Golden(133).At<std::uint8_t>(108, 1).At<double>(109, 1.5).At<double>(125, 0.2).Expect(info);
}

TEST(QuoteHubRecords, ChartSnapshotAndMarks) {
  TChartSnapshot s{};
  s.Last = Field(1.0);
  s.LimitDown = Field(2.0);
  s.TradingDays[0] = 20240301;
  s.TradingDays[4] = 20240225;
  s.Current = 42;
  s.NewestBar.Index = 9;
  s.NewestBar.Close = 3.5;
  s.Open = Field(4.0);
  s.ChangeRate = Field(5.0);
  // LimitDown at 45 is the sixth nine-byte field. NewestBar spans 96 bytes from 82, so Open
  // follows at 178, and ChangeRate at 214 ends the record at 223.
  Golden(223)
      .At<std::uint8_t>(0, 1).At<double>(1, 1.0)
      .At<std::uint8_t>(45, 1).At<double>(46, 2.0)
      .At<std::int32_t>(54, 20240301).At<std::int32_t>(70, 20240225)
      .At<std::int32_t>(78, 42)
      .At<std::uint32_t>(82, 9).At<double>(82 + 32, 3.5)
      .At<std::uint8_t>(178, 1).At<double>(179, 4.0)
      .At<std::uint8_t>(214, 1).At<double>(215, 5.0)
      .Expect(s);

  TChartMark m{};
  m.Time = 93000;
  m.Price = 2.5;
  m.Quantity = 3;
  m.Direction = 'B';
  m.Kind = 'O';
  m.SecondList = 1;
  m.Done = 1;
  m.KindJ = 1;
  Golden(21).At<std::int32_t>(0, 93000).At<double>(4, 2.5).At<std::int32_t>(12, 3).Text(16, "BO")
      .At<std::uint8_t>(18, 1).At<std::uint8_t>(19, 1).At<std::uint8_t>(20, 1).Expect(m);
}

TEST(QuoteHubRecords, PanelTicksLadderAndSummary) {
  TDealTick t{};
  t.DateTimeStamp = 20240301093000500ull;
  t.Price = 12.5;
  t.Volume = 50;
  t.InterestChange = -4;
  t.Class = kTickBidOffset;
  t.PriceMark = '2';
  t.Side = kSideAsk;
  t.BigOrder = 1;
  // The text "721" checks the character values of kTickBidOffset and kSideAsk as well as where the
  // three marks lie.
  Golden(28).At<std::uint64_t>(0, 20240301093000500ull).At<double>(8, 12.5).At<std::int32_t>(16, 50)
      .At<std::int32_t>(20, -4).Text(24, "721").At<std::uint8_t>(27, 1).Expect(t);

  // Filled by position, so the declaration order of the members is checked along with their
  // offsets.
  TPriceLevel l{1.25, 10, 6, 3, 2};
  Golden(40).At<double>(0, 1.25).At<std::uint64_t>(8, 10).At<std::uint64_t>(16, 6).At<std::uint64_t>(24, 3)
      .At<std::uint64_t>(32, 2).Expect(l);

  TDealSummary s{};
  s.BigBidRatio = 0.1;
  s.AverageAskPrice = 7.0;
  s.ClassRatios[3] = 0.6;
  s.BidOpenRatio = 0.4;
  s.BidOffsetRatio = 0.7;
  s.Unabsorbed[0] = 0.25;
  s.Unabsorbed[3] = 0.75;
  // Byte 112 is not placed and must be zero; it pushes Unabsorbed to the odd offset 113, and its
  // fourth entry ends the record at 145.
  Golden(145).At<double>(0, 0.1).At<double>(40, 7.0).At<double>(72, 0.6).At<double>(80, 0.4).At<double>(104, 0.7)
      .At<double>(113, 0.25).At<double>(137, 0.75).Expect(s);
}

TEST(QuoteHubRecords, DealStatTextsAreUtf16) {
  TDealStat s{};
  // The byte counts cover the characters alone, 8 for four UTF-16 units; the zeros after them come
  // from the value-initialization.
  std::memcpy(s.Rows[0].Price, u"3501", 8);
  std::memcpy(s.Rows[19].Cumulative, u"*12", 6);
  s.Rows[19].Share = 0.5f;
  s.BidTotal = 11;
  s.AskTotal = 12;
  std::memcpy(s.Texts[kStatLast], u"3500", 8);
  std::memcpy(s.Texts[kStatChangeRate], u"1.25%", 10);
  std::memcpy(s.Texts[kStatBidCounter], u"3/60%", 10);
  std::memcpy(s.PreClose, u"0", 2);
  s.NetChangeSign = '1';
  s.AskMark = '0';
  s.BidMark = '2';
  s.TradingDay = 20240301;
  // A row takes 130 bytes, so row 19 starts at 2470 and the totals follow twenty rows at 2600.
  // Texts begin at 2616 in steps of 42 bytes: 2784 is entry 4 and 3330 is entry 17, which ties the
  // kStat constants to their places. The three marks at 3414 leave TradingDay at the odd offset
  // 3417.
  Golden(3421)
      .Text16(0, u"3501").Text16(19 * 130 + 84, u"*12").At<float>(19 * 130 + 126, 0.5f)
      .At<std::uint64_t>(2600, 11).At<std::uint64_t>(2608, 12)
      .Text16(2616, u"3500").Text16(2784, u"1.25%").Text16(3330, u"3/60%").Text16(3372, u"0")
      .Text(3414, "102").At<std::int32_t>(3417, 20240301)
      .Expect(s);
}

TEST(QuoteHubRecords, ReviewRecords) {
  TReviewTrade t{7, -1, 'B', 'O', 3.5, 2};
  Golden(26).At<std::int32_t>(0, 7).At<std::int32_t>(4, -1).Text(8, "BO").At<double>(10, 3.5)
      .At<std::uint64_t>(18, 2).Expect(t);

  TReviewOrder o{1, 'S', 'C', 4.5, 20240301093000000ull, 77, 12, -30.0, 0, 5};
  Golden(54).At<std::int32_t>(0, 1).Text(4, "SC").At<double>(6, 4.5).At<std::uint64_t>(14, 20240301093000000ull)
      .At<std::int32_t>(22, 77).At<std::int32_t>(26, 12).At<double>(30, -30.0).At<std::uint64_t>(38, 0)
      .At<std::uint64_t>(46, 5).Expect(o);

  // Nearly all values differ from one another, so two swapped fields of the same type would show
  // up as wrong bytes.
  TReviewStat s{};
  s.Fills = 4;
  s.NetProfit = 99.5;
  s.NotLossShare = 0.5f;
  s.Turnover = 1000.0;
  s.WinLossRatio = 2.0f;
  s.Commission = 2.5;
  s.ClosedTrades = 1;
  s.WinShare = 0.25f;
  s.LossShare = 0.75f;
  s.MeanResult = -3.0;
  s.DeviationRatio = 1.5f;
  s.Deviation = 4.5f;
  s.ClosedBySell = 5;
  s.ClosedByBuy = 6;
  s.ClosedBySellUp = 7;
  s.ClosedByBuyUp = 8;
  s.Wins = 9;
  s.Losses = 10;
  s.GrossWin = 11.0;
  s.GrossLoss = 12.0;
  s.AverageWin = 13.0;
  s.AverageLoss = 14.0;
  s.LargestWin = 15.0;
  s.LargestLoss = 16.0;
  s.LongestWinRun = 17;
  s.LongestLossRun = 18;
  // Floats and doubles are mixed without padding: the float at 24 ends at 28, where the double
  // Commission starts although 28 is not a multiple of eight.
  Golden(144).At<std::int32_t>(0, 4).At<double>(4, 99.5).At<float>(12, 0.5f).At<double>(16, 1000.0)
      .At<float>(24, 2.0f).At<double>(28, 2.5).At<std::int32_t>(36, 1).At<float>(40, 0.25f).At<float>(44, 0.75f)
      .At<double>(48, -3.0).At<float>(56, 1.5f).At<float>(60, 4.5f).At<std::int32_t>(64, 5).At<std::int32_t>(68, 6)
      .At<std::int32_t>(72, 7).At<std::int32_t>(76, 8).At<std::int32_t>(80, 9).At<std::int32_t>(84, 10)
      .At<double>(88, 11.0).At<double>(96, 12.0).At<double>(104, 13.0).At<double>(112, 14.0).At<double>(120, 15.0)
      .At<double>(128, 16.0).At<std::int32_t>(136, 17).At<std::int32_t>(140, 18).Expect(s);

  TReviewParams p{2, 0.0001, 10.0, 250};
  // The one-byte commission type comes first, which shifts the rate to 1, the multiplier to 9 and
  // the step to 17.
  Golden(21).At<std::uint8_t>(0, 2).At<double>(1, 0.0001).At<double>(9, 10.0).At<std::int32_t>(17, 250).Expect(p);

  TReviewRequest r{};
  std::strcpy(r.Contract, "SHFE|F|CU|2405");
  r.Kind = 'M';
  r.Slice = 1;
  r.Start = 20240301090000000ull;
  // Slice ends at 106 and Start begins at 110; the four bytes between are left unset here and must
  // be zero.
  Golden(118).Text(0, "SHFE|F|CU|2405").Text(101, "M").At<std::int32_t>(102, 1)
      .At<std::uint64_t>(110, 20240301090000000ull).Expect(r);
}

// The SharedServices records QuoteHub reads for its charts' marks and
// position lines; a position's first 145 bytes become the line's head.
TEST(QuoteHubRecords, ChartTradeAndPositionRecordsOfSharedServices) {
  TChartTradeRecord t{93000, 101.5, 2, 'B', 'O', 'J', 'D'};
  Golden(20).At<std::int32_t>(0, 93000).At<double>(4, 101.5).At<std::int32_t>(12, 2).Text(16, "BOJD").Expect(t);

  TChartPositionRecord p{};
  std::strcpy(p.Owner[0], "u1");
  std::strcpy(p.Owner[1], "sign");
  std::strcpy(p.ContractNo, "SHFE|F|CU|2405");
  p.Direct = 'S';
  p.Kind = 'T';
  p.OpenPrice = 95.5;
  p.Quantity = 3;
  p.Profit = -7.0;
  // Two owner texts of 21 bytes, the contract's 101 and the two character fields add up to 145,
  // exactly where OpenPrice starts. A change to any of these lengths would move the end of the
  // head.
  Golden(165).Text(0, "u1").Text(21, "sign").Text(42, "SHFE|F|CU|2405").Text(143, "ST").At<double>(145, 95.5)
      .At<std::uint32_t>(153, 3).At<double>(157, -7.0).Expect(p);
  EXPECT_EQ(kPositionDetailBlock, 3712u);
  // Two separately named sizes of a position item have to agree.
  EXPECT_EQ(kPositionDetailSize, kChartPositionItemSize);
}

}  // namespace
}  // namespace korvane
