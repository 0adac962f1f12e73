// The local arbitrage tab's lists and the spreads other windows hand it,
// over ClientLink's shared fake and the installation's texts: the account
// walk, the list entries, quote clicks, synchronized orders and local
// positions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ArbitrageFixture.h"
#include "LocalArbitrageLists.h"
#include "SpreadHandOver.h"
#include "korvane/PipeRecords.h"

namespace autoorder_arbitrage_handover_test {
namespace {

constexpr const char kHandLegA[] = "DCE|F|A|2305";
constexpr const char kHandLegB[] = "DCE|F|A|2309";
constexpr const char kHandSpread[] = "SP a2305&a2309";

class HandOverFixture : public autoorder_arbitrage_test::ArbitrageFixture {
 protected:
  void SetUp() override {
    ArbitrageFixture::SetUp();
    link.AddCommodity("DCE|F|A", "DCE|F|A", 0);
    for (const char* c : {kHandLegA, kHandLegB}) link.AddContract(c);
    using Leg = fakes::FakeClientLink::SpreadLeg;
    ASSERT_TRUE(link.AddSpreadDef(kHandSpread, {Leg{kHandLegA, 'B', 1}, Leg{kHandLegB, 'S', 1}}, 'C', 1, 1, "A-B"));
  }
  // The login is zeroed apart from the ready flag and the type, so it carries no name and the walk
  // has to fall back on the user number. Calls append users in the order in which the walk later
  // meets them, which is what the 't' and fifty-record tests build on.
  void User(const std::string& user, const std::string& sign, bool ready, char type = 'n') {
    korvane::TLoginInfo login{};
    login.IsReady = ready ? 1 : 0;
    login.UserType = type;
    link.SetUserLogin(user, sign, login);
  }
  // Lists the keys in the container's own order, so the comparisons also pin where the empty entry
  // stands: before every user number.
  static std::vector<std::string> Keys(const autoorder::ArbitrageAccounts& a) {
    std::vector<std::string> keys;
    for (const auto& [key, entry] : a) keys.push_back(key);
    return keys;
  }

};

using ArbitrageHandOver = HandOverFixture;

TEST_F(ArbitrageHandOver, TheAccountWalkOffersReadyLoginsUpToAUserOfTypeT) {
  autoorder::ArbitrageAccounts accounts;
  // A null interface is a failure, while an interface without any login succeeds with an empty
  // list. With no account there is no change text either.
  EXPECT_FALSE(autoorder::FillArbitrageAccounts(nullptr, accounts));
  ASSERT_TRUE(autoorder::FillArbitrageAccounts(link.Api(), accounts));
  EXPECT_TRUE(accounts.empty());
  EXPECT_FALSE(autoorder::UserNoChangeText(accounts).has_value());

  User("10001", "S1", true);
  User("10002", "S1", false);  // not ready: not offered
  ASSERT_TRUE(autoorder::FillArbitrageAccounts(link.Api(), accounts));
  EXPECT_EQ(Keys(accounts), (std::vector<std::string>{"10001"}));
  // Indexing with [] adds a missing key, so the key list is compared before any entry is looked up
  // this way.
  EXPECT_EQ(accounts["10001"].UserName, "10001") << "no name: the user number";
  EXPECT_EQ(autoorder::UserNoChangeText(accounts), "user=10001");

  User("10003", "S2", true);
  User("10004", "S2", true, 't');  // ends the walk
  User("10005", "S2", true);
  ASSERT_TRUE(autoorder::FillArbitrageAccounts(link.Api(), accounts));
  // The user of type 't' is left out together with all who follow, though 10005 is ready. With two
  // accounts left, an empty entry is added in front, and the change text below is then built from
  // it and names no user.
  EXPECT_EQ(Keys(accounts), (std::vector<std::string>{"", "10001", "10003"}));
  EXPECT_EQ(accounts[""].Sign, "S1") << "the empty entry carries the first account's sign";
  EXPECT_EQ(accounts[""].UserNo, "");
  EXPECT_EQ(autoorder::UserNoChangeText(accounts), "user=");
}

TEST_F(ArbitrageHandOver, TheWalkReadsAtMostFiftyRecords) {
  for (int k = 0; k < 60; ++k) User("2" + std::to_string(1000 + k), "S1", true);
  autoorder::ArbitrageAccounts accounts;
  ASSERT_TRUE(autoorder::FillArbitrageAccounts(link.Api(), accounts));
  EXPECT_EQ(accounts.size(), 51u);  // fifty and the empty entry
  // The numbers run from 21000 to 21059, so the fiftieth record is 21049 and 21050 is the first
  // one not read.
  EXPECT_EQ(accounts.count("21049"), 1u);
  EXPECT_EQ(accounts.count("21050"), 0u);
}

TEST_F(ArbitrageHandOver, LegAChoosesForEveryShownLegAndLegBForItselfOnly) {
  User("10001", "S1", true);
  autoorder::ArbitrageAccounts accounts;
  ASSERT_TRUE(autoorder::FillArbitrageAccounts(link.Api(), accounts));
  autoorder::TArbitrageLegAccounts legs;
  // Reset preselects an account only where there is no choice to make: one account goes to all
  // four legs, even unused ones, while several leave the legs blank.
  legs.Reset(accounts);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(legs.UserNo[i], "10001") << i;
  EXPECT_EQ(legs.Sign[3], "S1");

  User("10002", "S2", true);
  User("10003", "S3", true);
  ASSERT_TRUE(autoorder::FillArbitrageAccounts(link.Api(), accounts));
  legs.Reset(accounts);
  EXPECT_EQ(legs.UserNo[0], "") << "several accounts: none chosen yet";
  // Select returns the indexes of the legs it changed. The last argument is the number of legs
  // shown, so a choice on leg A reaches legs 0 to 2 here and stops before leg 3. Each changed leg
  // takes the account's sign along with its number.
  EXPECT_EQ(legs.Select(accounts, 0, "10002", 3), (std::vector<int>{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(legs.UserNo[i], "10002") << i;
  EXPECT_EQ(legs.Sign[2], "S2");
  EXPECT_EQ(legs.UserNo[3], "") << "leg D is not in use";
  // A choice on leg B changes index 1 alone; legs A and C keep 10002 from the step before.
  EXPECT_EQ(legs.Select(accounts, 1, "10003", 3), (std::vector<int>{1}));
  EXPECT_EQ(legs.UserNo[0], "10002");
  EXPECT_EQ(legs.UserNo[1], "10003");
  EXPECT_EQ(legs.Sign[1], "S3");
  EXPECT_EQ(legs.UserNo[2], "10002");
  // A text that is no account leaves the legs as they were.
  legs.Select(accounts, 0, "99999", 3);
  EXPECT_EQ(legs.UserNo[0], "10002");
  EXPECT_EQ(legs.UserNo[1], "10003");
}

TEST_F(ArbitrageHandOver, ListsFollowTheLegCountAndModeTextsNameTheirLeg) {
  // Texts 22 and 31 belong to every leg count. Between them lie two runs of four, 23 to 26 and 27
  // to 30, one text per leg, and each run is cut to the leg count: two legs keep 23, 24, 27 and
  // 28.
  EXPECT_EQ(autoorder::SpreadModeTexts(2), (std::vector<unsigned>{22, 23, 24, 27, 28, 31}));
  EXPECT_EQ(autoorder::SpreadModeTexts(3), (std::vector<unsigned>{22, 23, 24, 25, 27, 28, 29, 31}));
  EXPECT_EQ(autoorder::SpreadModeTexts(4), (std::vector<unsigned>{22, 23, 24, 25, 26, 27, 28, 29, 30, 31}));
  // Texts 263 and 264 join the list for two legs only. With the flag set, the list is replaced by
  // 271 to 274 instead of being extended.
  EXPECT_EQ(autoorder::OpenCloseTexts(2, false), (std::vector<unsigned>{18, 19, 20, 263, 264}));
  EXPECT_EQ(autoorder::OpenCloseTexts(3, false), (std::vector<unsigned>{18, 19, 20}));
  EXPECT_EQ(autoorder::OpenCloseTexts(2, true), (std::vector<unsigned>{271, 272, 273, 274}));
  // Indexed by text number less 22: text 25 names leg index 2, while 22 and 31 name no leg and
  // give -1.
  const int legs[] = {-1, 0, 1, 2, 3, 0, 1, 2, 3, -1};
  for (unsigned k = 0; k < 10; ++k)
    EXPECT_EQ(autoorder::ModeTextLeg(autoorder::GetLangText(22 + k)), legs[k]) << 22 + k;
  EXPECT_EQ(autoorder::ModeTextLeg(L""), -1);
}

TEST_F(ArbitrageHandOver, QuoteClicksPickTheSide) {
  struct Case {
    bool same;
    char direction;
    bool sameDirect;
    char side;  // 0: nothing changes
  };
  // The first flag matters only while the direction is 'N': there it suppresses the change, but
  // with 'S' the side is still set. The last flag turns the result round, so 'B' gives 'S' and an
  // undecided 'N' gives 'B' instead of 'S'.
  for (const Case& c : {Case{true, 'N', false, 0}, Case{false, 'N', false, 'S'}, Case{false, 'B', false, 'B'},
                        Case{true, 'S', false, 'S'}, Case{false, 'S', true, 'B'}, Case{false, 'B', true, 'S'},
                        Case{false, 'N', true, 'B'}, Case{true, 'N', true, 0}}) {
    SCOPED_TRACE(std::string(1, c.direction) + (c.same ? " same" : "") + (c.sameDirect ? " sameDirect" : ""));
    const auto side = autoorder::QuoteClickSide(c.same, c.direction, c.sameDirect);
    EXPECT_EQ(side.has_value(), c.side != 0);
    if (side) EXPECT_EQ(*side, c.side);
  }
  korvane::TSpreadDefEntry def{};
  ASSERT_EQ(link.Api()->GetSpreadDefs(kHandSpread, &def, 1, false, 'N'), 1);
  autoorder::InvertLegs(def);
  EXPECT_EQ(def.LegDirect[0], 'S');
  EXPECT_EQ(def.LegDirect[1], 'B');
  // A flip that turned everything other than 'B' into 'B' would fill the unused third leg; its
  // zero has to survive.
  EXPECT_EQ(def.LegDirect[2], 0) << "legs past the count stay";
}

// Builds a two-leg row whose legs have opposite directions. Most fields differ between the legs or
// are set on one leg alone, so a value copied from the wrong leg or field shows up in the checks.
korvane::TSpreadOrderData SyncRow(char legA, char offsetA, char offsetB) {
  korvane::TSpreadOrderData row{};
  korvane::TSpreadOrder& o = row.Order;
  std::strcpy(o.SpreadNo, kHandSpread);
  o.LegDirect[0] = legA;
  o.LegDirect[1] = legA == 'B' ? 'S' : 'B';
  o.LegCount = 2;
  o.LegPriceType[0] = 0x102;  // the low byte counts
  o.LegPriceType[1] = 3;
  o.LegPriceOffset[0] = 4;
  o.LegOption[1] = 1;
  o.LegOptionValue[1] = 7;
  o.LegRatio[0] = 2;
  o.LegRatio[1] = 3;
  std::strcpy(o.LegUserNo[0], "10001");
  std::strcpy(o.LegUserNo[1], "10002");
  o.LegOffset[0] = offsetA;
  o.LegOffset[1] = offsetB;
  o.SpreadMode = 6;
  o.OrderQty = 5;
  o.TriggerPrice = 12.5;
  o.SecondTrigger = 1;
  o.SecondQty = 2;
  return row;
}

TEST_F(ArbitrageHandOver, ASynchronizedOrderBringsItsLegsQuantityPriceAndOpenClose) {
  const auto sync = autoorder::SynchronizeFromRow(link.Api(), SyncRow('B', 'O', 'C'));
  ASSERT_TRUE(sync.has_value());
  // The side is the opposite of the first leg's direction, while the legs themselves are taken
  // over as the row has them. The sold row further down gives the mirror image, side 'B' with
  // first leg 'S'.
  EXPECT_EQ(sync->Side, 'S') << "bought as defined: shown with \"<=\"";
  EXPECT_EQ(sync->Spread.LegDirect[0], 'B');
  EXPECT_EQ(sync->Spread.LegDirect[1], 'S');
  EXPECT_EQ(sync->Config.ShortValue, 6);
  // The row holds 0x102 here; keeping the low byte gives 2, which PriceBasisEntry turns into list
  // entry 1 below.
  EXPECT_EQ(sync->Config.LegCode[0], 2);
  EXPECT_EQ(sync->Config.LegCode[1], 3);
  EXPECT_EQ(sync->Config.LegNumber[0], 4);
  EXPECT_EQ(sync->Config.LegFlag[1], 1);
  EXPECT_EQ(sync->Config.LegNumber2[1], 7);
  // The ratio lands in LegValue, the option value in LegNumber2 and the price offset in LegNumber,
  // so the three numbers of a leg are easy to mix up.
  EXPECT_EQ(sync->Config.LegValue[1], 3);
  EXPECT_EQ(sync->LegUserNo[1], "10002");
  EXPECT_EQ(sync->Qty, 5u);
  EXPECT_EQ(sync->Price, 12.5);
  EXPECT_TRUE(sync->SecondTrigger);
  EXPECT_EQ(sync->SecondQty, 2u);
  EXPECT_EQ(sync->OffsetText, 271);
  EXPECT_EQ(autoorder::PriceBasisEntry(sync->Config.LegCode[0]), 1);

  const auto sold = autoorder::SynchronizeFromRow(link.Api(), SyncRow('S', 'C', 'O'));
  ASSERT_TRUE(sold.has_value());
  EXPECT_EQ(sold->Side, 'B');
  EXPECT_EQ(sold->Spread.LegDirect[0], 'S');
  EXPECT_EQ(sold->OffsetText, 272);

  struct Case {
    char first, second;
    int text;
  };
  // 'T' counts as a close like 'C': 'O' with 'T' gives 271 and 'T' with 'C' gives 19. A first leg
  // of 'N' gives 0, which is a known answer, whereas a zero byte gives -1 for no answer.
  for (const Case& c : {Case{'O', 'C', 271}, Case{'O', 'T', 271}, Case{'O', 'O', 18}, Case{'C', 'O', 272},
                        Case{'T', 'C', 19}, Case{'N', 'O', 0}, Case{0, 'O', -1}})
    EXPECT_EQ(autoorder::SynchronizedOffsetText(c.first, c.second), c.text) << c.first << c.second;
  // Either letter case works: 'G' is entry 0 and 'L' is entry 1. Anything else, a zero byte
  // included, selects nothing and gives -1.
  const char conditions[] = {'G', 'g', 'L', 'l', 0, 'N'};
  const int entries[] = {0, 0, 1, 1, -1, -1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(autoorder::ConditionEntry(conditions[k]), entries[k]) << k;
  EXPECT_EQ(sync->Condition, -1) << "the row names no condition";

  korvane::TSpreadOrderData unknown = SyncRow('B', 'O', 'C');
  std::strcpy(unknown.Order.SpreadNo, "SP x&y");
  EXPECT_FALSE(autoorder::SynchronizeFromRow(link.Api(), unknown).has_value());
}

TEST_F(ArbitrageHandOver, ALocalPositionIsShownAsTheOrderThatClosesIt) {
  korvane::TSpreadRowData row{};
  std::strcpy(row.SpreadNo, kHandSpread);
  row.Direct = 'B';
  row.LegDirect[0] = 'B';
  row.LegDirect[1] = 'S';
  std::strcpy(row.UserNo, "10001");
  row.Qty = 4;
  row.Price = 30;
  auto hold = autoorder::LoadLocalHold(link.Api(), row);
  ASSERT_TRUE(hold.has_value());
  // Closing needs the opposite legs, so both directions are inverted against the row. The side
  // then follows the same rule as for a synchronized order: first leg 'S' is shown as side 'B'.
  EXPECT_EQ(hold->Spread.LegDirect[0], 'S') << "the bought first leg is sold";
  EXPECT_EQ(hold->Spread.LegDirect[1], 'B');
  EXPECT_EQ(hold->Side, 'B');
  EXPECT_EQ(hold->Account, "10001");
  EXPECT_EQ(hold->Qty, 4u);
  EXPECT_EQ(hold->Price, 30);
  // 19 is the closing text, the same one SynchronizedOffsetText gives when both legs close.
  EXPECT_EQ(hold->OffsetText, 19u);
  EXPECT_FALSE(hold->Config.has_value());

  // A configuration, local list first; its hedge byte sets the button.
  korvane::TSpreadConfig config{};
  // The key has to equal the row's SpreadNo for the configuration to be found; without a match the
  // hold is still returned, as above, just with no Config.
  std::strcpy(config.SpreadKey, kHandSpread);
  config.Reserved632[0] = 'B';
  config.LegCode[0] = 1;
  link.AddLocalSpreadConfig(config);
  hold = autoorder::LoadLocalHold(link.Api(), row);
  ASSERT_TRUE(hold.has_value() && hold->Config.has_value());
  EXPECT_EQ(autoorder::ConfigHedgeLabel(hold->Config->Reserved632[0], true), 'B');
  // An unset byte falls back to 'T'. When the flag is false the label is 'N' whatever the byte
  // says.
  EXPECT_EQ(autoorder::ConfigHedgeLabel(hold->Config->Reserved632[1], true), 'T');
  EXPECT_EQ(autoorder::ConfigHedgeLabel('B', false), 'N');
  EXPECT_EQ(autoorder::PriceBasisEntry(hold->Config->LegCode[0]), 0);
  // Indexed by price code, giving the list entry: code 0 is entry 2 and code 1 is entry 0. It is
  // the exact inverse of PriceTypeCode, so a change to one table needs the other changed too.
  const int entries[] = {2, 0, 1, 3};
  for (int type = 0; type < 4; ++type) EXPECT_EQ(autoorder::PriceBasisEntry(type), entries[type]);

  std::strcpy(row.SpreadNo, "SP x&y");
  EXPECT_FALSE(autoorder::LoadLocalHold(link.Api(), row).has_value());
}

}  // namespace
}  // namespace autoorder_arbitrage_handover_test
