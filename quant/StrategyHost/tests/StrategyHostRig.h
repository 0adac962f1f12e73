// What the StrategyHost tests share: temporary folders and installations,
// an engine in this process started against a QuantLink end, and a
// recording strategy log.
#pragma once
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "QuantLinkEnd.h"
#include "ScriptedStrategyApi.h"
#include "Strategy.h"

namespace korvane::strategyhost::testing {

inline std::string MakeTempDir() {
  char tmpl[] = "/tmp/korvane-sh-XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "";
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline int CountLines(const std::string& text, const std::string& line) {
  int n = 0;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) n += l == line;
  return n;
}

inline StrategyLogRecord LogOf(const ReceivedFrame& f) {
  StrategyLogRecord r;
  std::memcpy(&r, f.Body(), sizeof r);
  return r;
}

// The strategy log as the interpreter side would keep it.
class RecordingSupport : public IScriptSupport {
 public:
  void UpdatePyBarLists(CStrategy&, const BarEntry&) override {}
  void ReleasePyBarLists() override {}
  void StrategyLogOpen() override {}
  void StrategyLogWrite(const char* gbkLine) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(gbkLine);
    changed_.notify_all();
  }
  bool WaitLines(std::size_t n, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return lines_.size() >= n; });
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// An engine of this process, started over the real pipe pair against a
// QuantLink end (ProcessId this process: the parent watch sees it alive).
struct EngineRig {
  explicit EngineRig(std::uint32_t id) : ql(id), api(&engine), engine(api, support) { dir = MakeTempDir(); }
  ~EngineRig() {
    engine.Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Writes the scenario and starts; true once QuantLink's end is connected.
  bool Start(const std::string& scenarioText, int language = 2) {
    scenario = dir + "/MA.py";
    WriteFile(scenario, scenarioText);
    if (!ql.Listen(static_cast<int>(getpid()))) return false;
    engine.SetToken(ql.Token());
    if (!engine.Start(ql.CommandLine(scenario, language))) return false;
    return ql.WaitConnected(20000);
  }
  std::string Trace() { return ReadFile(scenario + ".trace"); }

  QuantLinkEnd ql;
  RecordingSupport support;
  ScriptedStrategyApi api;
  CStrategy engine;
  std::string dir;
  std::string scenario;
};

// A temporary installation: <root>/Zudev/StrategyHost (the test host),
// <root>/log, and the strategy folder <root>/Zudev/Strategy.
struct Installation {
  Installation() {
    root = MakeTempDir();
    std::filesystem::create_directories(root + "/Zudev/Strategy");
    std::filesystem::create_directories(root + "/log");
    program = root + "/Zudev/StrategyHost";
    std::error_code ec;
    std::filesystem::create_hard_link(STRATEGYHOST_TESTHOST, program, ec);
    if (ec) std::filesystem::copy_file(STRATEGYHOST_TESTHOST, program, ec);
  }
  ~Installation() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string Scenario(const std::string& name, const std::string& text) {
    std::string p = root + "/Zudev/Strategy/" + name;
    WriteFile(p, text);
    return p;
  }
  std::string root;
  std::string program;
};

}  // namespace korvane::strategyhost::testing
