// Rows: filters, totals, sort orders, summaries and the bulk actions.
#include <korvane/TradeTabApi.h>
#include <platform/Codepage.h>

#include "FakeMarketFeedControl.h"

#include "LedgerFixture.h"
#include "Texts.h"

namespace tradeledger::test {
namespace {

using namespace korvane;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Both items carry type 2, and the second text has no leading caret: joined after the first it
// reads "^1001^1002^", so orders 1 and 2 pass and user 1003 is left out. Were the items applied
// one by one instead, no order could match both users.
TEST_F(Ledger, ItemsOfOneTypeJoinIntoOneUserList) {
  Build();
  Open("all", 0);
  PlaceOrder(MakeOrder(1, '1', "1001"));
  PlaceOrder(MakeOrder(2, '1', "1002"));
  PlaceOrder(MakeOrder(3, '1', "1003"));
  Sync();
  ASSERT_TRUE(Configure("all", {{2, "^1001^"}, {2, "1002^"}}));
  EXPECT_THAT(OrderIds("all"), UnorderedElementsAre(1, 2));
  ASSERT_TRUE(Configure("all", {}));  // no items: the defaults again
  EXPECT_EQ(OrderIds("all").size(), 3u);
  // Configure reports false for a table name that was not opened.
  EXPECT_FALSE(Configure("unknown", {{2, "^1001^"}}));
}

// The second leg's contract number is what marks an order as two-leg here. Orders 2 and 3 both
// have it and differ only in id and OrderType, so the missing order 3 shows that type 'B' is
// excluded even when the leg test passes.
TEST_F(Ledger, OrderTypeZeroShowsTwoLegOrdersButNeverTypesBCOrE) {
  Build();
  Open("all", 0);
  TOrder single = MakeOrder(1, '1');
  TOrder twoLeg = MakeOrder(2, '1');
  Put(twoLeg.Insert.Contract.ContractNo2, "2409");
  TOrder twoLegB = twoLeg;
  twoLegB.OrderId = 3;
  twoLegB.Insert.OrderType = 'B';
  for (const auto& o : {single, twoLeg, twoLegB}) PlaceOrder(o);
  Sync();
  ASSERT_TRUE(Configure("all", {{3, "^0^"}}));
  EXPECT_THAT(OrderIds("all"), ElementsAre(2));
}

// Both orders are in state '9' and differ in ErrorCode alone: 31 is hidden, 32 stays. The item of
// type 10 is set on one of two tables over the same orders, which shows that the filter belongs to
// the table and removes nothing from the stored orders.
TEST_F(Ledger, RejectsOfAKnownGatewayAreHiddenOnlyWhenAsked) {
  Build();
  Open("hiding", 0);
  Open("showing", 0);
  TUserInfo user{};
  Put(user.Sign, "S000");
  Put(user.UserNo, "U000");
  ASSERT_EQ(hub.Place(hubfake::kUserInfo, user, false), 0);  // leads to login U000 of "CtpGateway"
  TOrder rejected = MakeOrder(1, '9');
  rejected.ErrorCode = 31;
  TOrder other = MakeOrder(2, '9');
  other.ErrorCode = 32;
  PlaceOrder(rejected);
  PlaceOrder(other);
  Sync();
  ASSERT_TRUE(Configure("hiding", {{10, "1"}}));
  EXPECT_THAT(OrderIds("hiding"), ElementsAre(2));
  EXPECT_THAT(OrderIds("showing"), UnorderedElementsAre(1, 2));
}

// One table kind and whether its rows end with a total.
struct TotalCase {
  int kind;
  bool total;
};

class TotalRows : public Ledger, public ::testing::WithParamInterface<TotalCase> {};

// Two records with quantities 2 and 3 go in, so a kind with a total answers three rows, the last
// holding 5, and a kind without one answers just the two.
TEST_P(TotalRows, OnlyFillAndPositionKindsWithTotalsEndWithOne) {
  Build();
  const TotalCase c = GetParam();
  Open("t", c.kind);
  TMatch fills[2] = {MakeFill("M1", 2), MakeFill("M2", 3)};
  TPosition positions[2] = {MakePosition("P1", 2), MakePosition("P2", 3)};
  // Each kind is fed by its own message. The last branch, 1043, serves kind 7, so a new kind in
  // the value list needs its own branch here.
  const std::uint32_t message = c.kind == 2 ? 1038 : c.kind == 3 ? 1039 : c.kind == 4 ? 1040 : c.kind == 5 ? 1041 : 1043;
  for (int i = 0; i < 2; ++i) {
    // Kinds up to 4 hold fills and the higher ones positions. The pointer loses its type here, so
    // this split must agree with the message chosen above and with the casts on the last row
    // below.
    const void* record = c.kind <= 4 ? static_cast<const void*>(&fills[i]) : static_cast<const void*>(&positions[i]);
    center->Post(message, record, Origin::kHub);
  }
  Sync();
  std::int32_t total = 0;
  auto rows = Query("t", &total);
  ASSERT_EQ(rows.size(), c.total ? 3u : 2u);
  if (!c.total) return;
  if (c.kind <= 4) {
    EXPECT_EQ(static_cast<const TMatch*>(rows.back())->MatchQty, 5);
  } else {
    EXPECT_EQ(static_cast<const TPosition*>(rows.back())->PositionQty, 5);
  }
  // Queried again, the total is made anew, not added twice.
  rows = Query("t");
  ASSERT_EQ(rows.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TotalRows,
                         ::testing::Values(TotalCase{2, true}, TotalCase{3, false}, TotalCase{4, true},
                                           TotalCase{5, true}, TotalCase{7, true}),
                         [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

// The dollar profit of 10 counts at the rate of 7 and the yuan profit of 3 as it is: 10 * 7 + 3 =
// 73. Quantities are not converted: 2 long and 1 short give 3. The summary is had for the table of
// kind 7, while the one of kind 5 over the same positions answers false.
TEST_F(Ledger, ThePositionSummaryCountsForeignCurrencyAtItsRate) {
  Build();
  Open("totals", 7);
  Open("positions", 5);
  TUserCurrency usd{};
  Put(usd.Sign, "S000");
  Put(usd.UserNo, "U000");
  Put(usd.CurrencyNo, "USD");
  usd.ExchangeRate = 7;
  ASSERT_EQ(hub.Place(hubfake::kCurrency, usd, false), 0);
  TPosition dollars = MakePosition("P1", 2);
  Put(dollars.CurrencyNo, "USD");
  dollars.FloatProfitTrade = 10;
  TPosition yuan = MakePosition("P2", 1, 'S');
  yuan.FloatProfitTrade = 3;
  for (const auto& p : {dollars, yuan}) ASSERT_EQ(hub.Place(hubfake::kPositionTotal, p), 0);
  Sync();
  Query("totals");
  TTablePositionSummary summary{};
  ASSERT_TRUE(center->GetPositionSummary("totals", &summary));
  EXPECT_DOUBLE_EQ(+summary.FloatProfit, 73.0);
  EXPECT_EQ(+summary.TotalQty, 3);
  EXPECT_EQ(+summary.LongQty, 2);
  EXPECT_EQ(+summary.ShortQty, 1);
  EXPECT_FALSE(center->GetPositionSummary("positions", &summary));
}

// Ascending keys are 09:00 (order 3, updated), 09:30 (order 2, its insert time) and 10:00 (order
// 1, updated). If the empty update time were the key, order 2 would come first.
TEST_F(Ledger, SortingByUpdateTimePlacesNeverUpdatedOrdersByTheirInsertTime) {
  Build();
  Open("all", 0, 33);
  TOrder a = MakeOrder(1, '1');
  Put(a.UpdateDateTime, "2026-01-05 10:00:00");
  TOrder b = MakeOrder(2, '1');
  Put(b.InsertDateTime, "2026-01-05 09:30:00");  // never updated
  TOrder c = MakeOrder(3, '1');
  Put(c.UpdateDateTime, "2026-01-05 09:00:00");
  for (const auto& o : {a, b, c}) PlaceOrder(o);
  Sync();
  EXPECT_THAT(OrderIds("all"), ElementsAre(3, 2, 1));
}

// The ids are placed out of mark order. By letter the result is no mark (3), 'A' (2), 'D' (4), 'N'
// (1).
TEST_F(Ledger, SortingByMarkOrdersByTheMarkLetterUnmarkedFirst) {
  Build();
  Open("marks", 0, 34);
  const std::pair<std::int32_t, char> marks[] = {{1, 'N'}, {2, 'A'}, {3, '\0'}, {4, 'D'}};
  for (const auto& [id, mark] : marks) {
    TOrder o = MakeOrder(id, '1');
    o.StateFlag3 = mark;
    PlaceOrder(o);
  }
  Sync();
  EXPECT_THAT(OrderIds("marks"), ElementsAre(3, 2, 4, 1));
}

// The same pair of values sorts both ways: as order ids 9 comes before 10, but as user texts "10"
// comes before "9" because '1' is less than '9'. Each pair is handed in opposite to its expected
// order, so arrival order cannot pass for sorting.
TEST_F(Ledger, NumbersSortAsNumbersAndTextsByteByByte) {
  Build();
  Open("byId", 0, 99);
  Open("byUser", 2, 3);
  PlaceOrder(MakeOrder(10, '1'));
  PlaceOrder(MakeOrder(9, '1'));
  TMatch ten = MakeFill("M1", 1);
  Put(ten.UserNo, "10");
  TMatch nine = MakeFill("M2", 1);
  Put(nine.UserNo, "9");
  center->Post(1038, &nine, Origin::kHub);
  center->Post(1038, &ten, Origin::kHub);
  Sync();
  EXPECT_THAT(OrderIds("byId"), ElementsAre(9, 10));
  auto fills = Rows<TMatch>("byUser");
  // Two fills and the total row that closes a table of kind 2.
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_STREQ(fills[0]->UserNo, "10");
  EXPECT_STREQ(fills[1]->UserNo, "9");
}

TEST_F(Ledger, AlgorithmOrdersComeHighestIdFirstEvenWhenAscendingIsAsked) {
  Build();
  Open("algo", 28, 0, /*descending=*/false);
  TExt2Record records[3] = {};
  const std::uint32_t ids[3] = {5, 12, 7};
  for (int i = 0; i < 3; ++i) {
    records[i].RecordId = ids[i];
    center->Post(1060, &records[i], Origin::kHub);
  }
  Sync();
  std::vector<std::uint32_t> order;
  for (const TExt2Record* r : Rows<TExt2Record>("algo")) order.push_back(r->RecordId);
  EXPECT_THAT(order, ElementsAre(12, 7, 5));
}

// Action 3 walks the table's orders and suspends those in state '2' that are not marked deleted:
// order 2 fails on the mark, order 3 on its state '5'. An action number the table does not know,
// such as 7, answers false.
TEST_F(Ledger, SuspendingTouchesOnlyVisibleQueuedOrders) {
  Build();
  Open("working", 1);
  TOrder queued = MakeOrder(1, '2');
  TOrder hidden = MakeOrder(2, '2');
  hidden.IsDeleted = 'Y';
  TOrder partly = MakeOrder(3, '5');
  for (const auto& o : {queued, hidden, partly}) PlaceOrder(o);
  Sync();
  // The line break in each searched text ends the id, so "SuspendOrder 1" cannot match an order
  // such as 10.
  ASSERT_TRUE(center->TableAction("working", 3, nullptr));
  const std::string trace = Trace();
  EXPECT_NE(trace.find("SuspendOrder 1\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("SuspendOrder 2\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("SuspendOrder 3\n"), std::string::npos) << trace;
  EXPECT_FALSE(center->TableAction("working", 7, nullptr));
}

// StateFlag1 'Y' holds order 2 back from action 0, the batch cancel, but action 3 still suspends
// it. Both actions run on one table, so a flag that hid the order altogether would fail the last
// check.
TEST_F(Ledger, ACancelExclusionSparesAnOrderFromTheBatchCancelOnly) {
  Build();
  Open("all", 0);
  TOrder plain = MakeOrder(1, '2');
  TOrder spared = MakeOrder(2, '2');
  spared.StateFlag1 = 'Y';
  for (const auto& o : {plain, spared}) PlaceOrder(o);
  Sync();
  Query("all");
  ASSERT_TRUE(center->TableAction("all", 0, nullptr));
  ASSERT_TRUE(center->TableAction("all", 3, nullptr));
  const std::string trace = Trace();
  EXPECT_NE(trace.find("CancelOrder 1\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("CancelOrder 2\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("SuspendOrder 2\n"), std::string::npos) << trace;
}

// Each order counts once by side and once by offset: the buy of 4 is also the opening quantity,
// the sell of 3 the closing one. TotalQty is 4 + 3 = 7, not the sum of all four figures.
TEST_F(Ledger, TheTableSummaryAddsOrderQuantitiesBySideAndOffset) {
  Build();
  Open("all", 0);
  TOrder buy = MakeOrder(1, '1');
  buy.Insert.OrderQty = 4;
  TOrder sell = MakeOrder(2, '1');
  sell.Insert.Direct = 'S';
  sell.Insert.Offset = 'C';
  sell.Insert.OrderQty = 3;
  for (const auto& o : {buy, sell}) PlaceOrder(o);
  Sync();
  Query("all");
  TTableSummary summary{};
  ASSERT_TRUE(center->TableAction("all", 2, &summary));
  EXPECT_STREQ(summary.TableName, "all");
  EXPECT_EQ(+summary.RowCount, 2);
  EXPECT_EQ(+summary.BuyQty, 4);
  EXPECT_EQ(+summary.SellQty, 3);
  EXPECT_EQ(+summary.OpenQty, 4);
  EXPECT_EQ(+summary.CloseQty, 3);
  EXPECT_EQ(+summary.TotalQty, 7);
}

TEST_F(Ledger, TheFundTotalLeadsOnlyForTwoUsersAndASourceTypeOfOneTwoOrFour) {
  Build(true, /*withFeed=*/true);
  korvane::testing::FakeMarketFeedControl feed(folder);
  Open("funds", 17, 0, /*descending=*/true);
  TMoney a = MakeFunds("A01", "CNY", 10);
  a.Equity = 100;
  a.Deposit = 20;
  TMoney b = MakeFunds("B02", "CNY", 5);
  b.Equity = 100;
  for (const auto& m : {a, b}) ASSERT_EQ(hub.Place(hubfake::kMoney, m), 0);
  TUserInfo user{};
  Put(user.Sign, "S000");
  Put(user.UserNo, "A01");
  ASSERT_EQ(hub.Place(hubfake::kUserInfo, user, false), 0);
  Sync();
  // The total row carries this title in its UserNo field, converted to the codepage of the
  // records, so the list of users below shows where the row stands.
  const std::string totalName = platform::FromWide(L"资金合计");
  auto users = [&] {
    std::vector<std::string> out;
    for (const TMoney* m : Rows<TMoney>("funds")) out.push_back(m->UserNo);
    return out;
  };
  struct Step {
    int source;
    bool secondUser;
    bool total;
  };
  // The steps share state and their order matters: the first needs A01 as the sole known user, and
  // once B02 is placed it stays known. Sources 3 and 0 then fail on the source alone.
  for (const Step& step : {Step{1, false, false}, Step{3, true, false}, Step{0, true, false}, Step{1, true, true},
                           Step{2, true, true}, Step{4, true, true}}) {
    SCOPED_TRACE("source " + std::to_string(step.source));
    ASSERT_TRUE(feed.Send("source " + std::to_string(step.source)));
    ASSERT_TRUE(feed.Sync());
    if (step.secondUser) {
      Put(user.UserNo, "B02");
      ASSERT_EQ(hub.Place(hubfake::kUserInfo, user, false), 0);
    }
    if (!step.total) {
      EXPECT_EQ(users(), (std::vector<std::string>{"A01", "B02"}));  // source order, no sort
      continue;
    }
    // Behind the total the users stand in descending order, as the table was opened; without a
    // total that sort is not applied.
    EXPECT_EQ(users(), (std::vector<std::string>{totalName, "B02", "A01"}));
    const TMoney* total = Rows<TMoney>("funds").front();
    EXPECT_DOUBLE_EQ(+total->Available, 15);
    EXPECT_DOUBLE_EQ(+total->Equity, 200);
    // The rate is worked out from the sums: deposit 20 over equity 200 gives 0.1.
    EXPECT_DOUBLE_EQ(+total->RiskRate, 0.1);
  }
}

// List matching takes whole entries, so "100" is not found in "^1001^1002^". An empty character
// list admits any character asked, here 'B', while a zero character is not in "^B^". The text ids
// depend on a second value too: state '2' gives 566 or 565 by the other character, and hedge 'T'
// has its own text on CFFEX.
TEST(LedgerTexts, ContractTextsFollowTheCommodityType) {
  TLegKey option{};
  option.CommodityType = 'O';
  Put(option.CommodityNo, "IO");
  EXPECT_EQ(SpreadPositionContractText(option), "IOO");
  TContractKey key{};
  key.CommodityType = 'P';
  EXPECT_EQ(tradeledger::ContractKeyText(key), "");
  key.CommodityType = 'X';
  EXPECT_EQ(tradeledger::ContractKeyText(key), "Unknown Contract:X");
  EXPECT_TRUE(InList("^1001^1002^", "1002"));
  EXPECT_FALSE(InList("^1001^1002^", "100"));
  EXPECT_TRUE(CharInList("", 'B'));
  EXPECT_FALSE(CharInList("^B^", '\0'));
  EXPECT_EQ(OrderStateTextId('2', 'P'), 566);
  EXPECT_EQ(OrderStateTextId('2', 'N'), 565);
  EXPECT_EQ(HedgeTextId('T', "CFFEX"), 561);
  EXPECT_EQ(HedgeTextId('T', "SHFE"), 557);
}

}  // namespace
}  // namespace tradeledger::test
