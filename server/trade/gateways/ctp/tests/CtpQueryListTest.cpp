// The pending query list, the keyed bill store, the rate entries' readiness
// check and the bill request's holder entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CtpQueryList.h"
#include "CtpRates.h"
#include "CtpctTrade.h"

namespace ctp {
namespace {

// The arguments of one posted query. The user is the same in all cases, so two posts differ only
// in kind, instrument or hedge.
struct Post {
  int kind;
  const char* instrument;
  char hedge;
};

TEST(CtpQueryList, DropsOnlyWhatAlreadyWaits) {
  struct Case {
    const char* name;
    std::vector<Post> posts;
    size_t waiting;
  };
  const Case cases[] = {
      {"same commission twice", {{11, "cu2309", 'N'}, {11, "cu2309", 'N'}}, 1},
      {"two commissions", {{11, "cu2309", 'N'}, {11, "cu2311", 'N'}}, 2},
      {"same margin hedge", {{10, "m2309", 'T'}, {10, "m2309", 'T'}}, 1},
      {"two margin hedges", {{10, "m2309", 'T'}, {10, "m2309", 'B'}}, 2},
      // An option's margin waits as its underlying; its own key never matches again.
      {"option margin twice", {{10, "m2309-C-3000", 'T'}, {10, "m2309-C-3000", 'T'}}, 2},
      {"combination details", {{18, "", 'N'}, {18, "", 'N'}, {18, "", 'N'}}, 1},
      {"initial kinds", {{1, "", 'N'}, {2, "", 'N'}, {12, "", 'N'}, {20, "", 'N'}, {1, "", 'N'}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CtpQueryList list;
    for (const Post& p : c.posts) list.post_query_task(make_task(p.kind, "u1", p.instrument, p.hedge));
    EXPECT_EQ(list.pending_count(), c.waiting);
  }
  CtpQueryList list;
  list.post_query_task(make_task(10, "u1", "m2309-C-3000", 'T'));
  auto task = list.take_pending();
  ASSERT_TRUE(task.has_value());
  // The option's contract was replaced by its underlying when it was posted, so whoever takes the
  // task asks for the margin of m2309.
  EXPECT_STREQ(task->text2, "m2309");
  EXPECT_FALSE(list.take_pending().has_value());
}

TEST(CtpQueryList, KeyedStoreKeepsTheFirst) {
  CtpQueryList list;
  EXPECT_TRUE(list.post_keyed_task("u120240105", make_task(17, "u1", "20240105", 'N', 7)));
  EXPECT_FALSE(list.post_keyed_task("u120240105", make_task(17, "u1", "20240105", 'N', 8)));
  auto task = list.take_keyed();
  ASSERT_TRUE(task.has_value());
  // The value of the first post survives: a second post under the same key is refused and does not
  // update the waiting task.
  EXPECT_EQ(task->value, 7);
  EXPECT_FALSE(list.take_keyed().has_value());
}

// Readiness and reporting are separate: an entry can be ready while its exchange is unknown, but
// the report waits until the product's exchange has been set.
TEST(CtpRates, ReadyByHedgeAndReportedOnlyWithAKnownExchange) {
  RateBook book;
  InstrumentExchangeMap exchanges;
  std::vector<std::string> reported;
  auto report = [&](const korvane::TCalcParam& p) { reported.push_back(p.Contract.ExchangeNo); };
  EXPECT_FALSE(book.rates_ready("u1", "SR309", 'T', exchanges, report));  // no entry
  book.Update("u1^SR309", [](RateEntry& e) {
    // "NONE" stands for an exchange not known yet. The cast relies on the entry's param starting
    // with the layout of SingleLeg.
    leg_to_local(nullptr, "s", "NONE", "SR309", reinterpret_cast<gateway::SingleLeg&>(e.param));
    e.specMarginSet = true;
  });
  struct Case {
    char hedge;
    bool ready;
  };
  // Only the speculative margin has been set, and it serves the hedges 'T' and 'S'. 'B' and 'N'
  // need rates this entry does not have.
  for (Case c : {Case{'T', true}, Case{'S', true}, Case{'B', false}, Case{'N', false}}) {
    SCOPED_TRACE(c.hedge);
    EXPECT_EQ(book.rates_ready("u1", "SR309", c.hedge, exchanges, report), c.ready);
  }
  EXPECT_TRUE(reported.empty());  // the product is still unknown
  exchanges.Set("SR", "CZCE");
  EXPECT_TRUE(book.rates_ready("u1", "SR309", 'T', exchanges, report));
  ASSERT_EQ(reported.size(), 1u);
  // The exchange found through the product SR is put into the reported entry in its local form, so
  // "CZCE" comes out as "ZCE".
  EXPECT_EQ(reported[0], "ZCE");
}

TEST(CtpctTrade, DroppedDuplicateBillKeepsNoRequest) {
  CtpctTrade adapter(CtpBuild{true, "CtpV6Gateway", "none.so"});
  korvane::TBillQry bill{};
  std::strcpy(bill.UserNo, "u1");
  bill.BillType = 'D';
  std::strcpy(bill.BillDate, "2024-01-05");
  EXPECT_EQ(adapter.QryBill(&bill), 0);
  // The duplicate also answers 0, so the caller cannot tell it from the first. What matters is
  // that its holder entry goes away again; otherwise one would remain for a task that never runs.
  EXPECT_EQ(adapter.QryBill(&bill), 0);
  EXPECT_EQ(adapter.query_list().keyed_count(), 1u);
  EXPECT_EQ(adapter.request_holder_size(), 1u);
  bill.BillType = 'M';
  EXPECT_EQ(adapter.QryBill(&bill), 0);  // a monthly bill has its own key
  EXPECT_EQ(adapter.request_holder_size(), 2u);
  std::vector<std::string> days;
  while (auto task = adapter.query_list().take_keyed()) days.push_back(task->text2);
  // The dashes are removed and a monthly bill keeps only year and month. It was posted last but
  // comes out first, so the keyed store does not follow the order of posting.
  EXPECT_EQ(days, (std::vector<std::string>{"202401", "20240105"}));
}

TEST(CtpctTrade, BankTransferDirections) {
  CtpctTrade adapter(CtpBuild{false, "CtpGateway", "none.so"});
  korvane::TBankTransferReq transfer{};
  transfer.TransferDirect = 'X';
  // The direction is checked before the API object, since an unknown one gives -3 although there
  // is no API object here either.
  EXPECT_EQ(adapter.BankTransfer(&transfer), -3);
  transfer.TransferDirect = 'I';
  EXPECT_EQ(adapter.BankTransfer(&transfer), 1);  // no API object yet
}

}  // namespace
}  // namespace ctp

namespace ctp {
namespace {

// Twelve ticks with a bill, two pending queries and a funds period of 3.
TEST(CtpQueryList, TimerDrainsBillsFirstThenOneEntryATick) {
  CtpQueryList list;
  list.post_query_task(make_task(11, "u1", "cu2309"));
  list.post_query_task(make_task(1));
  // Posted last but drained first, because keyed bills go ahead of the pending list.
  list.post_keyed_task("u120240105", make_task(17, "u1", "20240105", 'Y', 5));
  std::atomic<int> counter{0};
  std::vector<int> kinds;
  for (int tick = 0; tick < 12; ++tick)
    drain_one(list, counter, 3, [&](const CtpQryTask& task) { kinds.push_back(task.kind); });
  EXPECT_EQ(kinds, (std::vector<int>{17, 11, 1, 9, 9, 9}));  // then funds on every third tick

  // With a long period and a full list the funds still go every tenth tick.
  for (int i = 0; i < 20; ++i) list.post_query_task(make_task(1));
  // The counter lives outside drain_one and carries the funds period from tick to tick, so the
  // second run has to start it from zero.
  counter = 0;
  kinds.clear();
  for (int tick = 0; tick < 10; ++tick)
    drain_one(list, counter, 100, [&](const CtpQryTask& task) { kinds.push_back(task.kind); });
  // Ten ticks cannot empty a list of 20 and the period of 100 is far off, so only the limit of ten
  // ticks brings the funds query in. Without it a long list would hold the funds back.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 9), 1);
  EXPECT_EQ(kinds.back(), 9);
}

}  // namespace
}  // namespace ctp
