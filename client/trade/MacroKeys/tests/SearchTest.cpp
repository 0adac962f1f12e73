// Finding macros, the narrowing from keystroke to keystroke and the command
// texts picked macros send.
#include <cstring>

#include "MacroKeysFixture.h"
#include "Search.h"

namespace macrotest {
namespace {

using korvane::TMacroRecord;

TMacroRecord Rec(const char* key, const char* initials, const char* tag = "", int kind = 2) {
  TMacroRecord r{};
  std::strcpy(r.Key, key);
  std::strcpy(r.Initials, initials);
  std::strcpy(r.Tag, tag);
  r.Kind = kind;
  return r;
}

std::vector<std::string> Keys(const std::vector<TMacroRecord>& list) {
  std::vector<std::string> keys;
  for (const TMacroRecord& r : list) keys.emplace_back(r.Key);
  return keys;
}

TEST(FindMacrosTest, KeyHitsThenInitialsHitsThenDemotedHitsEachOnce) {
  struct Case {
    const char* text;
    std::vector<std::string> keys;
  } cases[] = {
      {"6", {"6", "60", "600", "C6", "DEMOTED", "STAR"}},
      {"60", {"60", "600"}},
      {"f", {"F1", "FEE"}},
      {"", {}},
  };
  std::vector<TMacroRecord> catalogue = {Rec("6", ""),        Rec("60", ""),         Rec("600", ""),
                                         Rec("STAR", "", "*"), Rec("F1", "FX"),       Rec("FEE", "F"),
                                         Rec("C6", "6A", "SHFE", 5), Rec("DEMOTED", "6Z", "a*b")};
  // The demoted key hit comes after every plain initials hit.
  std::strcpy(catalogue[3].Key, "6STAR");
  std::strcpy(catalogue[3].Tag, "*");
  cases[0].keys = {"6", "60", "600", "C6", "6STAR", "DEMOTED"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TMacroRecord> results;
    EXPECT_EQ(macrokeys::FindMacros(c.text, catalogue, results), static_cast<int>(c.keys.size()));
    EXPECT_EQ(Keys(results), c.keys);
  }
  // A record whose shown key and initials both match is a key hit, listed once.
  std::vector<TMacroRecord> results;
  macrokeys::FindMacros("FE", {Rec("ZZ", "FE"), Rec("FEE", "FEE")}, results);
  EXPECT_EQ(Keys(results), (std::vector<std::string>{"FEE", "ZZ"}));
  EXPECT_TRUE(macrokeys::BeginsWithNoCase("abc", "AB"));
  EXPECT_FALSE(macrokeys::BeginsWithNoCase("ab", "abc"));
  EXPECT_FALSE(macrokeys::BeginsWithNoCase("", ""));
}

// Initials and tags that fill their whole field (no terminator) are read
// within it: the whole field matches, one character more does not, and a
// '*' in the tag's last byte still demotes.
TEST(FindMacrosTest, FieldsFilledToTheirWidthAreReadWithinIt) {
  TMacroRecord full = Rec("K", "");
  std::memset(full.Initials, 'Q', sizeof full.Initials);
  std::memset(full.Tag, 'T', sizeof full.Tag);
  full.Tag[sizeof full.Tag - 1] = '*';
  const std::string whole(sizeof full.Initials, 'q');
  std::vector<TMacroRecord> results;
  EXPECT_EQ(macrokeys::FindMacros(whole.c_str(), {full, Rec("QQ", "")}, results), 1);
  EXPECT_EQ(macrokeys::FindMacros((whole + "q").c_str(), {full}, results), 0);
  EXPECT_EQ(macrokeys::FindMacros("QQ", {full, Rec("QQ", "")}, results), 2);
  EXPECT_EQ(Keys(results), (std::vector<std::string>{"QQ", "K"}));  // the demoted initials hit last
}

TEST(FindMacrosTest, TheShownKeyIsSearchedAndTheKeyOnlyWithoutOne) {
  TMacroRecord mapped = Rec("1", "");
  std::strcpy(mapped.ShownKey, "F1");
  std::vector<TMacroRecord> results;
  EXPECT_EQ(macrokeys::FindMacros("1", {mapped}, results), 0);
  EXPECT_EQ(macrokeys::FindMacros("f1", {mapped}, results), 1);
}

TEST(NarrowSearchTest, ALongerTextNarrowsAShorterOneOrAChangeSearchesTheWholeCatalogue) {
  std::vector<TMacroRecord> catalogue = {Rec("A", ""), Rec("AB", ""), Rec("B", "")};
  macrokeys::SearchState state;
  EXPECT_TRUE(macrokeys::NarrowSearch("A", catalogue, state));
  EXPECT_EQ(Keys(state.results), (std::vector<std::string>{"A", "AB"}));
  // A record the first search could not see: only a whole search finds it.
  catalogue.push_back(Rec("ABC", ""));
  EXPECT_TRUE(macrokeys::NarrowSearch("AB", catalogue, state));
  EXPECT_EQ(Keys(state.results), (std::vector<std::string>{"AB"}));
  EXPECT_TRUE(macrokeys::NarrowSearch("A", catalogue, state));
  EXPECT_EQ(Keys(state.results), (std::vector<std::string>{"A", "AB", "ABC"}));
  catalogue.push_back(Rec("ABD", ""));
  state.changed = true;
  EXPECT_TRUE(macrokeys::NarrowSearch("AB", catalogue, state));
  EXPECT_EQ(Keys(state.results), (std::vector<std::string>{"AB", "ABC", "ABD"}));
  EXPECT_FALSE(state.changed);
  // The same text again leaves the list as it is.
  EXPECT_FALSE(macrokeys::NarrowSearch("AB", catalogue, state));
}

TEST(MacroCommandTest, EachKindSendsItsCommandAndText) {
  TMacroRecord option = Rec("CU2309C70000", "", "SHFE", 5);
  std::strcpy(option.ContractId, "SHFE|O|CU|2309C70000");
  TMacroRecord future = Rec("CU2309", "", "SHFE", 5);
  std::strcpy(future.ContractId, "SHFE|F|CU|2309");
  TMacroRecord stock = Rec("600000", "", "SSE", 6);
  std::strcpy(stock.ContractId, "SSE|T|A|600000");
  struct Case {
    TMacroRecord record;
    const char* command;
    const char* text;
  } cases[] = {
      {option, "Contract", "Key=SHFE|O|CU|2309C70000;Type=Contract;Descripte=O"},
      {future, "Contract", "Key=SHFE|F|CU|2309;Type=Contract;Descripte=F"},
      {stock, "Stock", "Key=SSE|T|A|600000;Type=Stock;Descripte=T"},
      {Rec("MA", "", "", 1), "Indicator", "Key=MA;Type=Indicator;Descripte=NM"},
      {Rec("1", "", "", 2), "Line", "Key=1;Type=Kline;Descripte=NM"},
      {Rec("FS", "", "", 3), "Line", "Key=FS;Type=Time;Descripte=NM"},
      {Rec("MX", "", "", 4), "Line", "Key=MX;Type=Tick;Descripte=NM"},
      {Rec("SHFE", "", "", 7), "Auto", "Key=SHFE;Type=Auto;Descripte=NM"},
      {Rec("7M", "", "", 8), "Line", "Key=7M;Type=KlineSelf;Descripte=NM"},
      {Rec("UI", "", "", 9), "Index", "Key=UI;Type=Index;Descripte=NM"},
      {Rec("X", "", "", 0), "", ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.record.Key);
    if (c.record.Kind != 5 && c.record.Kind != 6) std::strcpy(c.record.Name, "NM");
    std::string command = "stale", text = "stale";
    macrokeys::MacroCommand(c.record, command, text);
    EXPECT_EQ(command, c.command);
    EXPECT_EQ(text, c.text);
  }
}

TEST(MacroCommandTest, AnEmptyContractRecordOrNoShellSendsNothing) {
  TestShell shell;
  TMacroRecord none{};
  none.Kind = 5;
  EXPECT_FALSE(macrokeys::SendMacroCommand(&shell, nullptr, none));
  none.Kind = 6;
  EXPECT_FALSE(macrokeys::SendMacroCommand(&shell, nullptr, none));
  EXPECT_FALSE(macrokeys::SendMacroCommand(nullptr, nullptr, Rec("1", "", "", 2)));
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_TRUE(macrokeys::SendMacroCommand(&shell, nullptr, Rec("1", "", "", 2)));
  ASSERT_EQ(shell.sent.size(), 1u);
  EXPECT_EQ(shell.sent[0].sender, "MacroKeys");
  EXPECT_EQ(shell.sent[0].command, "Line");
}

}  // namespace
}  // namespace macrotest
