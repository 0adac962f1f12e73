// The tick: intervals counted in ticks, reset and change notices and who
// re-arms them.
#include "LedgerFixture.h"

namespace tradeledger::test {
namespace {

using namespace korvane;

size_t CountOf(const std::vector<Notice>& notices, const std::string& kind, const std::string& table) {
  size_t n = 0;
  for (const auto& notice : notices) n += notice.kind == kind && notice.table == table ? 1 : 0;
  return n;
}

TEST_F(Ledger, IntervalsCountInTicksOfFiftyMilliseconds) {
  Build();
  Open("fast", 0, 0, false, true, 0);    // below 50: every tick
  Open("slow", 0, 0, false, true, 200);  // every fourth tick
  auto first = Ticks(1);
  EXPECT_EQ(CountOf(first, "reset", "fast"), 1u);
  EXPECT_EQ(CountOf(first, "reset", "slow"), 0u);
  auto next = Ticks(2);
  EXPECT_EQ(CountOf(next, "reset", "slow"), 0u);
  auto fourth = Ticks(1);
  EXPECT_EQ(CountOf(fourth, "reset", "slow"), 1u);
  EXPECT_EQ(CountOf(fourth, "rows", "slow"), 1u);
}

TEST_F(Ledger, APushedOrderTableIsToldOnceThenOnlyAfterAQueryAConfigurationOrAReload) {
  Build();
  Open("orders", 0);
  Open("quiet", 0, 0, false, /*push=*/false);
  auto first = Ticks(1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].kind, "reset");
  EXPECT_EQ(first[1].kind, "rows");
  EXPECT_TRUE(first[1].keys.empty());
  EXPECT_EQ(CountOf(first, "reset", "quiet") + CountOf(first, "rows", "quiet"), 0u);

  PlaceOrder(MakeOrder(1, '1'));
  Sync();
  EXPECT_TRUE(Ticks(3).empty()) << "a change alone sends nothing";

  Query("orders");
  auto afterQuery = Ticks(1);
  EXPECT_EQ(CountOf(afterQuery, "rows", "orders"), 1u);
  EXPECT_EQ(CountOf(afterQuery, "reset", "orders"), 0u);

  ASSERT_TRUE(Configure("orders", {}));
  auto afterConfig = Ticks(1);
  EXPECT_EQ(CountOf(afterConfig, "reset", "orders"), 1u);
  EXPECT_EQ(CountOf(afterConfig, "rows", "orders"), 1u);

  ASSERT_EQ(hub.Raise(5, kTipReady), 0);  // the full reload
  auto afterReload = Ticks(2);
  EXPECT_EQ(CountOf(afterReload, "reset", "orders"), 1u);
  EXPECT_EQ(CountOf(afterReload, "rows", "orders"), 0u);
}

TEST_F(Ledger, AnAlgorithmChildTableIsResetOnEveryDueTick) {
  Build();
  Open("children", 29, 0, false, true, 100);
  Open("parents", 28, 0, false, true, 100);
  auto notices = Ticks(6);
  EXPECT_EQ(CountOf(notices, "reset", "children"), 3u);
  EXPECT_EQ(CountOf(notices, "reset", "parents"), 1u);
}

TEST_F(Ledger, ANewFillContractSendsTheSortedContractKeys) {
  Build();
  Open("totals", 4);
  Ticks(1);
  TMatch fills[3] = {MakeFill("M1", 1, "2409"), MakeFill("M2", 1, "2405"), MakeFill("M3", 1, "")};
  Put(fills[2].Contract.ContractNo1, "2401");
  Put(fills[2].Contract.CommodityNo, "ZZZZZZZZZZ");
  for (auto* m : {&fills[0], &fills[1], &fills[2]}) center->Post(1040, m, Origin::kHub);
  Sync();
  auto notices = Ticks(1);
  ASSERT_EQ(CountOf(notices, "rows", "totals"), 1u);
  std::vector<std::string> keys;
  for (const auto& n : notices) {
    if (n.kind == "rows") keys = n.keys;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"AP2405", "AP2409", "ZZZZZZZZZZ2401"}));
  TMatch again = MakeFill("M5", 2, "2409");
  center->Post(1040, &again, Origin::kHub);
  Sync();
  EXPECT_TRUE(Ticks(1).empty()) << "a known contract re-arms nothing";
}

// A spread position of a new contract re-arms the position and spread tables;
// every spread position re-arms the K26 table, even for a known contract.
TEST_F(Ledger, SpreadPositionsReArmThePositionSpreadAndKeyTables) {
  Build();
  Open("positions", 5);
  Open("spreads", 8);
  Open("keys", 26);
  Open("orders", 0);
  Ticks(1);
  TPositionSummary s{};
  Put(s.Sign, "S000");
  Put(s.UserNo, "U000");
  Put(s.Contract.ExchangeNo, "ZCE");
  s.Contract.CommodityType = 'F';
  Put(s.Contract.CommodityNo, "AP");
  Put(s.Contract.ContractNo1, "2405");
  s.TotalQtyBuyT = 1;
  ASSERT_EQ(hub.Place(hubfake::kContractSummary, s), 0);
  Sync();
  auto notices = Ticks(1);
  EXPECT_EQ(CountOf(notices, "rows", "positions"), 1u);
  EXPECT_EQ(CountOf(notices, "rows", "spreads"), 1u);
  EXPECT_EQ(CountOf(notices, "rows", "keys"), 1u);
  EXPECT_EQ(CountOf(notices, "rows", "orders"), 0u);
  for (const auto& n : notices) {
    if (n.table == "keys") EXPECT_EQ(n.keys, (std::vector<std::string>{"^U000^ZCE|F|AP|2405^1^0^0^0^"}));
    if (n.table == "positions") EXPECT_EQ(n.keys, (std::vector<std::string>{"AP2405"}));
  }
  s.TotalQtyBuyT = 2;
  ASSERT_EQ(hub.Place(hubfake::kContractSummary, s), 0);
  Sync();
  notices = Ticks(1);
  EXPECT_EQ(CountOf(notices, "rows", "positions"), 0u) << "a known contract";
  EXPECT_EQ(CountOf(notices, "rows", "keys"), 1u);
}

}  // namespace
}  // namespace tradeledger::test
