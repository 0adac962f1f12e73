// Text numbers a client plug-in asks LangPack for, read from its sources as
// they stand, and the shipped LangPack file they must be found in.
//
// The scan finds the calls of the plug-in's lookup functions (its Text(n)
// helper, GetText(section, n), and helpers that pass a number on, such as a
// menu's AddItem(menu, text, id)) and reads the number argument: a literal,
// a choice between literals (a ? 12 : 13), a named constant of the sources,
// or an element of a flat array of the same file. Calls whose number is
// computed or comes from a table are listed by hand beside each test, in the
// call's own words; a listed call the code no longer makes is reported too,
// so the list cannot drift from the code.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LangTable.h"

namespace korvane_test {

// A function whose call asks for a text: the number is argument `idArg`
// (counted from 0); `sectionArg` names the section argument, -1 when the
// function has none, or `section` names the one section a helper reads.
// `members` also counts calls through `.` or `->`.
struct TextLookup {
  std::string function;
  int idArg = 0;
  int sectionArg = -1;
  bool members = false;
  std::string section = {};  // a helper bound to one section
};

struct IdRange {
  int first;
  int last;
};

// A call the scan cannot read, in the call's own words: `file` is the
// source's name, `call` its argument list as written (blanks collapsed).
// Its numbers are `ids` (in the call's terms: relative to its section when
// it names one) and/or the integers of field `field` of each element of
// array `table` in the same file, or "File.cpp:table" in another (-1: every
// integer of the array; several tables separated by ','), or "=name" for the literals assigned to variable
// `name` in the calling function (0 and below meaning "none"). With
// neither, the number is passed on from a lookup function's own callers.
// A call whose section is computed is listed once per section it can name,
// each entry's `section` giving the section its numbers count from.
struct ComputedTexts {
  std::string file;
  std::string call;
  std::vector<IdRange> ids;
  std::string why;
  std::string table = {};
  int field = -1;
  std::string section = {};
};

struct ScannedSource {
  std::string path;  // relative to the source tree
  std::string name;  // file name
  std::string text;  // comments removed, strings kept
};

// Where a number was asked for.
struct TextUse {
  int number;
  std::string where;
};

struct TextScan {
  std::vector<TextUse> uses;
  std::vector<std::string> unread;  // calls neither read nor listed
  std::vector<std::string> stale;   // listed calls the code no longer makes
  int calls = 0;
};

namespace text_numbers_detail {

std::string Collapse(const std::string& s);

// Comments become blanks (line feeds kept, so line numbers stay right);
// string and character literals stay as they are.
std::string StripComments(const std::string& in);

bool IsWordChar(char c);

// The position after the bracket that closes the one at `open`, or npos.
size_t SkipGroup(const std::string& s, size_t open);

// The text split at commas outside brackets and literals.
std::vector<std::string> SplitTopLevel(const std::string& s, char separator = ',');

std::optional<int> Integer(const std::string& s);

int LineOf(const std::string& text, size_t pos);

}  // namespace text_numbers_detail

// The plug-in's sources: every .cpp and .h under the folders (relative to
// the source tree), leaving out tests, fuzz targets and benchmarks.
std::vector<ScannedSource> ReadSources(const std::string& sourceTree, const std::vector<std::string>& folders);

// The initializer of array `name` in the text ("name[] = {...}",
// "name[N] = {...}" or "name[N]{...}"), without its outer braces: the last
// one declared before `before` (a function's own local table), else the
// first of the file.
std::optional<std::string> ArrayInitializer(const std::string& text, const std::string& name,
                                            size_t before = std::string::npos);

// The integers of an array: field `field` of each braced element, or every
// integer when `field` is -1.
std::vector<int> ArrayIntegers(const std::string& initializer, int field);

// Named integer constants of the sources: `constexpr int kName = 12;`,
// `const unsigned kName = 12,` and enumerators `kName = 12`. A name with two
// different values is left out (the scan then reports its calls).
std::map<std::string, int> NamedConstants(const std::vector<ScannedSource>& sources);

std::optional<std::vector<int>> ReadNumberArgument(std::string expr, const std::string& fileText,
                                                   const std::map<std::string, int>& constants,
                                                   size_t at = std::string::npos);

// The values of loop variable `name` at position `at`: those of the
// innermost for statement of the same function whose body holds `at`, when
// it is "for (int name : {12, 13})" or "for (int name = A; name < B; ++name)"
// (also <=; A and B literals or named constants). Nothing when another form
// of loop declares the name there.
std::optional<std::vector<int>> LoopValues(const std::string& text, const std::string& name, size_t at,
                                           const std::map<std::string, int>& constants);

// Reads a number argument; nothing when it is computed.
std::optional<std::vector<int>> ReadNumberArgument(std::string expr, const std::string& fileText,
                                                   const std::map<std::string, int>& constants,
                                                   size_t at);

// Every number the lookups ask for. `sectionBase` gives a section's first
// number (nothing for an unknown one); calls without a section are counted
// from 0.
TextScan ScanTextNumbers(const std::vector<ScannedSource>& sources, const std::vector<TextLookup>& lookups,
                         const std::vector<ComputedTexts>& computed,
                         const std::function<std::optional<int>(const std::string&)>& sectionBase = {});

// The shipped texts of one section, read by the language service's own
// reader from a folder holding the file alone (so a number past the file's
// last one cannot borrow the next section's text).
class ShippedTexts {
 public:
  // The staged installation's file, or the source tree's when none is staged.
  ShippedTexts(const std::string& staged, const std::string& source, const std::string& scratch);

  const std::string& file() const { return file_; }
  bool loaded() const { return base_ >= 0; }
  // The text in language type 0..2 (CHS, CHT, ENU); empty when missing.
  std::wstring Text(int number, int type) const {
    if (number < 0 || number >= runtime::LangTable::kIdsPerSection) return {};
    return table_.Text(base_, number, type);
  }

 private:
  std::string file_;
  std::string section_;
  runtime::LangTable table_;
  int base_ = -1;
};

// One line per number the plug-in asks for that the file lacks in a
// language, with where it is asked for.
std::vector<std::string> MissingTexts(const ShippedTexts& texts, const std::vector<TextUse>& uses);

// A section's first number from a table of them (nothing for a section the
// table does not hold).
std::function<std::optional<int>(const std::string&)> SectionBasesFrom(std::map<std::string, int> bases);

// A plug-in's texts: its section (the file is LangPack.<section>.txt), the
// shipped file in the source tree, its source folders and how it asks.
struct PluginTexts {
  std::string section;
  std::string sourceFile;
  std::vector<std::string> folders;
  std::vector<TextLookup> lookups;
  std::vector<ComputedTexts> computed;
  std::function<std::optional<int>(const std::string&)> sectionBase = {};

  std::string StagedFile(const std::string& dist) const { return dist + "/config/LangPack/LangPack." + section + ".txt"; }
};

TextScan ScanPlugin(const PluginTexts& p, const std::string& sourceTree);

// The texts the installation's whole LangPack folder gives the section, as
// the client reads them (every plug-in's file in one table).
std::map<int, std::wstring> InstalledTexts(const std::string& dist, const std::string& section,
                                           const std::vector<TextUse>& uses, int type);

std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace korvane_test

// The three cases every plug-in's text test runs, for the PluginTexts that
// `make` returns (needs <gtest/gtest.h>, KORVANE_SOURCE_DIR, KORVANE_DIST
// and KORVANE_TEST_BINARY_DIR):
// - every lookup call of the sources is read or listed, and every listed
//   call is still made;
// - every number asked for has a text in each language of the shipped file;
// - the installation's LangPack folder, read whole as the client reads it,
//   gives those same texts.
#define KORVANE_TEXT_NUMBER_TESTS(Suite, make)                                                                      \
  TEST(Suite, EveryLookupCallIsReadOrListed) {                                                                    \
    const korvane_test::PluginTexts plugin = make();                                                              \
    const korvane_test::TextScan scan = korvane_test::ScanPlugin(plugin, KORVANE_SOURCE_DIR);                     \
    EXPECT_GT(scan.calls, 0) << "no lookup call found in the sources";                                            \
    EXPECT_TRUE(scan.unread.empty()) << "calls whose number is neither read nor listed:\n"                        \
                                     << korvane_test::JoinLines(scan.unread);                                     \
    EXPECT_TRUE(scan.stale.empty()) << "listed calls the code no longer makes:\n"                                 \
                                    << korvane_test::JoinLines(scan.stale);                                       \
  }                                                                                                               \
  TEST(Suite, EveryNumberAskedForHasATextInEachLanguage) {                                                        \
    const korvane_test::PluginTexts plugin = make();                                                              \
    const korvane_test::TextScan scan = korvane_test::ScanPlugin(plugin, KORVANE_SOURCE_DIR);                     \
    const korvane_test::ShippedTexts texts(plugin.StagedFile(KORVANE_DIST),                                       \
                                           std::string(KORVANE_SOURCE_DIR) + "/" + plugin.sourceFile,             \
                                           std::string(KORVANE_TEST_BINARY_DIR) + "/" #Suite "_texts");           \
    ASSERT_TRUE(texts.loaded()) << texts.file();                                                                  \
    const std::vector<std::string> missing = korvane_test::MissingTexts(texts, scan.uses);                        \
    EXPECT_TRUE(missing.empty()) << missing.size() << " numbers without a text in " << texts.file() << ":\n"      \
                                 << korvane_test::JoinLines(missing);                                             \
  }                                                                                                               \
  TEST(Suite, TheInstallationGivesTheShippedTexts) {                                                              \
    const korvane_test::PluginTexts plugin = make();                                                              \
    const std::string staged = plugin.StagedFile(KORVANE_DIST);                                                   \
    const std::string source = std::string(KORVANE_SOURCE_DIR) + "/" + plugin.sourceFile;                         \
    std::ifstream a(staged, std::ios::binary), b(source, std::ios::binary);                                       \
    ASSERT_TRUE(a && b) << staged << " / " << source;                                                             \
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(a), {}) ==                                            \
                std::string(std::istreambuf_iterator<char>(b), {}))                                               \
        << staged << " differs from " << source;                                                                  \
    const korvane_test::TextScan scan = korvane_test::ScanPlugin(plugin, KORVANE_SOURCE_DIR);                     \
    const korvane_test::ShippedTexts texts(staged, source,                                                        \
                                           std::string(KORVANE_TEST_BINARY_DIR) + "/" #Suite "_installed");       \
    for (int type = 0; type < 3; ++type)                                                                          \
      for (const auto& [number, text] : korvane_test::InstalledTexts(KORVANE_DIST, plugin.section, scan.uses, type)) \
        EXPECT_TRUE(text == texts.Text(number, type)) << "text " << number << " in language type " << type;      \
  }
