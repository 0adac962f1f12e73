// Option chains, month-spread legs and spread definitions derived from the
// loaded tables.
#include <cstdio>
#include <gtest/gtest.h>

#include "RefTestRecords.h"
#include "korvane/ClientLinkApi.h"
#include "refdata/RefData.h"

using namespace korvane;
using clientlink::TRefData;
using reftest::Commodity;
using reftest::Contract;

namespace {

TStrikeTextRow StrikeText(const char* code, const char* text) {
  TStrikeTextRow r{};
  reftest::Put(r.ContractNo, code);
  reftest::Put(r.StrikeText, text);
  return r;
}

class OptionChainsTest : public ::testing::Test {
 protected:
  // Fills the tables first, then runs LinkPass and after it BuildOptionSeries, so the tests read
  // finished links, series and spread definitions. A record added here can change the counts
  // expected in several tests.
  void SetUp() override {
    for (const char* x : {"CFFEX", "DCE", "SPD", "ZCE"}) ref.AddExchange(reftest::Exchange(x));
    ref.AddCommodity(Commodity("ZCE|F|SR"));
    ref.AddCommodity(Commodity("ZCE|F|CF"));
    ref.AddCommodity(Commodity("ZCE|O|SR", {.related = {"ZCE|F|SR"}}));
    ref.AddCommodity(Commodity("ZCE|S|SR"));
    ref.AddCommodity(Commodity("ZCE|M|SR&CF"));
    // ZCE|F|TA is never added, so this month spread has one leg commodity that exists and one that
    // does not.
    ref.AddCommodity(Commodity("ZCE|M|SR&TA"));
    ref.AddCommodity(Commodity("DCE|F|M"));
    ref.AddCommodity(Commodity("DCE|O|OM"));  // underlying found by its number
    ref.AddCommodity(Commodity("CFFEX|O|IO", {.underlyingKind = 'I'}));
    // One operator joins two legs, so "+-+" below describes four. The ratios {1, 2} give the
    // second leg a weight of two.
    ref.AddCommodity(Commodity("SPD|s|SR", {.tradeMode = 'T', .operators = "-"}));
    ref.AddCommodity(Commodity("SPD|s|SR2", {.operators = "-", .ratios = {1, 2}}));
    ref.AddCommodity(Commodity("SPD|s|SR3", {.operators = "/", .ratios = {1, 2}}));
    ref.AddCommodity(Commodity("SPD|s|X4", {.operators = "+-+"}));
    // The 605 series has pairs at 5000 and 5100 and a lone call at 5200; the 609 series has a pair
    // at 5000 and a lone put at 4900. The lone ones show that a strike needs both sides to be
    // listed.
    for (const char* c : {"ZCE|F|SR|605", "ZCE|F|SR|609", "ZCE|F|SR|701", "ZCE|F|CF|605", "ZCE|O|SR|605C5000",
                          "ZCE|O|SR|605P5000", "ZCE|O|SR|605C5100", "ZCE|O|SR|605P5100", "ZCE|O|SR|605C5200",
                          "ZCE|O|SR|609P4900", "ZCE|O|SR|609C5000", "ZCE|O|SR|609P5000", "ZCE|S|SR|605|609",
                          "DCE|F|M|2109", "DCE|O|OM|2109C3000", "DCE|O|OM|2109P3000"})
      ref.AddContract(Contract(c));
    // The commodity is passed separately because a spread's code begins with its first leg, here
    // ZCE|F|SR, and not with its own commodity SPD|s|SR.
    ref.AddContract(reftest::ContractOf("SPD|s|SR", "ZCE|F|SR|605-ZCE|F|SR|609"));
    ref.AddContract(reftest::ContractOf("SPD|s|SR", "ZCE|F|SR|609-ZCE|F|SR|701"));
    ref.AddContract(reftest::ContractOf("SPD|s|SR", "ZCE|F|SR|605-ZCE|F|CF|605"));
    ref.AddContract(reftest::ContractOf("SPD|s|SR", "ZCE|F|SR|605"));  // one leg: no definition
    ref.AddContract(reftest::ContractOf("SPD|s|SR2", "ZCE|F|SR|605-ZCE|F|SR|609[2]"));
    ref.AddContract(reftest::ContractOf("SPD|s|SR3", "ZCE|F|SR|605/ZCE|F|SR|609"));
    ref.AddContract(reftest::ContractOf("SPD|s|X4", "ZCE|F|SR|605+ZCE|F|SR|609-ZCE|F|SR|701+ZCE|F|CF|605"));
    // Only the call gets a strike text, yet the strike entry that holds both call and put is
    // expected to show 5100.5.
    ref.AddOptionStrike(StrikeText("ZCE|O|SR|605C5100", "5100.5"));
    ref.LinkPass();
    ref.BuildOptionSeries();
  }

  // Looks up one series by its full code and returns null unless exactly one entry comes back. The
  // pointer refers to an entry kept by ref, so later changes to the series show through it.
  const TSeriesEntry* Series(const char* code) {
    const TSeriesEntry* out[1] = {};
    return ref.GetOptionSeries("", code, out, 1, false) == 1 ? out[0] : nullptr;
  }

  // Returns the definition by value. A failed lookup is reported without ending the test, and the
  // caller then sees a zeroed definition with null legs.
  TSpreadDefEntry Def(const char* code, char kind = 'E') {
    TSpreadDefEntry d{};
    EXPECT_EQ(ref.GetSpreadDefs(code, &d, 1, false, kind), 1) << code;
    return d;
  }

  TRefData ref;
};

TEST_F(OptionChainsTest, SeriesWithCallPutPairsInAscendingOrder) {
  EXPECT_EQ(ref.GetOptionSeriesCount("ZCE|O|SR"), 2);
  const TSeriesEntry* s605 = Series("ZCE|O|SR|605");
  ASSERT_NE(s605, nullptr);
  // These are the values of a series before any server row completes it; the CompleteSeries test
  // further down replaces both.
  EXPECT_EQ(s605->ExpiryDate, 20501208u);
  EXPECT_EQ(s605->Days, 0);
  ASSERT_NE(s605->Underlying, nullptr);
  EXPECT_STREQ(s605->Underlying->ContractNo, "ZCE|F|SR|605");
  ASSERT_EQ(ref.GetOptionStrikeCount("ZCE|O|SR|605"), 2);  // 5200 has only a call
  const TStrikeEntry* strikes[3];
  // There is room for three strikes, so an unpaired 5200 would show up as a third result.
  ASSERT_EQ(ref.GetOptionContractsByIndex("ZCE|O|SR|605", 0, strikes, 3, true), 2);
  EXPECT_EQ(strikes[0]->StrikeValue, 5000.0);
  EXPECT_STREQ(strikes[0]->Call->ContractNo, "ZCE|O|SR|605C5000");
  EXPECT_STREQ(strikes[0]->Put->ContractNo, "ZCE|O|SR|605P5000");
  EXPECT_EQ(strikes[1]->StrikeValue, 5100.5);  // shown strike text from the 0x10B2 pairs
  EXPECT_STREQ(strikes[1]->StrikeText, "5100.5");
  const TSeriesEntry* s609 = Series("ZCE|O|SR|609");
  ASSERT_NE(s609, nullptr);
  EXPECT_STREQ(s609->Underlying->ContractNo, "ZCE|F|SR|609");
  EXPECT_EQ(ref.GetOptionStrikeCount("ZCE|O|SR|609"), 1);  // the 4900 put has no call
}

TEST_F(OptionChainsTest, StrikeListingsByIndexAndByText) {
  const TStrikeEntry* out[3];
  ASSERT_EQ(ref.GetOptionContractsByIndex("ZCE|O|SR|605", 0, out, 3, false), 2);
  EXPECT_EQ(out[0]->StrikeValue, 5100.5);  // highest first
  // The series has two strikes, so index 2 is just past the end and -1 just before the start; both
  // return nothing.
  EXPECT_EQ(ref.GetOptionContractsByIndex("ZCE|O|SR|605", 2, out, 3, true), 0);
  EXPECT_EQ(ref.GetOptionContractsByIndex("ZCE|O|SR|605", -1, out, 3, true), 0);
  ASSERT_EQ(ref.GetOptionStrikes("ZCE|O|SR|605", "5000.45", out, 3, false), 1);  // read as 5000
  EXPECT_EQ(out[0]->StrikeValue, 5000.0);
  EXPECT_EQ(ref.GetOptionStrikes("ZCE|O|SR|605", "5000", out, 3, true), 1);
  // A text that matches no strike returns nothing, while the empty text in the next check lists
  // both strikes.
  EXPECT_EQ(ref.GetOptionStrikes("ZCE|O|SR|605", "2.45", out, 3, true), 0);
  EXPECT_EQ(ref.GetOptionStrikes("ZCE|O|SR|605", "", out, 3, true), 2);
}

TEST_F(OptionChainsTest, OptionCommoditiesAndExchangesRegistered) {
  // CFFEX, DCE and ZCE each have one option commodity. SPD has only spreads and is not counted.
  EXPECT_EQ(ref.GetOptionExchangeCount(), 3);
  EXPECT_EQ(ref.GetOptionCommodityCount(""), 3);
  EXPECT_EQ(ref.GetOptionCommodityCount("CFFEX"), 1);  // index options without an underlying
  EXPECT_EQ(ref.GetOptionCommodityCount("SPD"), 0);
  const TCommodityEntry* out[4];
  ASSERT_EQ(ref.GetOptionCommodities("DCE", "", out, 4, true), 1);
  // The fixture names no related commodity for DCE|O|OM, so this link was worked out during
  // loading.
  ASSERT_NE(out[0]->Related[0], nullptr);  // DCE|O|OM -> DCE|F|M
  EXPECT_STREQ(static_cast<const TCommodityEntry*>(out[0]->Related[0])->Core.CommodityNo, "DCE|F|M");
  const TSeriesEntry* series[4];
  EXPECT_EQ(ref.GetOptionSeries("ZCE|O|SR", nullptr, series, 4, true), 2);
  EXPECT_EQ(ref.GetOptionSeries("ZCE|F|SR", nullptr, series, 4, true), 0);
  // The listing starts after the series named here, which leaves only 609.
  EXPECT_EQ(ref.GetOptionSeries("ZCE|O|SR", "ZCE|O|SR|605", series, 4, true), 1);
}

TEST_F(OptionChainsTest, UnderlyingCandidatesAndSeriesCompletion) {
  const TContractEntry* out[4];
  ASSERT_EQ(ref.GetOptionUnderlying("ZCE|O|SR|609", nullptr, out, 4, true), 1);
  EXPECT_STREQ(out[0]->ContractNo, "ZCE|F|SR|609");
  TOptionSeriesRow info{};
  reftest::Put(info.SeriesNo, "ZCE|O|SR|605");
  // The row names 701 although the series was linked to the future of its own month, 605. The
  // check at the end shows that the row's underlying replaces the derived one.
  reftest::Put(info.UnderlyingNo, "ZCE|F|SR|701");
  info.ExpiryDate = 20260410;
  info.ExpiryDays = 99;
  ref.CompleteSeries(info);
  // Only the series number changes, so the second call carries the same dates for a series that
  // does not exist.
  reftest::Put(info.SeriesNo, "ZCE|O|SR|999");
  ref.CompleteSeries(info);  // dropped
  const TSeriesEntry* s = Series("ZCE|O|SR|605");
  EXPECT_EQ(s->ExpiryDate, 20260410u);
  EXPECT_EQ(s->Days, 99);
  EXPECT_STREQ(s->Underlying->ContractNo, "ZCE|F|SR|701");
}

TEST_F(OptionChainsTest, MonthSpreadLegsBothOrNeither) {
  const TCommodityEntry* out[1];
  ASSERT_EQ(ref.GetCommodities("", "ZCE|M|SR&CF", out, 1, false), 1);
  EXPECT_NE(out[0]->Related[0], nullptr);
  EXPECT_NE(out[0]->Related[1], nullptr);
  // ZCE|F|SR exists and could be linked alone, but one missing leg leaves both slots empty.
  ASSERT_EQ(ref.GetCommodities("", "ZCE|M|SR&TA", out, 1, false), 1);
  EXPECT_EQ(out[0]->Related[0], nullptr);  // ZCE|F|TA does not exist
  EXPECT_EQ(out[0]->Related[1], nullptr);
}

TEST_F(OptionChainsTest, ExchangeSpreadDefinitionsWithFormulaAndListedFlag) {
  // Legs are lettered in order. The first leg is bought, a leg after "+" is bought and one after
  // "-" or "/" is sold, so "+-+" gives BBSB. A weight of two appears as "*2.00" in a difference
  // and as "/2.00" in a quotient; in the quotient case it comes from the commodity's ratios, as
  // the code has no "[2]". The weighted spreads on 605 and 609 are not listed even though the
  // plain one is.
  struct Case {
    const char* code;
    const char* formula;
    int legs;
    const char* directions;
    int listed;
  } cases[] = {
      {"ZCE|F|SR|605-ZCE|F|SR|609", "A-B", 2, "BS", 1},  // ZCE|S|SR|605|609 exists
      {"ZCE|F|SR|609-ZCE|F|SR|701", "A-B", 2, "BS", 0},
      {"ZCE|F|SR|605-ZCE|F|CF|605", "A-B", 2, "BS", 0},
      {"ZCE|F|SR|605-ZCE|F|SR|609[2]", "A-B*2.00", 2, "BS", 0},
      {"ZCE|F|SR|605/ZCE|F|SR|609", "A/B/2.00", 2, "BS", 0},
      {"ZCE|F|SR|605+ZCE|F|SR|609-ZCE|F|SR|701+ZCE|F|CF|605", "A+B-C+D", 4, "BBSB", 0},
  };
  for (const Case& c : cases) {
    const TSpreadDefEntry d = Def(c.code);
    EXPECT_STREQ(d.Formula, c.formula) << c.code;
    // The unary plus makes a plain value of the field, since the macro takes its arguments by
    // reference and a packed field cannot bind to one.
    EXPECT_EQ(+d.LegCount, std::uint64_t(c.legs)) << c.code;
    // The length is given explicitly, so the comparison does not rely on a terminator after the
    // directions.
    EXPECT_EQ(std::string(d.LegDirect, std::size_t(c.legs)), c.directions) << c.code;
    EXPECT_EQ(ref.IsSpreadListed(c.code), c.listed) << c.code;
    for (int i = 0; i < c.legs; ++i) EXPECT_TRUE(d.Legs[i] != nullptr) << c.code << " leg " << i;
  }
  // The trade mode comes from the commodity SPD|s|SR, which the fixture sets to 'T'.
  EXPECT_EQ(+Def("ZCE|F|SR|605-ZCE|F|SR|609").TradeMode, 'T');
  TSpreadDefEntry none{};
  EXPECT_EQ(ref.GetSpreadDefs("ZCE|F|SR|605", &none, 1, false, 'E'), 0);  // one leg
  // Seven SPD contracts were loaded, and the one with a single leg has no definition.
  EXPECT_EQ(ref.GetSpreadDefCount('E'), 6);
}

// Builds a trader's spread: the first leg is bought, the others are sold, and the leg quantities
// count up 1, 2 and so on. The precision travels in ByteValue.
TSpreadConfig Config(const char* name, std::initializer_list<const char*> legs, const char* formula,
                     std::uint8_t precision) {
  TSpreadConfig c{};
  reftest::Put(c.SpreadKey, name);
  reftest::Put(c.SpreadName, name);
  int i = 0;
  for (const char* leg : legs) {
    reftest::Put(c.LegContract[i], leg);
    c.LegDirection[i] = i == 0 ? 'B' : 'S';
    c.LegValue[i] = std::uint64_t(i + 1);
    ++i;
  }
  c.LegCount = std::uint64_t(i);
  reftest::Put(c.Formula, formula);
  c.ByteValue = precision;
  return c;
}

TEST(LocalSpreadDefTest, FractionTickFromEqualDenominatorsAndUpdateKeepsFormula) {
  TRefData ref;
  ref.AddExchange(reftest::Exchange("CBOT"));
  ref.AddCommodity(Commodity("CBOT|F|ZC", {.denominator = 4, .numerator = 1, .tradeMode = 'C'}));
  ref.AddCommodity(Commodity("CBOT|F|ZS", {.denominator = 4, .numerator = 1}));
  ref.AddCommodity(Commodity("CBOT|F|ZW", {.denominator = 1, .numerator = 1}));
  for (const char* c : {"CBOT|F|ZC|2612", "CBOT|F|ZS|2612", "CBOT|F|ZW|2612"}) ref.AddContract(Contract(c));

  // Both commodities move in quarters, so the spread keeps denominator 4 and a tick of 1 / 4 =
  // 0.25; the precision of 2 does not decide it. Of the two legs only corn was given trade mode
  // 'C', and the spread takes it over.
  TSpreadConfig c = Config("corn-soy", {"CBOT|F|ZC|2612", "CBOT|F|ZS|2612"}, "A-B", 2);
  ASSERT_TRUE(ref.MakeLocalSpreadDef(&c));
  TSpreadDefEntry d{};
  ASSERT_EQ(ref.GetSpreadDefs("CBOT|F|ZC|2612-CBOT|F|ZS|2612", &d, 1, false, 'S'), 1);
  EXPECT_EQ(+d.PriceDenominator, 4);
  EXPECT_DOUBLE_EQ(+d.PriceTick, 0.25);
  EXPECT_EQ(+d.TradeMode, 'C');
  EXPECT_EQ(+d.LegQty[1], 2u);

  // Denominators 4 and 1 differ, so the spread has no fraction (denominator 0) and its tick comes
  // from the precision: two decimals give 0.01.
  TSpreadConfig w = Config("corn-wheat", {"CBOT|F|ZC|2612", "CBOT|F|ZW|2612"}, "A-B", 2);
  ASSERT_TRUE(ref.MakeLocalSpreadDef(&w));
  ASSERT_EQ(ref.GetSpreadDefs("CBOT|F|ZC|2612-CBOT|F|ZW|2612", &d, 1, false, 'S'), 1);
  EXPECT_EQ(+d.PriceDenominator, 0);
  EXPECT_DOUBLE_EQ(+d.PriceTick, 0.01);

  // The same code again: name, legs and precision change, formula and count stay.
  TSpreadConfig again = Config("renamed", {"CBOT|F|ZC|2612", "CBOT|F|ZW|2612"}, "A-B", 3);
  // The stored definition keeps its count of 2, as checked below, so an update cannot shorten the
  // spread. The tick does follow the new precision of 3, to 0.001.
  again.LegCount = 1;
  ASSERT_TRUE(ref.MakeLocalSpreadDef(&again));
  ASSERT_EQ(ref.GetSpreadDefs("CBOT|F|ZC|2612-CBOT|F|ZW|2612", &d, 1, false, 'S'), 1);
  EXPECT_STREQ(d.Name, "renamed");
  EXPECT_EQ(+d.Precision, 3);
  EXPECT_EQ(+d.LegCount, 2u);
  EXPECT_DOUBLE_EQ(+d.PriceTick, 0.001);

  // A name of the trader's own (UTF-8 on the server) in ClientLink's GBK,
  // as the quote grids decode a definition's name.
  TSpreadConfig named = Config("x", {"CBOT|F|ZC|2612", "CBOT|F|ZW|2612"}, "A-B", 3);
  const std::string copper = "\xE9\x93\x9C\xE8\xB7\xA8\xE6\x9C\x9F";  // 铜跨期 in UTF-8
  std::snprintf(named.SpreadName, sizeof named.SpreadName, "%s", copper.c_str());
  ASSERT_TRUE(ref.MakeLocalSpreadDef(&named));
  ASSERT_EQ(ref.GetSpreadDefs("CBOT|F|ZC|2612-CBOT|F|ZW|2612", &d, 1, false, 'S'), 1);
  // Three characters of three UTF-8 bytes each become two GBK bytes each, so nine bytes turn into
  // six.
  EXPECT_EQ(std::string(d.Name), "\xCD\xAD\xBF\xE7\xC6\xDA");

  // Four configs that must be refused: a leg contract that is not loaded, an empty formula, a
  // formula that is just one contract, and a leg count of five.
  TSpreadConfig bad = Config("bad", {"CBOT|F|ZC|2612", "CBOT|F|XX|2612"}, "A-B", 2);
  EXPECT_FALSE(ref.MakeLocalSpreadDef(&bad));
  TSpreadConfig empty = Config("empty", {"CBOT|F|ZC|2612"}, "", 2);
  EXPECT_FALSE(ref.MakeLocalSpreadDef(&empty));
  TSpreadConfig contract = Config("plain", {"CBOT|F|ZC|2612"}, "A", 2);
  EXPECT_FALSE(ref.MakeLocalSpreadDef(&contract));
  TSpreadConfig many = Config("many", {"CBOT|F|ZC|2612", "CBOT|F|ZS|2612"}, "A-B+A", 2);
  many.LegCount = 5;
  EXPECT_FALSE(ref.MakeLocalSpreadDef(&many));

  // Corn-soy and corn-wheat. The repeated calls updated corn-wheat in place, and the refused
  // configs left nothing behind.
  EXPECT_EQ(ref.GetSpreadDefCount('S'), 2);
  // A local spread's code is also known as a contract, and removing the definition takes that away
  // too.
  EXPECT_EQ(ref.HasContract("CBOT|F|ZC|2612-CBOT|F|ZS|2612"), 1);
  EXPECT_TRUE(ref.RemoveLocalSpreadDef("CBOT|F|ZC|2612-CBOT|F|ZS|2612"));
  EXPECT_FALSE(ref.RemoveLocalSpreadDef("CBOT|F|ZC|2612-CBOT|F|ZS|2612"));
  EXPECT_EQ(ref.HasContract("CBOT|F|ZC|2612-CBOT|F|ZS|2612"), 0);
}

TEST_F(OptionChainsTest, MixedSpreadListingNumbersExchangeThenLocal) {
  // The fixture has only the 605 cotton contract, so the second leg must be added before the
  // spread can be made.
  ref.AddContract(Contract("ZCE|F|CF|609"));
  TSpreadConfig c = Config("cf", {"ZCE|F|CF|605", "ZCE|F|CF|609"}, "A-B", 0);
  ASSERT_TRUE(ref.MakeLocalSpreadDef(&c));
  TSpreadDefEntry out[10];
  // Kind 'N' covers both groups: the fixture's six exchange definitions come first at 0 to 5, and
  // the local one follows at index 6.
  EXPECT_EQ(ref.GetSpreadDefs("", out, 10, true, 'N'), 7);
  EXPECT_STREQ(out[6].Code, "ZCE|F|CF|605-ZCE|F|CF|609");
  // From the last exchange definition on: only the local one follows.
  const int n = ref.GetSpreadDefs(out[5].Code, out, 10, true, 'N');
  EXPECT_EQ(n, 1);
  // With true the listing starts after the named code, and nothing follows the last one. With
  // false, as in the next check, the named definition itself is returned.
  EXPECT_EQ(ref.GetSpreadDefs("ZCE|F|CF|605-ZCE|F|CF|609", out, 10, true, 'N'), 0);
  EXPECT_EQ(ref.GetSpreadDefs("ZCE|F|CF|605-ZCE|F|CF|609", out, 10, false, 'N'), 1);
  EXPECT_EQ(ref.GetSpreadDefCount('N'), 7);
}

}  // namespace
