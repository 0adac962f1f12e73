// The shipped pages over data files the writers made, run under node with
// a recording DOM (pages_test.js) and in headless Chromium through
// chromium-driver (pages_browser_test.py): the equity page draws one path
// with the file's points and follows a rewritten file without a reload;
// every page shows language texts and record texts that read as markup as
// plain text; the folder works wherever it is copied.
#include <cstdlib>

#include "ReportFixture.h"

namespace qdtest {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kHostile[] = L"<img src=x onerror=alert(1)>";

class ReportPagesTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    for (const auto& entry : fs::directory_iterator(fs::path(KORVANE_DIST) / "Zudev/html"))
      fs::copy_file(entry.path(), data_ + entry.path().filename().string(), fs::copy_options::overwrite_existing);
  }
  // Runs a page check program (its arguments given) and reports its output.
  void RunChecks(const std::string& program, const std::string& script, const std::string& arguments) {
    const std::string out = folder_.path() + "/pages.log";
    const std::string path = (fs::path(KORVANE_SOURCE_DIR) / "client/quant/QuantDesk/tests/report" / script).string();
    const std::string command = program + " '" + path + "' " + arguments + " '" + U(kHostile) + "' '" + contract_ +
                                "' > '" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << log;
  }
  static bool Installed(const char* program) {
    return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
  }
  // The data files of every page, with texts that read as markup.
  void WriteData();

  std::string contract_ = U(L"SHFE|F|CU|\"2405\"\\\u2028x");
  std::string elsewhere_;
};

void ReportPagesTest::WriteData() {
  // Every text of the section reads as markup.
  for (int id = 0; id < 320; ++id) texts_[id] = kHostile;
  const std::string hostile = U(kHostile);
  korvane::BacktestReport summary = ReportSummary(100000, 'M', 5);
  std::snprintf(summary.Contracts, sizeof summary.Contracts, "%s", hostile.c_str());
  std::snprintf(summary.AboveStreak.Dates, sizeof summary.AboveStreak.Dates, "%s", hostile.c_str());
  quantdesk::WriteReportJson(&summary, false);
  quantdesk::MergeCombReport({summary, ReportSummary(5, 'M', 5)});
  quantdesk::EquityBlock curve{3, {}};
  for (int i = 0; i < 25; ++i) curve.records.push_back(EquityPoint(20240105, std::uint32_t(93000000 + i * 100000), 1000 + i * i));
  quantdesk::WriteCurveJson(&curve);
  quantdesk::MergeCombEquity({curve, quantdesk::EquityBlock{4, {EquityPoint(20240105, 93000000, 50)}}});
  const quantdesk::StageBlock stages = {StagePeriod(0, 2024, 10, 1), StagePeriod(2, 202401, 10, 1)};
  quantdesk::WriteStageJson(&stages);
  quantdesk::MergeCombStage({stages});
  const quantdesk::OrderBlock fills = {OrderFill(hostile.c_str(), '2', 'B', 'O', 70000, 1, 20240105093127500ULL),
                                       OrderFill(contract_.c_str(), '1', 'S', 'C', 70010, 1, 20240105100000000ULL)};
  quantdesk::WriteOrderJson(&fills);
  ASSERT_NE(Raw("OrderInfo.json").find("\\u2028"), std::string::npos);

  // An exported folder opened elsewhere: the same files copied together.
  elsewhere_ = folder_.path() + "/elsewhere/";
  fs::create_directories(elsewhere_);
  for (const auto& entry : fs::directory_iterator(data_))
    fs::copy_file(entry.path(), elsewhere_ + entry.path().filename().string());
}

TEST_F(ReportPagesTest, PagesDrawTheirDataAndShowOutsideTextsAsText) {
  if (!Installed("node")) GTEST_SKIP() << "node is not installed: the pages' checks under node did not run";
  WriteData();
  RunChecks("node", "pages_test.js", "'" + data_ + "'");
  RunChecks("node", "pages_test.js", "'" + elsewhere_ + "'");
}

TEST_F(ReportPagesTest, PagesWorkInHeadlessChromium) {
  if (!Installed("chromium") || !Installed("chromedriver"))
    GTEST_SKIP() << "chromium or chromium-driver is not installed (scripts/packages.txt): the browser checks did not run";
  WriteData();
  RunChecks("python3", "pages_browser_test.py", "'" + data_ + "' '" + elsewhere_ + "'");
}

}  // namespace
}  // namespace qdtest
