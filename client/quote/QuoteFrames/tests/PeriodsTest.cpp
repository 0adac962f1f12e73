// Custom periods: the older binary file moved into the JSON file, the
// JSON file's exact text, the tool-bar buttons and the dialog hand-over.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "CustomPeriods.h"
#include "FramesContext.h"
#include "FramesFixture.h"
#include "QuoteFrame.h"

namespace qftest {
namespace {

namespace fs = std::filesystem;
using quoteframes::PeriodRecord;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBinary(const std::string& path, const std::vector<PeriodRecord>& periods, std::int32_t count) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const PeriodRecord& p : periods) out.write(reinterpret_cast<const char*>(&p), 8);
}

class PeriodsTest : public FramesTest {
 protected:
  std::string Binary() const { return Path("config/QuoteFrames/QuoteFrames.CustomPeriod.pri"); }
  std::string Json() const { return Path("config/QuoteFrames/QuoteFrames.CustomJsonPeriod.pri"); }
  std::vector<int> ButtonIds() const {
    std::vector<int> ids;
    for (const auto& b : shell_.buttons) ids.push_back(b.id);
    return ids;
  }
};

TEST_F(PeriodsTest, BinaryFileBecomesButtonsAndMovesIntoTheJsonFile) {
  WriteBinary(Binary(), {{1, 5}, {3, 2}}, 2);
  std::ofstream(Json()) << R"({"G_nMultChart":8,"nSliceArrSize":1,"vSliceArr":[{"slice":3}]})";
  Start();
  ASSERT_EQ(shell_.buttons.size(), 2u);
  const auto& first = shell_.buttons[0];
  EXPECT_EQ(first.id, 150);
  EXPECT_EQ(first.bar, 0);
  EXPECT_EQ(first.command, "KLINE");
  EXPECT_EQ(first.parameter, "m5");
  EXPECT_EQ(first.label, L"5m");
  EXPECT_EQ(first.caption, L"5#16");
  EXPECT_EQ(shell_.buttons[1].id, 151);
  EXPECT_EQ(shell_.buttons[1].parameter, "h2");
  EXPECT_EQ(shell_.buttons[1].label, L"2h");
  EXPECT_FALSE(fs::exists(Binary()));
  // The JSON file's own settings stay; its periods are the older file's.
  EXPECT_EQ(ReadText(Json()),
            R"({"G_MuPeriodtype":0,"G_MultChartType":4,"G_nMultChart":8,"G_nMultPeriod":6,"nCharTypeArrSize":0,)"
            R"("nCustomPeriodsSize":2,"nKLineTypeArrSize":0,"nSliceArrSize":1,)"
            R"("vCustomPeriods":[{"kind":1,"multi":5},{"kind":3,"multi":2}],"vSliceArr":[{"slice":3}]})");
}

TEST_F(PeriodsTest, OneFiveMinutePeriodWritesExactlyTheFilesText) {
  Start();
  PeriodRecord five{1, 5};
  quoteframes::ApplyCustomPeriods(&five, 1);
  EXPECT_EQ(ReadText(Json()),
            R"({"G_MuPeriodtype":0,"G_MultChartType":4,"G_nMultChart":6,"G_nMultPeriod":6,"nCharTypeArrSize":0,)"
            R"("nCustomPeriodsSize":1,"nKLineTypeArrSize":0,"nSliceArrSize":0,"vCustomPeriods":[{"kind":1,"multi":5}]})");
  quoteframes::ApplyCustomPeriods(nullptr, 0);  // saving alone keeps the list
  EXPECT_NE(ReadText(Json()).find(R"("nCustomPeriodsSize":1)"), std::string::npos);
  quoteframes::ApplyCustomPeriods(&five, 0);
  std::string empty = ReadText(Json());
  EXPECT_NE(empty.find(R"("nCustomPeriodsSize":0)"), std::string::npos);
  EXPECT_EQ(empty.find("vCustomPeriods"), std::string::npos);
}

TEST_F(PeriodsTest, AnUnwritableJsonFileKeepsTheBinaryFile) {
  WriteBinary(Binary(), {{1, 5}}, 1);
  fs::create_directories(Json());  // a folder where the file should go: no write can replace it
  Start();
  EXPECT_TRUE(fs::exists(Binary()));
  EXPECT_EQ(shell_.buttons.size(), 1u);  // the periods are still offered this run
  EXPECT_GE(LogLines("kept"), 1);
}

TEST_F(PeriodsTest, ABrokenJsonFileIsNotOverwrittenByTheMove) {
  WriteBinary(Binary(), {{1, 5}}, 1);
  std::ofstream(Json()) << "{broken";
  Start();
  EXPECT_TRUE(fs::exists(Binary()));
  EXPECT_EQ(ReadText(Json()), "{broken");
}

// Every layout save asks for the settings file: a grid row step saves.
class PeriodFileOnRowStepsTest : public PeriodsTest {
 protected:
  void StepRows() {
    AddRows({"DCE|F|M|2401", "DCE|F|M|2405", "DCE|F|M|2409"});
    Start();
    ASSERT_NE(OpenQuoteFrame(), nullptr);
    int saves = shell_.saves;
    shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "down");
    shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "down");
    ASSERT_GT(shell_.saves, saves) << "the row steps saved the layout";
  }
  ino_t Inode() const {
    struct stat st {};
    return stat(Json().c_str(), &st) == 0 ? st.st_ino : 0;
  }
};

TEST_F(PeriodFileOnRowStepsTest, ABrokenFileSurvivesRowStepsAndTheDialogsApply) {
  std::ofstream(Json()) << R"({"nCustomPeriodsSize":1,"vCustomPeriods":[{"kind":1,"multi":5})";  // cut short
  StepRows();
  EXPECT_EQ(ReadText(Json()), R"({"nCustomPeriodsSize":1,"vCustomPeriods":[{"kind":1,"multi":5})");
  // The dialog's change stays in memory for this run; the file is the user's.
  PeriodRecord two{3, 2};
  quoteframes::ApplyCustomPeriods(&two, 1);
  ASSERT_EQ(shell_.buttons.size(), 1u);
  EXPECT_EQ(shell_.buttons[0].parameter, "h2");
  EXPECT_EQ(ReadText(Json()), R"({"nCustomPeriodsSize":1,"vCustomPeriods":[{"kind":1,"multi":5})");
  EXPECT_EQ(LogLines("not written"), 1);
}

TEST_F(PeriodFileOnRowStepsTest, AnUnchangedFileIsNotWrittenAgain) {
  PeriodRecord five{1, 5};
  quoteframes::PeriodSettings settings;
  settings.periods = {five};
  std::ofstream(Json()) << quoteframes::FormatPeriodJson(settings);
  ino_t before = Inode();
  ASSERT_NE(before, 0u);
  StepRows();
  // A write replaces the file by a new one (a new inode).
  EXPECT_EQ(Inode(), before);
  quoteframes::Periods().nMultChart = 9;
  quoteframes::ApplyCustomPeriods(nullptr, 0);
  EXPECT_NE(Inode(), before);
  EXPECT_NE(ReadText(Json()).find(R"("G_nMultChart":9)"), std::string::npos);
  ino_t written = Inode();
  quoteframes::ApplyCustomPeriods(nullptr, 0);
  EXPECT_EQ(Inode(), written);
}

TEST_F(PeriodFileOnRowStepsTest, AMissingFileIsWrittenOnceWithTheDefaults) {
  StepRows();
  EXPECT_EQ(ReadText(Json()),
            R"({"G_MuPeriodtype":0,"G_MultChartType":4,"G_nMultChart":6,"G_nMultPeriod":6,"nCharTypeArrSize":0,)"
            R"("nCustomPeriodsSize":0,"nKLineTypeArrSize":0,"nSliceArrSize":0})");
  ino_t written = Inode();
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "up");
  EXPECT_EQ(Inode(), written);
}

TEST_F(PeriodsTest, AtMostFivePeriodsAreTakenFromEitherFile) {
  std::vector<PeriodRecord> nine;
  for (int i = 1; i <= 9; ++i) nine.push_back({1, i});
  WriteBinary(Binary(), nine, 9);
  Start();
  EXPECT_EQ(ButtonIds(), (std::vector<int>{150, 151, 152, 153, 154}));
  EXPECT_EQ(quoteframes::Periods().periods.size(), 5u);
  EXPECT_GE(LogLines("at most 5"), 4);
  quoteframes::ApplyCustomPeriods(nine.data(), 9);
  EXPECT_EQ(ButtonIds(), (std::vector<int>{150, 151, 152, 153, 154}));
}

TEST_F(PeriodsTest, ABinaryFileThatEndsEarlyKeepsWhatWasRead) {
  WriteBinary(Binary(), {{1, 5}, {2, 1}}, 3);
  Start();
  EXPECT_EQ(ButtonIds(), (std::vector<int>{150, 151}));
  EXPECT_FALSE(fs::exists(Binary()));
}

TEST_F(PeriodsTest, ApplyingThreeAfterFiveReplacesTheButtons) {
  Start();
  std::vector<PeriodRecord> five = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}};
  quoteframes::ApplyCustomPeriods(five.data(), 5);
  ASSERT_EQ(ButtonIds(), (std::vector<int>{150, 151, 152, 153, 154}));
  std::vector<PeriodRecord> three = {{0, 30}, {2, 1}, {3, 4}};
  quoteframes::ApplyCustomPeriods(three.data(), 3);
  EXPECT_EQ(ButtonIds(), (std::vector<int>{150, 151, 152}));
  EXPECT_EQ(shell_.buttons[0].parameter, "t30");
  EXPECT_EQ(shell_.buttons[1].parameter, "c1");
  EXPECT_EQ(shell_.buttons[2].label, L"4h");
}

TEST_F(PeriodsTest, PeriodTextsAndLabelsByKind) {
  struct Row {
    PeriodRecord period;
    const char* text;
    const wchar_t* label;
  };
  const Row rows[] = {{{0, 10}, "t10", L"10s"}, {{1, 5}, "m5", L"5m"}, {{2, 1}, "c1", L"1d"},
                      {{3, 2}, "h2", L"2h"},    {{7, 3}, "", L""},     {{-1, 3}, "", L""}};
  for (const Row& r : rows) {
    EXPECT_EQ(quoteframes::PeriodText(r.period), r.text) << r.period.Kind;
    EXPECT_EQ(quoteframes::PeriodLabel(r.period), r.label) << r.period.Kind;
  }
}

TEST_F(PeriodsTest, JsonThatDoesNotReadGivesTheDefaultsAndOneLogLine) {
  const char* texts[] = {"{broken", R"({"nCustomPeriodsSize":"two","vCustomPeriods":[{"kind":1,"multi":5}]})",
                         R"({"nCustomPeriodsSize":1,"vCustomPeriods":{"kind":1}})", "[1,2]"};
  for (const char* text : texts) {
    quoteframes::ResetForTest(folder_);
    shell_.buttons.clear();
    fs::remove(Path("log/QuoteFrames.log"));
    std::ofstream(Json(), std::ios::trunc) << text;
    Start();
    EXPECT_TRUE(shell_.buttons.empty()) << text;
    EXPECT_EQ(quoteframes::Periods().nMultChart, 6) << text;
    EXPECT_EQ(LogLines("not read"), 1) << text;
    EXPECT_EQ(ReadText(Json()), text);
  }
}

TEST_F(PeriodsTest, NumbersOutsideTheirRangeAreClamped) {
  std::ofstream(Json()) << R"({"G_nMultChart":1e300,"G_nMultPeriod":-1e300,"G_MultChartType":2.9,)"
                           R"("nCustomPeriodsSize":1,"vCustomPeriods":[{"kind":true,"multi":7.5}]})";
  Start();
  EXPECT_EQ(quoteframes::Periods().nMultChart, INT_MAX);
  EXPECT_EQ(quoteframes::Periods().nMultPeriod, INT_MIN);
  EXPECT_EQ(quoteframes::Periods().multChartType, 2);
  ASSERT_EQ(quoteframes::Periods().periods.size(), 1u);
  EXPECT_EQ(quoteframes::Periods().periods[0].Kind, 1);
  EXPECT_EQ(quoteframes::Periods().periods[0].Count, 7);
}

TEST_F(PeriodsTest, SelfWithoutAPeriodDialogLogsOnce) {
  Start();
  shell_.bus.Send(0, nullptr, "TOOLBAR_SENDER", "SELF", "101");
  shell_.bus.Send(0, nullptr, "TOOLBAR_SENDER", "SELF", "101");
  EXPECT_EQ(LogLines("no period dialog"), 1);
}

TEST_F(PeriodsTest, SelfOpensTheDialogWithTheListAndTakesItsChanges) {
  WriteBinary(Binary(), {{1, 5}, {3, 2}}, 2);
  fakes::FakeCustomPeriod* dialog = panels_.OfferCustomPeriod();
  Start();
  shell_.bus.Send(0, nullptr, "TOOLBAR_SENDER", "SELF", "103");
  EXPECT_EQ(dialog->shown, 1);
  EXPECT_EQ(dialog->id, 103);
  EXPECT_EQ(dialog->title, L"#9(3)");
  ASSERT_EQ(dialog->periods.size(), 2u);
  EXPECT_EQ(dialog->periods[1].Kind, 3);
  dialog->Apply({{0, 30}});
  ASSERT_EQ(shell_.buttons.size(), 1u);
  EXPECT_EQ(shell_.buttons[0].parameter, "t30");
  EXPECT_NE(ReadText(Json()).find(R"("vCustomPeriods":[{"kind":0,"multi":30}])"), std::string::npos);
  dialog->Select({2, 7});
  ASSERT_FALSE(shell_.sent.empty());
  EXPECT_EQ(shell_.sent.back().text, "c7");
  shell_.bus.Send(0, nullptr, "TOOLBAR_SENDER", "SELF", "1");
  EXPECT_EQ(dialog->title, L"#9");
}

TEST_F(PeriodsTest, AChosenPeriodGoesToTheActiveGroup) {
  Start();
  shell_.activeGroup = 3;
  PeriodRecord two{3, 2};
  quoteframes::SendPeriodCommand(&two);
  ASSERT_EQ(shell_.sent.size(), 1u);
  EXPECT_EQ(shell_.sent[0].group, 3);
  EXPECT_EQ(shell_.sent[0].window, nullptr);
  EXPECT_EQ(shell_.sent[0].sender, "TOOLBAR_SENDER");
  EXPECT_EQ(shell_.sent[0].command, "KLINE");
  EXPECT_EQ(shell_.sent[0].text, "h2");
}

}  // namespace
}  // namespace qftest
