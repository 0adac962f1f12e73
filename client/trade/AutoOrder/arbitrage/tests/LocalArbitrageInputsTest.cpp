// The local arbitrage tab's input rules: wheel steps at the edges of the
// count edits and on the tick grid, the side after a swap, and the option
// hint from the leg's setting through the checked formatter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ArbitrageFixture.h"
#include "LocalArbitrageInputs.h"

namespace autoorder_arbitrage_inputs_test {
namespace {

using ArbitrageInputs = autoorder_arbitrage_test::ArbitrageFixture;

TEST_F(ArbitrageInputs, WheelStepsStayInsideTheCountsAndOnTheTick) {
  struct Count {
    const wchar_t* text;
    int delta;
    const wchar_t* after;  // null: unchanged
  };
  // The delta counts by its sign, not its size: 3 on 99998 gives 99999 and -1 on 5 gives 4, one
  // step each. At either end, or with a delta of 0, the result is no value, not the old text. An
  // empty edit steps as if it held 0.
  for (const Count& c : {Count{L"99999", 120, nullptr}, Count{L"0", -120, nullptr}, Count{L"5", 0, nullptr},
                         Count{L"5", 120, L"6"}, Count{L"5", -1, L"4"}, Count{L"", 120, L"1"},
                         Count{L"99998", 3, L"99999"}}) {
    const auto after = autoorder::WheelCount(c.text, c.delta);
    EXPECT_EQ(after.has_value(), c.after != nullptr) << c.text << " " << c.delta;
    if (after && c.after) EXPECT_EQ(*after, c.after);
  }
  // The tick is the step and the last argument the decimals shown, so 12.5 less 0.5 reads "12.0".
  // Unlike a count, a price may go below zero.
  EXPECT_EQ(autoorder::WheelPrice(L"12", 120, 0.5, 1), L"12.5");
  EXPECT_EQ(autoorder::WheelPrice(L"12.5", -120, 0.5, 1), L"12.0");
  EXPECT_EQ(autoorder::WheelPrice(L"", 120, 0.2, 2), L"0.20");
  EXPECT_EQ(autoorder::WheelPrice(L"-3", -1, 1, 0), L"-4");
  EXPECT_FALSE(autoorder::WheelPrice(L"12", 0, 1, 0).has_value());
}

TEST_F(ArbitrageInputs, ASwapShowsTheSpreadSoldWhenLegAEndsAsConfigured) {
  EXPECT_EQ(autoorder::SwapSide('B', nullptr), 'S');
  EXPECT_EQ(autoorder::SwapSide('S', nullptr), 'B');
  korvane::TSpreadConfig config{};
  config.LegDirection[0] = 'S';
  // The same sides as above now come back unflipped, because the configured first leg is 'S'.
  EXPECT_EQ(autoorder::SwapSide('S', &config), 'S');
  EXPECT_EQ(autoorder::SwapSide('B', &config), 'B');
}

TEST_F(ArbitrageInputs, TheOptionHintTakesItsTextByTheSettingsType) {
  EXPECT_FALSE(autoorder::OptionHint(link.Api(), "DCE|F|A|2305", L"3").has_value()) << "no setting";
  for (std::int32_t type : {0, 1, 2, 5}) {
    SCOPED_TRACE(type);
    std::string record(1024, '\0');
    const std::int32_t count = 4;
    // Type and count are copied bytewise to 101 and 109, neither of them a multiple of four.
    std::memcpy(record.data() + 101, &type, 4);
    std::memcpy(record.data() + 109, &count, 4);
    link.SetConfigValue(3, "DCE|F|A", record);  // the commodity's setting serves its contracts
    const auto hint = autoorder::OptionHint(link.Api(), "DCE|F|A|2305", L"3");
    if (type == 5) {
      EXPECT_FALSE(hint.has_value());
      continue;
    }
    ASSERT_TRUE(hint.has_value());
    // The text number is 178 plus the type, so type 2 reads text 180; type 5 gives no hint.
    EXPECT_EQ(*hint, autoorder::FormatChecked(T(178 + unsigned(type)).c_str(), {L"3", 4}));
    EXPECT_NE(hint->find(L"3"), std::wstring::npos);
    EXPECT_NE(hint->find(L"4"), std::wstring::npos);
  }
}

}  // namespace
}  // namespace autoorder_arbitrage_inputs_test
