#include "ScriptedStrategyApi.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {

namespace {

void AppendLine(const std::string& path, const std::string& line) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string l = line + "\n";
  ssize_t w = ::write(fd, l.data(), l.size());
  (void)w;
  ::close(fd);
}

// The first word of s (removed from s).
std::string Word(std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) {
    s.clear();
    return {};
  }
  std::size_t e = s.find(' ', b);
  std::string w = s.substr(b, e == std::string::npos ? std::string::npos : e - b);
  s = e == std::string::npos ? std::string() : s.substr(e + 1);
  return w;
}

// Escape sequences of a literal text argument: \n a line feed.
std::string Literal(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

CStrategy& ScriptedStrategyApi::Engine() { return engine_ ? *engine_ : strategyhost::Engine(); }

void ScriptedStrategyApi::Trace(const std::string& line) {
  std::lock_guard<std::mutex> lock(traceMutex_);
  if (!tracePath_.empty()) AppendLine(tracePath_, line);
}

std::string ScriptedStrategyApi::RaisedText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return raised_;
}

void ScriptedStrategyApi::Init(const std::wstring& modulePath) {
  path_ = platform::FromWide(modulePath, platform::kCodePageUtf8);
  tracePath_ = path_ + ".trace";
  std::ifstream in(path_);
  if (!in) {
    int err = errno;
    Trace("Init " + path_ + " failed " + std::to_string(err));
    CStrategy& e = Engine();
    e.WriteLog(quant::WFormat(e.Text(L"模块初始化失败错误：%d", L"模塊初始化失敗錯誤：%d", L"InitModule failed error: %d"),
                              err),
               'E');
    e.StopOnce();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string line, current;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (line.front() == '[' && line.back() == ']') {
        current = line.substr(1, line.size() - 2);
        sections_[current];
        continue;
      }
      Section& s = sections_[current];
      std::string rest = line;
      std::string w = Word(rest);
      if (w == "once") {
        s.once = true;
      } else if (w == "every") {
        s.every = std::max(1, std::atoi(rest.c_str()));
      } else {
        s.lines.push_back(line);
      }
    }
  }
  loaded_.store(true);
  Trace("Init " + path_ + " loaded");
  CStrategy& e = Engine();
  e.WriteLog(e.Text(L"模块初始化完成！", L"模塊初始化完成！", L"InitModule Complete!"), 'Y');
}

void ScriptedStrategyApi::Run() {
  Trace("Run");
  RunSection("I");
}

bool ScriptedStrategyApi::OnEvent(const TriggerRecord& t) {
  Trace(quant::FormatString("OnEvent %c %c %.*s %c %u %u %llu %s", t.RunPhase ? t.RunPhase : '-',
                            t.TriggerLetter ? t.TriggerLetter : '-', static_cast<int>(strnlen(t.ContractNo, 101)),
                            t.ContractNo, t.KLineType ? t.KLineType : '-', t.KLineSlice, t.TradeDate,
                            static_cast<unsigned long long>(t.DateTimeStamp), t.Data ? "data" : "none"));
  bool ok = RunSection(std::string(1, t.TriggerLetter));
  Trace(ok ? "OnEvent -> true" : "OnEvent -> false");
  return ok;
}

void ScriptedStrategyApi::OnHisOver(const TriggerRecord&) {
  Trace("OnHisOver");
  RunSection("hisover");
}

void ScriptedStrategyApi::OnExit(const TriggerRecord&) {
  Trace("OnExit");
  if (!loaded_.load()) return;  // exit_callback needs the module
  RunSection("exit");
  Trace("OnExit done");
}

int ScriptedStrategyApi::RaiseError(const std::u16string& text) {
  std::string utf8 = platform::FromWide(platform::Utf16ToWide(text), platform::kCodePageUtf8);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_ = utf8;
  }
  Trace("RaiseError " + utf8);
  return 0;
}

bool ScriptedStrategyApi::RunSection(const std::string& name) {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sections_.find(name);
    if (it == sections_.end()) return true;
    Section& s = it->second;
    int call = ++s.calls;
    if (s.once && call > 1) return true;
    if (call % s.every != 0) return true;
    lines = s.lines;
  }
  for (const std::string& l : lines) {
    if (!RunOp(l)) return false;
  }
  return true;
}

bool ScriptedStrategyApi::RunOp(const std::string& line) {
  CStrategy& e = Engine();
  std::string rest = line;
  std::string op = Word(rest);
  std::string result = "done";
  if (op == "fail") {
    Trace("fail");
    return false;
  } else if (op == "raise") {
    std::u16string text = platform::WideToUtf16(platform::ToWide(rest, platform::kCodePageUtf8));
    Trace("raise -> " + std::to_string(RaiseError(text)));
    return false;
  } else if (op == "sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
  } else if (op == "SendLogRecord") {
    std::string level = Word(rest);
    int user = std::atoi(Word(rest).c_str());
    result = std::to_string(e.SendLogRecord(level.empty() ? 'U' : level[0], Literal(rest), user));
  } else if (op == "QueueLogLine") {
    e.QueueLogLine(Literal(rest));
  } else if (op == "SendAlert") {
    std::string kind = Word(rest);
    e.SendAlert(kind.empty() ? 'I' : kind[0], Literal(rest));
  } else if (op == "SetLogLevel") {
    e.SetLogLevel(std::atoi(rest.c_str()));
  } else if (op == "SendStrategyBars" || op == "SendStrategyBar") {
    int count = op == "SendStrategyBar" ? 1 : std::atoi(Word(rest).c_str());
    std::size_t first = static_cast<std::size_t>(std::atoi(Word(rest).c_str()));
    std::vector<BarEntry> bars(static_cast<std::size_t>(std::max(0, count)));
    for (std::size_t i = 0; i < bars.size(); ++i) {
      std::memset(&bars[i], 0, sizeof bars[i]);
      bars[i].Bar.Index = static_cast<std::uint32_t>(i + 1);
      bars[i].Bar.Close = 100.0 + static_cast<double>(i);
    }
    if (op == "SendStrategyBar") {
      if (!bars.empty()) e.SendStrategyBar(bars[0]);
    } else {
      e.SendStrategyBars(bars, first);
    }
  } else if (op == "SendBarsDone") {
    e.SendBarsDone();
  } else if (op == "SendSignalSeries") {
    e.SendSignalSeries();
  } else if (op == "SendPlotItem") {
    PlotDefinition d;
    std::memset(&d, 0, sizeof d);
    quant::CopyText(d.Name, sizeof d.Name, Word(rest));
    d.Style = static_cast<std::uint8_t>(std::atoi(Word(rest).c_str()));
    d.Width = 1;
    d.Axis = '1';
    d.Location = '0';
    StrategyPlotPoint p;
    std::memset(&p, 0, sizeof p);
    p.BarIndex = std::atoi(Word(rest).c_str());
    p.Value = std::atof(Word(rest).c_str());
    e.SendPlotItem(d, p);
  } else if (op == "SendStrategyState") {
    e.SendStrategyState();
  } else if (op == "WriteRunLog") {
    e.WriteRunLog(platform::Utf8ToGbk(Literal(rest)));
  } else if (op == "StopOnce") {
    e.StopOnce();
  } else {
    result = "unknown";
  }
  Trace(op + " -> " + result);
  return true;
}

void TestScriptSupport::UpdatePyBarLists(CStrategy&, const BarEntry&) {}

void TestScriptSupport::ReleasePyBarLists() {}

void TestScriptSupport::StrategyLogOpen() { path_ = strategyhost::Engine().Args().ModulePath + ".strategylog"; }

void TestScriptSupport::StrategyLogWrite(const char* gbkLine) {
  if (!path_.empty()) AppendLine(path_, gbkLine);
}

}  // namespace korvane::strategyhost
