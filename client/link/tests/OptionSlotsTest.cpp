// Client-side option pricing through the IClientLink slots: the series and
// its commodity's exercise style come from reference data loaded by the
// server's replies, and the results match the pricing library.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "DataManager.h"
#include "LinkCore.h"
#include "RefReplies.h"
#include "RefTestRecords.h"
#include "korvane/OptionMath.h"
#include "korvane/QuotePipeRecords.h"

namespace clientlink {
namespace {

using namespace korvane;
using reftest::Reply;

// Pins the place of the exercise style in the commodity record, so a change of layout stops the
// build here.
static_assert(offsetof(TCommodityCore, OptionStyle) == 114);

TOptionSeriesRow SeriesRow(const char* series, std::uint16_t days) {
  TOptionSeriesRow r{};
  reftest::Put(r.SeriesNo, series);
  r.ExpiryDate = 20260410;
  r.ExpiryDays = days;
  return r;
}

class OptionSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    // The replies go from exchanges down to series. The series rows come last because
    // TRefData::CompleteSeries drops a row whose series is unknown, and each series needs its call
    // and put contracts first.
    Deliver(Reply<TExchangeInfo>(0x1012, {reftest::Exchange("DCE"), reftest::Exchange("ZCE")}));
    Deliver(Reply<TCommodityInfo>(
        0x1022, {reftest::Commodity("DCE|F|M"), reftest::Commodity("ZCE|F|SR"),
                 reftest::Commodity("DCE|O|M", {.optionStyle = 'A', .related = {"DCE|F|M"}}),
                 reftest::Commodity("ZCE|O|SR", {.optionStyle = 'E', .related = {"ZCE|F|SR"}})}));
    Deliver(Reply<TContractInfo>(
        0x1032, {reftest::Contract("DCE|F|M|2609"), reftest::Contract("DCE|O|M|2609C3000"),
                 reftest::Contract("DCE|O|M|2609P3000"), reftest::Contract("ZCE|F|SR|609"),
                 reftest::Contract("ZCE|O|SR|609C5000"), reftest::Contract("ZCE|O|SR|609P5000")}));
    Deliver(Reply<TStrikeTextRow>(0x10B2, {}));
    Deliver(Reply<TOptionSeriesRow>(0x1092, {SeriesRow("DCE|O|M|2609", 30), SeriesRow("ZCE|O|SR|609", 45)}));
  }
  void Deliver(const test::Bytes& bytes) {
    // The core must report the whole reply as consumed. A failed ASSERT leaves only this helper,
    // so SetUp would carry on with the next reply.
    ASSERT_EQ(link->Core().OnRecvData(bytes.data(), std::uint32_t(bytes.size()), 3, 0), int(bytes.size()));
  }

  // Declared before link so that it is destroyed after it: the folders outlast the object that
  // uses them.
  test::TempInstall install;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(OptionSlots, PriceFollowsTheSeriesDaysAndExerciseStyle) {
  // The strikes 3200 and 5000.5 have no contracts, which shows that the price is worked out from
  // the strike text alone. The extra days are added to the series' own, so 30 + 5 and 45 - 10 both
  // price with 35 days.
  struct {
    const char* series;
    const char* strike;
    double underlying;
    int cachedDays;
    int extraDays;
    bool american;
  } cases[] = {
      {"DCE|O|M|2609", "3000", 3100, 30, 0, true},
      {"DCE|O|M|2609", "3200", 3100, 30, 5, true},
      {"ZCE|O|SR|609", "5000", 4900, 45, 0, false},
      {"ZCE|O|SR|609", "5000.5", 5200, 45, -10, false},
  };
  const double volatility = 0.25, rate = 0.03;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.series) + " " + c.strike);
    IClientLink& api = *link;
    OptionPriceResult got{};
    ASSERT_EQ(api.CalcOptionPrice(c.series, c.strike, c.underlying, volatility, c.extraDays, rate, &got), 1);
    // The American style is priced with the yield equal to the rate, the European one with a yield
    // of 0.
    const OptionPriceInput in{.underlying = c.underlying, .strike = std::atof(c.strike),
                              .days = std::uint16_t(c.cachedDays + c.extraDays), .volatility = volatility,
                              .rate = rate, .yield = c.american ? rate : 0.0};
    OptionPriceResult want{};
    if (c.american)
      CalcAmerican(in, &want);
    else
      CalcEuropean(in, &want);
    // Compares the results bit for bit, without a tolerance, so the slot must pass exactly these
    // inputs to the same calculation. Both structs start zeroed.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got.CallPrice << " vs " << want.CallPrice;
    EXPECT_GT(got.CallPrice, 0);
  }
}

TEST_F(OptionSlots, ImpliedVolatilityRecoversThePricingVolatility) {
  IClientLink& api = *link;
  for (const char* series : {"DCE|O|M|2609", "ZCE|O|SR|609"}) {
    SCOPED_TRACE(series);
    const bool american = series[0] == 'D';
    // Repeats by hand the days and exercise style that SetUp delivered; the two must be changed
    // together.
    const OptionSeriesTerms terms{.remainingDays = american ? 30 : 45, .exerciseStyle = american ? 'A' : 'E'};
    for (bool isCall : {true, false}) {
      OptionPriceResult priced{};
      ASSERT_EQ(CalcSeriesOptionPrice(terms, "3000", 3050, 0.3, 0, 0.02, &priced), 1);
      const double price = isCall ? priced.CallPrice : priced.PutPrice;
      // Starting at -1 shows that a value was written. The return value cannot tell, because
      // CalcOptionImplied gives 0 for a found volatility and, as the last test shows, for an
      // unknown series too.
      double viaLink = -1, direct = -1;
      EXPECT_EQ(api.CalcOptionImplied(series, "3000", 3050, price, 0, 0.02, isCall, &viaLink), 0);
      EXPECT_EQ(CalcSeriesImpliedVolatility(terms, "3000", 3050, price, 0, 0.02, isCall, &direct), 0);
      EXPECT_EQ(viaLink, direct);
      // American prices and searches both use q = r; European prices use q = 0
      // but the search q = r, so only the American volatility comes back.
      if (american) EXPECT_NEAR(viaLink, 0.3, 1e-3);
    }
  }
  double out = 7;
  // No volatility can explain a price of 1e9 on an underlying of 4900. This failure returns -1 and
  // does overwrite out, unlike the refused inputs in the next test.
  EXPECT_EQ(api.CalcOptionImplied("ZCE|O|SR|609", "5000", 4900, 1e9, 0, 0.02, true, &out), -1);
  EXPECT_EQ(out, kImpliedVolFailure);
}

TEST_F(OptionSlots, UnknownSeriesOrBadStrikeGivesZeroAndLeavesOutAlone) {
  IClientLink& api = *link;
  OptionPriceResult result{};
  // The 42 in both outputs is a marker: if any refused call wrote to its output, the checks at the
  // end would fail.
  result.CallPrice = 42;
  double out = 42;
  EXPECT_EQ(api.CalcOptionPrice("DCE|O|M|2701", "3000", 3100, 0.2, 0, 0.03, &result), 0);
  EXPECT_EQ(api.CalcOptionImplied("DCE|O|M|2701", "3000", 3100, 50, 0, 0.03, true, &out), 0);
  // The series is known here, so the strike alone causes the refusal, first as zero and then as
  // text that is no number.
  EXPECT_EQ(api.CalcOptionPrice("DCE|O|M|2609", "0", 3100, 0.2, 0, 0.03, &result), 0);
  EXPECT_EQ(api.CalcOptionPrice("DCE|O|M|2609", "abc", 3100, 0.2, 0, 0.03, &result), 0);
  EXPECT_EQ(api.CalcOptionPrice(nullptr, "3000", 3100, 0.2, 0, 0.03, &result), 0);
  EXPECT_EQ(api.CalcOptionPrice("DCE|O|M|2609", nullptr, 3100, 0.2, 0, 0.03, &result), 0);
  EXPECT_EQ(api.CalcOptionPrice("DCE|O|M|2609", "3000", 3100, 0.2, 0, 0.03, nullptr), 0);
  EXPECT_EQ(api.CalcOptionImplied("DCE|O|M|2609", "3000", 3100, 50, 0, 0.03, true, nullptr), 0);
  EXPECT_EQ(result.CallPrice, 42);
  EXPECT_EQ(out, 42);
}

}  // namespace
}  // namespace clientlink
