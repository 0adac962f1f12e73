// The command line the quote board opens the calculator with: what each
// entry does, what a refused entry shows (and that nothing is then
// computed), the start-up run and the interface language of entry 14.
#include <gtest/gtest.h>

#include "CalcDialog.h"
#include "DialogFixture.h"
#include "Texts.h"
#include "platform/Codepage.h"

namespace optiondesk {
namespace {

using CommandLine = testing::DialogTest;

// The entries are, in order, F, model, run kind, underlying, strike, days, rate, volatility,
// steps, call and put market price, iterations, tolerance and language. Model 1 is the second list
// item, the European one.
TEST_F(CommandLine, TheGridsVectorOpensComputedOnTheEuropeanModel) {
  CdlgDlg& d = Open(Split("F 1 1 600 600 252 3 20 50 10 10 35 0.00001 2052"));
  EXPECT_TRUE(d.Messages().empty());
  EXPECT_EQ(d.Model(), 1);
  EXPECT_EQ(d.ListSelection(kIdModel), 1);
  EXPECT_TRUE(d.ValidDaysChecked());
  EXPECT_EQ(d.BoxText(kIdDays), L"252");
  // Days given on the command line tick the valid-days box, which enables the days and their unit
  // and locks both date pickers.
  EXPECT_TRUE(d.IsEnabled(kIdDays));
  EXPECT_TRUE(d.IsEnabled(kIdDaysUnit));
  EXPECT_FALSE(d.IsEnabled(kIdBeginDate));
  EXPECT_FALSE(d.IsEnabled(kIdExpiryDate));
  // The expiry follows from the days, counted from the fixture's fixed start time; a real clock
  // would make this text change from day to day.
  EXPECT_EQ(d.BoxText(kIdExpiryDate), CdlgDlg::DateText(kNow + 252 * 86400));
  EXPECT_EQ(d.BoxText(kIdCallPrice), L"38.9180");
  EXPECT_EQ(d.BoxText(kIdPutPrice), L"38.9180");
  EXPECT_EQ(d.BoxText(kIdCallDelta), L"0.5222");
  EXPECT_EQ(d.BoxText(kIdPutDelta), L"-0.4573");
  EXPECT_EQ(d.BoxText(kIdCallRho), L"-0.2687");
  EXPECT_EQ(d.BoxText(kIdTolerance), L"0.00001");
  EXPECT_EQ(d.BoxText(kIdCallImplied), L"");  // kind 1 computes no implied volatility
  EXPECT_TRUE(d.Computed());
}

// Entry 8, the volatility, is the last one needed for a computed start. Entries 9 to 13 fill boxes
// that have defaults, so leaving them out is no error.
TEST_F(CommandLine, EightEntriesAreEnoughAndTheLaterBoxesKeepTheirDefaults) {
  CdlgDlg& d = Open(Split("F 0 1 590 600 30 2.5 25"));
  EXPECT_TRUE(d.Messages().empty());
  EXPECT_TRUE(d.Computed());
  EXPECT_EQ(d.Model(), 0);
  EXPECT_EQ(d.BoxText(kIdUnderlying), L"590");
  EXPECT_EQ(d.BoxText(kIdRate), L"2.5");
  // The tolerance box keeps its default spelling 1e-5, a form that entry 13 itself refuses.
  for (const auto& [id, text] : {std::pair{kIdSteps, L"50"}, {kIdCallMarket, L"10"}, {kIdPutMarket, L"10"},
                                 {kIdMaxIterations, L"35"}, {kIdTolerance, L"1e-5"}})
    EXPECT_EQ(d.BoxText(id), text) << id;
  EXPECT_NE(d.BoxText(kIdCallPrice), L"");
}

// The fixture still puts the program's path in front, so the dialog sees one element and no
// entries. Unlike a start with entries, this one computes nothing and writes no log.
TEST_F(CommandLine, TheProgramAloneOpensAtTheDefaultsWithoutMessage) {
  CdlgDlg& d = Open({});
  EXPECT_TRUE(d.Messages().empty());
  EXPECT_FALSE(d.Computed());
  EXPECT_FALSE(d.ValidDaysChecked());
  EXPECT_FALSE(d.IsEnabled(kIdDays));
  EXPECT_TRUE(d.IsEnabled(kIdExpiryDate));
  EXPECT_EQ(d.BoxText(kIdUnderlying), L"600");
  EXPECT_EQ(d.BoxText(kIdDays), L"252");
  EXPECT_EQ(d.BoxText(kIdCallPrice), L"");
  EXPECT_TRUE(d.Compact());
  EXPECT_TRUE(d.StartLog().empty());
}

// Each refused entry: the message names it, nothing is computed, what was
// applied before it stays.
TEST_F(CommandLine, ARefusedEntryIsNamedAndNothingIsComputed) {
  struct Case {
    std::vector<std::string> entries;
    std::wstring message;
  };
  // A refused text gives one line, while a number outside its range adds a second line with the
  // limits. So 1e-5 at entry 13 and -3 at entry 11 fail on their form, and 14 at entry 12 fails on
  // its range. An entry left out reads as (empty), and the first missing one is named: four
  // entries stop at entry 5. The volatility's lower limit 0 is itself refused.
  const Case cases[] = {
      {Split("F 1 1 600"), L"Start argument 5 (Excute) is missing or not valid: (empty)"},
      {Split("F"), L"Start argument 2 (Calc Model) is missing or not valid: (empty)"},
      {Split("F 1 1 600 600 252 3 20 50 10 10 35 1e-5 1033"),
       L"Start argument 13 (Permissible Error) is missing or not valid: 1e-5"},
      {Split("F 1 1 600 600 252 3 20 50 10 10 14 0.00001 1033"),
       L"Start argument 12 (Max Iterations) is missing or not valid: 14\n"
       L"Input data should between15.000000and100.000000 "},
      {Split("F 1 1 600 600 252 3 20 50 10 10 101 0.00001 1033"),
       L"Start argument 12 (Max Iterations) is missing or not valid: 101\n"
       L"Input data should between15.000000and100.000000 "},
      {Split("F 2 1 600 600 252 3 20"),
       L"Start argument 2 (Calc Model) is missing or not valid: 2\nInput data should between0.000000and1.000000 "},
      {Split("F 1 3 600 600 252 3 20"),
       L"Start argument 3 (Run Kind) is missing or not valid: 3\nInput data should between1.000000and2.000000 "},
      {Split("F 1 1 600 600 252 3 20 50 10 10 35 0.00001 0"),
       L"Start argument 14 (Language) is missing or not valid: 0"},
      {GridEntries("", "10", "10", "1033"), L"Start argument 5 (Excute) is missing or not valid: (empty)"},
      {GridEntries("600", "0.5x", "10", "1033"),
       L"Start argument 10 (Option Price, Call) is missing or not valid: 0.5x"},
      {GridEntries("600", "10", "-3", "1033"), L"Start argument 11 (Option Price, Put) is missing or not valid: -3"},
      {Split("F 1 1 600 600 0 3 20"),
       L"Start argument 6 (Valid Days) is missing or not valid: 0\nInput data should between1.000000and7700.000000 "},
      {Split("F 1 1 600 600 252 3 0"),
       L"Start argument 8 (Volatility(%)) is missing or not valid: 0\n"
       L"Input data should between0.000000and100.999990 "},
  };
  for (const Case& c : cases) {
    // Open replaces the fixture's dialog and destroys the one before, so a reference must not be
    // used after the next call.
    CdlgDlg& d = Open(c.entries);
    // This has to be an assertion, since the next line reads the first message. Exactly one
    // message also shows that reading stops at the first refused entry.
    ASSERT_EQ(d.Messages().size(), 1u) << c.entries.size();
    EXPECT_EQ(d.Messages()[0], c.message);
    EXPECT_FALSE(d.Computed()) << platform::FromWide(c.message, platform::kCodePageUtf8);
    EXPECT_EQ(d.BoxText(kIdCallPrice), L"");
    // The log records the refusal too, apart from the message box.
    EXPECT_NE(d.StartLog().find("refused entry"), std::string::npos);
  }
  // 2 at entry 2 selects the first item.
  EXPECT_EQ(Open(Split("F 2 1 600 600 252 3 20")).Model(), 0);
  // What was applied before the refused entry stays.
  CdlgDlg& d = Open(GridEntries("600", "0.5x", "10", "1033"));
  // The tick comes from entry 6, ahead of the refused entry 10; a dialog opened without entries
  // has it off.
  EXPECT_TRUE(d.ValidDaysChecked());
  EXPECT_EQ(d.BoxText(kIdSteps), L"50");
}

// The trailing x makes the entry invalid. The message keeps the first 200 characters, all sevens,
// so the x that caused the refusal is not visible there.
TEST_F(CommandLine, AVeryLongEntryIsCutInTheMessage) {
  const std::string longText(5000, '7');
  CdlgDlg& d = Open(GridEntries(longText + "x", "10", "10", "1033"));
  ASSERT_EQ(d.Messages().size(), 1u);
  EXPECT_EQ(d.Messages()[0],
            L"Start argument 5 (Excute) is missing or not valid: " + std::wstring(200, L'7'));
  // The log is not cut, so the whole entry can still be found in it.
  EXPECT_NE(d.StartLog().find(longText + "x"), std::string::npos);
}

// Both limits are inclusive; their neighbours 14 and 101 are refused in the table of refused
// entries.
TEST_F(CommandLine, IterationsOfFifteenAndAHundredPass) {
  for (const char* n : {"15", "100"}) {
    CdlgDlg& d = Open({"F", "1", "1", "600", "600", "252", "3", "20", "50", "10", "10", n, "0.00001", "1033"});
    EXPECT_TRUE(d.Messages().empty()) << n;
    EXPECT_EQ(d.BoxText(kIdMaxIterations), platform::ToWide(n, platform::kCodePageUtf8));
    EXPECT_TRUE(d.Computed());
  }
}

// The message in each interface language, compared whole.
TEST_F(CommandLine, MessagesInTheThreeLanguages) {
  struct Case {
    std::vector<std::string> entries;
    std::wstring message;
  };
  // The fixture's locale is English, so the Chinese texts can only come from entry 14: 2052 is
  // Simplified and 1028 Traditional Chinese. The language is applied before the dialog reads its
  // entries, which is why even a refusal at entry 5 appears in it. An empty message stands for a
  // vector that is accepted.
  const Case cases[] = {
      {GridEntries("", "10", "10", "1033"), L"Start argument 5 (Excute) is missing or not valid: (empty)"},
      {GridEntries("", "10", "10", "2052"), L"启动参数5（执行价格）缺失或无效：（空）"},
      {{"F", "1", "1", "600", "600", "0", "3", "20", "50", "10", "10", "35", "0.000010", "2052"},
       L"启动参数6（有效天数）缺失或无效：0\n输入数据在1.000000到7700.000000之间"},
      {GridEntries("600", "10", "x", "1028"), L"啟動參數11（期權價格，看跌）缺失或無效：x"},
      {GridEntries("600", "10", "10", "2052"), L""},
  };
  for (const Case& c : cases) {
    CdlgDlg& d = Open(c.entries);
    if (c.message.empty()) {
      EXPECT_TRUE(d.Messages().empty());
      continue;
    }
    ASSERT_EQ(d.Messages().size(), 1u);
    EXPECT_EQ(d.Messages()[0], c.message);
  }
}

// The grid sends 0 for an option without trades: the box keeps its 10, the
// parse goes on and the option is priced.
TEST_F(CommandLine, AnUntradedOptionsZeroPricesKeepTheDefaultAndThePriceIsComputed) {
  // Both spellings of zero are covered, 0 and 0.0. Steps 60, iterations 40 and tolerance 0.0001
  // differ from their defaults on purpose: finding them in the boxes proves that the entries
  // around and after the zeros were applied.
  CdlgDlg& d = Open({"F", "1", "1", "600", "600", "252", "3", "20", "60", "0", "0.0", "40", "0.0001", "1033"});
  EXPECT_TRUE(d.Messages().empty());
  EXPECT_EQ(d.BoxText(kIdCallMarket), L"10");
  EXPECT_EQ(d.BoxText(kIdPutMarket), L"10");
  EXPECT_EQ(d.BoxText(kIdSteps), L"60");
  EXPECT_EQ(d.BoxText(kIdMaxIterations), L"40");
  EXPECT_EQ(d.BoxText(kIdTolerance), L"0.0001");
  EXPECT_EQ(d.BoxText(kIdCallPrice), L"38.9180");
  // The skipped zeros leave no message, so the log is the place where they can be seen.
  EXPECT_NE(d.StartLog().find("entry 10 reads as 0"), std::string::npos);
  EXPECT_NE(d.StartLog().find("entry 11 reads as 0"), std::string::npos);
}

TEST_F(CommandLine, RunKindTwoComputesTheImpliedVolatilitiesAtStart) {
  CdlgDlg& d = Open(Split("F 1 2 600 600 252 3 20 50 10 10 35 0.00001 1033"));
  EXPECT_TRUE(d.Messages().empty());
  EXPECT_EQ(d.BoxText(kIdCallImplied), L"5.1335");
  EXPECT_EQ(d.BoxText(kIdPutImplied), L"5.1335");
  EXPECT_EQ(d.BoxText(kIdCallPrice), L"10.0000");
  EXPECT_EQ(d.BoxText(kIdPutPrice), L"10.0000");
}

// The numbering starts at 1 with the F, so the program's path is neither counted nor listed. Each
// entry is logged as it was received, 0.000010 included.
TEST_F(CommandLine, TheStartLogNamesEveryEntry) {
  CdlgDlg& d = Open(GridEntries("600", "10", "10", "2052"));
  EXPECT_EQ(d.StartLog(),
            "OptionDesk started with 14 entries: [1] \"F\" [2] \"1\" [3] \"1\" [4] \"600\" [5] \"600\" [6] \"252\" "
            "[7] \"3\" [8] \"20\" [9] \"50\" [10] \"10\" [11] \"10\" [12] \"35\" [13] \"0.000010\" [14] \"2052\"; "
            "all entries taken");
}

using InterfaceLanguageTest = testing::DialogTest;

TEST_F(InterfaceLanguageTest, EntryFourteenOrTheLocaleDecides) {
  struct Case {
    const char* locale;
    const char* entry14;  // null: no entry 14
    std::wstring caption, model;
  };
  // 1041 is none of the three interface languages, so the locale decides as if the entry were
  // absent: zh_TW gives Traditional and zh_CN Simplified Chinese. A supported entry wins over the
  // locale, as the first row shows with English under zh_CN.
  const Case cases[] = {
      {"zh_CN.UTF-8", "1033", L"Option calculator", L"American BAW"},
      {"en_US.UTF-8", "2052", L"期权计算器", L"美式BAW"},
      {"en_US.UTF-8", "1028", L"期權計算器", L"美式BAW"},
      {"zh_TW.UTF-8", "1041", L"期權計算器", L"美式BAW"},
      {"zh_CN.UTF-8", "1041", L"期权计算器", L"美式BAW"},
      {"en_US.UTF-8", nullptr, L"Option calculator", L"American BAW"},
      {"zh_SG.UTF-8", nullptr, L"期权计算器", L"美式BAW"},
  };
  for (const Case& c : cases) {
    // The locale has to be set before Open, which picks the language and then fills the controls
    // whose texts are checked below.
    SetLocale(c.locale);
    std::vector<std::string> entries = Split("F 1 1 600 600 252 3 20 50 10 10 35 0.00001");
    // These are thirteen entries, so the one appended next lands at position 14.
    if (c.entry14) entries.push_back(c.entry14);
    CdlgDlg& d = Open(entries);
    EXPECT_EQ(LoadText(kTextCaption), c.caption) << c.locale << " " << (c.entry14 ? c.entry14 : "-");
    EXPECT_EQ(d.ListItems(kIdModel).at(0), c.model) << c.locale;
  }
}

}  // namespace
}  // namespace optiondesk
