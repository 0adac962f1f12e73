// The settings store's spread configurations as self-defined spread definitions.
#include "QuoteBookFixture.h"

namespace {

using namespace mftest;

// Fills three legs but declares two, converts the configuration once, and checks that leg index 1
// carries over while index 2 comes out empty with ratio 0.
TEST(StoredSpreads, ConfigurationsBecomeDefinitionsUpToTheirLegCount) {
  TSpreadConfig c{};
  std::snprintf(c.SpreadKey, sizeof c.SpreadKey, "%s", "key");
  std::snprintf(c.SpreadName, sizeof c.SpreadName, "%s", "M calendar");
  // One letter per leg, copied without a terminator; index 1 is the 'S' expected in LegDirect[1].
  std::memcpy(c.LegDirection, "BSBB", 4);
  std::snprintf(c.LegContract[0], 101, "%s", "DCE|F|M|2309");
  std::snprintf(c.LegContract[1], 101, "%s", "DCE|F|M|2401");
  std::snprintf(c.LegContract[2], 101, "%s", "DCE|F|M|2405");  // beyond the leg count
  c.LegValue[0] = 1;
  c.LegValue[1] = 2;
  c.LegValue[2] = 3;
  c.LegCount = 2;
  std::snprintf(c.Formula, sizeof c.Formula, "%s", "A-B");
  // Expected back as the definition's Precision.
  c.ByteValue = 2;
  const TSelfSpread d = marketfeed::SpreadDefinitionOf(c);
  EXPECT_STREQ(d.Name, "M calendar");
  EXPECT_STREQ(d.LegNo[1], "DCE|F|M|2401");
  EXPECT_STREQ(d.LegNo[2], "");
  // The braces compare a copy of the field and reject a narrowing conversion at compile time.
  EXPECT_EQ(std::uint64_t{d.LegRatio[1]}, 2u);
  EXPECT_EQ(std::uint64_t{d.LegRatio[2]}, 0u);
  EXPECT_EQ(char{d.LegDirect[1]}, 'S');
  EXPECT_EQ(std::uint64_t{d.LegCount}, 2u);
  EXPECT_STREQ(d.Formula, "A-B");
  EXPECT_EQ(int{d.Precision}, 2);
}

}  // namespace
