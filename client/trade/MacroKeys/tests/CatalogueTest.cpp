// The catalogue's load from the files of a temporary installation and the
// ClientLink fake: the macro-line files, the key map, the sort, the search
// range, contract keys and names, the initials and the option names.
#include <cstring>

#include "Catalogue.h"
#include "Gb2312Initials.h"
#include "MacroKeysFixture.h"

namespace macrotest {
namespace {

using korvane::TMacroRecord;
using macrokeys::CatalogueLists;
using macrokeys::LoadContext;

// Calls LoadCatalogue directly on the fixture's temporary folder, so these tests involve neither
// the load thread nor the ready flag.
class CatalogueTest : public MacroKeysTest {
 protected:
  // Without the link the interface is null, and the catalogue comes from the files alone.
  CatalogueLists Load(int language = 2052, bool withLink = true) {
    CatalogueLists lists;
    macrokeys::LoadCatalogue(LoadContext{folder_, language, withLink ? link_.Api() : nullptr}, lists);
    return lists;
  }
  // The pointer goes into lists and lives no longer than they do. In(Load(...), ...) is usable
  // only within the same full expression, where the temporary still exists.
  static const TMacroRecord* In(const CatalogueLists& lists, const std::string& key) {
    for (const TMacroRecord& r : lists.catalogue)
      if (key == r.Key) return &r;
    return nullptr;
  }
  static std::vector<std::string> Keys(const CatalogueLists& lists) {
    std::vector<std::string> keys;
    for (const TMacroRecord& r : lists.catalogue) keys.emplace_back(r.Key);
    return keys;
  }
};

// "MA" stands in both files with different names and kinds. The .pub line has to win whole, name
// and kind 1, and the .pri file adds only "MY", which makes two records and not three.
TEST_F(CatalogueTest, AKeyInBothFilesKeepsTheShippedLine) {
  Write("config/MacroKeys.Line.pub", Line({"MA", U8(u8"均线"), "", "", "", "", "", "1"}));
  Write("config/MacroKeys.Line.pri", Line({"MA", U8(u8"用户"), "", "", "", "", "", "9"}) +
                                         Line({"MY", U8(u8"我的"), "", "", "", "", "", "9"}));
  const CatalogueLists lists = Load(2052, false);
  ASSERT_EQ(lists.lines.size(), 2u);
  ASSERT_NE(In(lists, "MA"), nullptr);
  EXPECT_STREQ(In(lists, "MA")->Name, "均线");
  EXPECT_EQ(In(lists, "MA")->Kind, 1);
  EXPECT_EQ(lists.catalogue.size(), 2u);
}

// After the key come name and tag pairs for 2052, 1028 and 1033, then the kind. Language 1041 has
// no pair and gets empty texts, and the kind text "12" is expected to give 0.
TEST_F(CatalogueTest, TheLanguageChoosesTheNameAndTagFieldsAndTheEighthFieldTheKind) {
  Write("config/MacroKeys.Line.pub",
        Line({"AB", U8(u8"名"), U8(u8"标"), U8(u8"名"), U8(u8"標"), "Name", "Tag", "2"}) +
            Line({"K12", "a", "b", "c", "d", "e", "f", "12"}) +
            Line({"SEVEN", U8(u8"七"), U8(u8"段"), "c", "d", "e", "f"}));
  struct Case {
    int language;
    const char* name;
    const char* tag;
  } cases[] = {{1033, "Name", "Tag"}, {2052, "名", "标"}, {1028, "名", "\xD8\x9A"}, {1041, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const CatalogueLists lists = Load(c.language, false);
    const TMacroRecord* ab = In(lists, "AB");
    ASSERT_NE(ab, nullptr);
    EXPECT_STREQ(ab->Name, c.name);
    // For 1028 only the name is compared, not the tag.
    if (c.language != 1028) EXPECT_STREQ(ab->Tag, c.tag);
    EXPECT_EQ(ab->Kind, 2);
    EXPECT_STREQ(ab->ShownKey, "AB");
    ASSERT_NE(In(lists, "K12"), nullptr);
    EXPECT_EQ(In(lists, "K12")->Kind, 0);
    // A line short of its eighth field is still read.
    ASSERT_NE(In(lists, "SEVEN"), nullptr);
  }
  // The short line still gives its name, which stands in the second field.
  EXPECT_STREQ(In(Load(2052, false), "SEVEN")->Name, "七");
}

// The first file starts with the three-byte UTF-8 mark and holds two lines that are no macros, one
// of them a lone quote. Only FIRST and CRLF may come out of it, and FIRST without the mark in its
// key.
TEST_F(CatalogueTest, AByteOrderMarkIsNotPartOfTheFirstKeyAndStrayLinesAreSkipped) {
  Write("config/MacroKeys.Line.pub", "\xEF\xBB\xBF" + Line({"FIRST", "a", "b", "c", "d", "e", "f", "2"}) +
                                         "not a macro\r\n\"\n" +
                                         Line({"CRLF", "a", "b", "c", "d", "e", "f", "3"}).insert(0, ""));
  Write("config/MacroKeys.Line.pri", "\"CR\",\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"4\"\r\n");
  const CatalogueLists lists = Load(1033, false);
  // CR comes from the .pri file and still stands first: the lines of both files are sorted
  // together.
  EXPECT_EQ(Keys(lists), (std::vector<std::string>{"CR", "CRLF", "FIRST"}));
  // The kind is the last field before "\r\n", so reading 4 shows that the line end does not
  // disturb it.
  EXPECT_EQ(In(lists, "CR")->Kind, 4);
}

TEST_F(CatalogueTest, TheKeyMapGivesTheShownKeyCutAtThirtyBytes) {
  Write("config/MacroKeys.Line.pub", Line({"1", "a", "b", "c", "d", "e", "f", "2"}) +
                                         Line({"2", "a", "b", "c", "d", "e", "f", "2"}) +
                                         Line({"3", "a", "b", "c", "d", "e", "f", "2"}));
  // GBK: 19 two-byte characters are 38 bytes; the cut keeps 15 of them.
  std::string wide;
  for (int i = 0; i < 19; ++i) wide += "中";
  Write("config/MacroKeys.KeyMap.pri", "[KeyMap]\r\n1=F1\r\n2=" + std::string(40, 'X') + "\r\n3=" + wide + "\r\n");
  const CatalogueLists lists = Load(1033, false);
  EXPECT_STREQ(In(lists, "1")->ShownKey, "F1");
  // Forty bytes go in and thirty come out, which leaves room for the terminator.
  EXPECT_EQ(std::string(In(lists, "2")->ShownKey), std::string(30, 'X'));
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "中";
  EXPECT_EQ(std::string(In(lists, "3")->ShownKey), fifteen);
}

// Keys compare as text: '1' is below '9', so "10" precedes "9", and "A" precedes the longer "AB".
// X1 and X2 are both shown as SAME through the key map and so tie, which leaves them in file
// order.
TEST_F(CatalogueTest, TheSortPutsTenBeforeNineAndAbeforeABAndKeepsFileOrderOfEqualKeys) {
  Write("config/MacroKeys.Line.pub", Line({"9", "nine", "", "", "", "", "", "2"}) +
                                         Line({"AB", "ab", "", "", "", "", "", "2"}) +
                                         Line({"10", "ten", "", "", "", "", "", "2"}) +
                                         Line({"A", "a", "", "", "", "", "", "2"}) +
                                         Line({"X1", "first", "", "", "", "", "", "2"}) +
                                         Line({"X2", "second", "", "", "", "", "", "2"}));
  Write("config/MacroKeys.KeyMap.pri", "[KeyMap]\r\nX1=SAME\r\nX2=SAME\r\n");
  const CatalogueLists lists = Load(2052, false);
  EXPECT_EQ(Keys(lists), (std::vector<std::string>{"10", "9", "A", "AB", "X1", "X2"}));
  EXPECT_EQ(lists.lines[0].Index, 0);
  // Index counts from 0, so X2, the last of six records, has 5.
  EXPECT_EQ(In(lists, "X2")->Index, 5);
}

// The ranges in the table add up from 4 for domestic, 2 for foreign and 1 for options: 5 is 4 + 1
// and 7 is all three. The domestic option CU2309C70000 needs both its parts, so range 4 alone does
// not show it.
TEST_F(CatalogueTest, TheSearchRangeChoosesDomesticForeignAndOptionContracts) {
  AddMarkets();
  struct Case {
    int range;
    bool domestic, foreign, options;
  } cases[] = {{4, true, false, false}, {7, true, true, true}, {2, false, true, false}, {5, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    SetSearchRange(c.range);
    const CatalogueLists lists = Load();
    EXPECT_EQ(In(lists, "CU2309") != nullptr, c.domestic);
    EXPECT_EQ(In(lists, "600000") != nullptr, c.domestic);
    EXPECT_EQ(In(lists, "CA3M") != nullptr, c.foreign);
    EXPECT_EQ(In(lists, "CU2309C70000") != nullptr, c.domestic && c.options);
    // No macro-line file is written here, so the catalogue holds contracts only and the two counts
    // must agree.
    EXPECT_EQ(lists.contracts.Count(), static_cast<int>(lists.catalogue.size()));
  }
  // The domestic exchanges come first whatever ClientLink's order.
  SetSearchRange(7);
  const CatalogueLists all = Load();
  // With all three groups loaded, the last record has to be the foreign LME contract.
  EXPECT_STREQ(all.catalogue.back().ContractId, "LME|F|CA|3M");
}

// The text has four parts divided by '|'. Futures and options (kind 5) join the third and fourth,
// so SR and 105 give SR105; types T and W (kind 6) use the fourth alone. With fewer parts the
// zeroed record stays as it was.
TEST_F(CatalogueTest, ContractTextsGiveTheirKeysKindsAndCommodityTypes) {
  struct Case {
    const char* text;
    const char* key;
    int kind;
    const char* type;
  } cases[] = {{"ZCE|F|SR|105", "SR105", 5, "F"},
               {"SSE|T|A|600000", "600000", 6, "T"},
               {"SZSE|W|A|12345", "12345", 6, "W"},
               {"DCE|O|M|2309-C-3000", "M2309-C-3000", 5, "O"},
               {"SSE|T|A", "", 0, ""},
               {"", "", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TMacroRecord r{};
    macrokeys::ContractKey(c.text, nullptr, r);
    EXPECT_STREQ(r.Key, c.key);
    EXPECT_EQ(r.Kind, c.kind);
    EXPECT_STREQ(r.CommodityType, c.type);
  }
}

// Three sources are covered: CU2309 takes its commodity's name, CUMAIN its display name and 600000
// its entry in the code list. The initials follow from the names, so 沪铜主连 gives HTZL.
TEST_F(CatalogueTest, NamesComeFromTheCommodityTheDisplayNameAndTheCodeList) {
  AddMarkets();
  SetSearchRange(4);
  const CatalogueLists lists = Load();
  ASSERT_NE(In(lists, "CU2309"), nullptr);
  EXPECT_STREQ(In(lists, "CU2309")->Name, "铜");
  EXPECT_STREQ(In(lists, "CU2309")->Tag, "SHFE");
  EXPECT_STREQ(In(lists, "CU2309")->Initials, "T");
  EXPECT_STREQ(In(lists, "CU2309")->ContractId, "SHFE|F|CU|2309");
  ASSERT_NE(In(lists, "CUMAIN"), nullptr);
  EXPECT_STREQ(In(lists, "CUMAIN")->Name, "沪铜主连");
  EXPECT_STREQ(In(lists, "CUMAIN")->Initials, "HTZL");
  ASSERT_NE(In(lists, "600000"), nullptr);
  EXPECT_STREQ(In(lists, "600000")->Name, "浦发银行");
  EXPECT_EQ(In(lists, "600000")->Kind, 6);
  // Under English the contracts carry no initials.
  EXPECT_STREQ(In(Load(1033), "CU2309")->Initials, "");
}

// Covers skipped signs ('*' and the space), lower case raised to upper, full-width letters and
// digits, a pair without a letter, and a lead byte at the very end that has no second byte.
TEST_F(CatalogueTest, InitialsWalkTheMacroTableAndLoginDesksDiffersInTheFullWidthRow) {
  struct Case {
    const char* name;
    const char* initials;
  } cases[] = {{"*中国a", "ZGA"}, {"ＡＢ１２ａ", "AB12 "}, {"zZ 9", "ZZ9"}, {"铜\x81\x40X", "TX"}, {"中\xA1", "Z"},
               {"\xF8\xA1Q", "Q"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[51];
    // Filled with 'x' so that a missing terminator would show up in the comparison.
    std::memset(out, 'x', sizeof out);
    macrokeys::MakeInitials(c.name, out);
    EXPECT_STREQ(out, c.initials);
  }
  char out[51];
  macrokeys::MakeInitials(std::string(80, 'q').c_str(), out);
  // The buffer has 51 bytes: 50 letters and the terminator, so 80 input letters are cut to 50.
  EXPECT_EQ(std::string(out), std::string(50, 'Q'));
  std::string many;
  for (int i = 0; i < 60; ++i) many += "中";
  macrokeys::MakeInitials(many.c_str(), out);
  // The limit counts letters written, not bytes read: 60 characters are 120 bytes of GBK and still
  // give 50 letters.
  EXPECT_EQ(std::string(out), std::string(50, 'Z'));
  // LoginDesk's table at the same places: "ＡＢ１２ａ" gives "AB  A".
  using korvane::common::kLoginInitials;
  // The table has rows of 94 entries, with second bytes counted from 0xA1. Row 2 belongs to lead
  // byte 0xA3, the full-width forms; for 0xC1, full-width A, the index is 188 + 32 = 220.
  auto at = [](const char* table, unsigned trail) { return table[2 * 94 + (trail - 0xA1)]; };
  const std::string login{at(kLoginInitials, 0xC1), at(kLoginInitials, 0xC2), at(kLoginInitials, 0xB1),
                          at(kLoginInitials, 0xB2), at(kLoginInitials, 0xE1)};
  EXPECT_EQ(login, "AB  A");
}

// The code 51005010005678 is listed twice and the first name has to stay. The SHFE option is
// listed too, yet keeps the name made from its commodity.
TEST_F(CatalogueTest, AnSseOptionIsNamedFromTheGatewaysFileAndItsMarkerLineIsIgnored) {
  AddMarkets();
  SetSearchRange(5);
  Write("server/config/CtpEtfGateway.Etf.pri", "20230901\n51005010005678,50ETF购9月2800\n51005010005678,second\n"
                                               "CU2309C70000,not for SHFE\n");
  const CatalogueLists lists = Load();
  ASSERT_NE(In(lists, "51005010005678"), nullptr);
  EXPECT_STREQ(In(lists, "51005010005678")->Name, "50ETF购9月2800");
  // The leading line holds no comma and so must not become a code with a name.
  EXPECT_EQ(lists.optionNames.count("20230901"), 0u);
  EXPECT_STREQ(In(lists, "CU2309C70000")->Name, "铜期权");
}

}  // namespace
}  // namespace macrotest
