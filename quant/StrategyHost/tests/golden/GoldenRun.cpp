// The golden runner of the Python host: for each <name>.py of this folder
// with its <name>.scenario, the real StrategyHost of an installation copy
// runs the strategy against QuantLink's end as the scenario says; the
// strategy's lines (written to the file g_params['golden_out'] names, one
// "label=repr(value)" a line) must equal <name>.out, and the frames after
// the configuration's answer (message 3; all of them without a
// configuration; StrategyStarted left out), one decoded line each, must equal
// <name>.frames when that file exists (times shown as [time], the
// installation's folder as <root>).
//
// Scenario commands, one a line ('#' starts a comment):
//   series <contract> <type letter> <slice>   a bar series of the configuration
//   param <key> int|float|text|bool <value>   a parameter (golden_out is added)
//   trigger <TriggerWay bits>                 the configuration's TriggerWay
//   config                                    sends it; waits for message 3
//   contracts                                 the series' contract records
//   bars <n>                                  n history bars of the first series
//   quote [<changed field id> ...]           a quote of the first series' contract:
//                                             LastPrice 100.5, TotalQty 250, three bid
//                                             and three ask levels
//   wait <text>                               a frame whose line holds the text
//   waitcount <n> <text>                      n such frames
//   waitout <n>                               the strategy has written n lines
//   control <letter>                          ControlCommand (16)
//   close                                     QuantLink closes its end; exit code 0
//   ended                                     the strategy ends by itself; exit code 0
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "../python/PyHostRig.h"

namespace korvane::strategyhost {
namespace {

using testing::PyInstallation;
using testing::QuantLinkEnd;
using testing::ReadFile;

const std::string kGoldenDir = std::string(KORVANE_SOURCE_DIR) + "/quant/StrategyHost/tests/golden";

std::vector<std::string> GoldenNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(kGoldenDir)) {
    if (e.path().extension() == ".scenario") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Masked(std::string line, const std::string& root) {
  static const std::regex time(R"(\[\d\d-\d\d \d\d:\d\d:\d\d\])");
  line = std::regex_replace(line, time, "[time]");
  for (std::size_t p; (p = line.find(root)) != std::string::npos;) line.replace(p, root.size(), "<root>");
  return line;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesItsOutAndFrames) {
  const std::string name = GetParam();
  const std::string base = kGoldenDir + "/" + name;
  PyInstallation inst;
  const std::string strategy = inst.Put("Strategy/" + name + ".py", ReadFile(base + ".py"));
  const std::string out = inst.root + "/golden.out";
  QuantLinkEnd ql(4000 + static_cast<std::uint32_t>(std::hash<std::string>()(name) % 1000));
  ASSERT_TRUE(ql.Spawn(inst.program, strategy, 2));
  ASSERT_TRUE(ql.WaitForLine("InitModule", testing::kPyWait));

  std::vector<BarSeriesSlot> slots;
  std::vector<StrategyParam> params;
  std::uint32_t triggerWay = kTriggerBars;
  std::size_t firstFrame = 0;
  auto addParam = [&](const std::string& key, const std::string& type, const std::string& value) {
    StrategyParam p{};
    p.KeyType = 1;
    std::snprintf(p.Key.Text, sizeof p.Key.Text, "%s", key.c_str());
    if (type == "int") {
      p.ValueType = 0;
      p.Value.Int = std::stoi(value);
    } else if (type == "float") {
      p.ValueType = 1;
      p.Value.Double = std::stod(value);
    } else if (type == "bool") {
      p.ValueType = 3;
      p.Value.Bool = value == "1" || value == "True";
    } else {
      p.ValueType = 2;
      std::snprintf(p.Value.Text, sizeof p.Value.Text, "%s", value.c_str());
    }
    params.push_back(p);
  };
  ASSERT_LT(out.size(), sizeof(StrategyParamValue::Text));
  addParam("golden_out", "text", out);

  std::istringstream scenario(ReadFile(base + ".scenario"));
  std::string line;
  int lineNo = 0;
  while (std::getline(scenario, line)) {
    ++lineNo;
    SCOPED_TRACE(name + ".scenario:" + std::to_string(lineNo) + ": " + line);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string cmd;
    words >> cmd;
    if (cmd == "series") {
      std::string contract, kind;
      int slice = 0;
      words >> contract >> kind >> slice;
      slots.push_back(testing::Slot(contract.c_str(), kind[0], slice));
    } else if (cmd == "param") {
      std::string key, type, value;
      words >> key >> type;
      std::getline(words >> std::ws, value);
      addParam(key, type, value);
    } else if (cmd == "trigger") {
      words >> triggerWay;
    } else if (cmd == "config") {
      ASSERT_TRUE(ql.WaitConnected(testing::kPyWait));
      StrategyConfig c = testing::ConfigOf(slots, triggerWay);
      ASSERT_LE(params.size(), 30u);
      c.ParamCount = static_cast<std::uint32_t>(params.size());
      std::copy(params.begin(), params.end(), c.Param);
      ASSERT_TRUE(ql.SendConfig(c));
      ASSERT_TRUE(ql.WaitFor(StrategyMsg::ConfigAnswer, testing::kPyWait));
      auto frames = ql.Frames();
      for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].Head.ProtocolId == StrategyMsg::ConfigAnswer) firstFrame = i + 1;
      }
    } else if (cmd == "contracts") {
      std::vector<ContractRecord> contracts;
      for (const auto& s : slots) contracts.push_back(testing::Contract(s.ContractNo, 1));
      ASSERT_TRUE(ql.SendContracts(contracts));
    } else if (cmd == "bars") {
      std::size_t n = 0;
      words >> n;
      ASSERT_FALSE(slots.empty());
      const BarSeriesSlot& s = slots[0];
      ASSERT_TRUE(ql.SendBars(StrategyMsg::BarHistory, testing::Series(s.ContractNo, s.KLineType, s.KLineSlice),
                              testing::MinuteBars(n, 20230901090000000ULL, 20230901)));
    } else if (cmd == "quote") {
      ASSERT_FALSE(slots.empty());
      TContractQuoteHead q;
      std::memset(&q, 0, sizeof q);
      std::memcpy(q.ContractNo, slots[0].ContractNo, sizeof q.ContractNo);
      auto set = [&](int field, auto value) {
        q.Snapshot.Fields[field].Set = 1;
        std::memcpy(q.Snapshot.Fields[field].Value, &value, 8);
      };
      set(4, 100.5);
      set(11, std::uint64_t{250});
      set(124, std::uint64_t{1});  // Name: never in "Lv1Data"
      set(kFieldUpdateTime, std::uint64_t{20230901093000500ULL});
      for (int i = 0; i < 3; ++i) {
        q.BidDepth.Levels[i] = {100.0 - i, static_cast<std::uint64_t>(i + 1)};
        q.AskDepth.Levels[i] = {101.0 + i, static_cast<std::uint64_t>(10 + i)};
      }
      std::vector<std::uint8_t> changed;
      for (int id; words >> id;) changed.push_back(static_cast<std::uint8_t>(id));
      q.ChangeCount = static_cast<std::uint32_t>(changed.size());
      ASSERT_TRUE(ql.SendSnapshot(q, changed));
    } else if (cmd == "wait") {
      std::string text;
      std::getline(words >> std::ws, text);
      ASSERT_TRUE(ql.WaitForLine(text, testing::kPyWait)) << testing::Joined(testing::LogTexts(ql));
    } else if (cmd == "waitcount") {
      std::size_t n = 0;
      std::string text;
      words >> n;
      std::getline(words >> std::ws, text);
      ASSERT_TRUE(ql.WaitForLine(text, testing::kPyWait, n)) << testing::Joined(testing::LogTexts(ql));
    } else if (cmd == "waitout") {
      std::size_t n = 0;
      words >> n;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kPyWait);
      auto lines = [&] {
        const std::string text = ReadFile(out);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
      };
      while (lines() < n && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_GE(lines(), n) << ReadFile(out) << testing::Joined(testing::LogTexts(ql));
    } else if (cmd == "control") {
      char letter = 0;
      words >> letter;
      ASSERT_TRUE(ql.SendControl(letter));
    } else if (cmd == "close") {
      ql.CloseStrategyEnd();
      ASSERT_EQ(ql.WaitExit(testing::kPyWait), 0);
      ASSERT_TRUE(ql.WaitEngineEndClosed(testing::kPyWait));
    } else if (cmd == "ended") {
      ASSERT_EQ(ql.WaitExit(testing::kPyWait), 0);
      ASSERT_TRUE(ql.WaitEngineEndClosed(testing::kPyWait));
    } else {
      FAIL() << "unknown scenario command " << cmd;
    }
  }
  EXPECT_EQ(ReadFile(out), ReadFile(base + ".out"));
  if (std::filesystem::exists(base + ".frames")) {
    std::string frames;
    auto all = ql.Frames();
    for (std::size_t i = firstFrame; i < all.size(); ++i) {
      // The hello of the writing end goes out whenever its connect ends.
      if (all[i].Head.ProtocolId == StrategyMsg::StrategyStarted) continue;
      frames += Masked(all[i].Line, inst.root) + "\n";
    }
    EXPECT_EQ(frames, ReadFile(base + ".frames"));
  }
}

INSTANTIATE_TEST_SUITE_P(Strategies, GoldenRun, ::testing::ValuesIn(GoldenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace korvane::strategyhost
