// The small shared operations and the key list's names in the three
// languages of the shipped texts.
#include <cerrno>
#include <cstring>
#include <string>

#include "FastOrderFixture.h"
#include "SmallOps.h"
#include "platform/window/Window.h"

namespace fastorder_test {

TEST(AutoOrderSmallOps, FormattingFailsWholeAndCopiesFitWhole) {
  char buffer[11];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(autoorder::SPrintfN(buffer, sizeof buffer, "%s", "0123456789"), 10);  // size - 1: whole
  EXPECT_STREQ(buffer, "0123456789");
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(autoorder::SPrintfN(buffer, sizeof buffer, "%s", "0123456789A"), -1);  // one too long
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(autoorder::SPrintfN(buffer, sizeof buffer, "%04d-%02d-%02d", 2026, 12, 30), 10);
  EXPECT_STREQ(buffer, "2026-12-30");
  EXPECT_EQ(autoorder::SPrintfN(nullptr, 4, "%d", 1), -1);

  char path[autoorder::kPath1024];
  const std::string fits(1023, 'p'), over(1024, 'p');
  EXPECT_EQ(autoorder::FormatPath(path, "%s", fits.c_str()), 1023);
  EXPECT_EQ(std::strlen(path), 1023u);
  EXPECT_EQ(autoorder::FormatPath(path, "%s/config", fits.c_str()), -1);
  EXPECT_STREQ(path, "");
  char text[autoorder::kText512];
  EXPECT_EQ(autoorder::FormatText512(text, "%s", std::string(512, 't').c_str()), -1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(autoorder::FormatText512(text, "%d=%.1f;", 65, 2.0), 7);
  EXPECT_STREQ(text, "65=2.0;");

  char field[11];
  std::memset(field, 'x', sizeof field);
  EXPECT_EQ(autoorder::StrCpy11(field, "0123456789"), 0);
  EXPECT_STREQ(field, "0123456789");
  EXPECT_NE(autoorder::StrCpy11(field, "0123456789A"), 0);
  EXPECT_STREQ(field, "");
  std::strcpy(field, "SHFE");
  EXPECT_EQ(autoorder::StrCpy11(field, nullptr), EINVAL);
  EXPECT_STREQ(field, "");
}

TEST(AutoOrderFastKeys, ActionTableInItsFixedOrderWithTheStoredSpellings) {
  EXPECT_STREQ(autoorder::HotKeyActionAt(0).name, "iOpenClose");
  EXPECT_STREQ(autoorder::HotKeyActionAt(4).name, "iPendingBuy");
  EXPECT_STREQ(autoorder::HotKeyActionAt(39).name, "MatchCover");
  EXPECT_STREQ(autoorder::HotKeyActionAt(51).name, "iWithDrawearliest");
  EXPECT_STREQ(autoorder::HotKeyActionAt(54).name, "iOneKeyClearCode");
  EXPECT_EQ(autoorder::HotKeyActionAt(55).name, nullptr);
  std::set<std::string> names;
  std::set<unsigned> labels;
  for (int row = 0; row < autoorder::kHotKeyActionCount; ++row) {
    names.insert(autoorder::HotKeyActionAt(row).name);
    labels.insert(autoorder::HotKeyActionAt(row).label);
    EXPECT_EQ(autoorder::HotKeyActionRow(autoorder::HotKeyActionAt(row).name), row);
  }
  EXPECT_EQ(names.size(), 55u);
  EXPECT_EQ(labels.size(), 55u);
  EXPECT_EQ(autoorder::HotKeyActionRow("iWithDrawEarliest"), -1);
}

TEST(AutoOrderFastKeys, KeyListMapsBothWaysAndAnUnknownCodeIsEntryZero) {
  struct Case {
    int index, code;
  } cases[] = {{0, 0},    {1, 65},   {26, 90},  {27, 48},  {36, 57},  {37, 192}, {47, 191},
               {48, 96},  {57, 105}, {58, 107}, {59, 109}, {60, 106}, {61, 111}, {62, 110}};
  for (const Case& c : cases) {
    EXPECT_EQ(autoorder::KeyCodeOfIndex(c.index), c.code) << c.index;
    EXPECT_EQ(autoorder::IndexOfKeyCode(c.code), c.index) << c.code;
  }
  for (int code : {300, 108, 112, -1}) EXPECT_EQ(autoorder::IndexOfKeyCode(code), 0) << code;
  EXPECT_EQ(autoorder::KeyCodeOfIndex(63), 0);
  EXPECT_EQ(autoorder::KeyCodeOfIndex(-1), 0);
  std::set<int> codes;
  for (int i = 1; i < autoorder::kKeyListCount; ++i) codes.insert(autoorder::KeyCodeOfIndex(i));
  EXPECT_EQ(codes.size(), 62u);
}

class AutoOrderFastKeyNames : public FastOrderFixture, public ::testing::WithParamInterface<int> {};

// Every entry's label is the name a captured key gets (the ratio dialog
// matches them), and each main-block character types its own key back.
TEST_P(AutoOrderFastKeyNames, EveryLabelIsTheNameItsKeyIsCapturedAs) {
  UseLanguage(GetParam());
  const std::wstring keypad = Text(autoorder::kKeypadNameText);
  ASSERT_FALSE(keypad.empty());
  EXPECT_FALSE(Text(826).empty());
  for (int i = 1; i < autoorder::kKeyListCount; ++i) {
    const int code = autoorder::KeyCodeOfIndex(i);
    EXPECT_EQ(autoorder::KeyCodeToName(code), autoorder::KeyLabel(i)) << i;
    if (i <= 47) {
      const std::wstring label = Text(826 + unsigned(i));
      ASSERT_EQ(label.size(), 1u) << i;
      EXPECT_EQ(platform::window::VkKeyScan(label[0]) & 0xFF, code) << i;
    }
  }
  EXPECT_EQ(autoorder::KeyCodeToName(65), L"A");
  EXPECT_EQ(autoorder::KeyCodeToName(192), L"`");
  EXPECT_EQ(autoorder::KeyCodeToName(188), L",");
  EXPECT_EQ(autoorder::KeyCodeToName(96), keypad + L" 0");
  EXPECT_EQ(autoorder::KeyCodeToName(110), keypad + L" .");
  EXPECT_EQ(autoorder::KeyCodeToName(112), L"");  // F1 has no character
  EXPECT_EQ(autoorder::KeyCodeToName(108), L"");
  for (int row = 0; row < autoorder::kHotKeyActionCount; ++row)
    EXPECT_FALSE(Text(autoorder::HotKeyActionAt(row).label).empty()) << row;
  // The page's and the dialogs' other texts: present, and none carries a
  // quote or line end of the file's own.
  for (unsigned n : {75u, 113u, 247u, 800u, 801u, 889u, 890u, 891u, 892u, 893u, 894u, 902u, 903u, 904u, 905u, 906u,
                     907u, 908u, 952u, 953u, 955u, 956u, 957u, 960u, 965u, 1216u, 1880u, 1881u, 1884u, 1940u, 1962u}) {
    const std::wstring text = Text(n);
    EXPECT_FALSE(text.empty()) << n;
    EXPECT_EQ(text.find_first_of(L"\"\r\n"), std::wstring::npos) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, AutoOrderFastKeyNames, ::testing::Values(2052, 1028, 1033));

}  // namespace fastorder_test
