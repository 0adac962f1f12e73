/*
 * Pins the byte layout of the quote records, the kind given to each field id, and the calendar
 * arithmetic on stamps and trade dates. The layout tests fill a record by member name, copy out
 * its raw bytes and compare them with literal offsets, so a member that moves or changes size
 * fails here. The field and date tests call plain functions with tables of inputs and expected
 * results. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "HisBars.h"
#include "korvane/VornApi.h"

using namespace korvane;
using namespace marketfeed;

namespace {

// T must be trivially copyable, since its object bytes are taken with memcpy, any padding
// included.
template <typename T>
std::vector<std::uint8_t> BytesOf(const T& v) {
  std::vector<std::uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

// The type of v decides how many bytes are written, which is why callers spell out
// std::uint32_t{7} or pass a double literal. The range from at to at + sizeof v must lie inside
// the buffer.
template <typename V>
void Put(std::vector<std::uint8_t>* b, std::size_t at, V v) {
  std::memcpy(b->data() + at, &v, sizeof v);
}

}  // namespace

TEST(QuoteRecords, HistoryBarGoldenBytes) {
  CltHisQuoteData bar{};
  bar.Index = 7;
  bar.TradeDate = 20260105;
  bar.DateTimeStamp = 20260105093100000ULL;
  bar.TotalQty = 1000;
  bar.PositionQty = 2000;
  bar.Close = 1.5;
  bar.Qty = 30;
  bar.Open = 1.25;
  bar.High = 2.0;
  bar.Low = 1.0;
  bar.Average = 1.75;
  // Marks the record's very last byte: element 15 of the reserved tail must land at 95 of 96.
  bar.Reserved80[15] = 0xEE;
  // Bytes that no Put touches must be zero in the record too, and comparing vectors also checks
  // that the record is exactly 96 bytes long.
  std::vector<std::uint8_t> want(96, 0);
  Put(&want, 0, std::uint32_t{7});
  Put(&want, 4, std::uint32_t{20260105});
  Put(&want, 8, std::uint64_t{20260105093100000ULL});
  Put(&want, 16, std::uint64_t{1000});
  Put(&want, 24, std::uint64_t{2000});
  Put(&want, 32, 1.5);
  Put(&want, 40, std::uint64_t{30});
  Put(&want, 48, 1.25);
  Put(&want, 56, 2.0);
  Put(&want, 64, 1.0);
  Put(&want, 72, 1.75);
  want[95] = 0xEE;
  EXPECT_EQ(BytesOf(bar), want);
}

TEST(QuoteRecords, SnapshotTimeLineSortAndChangeGoldenBytes) {
  TQuoteSnapshot snap{};
  snap.Fields[kFieldUpdateTime].Set = 1;
  const std::uint64_t stamp = 20260105211500250ULL;
  std::memcpy(snap.Fields[kFieldUpdateTime].Value, &stamp, 8);
  const auto s = BytesOf(snap);
  // 1125 is 125 * 9, which fits fields of one flag byte and eight value bytes lying back to back.
  // The value then starts at 1126, an unaligned address, so it is read with memcpy and not through
  // a pointer.
  EXPECT_EQ(s[1125], 1);
  std::uint64_t read = 0;
  std::memcpy(&read, s.data() + 1126, 8);
  EXPECT_EQ(read, stamp);

  TTimeLinePoint p{};
  p.Index = 3;
  p.OptionValue = 9.5;
  p.Sensitivities[3] = -1.0;
  std::vector<std::uint8_t> want(72, 0);
  Put(&want, 0, std::uint32_t{3});
  Put(&want, 16, 9.5);
  // Element 3 at byte 64 puts the start of the eight-byte values at 40 and their end at 72, the
  // record's size.
  Put(&want, 64, -1.0);
  EXPECT_EQ(BytesOf(p), want);

  TSortRow row{};
  std::strcpy(row.ContractNo, "ZCE|F|AP|605");
  const double v = 12.5;
  std::memcpy(row.Value, &v, 8);
  const auto r = BytesOf(row);
  // 101 bytes of contract code and 8 of value. This is an ASSERT because the comparisons below
  // read up to byte 109.
  ASSERT_EQ(r.size(), 109u);
  // 13 bytes are the 12 characters and their terminating zero.
  EXPECT_EQ(std::memcmp(r.data(), "ZCE|F|AP|605", 13), 0);
  EXPECT_EQ(std::memcmp(r.data() + 101, &v, 8), 0);

  // Change list head: stamp, count, then 9-byte entries.
  EXPECT_EQ(offsetof(TQuoteChange, Count), 8u);
  EXPECT_EQ(offsetof(TQuoteChange, Items), 9u);
  EXPECT_EQ(sizeof(TQuoteChangeItem), 9u);

  TSelfSpread spread{};
  // Neighbouring offsets bound the sizes as well: 487 - 455 leaves 32 bytes from LegRatio to
  // LegDirect, and 491 - 487 leaves 4 from there to LegCount.
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(&spread.LegRatio) - reinterpret_cast<std::uint8_t*>(&spread), 455);
  EXPECT_EQ(offsetof(TSelfSpread, LegDirect), 487u);
  EXPECT_EQ(offsetof(TSelfSpread, LegCount), 491u);
  EXPECT_EQ(offsetof(TSelfSpread, Precision), 499u);
  EXPECT_EQ(offsetof(TCurrency, InterestRate), 19u);
  EXPECT_EQ(offsetof(TTimeSlot, Kind), 10u);
  EXPECT_EQ(offsetof(TTimeSlot, Link), 12u);
}

TEST(QuoteRecords, FieldKindsFollowTheTable) {
  const std::vector<int> price = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 17, 19, 21, 23, 27, 28, 29, 30,
                                  37, 39, 45, 50, 106, 108, 110, 111, 112, 113, 115};
  const std::vector<int> qty = {2, 11, 12, 16, 18, 20, 22, 24, 25, 26, 107, 109, 114};

  for (int id : price) EXPECT_EQ(QuoteFieldKind(id), kKindPrice) << id;
  for (int id : qty) EXPECT_EQ(QuoteFieldKind(id), kKindQuantity) << id;
  for (int id = 31; id <= 36; ++id) EXPECT_EQ(QuoteFieldKind(id), kKindRatio) << id;
  EXPECT_EQ(QuoteFieldKind(125), kKindStamp);
  for (int id : {38, 122, 123, 124, 126}) EXPECT_EQ(QuoteFieldKind(id), kKindOther) << id;
  for (int id : {51, 80, 105, 116, 121, 127, 128, 200, -1}) EXPECT_EQ(QuoteFieldKind(id), kKindNone) << id;
  // The count covers ids that no list above names. The price list holds 25 ids up to 50 and 7
  // above 105, so a total of 41 needs nine more, as many as 40-44 and 46-49.
  int prices = 0;
  for (int id = 0; id < kQuoteFieldCount; ++id) prices += QuoteFieldKind(id) == kKindPrice;

  EXPECT_EQ(prices, 34 + 7);  // 0-50 less the 17 of other kinds, and 106, 108, 110-113, 115
}

// Flag '0' gives the next weekday after the stamp's date, '1' the date itself or the Monday after
// a weekend, '2' the weekday before. Only weekends are skipped in these cases: 1 January counts as
// a trade date.
TEST(QuoteDates, TradeDatesAcrossWeekends) {
  // 2026-01-02 is a Friday.
  struct Case {
    std::uint64_t stamp;
    char flag;
    std::uint32_t date;
  } cases[] = {
      {20260102220000000ULL, '0', 20260105},  // Friday night: Monday
      {20260103010000000ULL, '1', 20260105},  // Saturday 01:00: Monday
      {20260104120000000ULL, '1', 20260105},  // Sunday
      {20260105093000000ULL, '1', 20260105},  // Monday itself
      {20260105093000000ULL, '2', 20260102},  // Monday's previous trading day
      {20260107093000000ULL, '0', 20260108},
      {20251231220000000ULL, '0', 20260101},  // year roll
  };
  for (const Case& c : cases) EXPECT_EQ(TradeDateOf(c.stamp, c.flag), c.date) << c.stamp << " " << c.flag;
  // The last argument chooses whether weekends are skipped: one day after Friday is Monday with
  // true and Saturday with false. The time of day is kept to the millisecond.
  EXPECT_EQ(AddDays(20260102220000123ULL, 1, true), 20260105220000123ULL);
  EXPECT_EQ(AddDays(20260102220000123ULL, 1, false), 20260103220000123ULL);
}

TEST(QuoteDates, SecondsWeekdaysAndWeeks) {
  // The milliseconds are dropped, not carried: 00:00:00.500 becomes 23:59:59.000 of the day
  // before.
  EXPECT_EQ(MinusOneSecond(20260105000000500ULL), 20260104235959000ULL);
  EXPECT_EQ(MinusOneSecond(20260105093010999ULL), 20260105093009000ULL);
  // The index starts at 0 and leaves out Saturdays and Sundays, so 5 January gives 2 and not 4. A
  // date that does not exist gives -1.
  EXPECT_EQ(WeekdayIndex(20260101), 0);
  EXPECT_EQ(WeekdayIndex(20260105), 2);  // Thursday 1st and Friday 2nd before it
  EXPECT_EQ(WeekdayIndex(20261332), -1);
  // Weeks are counted from Monday 3 January 2000 and change on Mondays: Sunday the 9th is still
  // week 0, the 10th is week 1.
  EXPECT_EQ(WeekNumber(20000103), 0);
  EXPECT_EQ(WeekNumber(20000110), 1);
  EXPECT_EQ(WeekNumber(20000109), 0);
  EXPECT_EQ(WeekNumber(20230229), -1);
}
