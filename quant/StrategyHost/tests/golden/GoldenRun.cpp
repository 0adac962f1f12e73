// The golden runner of the Python host: for each <name>.scenario of this
// folder and of c_base_api's test folder with its <name>.py (or the script
// its "script" line names), the real StrategyHost of an installation copy
// runs the strategy against QuantLink's end as the scenario says; the
// strategy's lines (written to the file g_params['golden_out'] names, one
// "label=repr(value)" a line) must equal <name>.out, and the frames after
// the configuration's answer (message 3; all of them without a
// configuration; StrategyStarted left out), one decoded line each, must equal
// <name>.frames when that file exists (times shown as [time], the
// installation's folder as <root>), and the bar series and snapshot
// contracts of the configuration's answer, one line each, must equal
// <name>.config when that file exists.
//
// Scenario commands, one a line ('#' starts a comment):
//   script <file>                             the strategy file of the folder (read first)
//   language <index>                          StrategyHost's language (read first; default 2)
//   series <contract> <type letter> <slice> [<trigger>]
//                                             a bar series of the configuration
//   maxlen <n>                                the last series' DataMaxLen (default 2000)
//   replace                                   the configuration's ReplaceCont 'Y'
//   param <key> int|float|text|bool <value>   a parameter (golden_out is added)
//   trigger <TriggerWay bits>                 the configuration's TriggerWay
//   config                                    sends it; waits for message 3
//   contracts                                 the series' contract records
//   contract <no> <second>|- [<begin> <begin day> <end> <end day>] ...
//                                             one contract record with its sessions
//   bars <n> [<stamp> <trade date> [<series>]]
//                                             n history bars of the first (or the
//                                             numbered) series, from the stamp (MinuteBars)
//   push <n> <index> <stamp> <trade date> [<series>]
//                                             n live bars (BarPush), one a frame
//   quote [<changed field id> ...]           a quote of the first series' contract:
//                                             LastPrice 100.5, TotalQty 250, three bid
//                                             and three ask levels
//   snapshot answer|push <contract> [<item> ...]
//                                             a quote (no changed field ids) whose items
//                                             are: all (the 30 quote-function slots), a
//                                             slot k, -k (slot k unset), stamp=<n>,
//                                             bid<level>=<price>:<qty>, ask<level>=...;
//                                             a set slot k holds 1000.5 + k (float
//                                             fields) or 2000 + k (integer fields)
//   wait <text>                               a frame whose line holds the text
//   notice <level letter> <text>              a log record of that level holding the text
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

const std::string kTestsDir = std::string(KORVANE_SOURCE_DIR) + "/quant/StrategyHost/tests";

// The scenarios' paths without ".scenario".
std::vector<std::string> GoldenNames() {
  std::vector<std::string> names;
  for (const char* folder : {"golden", "c_base_api"}) {
    for (const auto& e : std::filesystem::directory_iterator(kTestsDir + "/" + folder)) {
      if (e.path().extension() == ".scenario") names.push_back((e.path().parent_path() / e.path().stem()).string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The 30 slots the quote functions read.
constexpr int kQuoteSlots[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,
                               15, 16, 25, 26, 27, 30, 31, 32, 33, 34, 35, 36, 112, 113, 114};
bool IntegerSlot(int k) { return k == 2 || k == 11 || k == 12 || k == 16 || k == 25 || k == 26 || k == 114; }

// The configuration's bar series and snapshot contracts, one line each.
std::string ConfigLines(const StrategyConfig& c) {
  std::ostringstream o;
  for (std::uint32_t i = 0; i < c.ContCount && i < 50; ++i) {
    const BarSeriesSlot& s = c.ContValue[i];
    o << "series " << MakeKLineKey(s) << " start=" << (s.KLineStartType ? s.KLineStartType : '0')
      << " date=" << s.KLineDate << " end=" << s.KLineEndDate << " count=" << s.KLineCount
      << " maxlen=" << s.DataMaxLen << " trigger=" << int(s.IsTrigger) << "\n";
  }
  for (std::uint32_t i = 0; i < c.SubContCount && i < 10; ++i)
    o << "sub " << std::string(c.SubContNo[i], strnlen(c.SubContNo[i], sizeof c.SubContNo[i])) << "\n";
  return o.str();
}

std::string Masked(std::string line, const std::string& root) {
  static const std::regex time(R"(\[\d\d-\d\d \d\d:\d\d:\d\d\])");
  line = std::regex_replace(line, time, "[time]");
  for (std::size_t p; (p = line.find(root)) != std::string::npos;) line.replace(p, root.size(), "<root>");
  return line;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesItsOutAndFrames) {
  const std::string base = GetParam();
  const std::string name = std::filesystem::path(base).stem().string();
  const std::string scenarioText = ReadFile(base + ".scenario");
  std::string script = name + ".py";
  int language = 2;
  {
    std::istringstream first(scenarioText);
    for (std::string line; std::getline(first, line);) {
      std::istringstream words(line);
      std::string cmd;
      words >> cmd;
      if (cmd == "script") words >> script;
      if (cmd == "language") words >> language;
    }
  }
  const std::string folder = std::filesystem::path(base).parent_path().string();
  PyInstallation inst;
  const std::string strategy =
      inst.Put("Strategy/" + std::filesystem::path(script).stem().string() + ".py", ReadFile(folder + "/" + script));
  const std::string out = inst.root + "/golden.out";
  QuantLinkEnd ql(4000 + static_cast<std::uint32_t>(std::hash<std::string>()(name) % 1000));
  ASSERT_TRUE(ql.Spawn(inst.program, strategy, language));
  // "InitModule Complete!" or its failure, in the run's language.
  const wchar_t* const kInitModule[] = {L"模块初始化", L"模塊初始化", L"InitModule"};
  ASSERT_TRUE(language >= 0 && language <= 2);
  ASSERT_TRUE(ql.WaitForLine(testing::U8(kInitModule[language]), testing::kPyWait));

  std::vector<BarSeriesSlot> slots;
  std::vector<StrategyParam> params;
  std::uint32_t triggerWay = kTriggerBars;
  bool replace = false;
  std::size_t firstFrame = 0;
  std::string configLines;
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

  std::istringstream scenario(scenarioText);
  std::string line;
  int lineNo = 0;
  while (std::getline(scenario, line)) {
    ++lineNo;
    SCOPED_TRACE(name + ".scenario:" + std::to_string(lineNo) + ": " + line);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string cmd;
    words >> cmd;
    if (cmd == "script" || cmd == "language") {
      continue;
    } else if (cmd == "series") {
      std::string contract, kind;
      int slice = 0, trigger = 1;
      words >> contract >> kind >> slice;
      words >> trigger;
      slots.push_back(testing::Slot(contract.c_str(), kind[0], slice, 'A', static_cast<std::uint8_t>(trigger)));
    } else if (cmd == "maxlen") {
      ASSERT_FALSE(slots.empty());
      words >> slots.back().DataMaxLen;
    } else if (cmd == "replace") {
      replace = true;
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
      if (replace) c.ReplaceCont = 'Y';
      ASSERT_LE(params.size(), 30u);
      c.ParamCount = static_cast<std::uint32_t>(params.size());
      std::copy(params.begin(), params.end(), c.Param);
      ASSERT_TRUE(ql.SendConfig(c));
      ASSERT_TRUE(ql.WaitFor(StrategyMsg::ConfigAnswer, testing::kPyWait));
      auto frames = ql.Frames();
      for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].Head.ProtocolId != StrategyMsg::ConfigAnswer) continue;
        firstFrame = i + 1;
        StrategyConfig answer;
        ASSERT_GE(frames[i].Bytes.size(), sizeof(FrameHead) + sizeof answer);
        std::memcpy(&answer, frames[i].Body(), sizeof answer);
        configLines = ConfigLines(answer);
      }
    } else if (cmd == "contracts") {
      std::vector<ContractRecord> contracts;
      for (const auto& s : slots) contracts.push_back(testing::Contract(s.ContractNo, 1));
      ASSERT_TRUE(ql.SendContracts(contracts));
    } else if (cmd == "contract") {
      std::string no, second;
      words >> no >> second;
      std::vector<testing::SessionSpec> sessions;
      testing::SessionSpec spec;
      while (words >> spec.Begin >> spec.BeginDay >> spec.End >> spec.EndDay) sessions.push_back(spec);
      ASSERT_TRUE(ql.SendContracts({testing::Contract(no.c_str(), 1, sessions, second == "-" ? "" : second.c_str())}));
    } else if (cmd == "bars" || cmd == "push") {
      std::size_t n = 0, series = 0;
      std::uint32_t index = 1, date = 20230901;
      std::uint64_t stamp = 20230901090000000ULL;
      words >> n;
      if (cmd == "push") words >> index;
      if (words >> stamp >> date) words >> series;
      ASSERT_LT(series, slots.size());
      const BarSeriesSlot& s = slots[series];
      const SeriesDesc desc = testing::Series(s.ContractNo, s.KLineType, s.KLineSlice);
      std::vector<CltHisQuoteData> bars = testing::MinuteBars(n, stamp, date);
      if (cmd == "bars") {
        ASSERT_TRUE(ql.SendBars(StrategyMsg::BarHistory, desc, bars));
      } else {
        for (std::size_t i = 0; i < bars.size(); ++i) {
          bars[i].Index = index + static_cast<std::uint32_t>(i);
          ASSERT_TRUE(ql.SendBars(StrategyMsg::BarPush, desc, {bars[i]}));
        }
      }
    } else if (cmd == "snapshot") {
      std::string kind, contract;
      words >> kind >> contract;
      TContractQuoteHead q;
      std::memset(&q, 0, sizeof q);
      std::snprintf(q.ContractNo, sizeof q.ContractNo, "%s", contract.c_str());
      auto set = [&](int k) {
        q.Snapshot.Fields[k].Set = 1;
        if (IntegerSlot(k)) {
          const std::uint64_t v = 2000 + static_cast<std::uint64_t>(k);
          std::memcpy(q.Snapshot.Fields[k].Value, &v, 8);
        } else {
          const double v = 1000.5 + k;
          std::memcpy(q.Snapshot.Fields[k].Value, &v, 8);
        }
      };
      for (std::string item; words >> item;) {
        if (item == "all") {
          for (int k : kQuoteSlots) set(k);
        } else if (item.rfind("stamp=", 0) == 0) {
          const std::uint64_t v = std::stoull(item.substr(6));
          q.Snapshot.Fields[kFieldUpdateTime].Set = 1;
          std::memcpy(q.Snapshot.Fields[kFieldUpdateTime].Value, &v, 8);
        } else if (item.rfind("bid", 0) == 0 || item.rfind("ask", 0) == 0) {
          const std::size_t eq = item.find('='), colon = item.find(':');
          ASSERT_TRUE(eq != std::string::npos && colon != std::string::npos) << item;
          const int level = std::stoi(item.substr(3, eq - 3));
          ASSERT_TRUE(level >= 1 && level <= 10) << item;
          TDepth& side = item[0] == 'b' ? q.BidDepth : q.AskDepth;
          side.Levels[level - 1] = {std::stod(item.substr(eq + 1, colon - eq - 1)), std::stoull(item.substr(colon + 1))};
        } else if (item[0] == '-') {
          q.Snapshot.Fields[std::stoi(item.substr(1))].Set = 0;
        } else {
          set(std::stoi(item));
        }
      }
      ASSERT_TRUE(ql.SendSnapshot(q, {}, kind == "answer" ? StrategyMsg::SnapshotAnswer : StrategyMsg::SnapshotPush));
    } else if (cmd == "notice") {
      std::string level, text;
      words >> level;
      std::getline(words >> std::ws, text);
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kPyWait);
      auto seen = [&] {
        for (const std::string& l : testing::LogTexts(ql)) {
          if (l[0] == level[0] && l.find(text) != std::string::npos) return true;
        }
        return false;
      };
      while (!seen() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(seen()) << testing::Joined(testing::LogTexts(ql));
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
  if (std::filesystem::exists(base + ".config")) EXPECT_EQ(configLines, ReadFile(base + ".config"));
}

INSTANTIATE_TEST_SUITE_P(Strategies, GoldenRun, ::testing::ValuesIn(GoldenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
}  // namespace korvane::strategyhost
