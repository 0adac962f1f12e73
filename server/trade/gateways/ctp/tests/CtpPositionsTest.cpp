// The adapter's position book: positions of earlier days from the broker's
// details, positions opened by fills and consumed by closing fills, and the
// close profits and margins a close leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "CtpContract.h"
#include "CtpOrders.h"
#include "CtpPositions.h"
#include "CtpTestLoader.h"
#include "CtpctTrade.h"
#include "RawTradeSpiStubs.h"

namespace ctp {
namespace {

using korvane::TMatch;
using korvane::TPosition;

// The defaults describe lots opened on 20230530 and seen on trading day 20230601, so a caller that
// leaves openDate out gets an earlier day's position. Passing "20230601" makes it a position of
// today. Margin is 1000 a lot and the settlement equals the open price until a test overrides it;
// the fields not set here stay zero. Each string must fit its fixed-size field, because strcpy
// does not check the length.
CThostFtdcInvestorPositionDetailField detail(const char* exchange, const char* instrument, char direction, int volume,
                                             double openPrice, const char* tradeId, const char* openDate = "20230530") {
  CThostFtdcInvestorPositionDetailField d{};
  std::strcpy(d.ExchangeID, exchange);
  std::strcpy(d.InstrumentID, instrument);
  std::strcpy(d.InvestorID, "10001");
  std::strcpy(d.TradeID, tradeId);
  std::strcpy(d.OpenDate, openDate);
  std::strcpy(d.TradingDay, "20230601");
  d.Direction = direction;
  d.HedgeFlag = '1';
  d.Volume = volume;
  d.OpenPrice = openPrice;
  d.LastSettlementPrice = openPrice;
  d.Margin = 1000.0 * volume;
  return d;
}

// Converts a detail that must be accepted. The check is an EXPECT because the ASSERT macros return
// void and cannot be used in a function that returns a value; after a failure the caller still
// gets p as the conversion left it. The callback hands over mult as the contract multiplier, and
// sequence goes into the position number.
TPosition loaded(const CThostFtdcInvestorPositionDetailField& d, int sequence, double mult = 10.0) {
  TPosition p{};
  EXPECT_TRUE(position_from_detail(d, "sim", nullptr, sequence, [mult](const TPosition&) { return mult; }, p));
  return p;
}

// Goes through match_from_trade, so the tests work on fills converted as the adapter converts
// them, not on hand-built matches. Direction '0' buys and '1' sells; offset '0' opens, '1' closes
// and '3' closes today's lots. Trade date and trading day are both 20230601, which makes every
// opening fill a position of today.
TMatch fill(const char* exchange, const char* instrument, char direction, char offset, int volume, double price,
            const char* tradeId) {
  CThostFtdcTradeField t{};
  std::strcpy(t.ExchangeID, exchange);
  std::strcpy(t.InstrumentID, instrument);
  std::strcpy(t.InvestorID, "10001");
  std::strcpy(t.TradeID, tradeId);
  std::strcpy(t.TradeDate, "20230601");
  std::strcpy(t.TradingDay, "20230601");
  std::strcpy(t.TradeTime, "10:00:00");
  t.Direction = direction;
  t.OffsetFlag = offset;
  t.HedgeFlag = '1';
  t.Volume = volume;
  t.Price = price;
  t.BrokerOrderSeq = 7;
  TMatch m{};
  EXPECT_TRUE(match_from_trade(t, "sim", nullptr, m));
  return m;
}

TEST(CtpPositionDetail, EarlierDayBecomesAPositionAndTodaysIsLeftToTheFills) {
  TPosition p{};
  auto today = detail("SHFE", "cu2309", '0', 2, 67500, "1", "20230601");
  // The open date equals the trading day, so the detail is refused and p stays untouched, which
  // the empty PositionNo shows. Accepting it would count the same lots twice, once from the detail
  // and once from the opening fill.
  EXPECT_FALSE(position_from_detail(today, "sim", nullptr, 1, {}, p));
  EXPECT_EQ(p.PositionNo[0], 0);

  // 2 still held and 1 closed today: the day began with 3; the floating
  // profits count the 2 held.
  auto d = detail("SHFE", "cu2309", '1', 2, 67500, "  77");
  d.CloseVolume = 1;
  d.LastSettlementPrice = 67000;
  d.SettlementPrice = 66900;
  p = loaded(d, 4, 5.0);
  EXPECT_EQ(p.PositionQty, 3);
  EXPECT_EQ(p.PrePositionQty, 3);
  EXPECT_EQ(p.Direct, 'S');
  EXPECT_EQ(p.Hedge, 'T');
  EXPECT_STREQ(p.Contract.ExchangeNo, "SHFE");
  EXPECT_STREQ(p.UserNo, "10001");
  EXPECT_STREQ(p.OpenDate, "20230530");
  EXPECT_EQ(p.PositionType, 'D');
  // The margin is the broker's figure for the 2 lots still held, 1000 * 2, although PositionQty
  // also counts the lot closed today.
  EXPECT_DOUBLE_EQ(p.Deposit, 2000.0);
  EXPECT_DOUBLE_EQ(p.Deposit2, 2000.0);
  EXPECT_DOUBLE_EQ(p.PreSettlePrice, 67000);
  EXPECT_DOUBLE_EQ(p.ProfitCalcPrice, 66900);
  // The -1 is the sign of a short, for which a falling price is a gain: 100 below the settlement
  // gives 100 * 2 * 5 = 1000, and 600 below the open price gives 6000.
  EXPECT_DOUBLE_EQ(p.FloatProfit, (66900 - 67000) * 2 * 5.0 * -1);       // against the settlement
  EXPECT_DOUBLE_EQ(p.FloatProfitTrade, (66900 - 67500) * 2 * 5.0 * -1);  // against the open price
  // The sequence makes the number: two details of one trade stay apart.
  TPosition other = loaded(d, 5, 5.0);
  EXPECT_STRNE(p.PositionNo, other.PositionNo);
  // MatchNo comes from the trade and not from the sequence, so both positions still point to the
  // same trade.
  EXPECT_STREQ(p.MatchNo, other.MatchNo);
}

// On SHFE the offset of a closing fill chooses between two separate lists: '3' reaches the lots
// opened today and '1' those of earlier days. The test closes each side exactly, so a fill that
// reached into the wrong list would show in the quantities.
TEST(CtpPositionBook, ShfeKeepsTodayAndEarlierDaysApart) {
  PositionBook book;
  TPosition old = loaded(detail("SHFE", "cu2309", '0', 3, 67000, "11"), 1);
  book.AddLoaded(old);
  TMatch open = fill("SHFE", "cu2309", '0', '0', 2, 67500, "21");
  TPosition opened{};
  // The last argument receives a copy of the new position, which the later checks use to recognise
  // it by number. Callers that do not need it pass nullptr.
  ASSERT_TRUE(book.OpenFromFill(open, false, {}, &opened));
  EXPECT_EQ(opened.PositionQty, 2);
  EXPECT_EQ(opened.PrePositionQty, 0);
  EXPECT_STREQ(opened.MatchNo, open.MatchNo);
  // A position opened by a fill carries its date with dashes, while one loaded from a detail keeps
  // the broker's form, as in "20230530". Code that compares the open dates of positions has to
  // allow for both forms.
  EXPECT_STREQ(opened.OpenDate, "2023-06-01");
  EXPECT_EQ(book.size(), 2u);

  // A close-today sell of 2 takes today's position only.
  TMatch closeToday = fill("SHFE", "cu2309", '1', '3', 2, 67600, "22");
  // The second argument is the last settlement price and the third the multiplier. The fill is
  // also an output: CloseByFill writes the summed profits into its MatchValue2 and MatchValue3.
  // The result has one entry for each position touched, and a quantity of 0 there means the
  // position has left the book.
  auto changes = book.CloseByFill(closeToday, 67000, 5.0);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_STREQ(changes[0].position.PositionNo, opened.PositionNo);
  EXPECT_EQ(changes[0].position.PositionQty, 0);
  // Still 3, so the close-today fill did not spill over into the list of the earlier days.
  EXPECT_EQ(book.ListQty(position_list_key(old)), 3);
  // A close sell of 3 takes the earlier one.
  TMatch closeOld = fill("SHFE", "cu2309", '1', '1', 3, 67600, "23");
  changes = book.CloseByFill(closeOld, 67000, 5.0);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_STREQ(changes[0].position.PositionNo, old.PositionNo);
  EXPECT_EQ(book.size(), 0u);
  // Nothing left: a further close changes nothing and keeps its profits.
  TMatch extra = fill("SHFE", "cu2309", '1', '1', 1, 67600, "24");
  // The 7 is a marker: it would be overwritten if a close that finds no position still stored its
  // profits.
  extra.MatchValue2 = 7;
  EXPECT_TRUE(book.CloseByFill(extra, 67000, 5.0).empty());
  EXPECT_DOUBLE_EQ(extra.MatchValue2, 7);
}

// DCE makes no difference between today's and earlier lots when closing, so both stand in one list
// and a single fill can run through several positions. The order of the returned changes is the
// order in which the positions were consumed.
TEST(CtpPositionBook, DceClosesEarlierDaysFirstThenToday) {
  PositionBook book;
  TPosition old = loaded(detail("DCE", "m2309", '0', 3, 3800, "31"), 1);
  book.AddLoaded(old);
  TMatch open = fill("DCE", "m2309", '0', '0', 4, 3850, "41");
  TPosition opened{};
  // The callback supplies the margin of the whole new position, 800 for its 4 lots.
  ASSERT_TRUE(book.OpenFromFill(open, false, [](const TPosition&) { return 800.0; }, &opened));
  // The loaded position and the fill must build the same list key through two different functions.
  // If these drift apart, a close finds only part of the lots.
  EXPECT_EQ(position_list_key(old), fill_list_key(open));

  // 5 against 3 and 4: the earlier 3 leave, today's keeps 2 of 4 and half its margin.
  TMatch close = fill("DCE", "m2309", '1', '1', 5, 3900, "42");
  auto changes = book.CloseByFill(close, 3800, 10.0);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_STREQ(changes[0].position.PositionNo, old.PositionNo);
  EXPECT_EQ(changes[0].position.PositionQty, 0);
  // A position closed completely is reported with its open price cleared as well as its quantity.
  EXPECT_DOUBLE_EQ(changes[0].position.OpenPrice, 0);
  // Value169 is the number of lots this close took from the position, so over all changes it adds
  // up to the volume of the fill: 3 + 2 = 5.
  EXPECT_EQ(changes[0].close.Value169, 3);
  EXPECT_STREQ(changes[1].position.PositionNo, opened.PositionNo);
  EXPECT_EQ(changes[1].position.PositionQty, 2);
  // The margin shrinks in proportion to the lots left: 800 * 2 / 4 = 400.
  EXPECT_DOUBLE_EQ(changes[1].position.Deposit, 400.0);
  EXPECT_DOUBLE_EQ(changes[1].position.Deposit2, 400.0);
  EXPECT_EQ(changes[1].close.Value169, 2);
  // Each close record links the two trades: Text88 holds the number of the opening match and
  // Text109 that of the closing one.
  EXPECT_STREQ(changes[1].close.Text88, open.MatchNo);
  EXPECT_STREQ(changes[1].close.Text109, close.MatchNo);
  EXPECT_EQ(book.ListQty(fill_list_key(open)), 2);
}

// The profit by date counts an earlier day's lots from the last settlement, (3050 - 3000) * 3 * 10
// = 1500, and the profit by trade counts from the open price, (3050 - 2980) * 3 * 10 = 2100. Lots
// opened today have no earlier settlement to count from, so both figures use the open price. A
// short turns the sign.
TEST(CtpPositionBook, CloseProfitsByDateAndByTrade) {
  struct Case {
    const char* name;
    char direction;  // of the position
    bool earlierDay;
    double byDate, byTrade;
  } cases[] = {
      // YdQty 3, open 2980, settlement 3000, closed at 3050, multiplier 10.
      {"long of an earlier day", '0', true, 1500, 2100},
      {"short of an earlier day", '1', true, -1500, -2100},
      {"long of today", '0', false, 2100, 2100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PositionBook book;
    if (c.earlierDay) {
      book.AddLoaded(loaded(detail("DCE", "m2309", c.direction, 3, 2980, "51"), 1));
    } else {
      TMatch open = fill("DCE", "m2309", c.direction, '0', 3, 2980, "52");
      ASSERT_TRUE(book.OpenFromFill(open, false, {}, nullptr));
    }
    // The closing fill runs against the position: a long is closed by a sell and a short by a buy.
    // Offset '1' also reaches today's lots here because DCE keeps a single list.
    TMatch close = fill("DCE", "m2309", c.direction == '0' ? '1' : '0', '1', 3, 3050, "53");
    close.MatchValue3 = 0;
    auto changes = book.CloseByFill(close, 3000, 10.0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(close.MatchValue2, c.byDate);
    EXPECT_DOUBLE_EQ(close.MatchValue3, c.byTrade);
    // Only one position is closed, so its record shows the same profits as the whole fill.
    EXPECT_DOUBLE_EQ(changes[0].close.Values200[1], c.byDate);
    EXPECT_DOUBLE_EQ(changes[0].close.Values200[3], c.byTrade);
    EXPECT_DOUBLE_EQ(changes[0].close.Values200[2], 3000);
    EXPECT_DOUBLE_EQ(changes[0].close.Values200[0], 0);  // no premium outside options
    EXPECT_STREQ(changes[0].close.Text179, "CNY");
  }
}

TEST(CtpPositionBook, OptionCloseCarriesItsPremium) {
  PositionBook book;
  TMatch open = fill("SHFE", "cu2309C60000", '1', '0', 2, 500, "61");
  // The premium is worked out for options only, so a contract not recognised as one would make the
  // check below meaningless; hence the ASSERT.
  ASSERT_EQ(open.Contract.CommodityType, 'O');
  ASSERT_TRUE(book.OpenFromFill(open, false, {}, nullptr));
  TMatch close = fill("SHFE", "cu2309C60000", '0', '3', 2, 450, "62");
  auto changes = book.CloseByFill(close, 0, 5.0);
  ASSERT_EQ(changes.size(), 1u);
  // The premium uses the closing price of 450, not the 500 of the opening: 2 * 450 * 5 = 4500,
  // negative because buying back the short option pays it out.
  EXPECT_DOUBLE_EQ(changes[0].close.Values200[0], 2 * 450 * 5.0 * -1);
}

// The entry keys are compared as strings, and their order is the order of closing. On ZCE it runs
// from earlier days to today's plain lots and then to today's spread legs, all within one hedge.
TEST(CtpPositionBook, ZceKeysHaveNoHedgeAndOrderSpreadLegsAfterPlainOnes) {
  TMatch open = fill("CZCE", "SR401", '0', '0', 1, 6000, "71");
  ASSERT_STREQ(open.Contract.ExchangeNo, "ZCE");
  std::string key = fill_list_key(open);
  EXPECT_EQ(key.substr(0, 1), "B");  // direction first: no hedge letter on ZCE
  std::string plain = fill_entry_key(open, false), spread = fill_entry_key(open, true);
  EXPECT_LT(plain, spread);
  // With another hedge even a plain lot sorts behind the spread leg above, so the hedge weighs
  // more in the entry key than the spread mark.
  open.Hedge = 'B';
  EXPECT_LT(spread, fill_entry_key(open, false));
  TPosition old = loaded(detail("CZCE", "SR401", '0', 1, 6000, "72"), 1);
  EXPECT_LT(position_entry_key(old), plain);  // earlier days close first
}

TEST(CtpPositionBook, FillBookedOncePerLogin) {
  PositionBook book;
  // The first call both asks and records: it returns true once for an identity and false
  // afterwards, until Clear forgets it.
  EXPECT_TRUE(book.FirstBooking("A"));
  EXPECT_FALSE(book.FirstBooking("A"));
  book.Clear();
  EXPECT_TRUE(book.FirstBooking("A"));
}

TEST(CtpDeliveryMemory, RepeatAfterALoginRequestTakesTheEarlierIdentity) {
  DeliveryMemory<TMatch> memory;
  // Called when a repeat meets its stored entry. It carries over the one value that may have
  // changed since, before the stored record replaces the arriving one. Without it the repeat would
  // come back with the old fee.
  auto carryFee = [](TMatch& stored, const TMatch& arriving) { stored.MatchFee = arriving.MatchFee; };
  TMatch first = fill("SHFE", "cu2309", '0', '0', 2, 68000, "T1");
  std::strcpy(first.MatchDateTime, "2023-06-01 10:00:00");
  first.MatchFee = 0;
  int sequence = 0;
  // False means the fill was not known and now has an entry of its own; the sequence returned is
  // the number of that entry.
  EXPECT_FALSE(memory.Take(fill_memory_key(first), first, carryFee, &sequence));
  EXPECT_EQ(sequence, 1);
  // The key is made of trade number, exchange, direction and quantity. Time and fee are left out,
  // so a repeat that differs in them still finds its entry.
  EXPECT_EQ(fill_memory_key(first), "T1^SHFE^B^2");

  // Within one login a repeat is a new entry.
  TMatch repeat = first;
  // The entry stored above counts as taken until FreeAll, so an equal fill in the same login is
  // kept as a second one instead of being merged.
  EXPECT_FALSE(memory.Take(fill_memory_key(repeat), repeat, carryFee, &sequence));
  EXPECT_EQ(sequence, 2);
  EXPECT_EQ(memory.size(), 2u);

  // After a login request both entries are free: each repeat takes one, with
  // the stored identity and the new fee; a third is new again.
  memory.FreeAll();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TMatch again = fill("SHFE", "cu2309", '0', '0', 2, 68000, "T1");
    std::strcpy(again.MatchDateTime, "2023-06-01 10:00:09");
    again.MatchFee = 6.8;
    EXPECT_EQ(memory.Take(fill_memory_key(again), again, carryFee), i < 2);
    EXPECT_DOUBLE_EQ(again.MatchFee, 6.8);
    EXPECT_STREQ(again.MatchDateTime, i < 2 ? "2023-06-01 10:00:00" : "2023-06-01 10:00:09");
  }
  // Another quantity is another key.
  TMatch other = fill("SHFE", "cu2309", '0', '0', 3, 68000, "T1");
  // All entries are freed first, so that only the different key can explain why nothing is found.
  memory.FreeAll();
  EXPECT_FALSE(memory.Take(fill_memory_key(other), other, carryFee));
  // A login answer forgets everything.
  memory.Clear();
  EXPECT_EQ(memory.size(), 0u);

  // Positions: the key of the detail with the position's exchange, direction
  // and units; a repeat keeps its number and takes the new margin.
  DeliveryMemory<TPosition> positions;
  auto carryMargin = [](TPosition& stored, const TPosition& arriving) {
    stored.Deposit = arriving.Deposit;
    stored.Deposit2 = arriving.Deposit2;
  };
  CThostFtdcInvestorPositionDetailField d = detail("DCE", "m2309", '1', 3, 3800, "T9");
  TPosition p = loaded(d, 1);
  EXPECT_EQ(position_memory_key(d, p), "20230530^T9^DCE^S^3");
  EXPECT_FALSE(positions.Take(position_memory_key(d, p), p, carryMargin));
  positions.FreeAll();
  // Sequence 2 gives this position a number of its own; the check below shows that Take replaces
  // it with the number stored under sequence 1.
  TPosition later = loaded(d, 2);
  later.Deposit = later.Deposit2 = 4321;
  EXPECT_TRUE(positions.Take(position_memory_key(d, later), later, carryMargin));
  EXPECT_STREQ(later.PositionNo, p.PositionNo);
  EXPECT_DOUBLE_EQ(later.Deposit, 4321);
}

TEST(CtpCombinations, ClosingFillHitsACombinedLeg) {
  korvane::TCombPosition comb{};
  // The cast lets the conversion write straight into the combination and relies on TCombPosition
  // starting with the same layout as TwoLeg. Moving the fields of either type breaks it.
  ASSERT_TRUE(contract_to_local(nullptr, "sim", "DCE", "SP a2305&a2309", *reinterpret_cast<TwoLeg*>(&comb)));
  std::strcpy(comb.UserNo, "10001");
  const std::vector<korvane::TCombPosition> combs{comb};
  struct Case {
    const char* instrument;
    char offset;
    const char* user;
    bool hit;
  } cases[] = {{"a2305", '1', "10001", true},  {"a2309", '3', "10001", true}, {"a2305", '0', "10001", false},
               {"a2307", '1', "10001", false}, {"a2305", '1', "10002", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.instrument) + c.offset + c.user);
    TMatch m = fill("DCE", c.instrument, '1', c.offset, 1, 5200, "T3");
    std::strcpy(m.UserNo, c.user);
    EXPECT_EQ(fill_hits_combination(m, combs), c.hit);
  }
  EXPECT_FALSE(fill_hits_combination(fill("DCE", "a2305", '1', '1', 1, 5200, "T3"), {}));
}

// The older build keeps the settlement price from the depth answer, while the V6 build ignores it,
// so its lookup stays at 0.
TEST(CtpctTrade, DepthAnswerKeepsTheLastSettlementInTheOlderBuildOnly) {
  for (bool v6 : {false, true}) {
    SCOPED_TRACE(v6 ? "CtpV6Gateway" : "CtpGateway");
    gateway::SingleLeg leg{};
    leg_to_local(nullptr, "sim", "SHFE", "cu2309", leg);
    const std::string code = gateway::leg_code(leg);  // as the fills and margins look it up
    CtpctTrade adapter(CtpBuild{v6, v6 ? "CtpV6Gateway" : "CtpGateway", "none.so"});
    gateway::copy_field(adapter.GetLogin()->Sign, "sim");
    CThostFtdcDepthMarketDataField depth{};
    std::strcpy(depth.ExchangeID, "SHFE");
    std::strcpy(depth.InstrumentID, "cu2309");
    depth.PreSettlementPrice = 67890;
    adapter.OnRspQryDepthMarketData(&depth, nullptr, 1, true);
    EXPECT_DOUBLE_EQ(adapter.settle_price(code), v6 ? 0 : 67890);
    // An empty price (the largest double) or a broken one leaves the kept one.
    for (double broken : {std::numeric_limits<double>::max(), std::nan(""), -1.0}) {
      depth.PreSettlementPrice = broken;
      adapter.OnRspQryDepthMarketData(&depth, nullptr, 1, true);
      EXPECT_DOUBLE_EQ(adapter.settle_price(code), v6 ? 0 : 67890);
    }
    // An answer without a record must simply be passed over. No expectation follows, since
    // returning from the call is the check.
    adapter.OnRspQryDepthMarketData(nullptr, nullptr, 1, true);
  }
}

// The hub's totals the broker's position answers write their margins into.
class TotalsHub : public korvane::stubs::ITradeDataStub {
 public:
  // A total is created empty at its first lookup. The returned pointer stays valid while others
  // are added, because std::map does not move its elements. The key joins its parts without
  // separators, for example "10001CU2309BT".
  TPosition* FindPositionTotal(const char* user, const korvane::TContractSignKey* contract, char direct,
                               char hedge) override {
    const std::string key = std::string(user) + contract->Key.CommodityNo + contract->Key.ContractNo1 + direct + hedge;
    return &totals[key];
  }
  std::map<std::string, TPosition> totals;
};


CThostFtdcInvestorPositionField total_record(const char* exchange, const char* instrument, char date, double margin) {
  CThostFtdcInvestorPositionField t{};
  std::strcpy(t.ExchangeID, exchange);
  std::strcpy(t.InstrumentID, instrument);
  std::strcpy(t.InvestorID, "10001");
  t.PosiDirection = '2';
  t.HedgeFlag = '1';
  t.PositionDate = date;
  t.UseMargin = margin;
  return t;
}

// SHFE answers a contract's today's lots and earlier lots as two records of
// one long total: the total's margin is both together (the earlier lots'
// record alone had left 3 lots showing the margin of 2), and the next
// answer starts afresh.
TEST(CtpPositionTotals, TheMarginOfATotalAddsItsRecordsOfOneAnswer) {
  ctptest::TestLoader<TotalsHub> loader;
  CtpctTrade adapter(CtpBuild{true, "CtpV6Gateway", "none.so"});
  adapter.Init(&loader);
  korvane::stubs::IRawTradeSpiStub spi;
  adapter.SetSpi(&spi);
  gateway::copy_field(adapter.GetLogin()->Sign, "sim");
  gateway::copy_field(adapter.GetLogin()->UserNo, "10001");
  adapter.instrument_exchanges().Set("cu", "SHFE");
  adapter.instrument_exchanges().Set("m", "DCE");
  auto today = total_record("SHFE", "cu2309", '1', 34000), earlier = total_record("SHFE", "cu2309", '2', 68000);
  auto meal = total_record("DCE", "m2309", '1', 3000);
  adapter.OnRspQryInvestorPosition(&today, nullptr, 7, false);
  // Another contract's record stands between the two copper ones, so the sum must be kept for each
  // total and cannot rely on their records arriving side by side.
  adapter.OnRspQryInvestorPosition(&meal, nullptr, 7, false);
  adapter.OnRspQryInvestorPosition(&earlier, nullptr, 7, true);
  // The reference stays bound to the map's element, so the check after the second answer reads the
  // same total again.
  TPosition& copper = loader.hub.data.totals["10001CU2309BT"];
  EXPECT_DOUBLE_EQ(copper.Deposit, 102000);
  EXPECT_DOUBLE_EQ(loader.hub.data.totals["10001M2309BT"].Deposit, 3000);

  // The next answer (one lot closed) replaces the figure, it does not add to it.
  adapter.OnRspQryInvestorPosition(&earlier, nullptr, 8, true);
  EXPECT_DOUBLE_EQ(copper.Deposit, 68000);
}

TEST(CtpFunds, AccountCurrencyOfTheFundsAnswer) {
  CThostFtdcTradingAccountField a{};
  std::strcpy(a.AccountID, "10001");
  std::strcpy(a.CurrencyID, "CNY");
  a.Balance = 2000000;
  korvane::TMoney money{};
  money_from_ctp(a, "sim", money);
  // The currency entry is derived from the converted funds record, not from the raw answer. It is
  // never marked as base currency here and its rate is 1.
  korvane::TUserCurrency currency = currency_of(money);
  EXPECT_STREQ(currency.Sign, "sim");
  EXPECT_STREQ(currency.UserNo, "10001");
  EXPECT_STREQ(currency.CurrencyNo, "CNY");
  EXPECT_EQ(currency.IsBase, 'N');
  EXPECT_DOUBLE_EQ(currency.ExchangeRate, 1.0);
}

class CombSpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnCombPosition(korvane::IRawTradeApi*, const korvane::TCombPosition* comb, int, char last) override {
    // The end of the list arrives as a call of its own, with a null combination and 'Y', so the
    // flags are recorded for every call but the combinations only when there is one.
    if (comb != nullptr) combs.push_back(*comb);
    lasts.push_back(last);
  }
  std::vector<korvane::TCombPosition> combs;
  std::vector<char> lasts;
};

// Both legs share the ComTradeID that ends up in CombNo, while LegID gives their place and each
// leg has its own TradeID. A combination is complete only when both records have arrived.
CThostFtdcInvestorPositionCombineDetailField comb_leg(const char* combination, const char* leg, int legId,
                                                      char direction, char hedge, double margin) {
  CThostFtdcInvestorPositionCombineDetailField r{};
  std::strcpy(r.TradingDay, "20230601");
  std::strcpy(r.OpenDate, "20230530");
  std::strcpy(r.ExchangeID, "DCE");
  std::strcpy(r.InvestorID, "10001");
  std::strcpy(r.ComTradeID, "77");
  std::strcpy(r.TradeID, legId == 0 ? "101" : "102");
  std::strcpy(r.InstrumentID, leg);
  std::strcpy(r.CombInstrumentID, combination);
  r.HedgeFlag = hedge;
  r.Direction = direction;
  r.TotalAmt = 3;
  r.Margin = margin;
  r.LegID = legId;
  r.LegMultiple = 1;
  return r;
}

TEST(CtpCombinations, OptionLegFirstAndDceHedgePairs) {
  struct Case {
    const char* name;
    const char* combination;
    char hedge;
    char direct, hedge1, hedge2;
    const char* first;
    char flag1;
    const char* second;
  } cases[] = {
      // The future is the first CTP leg: the option goes first, the direction turns.
      {"option second", "SP m2309&m2309-C-3000", '1', 'S', 'T', 'T', "2309", 'C', "2309"},
      // DCE hedge pair '6': speculation and hedge.
      {"hedge pair 6", "SP a2305&a2309", '6', 'B', 'T', 'B', "2305", 'N', "2309"},
      {"hedge pair 7", "SP a2305&a2309", '7', 'B', 'B', 'T', "2305", 'N', "2309"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CtpctTrade adapter(CtpBuild{true, "CtpV6Gateway", "none.so"});
    CombSpi spi;
    adapter.SetSpi(&spi);
    gateway::copy_field(adapter.GetLogin()->UserNo, "10001");
    gateway::copy_field(adapter.GetLogin()->Sign, "sim");
    std::string combination = c.combination;
    // Skips the three characters of "SP " and splits at the '&': "SP m2309&m2309-C-3000" gives
    // "m2309" and "m2309-C-3000".
    std::string legs[2] = {combination.substr(3, combination.find('&') - 3), combination.substr(combination.find('&') + 1)};
    // The first leg buys and the second sells. The combination takes the direction of the leg that
    // ends up first, so putting the option in front turns 'B' into 'S'.
    auto first = comb_leg(c.combination, legs[0].c_str(), 0, '0', c.hedge, 100);
    auto second = comb_leg(c.combination, legs[1].c_str(), 1, '1', c.hedge, 50);
    adapter.OnRspQryInvestorPositionCombineDetail(&first, nullptr, 1, false);
    EXPECT_TRUE(spi.lasts.empty());  // reported whole, at the end
    adapter.OnRspQryInvestorPositionCombineDetail(&second, nullptr, 1, true);
    ASSERT_EQ(spi.combs.size(), 1u);
    EXPECT_EQ(spi.lasts, (std::vector<char>{'N', 'Y'}));
    const korvane::TCombPosition& comb = spi.combs[0];
    EXPECT_STREQ(comb.CombNo, "^10001^77^");
    EXPECT_STREQ(comb.UserNo, "10001");
    EXPECT_EQ(comb.Direct, c.direct);
    EXPECT_EQ(comb.Hedge, c.hedge1);
    EXPECT_EQ(comb.Hedge2, c.hedge2);
    EXPECT_STREQ(comb.Contract.ContractNo1, c.first);
    EXPECT_EQ(comb.Contract.CallOrPutFlag1, c.flag1);
    EXPECT_STREQ(comb.Contract.ContractNo2, c.second);
    EXPECT_EQ(comb.Contract.CallOrPutFlag2, 'N');
    const std::int32_t qty = comb.CombQty;
    const double amount = comb.CombAmount;
    EXPECT_EQ(qty, 3);  // the first leg's units
    EXPECT_DOUBLE_EQ(amount, 150);  // both legs' margins
  }
}

}  // namespace
}  // namespace ctp
