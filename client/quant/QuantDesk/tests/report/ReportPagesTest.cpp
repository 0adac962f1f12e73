// The shipped pages over data files the writers made, run under node with
// a recording DOM (pages_test.js): the equity page draws one path with the
// file's points and follows a rewritten file without a reload; every page
// shows language texts and record texts that read as markup as plain text;
// the folder works wherever it is copied.
#include <cstdlib>

#include "ReportFixture.h"

namespace qdtest {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kHostile[] = L"<img src=x onerror=alert(1)>";

class ReportPagesTest : public ReportTest {
 protected:
  void SetUp() override {
    if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed: pages not run";
    ReportTest::SetUp();
    for (const auto& entry : fs::directory_iterator(fs::path(KORVANE_DIST) / "Zudev/html"))
      fs::copy_file(entry.path(), data_ + entry.path().filename().string(), fs::copy_options::overwrite_existing);
  }
  // Runs the page checks over a folder; their report goes to the log.
  void RunPages(const std::string& folder) {
    const std::string out = folder_.path() + "/pages.log";
    const std::string script = (fs::path(KORVANE_SOURCE_DIR) / "client/quant/QuantDesk/tests/report/pages_test.js").string();
    const std::string command = "node '" + script + "' '" + folder + "' '" +
                                U(kHostile) + "' '" + contract_ + "' > '" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << log;
  }
  std::string contract_ = U(L"SHFE|F|CU|\"2405\"\\\u2028x");
};

TEST_F(ReportPagesTest, PagesDrawTheirDataAndShowOutsideTextsAsText) {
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
  const std::string elsewhere = folder_.path() + "/elsewhere/";
  fs::create_directories(elsewhere);
  for (const auto& entry : fs::directory_iterator(data_))
    fs::copy_file(entry.path(), elsewhere + entry.path().filename().string());
  RunPages(data_);
  RunPages(elsewhere);
}

}  // namespace
}  // namespace qdtest
