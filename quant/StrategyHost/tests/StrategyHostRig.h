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
#include <thread>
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

// ---- Records as QuantLink sends them ----

inline SeriesDesc Series(const char* contract, char kind, std::int32_t period) {
  SeriesDesc s;
  std::memset(&s, 0, sizeof s);
  std::snprintf(s.ContractNo, sizeof s.ContractNo, "%s", contract);
  s.KLineType = kind;
  s.KLineSlice = period;
  return s;
}

inline BarSeriesSlot Slot(const char* contract, char kind, std::int32_t period, char startType = 'A',
                          std::uint8_t trigger = 1, std::uint64_t endDate = 0) {
  BarSeriesSlot s;
  std::memset(&s, 0, sizeof s);
  std::snprintf(s.ContractNo, sizeof s.ContractNo, "%s", contract);
  s.KLineType = kind;
  s.KLineSlice = period;
  s.KLineStartType = startType;
  s.KLineEndDate = endDate;
  s.IsTrigger = trigger;
  s.DataMaxLen = 2000;
  return s;
}

// A configuration of the given series (ReplaceCont 'N').
inline StrategyConfig ConfigOf(const std::vector<BarSeriesSlot>& slots, std::uint32_t triggerWay = kTriggerBars) {
  StrategyConfig c = DefaultStrategyConfig();
  c.ReplaceCont = 'N';
  c.TriggerWay = triggerWay;
  c.TimeInterVal = 0;
  c.ContCount = static_cast<std::uint32_t>(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) c.ContValue[i] = slots[i];
  return c;
}

// A contract record; sessions as {begin hhmmssmmm, begin day, end, end day},
// written into the 14-byte points byte by byte (time at 2, day letter at 11).
struct SessionSpec {
  std::uint32_t Begin;
  char BeginDay;
  std::uint32_t End;
  char EndDay;
};
inline ContractRecord Contract(const char* no, double tick = 1.0, const std::vector<SessionSpec>& sessions = {},
                               const char* real = "") {
  ContractRecord c;
  std::memset(&c, 0, sizeof c);
  std::snprintf(c.ContractNo, sizeof c.ContractNo, "%s", no);
  std::snprintf(c.RealContractNo, sizeof c.RealContractNo, "%s", real);
  c.PriceTick = tick;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&c);
  std::uint32_t points = 0;
  for (const SessionSpec& s : sessions) {
    std::uint8_t* b = bytes + 483 + 14 * points;
    std::memcpy(b + 2, &s.Begin, 4);
    b[11] = static_cast<std::uint8_t>(s.BeginDay);
    std::uint8_t* e = b + 14;
    std::memcpy(e + 2, &s.End, 4);
    e[11] = static_cast<std::uint8_t>(s.EndDay);
    points += 2;
  }
  std::memcpy(bytes + 479, &points, 4);
  return c;
}

// n minute bars from `first` (yyyymmddhhmmssmmm), one a minute, source
// indexes from 1, closes 100, 101, ..., total quantities 10, 20, ...
inline std::vector<CltHisQuoteData> MinuteBars(std::size_t n, std::uint64_t first, std::uint32_t tradeDate) {
  std::vector<CltHisQuoteData> bars(n);
  for (std::size_t i = 0; i < n; ++i) {
    CltHisQuoteData& b = bars[i];
    std::memset(&b, 0, sizeof b);
    b.Index = static_cast<std::uint32_t>(i + 1);
    b.TradeDate = tradeDate;
    b.DateTimeStamp = first + 100000ULL * i;  // one minute
    b.TotalQty = 10 * (i + 1);
    b.Close = 100.0 + static_cast<double>(i);
  }
  return bars;
}

inline CltHisQuoteData Bar(std::uint32_t index, std::uint32_t date, std::uint64_t stamp, std::uint64_t totalQty,
                           double close) {
  CltHisQuoteData b;
  std::memset(&b, 0, sizeof b);
  b.Index = index;
  b.TradeDate = date;
  b.DateTimeStamp = stamp;
  b.TotalQty = totalQty;
  b.Close = close;
  return b;
}

inline std::vector<std::string> TraceLines(const std::string& trace, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(trace);
  std::string l;
  while (std::getline(in, l)) {
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  }
  return out;
}

inline std::vector<StrategyStateRecord> States(QuantLinkEnd& ql) {
  std::vector<StrategyStateRecord> out;
  for (const auto& f : ql.FramesOf(StrategyMsg::StrategyStateNotice)) {
    StrategyStateRecord r;
    std::memcpy(&r, f.Body(), sizeof r);
    out.push_back(r);
  }
  return out;
}

// A test host process of a temporary installation against QuantLink's end.
struct HostRig {
  explicit HostRig(std::uint32_t id) : ql(id) {}
  bool Start(const std::string& scenarioText, int language = 2) {
    scenario = inst.Scenario("MA.py", scenarioText);
    return ql.Spawn(inst.program, scenario, language) && ql.WaitConnected(20000);
  }
  std::string Trace() { return ReadFile(scenario + ".trace"); }
  // Waits until the trace holds the text (the script has got that far).
  bool WaitTrace(const std::string& text, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Trace().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // A file for the scenario's waitfile.
  std::string FlagPath(const std::string& name) { return inst.root + "/" + name; }
  void Raise(const std::string& flag) { WriteFile(FlagPath(flag), "1"); }
  // Everything sent before has been handled by the reader: an unknown
  // control letter is answered with a state notice.
  bool Sync(int timeoutMs = 20000) {
    std::size_t n = ql.FramesOf(StrategyMsg::StrategyStateNotice).size();
    return ql.SendControl('X') && ql.WaitFor(StrategyMsg::StrategyStateNotice, timeoutMs, n + 1);
  }
  Installation inst;
  QuantLinkEnd ql;
  std::string scenario;
};

}  // namespace korvane::strategyhost::testing
