// The skin through the factory and the main window's events, and the quote
// settings block.
#include <sstream>

#include "BoardFixture.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "korvane/MainShellApi.h"
#include "korvane/VornLib.h"

namespace boardtest {
namespace {

using quoteboard::QuoteSkinConfig;

std::vector<long long> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<long long> out;
  long long v;
  while (in >> v) out.push_back(v);
  return out;
}

TEST_F(BoardTest, SetSkinColoursOfGetSkinColoursRewritesTheFileAndFollowsTheTheme) {
  shell_.skinId = 1;  // dark
  Start();
  quoteboard::QuoteBoardFactory factory;
  unsigned char sets[korvane::kSkinColoursSize];
  ASSERT_EQ(factory.GetSkinColours(sets), sets);
  ASSERT_TRUE(factory.SetSkinColours(sets));
  const std::string text = ReadFile(QuoteSkinConfig::FilePath());
  EXPECT_EQ(Numbers(text).size(), 117u);
  EXPECT_EQ(text.back(), ' ');
  // Reloaded: the fixed list tail of both sets.
  QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  skin.SetDefaults();
  EXPECT_EQ(skin.dark().ColourList[6], 15198183u);
  EXPECT_EQ(skin.light().ColourList[6], 0u);
  // The dark set is active; option 3 reads 0: rise and fall as listed.
  EXPECT_EQ(factory.GetUpColour(), 0xFC222Fu);
  EXPECT_EQ(factory.GetDownColour(), 0x00FCFFu);
  // A changed record is applied at once.
  korvane::QuoteColourSet dark = skin.dark();
  dark.Colours[20] = 0x123456;  // +80, the fall colour
  std::memcpy(sets, &dark, sizeof(dark));
  ASSERT_TRUE(factory.SetSkinColours(sets));
  EXPECT_EQ(factory.GetDownColour(), 0x123456u);
}

TEST_F(BoardTest, ThemeEventsAndTheRiseFallOption) {
  Start();
  ASSERT_EQ(shell_.sinks.size(), 1u);
  QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  EXPECT_EQ(skin.Colour(0), 0xFFFFFFu);  // light
  EXPECT_DOUBLE_EQ(skin.opacity(), 0.4);
  const std::uint32_t before[4] = {skin.Colour(19), skin.Colour(65), skin.Colour(67), skin.Colour(81)};
  shell_.option3 = 1;
  for (int kind : {2, 4, 5}) {
    shell_.sinks[0]->OnFrameEvent(kind, 0, 0);
    EXPECT_EQ(skin.Colour(19), before[0]) << kind;
  }
  shell_.sinks[0]->OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
  EXPECT_EQ(skin.Colour(20), before[0]);  // pairs exchanged
  EXPECT_EQ(skin.Colour(66), before[1]);
  EXPECT_EQ(skin.Colour(68), before[2]);
  EXPECT_EQ(skin.Colour(82), before[3]);
  shell_.skinId = 2;
  shell_.sinks[0]->OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
  EXPECT_EQ(skin.Colour(0), 0xE6E8ECu);
  EXPECT_DOUBLE_EQ(skin.opacity(), 1.0);
  // F12 is registered and every key is answered.
  EXPECT_EQ(shell_.hotKeys, std::vector<int>{0x7B});
}

TEST_F(BoardTest, TheQuoteSettingsBlockTakesOnlyKindFive) {
  Start();
  const auto defaults = quoteboard::QuoteSettings();
  EXPECT_EQ(defaults.Base.bShowPosLine, 1);
  EXPECT_EQ(defaults.Base.nBandRangeRatio, 10);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&defaults)[153], 1);
  unsigned char block[154];
  std::memset(block, 7, sizeof(block));
  link_.PushConfigBlock(4, block);
  link_.PushConfigBlock(5, nullptr);
  const auto unchanged = quoteboard::QuoteSettings();
  EXPECT_EQ(std::memcmp(&defaults, &unchanged, 154), 0);
  link_.PushConfigBlock(5, block);
  const auto now = quoteboard::QuoteSettings();
  EXPECT_EQ(std::memcmp(&now, block, 154), 0);
}

TEST_F(BoardTest, ControlsAreMadeWithoutClientLinkAndPlateIdsRespectTheCapacity) {
  Start(false, true, true);
  EXPECT_TRUE(link_.Registered(4).empty());
  quoteboard::QuoteBoardFactory factory;
  std::int32_t ids[4] = {-1, -1, -1, -1};
  factory.GetPlateIds(ids, 0);
  EXPECT_EQ(ids[0], -1);
  // The chart too: its control is ended by its window tree, its facade freed.
  korvane::QChartCtrlApi* chart = factory.CreateChartCtrl(0);
  ASSERT_NE(chart, nullptr);
  chart->SetContractId("SHFE|F|CU|2309", 'D', 1, 'K', false, true, false, 1);
  delete chart->GetCtrl();
  factory.FreeChartCtrl(chart);
  factory.FreeChartCtrl(nullptr);
  // The grid facade is made without ClientLink too, and deleted as a control.
  korvane::QGridCtrlApi* grid = factory.CreateGridCtrl();
  ASSERT_NE(grid, nullptr);
  grid->PlateCommand(1, "", "");
  delete grid->GetCtrl();
}

}  // namespace
}  // namespace boardtest
