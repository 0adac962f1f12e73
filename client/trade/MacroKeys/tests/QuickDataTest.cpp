// IQuickData over the real start-up: answers before the load, the load on
// the quote-ready step, and adds, updates and deletes with their files.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "Catalogue.h"
#include "MacroKeysFixture.h"
#include "TestForms.h"
#include "korvane/DataContainer.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace macrotest {
namespace {

using korvane::TMacroRecord;

class QuickDataTest : public MacroKeysTest {
 protected:
  void StartLoaded(int language = 2052) {
    Write("config/MacroKeys.Line.pub", Line({"MA", U8(u8"均线"), U8(u8"指标"), "", "", "MA", "Ind", "1"}) +
                                           Line({"MACD", "macd", "ind", "", "", "MACD", "Ind", "1"}) +
                                           Line({"1", U8(u8"1分钟"), U8(u8"周期"), "", "", "1 Minute", "K", "2"}));
    AddMarkets();
    SetSearchRange(4);
    Start(language);
    QuoteReady();
    ASSERT_TRUE(macrokeys::Globals().ready.load());
  }
};

TEST_F(QuickDataTest, BeforeTheFirstQuoteReadyEveryOperationAnswersNothing) {
  Write("config/MacroKeys.Line.pub", Line({"MA", "a", "b", "", "", "", "", "1"}));
  Start();
  korvane::IQuickData* api = Api();
  EXPECT_EQ(api->GetMacroCount(1), 0);
  TMacroRecord out[2];
  std::memset(out, 0x5A, sizeof out);
  api->GetMacros(1, out, 2);
  EXPECT_EQ(static_cast<unsigned char>(out[0].Key[0]), 0x5A);
  const TMacroRecord r = Macro("7M", "7 min", "7 min", 8);
  EXPECT_EQ(api->UpdateMacro(&r), 3);
  korvane::TContainer hits;
  api->SearchMacros("M", &hits);
  EXPECT_EQ(hits.Count(), 0);
  EXPECT_FALSE(api->AddMacro(&r));
  EXPECT_FALSE(api->DeleteMacro(&r));
  EXPECT_FALSE(Exists("config/MacroKeys.Line.pri"));
}

TEST_F(QuickDataTest, TheEntryPointsKeepOneObjectAndTheLanguage) {
  EXPECT_EQ(macrokeys::QuickDataApi(), macrokeys::QuickDataApi());
  macrokeys::OnPluginLoadDo(0);
  EXPECT_EQ(macrokeys::Globals().language, 2052);
  Start(1033);
  EXPECT_EQ(shell_.statusPosition, 3);
  EXPECT_EQ(shell_.statusCtrl, Box());
  EXPECT_EQ(link_.Registered(korvane::kSpiClientEvent).size(), 1u);
  EXPECT_EQ(shell_.sinks.size(), 1u);
  EXPECT_TRUE(shell_.bus.Has(Box()));
  const std::vector<std::wstring> asked = {L"MainShell", L"LangPack", L"LogClient", L"ClientLink", L"FuncPanels",
                                           L"AutoOrder"};
  EXPECT_EQ(loader_.asked, asked);
}

TEST_F(QuickDataTest, WithoutMainShellNothingIsSetUpAndNoLoadEverRuns) {
  Start(2052, false);
  EXPECT_EQ(Box(), nullptr);
  EXPECT_TRUE(link_.Registered(korvane::kSpiClientEvent).empty());
  EXPECT_EQ(Api()->GetMacroCount(5), 0);
}

TEST_F(QuickDataTest, CountsAndCopiesConvertNamesToUtf8WhenTheyFit) {
  StartLoaded();
  korvane::IQuickData* api = Api();
  EXPECT_EQ(api->GetMacroCount(1), 2);
  EXPECT_EQ(api->GetMacroCount(5), 3);
  TMacroRecord out[3] = {};
  api->GetMacros(1, out, 1);
  EXPECT_STREQ(out[0].Key, "MA");
  EXPECT_STREQ(out[0].Name, U8(u8"均线"));
  EXPECT_STREQ(out[0].Tag, U8(u8"指标"));
  EXPECT_EQ(out[1].Key[0], 0);
}

TEST_F(QuickDataTest, AFortyCharacterNameComesBackInGbk) {
  // Forty characters: 80 bytes in GBK, 120 in UTF-8, which do not fit.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += U8(u8"长");
  Write("config/MacroKeys.Line.pri", Line({"LONG", forty, "t", "", "", "", "", "9"}));
  StartLoaded();
  TMacroRecord copy{};
  Api()->GetMacros(9, &copy, 1);
  EXPECT_STREQ(copy.Key, "LONG");
  EXPECT_EQ(std::string(copy.Name), platform::Utf8ToGbk(forty));
  EXPECT_EQ(std::strlen(copy.Name), 80u);
  EXPECT_STREQ(copy.Tag, "t");
}

TEST_F(QuickDataTest, AnAddedMacroIsInTheCatalogueTheUsersFileAndTheKeyMap) {
  StartLoaded();
  korvane::IQuickData* api = Api();
  TMacroRecord period = Macro("7M", U8(u8"7分钟"), U8(u8"7分钟"), 8);
  ASSERT_TRUE(api->AddMacro(&period));
  ASSERT_NE(Find("7M"), nullptr);
  EXPECT_STREQ(Find("7M")->Initials, "7FZ");
  // Between the macro lines (sorted) and the contract records.
  EXPECT_STREQ(Catalogue()[1].Key, "7M");
  EXPECT_EQ(Catalogue()[4].Kind, 5);
  EXPECT_EQ(Read("config/MacroKeys.Line.pri"), Line({"7M", U8(u8"7分钟"), U8(u8"7分钟"), U8(u8"7分钟"), U8(u8"7分钟"), U8(u8"7分钟"),
                                                     U8(u8"7分钟"), "8"}));
  EXPECT_EQ(platform::ProfileGetString(Path("config/MacroKeys.KeyMap.pri"), "KeyMap", "7M", ""), "7M");
  // The key is taken now: refused, nothing more written.
  const std::string before = Read("config/MacroKeys.Line.pri");
  EXPECT_FALSE(api->AddMacro(&period));
  EXPECT_EQ(Read("config/MacroKeys.Line.pri"), before);
  // Found by search (UTF-8 text in, catalogue pointers out).
  korvane::TContainer hits;
  api->SearchMacros("7", &hits);
  ASSERT_EQ(hits.Count(), 1);
  EXPECT_STREQ(hits.Get<TMacroRecord>(0).Key, "7M");
}

TEST_F(QuickDataTest, SeparatorsAreRefusedInKeysAndBlankedInNamesAndTags) {
  StartLoaded();
  korvane::IQuickData* api = Api();
  for (const char* key : {"A,B", "A\"B", "A\rB", "A\nB", "A=B", "[AB", "AB]", ""}) {
    SCOPED_TRACE(key);
    const TMacroRecord bad = Macro(key, "n", "t", 9);
    EXPECT_FALSE(api->AddMacro(&bad));
  }
  EXPECT_FALSE(Exists("config/MacroKeys.Line.pri"));
  const TMacroRecord tagged = Macro("UI", "x\"y", "a,b", 9);
  ASSERT_TRUE(api->AddMacro(&tagged));
  EXPECT_STREQ(Find("UI")->Tag, "a b");
  EXPECT_STREQ(Find("UI")->Name, "x y");
  EXPECT_EQ(Read("config/MacroKeys.Line.pri"), Line({"UI", "x y", "a b", "x y", "a b", "x y", "a b", "9"}));
  // And the line reads back as one record with the same texts.
  macrokeys::CatalogueLists lists;
  macrokeys::ReadLineFile(Path("config/MacroKeys.Line.pri"), 2052, {}, lists);
  ASSERT_EQ(lists.catalogue.size(), 1u);
  EXPECT_STREQ(lists.catalogue[0].Tag, "a b");
  EXPECT_EQ(lists.catalogue[0].Kind, 9);
}

TEST_F(QuickDataTest, DeletingACustomPeriodRemovesItsRecordLineAndKeyMapEntryButAContractStays) {
  StartLoaded();
  korvane::IQuickData* api = Api();
  TMacroRecord period = Macro("7M", "7m", "7m", 8);
  TMacroRecord other = Macro("9M", "9m", "9m", 8);
  ASSERT_TRUE(api->AddMacro(&period));
  ASSERT_TRUE(api->AddMacro(&other));
  const std::size_t size = Catalogue().size();
  TMacroRecord contract = *Find("CU2309");
  EXPECT_FALSE(api->DeleteMacro(&contract));
  contract.Kind = 5;
  EXPECT_FALSE(api->DeleteMacro(&contract));
  EXPECT_EQ(Catalogue().size(), size);
  ASSERT_TRUE(api->DeleteMacro(&period));
  EXPECT_EQ(Find("7M"), nullptr);
  EXPECT_NE(Find("9M"), nullptr);
  EXPECT_EQ(macrokeys::Globals().lists.lines.size(), 4u);
  EXPECT_EQ(Read("config/MacroKeys.Line.pri"), Line({"9M", "9m", "9m", "9m", "9m", "9m", "9m", "8"}));
  EXPECT_EQ(platform::ProfileGetString(Path("config/MacroKeys.KeyMap.pri"), "KeyMap", "7M", "gone"), "gone");
  EXPECT_EQ(platform::ProfileGetString(Path("config/MacroKeys.KeyMap.pri"), "KeyMap", "9M", ""), "9M");
  EXPECT_FALSE(api->DeleteMacro(&period));
}

TEST_F(QuickDataTest, AUtf8KeyAddedAndDeletedAsUtf8IsGoneEverywhere) {
  StartLoaded();
  korvane::IQuickData* api = Api();
  TMacroRecord user = Macro(U8(u8"均线"), U8(u8"均线"), U8(u8"我的"), 9);
  ASSERT_TRUE(api->AddMacro(&user));
  ASSERT_NE(Find("均线"), nullptr);  // GBK inside
  EXPECT_EQ(platform::ProfileGetString(Path("config/MacroKeys.KeyMap.pri"), "KeyMap", "均线", ""), "均线");
  ASSERT_TRUE(api->DeleteMacro(&user));
  EXPECT_EQ(Find("均线"), nullptr);
  EXPECT_EQ(Read("config/MacroKeys.Line.pri"), "");
  EXPECT_TRUE(platform::ProfileKeys(Path("config/MacroKeys.KeyMap.pri"), "KeyMap").empty());
}

TEST_F(QuickDataTest, RemovingMaKeepsMacdAndOtherSectionsOfTheKeyMap) {
  Write("config/MacroKeys.Line.pri", Line({"MA", "a", "", "", "", "", "", "9"}) +
                                         Line({"MACD", "b", "", "", "", "", "", "9"}));
  Write("config/MacroKeys.KeyMap.pri", "[Other]\r\nMA=kept\r\n[KeyMap]\r\nMA=M1\r\nMACD=M2\r\n");
  ASSERT_TRUE(macrokeys::RemoveMacroLine(folder_, "MA"));
  ASSERT_TRUE(macrokeys::RemoveKeyMapEntry(folder_, "MA"));
  EXPECT_EQ(Read("config/MacroKeys.Line.pri"), Line({"MACD", "b", "", "", "", "", "", "9"}));
  EXPECT_EQ(Read("config/MacroKeys.KeyMap.pri"), "[Other]\r\nMA=kept\r\n[KeyMap]\r\nMACD=M2\r\n");
  EXPECT_FALSE(Exists("config/MacroKeys.Line.pri.tmp"));
}

TEST_F(QuickDataTest, AKillDuringADeleteLeavesTheOldOrTheNewFile) {
  std::string old, fresh;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = Line({"K" + std::to_string(i), "name", "tag", "n", "t", "n", "t", "9"});
    old += line;
    if (i != 1500) fresh += line;
  }
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    Write("config/MacroKeys.Line.pri", old);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int n = 0;; ++n) {
        platform::ReplaceFileContents(Path("config/MacroKeys.Line.pri"), old);
        macrokeys::RemoveMacroLine(folder_, "K1500");
        if (n == round) (void)!write(ready[1], "x", 1);
      }
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    const std::string now = Read("config/MacroKeys.Line.pri");
    EXPECT_TRUE(now == old || now == fresh) << now.size();
  }
}

TEST_F(QuickDataTest, AnUpdateMapsTheShownKeyResortsAndTheCommandKeepsTheKey) {
  StartLoaded();
  korvane::IQuickData* api = Api();
  TMacroRecord minute{};
  api->GetMacros(2, &minute, 1);
  ASSERT_STREQ(minute.Key, "1");
  std::strcpy(minute.ShownKey, "ZZ");
  EXPECT_EQ(api->UpdateMacro(&minute), 0);
  EXPECT_STREQ(Catalogue()[2].Key, "1");  // sorted after MA and MACD now
  EXPECT_STREQ(Find("1")->Name, "1分钟");
  EXPECT_EQ(platform::ProfileGetString(Path("config/MacroKeys.KeyMap.pri"), "KeyMap", "1", ""), "ZZ");
  TMacroRecord unknown = Macro("NOPE", "", "", 2);
  EXPECT_EQ(api->UpdateMacro(&unknown), 3);
  EXPECT_EQ(api->UpdateMacro(nullptr), 3);
}

TEST_F(QuickDataTest, ASecondQuoteReadyAfterALoadWithContractsStartsNothing) {
  StartLoaded();
  const std::size_t size = Catalogue().size();
  Write("config/MacroKeys.Line.pri", Line({"NEW", "n", "t", "", "", "", "", "9"}));
  QuoteReady();
  EXPECT_EQ(Catalogue().size(), size);
  EXPECT_EQ(Find("NEW"), nullptr);
}

TEST_F(QuickDataTest, AQuoteReadyAfterALoadWithoutContractsLoadsAgain) {
  Write("config/MacroKeys.Line.pub", Line({"MA", "a", "b", "", "", "", "", "1"}));
  Start();
  QuoteReady();
  ASSERT_TRUE(macrokeys::Globals().ready.load());
  EXPECT_EQ(Catalogue().size(), 1u);
  AddMarkets();
  SetSearchRange(4);
  QuoteReady();
  // The later lists are taken over on the UI thread.
  ASSERT_TRUE(vorntest::RunUntil([](void*) { return macrokeys::Globals().contractCount.load() > 0; }, nullptr));
  EXPECT_NE(Find("CU2309"), nullptr);
  EXPECT_NE(Find("MA"), nullptr);
}

}  // namespace
}  // namespace macrotest
