// Server codes and local codes: mapped commodities, strikes and rate legs.
#include "QuoteBookFixture.h"

namespace {

using namespace mftest;

// The decimals are total minus integer digits, and the whole part is padded with zeros to the
// integer digits: 5 with 3 and 2 has one decimal and two whole digits, "05.0".
TEST(CodeMaps, StrikesAreWrittenWithTheirDigits) {
  const struct {
    double value;
    std::uint16_t total, integer;
    const char* text;
  } cases[] = {{2.75, 4, 1, "2.750"}, {2.7, 4, 1, "2.700"}, {3000, 4, 4, "3000"}, {5, 3, 2, "05.0"},
               {12.345, 2, 1, "12.345"}, {0.05, 4, 1, "0.050"}, {60000, 0, 0, "60000"}, {7, 2, 3, "007"}};
  // A value is not cut to fit: 12.345 with 2 and 1 would have one decimal but keeps all three.
  // With more integer digits than total, as for 7 with 2 and 3, there are no decimals and the text
  // is "007".
  for (const auto& c : cases)
    EXPECT_EQ(marketfeed::FormatStrike(c.value, c.total, c.integer), c.text) << c.value;
}

TEST_F(MappedBook, AMappedCommodityScalesItsTickSizeAndQuotes) {
  const TCommodity* c = store_.FindCommodity("SSE|F|M");
  ASSERT_NE(c, nullptr);
  // The commodity is stored under the local key alone; the server's key finds nothing.
  EXPECT_EQ(store_.FindCommodity("SSE|F|XM"), nullptr);
  EXPECT_DOUBLE_EQ(c->Core.PriceTickNumerator, 5.0);
  EXPECT_DOUBLE_EQ(c->Core.ContractSize, 10.0);
  ASSERT_NE(store_.FindContract("SSE|F|M|2309"), nullptr);

  NullSpi spi;
  char keys[1][101] = {"SSE|F|M|2309"};
  EXPECT_EQ(book_.Subscribe(keys, 1, &spi), 1);
  EXPECT_EQ(sent_, std::vector<std::string>{"SSE|F|XM|2309"});  // the server's code
  std::vector<std::uint8_t> body;
  // The update arrives under the server's code with unscaled prices. The mapping multiplies them
  // by ten, so 1.5 is read back as 15 and the bid of 1.4 as 14.
  AppendEntry(&body, "SSE|F|XM|2309", {{4, 1.5, 0}, {11, 0, 3}, {17, 1.4, 0}, {18, 0, 2}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  TQuoteSnapshot snap{};
  ASSERT_EQ(book_.GetSnapshot("SSE|F|M|2309", &snap), 1);
  double v;
  // Value holds the raw bytes of the number, so it is copied into a double.
  std::memcpy(&v, snap.Fields[kFieldLast].Value, 8);
  EXPECT_DOUBLE_EQ(v, 15.0);
  EXPECT_EQ(Qty(snap, kFieldTotalQty), 3u);  // quantities stay
  TDepth bid{}, ask{};
  ASSERT_EQ(book_.GetDepth("SSE|F|M|2309", &bid, &ask), 1);
  EXPECT_DOUBLE_EQ(bid.Levels[0].Price, 14.0);
  EXPECT_EQ(spi.quotes, 1);
}

TEST_F(MappedBook, ACallAndItsPutAreStoredFoundAndQuotedUnderTheFormattedStrike) {
  // The put comes with the call and stands under the formatted strike too.
  for (const char* code : {"SSE|O|X|2306C2.700", "SSE|O|X|2306P2.700"})
    EXPECT_NE(store_.FindContract(code), nullptr) << code;
  for (const char* code : {"SSE|O|X|2306C2700", "SSE|O|X|2306P2700"})
    EXPECT_EQ(store_.FindContract(code), nullptr) << code;
  const TStrike* strikes[2] = {};
  ASSERT_EQ(store_.GetStrikes("SSE|O|X|2306", 0, strikes, 2), 1);
  EXPECT_STREQ(strikes[0]->StrikePrice, "2.700");
  EXPECT_STREQ(strikes[0]->Put->ContractNo, "SSE|O|X|2306P2.700");
  // The way back drops the decimal point, 2.700 to 2700, because the server knows the put only by
  // that spelling.
  EXPECT_EQ(maps_.ToServerCode("SSE|O|X|2306P2.700"), "SSE|O|X|2306P2700");

  NullSpi spi;
  char keys[1][101] = {"SSE|O|X|2306P2.700"};
  book_.Subscribe(keys, 1, &spi);
  // Looks for the code anywhere in the list, so other requests sent beside it do not matter.
  EXPECT_NE(std::find(sent_.begin(), sent_.end(), "SSE|O|X|2306P2700"), sent_.end());
  std::vector<std::uint8_t> body;
  AppendEntry(&body, "SSE|O|X|2306P2700", {{4, 0.05, 0}, {11, 0, 3}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  EXPECT_EQ(spi.quotes, 1);  // the put's quotes find their contract
}

TEST(CodeMaps, RateLegsAreFoundUnderEitherKeyAndNameTheMappedRate) {
  marketfeed::TCodeMaps maps;
  // The first code of each mapping is the server's, the second the local one. The rate's mapping
  // applies to the legs below too, which is why a leg listed with FX|Z|USD answers CFETS|Z|USDCNY.
  maps.SetCommodityMappings({Mapping("SRV|M|XS", "SPD|M|XS", 1), Mapping("FX|Z|USD", "CFETS|Z|USDCNY", 1)});
  maps.SetRateLegs({RateLeg("SRV|M|XS", "FX|Z|USD", 1), RateLeg("SPD|M|L", "FX|Z|EUR", 0)});
  struct Case {
    const char* commodity;
    bool found;
    int leg;
    const char* rate;
  } cases[] = {{"SRV|M|XS", true, 1, "CFETS|Z|USDCNY"},  // the server's key
               {"SPD|M|XS", true, 1, "CFETS|Z|USDCNY"},  // the key it is stored under here
               {"SPD|M|L", true, 0, "FX|Z|EUR"},         // an unmapped rate as listed
               {"SPD|M|NO", false, -1, ""}};
  for (const Case& c : cases) {
    // These starting values are what the last case expects, so a commodity without a rate leg must
    // leave both outputs untouched.
    int leg = -1;
    std::string rate;
    EXPECT_EQ(maps.RateLeg(c.commodity, &leg, &rate), c.found) << c.commodity;
    EXPECT_EQ(leg, c.leg) << c.commodity;
    EXPECT_EQ(rate, c.rate) << c.commodity;
  }
}

// The exchange decides the letter case and the option separators: DCE, SHFE, INE and GFEX write
// small letters, ZCE and CFFEX capitals, and DCE, GFEX and CFFEX put dashes around the option
// letter. A two-commodity spread repeats its single month on both legs.
TEST(CodeMaps, ContractCodesInTheExchangesOwnForm) {
  struct Case {
    const char* code;
    const char* native;
  } cases[] = {
      {"DCE|F|M|2309", "m2309"},
      {"ZCE|F|SR|401", "SR401"},
      {"SHFE|B|CU|2309", "cu2309TAS"},
      {"DCE|O|M|2309C3000", "m2309-C-3000"},
      {"CFFEX|O|IO|2306P3900", "IO2306-P-3900"},
      {"GFEX|O|SI|2312C15000", "si2312-C-15000"},
      {"ZCE|O|SR|401C6000", "SR401C6000"},
      {"SHFE|O|CU|2309C60000", "cu2309C60000"},
      {"DCE|S|A|2305|2309", "SP a2305&a2309"},
      {"ZCE|S|SR|401|405", "SPD SR401&SR405"},
      {"DCE|M|A&M|2309", "SPC a2309&m2309"},
      {"ZCE|M|SR&CF|401", "IPS SR401&CF401"},
      {"INE|F|SC|2406", "sc2406"},
      {"GFEX|F|SI|2406", "si2406"},
      {"CFFEX|F|IF|2406", "IF2406"},
      {"ZCE|O|SR|405P6000", "SR405P6000"},
      {"DCE|O|M|2405P3000", "m2405-P-3000"},
      {"DCE|M|M&Y|2405", "SPC m2405&y2405"},
      // No such form: too few fields, no second month, no option letter, another type.
      {"DCE|F|M", ""},
      {"DCE|S|A|2305", ""},
      {"DCE|O|M|2309", ""},
      {"DCE|M|AM|2309", ""},
      {"SSE|T|FUNDS|510050", ""},
      {"DCE|Z|M|2405", ""},
      {"DCE|F", ""},
      {"", ""},
  };
  marketfeed::TCodeMaps maps;
  for (const Case& c : cases) {
    EXPECT_EQ(marketfeed::ExchangeCodeOf(c.code), c.native) << c.code;
    EXPECT_EQ(maps.ToExchangeCode(c.code), c.native) << c.code;
    // Codes without an exchange form all share the empty text, so there is no way back to check
    // for them.
    if (c.native[0] != 0) {
      EXPECT_EQ(maps.FromExchangeCode(c.native), c.code) << c.native;
    }
  }
  // The way back knows only codes that went through ToExchangeCode on the same object, and no case
  // converted the 2310 month.
  EXPECT_EQ(maps.FromExchangeCode("m2310"), "");
}

}  // namespace
