// The quote skin file: format, versions, a long colour list and atomic
// replacement.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "SkinFile.h"

using namespace korvane::common;
using korvane::QuoteColourSet;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder, named by process id and test name, so that tests running side by
// side do not share a file.
class SkinFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skinfile-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = (dir_ / "QuoteFrames.QuoteSkinConfig.pri").string();
    // The high digits tell the set and the array, the low ones the index: 0x60000D can only be the
    // light Colours2[13]. A value that lands in the wrong field therefore shows.
    for (int i = 0; i < 27; ++i) darkDefaults_.Colours[i] = 0x100000 + i, lightDefaults_.Colours[i] = 0x200000 + i;
    for (int i = 0; i < 15; ++i) darkDefaults_.ColourList[i] = 0x300000 + i, lightDefaults_.ColourList[i] = 0x400000 + i;
    for (int i = 0; i < 14; ++i) darkDefaults_.Colours2[i] = 0x500000 + i, lightDefaults_.Colours2[i] = 0x600000 + i;
    darkDefaults_.SizeSetting = lightDefaults_.SizeSetting = 27;
    darkDefaults_.DrawToolWidth = lightDefaults_.DrawToolWidth = 2;
    darkDefaults_.DrawToolLineType = 7;
    lightDefaults_.DrawToolLineType = 8;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteText(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  // Stops at the first token that is not a number, so the size also shows whether the whole file
  // is numeric.
  std::vector<long long> Numbers() {
    std::ifstream in(path_);
    std::vector<long long> out;
    long long v;
    while (in >> v) out.push_back(v);
    return out;
  }

  fs::path dir_;
  std::string path_;
  QuoteColourSet darkDefaults_{}, lightDefaults_{};
};

TEST_F(SkinFileTest, WritesOneHundredSeventeenBlankEndedNumbersAndReadsThemBack) {
  QuoteColourSet dark = darkDefaults_, light = lightDefaults_;
  // 15198183 is 0xE7E7E7. Entry 6 is not among the six entries written, so the changed value must
  // not come back.
  dark.ColourList[6] = 15198183 + 1;  // the fixed tail wins after a read
  // The fallback for this switch is 0, so a 1 after reading must have come through the file.
  dark.DrawToolSwitch = 1;
  ASSERT_TRUE(WriteSkinFile(path_, dark, light));
  std::ifstream in(path_, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), ' ');
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(Numbers().size(), 117u);
  // Two sets of 52 numbers fill the indexes 0 to 103.
  EXPECT_EQ(Numbers()[104], 4);  // the version after the two sets

  QuoteColourSet readDark{}, readLight{};
  ASSERT_TRUE(ReadSkinFile(path_, readDark, readLight, darkDefaults_, lightDefaults_));
  EXPECT_EQ(readDark.ColourList[6], 15198183u);  // 0xE7E7E7
  EXPECT_EQ(readLight.ColourList[6], 0u);
  EXPECT_EQ(readDark.ColourList[5], dark.ColourList[5]);
  // 0x100017 here; the fallback would be 0, so this shows that the version 3 group was really
  // read.
  EXPECT_EQ(readDark.Colours[23], dark.Colours[23]);
  EXPECT_EQ(readLight.Colours2[13], light.Colours2[13]);
  EXPECT_EQ(readDark.DrawToolSwitch, 1);
  EXPECT_EQ(readLight.DrawToolLineType, 8);
  EXPECT_EQ(readDark.SizeSetting, 27);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SkinFileTest, ALongColourListKeepsFifteenAndTheLaterFieldsAligned) {
  std::ostringstream text;
  for (int set = 0; set < 2; ++set) {
    // The 23 main colours and the two that follow them, Colours[25] and [26].
    for (int i = 0; i < 25; ++i) text << (set * 1000 + i) << ' ';
    text << 40 << ' ';
    for (int i = 0; i < 40; ++i) text << (set * 1000 + 100 + i) << ' ';
    for (int i = 0; i < 13; ++i) text << (set * 1000 + 200 + i) << ' ';
    text << 33 << ' ' << "1 0 1 0 1 0 ";
  }
  // Version 4, then dark and light in turn: 11 and 12 for Colours2[13], 13 and 14 for the widths,
  // 1 and 1 for the switches, 15 to 18 for Colours[23] and [24], 19 and 20 for the line types.
  text << "4 11 12 13 14 1 1 15 16 17 18 19 20 ";
  WriteText(text.str());
  QuoteColourSet dark{}, light{};
  ASSERT_TRUE(ReadSkinFile(path_, dark, light, darkDefaults_, lightDefaults_));
  EXPECT_EQ(dark.ColourList[5], 105u);
  // Holds only if the dark set used up exactly its 25 + 1 + 40 + 13 + 1 + 6 = 86 numbers, the 25
  // surplus list entries included.
  EXPECT_EQ(light.Colours[0], 1000u);
  EXPECT_EQ(light.Colours2[0], 1200u);
  EXPECT_EQ(light.SizeSetting, 33);
  EXPECT_EQ(light.Colours2[13], 12u);
  EXPECT_EQ(dark.DrawToolLineType, 19);
  EXPECT_EQ(light.DrawToolLineType, 20);
}

// The first case ends right after two full sets, so reading the version fails and counts as 0. The
// second stops at the x in the light set, after one good colour. Both must end with the same
// fallbacks.
TEST_F(SkinFileTest, OlderAndBrokenFilesTakeTheLaterFieldsFromTheDefaults) {
  struct Case {
    const char* name;
    int sets;  // complete sets written
    bool cut;  // then a non-number
  } cases[] = {{"version 0", 2, false}, {"cut inside the light set", 1, true}};
  for (const auto& c : cases) {
    std::ostringstream text;
    for (int set = 0; set < c.sets; ++set) {
      for (int i = 0; i < 25; ++i) text << 7 << ' ';
      text << "6 1 2 3 4 5 6 ";
      for (int i = 0; i < 13; ++i) text << 9 << ' ';
      text << "30 1 1 1 1 1 1 ";
    }
    if (c.cut) text << "5 x ";
    WriteText(text.str());
    QuoteColourSet dark{}, light{};
    // A marker that no number in the text matches; it survives in the cut case because reading
    // stops just before this field.
    light.Colours[1] = 0xABCDEF;
    ASSERT_TRUE(ReadSkinFile(path_, dark, light, darkDefaults_, lightDefaults_)) << c.name;
    EXPECT_EQ(dark.Colours[0], 7u) << c.name;
    // The fixed fallbacks for Colours[23], not the 0x100017 and 0x200017 of the default sets.
    EXPECT_EQ(dark.Colours[23], 0x000000u) << c.name;
    EXPECT_EQ(light.Colours[23], 0xFFFFFFu) << c.name;
    EXPECT_EQ(dark.DrawToolSwitch, 0) << c.name;
    EXPECT_EQ(dark.DrawToolWidth, 2) << c.name;
    EXPECT_EQ(light.DrawToolLineType, 8) << c.name;
    if (c.cut) {
      EXPECT_EQ(light.Colours[0], 5u);
      EXPECT_EQ(light.Colours[1], 0xABCDEFu);  // unread fields stay as they were
    }
  }
}

TEST_F(SkinFileTest, AMissingFileTouchesNothingAndAnUnwritableOneFails) {
  QuoteColourSet dark = darkDefaults_, light = lightDefaults_;
  EXPECT_FALSE(ReadSkinFile(path_ + ".none", dark, light, darkDefaults_, lightDefaults_));
  // Still 0x300006; had the fixed tail been applied before the early return, it would be 0xE7E7E7.
  EXPECT_EQ(dark.ColourList[6], darkDefaults_.ColourList[6]);
  // A missing parent folder stops the write even for root, whom permission bits would not stop.
  EXPECT_FALSE(WriteSkinFile((dir_ / "no-such-folder" / "skin.pri").string(), dark, light));
}

}  // namespace
