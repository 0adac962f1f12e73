// Prices written as texts: decimals, groups and fractions.
#include "QuoteBookFixture.h"

namespace {

using namespace mftest;

// Runs FormatPriceText over a table of prices and compares both its return value and the text it
// leaves in the buffer.
TEST(PriceText, DecimalsGroupsAndFractions) {
  using marketfeed::kPriceTextFlagDenominator;
  using marketfeed::kPriceTextFlagThousands;
  struct Case {
    double price;
    int precision, denominator, flags;
    int result;
    const char* text;
  } cases[] = {
      {1234567.891, 2, 1, kPriceTextFlagThousands, 1, "1,234,567.89"},
      {-0.25, 2, 4, kPriceTextFlagDenominator, 1, "-1/4"},
      {12.375, 2, 8, kPriceTextFlagDenominator, 1, "12+3/8"},
      {12.375, 2, 8, 0, 1, "12+3"},
      {1.5, 12, 1, 0, 1, "1.50000000"},
      {1234567, 0, 1, kPriceTextFlagThousands, 1, "1234567"},
      {0.0, 2, 0, 0, 1, "0.00"},
      {5000000000.25, 2, 1, 0, 1, "5000000000.25"},  // past 2^32
      {1e16, 2, 1, 0, 0, ""},
  };
  for (const Case& c : cases) {
    char out[21];
    // Filling with 'x' makes the text comparison fail unless the formatter writes its own
    // terminator, also in the 1e16 row, which returns 0 and expects an empty text.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(marketfeed::FormatPriceText(c.price, c.precision, c.denominator, out, sizeof out, c.flags), c.result)
        << c.text;
    EXPECT_STREQ(out, c.text);
  }
  // Five bytes hold four characters and the terminator, so "123456.5" is cut to "1234" and the
  // result is still 1.
  char small[5];
  EXPECT_EQ(marketfeed::FormatPriceText(123456.5, 1, 1, small, sizeof small, 0), 1);
  EXPECT_STREQ(small, "1234");
}

}  // namespace
