// Prices and numbers: comparing, the tick grid, price texts in decimals and
// fractions, and typed numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "Numbers.h"
#include "korvane/VornApi.h"

namespace {

// An eps of 0 asks for the default tolerance, which grows with the operands. At 1e6 it is 1e-6, so
// a gap of 1e-7 is equal and one of 1e-5 is not. Near zero a purely relative tolerance would
// vanish, hence the two rows around the floor. With an eps of 0.1, a gap of 0.05 passes and one of
// 0.2 does not.
TEST(AutoOrderCompare, EqualWithinTheToleranceOrTheDefaultOne) {
  struct Case {
    double a, b, eps;
    bool equal;
  } cases[] = {
      {1e6, 1000000.0000001, 0, true},  // relative 1e-12 gives 1e-6 here
      {1e6, 1000000.00001, 0, false},
      {0, 1e-13, 0, true},  // the floor of 1e-12
      {0, 1e-11, 0, false},
      {1.0, 1.05, 0.1, true},
      {1.0, 1.2, 0.1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(autoorder::IsEqualDouble(c.a, c.b, c.eps), c.equal) << c.a << " " << c.b;
  EXPECT_EQ(autoorder::CompareDouble(2, 1, 0), 1);
  EXPECT_EQ(autoorder::CompareDouble(1, 2, 0), -1);
  // The three-way form has to share the default tolerance: 1e-13 counts as equal to 0, not as
  // greater.
  EXPECT_EQ(autoorder::CompareDouble(0, 1e-13, 0), 0);
}

TEST(AutoOrderTicks, MultiplesAndRounding) {
  // The quotient falls just short of 3, so the test must look for the nearest whole number within
  // 1e-10. Truncating would give 2 and a remainder of almost a whole tick. 0.35 / 0.1 is 3.5, far
  // from any whole number.
  EXPECT_TRUE(autoorder::IsMultipleOf(0.3, 0.1, 1e-10)) << "0.3 / 0.1 is 2.9999999999999996";
  EXPECT_TRUE(autoorder::IsMultipleOf(-0.6, 0.2, 1e-10));
  EXPECT_FALSE(autoorder::IsMultipleOf(0.35, 0.1, 1e-10));
  // 1.26 is 25.2 ticks of 0.05, so it goes to 25 ticks, 1.25. A tick of zero or below leaves the
  // price as it is. So does the last row, where 1e300 / 1e-10 overflows a double to infinity.
  struct Case {
    double price, tick, rounded;
  } cases[] = {
      {1.26, 0.05, 1.25},
      {-1.27, 0.05, -1.25},
      {1.375, 0.05, 1.4},  // 27.5 ticks, away from zero
      {-1.375, 0.05, -1.4},
      {12345678.9, 0.0001, 12345678.9},  // 123,456,789,000 ticks: past 32 bits
      {3.3, 0, 3.3},
      {3.3, -0.5, 3.3},
      {1e300, 1e-10, 1e300},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(autoorder::RoundToTick(c.price, 0, c.tick), c.rounded) << c.price << " tick " << c.tick;
  EXPECT_EQ(autoorder::RoundHalfAway(2.5, 0.5), 3);
  EXPECT_EQ(autoorder::RoundHalfAway(-2.5, 0.5), -3);
  EXPECT_EQ(autoorder::RoundHalfAway(2.49, 0.5), 2);
  // Converting a double outside the int range is undefined in C++, so results past either end are
  // clamped first, and NaN, which has no nearest integer, becomes 0.
  EXPECT_EQ(autoorder::RoundHalfAway(1e20, 0.5), INT_MAX);
  EXPECT_EQ(autoorder::RoundHalfAway(-1e20, 0.5), INT_MIN);
  EXPECT_EQ(autoorder::RoundHalfAway(std::nan(""), 0.5), 0);
}

// The record is zeroed first, so the formatter sees fixed values in the fields a case does not
// set.
korvane::TCommodityCore Commodity(std::uint16_t denominator, std::uint8_t precision) {
  korvane::TCommodityCore c;
  std::memset(&c, 0, sizeof(c));
  c.Denominator = denominator;
  c.Precision = precision;
  return c;
}

// A denominator of 0 or 1 selects decimals, with extra added to the precision: 2 + 1 gives three
// places. A larger denominator selects whole+numerator/denominator: the .5 of 105.5 is 16 of 32.
// For a negative price both parts carry the sign, and a zero numerator is still written.
TEST(AutoOrderPriceText, DecimalsAndFractions) {
  struct Case {
    double price;
    int precision, denominator;
    unsigned extra;
    const char* text;
  } cases[] = {
      {105.5, 0, 32, 0, "105+16/32"},
      {105.5, 2, 1, 1, "105.500"},
      {105.5, 2, 0, 0, "105.50"},
      {-2.25, 0, 4, 0, "-2+-1/4"},
      {0.1, 0, 8, 0, "0+1/8"},  // 0.8 of an eighth
      {3.0, 0, 2, 0, "3+0/2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(autoorder::FormatPrice(c.price, c.precision, c.denominator, c.extra), c.text) << c.price;
    // The overload that takes the commodity must give the same text as the one that takes the two
    // numbers.
    EXPECT_EQ(autoorder::FormatPrice(c.price, Commodity(static_cast<std::uint16_t>(c.denominator),
                                                         static_cast<std::uint8_t>(c.precision)),
                                     c.extra),
              c.text)
        << c.price << " through the commodity";
  }
  // Any double fits: nothing is cut.
  const std::string huge = autoorder::FormatPrice(-1.5e300, 2, 0, 0);
  // 1.5e300 has 301 digits before the point. The minus sign, the point and two decimals make 305.
  EXPECT_EQ(huge.size(), 305u);
  EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
  EXPECT_EQ(autoorder::FormatPrice(1.5e300, 0, 32, 0).substr(0, 2), "15") << "no fraction beyond int: decimals";
  EXPECT_EQ(autoorder::FormatDouble(1.5, 2), L"1.50");
  EXPECT_EQ(autoorder::FormatDouble(-0.125, 1), L"-0.1");
}

// A text not of the form whole+numerator/denominator reads as 0, and so does a zero denominator. A
// plain decimal such as 105.75 is one of these. A whole part too large for int is held at INT_MAX,
// and its fraction is still added.
TEST(AutoOrderPriceText, FractionTexts) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"105+16/32", 105.5}, {"105+3/4", 105.75}, {"105.75", 0.0}, {"105+3/0", 0.0},
      {"105+3", 0.0},       {"", 0.0},           {"-2+-1/4", -2.25}, {"99999999999+1/2", INT_MAX + 0.5},
  };
  for (const Case& c : cases) {
    const double v = autoorder::ParseFractionText(c.text);
    EXPECT_TRUE(std::isfinite(v)) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  autoorder::TFraction f{};
  EXPECT_TRUE(autoorder::SplitFraction(-2.25, 4, f));
  EXPECT_EQ(f.whole, -2);
  EXPECT_EQ(f.numerator, -1);
  EXPECT_EQ(f.denominator, 4);
  EXPECT_TRUE(autoorder::SplitFraction(105.5, 32, f));
  EXPECT_EQ(f.numerator, 16);
  EXPECT_FALSE(autoorder::SplitFraction(std::numeric_limits<double>::infinity(), 4, f));
  EXPECT_FALSE(autoorder::SplitFraction(1e12, 4, f));
  // f still held the parts of 105.5 from the last successful split, so a whole part of 0 shows
  // that failure clears the result.
  EXPECT_EQ(f.whole, 0);
}

// The beginnings of a number, such as an empty text, a lone point or a lone minus where negatives
// are allowed, are accepted along with finished numbers. Exponents, blanks, a second point and a
// minus anywhere but in front are refused.
TEST(AutoOrderNumberText, TypedNumbers) {
  struct Case {
    const wchar_t* text;
    bool integersOnly, negatives, accepted;
  } cases[] = {
      {L"", false, false, true},    {L".", false, false, true},   {L"12.5", false, false, true},
      {L"12.", false, false, true}, {L".5", false, false, true},  {L"1.5", true, false, false},
      {L"15", true, false, true},   {L"-3", false, false, false}, {L"-3", false, true, true},
      {L"-", true, true, true},     {L"-1.5", false, true, true}, {L"1-", false, true, false},
      {L"1.2.3", false, false, false}, {L"1e5", false, false, false}, {L" 1", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(autoorder::IsNumberText(c.text, c.integersOnly, c.negatives), c.accepted)
        << "'" << c.text << "' integers " << c.integersOnly << " negatives " << c.negatives;
    // Copying character by character is enough to narrow the text, since the rows hold plain
    // ASCII.
    const std::wstring w = c.text;
    EXPECT_EQ(autoorder::IsNumberText(std::string(w.begin(), w.end()), c.integersOnly, c.negatives), c.accepted);
  }
  EXPECT_TRUE(autoorder::RegexMatch(std::string("^a+$"), std::string("aaa")));
  EXPECT_FALSE(autoorder::RegexMatch(std::string("a"), std::string("ba"))) << "the whole text";
  // A malformed pattern has to answer false; an exception leaving the call would fail the test.
  EXPECT_FALSE(autoorder::RegexMatch(std::string("(("), std::string("((")));
}

}  // namespace
