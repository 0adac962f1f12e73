// The intake: hub and SharedServices events into the source lists, the
// reloads, and what they leave in the tables.
#include <fstream>

#include "LedgerFixture.h"

namespace tradeledger::test {
namespace {

using namespace korvane;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

TEST_F(Ledger, AnOrderThatFinishesLeavesTheWorkingTableAndStaysInTheOrderTable) {
  Build();
  Open("all", 0);
  Open("working", 1);
  TOrder order = MakeOrder(7, '1');
  PlaceOrder(order);
  Sync();
  EXPECT_THAT(OrderIds("all"), ElementsAre(7));
  EXPECT_THAT(OrderIds("working"), ElementsAre(7));
  order.OrderState = '6';
  PlaceOrder(order);
  Sync();
  EXPECT_THAT(OrderIds("all"), ElementsAre(7));
  EXPECT_THAT(OrderIds("working"), IsEmpty());
  // The full reload keeps the same lists.
  ASSERT_EQ(hub.Raise(5, kTipReady), 0);
  EXPECT_THAT(OrderIds("all"), ElementsAre(7));
  EXPECT_THAT(OrderIds("working"), IsEmpty());
}

// The hub rewrites a stored order in place while the update thread may be
// reading it: both under the hub's data lock. One order posted over and
// over, back to back, is one row in the end, in its last state (under the
// race detector the reads meet the rewrites).
TEST_F(Ledger, AnOrderRewrittenBackToBackEndsInItsLastState) {
  Build();
  Open("all", 0);
  Open("working", 1);
  TOrder order = MakeOrder(7, '1');
  for (int i = 0; i < 200; ++i) {
    order.OrderState = i % 2 == 0 ? '1' : '5';
    order.MatchQty = i;
    PlaceOrder(order);
  }
  order.OrderState = '6';
  PlaceOrder(order);
  Sync();
  EXPECT_THAT(OrderIds("all"), ElementsAre(7));
  EXPECT_THAT(OrderIds("working"), IsEmpty());
}

// Events posted back to back each wake the waiting update thread (nothing
// polls the queue) and are all applied. Each wave names distinct orders: the
// hub fake rewrites a placed order's record in place.
TEST_F(Ledger, EventsPostedBackToBackAreAllApplied) {
  Build();
  Open("all", 0);
  Open("working", 1);
  std::vector<std::int32_t> ids, open;
  std::vector<TOrder> orders;
  for (std::int32_t id = 1; id <= 120; ++id) {
    orders.push_back(MakeOrder(id, '1'));
    PlaceOrder(orders.back());
    ids.push_back(id);
  }
  Sync();
  EXPECT_THAT(OrderIds("working"), UnorderedElementsAreArray(ids));
  for (TOrder& order : orders) {
    if (order.OrderId % 3 != 0) {
      open.push_back(order.OrderId);
      continue;
    }
    order.OrderState = '6';
    PlaceOrder(order);
  }
  Sync();
  EXPECT_THAT(OrderIds("all"), UnorderedElementsAreArray(ids));
  EXPECT_THAT(OrderIds("working"), UnorderedElementsAreArray(open));
  center->Stop();  // the idle thread wakes for the stop and ends
}

TEST_F(Ledger, StrategyOrdersGoToTheirOwnTablesOnly) {
  Build();
  Open("all", 0);
  Open("djx", 22);
  Open("trigger", 23);
  Open("acp", 15);
  PlaceOrder(MakeOrder(1, '1', "U000", 'D'));
  PlaceOrder(MakeOrder(2, '1', "U000", 'B'));
  PlaceOrder(MakeOrder(3, '1', "U000", 'A'));
  Sync();
  EXPECT_THAT(OrderIds("djx"), ElementsAre(1));
  EXPECT_THAT(OrderIds("trigger"), ElementsAre(2));
  EXPECT_THAT(OrderIds("acp"), ElementsAre(3));
  EXPECT_THAT(OrderIds("all"), ElementsAre(3));
}

TEST_F(Ledger, FundsInBaseCurrencyStayWhenZeroWhileOtherCurrenciesLeave) {
  Build();
  Open("funds", 17);
  ASSERT_EQ(hub.Place(hubfake::kMoney, MakeFunds("U000", "Base", 0)), 0);
  ASSERT_EQ(hub.Place(hubfake::kMoney, MakeFunds("U000", "CNY", 10)), 0);
  Sync();
  EXPECT_EQ(Query("funds").size(), 2u);
  ASSERT_EQ(hub.Place(hubfake::kMoney, MakeFunds("U000", "CNY", 0)), 0);
  Sync();
  auto rows = Rows<TMoney>("funds");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_STREQ(rows[0]->CurrencyNo, "Base");
}

TEST_F(Ledger, SixConditionTextsOfOneGroupKeepFive) {
  Build();
  Open("groups", 20);
  TConditionRecord records[6] = {};
  for (int i = 0; i < 6; ++i) {
    records[i].GroupId = 9;
    Put(records[i].Name, "g");
    Put(records[i].Text, "text" + std::to_string(i));
    center->Post(1056, &records[i], Origin::kShared);
  }
  Sync();
  auto rows = Rows<TConditionGroup>("groups");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(+rows[0]->TextCount, 5);
  EXPECT_STREQ(rows[0]->Texts[4], "text4");
}

TEST_F(Ledger, AGroupReplacedWhileItsRowIsHeldStaysReadable) {
  Build();
  Open("groups", 20);
  TConditionRecord first{};
  first.GroupId = 3;
  Put(first.Text, "one");
  center->Post(1056, &first, Origin::kShared);
  Sync();
  auto held = Rows<TConditionGroup>("groups");
  ASSERT_EQ(held.size(), 1u);
  TConditionRecord second = first;
  Put(second.Text, "two");
  center->Post(1056, &second, Origin::kShared);
  Sync();
  // The row still points at the record the query handed out: it is neither
  // freed (the sanitizer would stop here) nor changed under the reader.
  EXPECT_EQ(+held[0]->TextCount, 1);
  EXPECT_STREQ(held[0]->Texts[0], "one");
  auto fresh = Rows<TConditionGroup>("groups");
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(+fresh[0]->TextCount, 2);
}

TEST_F(Ledger, TrimmedOrdersLeaveEveryOrderTableAndTheExport) {
  Build();
  Open("all", 0);
  Open("djx", 22);
  TOrder plain = MakeOrder(1, '6');
  TOrder spread = MakeOrder(2, '1', "U000", 'D');
  PlaceOrder(plain);
  PlaceOrder(spread);
  Sync();
  ASSERT_EQ(Query("all").size(), 1u);
  ASSERT_EQ(Query("djx").size(), 1u);
  // The hub trims both and reports the order query's end.
  ASSERT_EQ(hub.Remove(hubfake::kOrder, plain), 1);
  ASSERT_EQ(hub.Remove(hubfake::kOrder, spread), 1);
  ASSERT_EQ(hub.Raise(28, 28), 0);
  Sync();
  // The export reads the marked table rebuilt, not the rows of the last query.
  const std::string path = folder + "/orders.txt";
  center->ExportTable("all", path.c_str(), 0);
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good());
  EXPECT_EQ(file.peek(), std::ifstream::traits_type::eof());
  EXPECT_THAT(OrderIds("djx"), IsEmpty());
  EXPECT_THAT(OrderIds("all"), IsEmpty());
}

TEST_F(Ledger, ALoginMergeThatDiscardsRecordsTakesTheirRowsAway) {
  Build();
  Open("all", 0);
  Open("fills", 2);
  TOrder order = MakeOrder(5, '1');
  PlaceOrder(order);
  ASSERT_EQ(hub.Place(hubfake::kMatch, MakeFill("M1", 2)), 0);
  Sync();
  ASSERT_EQ(Query("all").size(), 1u);
  ASSERT_EQ(Query("fills").size(), 2u);  // the fill and the total row
  ASSERT_EQ(hub.Clear(hubfake::kOrder), 0);
  ASSERT_EQ(hub.Clear(hubfake::kMatch), 0);
  ASSERT_EQ(hub.Raise(28, 53), 0);
  Sync();
  EXPECT_TRUE(Query("all").empty());
  EXPECT_TRUE(Query("fills").empty());
}

TEST_F(Ledger, AReloadAtOnceDropsQueuedHubEventsButKeepsSharedServicesOnes) {
  Build(/*startUpdate=*/false);  // nothing is applied until the reload ran
  Open("all", 0);
  Open("strategies", 13);
  TOrder purged = MakeOrder(8, '1');
  PlaceOrder(purged);  // queued: the update thread does not run yet
  TSpreadOrderRecord strategy{};
  strategy.Id = 44;
  center->Post(1044, &strategy, Origin::kShared);
  ASSERT_EQ(hub.Remove(hubfake::kOrder, purged), 1);
  ASSERT_EQ(hub.Raise(5, kTipReady), 0);  // runs the reload on the hub's thread
  center->Start(false);
  Sync();
  EXPECT_THAT(OrderIds("all"), IsEmpty());
  auto rows = Rows<TSpreadOrderRecord>("strategies");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(+rows[0]->Id, 44);
}

struct PageCase {
  bool repeat;
  size_t rows;
};

class SharedPages : public Ledger, public ::testing::WithParamInterface<PageCase> {};

// ServiceHost's SharedServices fake answers more than the 256 asked for, or
// the same page over and over: the walk keeps what fits and ends.
TEST_P(SharedPages, SelfMatchPagesAreCappedAndAWalkThatDoesNotAdvanceEnds) {
  ::setenv("FAKE_SELFMATCH", "300", 1);
  if (GetParam().repeat) ::setenv("FAKE_SELFMATCH_REPEAT", "1", 1);
  sharedPath = SHARED_FAKE_SO;
  Build();
  Open("selfmatch", 14);
  ASSERT_EQ(hub.Raise(5, kTipReady), 0);
  auto rows = Rows<TSelfMatchRecord>("selfmatch");
  EXPECT_EQ(rows.size(), GetParam().rows);
  TSelfMatchSummary summary{};
  ASSERT_TRUE(center->GetSelfMatchSummary("selfmatch", &summary));
  EXPECT_EQ(+summary.Counts[0], static_cast<int>(GetParam().rows));
}

INSTANTIATE_TEST_SUITE_P(Answers, SharedPages, ::testing::Values(PageCase{false, 300}, PageCase{true, 256}),
                         [](const auto& info) { return info.param.repeat ? "SamePageAgain" : "MoreThanAsked"; });

}  // namespace
}  // namespace tradeledger::test
