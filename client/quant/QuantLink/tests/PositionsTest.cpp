// The position tables, driven on an engine of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/QuantEngine.h"

namespace {

using korvane::PositionSummary;
using korvane::StrategyInfo;
using korvane::quantlink::CQuantEngine;

// One strategy's report for the key of user, sign, contract and hedge letter. The total is the sum
// of both sides, and the account fields stay zero.
PositionSummary Strategy(const char* user, const char* sign, const char* contract, char hedge, std::uint32_t lng,
                         std::uint32_t shrt = 0) {
  PositionSummary s{};
  std::strcpy(s.UserNo, user);
  std::strcpy(s.Sign, sign);
  std::strcpy(s.ContractNo, contract);
  s.Hedge = hedge;
  s.StrategyLong = lng;
  s.StrategyShort = shrt;
  s.StrategyQty = lng + shrt;
  return s;
}

// The phase letter decides whether a report raises an event: the last test here expects none for
// 'H' and one for 'C'.
StrategyInfo Info(std::uint32_t id, char phase = 'C') {
  StrategyInfo info{};
  info.Status.StrategyId = id;
  info.RunPhase = phase;
  return info;
}

// A ClientLink account position record (457 bytes).
std::vector<std::uint8_t> Account(const char* user, const char* sign, const char* contract, char direct, char hedge,
                                  std::uint32_t qty, std::uint32_t prev) {
  // Zero filling ends each copied text with a NUL and leaves every field that is not set at 0.
  std::vector<std::uint8_t> r(457, 0);
  std::strcpy(reinterpret_cast<char*>(&r[51]), user);
  std::strcpy(reinterpret_cast<char*>(&r[72]), sign);
  std::strcpy(reinterpret_cast<char*>(&r[93]), contract);
  r[194] = static_cast<std::uint8_t>(direct);
  r[195] = static_cast<std::uint8_t>(hedge);
  // Copied bytewise, since an element of a byte vector is not a std::uint32_t object that could be
  // assigned through a cast pointer.
  std::memcpy(&r[292], &qty, 4);
  std::memcpy(&r[296], &prev, 4);
  return r;
}

// Needs no lock: the tests drive the engine directly and read the events right after the call that
// raised them.
class Positions final : public korvane::IQuantSpi {
 public:
  std::vector<std::pair<std::uint32_t, bool>> events;  // head id, with data
  void OnQuantNotify(const korvane::QuantEventHead* head, const void* data) override {
    if (head->EventType == korvane::kQuantPositions) events.emplace_back(head->Status.StrategyId, data != nullptr);
  }
};

// Offers room for four rows although one is expected, so a surplus row shows up as a wrong count
// instead of being cut off. With no row at all the result is a zeroed summary.
PositionSummary Only(CQuantEngine& engine) {
  PositionSummary out[4]{};
  EXPECT_EQ(engine.GetPositionSummaries(0, out, 4), 1u);
  return out[0];
}

TEST(QuantLinkPositions, AStrategyBesideItsAccount) {
  CQuantEngine engine;
  StrategyInfo info = Info(1);
  PositionSummary s = Strategy("A", "S", "X", 'T', 2);
  engine.UpdateStrategyPosition(&info, &s);
  auto record = Account("A", "S", "X", 'B', 'T', 3, 0);
  engine.MergeAccountPosition(record.data());
  PositionSummary got = Only(engine);
  EXPECT_EQ(got.AccountLong, 3u);
  EXPECT_EQ(got.StrategyLong, 2u);
  // Account minus strategy: 3 - 2 = 1.
  EXPECT_EQ(got.Difference, 1);
  EXPECT_EQ(engine.GetPositionSummaryCount(), 1u);
  // Missing arguments change nothing.
  engine.UpdateStrategyPosition(nullptr, &s);
  engine.UpdateStrategyPosition(&info, nullptr);
  EXPECT_EQ(Only(engine).StrategyLong, 2u);
}

// Shares are kept by strategy id. Strategies 1 and 2 report 1 each, which makes 2; the second's
// new report of 0 replaces its own 1, which leaves 1 + 0 = 1.
TEST(QuantLinkPositions, StrategiesAddUpAndAReportReplacesItsOwnShare) {
  CQuantEngine engine;
  StrategyInfo one = Info(1), two = Info(2);
  PositionSummary s = Strategy("A", "S", "X", 'T', 1);
  engine.UpdateStrategyPosition(&one, &s);
  engine.UpdateStrategyPosition(&two, &s);
  EXPECT_EQ(Only(engine).StrategyLong, 2u);
  PositionSummary zero = Strategy("A", "S", "X", 'T', 0);
  engine.UpdateStrategyPosition(&two, &zero);
  EXPECT_EQ(Only(engine).StrategyLong, 1u);
  EXPECT_EQ(Only(engine).StrategyQty, 1u);
  // Another hedge letter is another key, in key order.
  PositionSummary spec = Strategy("A", "S", "X", 'S', 4);
  engine.UpdateStrategyPosition(&one, &spec);
  PositionSummary out[4]{};
  // 'S' comes first although 'T' was entered earlier. The first argument is the row to start from,
  // so the later call with 1 returns the 'T' row alone.
  ASSERT_EQ(engine.GetPositionSummaries(0, out, 4), 2u);
  EXPECT_EQ(out[0].Hedge, 'S');
  EXPECT_EQ(out[1].Hedge, 'T');
  ASSERT_EQ(engine.GetPositionSummaries(1, out, 4), 1u);
  EXPECT_EQ(out[0].Hedge, 'T');
}

// Today's part is the quantity minus the previous one, held at 0. Case {3, 5} would wrap to
// 4294967294 in unsigned arithmetic, while {5, 3} gives 2. The cases share one engine and one key,
// so Only also checks that buy and sell records land in the same row.
TEST(QuantLinkPositions, TodaysAccountQuantityIsNeverBelowZero) {
  CQuantEngine engine;
  const struct {
    std::uint32_t qty, prev, today;
    char direct;
  } kCases[] = {{3, 5, 0, 'B'}, {5, 3, 2, 'B'}, {4, 4, 0, 'S'}, {7, 1, 6, 'S'}};
  for (const auto& c : kCases) {
    auto record = Account("A", "S", "X", c.direct, 'T', c.qty, c.prev);
    engine.MergeAccountPosition(record.data());
    PositionSummary got = Only(engine);
    EXPECT_EQ(c.direct == 'B' ? got.AccountLongToday : got.AccountShortToday, c.today) << c.qty << "/" << c.prev;
    EXPECT_EQ(got.AccountQty, got.AccountLong + got.AccountShort);
  }
}

// Positions and accounts are cleared by separate calls with the strategy's id, and each has to
// leave nothing behind once its last user is gone.
TEST(QuantLinkPositions, TheLastStrategyGoneEmptiesTheTables) {
  CQuantEngine engine;
  StrategyInfo info = Info(1);
  PositionSummary s = Strategy("A", "S", "X", 'T', 2);
  engine.UpdateStrategyPosition(&info, &s);
  engine.AddStrategyAccount("A", "S", 1);
  EXPECT_TRUE(engine.HasStrategyAccount("A", "S"));
  engine.DropStrategyPositions(1);
  engine.RemoveStrategyAccounts(1);
  EXPECT_EQ(engine.GetPositionSummaryCount(), 0u);
  EXPECT_FALSE(engine.HasStrategyAccount("A", "S"));
}

// Strategy 1 uses the quotes of X and a series of Y, strategy 2 another series of Y. Removing
// strategy 1 therefore frees X but not Y, whose series are counted for each strategy.
TEST(QuantLinkPositions, AContractIsSubscribedWhileAnyStrategyUsesItsQuotesOrBars) {
  CQuantEngine engine;
  engine.AddQuoteSubscription("X", 1);
  engine.AddBarSubscription("Y", 'M', 1, 1);
  engine.AddBarSubscription("Y", 'M', 5, 2);
  EXPECT_TRUE(engine.IsContractSubscribed("X"));
  EXPECT_TRUE(engine.IsContractSubscribed("Y"));
  EXPECT_FALSE(engine.IsContractSubscribed("Z"));
  engine.RemoveStrategySubscriptions(1);
  EXPECT_FALSE(engine.IsContractSubscribed("X"));
  EXPECT_TRUE(engine.IsContractSubscribed("Y")) << "strategy 2 still has a series of it";
  engine.RemoveStrategySubscriptions(2);
  EXPECT_FALSE(engine.IsContractSubscribed("Y"));
}

// The same report is given twice, first in phase 'H' and then in phase 'C', and only the second is
// told. Dropping the positions raises one more event with id 0 and no data, since it speaks of the
// tables and not of one strategy.
TEST(QuantLinkPositions, EventTwelveFromStrategyReportsOnlyInRealTime) {
  CQuantEngine engine;
  Positions spy;
  engine.AddSpi(&spy);
  PositionSummary s = Strategy("A", "S", "X", 'T', 1);
  StrategyInfo history = Info(7, 'H');
  engine.UpdateStrategyPosition(&history, &s);
  EXPECT_TRUE(spy.events.empty());
  StrategyInfo live = Info(7, 'C');
  engine.UpdateStrategyPosition(&live, &s);
  ASSERT_EQ(spy.events.size(), 1u);
  EXPECT_EQ(spy.events[0].first, 7u);
  EXPECT_TRUE(spy.events[0].second) << "the merged summary as data";
  engine.DropStrategyPositions(7);
  ASSERT_EQ(spy.events.size(), 2u);
  EXPECT_EQ(spy.events[1].first, 0u) << "zero head";
  EXPECT_FALSE(spy.events[1].second);
  // The spy is declared after the engine and so destroyed before it; without this call the engine
  // would be left holding a dead pointer.
  engine.RemoveSpi(&spy);
}

}  // namespace
