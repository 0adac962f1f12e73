// The moving-average cross back-tested through the whole chain: a strategy
// started through the probe's "qt" commands gets simfront's minute history
// of copper 2309 through ClientLink and QuantLink and back-tests it with the
// configuration's costs alone; the trade list, the equity points, the
// period records and the report that reach QuantLink's receivers equal
// those of StrategyHost's independent reference run over the same bars
// (the strategy's own bars as QuantLink holds them, written out in the
// history file form). Once with the test script host's rule, once with the
// shipped Python sample in the installation's own StrategyHost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "reference/ReferenceCompare.h"

namespace {

namespace fs = std::filesystem;
using Records = std::vector<std::vector<std::uint8_t>>;

constexpr const char* kBacktestCopper = "SHFE|F|CU|2309";
const std::string kReferenceScript =
    std::string(KORVANE_SOURCE_DIR) + "/quant/StrategyHost/tests/reference/backtest_ref.py";

// The installation's StrategyHost is the test script host (a link to its
// file, as the shipped programs are installed).
void InstallScriptHostForBacktest(e2e::Installation& inst) { inst.UseProgramBuild("Zudev/StrategyHost", STRATEGYHOST_TESTHOST); }

// The four answers as the probe's answer file holds them: records in hex
// under their kind, each answer closed by "<kind> end <count>".
struct ChainAnswers {
  std::map<char, Records> records;
  std::map<char, bool> closed;
  bool Complete() const { return closed.size() == 4; }
};

ChainAnswers ReadAnswers(const fs::path& file) {
  ChainAnswers answers;
  std::istringstream in(e2e::FileText(file));
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 3 || line[1] != ' ') continue;
    const char kind = line[0];
    if (line.compare(2, 4, "end ") == 0) {
      answers.closed[kind] = true;
      continue;
    }
    std::vector<std::uint8_t> record;
    for (std::size_t i = 2; i + 1 < line.size(); i += 2)
      record.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    answers.records[kind].push_back(std::move(record));
  }
  return answers;
}

std::size_t CsvBars(const fs::path& csv) {
  std::istringstream in(e2e::FileText(csv));
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) lines += line.empty() ? 0 : 1;
  return lines > 0 ? lines - 1 : 0;
}

class QuantBacktestChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&InstallScriptHostForBacktest); }

  // The strategy's module for the script host: the cross of 5 and 20 closes
  // trading one lot.
  virtual fs::path Module() {
    const fs::path scenario = inst.root() / "macross.scenario";
    std::ofstream(scenario) << "[H]\nmacross 5 20 1\n";
    return scenario;
  }

  // Starts the strategy over simfront's whole minute history of copper with
  // the costs alone (2 a lot to open, 0.0001 of the turnover to close,
  // margin 0.08, the given slippage), waits for its live phase, and checks
  // its four answers against the reference over its own bars.
  void ExpectTheReference(std::int32_t moveTick) {
    SCOPED_TRACE("MoveTick " + std::to_string(moveTick));
    const std::string name = "backtest" + std::to_string(moveTick);
    const fs::path config = inst.root() / (name + ".config");
    std::ofstream(config) << "Module=" << Module().string() << "\nContract=" << kBacktestCopper
                          << "\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=20000\nRunMode=0\n"
                             "OpenFeeMode=1\nOpenFeeValue=2\nCoverFeeMode=2\nCoverFeeValue=0.01\nDepositRate=0.08\n"
                             "MoveTick="
                          << moveTick << "\n";
    const std::string answer = Ask("qt create " + config.string(), "qt create");
    const std::string id = answer.substr(std::string("qt create ").size());
    ASSERT_NE(std::strtoul(id.c_str(), nullptr, 10), 0u) << answer << Recent();
    const std::string info = AskUntil("qt info " + id, "qt info",
                                      [](const std::string& l) { return e2e::Field(l, "phase") == "C"; }, 1200);
    ASSERT_EQ(e2e::Field(info, "phase"), "C") << info << Ask("qt logs " + id, "qt logs") << Recent();

    // The bars the strategy got, in the reference's history form.
    const fs::path csv = inst.root() / (name + ".csv");
    const std::string written = Ask("qt barsfile " + id + " " + csv.string(), "qt barsfile");
    const std::size_t bars = CsvBars(csv);
    EXPECT_EQ(written, "qt barsfile " + std::to_string(bars));
    ASSERT_GT(bars, 1000u) << written;
    const fs::path refPath = inst.root() / (name + ".reference");
    const std::string command = "/usr/bin/python3 " + kReferenceScript + " '" + csv.string() + "' 5 20 1 " +
                                std::to_string(moveTick) + " '" + refPath.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto ref = korvane::strategyhost::testing::ReferenceByKind(refPath.string());
    ASSERT_GT(ref.count("T") ? ref.at("T").size() : 0, 0u) << "the cross trades over simfront's history";

    // The four answers as QuantLink's receivers get them.
    const fs::path answersPath = inst.root() / (name + ".answers");
    ASSERT_EQ(Ask("qt answers " + id + " " + answersPath.string(), "qt answers"), "qt answers 1");
    for (const char* letter : {"C", "F", "P", "R"})
      ASSERT_EQ(Ask("qt reports " + id + " " + letter, "qt reports"), "qt reports 0") << letter;
    ChainAnswers got;
    for (int i = 0; i < 600 && !(got = ReadAnswers(answersPath)).Complete(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(got.Complete()) << e2e::FileText(answersPath).size() << " bytes of answers\n" << Recent();
    EXPECT_EQ(got.records['E'].size(), bars);
    EXPECT_EQ(got.records['R'].size(), 1u);
    EXPECT_EQ(korvane::strategyhost::testing::CompareBacktest(ref, got.records['T'], got.records['E'],
                                                             got.records['S'], got.records['R']),
              "");
    EXPECT_EQ(Ask("qt operate " + id + " P", "qt operate"), "qt operate 0") << Recent();
  }
};

TEST_F(QuantBacktestChain, TheCrossOverSimfrontsHistoryAnswersWhatTheReferenceComputes) {
  for (std::int32_t moveTick : {0, 1}) ExpectTheReference(moveTick);
}

// The shipped sample as it stands in the installation, run by the
// installation's own StrategyHost.
class QuantBacktestSampleChain : public QuantBacktestChain {
 protected:
  static void SetUpTestSuite() { StartSuite(nullptr); }
  fs::path Module() override { return inst.root() / "Zudev/Strategy/samples/ma_cross.py"; }
};

TEST_F(QuantBacktestSampleChain, TheShippedSampleOverSimfrontsHistoryAnswersWhatTheReferenceComputes) {
  ASSERT_NE(e2e::FileText(Module()).find("g_params['fast'] = 5"), std::string::npos) << Module();
  for (std::int32_t moveTick : {0, 1}) ExpectTheReference(moveTick);
}

}  // namespace
