// AutoOrder's texts: numbers looked up through LangPack's own tables over the
// installation's language files, the names ClientLink hands out, the text
// conversions, and the splitting of name=value texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FakeClientLink.h"
#include "LangTable.h"
#include "TableLangPack.h"
#include "Texts.h"
#include "korvane/LangPackApi.h"

namespace {

using autoorder_test::TableLangPack;

// Leaves no LangPack behind for the next case.
class AutoOrderLangText : public ::testing::Test {
 protected:
  // The cases register a TableLangPack on their own stack. The one that does not unregister it
  // leaves that to this call, which runs after its locals are gone, so no text may be looked up in
  // between.
  void TearDown() override { autoorder::SetLangPack(nullptr); }
};

TEST_F(AutoOrderLangText, WithoutLangPackEveryTextIsEmptyNeverNull) {
  autoorder::SetLangPack(nullptr);
  // 4000000000 is past what the int id of ILangPack::GetString can hold, so the list includes a
  // number that has no direct form there.
  for (unsigned n : {0u, 96u, 100u, 113u, 5000u, 4000000000u}) {
    const wchar_t* text = autoorder::GetLangText(n);
    ASSERT_NE(text, nullptr) << n;
    EXPECT_STREQ(text, L"") << n;
  }
}

TEST_F(AutoOrderLangText, TheInstallationsTextsInEachLanguage) {
  const std::string folder = std::string(KORVANE_DIST) + "/config/LangPack";
  // Stops here when the language file is absent, instead of failing once per text below.
  ASSERT_TRUE(std::filesystem::exists(folder + "/LangPack.AutoOrder.txt"));
  // Copies, because each language's table and pack end with their round while the comparisons run
  // after the last one.
  std::wstring seen[3][3];
  const int ids[3] = {2052, 1028, 1033};
  const unsigned numbers[3] = {96, 100, 113};
  for (int l = 0; l < 3; ++l) {
    runtime::LangTable table;
    table.SetLanguage(ids[l]);
    table.Load(folder);
    // The pack keeps a reference to the table, so the table is declared first and outlives it.
    TableLangPack lang(table);
    autoorder::SetLangPack(&lang);
    for (int t = 0; t < 3; ++t) {
      seen[l][t] = autoorder::GetLangText(numbers[t]);
      EXPECT_FALSE(seen[l][t].empty()) << "text " << numbers[t] << " in " << ids[l];
    }
    EXPECT_STREQ(autoorder::GetLangText(60000), L"") << "a number the file does not hold";
    // Unregistered before lang and table go out of scope at the end of the round.
    autoorder::SetLangPack(nullptr);
  }
  // Rows follow ids: 0 is simplified Chinese, 1 traditional, 2 English.
  for (int t = 0; t < 3; ++t) {
    EXPECT_NE(seen[0][t], seen[2][t]) << "text " << numbers[t] << ": Chinese and English alike";
    for (wchar_t c : seen[2][t]) EXPECT_LT(c, 0x80) << "English text " << numbers[t];
    bool chinese = false;
    // One character in the range of common Chinese characters is enough, since a text may mix in
    // digits, Latin letters or punctuation. U+767D, for example, lies inside it.
    for (wchar_t c : seen[0][t]) chinese |= c >= 0x4E00 && c <= 0x9FFF;
    EXPECT_TRUE(chinese) << "text " << numbers[t] << " in 2052";
  }
  // Compared for one text alone: a text whose characters are the same in both scripts would
  // rightly be equal.
  EXPECT_NE(seen[0][0], seen[1][0]) << "text 96 alike in simplified and traditional characters";
}

// No shipped text carries a control character or a quote left of its line's
// end: a line ending in "\r\r\n" showed its English text as `Close"`.
TEST_F(AutoOrderLangText, NoShippedTextCarriesAStrayLineEndOrQuote) {
  const std::string folder = std::string(KORVANE_DIST) + "/config/LangPack";
  runtime::LangTable table;
  table.SetLanguage(2052);
  table.Load(folder);
  TableLangPack lang(table);
  // GetString is called on the pack directly here, not through GetLangText, so the section has to
  // be chosen first: base_ is -1 until then.
  ASSERT_TRUE(lang.SetModule(L"AutoOrder"));
  int checked = 0;
  for (int id = 0; id < 5000; ++id) {
    // The type picks the language as in LangTypeToId (0 is 2052, 1 is 1028, 2 is 1033), so one
    // loaded table covers all three.
    for (int type = 0; type < 3; ++type) {
      const wchar_t* text = lang.GetString(id, type);
      if (text == nullptr || *text == 0) continue;
      ++checked;
      const std::wstring t = text;
      for (wchar_t c : t) EXPECT_GE(static_cast<unsigned>(c), 0x20u) << "text " << id << " language " << type;
      EXPECT_NE(t.back(), L'"') << "text " << id << " language " << type;
    }
  }
  // Empty texts are skipped above, so a table that loaded nothing would pass without this floor.
  // The loops make 15000 lookups.
  EXPECT_GT(checked, 2000);
}

// The texts the plug-in object shows (captions, titles, refusals, order
// attributes) are in the shipped file in every language.
TEST_F(AutoOrderLangText, ThePluginObjectsTextsAreShippedInEachLanguage) {
  const std::string folder = std::string(KORVANE_DIST) + "/config/LangPack";
  // Number 0 is an ordinary text here, not a mark for "no text".
  const unsigned numbers[] = {0,    5,    6,    7,    8,    22,   23,   24,   25,   26,   27,   28,   29,
                              30,   31,   43,   44,   72,   96,   97,   99,   100,  113,  160,  170,  241,
                              428,  500,  700,  902,  911,  1000, 1001, 1601, 1603, 1605, 1701, 1702, 1703,
                              1704, 1705, 1706, 1713, 1714, 1870, 2038};
  for (int id : {2052, 1028, 1033}) {
    runtime::LangTable table;
    table.SetLanguage(id);
    table.Load(folder);
    TableLangPack lang(table);
    autoorder::SetLangPack(&lang);
    for (unsigned n : numbers) EXPECT_STRNE(autoorder::GetLangText(n), L"") << "text " << n << " in " << id;
    // Text 911 takes the tick count as its one integer.
    EXPECT_TRUE(korvane::common::FormatMatchesExactly(autoorder::GetLangText(911), {3})) << id;
    autoorder::SetLangPack(nullptr);
  }
}

// The code edit's chooser labels: the option, spread and self-defined
// spread texts in every language, each distinct.
TEST_F(AutoOrderLangText, TheCodeEditsChooserTextsAreShippedInEachLanguage) {
  const std::string folder = std::string(KORVANE_DIST) + "/config/LangPack";
  const unsigned numbers[] = {42, 1816, 1827, 1828, 1847};
  for (int id : {2052, 1028, 1033}) {
    runtime::LangTable table;
    table.SetLanguage(id);
    table.Load(folder);
    TableLangPack lang(table);
    autoorder::SetLangPack(&lang);
    std::vector<std::wstring> seen;
    for (unsigned n : numbers) {
      seen.emplace_back(autoorder::GetLangText(n));
      EXPECT_NE(seen.back(), L"") << "text " << n << " in " << id;
    }
    // Each pair is compared once: five labels give 4 + 3 + 2 + 1 = 10 comparisons.
    for (std::size_t i = 0; i < seen.size(); ++i)
      for (std::size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << numbers[i] << " " << numbers[j];
    autoorder::SetLangPack(nullptr);
  }
}

TEST_F(AutoOrderLangText, ALangPackWithoutTheSectionGivesEmptyTexts) {
  runtime::LangTable table;  // nothing loaded: no AutoOrder section
  TableLangPack lang(table);
  autoorder::SetLangPack(&lang);
  ASSERT_NE(autoorder::GetLangText(100), nullptr);
  EXPECT_STREQ(autoorder::GetLangText(100), L"");
}

TEST(AutoOrderContractNames, ClientLinksGbkNamesAreShownInTheirCharacters) {
  fakes::FakeClientLink link;
  link.SetContractTexts("ZCE|F|SR|105", "白糖105", "SR105");  // narrow literals are GBK bytes
  bool found = false;
  EXPECT_EQ(autoorder::ContractDisplayName(link.Api(), "ZCE|F|SR|105", &found), L"\u767D\u7CD6" L"105");
  EXPECT_TRUE(found);
  EXPECT_EQ(autoorder::ContractShortCode(link.Api(), "ZCE|F|SR|105", &found), L"SR105");
  EXPECT_TRUE(found);
  // found is still true from the lookup before, so this also shows that a miss writes false to it.
  EXPECT_EQ(autoorder::ContractDisplayName(link.Api(), "ZCE|F|SR|109", &found), L"");
  EXPECT_FALSE(found);
  EXPECT_EQ(autoorder::ContractDisplayName(nullptr, "ZCE|F|SR|105", &found), L"");
  EXPECT_FALSE(found);
  // A null contract gives an empty text too, and the found pointer may be left out.
  EXPECT_EQ(autoorder::ContractShortCode(link.Api(), nullptr), L"");
  // The limit counts bytes: the four bytes hold two characters of two bytes each, so 2 yields the
  // first alone.
  EXPECT_EQ(autoorder::DecodeName("\xB0\xD7\xCC\xC7", 2), L"\u767D") << "read within its field";
}

TEST(AutoOrderConversions, GbkUtf8AndWellFormedUtf8) {
  const std::wstring chinese = L"\u767D\u7CD6";
  EXPECT_EQ(autoorder::WStringToGbk(chinese), "\xB0\xD7\xCC\xC7");
  EXPECT_EQ(autoorder::GbkToWString("\xB0\xD7\xCC\xC7"), chinese);
  // This second argument is no byte limit like DecodeName's: with 1, both characters still come
  // back.
  EXPECT_EQ(autoorder::GbkToWStringN("\xB0\xD7\xCC\xC7", 1), chinese);
  EXPECT_EQ(autoorder::WStringToGbk(std::wstring(1, wchar_t(0x1F600))), "?") << "no GBK form";
  const std::wstring face(1, wchar_t(0x1F600));
  EXPECT_EQ(autoorder::Utf8ToWString(autoorder::WStringToUtf8(face)), face);
  // The bytes are pinned as well, since the round trip above would also pass if both directions
  // shared the same mistake.
  EXPECT_EQ(autoorder::WStringToUtf8(face), "\xF0\x9F\x98\x80");
  // The lead byte sets how many continuation bytes (0x80 to 0xBF) must follow: 0xE4 wants two, so
  // a text ending after one is refused, and 0xC3 wants one, which 0x28 is not. GBK's 0xB0 is
  // itself a continuation byte with no lead before it.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"\xE4\xB8\xAD", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF8\x88\x80\x80\x80", true},  // five-byte form, by the lead-byte rule
      {"\xFC\x84\x80\x80\x80\x80", true},
      {"\x80", false},
      {"a\xBF", false},
      {"\xE4\xB8", false},  // ends inside its sequence
      {"\xC3\x28", false},
      {"\xB0\xD7\xCC\xC7", false},  // GBK
  };
  for (const Case& c : cases) EXPECT_EQ(autoorder::IsUtf8(c.text), c.valid) << c.text;
}

TEST(AutoOrderTrim, BlanksAtBothEnds) {
  // Two results to keep in mind: a text of nothing but spaces comes back unchanged, not empty, and
  // a tab is not trimmed, so it also shields what follows it.
  struct Case {
    std::string text, trimmed;
  } cases[] = {{"   ", "   "}, {"", ""}, {"  A B  ", "A B"}, {"A", "A"}, {"\tA ", "\tA"}};
  for (const Case& c : cases) {
    std::string t = c.text;
    autoorder::TrimSpaces(t);
    EXPECT_EQ(t, c.trimmed) << "'" << c.text << "'";
  }
}

TEST(AutoOrderPairs, ItemsAndPairs) {
  using autoorder::TextPairs;
  // An item splits at its first '=', so "k=v=w" gives the value "v=w". Among several items, one
  // without '=' is dropped, as are empty ones, but a text that is a single item without '='
  // becomes a pair of itself, even when empty.
  struct Case {
    std::string text;
    TextPairs pairs;
  } cases[] = {
      {"abc", {{"abc", "abc"}}},
      {"", {{"", ""}}},
      {"a=1", {{"a", "1"}}},
      {"a=1;b;c=3", {{"a", "1"}, {"c", "3"}}},
      {"contractid=ZCE|F|SR|105;direct=B;", {{"contractid", "ZCE|F|SR|105"}, {"direct", "B"}}},
      {"k=v=w;;x=", {{"k", "v=w"}, {"x", ""}}},
      {";", {}},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that the call replaces the old pairs, also for ";", which yields
    // none.
    TextPairs out = {{"old", "pair"}};
    // True comes back even when no pair was found, so callers must look at the pairs themselves.
    EXPECT_TRUE(autoorder::SplitPairs(c.text, ';', '=', out));
    EXPECT_EQ(out, c.pairs) << "'" << c.text << "'";
    TextPairs same;
    EXPECT_TRUE(autoorder::SplitKeyValues(c.text, ';', same));
    EXPECT_EQ(same, c.pairs);
  }
}

}  // namespace
