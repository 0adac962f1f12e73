// The quant suites' common ground: the installation's StrategyHost as the
// test script host, a strategy started through the probe's "qt create" from
// a scenario of that host, and the trace its calls leave.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"

namespace e2e {

inline constexpr const char* kCopper = "SHFE|F|CU|2309";
// Copper's best ask stands one tick above the walk's price: 68000 until the
// first tick.
inline constexpr const char* kCopperAsk = "68010";
// A buy limit above the book that fills at its best ask after the walk moved.
inline constexpr const char* kCopperLimit = "68500";

// The installation's StrategyHost is the test script host (its file, not
// a copy: a link as the shipped programs are).
inline void UseTestHost(Installation& inst) { inst.UseProgramBuild("Zudev/StrategyHost", STRATEGYHOST_TESTHOST); }

inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class QuantLinkChain : public Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseTestHost); }

  // A scenario and its configuration file in the installation; the id the
  // probe's "qt create" answers (0 on failure).
  std::uint32_t CreateStrategy(const std::string& name, const std::string& scenario, const std::string& settings) {
    scenario_ = inst.root() / (name + ".scenario");
    std::ofstream(scenario_) << scenario;
    const std::filesystem::path config = inst.root() / (name + ".config");
    std::ofstream(config) << "Module=" << scenario_.string() << "\n" << settings;
    const std::string answer = Ask("qt create " + config.string(), "qt create");
    EXPECT_EQ(answer.find("error"), std::string::npos) << answer;
    return static_cast<std::uint32_t>(std::strtoul(answer.substr(std::string("qt create ").size()).c_str(), nullptr, 10));
  }
  std::filesystem::path TracePath() const { return scenario_.string() + ".trace"; }
  std::vector<std::string> Trace() const { return ReadLines(TracePath()); }
  // The trace once `done` holds for it (the strategy's events come from its
  // own process; its trace file tells the test), 60 s at most.
  std::vector<std::string> TraceWhen(const std::function<bool(const std::vector<std::string>&)>& done) {
    std::vector<std::string> trace;
    for (int i = 0; i < 600; ++i) {
      trace = Trace();
      if (done(trace)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return trace;
  }
  static std::size_t Count(const std::vector<std::string>& trace, const std::string& prefix) {
    std::size_t n = 0;
    for (const std::string& line : trace) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  static std::string First(const std::vector<std::string>& trace, const std::string& prefix) {
    for (const std::string& line : trace)
      if (line.rfind(prefix, 0) == 0) return line;
    return {};
  }
  static std::string Dump(const std::vector<std::string>& trace) {
    std::string text = "---- trace\n";
    for (std::size_t i = trace.size() > 80 ? trace.size() - 80 : 0; i < trace.size(); ++i) text += trace[i] + "\n";
    return text;
  }
  std::string Info(std::uint32_t id) { return Ask("qt info " + std::to_string(id), "qt info"); }

  std::filesystem::path scenario_;
};

}  // namespace e2e
