// The server's "SPD" spreads and their rate legs.
#include "QuoteBookFixture.h"

namespace {

using namespace mftest;

TEST_F(SpdSpreads, AreStoredUnderTheirLegsAndPairedWithTheListedSpread) {
  // The spread over a month that is not listed is dropped.
  EXPECT_EQ(resolved_, (std::vector<std::string>{kCalendar, kRatio}));
  EXPECT_EQ(store_.FindContract("DCE|F|A|2305-DCE|F|A|2312"), nullptr);
  EXPECT_EQ(store_.FindContract("SPD|s|A|2305|2309"), nullptr);  // never under the server's code
  const TContract* calendar = store_.FindContract(kCalendar);
  ASSERT_NE(calendar, nullptr);
  EXPECT_STREQ(calendar->Commodity->Core.CommodityNo, "SPD|s|A");
  const TContract* own[4] = {};
  ASSERT_EQ(store_.GetContracts("SPD|s|A", "", own, 4, true), 1);
  EXPECT_EQ(own[0], calendar);
  // The futures commodity's walk does not stop at the spread standing among its codes.
  EXPECT_EQ(store_.GetContracts("DCE|F|A", "", own, 4, true), 2);

  TContractDetail d{};
  ASSERT_TRUE(store_.SpreadDefinition(kCalendar, &d));
  EXPECT_STREQ(d.Formula, "A-B");
  EXPECT_EQ(d.LegCount, 2u);
  EXPECT_EQ(d.LegQty[1], 2u);
  EXPECT_EQ(d.LegDirect[1], 'S');
  EXPECT_STREQ(d.Legs[1]->ContractNo, "DCE|F|A|2309");
  ASSERT_TRUE(store_.SpreadDefinition(kRatio, &d));
  EXPECT_STREQ(d.Formula, "A-B*0.50");
  EXPECT_DOUBLE_EQ(d.Tick, 0.5);
  EXPECT_EQ(d.Precision, 1);
  EXPECT_EQ(store_.SpdPairOf(kCalendar), "DCE|S|A|2305|2309");
  EXPECT_EQ(store_.SpdPairOf("DCE|S|A|2305|2309"), kCalendar);
  EXPECT_EQ(store_.SpdPairOf(kRatio), "");  // not A-B
  // Slots 57/58 list them beside the listed spread.
  EXPECT_EQ(store_.ExchangeSpreadCount(), 3);
  // Codes both ways.
  double factor = 0;
  EXPECT_EQ(maps_.ToLocalCode("SPD|s|A|2305|2309", &factor), kCalendar);
  EXPECT_DOUBLE_EQ(factor, 1.0);
  EXPECT_EQ(maps_.ToServerCode(kRatio), "SPD|M|AB|2309|2309");
}

TEST_F(SpdSpreads, QuantitiesComeFromTheLegsBooksAndTheListedBookIsMirrored) {
  NullSpi spi;
  const char keys[2][101] = {"DCE|F|A|2305-DCE|F|A|2309", "DCE|F|A|2309-DCE|F|B|2309[1:0.5]"};
  EXPECT_EQ(book_.Subscribe(keys, 2, &spi), 2);
  EXPECT_EQ(sent_, (std::vector<std::string>{"SPD|M|AB|2309|2309", "SPD|s|A|2305|2309"}));
  Quote("DCE|F|A|2305", {{18, 0, 10}, {20, 0, 4}});
  Quote("DCE|F|A|2309", {{18, 0, 9}, {20, 0, 6}});
  Quote("DCE|F|B|2309", {{18, 0, 1}, {20, 0, 1}});
  // Lots 1:2: bid min(10, 6 / 2) = 3, ask min(4, 9 / 2) = 4, whatever the server says.
  Quote("SPD|s|A|2305|2309", {{17, 5, 0}, {18, 0, 50}, {19, 7, 0}, {20, 0, 50}});
  TQuoteSnapshot s{};
  ASSERT_EQ(book_.GetSnapshot(kCalendar, &s), 1);
  EXPECT_DOUBLE_EQ(Price(s, kFieldBidPrice), 5);
  EXPECT_EQ(Qty(s, kFieldBidQty), 3u);
  EXPECT_EQ(Qty(s, kFieldAskQty), 4u);
  TDepth bid{}, ask{};
  ASSERT_EQ(book_.GetDepth(kCalendar, &bid, &ask), 1);
  EXPECT_EQ(bid.Levels[0].Qty, 3u);
  // One lot a leg: the server's quantities stand.
  Quote("SPD|M|AB|2309|2309", {{17, 1, 0}, {18, 0, 7}});
  ASSERT_EQ(book_.GetSnapshot(kRatio, &s), 1);
  EXPECT_EQ(Qty(s, kFieldBidQty), 7u);
  EXPECT_EQ(spi.quotes, 2);

  // The listed spread's best level reaches the paired spread's exchange fields.
  Quote("DCE|S|A|2305|2309", {{17, 4, 0}, {18, 0, 2}, {19, 8, 0}, {20, 0, 5}, {25, 0, 30}});
  EXPECT_EQ(spi.quotes, 3);
  ASSERT_EQ(book_.GetSnapshot(kCalendar, &s), 1);
  EXPECT_DOUBLE_EQ(Price(s, 106), 4);
  EXPECT_EQ(Qty(s, 107), 2u);
  EXPECT_DOUBLE_EQ(Price(s, 108), 8);
  EXPECT_EQ(Qty(s, 109), 5u);
  EXPECT_EQ(Qty(s, 25), 30u);
  EXPECT_EQ(Qty(s, kFieldBidQty), 3u);  // its own book unchanged
  // Nothing changed: nothing pushed.
  Quote("DCE|S|A|2305|2309", {{17, 4, 0}});
  EXPECT_EQ(spi.quotes, 3);
}

TEST_F(SpdRateLegs, TheRateTakesTheFirstFreeLegAndPricesTheFormula) {
  // Leg prices: A 140, B 20 (both months), C 10, D 4; the dollar rate 7.
  const std::map<std::string, double> prices = {{"DCE|F|A|2309", 140}, {"DCE|F|B|2309", 20},
                                                 {"DCE|F|B|2312", 20},  {"DCE|F|C|2309", 10},
                                                 {"DCE|F|D|2309", 4},   {"CFETS|Z|USDCNY|SPOT", 7}};
  struct Case {
    const char* server;
    const char* local;   // empty: not stored
    const char* formula;
    std::uint64_t legCount;
    int rateLeg;         // -1: none
    double value;
  } cases[] = {
      // Rate on leg A.
      {"SPD|M|RA|2309|2309", "DCE|F|A|2309-DCE|F|B|2309[1*R:1]", "A*C-B", 3, 2, 960},
      // Rate on leg B with '/': divided by the rate as well.
      {"SPD|M|RB|2309|2309", "DCE|F|A|2309/DCE|F|B|2309[1:1*R]", "A/B/C", 3, 2, 1},
      // Rate on leg B with '-', after its coefficient.
      {"SPD|M|RM|2309|2309", "DCE|F|A|2309-DCE|F|B|2309[1:0.5*R]", "A-B*0.50*C", 3, 2, 70},
      // Three legs: the rate is leg D.
      {"SPD|M|R3|2309|2309|2309", "DCE|F|A|2309-DCE|F|B|2309+DCE|F|C|2309[1:1:1*R]", "A-B+C*D", 4, 3, 190},
      // C and D both taken: the rate counts as 1.
      {"SPD|M|R4|2309|2309|2309|2309", "DCE|F|A|2309-DCE|F|B|2309-DCE|F|C|2309-DCE|F|D|2309[1:1:1:1*R]",
       "A-B-C-D*1", 4, -1, 106},
      // The rate names a leg the spread does not have: no rate.
      {"SPD|M|RX|2309|2312", "DCE|F|A|2309-DCE|F|B|2312", "A-B", 2, -1, 140 - 20},
      // Entries with a leg past D or no rate commodity are left out.
      {"SPD|M|BAD|2309|2309", "DCE|F|A|2309+DCE|F|B|2309", "A+B", 2, -1, 160},
      {"SPD|M|NONE|2309|2312", "DCE|F|A|2309+DCE|F|B|2312", "A+B", 2, -1, 160},
  };
  for (const Case& c : cases) EXPECT_EQ(store_.AddSpdCode(c.server), c.local) << c.server;
  // Fewer than two legs (the rate does not count) or a leg without its month: not stored.
  EXPECT_EQ(store_.AddSpdCode("SPD|M|RA|2309"), "");
  EXPECT_EQ(store_.AddSpdCode("SPD|M|R3|2309|2309"), "");
  // A rate commodity listing two contracts names no price: the spread is dropped.
  EXPECT_EQ(store_.AddSpdCode("SPD|M|RZ|2309|2401"), "DCE|F|A|2309-DCE|F|B|2401[1*R:1]");

  std::vector<std::string> resolved;
  for (const auto& [local, server] : store_.ResolveSpdSpreads()) resolved.push_back(local);
  EXPECT_EQ(std::count(resolved.begin(), resolved.end(), "DCE|F|A|2309-DCE|F|B|2401[1*R:1]"), 0);
  EXPECT_EQ(store_.FindContract("DCE|F|A|2309-DCE|F|B|2401[1*R:1]"), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    EXPECT_EQ(std::count(resolved.begin(), resolved.end(), c.local), 1);
    TContractDetail d{};
    ASSERT_TRUE(store_.SpreadDefinition(c.local, &d));
    EXPECT_STREQ(d.Formula, c.formula);
    EXPECT_EQ(d.LegCount, c.legCount);
    for (std::uint64_t j = 0; j < d.LegCount; ++j) {
      ASSERT_NE(d.Legs[j], nullptr) << j;
      if (static_cast<int>(j) == c.rateLeg) {
        EXPECT_STREQ(d.Legs[j]->ContractNo, "CFETS|Z|USDCNY|SPOT");
        EXPECT_EQ(d.LegQty[j], 0u);
        EXPECT_EQ(d.LegDirect[j], 'B');
      } else {
        EXPECT_EQ(d.LegQty[j], 1u) << j;
      }
    }
    // The formula prices the spread from its legs' contracts, the rate's included.
    double legs[4] = {};
    for (std::uint64_t j = 0; j < d.LegCount; ++j) legs[j] = prices.at(d.Legs[j]->ContractNo);
    marketfeed::SpreadTokens tokens, postfix;
    ASSERT_TRUE(marketfeed::TokenizeSpreadFormula(tokens, d.Formula));
    marketfeed::ToPostfix(tokens, postfix);
    double value = 0;
    ASSERT_TRUE(marketfeed::EvalSpreadFormula(postfix, &value, legs));
    EXPECT_DOUBLE_EQ(value, c.value);
  }
}

TEST_F(SpdRateLegs, TheRatesBookLimitsNoQuantity) {
  const std::string local = store_.AddSpdCode("SPD|M|RQ|2309|2309");
  ASSERT_EQ(local, "DCE|F|A|2309-DCE|F|B|2309[1*R:1]");
  for (const auto& [code, server] : store_.ResolveSpdSpreads()) ASSERT_TRUE(maps_.AddAlias(server, code));
  TContractDetail d{};
  ASSERT_TRUE(store_.SpreadDefinition(local, &d));
  ASSERT_EQ(d.LegCount, 3u);
  EXPECT_EQ(d.LegQty[1], 2u);
  Quote("DCE|F|A|2309", {{18, 0, 10}, {20, 0, 4}});
  Quote("DCE|F|B|2309", {{18, 0, 9}, {20, 0, 6}});
  Quote("CFETS|Z|USDCNY|SPOT", {{17, 7, 0}, {18, 0, 1}, {19, 7.01, 0}, {20, 0, 1}});
  // Lots 1:2 over A and B: bid min(10, 6 / 2) = 3, ask min(4, 9 / 2) = 4; the rate's single lots count not.
  Quote("SPD|M|RQ|2309|2309", {{17, 50, 0}, {18, 0, 50}, {19, 51, 0}, {20, 0, 50}});
  TQuoteSnapshot s{};
  ASSERT_EQ(book_.GetSnapshot(local.c_str(), &s), 1);
  EXPECT_EQ(Qty(s, kFieldBidQty), 3u);
  EXPECT_EQ(Qty(s, kFieldAskQty), 4u);
}

}  // namespace
