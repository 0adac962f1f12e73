// The simulated account's rules on an engine of this process: the opening
// limits, the booking of signals with its matching of closes against the
// openings of their own account and hedge, the round trips, the funds
// checks, the price, quantity and cover preparation of the signals, the
// stop price and the contract's display name.
#include <gtest/gtest.h>

#include <cmath>

#include "StrategyHostRig.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {
namespace {

using testing::Contract;
using testing::RecordingSupport;

constexpr const char* kBookAp = "ZCE|F|AP|605";     // tick 1, offsets 'C'
constexpr const char* kBookCu = "SHFE|F|CU|2309";   // tick 0.5, offsets 'T'
constexpr const char* kBookIf = "CFFEX|F|IF|2309";  // tick 0.2, offsets 'T'
constexpr const char* kBookSp = "ZCE|S|AP|605";     // a spread

// An engine that was never started (its frames go nowhere): strategy 7,
// account A001, funds 1,000,000, fees of one per lot.
struct BookEngine {
  explicit BookEngine(std::uint32_t language = 2) : api(&engine), engine(api, support) {
    StartArgs a;
    a.StrategyId = 7;
    a.Language = language;
    a.Name = "MA";
    engine.SetArgs(a);
    StrategyConfig c = DefaultStrategyConfig();
    std::strcpy(c.UserNo[0], "A001");
    std::strcpy(c.UserNo[1], "A002");
    engine.Config() = c;
    Known(kBookAp, 1, 'C');
    Known(kBookCu, 0.5, 'T');
    Known(kBookIf, 0.2, 'T');
    Known(kBookSp, 1, 'C', 'S');
    engine.StartSimulatedAccount();
    // The limits take effect when they are loaded from the configuration, so a test that changes
    // OpenCounts later has to call this again.
    engine.LoadOpeningLimits();
  }
  void Known(const char* contract, double tick, char coverMode, char type = 'F') {
    ContractRecord c = Contract(contract, tick);
    // With 10 units a lot, a price difference of 1 is worth 10 for each lot; the expected profits
    // below rest on this factor.
    c.ContractSize = 10;
    c.CoverMode = coverMode;
    c.CommodityType = type;
    std::strcpy(c.CommodityName, "Apple");
    c.PricePrec = 2;
    engine.OnContractData(c);
  }
  bool Match(const char* account, char direct, char offset, double price, std::uint32_t qty, char hedge = 'T',
             const char* contract = kBookAp) {
    return engine.MatchSignal(account, contract, '2', '0', direct, offset, hedge, price, qty);
  }
  // Returns a copy made under the lock, so the caller holds no reference into a journal that can
  // grow. The index counts from 0, order ids from 1.
  SignalFill FillAt(std::size_t i) {
    std::lock_guard<std::recursive_mutex> lock(engine.Sim().TradeLock);
    SignalFill f = engine.Sim().Journal.at(i);
    return f;
  }
  std::vector<FillMatch> MatchesOf(std::size_t i) {
    std::lock_guard<std::recursive_mutex> lock(engine.Sim().TradeLock);
    const SignalFill& f = engine.Sim().Journal.at(i);
    return std::vector<FillMatch>(f.Matches, f.Matches + f.MatchCount);
  }
  std::size_t Fills() {
    std::lock_guard<std::recursive_mutex> lock(engine.Sim().TradeLock);
    return engine.Sim().Journal.size();
  }
  TradePosition PositionOf(const char* account, const char* contract = kBookAp, char hedge = 'T') {
    TradePosition p;
    std::memset(&p, 0, sizeof p);
    engine.FindTradePosition(account, contract, hedge, &p);
    return p;
  }
  // The order of these members matters: the engine is given support and api, so it must be built
  // after them and destroyed before them. The api receives the engine's address before the engine
  // exists, so its constructor may keep that pointer but not use the engine through it.
  RecordingSupport support;
  ScriptedStrategyApi api;
  CStrategy engine;
};

SignalOrder OrderOf(char direct, char offset, std::uint32_t bar) {
  SignalOrder o;
  std::memset(&o, 0, sizeof o);
  o.Direct = direct;
  o.Offset = offset;
  o.BarIndex = bar;
  o.Qty = 1;
  return o;
}

// The steps of a case run on one OpeningLimits object, so a code depends on the accepted steps
// before it. In the first case the third buy is refused after two accepted ones, and the sell on
// the same bar passes because another direction starts a new row.
TEST(OpeningLimits, EachLimitRefusesWithItsCodeAndLeavesTheStateAsItWas) {
  struct Step {
    char direct, offset;
    std::uint32_t bar;
    // 0 accepts; 1 is too many openings in a row, 2 a further opening of one direction on a bar, 3
    // a close on the bar of an opening, 4 an opening on the bar of a close. In the last case 1 and
    // 2 both apply and 1 is given.
    std::int32_t code;
  };
  struct Case {
    const char* name;
    std::int32_t openCounts, singleCounts;
    char forbidBack, forbidOpen;
    std::vector<Step> steps;
  } cases[] = {
      {"two openings in a row", 2, 0, 0, 0, {{'B', 'O', 1, 0}, {'B', 'O', 2, 0}, {'B', 'O', 3, 1}, {'S', 'O', 3, 0}}},
      {"a close resets the row", 2, 0, 0, 0, {{'B', 'O', 1, 0}, {'B', 'O', 2, 0}, {'S', 'C', 3, 0}, {'B', 'O', 4, 0},
                                              {'B', 'O', 5, 0}, {'B', 'O', 6, 1}}},
      {"one opening per bar and direction", 0, 1, 0, 0,
       {{'B', 'O', 1, 0}, {'B', 'O', 1, 2}, {'S', 'O', 1, 0}, {'B', 'O', 2, 0}}},
      {"no close on the bar of an opening", 0, 0, 'Y', 0, {{'B', 'O', 1, 0}, {'S', 'C', 1, 3}, {'S', 'C', 2, 0}}},
      {"no opening on the bar of a close", 0, 0, 0, 'Y', {{'S', 'C', 1, 0}, {'B', 'O', 1, 4}, {'B', 'O', 2, 0}}},
      {"the defaults accept all", 0, 0, 'N', 'N',
       {{'B', 'O', 1, 0}, {'B', 'O', 1, 0}, {'B', 'O', 1, 0}, {'S', 'C', 1, 0}, {'B', 'O', 1, 0}}},
      {"the smallest failing code", 1, 1, 'Y', 'Y', {{'B', 'O', 1, 0}, {'B', 'O', 1, 1}}},
  };
  for (const Case& c : cases) {
    OpeningLimits limits;
    limits.Load(c.openCounts, c.singleCounts, c.forbidBack, c.forbidOpen);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const OpeningLimits before = limits;
      EXPECT_EQ(limits.Check(OrderOf(s.direct, s.offset, s.bar)), s.code) << c.name << " step " << i;
      if (s.code != 0) {
        EXPECT_EQ(std::memcmp(&before, &limits, sizeof limits), 0) << c.name << " step " << i << " changed the state";
      }
    }
  }
}

// The close of 3 at 120 uses both lots bought at 100 and one of the three at 110: 20 x 2 x 10 + 10
// x 1 x 10 = 500, less a fee of 3 for its own lots. Two lots at 110 remain, which makes 110 the
// position's price.
TEST(SimulatedBooking, ASellCloseMatchesTheOldestLotsAndKeepsTheNewest) {
  BookEngine b;
  ASSERT_TRUE(b.Match("A001", 'B', 'O', 100, 2));
  ASSERT_TRUE(b.Match("A001", 'B', 'O', 110, 3));
  ASSERT_TRUE(b.Match("A001", 'S', 'C', 120, 3));
  ASSERT_EQ(b.Fills(), 3u);
  const auto matches = b.MatchesOf(2);
  ASSERT_EQ(matches.size(), 2u);
  // The matches are listed from the newer opening to the older, although the oldest lots are the
  // ones used up.
  EXPECT_EQ(matches[0].OpenIndex, 1u);
  EXPECT_EQ(matches[0].Qty, 1u);
  EXPECT_EQ(matches[1].OpenIndex, 0u);
  EXPECT_EQ(matches[1].Qty, 2u);
  EXPECT_EQ(b.FillAt(0).OpenRemainder, 0u);
  EXPECT_EQ(b.FillAt(1).OpenRemainder, 2u);
  EXPECT_DOUBLE_EQ(b.FillAt(2).CoverProfit, 500);
  EXPECT_DOUBLE_EQ(b.FillAt(2).NetProfit, 500 - 3);
  const TradePosition p = b.PositionOf("A001");
  EXPECT_EQ(p.LongQty, 2u);
  EXPECT_DOUBLE_EQ(p.LongPrice, 110);
  // Ids one by one from 1.
  EXPECT_EQ(b.FillAt(0).Order.OrderId, 1u);
  EXPECT_EQ(b.FillAt(2).Order.OrderId, 3u);
}

TEST(SimulatedBooking, ClosesConsumeOnlyTheOpeningsOfTheirOwnAccountAndHedge) {
  struct Case {
    const char* name;
    const char *firstAccount, *secondAccount;
    char firstHedge, secondHedge;
  } cases[] = {
      {"two accounts", "A001", "A002", 'T', 'T'},
      {"two hedges of one account", "A001", "A001", 'T', 'B'},
  };
  for (const Case& c : cases) {
    BookEngine b;
    ASSERT_TRUE(b.Match(c.firstAccount, 'B', 'O', 100, 2, c.firstHedge)) << c.name;
    ASSERT_TRUE(b.Match(c.secondAccount, 'B', 'O', 120, 2, c.secondHedge)) << c.name;
    ASSERT_TRUE(b.Match(c.firstAccount, 'S', 'C', 130, 1, c.firstHedge)) << c.name;
    // (130 - 100) x 1 x 10; the contract-wide walk took a lot at 120 and
    // booked 500.
    EXPECT_DOUBLE_EQ(b.FillAt(2).CoverProfit, 300) << c.name;
    EXPECT_DOUBLE_EQ(b.PositionOf(c.firstAccount, kBookAp, c.firstHedge).LongPrice, 100) << c.name;
    EXPECT_EQ(b.PositionOf(c.firstAccount, kBookAp, c.firstHedge).LongQty, 1u) << c.name;
    EXPECT_EQ(b.FillAt(0).OpenRemainder, 1u) << c.name;
    EXPECT_EQ(b.FillAt(1).OpenRemainder, 2u) << c.name << ": the other book's lots were touched";
    const auto matches = b.MatchesOf(2);
    ASSERT_EQ(matches.size(), 1u) << c.name;
    EXPECT_EQ(matches[0].OpenIndex, 0u) << c.name;
  }
}

// Of the 5 long lots 2 are from today, so 3 are earlier ones. On the 'T' contract a 'T' close can
// reach 2 and a 'C' close 3; on the 'C' contract the two groups are not told apart and 'C' reaches
// all 5.
TEST(SimulatedBooking, ACloseBeyondThePositionIsRefusedByTheExchangesRules) {
  BookEngine b;
  TradePosition p;
  std::memset(&p, 0, sizeof p);
  std::strcpy(p.UserNo, "A001");
  p.Hedge = 'T';
  p.LongQty = 5;
  p.LongTodayQty = 2;
  for (const char* contract : {kBookCu, kBookAp}) {
    std::strcpy(p.Cont, contract);
    b.engine.StoreTradePosition(p);
  }
  struct Case {
    const char* contract;
    char offset;
    std::uint32_t qty;
    bool passes;
  } cases[] = {
      {kBookCu, 'T', 2, true}, {kBookCu, 'T', 3, false}, {kBookCu, 'C', 3, true},
      {kBookCu, 'C', 4, false}, {kBookAp, 'C', 5, true}, {kBookAp, 'C', 6, false},
  };
  for (const Case& c : cases) {
    SignalOrder o = OrderOf('S', c.offset, 0);
    std::strcpy(o.UserNo, "A001");
    std::strcpy(o.Cont, c.contract);
    o.Hedge = 'T';
    o.Qty = c.qty;
    EXPECT_EQ(b.engine.CheckCoverPosition(o), c.passes) << c.contract << " " << c.offset << " " << c.qty;
  }
  SignalOrder none = OrderOf('B', 'C', 0);
  std::strcpy(none.UserNo, "A001");
  std::strcpy(none.Cont, kBookIf);
  EXPECT_FALSE(b.engine.CheckCoverPosition(none)) << "a close without a position";
}

// The limits do not stop the first order of an empty journal, even in a state set to refuse it.
// The second buy is refused and books nothing, so the sell, the third attempt, gets id 2.
TEST(SimulatedBooking, TheFirstOrderIsNeverRefusedAndARefusedOneUsesNoId) {
  BookEngine b;
  {
    // A state that refuses any further buy opening.
    std::lock_guard<std::recursive_mutex> lock(b.engine.Sim().TradeLock);
    OpeningLimits& l = b.engine.Sim().Limits;
    l.MaxConsecutive = 1;
    l.LastDirection = 'B';
    l.LastOffset = 'O';
    l.Consecutive = 5;
  }
  ASSERT_TRUE(b.Match("A001", 'B', 'O', 100, 1));
  EXPECT_FALSE(b.Match("A001", 'B', 'O', 100, 1));
  EXPECT_EQ(b.Fills(), 1u);
  ASSERT_TRUE(b.Match("A001", 'S', 'C', 100, 1));
  EXPECT_EQ(b.FillAt(1).Order.OrderId, 2u);
}

// The reset must clear both the journal and the count of openings. As the first order of an empty
// journal is accepted whatever the limits say, a count carried over would show at the second
// opening of the second run, and a journal carried over as more than 2 fills.
TEST(SimulatedBooking, ResettingTheAccountCountsTheOpeningsOfTheNextRunFromZero) {
  BookEngine b;
  b.engine.Config().OpenCounts = 2;
  b.engine.LoadOpeningLimits();
  for (int run = 0; run < 2; ++run) {
    if (run == 1) b.engine.ResetSimulatedAccount();
    EXPECT_TRUE(b.Match("A001", 'B', 'O', 100, 1)) << "run " << run;
    EXPECT_TRUE(b.Match("A001", 'B', 'O', 100, 1)) << "run " << run;
    EXPECT_FALSE(b.Match("A001", 'B', 'O', 100, 1)) << "run " << run << ": the third opening in a row";
    EXPECT_EQ(b.Fills(), 2u) << "run " << run;
  }
}

TEST(SimulatedBooking, RoundTripsCountPerTripAndGrossFiguresPerFill) {
  BookEngine b;
  ASSERT_TRUE(b.Match("A001", 'B', 'O', 100, 1));
  ASSERT_TRUE(b.Match("A001", 'S', 'C', 105, 1));  // +50, fee 1
  ASSERT_TRUE(b.Match("A001", 'B', 'O', 100, 1));
  ASSERT_TRUE(b.Match("A001", 'S', 'C', 98, 1));  // -20, fee 1
  const TradeStatistics& s = b.engine.Sim().Stats;
  // The first trip gives 50 - 1 = 49 and the second -20 - 1 = -21. The two opening fees are not
  // part of the trips but add 1 + 1 to the gross loss, which makes 23.
  EXPECT_EQ(s.Trips, 2u);
  EXPECT_EQ(s.WinTrips, 1u);
  EXPECT_EQ(s.LossTrips, 1u);
  EXPECT_FLOAT_EQ(s.WinRatio, 0.5f);
  // Per fill: the openings' fees are losses of their own.
  EXPECT_DOUBLE_EQ(s.GrossProfit, 49);
  EXPECT_DOUBLE_EQ(s.GrossLoss, 1 + 1 + 21);
  EXPECT_DOUBLE_EQ(s.LargestWin, 49);
  EXPECT_DOUBLE_EQ(s.LargestLoss, 21);
  EXPECT_EQ(s.OpeningFills, 2);
  ASSERT_EQ(b.engine.Sim().TripResults.size(), 2u);
  EXPECT_DOUBLE_EQ(b.engine.Sim().TripResults[1], -21);
}

// An order whose bar time equals FlatBarTime falls on a bar already counted as flat, so the
// opening takes it back: FlatBars goes from 3 to 2 and FlatRun from 2 to 1.
TEST(SimulatedBooking, AnOpeningOnTheFlatBarTakesItOutOfTheCount) {
  BookEngine b;
  {
    std::lock_guard<std::recursive_mutex> lock(b.engine.Sim().TradeLock);
    b.engine.Sim().FlatBarTime = 0;  // the bar time of an order without bars
    b.engine.Sim().FlatBars = 3;
    b.engine.Sim().FlatRun = 2;
  }
  ASSERT_TRUE(b.Match("A001", 'B', 'O', 100, 1));
  EXPECT_EQ(b.engine.Sim().FlatBars, 2);
  EXPECT_EQ(b.engine.Sim().FlatRun, 1u);
  // Not flat any more: the next booking on the bar leaves the count.
  ASSERT_TRUE(b.Match("A001", 'B', 'O', 100, 1));
  EXPECT_EQ(b.engine.Sim().FlatBars, 2);
}

// The quantity asked for does not limit the answer: 1 asked with 5 long gives 5. The side is that
// of the closing order, so 'S' looks at the longs and 'B' at the shorts.
TEST(SimulatedBooking, CoverableQtyIsTheWholeOppositeTotal) {
  BookEngine b;
  EXPECT_EQ(b.engine.CoverableQty("A001", kBookAp, 'S', 1, 100, 'T'), 0) << "no position";
  ASSERT_TRUE(b.Match("A001", 'B', 'O', 100, 5));
  EXPECT_EQ(b.engine.CoverableQty("A001", kBookAp, 'S', 1, 100, 'T'), 5);
  EXPECT_EQ(b.engine.CoverableQty("A001", kBookAp, 'S', 0, 100, 'T'), -1) << "quantity 0";
  EXPECT_EQ(b.engine.CoverableQty("A001", kBookAp, 'B', 1, 100, 'T'), -1) << "no shorts";
  EXPECT_TRUE(b.engine.CanOpenWithFunds(kBookAp, 1, 100));
  EXPECT_FALSE(b.engine.CanOpenWithFunds(kBookAp, 100000, 10000));
}

// A price of 0 asks for the last price and a quantity of 0 for the default one. Two ticks of 1 are
// then added for a buy and taken off for a sell: 7840 becomes 7842 or 7838, and a price given by
// the caller, 7850, becomes 7852.
TEST(Signals, PreparationFillsPriceAndQuantityAndAddsTheSlippage) {
  BookEngine b;
  b.engine.Config().MoveTick = 2;
  b.engine.Config().QtyValue = 3;
  BarEntry last;
  std::memset(&last, 0, sizeof last);
  last.Bar.Close = 7840;
  b.engine.UpdateLastPrice(kBookAp, &last);
  // The spread gets a last price too, so its 0 below does not come from a missing price.
  b.engine.UpdateLastPrice(kBookSp, &last);
  struct Case {
    const char* contract;
    char side;
    double price;
    double wantPrice;
  } cases[] = {
      {kBookAp, 'B', 0, 7842}, {kBookAp, 'S', 0, 7838}, {kBookAp, 'B', 7850, 7852},
      {kBookSp, 'B', 0, 0},  // a spread keeps 0: no slippage
  };
  for (const Case& c : cases) {
    std::uint32_t qty = 0;
    double price = c.price;
    b.engine.PrepareOrderPrice(c.contract, c.side, &qty, &price);
    EXPECT_DOUBLE_EQ(price, c.wantPrice) << c.contract << " " << c.side << " " << c.price;
    EXPECT_EQ(qty, 3u);
  }
  // The whole buy: last price plus slippage, the default quantity.
  b.engine.Buy("", kBookAp, 0, 0, false, 'T');
  ASSERT_EQ(b.Fills(), 1u);
  EXPECT_DOUBLE_EQ(b.FillAt(0).Order.Price, 7842);
  EXPECT_EQ(b.PositionOf("A001").LongQty, 3u);
}

// In 'M' the amount is divided and rounded down, 1000 / 300 = 3; in 'R' it is a percentage of the
// funds, 10% of 1,000,000 at 1,000 each = 100. A result below MinQty becomes 0 and is not raised
// to the minimum, and the mode 'X', which is none of these, gives 0 as well.
TEST(Signals, TheDefaultQuantityFollowsItsMode) {
  struct Case {
    char mode;
    std::int32_t qtyValue, minQty;
    double ratio, money, price;
    std::uint32_t want;
  } cases[] = {
      {'Q', 3, 1, 0, 0, 100, 3},       {'Q', 1, 2, 0, 0, 100, 0},          // below the minimum
      {'M', 0, 1, 0, 1000, 300, 3},    {'M', 0, 5, 0, 1000, 300, 0},       // the amount does not reach
      {'R', 0, 1, 10, 0, 1000, 100},   {'X', 3, 1, 0, 0, 100, 0},
  };
  for (const Case& c : cases) {
    BookEngine b;
    StrategyConfig& k = b.engine.Config();
    k.QtyMode = c.mode;
    k.QtyValue = c.qtyValue;
    k.MinQty = c.minQty;
    k.RatioValue = c.ratio;
    k.MoneyValue = c.money;
    std::uint32_t qty = 0;
    b.engine.DefaultOrderQty(&qty, c.price);
    EXPECT_EQ(qty, c.want) << c.mode << " " << c.qtyValue << " " << c.minQty;
    // A signal without a quantity of its own matches nothing then.
    b.engine.Buy("", kBookAp, 0, c.price, false, 'T');
    EXPECT_EQ(b.Fills(), c.want ? 1u : 0u) << c.mode << " " << c.qtyValue << " " << c.minQty;
  }
}

TEST(Signals, ABuyWhileShortClosesEarlierThenTodaysLotsThenOpens) {
  BookEngine b;
  // Short 5 of which 3 today, on a 'T' commodity outside SHFE and INE.
  TradePosition p;
  std::memset(&p, 0, sizeof p);
  std::strcpy(p.UserNo, "A001");
  std::strcpy(p.Cont, kBookIf);
  p.Hedge = 'T';
  p.ShortQty = 5;
  p.ShortTodayQty = 3;
  p.ShortPrice = 3500;
  b.engine.StoreTradePosition(p);
  {
    // Its openings in the journal.
    std::lock_guard<std::recursive_mutex> lock(b.engine.Sim().TradeLock);
    // The two openings add up to the ShortQty of 5 stored above, with all their lots still open.
    // The closes need them, as a close is matched against the journal's openings and not the
    // position alone.
    for (std::uint64_t q : {2u, 3u}) {
      SignalFill f;
      std::memset(&f, 0, sizeof f);
      std::strcpy(f.Order.UserNo, "A001");
      std::strcpy(f.Order.Cont, kBookIf);
      f.Order.Hedge = 'T';
      f.Order.Direct = 'S';
      f.Order.Offset = 'O';
      f.Order.Price = 3500;
      f.Order.Qty = f.OpenRemainder = q;
      b.engine.Sim().Journal.push_back(f);
    }
  }
  // The true lets the buy close shorts first. All 5 go and 4 longs are still opened, so the closed
  // lots are not taken off the buy's own quantity. The journal then holds the 2 openings put in
  // above and 3 new fills.
  b.engine.Buy("A001", kBookIf, 4, 3500, true, 'T');
  ASSERT_EQ(b.Fills(), 5u);
  // (2, 'C'), then (3, 'T') booked as 'C' off SHFE and INE, then the opening.
  EXPECT_EQ(b.FillAt(2).Order.Qty, 2u);
  EXPECT_EQ(b.FillAt(2).Order.Offset, 'C');
  EXPECT_EQ(b.FillAt(3).Order.Qty, 3u);
  EXPECT_EQ(b.FillAt(3).Order.Offset, 'C');
  EXPECT_EQ(b.FillAt(4).Order.Offset, 'O');
  EXPECT_EQ(b.FillAt(4).Order.Qty, 4u);
  const TradePosition after = b.PositionOf("A001", kBookIf);
  EXPECT_EQ(after.ShortQty, 0u);
  EXPECT_EQ(after.LongQty, 4u);
}

// The switch decides for 'C', while 'N' closes regardless of it. Where nothing is closed the
// account holds both sides, 2 short and 1 long; the opening keeps its full quantity in each case.
TEST(Signals, CoverModesDecideWhatABuyClosesFirst) {
  struct Case {
    const char* name;
    char coverMode;
    bool coverSwitch;
    std::uint64_t shortsLeft;
  } cases[] = {
      {"'C' with the switch", 'C', true, 0},
      {"'C' without it", 'C', false, 2},
      {"'N' whatever the switch", 'N', false, 0},
  };
  for (const Case& c : cases) {
    BookEngine b;
    b.Known("DCE|F|M|2405", 1, c.coverMode);
    ASSERT_TRUE(b.Match("A001", 'S', 'O', 3000, 2, 'T', "DCE|F|M|2405")) << c.name;
    b.engine.Buy("A001", "DCE|F|M|2405", 1, 3000, c.coverSwitch, 'T');
    const TradePosition p = b.PositionOf("A001", "DCE|F|M|2405");
    EXPECT_EQ(p.ShortQty, c.shortsLeft) << c.name;
    EXPECT_EQ(p.LongQty, 1u) << c.name;
  }
}

// Of 5 longs 3 are from today, so kind 'A' takes the 2 earlier lots as 'C' and then today's as
// 'T'; of 7 asked, the 2 beyond the position are dropped. Kinds 'T' and 'C' give one entry of the
// whole quantity whatever the position holds, hence 4T with 3 lots from today. The 'C' contract
// gives 'C' for either kind tried.
TEST(Signals, SplitOfACloseByCoverModeAndKind) {
  BookEngine b;
  TradePosition p;
  std::memset(&p, 0, sizeof p);
  std::strcpy(p.UserNo, "A001");
  std::strcpy(p.Cont, kBookCu);
  p.Hedge = 'T';
  p.LongQty = 5;
  p.LongTodayQty = 3;
  b.engine.StoreTradePosition(p);
  struct Case {
    const char* contract;
    std::uint32_t n;
    char kind;
    std::string want;
  } cases[] = {
      {kBookCu, 1, 'A', "1C"},  {kBookCu, 4, 'A', "2C 2T"}, {kBookCu, 7, 'A', "2C 3T"},
      {kBookCu, 4, 'T', "4T"},  {kBookCu, 4, 'C', "4C"},    {kBookAp, 4, 'A', "4C"},
      {kBookAp, 4, 'T', "4C"},  {kBookCu, 0, 'A', ""},
  };
  for (const Case& c : cases) {
    std::vector<CStrategy::CoverSplitEntry> split;
    // Here 'B' names the side of the position to be closed, not that of the closing order as in
    // CoverableQty.
    b.engine.SplitCoverQty(&split, "A001", c.contract, c.n, 'B', 'T', c.kind, false);
    std::string got;
    for (const auto& e : split) got += (got.empty() ? "" : " ") + std::to_string(e.Qty) + e.Offset;
    EXPECT_EQ(got, c.want) << c.contract << " " << c.n << " " << c.kind;
  }
}

// Type 0 starts from the last price (field 4), type 1 from the other side's quote, the ask (19)
// for a buy and the bid (17) for a sell, and type 2 from the bid for a buy; type 4 gives the limit
// itself (9 or 10). Points times the tick of 0.5 are added for a buy and taken off for a sell: 105
// + 20 x 0.5 = 115 is cut to 110. Without limit fields, 105 - 1 = 104 stays as it is.
TEST(Signals, StopPriceFromItsReferenceClampedToTheLimits) {
  BookEngine b;
  // Set marks a field as present and the value is the 8 bytes of a double; fields not listed stay
  // absent, which is how the cases without an ask or limits are made.
  auto quote = [](std::vector<std::pair<int, double>> fields) {
    QuoteRecord q;
    std::memset(&q, 0, sizeof q);
    for (auto [id, v] : fields) {
      q.Head.Snapshot.Fields[id].Set = 1;
      std::memcpy(q.Head.Snapshot.Fields[id].Value, &v, 8);
    }
    return q;
  };
  const QuoteRecord full = quote({{4, 105}, {9, 110}, {10, 99.5}, {17, 100}, {19, 101}});
  struct Case {
    char direct;
    std::int32_t type, points;
    QuoteRecord q;
    double want;
  } cases[] = {
      {'S', 1, 2, full, 99.5},  // bid 100 - 2 x 0.5 = 99 clamped to 99.5
      {'S', 3, 2, full, 0},     {'B', 1, 2, full, 102},   {'B', 2, 2, full, 101},
      {'B', 0, 20, full, 110},  // clamped to the upper limit
      {'B', 4, 2, full, 110},   {'S', 4, 2, full, 99.5},
      {'B', 1, 2, quote({{4, 105}}), 0},  // no ask: the text and no price
      {'S', 0, 2, quote({{4, 105}}), 104},
  };
  for (const Case& c : cases) {
    StopPointEntry e{};
    e.PriceType = c.type;
    e.Points = c.points;
    EXPECT_DOUBLE_EQ(b.engine.CalcStopPrice(c.direct, 0.5, e, c.q), c.want) << c.direct << " type " << c.type;
  }
}

TEST(SymbolName, IndexContractsGetTheirKindAndFuturesTheirMonth) {
  BookEngine b;
  // SX is registered below like the other two, so its empty name comes from its last part and not
  // from an unknown contract; XX is the commodity left unregistered. The expected texts are those
  // for language 2, BookEngine's default.
  b.Known("ZCE|Z|AP|SUMF", 1, 'C', 'Z');
  b.Known("ZCE|Z|AP|MAIN", 1, 'C', 'Z');
  b.Known("ZCE|Z|AP|SX", 1, 'C', 'Z');
  struct Case {
    const char* text;
    std::string want;
  } cases[] = {
      {"ZCE|Z|AP|SUMF", "AppleFUTURE TOTAL"}, {"ZCE|Z|AP|MAIN", "AppleMAIN"}, {"ZCE|Z|AP|SX", ""},
      {kBookAp, "Apple605"},                  {"ZCE", ""},                     {"ZCE|F|AP", ""},
      {"ZCE|F|XX|605", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(b.engine.GetSymbolName(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace korvane::strategyhost
