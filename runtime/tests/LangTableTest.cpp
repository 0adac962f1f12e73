// The language tables read from real UTF-16LE files in a temporary folder:
// file names, sections laid out one after another, line rules, languages
// and lookups that never fail.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "InstallTree.h"
#include "LangTable.h"

using runtime::LangTable;
using runtime_test::TempFolder;

namespace {

// Writes wide text as a UTF-16LE file with its byte-order mark.
void WriteLangFile(const std::string& path, const std::wstring& text) {
  runtime_test::WriteFile(path, "\xFF\xFE" + runtime_test::Utf16le(text));
}

std::wstring Numbered(int from, int to, const std::wstring& prefix) {
  std::wstring text;
  for (int id = from; id <= to; ++id) {
    const std::wstring n = std::to_wstring(id);
    text += L"\"" + n + L"\",\"" + prefix + L"简" + n + L"\",\"" + prefix + L"繁" + n + L"\",\"" + prefix + L"E" + n +
            L"\"\r\n";
  }
  return text;
}

}  // namespace

TEST(LangTable, LanguagesById) {
  struct Case {
    int id, type;
    const wchar_t* name;
  };
  const Case cases[] = {{1028, 1, L"CHT"}, {1033, 2, L"ENU"}, {2052, 0, L"CHS"}, {0, 0, L"CHS"}, {1041, 0, L"CHS"}};
  for (const Case& c : cases) {
    LangTable table;
    table.SetLanguage(c.id);
    EXPECT_EQ(table.languageType(), c.type) << c.id;
    EXPECT_STREQ(table.languageName(), c.name) << c.id;
  }
  LangTable table;
  table.SetLanguage(1033);
  table.SetLanguage(1041);  // unknown ids keep the language chosen before
  EXPECT_EQ(table.languageId(), 1033);
}

TEST(LangTable, SectionsFollowEachOtherInListingOrder) {
  TempFolder folder;
  WriteLangFile(folder.path() + "/Strings.Alpha.txt", Numbered(0, 299, L"a"));
  WriteLangFile(folder.path() + "/Strings.Beta.txt", Numbered(0, 99, L"b"));
  WriteLangFile(folder.path() + "/Two.parts", Numbered(0, 5, L"x"));
  WriteLangFile(folder.path() + "/Too.many.parts.txt", Numbered(0, 5, L"y"));
  WriteLangFile(folder.path() + "/.Hidden.Gamma.txt", Numbered(0, 5, L"z"));
  WriteLangFile(folder.path() + "/Z..Delta..txt", Numbered(0, 1, L"d"));  // empty parts do not count
  std::filesystem::create_directory(folder.path() + "/Folder.Name.txt");

  LangTable table;
  table.SetLanguage(1033);
  table.Load(folder.path());
  EXPECT_EQ(table.SectionBase(L"Alpha"), 0);
  EXPECT_EQ(table.SectionBase(L"Beta"), 300);
  EXPECT_EQ(table.SectionBase(L"Delta"), 400);
  EXPECT_EQ(table.SectionBase(L"beta"), -1);  // exact, case-sensitive
  EXPECT_EQ(table.SectionBase(L"parts"), -1);
  EXPECT_EQ(table.SectionBase(L"Gamma"), -1);
  EXPECT_EQ(table.SectionBase(L"Name"), -1);

  const int beta = table.SectionBase(L"Beta");
  EXPECT_STREQ(table.Text(beta, 5, -1), L"bE5");  // the process's language
  EXPECT_STREQ(table.Text(beta, 5, 1), L"b繁5");  // whatever the process's language
  EXPECT_STREQ(table.Text(beta, 5, 0), L"b简5");
  EXPECT_STREQ(table.Text(0, 299, 2), L"aE299");  // before SetModule: base 0, the first section
  EXPECT_STREQ(table.Text(0, 305, 2), L"bE5");    // ids may reach into the next section
  EXPECT_STREQ(table.Text(-1, 5, 2), L"");        // an unknown section
  EXPECT_STREQ(table.Text(beta, 9800, 2), L"");   // beyond the table
  EXPECT_STREQ(table.Text(beta, -400, 2), L"");   // before the table
}

TEST(LangTable, LineRules) {
  TempFolder folder;
  const std::wstring text =
      L"# comment,\"1\"\r\n"
      L"no separator here\r\n"
      L"\"1\",\"one\",\"一\",\"One\"\n"          // no carriage return
      L"\"2\",\"two only\",\"两\"\r\n"           // two texts: only type 0 is stored
      L"\"3\",\"three alone\"\r\n"               // one text: nothing is stored
      L"\"2048\",\"too big\",\"x\",\"y\"\r\n"    // ids end at 2,047
      L"\"-3\",\"negative\",\"x\",\"y\"\r\n"     // refused
      L"\"4\",\"a \"quoted\" word\",\"b\",\"c\"\r\n"
      L"\"1\",\"uno\",\"一一\",\"Uno\"\r\n"     // a later line replaces the texts
      L"\"7\",\"last\",\"末\",\"Last\"";        // no line end at all
  WriteLangFile(folder.path() + "/Strings.Rules.txt", text);
  LangTable table;
  table.Load(folder.path());
  const int base = table.SectionBase(L"Rules");
  ASSERT_EQ(base, 0);
  struct Case {
    int id, type;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {1, 0, L"uno"},        {1, 1, L"一一"}, {1, 2, L"Uno"}, {2, 0, L"two only"}, {2, 1, L""}, {2, 2, L""},
      {3, 0, L""},           {4, 0, L"a \"quoted\" word"},   {4, 2, L"c"},        {7, 2, L"Last"},
      {7, 0, L"last"},       {0, 0, L""},
  };
  for (const Case& c : cases) EXPECT_STREQ(table.Text(base, c.id, c.type), c.expected) << c.id << "/" << c.type;
}

TEST(LangTable, LinesAcrossChunksAndALineLongerThanAChunk) {
  TempFolder folder;
  // Lines cut at 4,096-byte chunk ends are carried over whole.
  WriteLangFile(folder.path() + "/A.Long.txt", Numbered(0, 2047, L"long text padding "));
  WriteLangFile(folder.path() + "/B.After.txt", Numbered(0, 3, L"c"));
  // A line longer than a chunk ends the reading of its file.
  WriteLangFile(folder.path() + "/Z.Huge.txt", L"\"0\",\"" + std::wstring(3000, L'h') + L"\",\"x\",\"y\"\r\n");
  LangTable table;
  table.Load(folder.path());
  for (int id : {0, 1, 1000, 2047}) EXPECT_EQ(table.Text(0, id, 2), L"long text padding E" + std::to_wstring(id));
  EXPECT_EQ(table.SectionBase(L"After"), 2048);
  EXPECT_STREQ(table.Text(2048, 1, 2), L"cE1");
  EXPECT_EQ(table.SectionBase(L"Huge"), 2052);
  EXPECT_STREQ(table.Text(2052, 0, 0), L"");
}

TEST(LangTable, PoolFillsAndStopsLaterFiles) {
  TempFolder folder;
  // 2,000 ids per file with ~1,500-character texts: the pool fills in the
  // first files; the section of a later file is registered but empty.
  std::wstring big;
  const std::wstring filler(600, L'p');
  for (int id = 0; id < 2000; ++id) {
    const std::wstring n = std::to_wstring(id);
    big += L"\"" + n + L"\",\"" + filler + n + L"\",\"" + filler + L"\",\"" + filler + L"\"\r\n";
  }
  for (const char* name : {"A.One.txt", "B.Two.txt", "C.Three.txt"}) WriteLangFile(folder.path() + "/" + name, big);
  LangTable table;
  table.Load(folder.path());
  EXPECT_EQ(table.Text(0, 5, 0), filler + L"5");
  EXPECT_NE(table.SectionBase(L"Three"), -1);
  EXPECT_STREQ(table.Text(table.SectionBase(L"Three"), 1999, 0), L"");
}
