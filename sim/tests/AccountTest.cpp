// Position bookkeeping of simfront's accounts: which offsets close which
// days' positions, first in first out, the close profit against the
// settlement price or the open price, and the position totals by date.
#include <gtest/gtest.h>

#include "Account.h"
#include "Wire.h"

namespace simfront {
namespace {

// Sets up small accounts by hand, puts closing trades through them and compares the results with
// figures worked out from the inputs. The tests share one starting point: five long lots, two
// opened on an earlier day and three on this date. The date goes into each call that has to tell
// the two groups apart.
constexpr const char* kToday = "20230601";

// These figures carry into the expected results: profit is the price difference times 10 per lot,
// margin a tenth of the value, the fee 2 a lot.
InstrumentSpec Spec(const char* exchange, const char* id, double base) {
  InstrumentSpec s;
  sim::CopyText(s.record.ExchangeID, exchange);
  sim::CopyText(s.record.InstrumentID, id);
  s.record.VolumeMultiple = 10;
  s.record.PriceTick = 1;
  s.basePrice = base;
  s.marginRatio = 0.1;
  s.feePerLot = 2;
  return s;
}

// Oldest lots first. The 90 differs from the settlement price of 100, so a close profit taken from
// the wrong one of the two would show.
Account WithLongs(const char* exchange, const char* id) {
  Account a;
  a.settings.userId = "u";
  PositionDetail yd{id, exchange, '0', '1', "20230530", "H1", 2, 90};
  PositionDetail today{id, exchange, '0', '1', kToday, "T1", 3, 105};
  a.details = {yd, today};
  return a;
}

CThostFtdcTradeField Sell(const char* exchange, const char* id, char offset, int volume, double price) {
  CThostFtdcTradeField t{};
  sim::CopyText(t.ExchangeID, exchange);
  sim::CopyText(t.InstrumentID, id);
  sim::CopyText(t.TradingDay, kToday);
  sim::CopyText(t.TradeID, "9");
  t.Direction = '1';
  t.OffsetFlag = offset;
  t.HedgeFlag = '1';
  t.Volume = volume;
  t.Price = price;
  return t;
}

struct CloseCase {
  const char* exchange;
  char offset;
  int closable;
};

class Closable : public ::testing::TestWithParam<CloseCase> {};

TEST_P(Closable, ByExchangeAndOffset) {
  const CloseCase& k = GetParam();
  Account a = WithLongs(k.exchange, "x2309");
  EXPECT_EQ(ClosableVolume(a, "x2309", k.exchange, '0', k.offset, kToday), k.closable);
  EXPECT_EQ(ClosableVolume(a, "x2309", k.exchange, '1', k.offset, kToday), 0);  // no shorts
}

// On SHFE and INE a plain close '1' reaches just the 2 earlier lots, and today's 3 need '3'. On
// DCE and CFFEX '1' reaches all 5, as '2' does on CZCE.
INSTANTIATE_TEST_SUITE_P(Table, Closable,
                         ::testing::Values(CloseCase{"SHFE", '1', 2}, CloseCase{"SHFE", '4', 2}, CloseCase{"SHFE", '3', 3},
                                           CloseCase{"INE", '1', 2}, CloseCase{"INE", '3', 3}, CloseCase{"DCE", '1', 5}, CloseCase{"DCE", '3', 3},
                                           CloseCase{"CZCE", '2', 5}, CloseCase{"CFFEX", '1', 5}));

TEST(Account, CloseEarlierDaysFirstWithProfitByDate) {
  InstrumentSpec s = Spec("DCE", "x2309", 100);  // settlement price of the day before: 100
  Account a = WithLongs("DCE", "x2309");
  ApplyFill(a, s, Sell("DCE", "x2309", '1', 4, 110), {110, 100}, kToday);
  // 2 of the day before at 110-100, then 2 of today's at 110-105.
  EXPECT_DOUBLE_EQ(a.closeProfit, (2 * 10 + 2 * 5) * 10.0);
  EXPECT_DOUBLE_EQ(a.commission, 8);
  // The earlier entry is used up and removed, not kept at volume 0; today's keeps 3 - 2 = 1.
  ASSERT_EQ(a.details.size(), 1u);
  EXPECT_STREQ(a.details[0].tradeId.c_str(), "T1");
  EXPECT_EQ(a.details[0].volume, 1);
}

TEST(Account, TotalsKeepTodayAndEarlierApartOnShfe) {
  InstrumentCatalog c;
  c.instruments.push_back(Spec("SHFE", "cu2309", 100));
  // The value is an index into instruments, so it must match the push_back above.
  c.byId["cu2309"] = 0;
  Account a = WithLongs("SHFE", "cu2309");
  // Offset '3' takes 1 of today's 3 lots and leaves the 2 earlier ones whole.
  ApplyFill(a, c.instruments[0], Sell("SHFE", "cu2309", '3', 1, 107), {107, 100}, kToday);
  auto totals = PositionTotals(a, c, {{"cu2309", {107, 100}}}, kToday);
  ASSERT_EQ(totals.size(), 2u);
  // Rows may come in either order, so each is told by its date: '1' today, '2' earlier.
  for (const auto& t : totals) {
    EXPECT_EQ(t.PosiDirection, '2');
    if (t.PositionDate == '1') {
      EXPECT_EQ(t.TodayPosition, 2);
      EXPECT_EQ(t.CloseVolume, 1);
      // One lot against its open price: (107 - 105) * 10.
      EXPECT_DOUBLE_EQ(t.CloseProfit, 20);
    } else {
      EXPECT_EQ(t.PositionDate, '2');
      EXPECT_EQ(t.YdPosition, 2);
      EXPECT_EQ(t.Position, 2);
    }
  }
  // Margin: earlier days at the settlement price, today's at the open price.
  EXPECT_DOUBLE_EQ(CurrentMargin(a, c, {{"cu2309", {107, 100}}}, kToday), (2 * 100 + 2 * 105) * 10 * 0.1);
}

}  // namespace
}  // namespace simfront
