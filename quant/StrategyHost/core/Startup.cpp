// Start-up from QuantLink's command line, the main loop, stopping and the
// process's one engine.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "DebugPrint.h"
#include "FrameBuild.h"
#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"
#include "platform/Process.h"

namespace korvane::strategyhost {

using quant::DebugPrint;
using quant::FormatString;

namespace {

std::pair<std::string, std::string> MakePair(std::string_view piece) {
  std::size_t eq = piece.find('=');
  if (eq == std::string_view::npos) return {std::string(piece), std::string(piece)};
  return {std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1))};
}

// _wtoi: leading decimal digits (after blanks and a sign), 0 when none.
long long ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
  }
  return negative ? -v : v;
}

std::unique_ptr<CStrategy> g_engine;

}  // namespace

std::vector<std::pair<std::string, std::string>> SplitCommandLine(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (text.find(';') == std::string_view::npos) {
    pairs.push_back(MakePair(text));
    return pairs;
  }
  for (;;) {
    std::size_t semi = text.find(';');
    if (semi == std::string_view::npos) {
      if (text.find('=') != std::string_view::npos) pairs.push_back(MakePair(text));
      return pairs;
    }
    std::string_view piece = text.substr(0, semi);
    if (piece.find('=') != std::string_view::npos) pairs.push_back(MakePair(piece));
    text.remove_prefix(semi + 1);
  }
}

bool ParseStartArgs(std::string_view text, StartArgs* out) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // A path may hold ';' and '=' (legal in Linux file names): the module path
  // runs from its name to the last LanguageIndex that follows it.
  static constexpr std::string_view kModule = "ModulePath=";
  static constexpr std::string_view kLanguage = ";LanguageIndex=";
  std::size_t m = text.find(kModule);
  std::size_t l = text.rfind(kLanguage);
  if (m != std::string_view::npos && l != std::string_view::npos && l >= m + kModule.size() &&
      (m == 0 || text[m - 1] == ';')) {
    std::string_view before = text.substr(0, m);
    if (!before.empty()) {
      before.remove_suffix(1);  // its ';'
      pairs = SplitCommandLine(before);
      // The one-pair form of a text without ';' keeps a text without '='.
      if (pairs.size() == 1 && before.find('=') == std::string_view::npos) pairs.clear();
    }
    pairs.emplace_back("ModulePath", std::string(text.substr(m + kModule.size(), l - m - kModule.size())));
    for (auto& p : SplitCommandLine(text.substr(l + 1))) pairs.push_back(std::move(p));
  } else {
    pairs = SplitCommandLine(text);
  }
  if (pairs.size() < 4) return false;
  StartArgs a;
  a.ParentPid = static_cast<std::uint32_t>(ReadNumber(pairs[0].second));
  a.StrategyId = static_cast<std::uint32_t>(ReadNumber(pairs[1].second));
  a.ModulePath = pairs[2].second;
  for (char& c : a.ModulePath) {
    if (c == '\\') c = '/';
  }
  std::size_t slash = a.ModulePath.rfind('/');
  std::string_view name(a.ModulePath);
  if (slash != std::string::npos) name.remove_prefix(slash + 1);
  std::size_t dot = name.find('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  a.Name = std::string(CutUtf8(name, 50));
  long long lang = ReadNumber(pairs[3].second);
  a.Language = lang >= 0 && lang <= 2 ? static_cast<std::uint32_t>(lang) : 0;
  *out = std::move(a);
  return true;
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  // Back over continuation bytes to the start of the character that does
  // not fit whole.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string_view CutGbk(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t at = 0;
  while (at < maxBytes) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    std::size_t width = c >= 0x81 && c <= 0xFE && at + 1 < text.size() ? 2 : 1;
    if (at + width > maxBytes) break;
    at += width;
  }
  return text.substr(0, at);
}

void MainLoopTicker::Tick(CStrategy& engine, const std::tm& now) {
  const std::uint32_t way = engine.TriggerWay();
  const std::int32_t interval = engine.TimeInterVal();
  if ((way & kTriggerPeriod) && interval != 0) {
    if (interval != interval_) {
      interval_ = interval;
      ticksLeft_ = interval / 100;
    }
    if (ticksLeft_ > 0 && --ticksLeft_ == 0) {
      std::uint32_t v = static_cast<std::uint32_t>(interval);
      engine.StrategyQueue().Push(kEventPeriod, &v, sizeof v);
      ticksLeft_ = interval / 100;
    }
  }
  if (way & kTriggerSetTimes) {
    if (now.tm_mday != lastDay_) {
      lastFired_ = 0;
      lastDay_ = now.tm_mday;
    }
    std::uint32_t t = static_cast<std::uint32_t>(now.tm_hour * 10000 + now.tm_min * 100 + now.tm_sec);
    std::uint32_t count = engine.TimeCount();
    if (count > 10) count = 10;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (engine.TimeValue(i) == t && t != lastFired_) {
        std::uint32_t v = static_cast<std::uint32_t>(interval);
        engine.StrategyQueue().Push(kEventSetTime, &v, sizeof v);
        lastFired_ = t;
        break;
      }
    }
  }
  if (--flush_ == 0) {
    engine.FlushStrategyPositions();
    flush_ = 5;
  }
}

CStrategy::CStrategy(IStrategyApi& api, IScriptSupport& support)
    : api_(api),
      support_(support),
      ownPid_(static_cast<std::uint32_t>(getpid())),
      config_(DefaultStrategyConfig()),
      receivedConfig_(DefaultStrategyConfig()),
      strategyQueue_(quant::EventQueue::Create(4)),
      logQueue_(quant::EventQueue::Create(1)),
      write_(std::make_unique<quant::WritePipeClient>(this)),
      read_(std::make_unique<quant::ReadPipeClient>(this)) {
  programFolder_ = platform::ExecutableFolder();
}

CStrategy::~CStrategy() {
  Shutdown();
  if (logThread_.joinable()) logThread_.join();
  if (strategyThread_.joinable()) strategyThread_.join();
  read_.reset();
  write_.reset();
  std::memset(token_, 0, sizeof token_);
}

void CStrategy::SetToken(const std::uint8_t token[16]) { std::memcpy(token_, token, sizeof token_); }

void CStrategy::SetTriggers(std::uint32_t triggerWay, std::int32_t interval, const std::uint32_t* times,
                            std::uint32_t count) {
  if (count > 10) count = 10;
  for (std::uint32_t i = 0; i < count; ++i) timeValue_[i].store(times[i]);
  timeCount_.store(count);
  timeInterVal_.store(interval);
  triggerWay_.store(triggerWay);
}

bool CStrategy::Start(std::string_view commandLine) {
  StartArgs args;
  if (!ParseStartArgs(commandLine, &args)) return false;
  args_ = args;
  SetControlState('0');
  if (args_.ParentPid != 0) parent_ = platform::Process::Open(static_cast<int>(args_.ParentPid));
  if (!StartLogThread()) WriteRunLog("日志线程创建失败");
  write_->SetHello(token_, args_.StrategyId);
  connectResult_ = write_->Connect(FormatString(kQuantEnginePipe, static_cast<int>(args_.ParentPid),
                                                static_cast<int>(args_.StrategyId)));
  api_.Init(platform::ToWide(args_.ModulePath, platform::kCodePageUtf8));
  // Only QuantLink (the parent named on the command line) with the token
  // may talk to this strategy.
  read_->SetPeerCheck(token_, args_.StrategyId, static_cast<int>(args_.ParentPid));
  int created = read_->Create(FormatString(kQuantStrategyPipe, static_cast<int>(args_.ParentPid),
                                           static_cast<int>(args_.StrategyId)));
  if (created != 0) DebugPrint("Create named pipe error!\n");
  return created == 0 && connectResult_ == 0;
}

void CStrategy::RunMainLoop() {
  MainLoopTicker ticker;
  while (!Stopped() && args_.ParentPid != 0) {
    // The parent's pidfd, taken at start-up: a reused id cannot stand in.
    if (!parent_ || parent_->Wait(100)) {
      DebugPrint("对方线程已退出！");
      break;
    }
    if (Stopped()) break;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ticker.Tick(*this, local);
  }
  // A stop made inside the script's initialize (an error, an unload) comes
  // before the configuration's answer, which QuantLink still waits for: the
  // pipes stay open until it is queued, while QuantLink and its end live.
  while (answeringConfig_.load() && !pipeClosed_.load() && parent_ && !parent_->Wait(20)) {
  }
  // A callback that stopped the strategy (its error) still sends its last
  // notice; a callback that hangs is not waited for past two seconds.
  for (int waited = 0; callbacksRunning_.load() > 0 && waited < 2000 && !pipeClosed_.load(); waited += 20) {
    if (!parent_ || parent_->Wait(20)) break;
  }
}

void CStrategy::Shutdown() {
  if (read_) read_->Close();
  if (write_) {
    // What is queued (the last state notice) still goes out.
    write_->WaitDrained(1000);
    write_->Close();
  }
  SetStopped();
  // The ends' threads wake on the close; a reader still inside a script
  // call is not waited for past its time.
  if (read_) read_->StopAndJoin(2000);
  if (write_) write_->StopAndJoin(2000);
}

void CStrategy::SetStopped() {
  stop_.store(true);
  strategyQueue_->Close();
  logQueue_->Close();
}

void CStrategy::OnConnected() {
  if (announced_.exchange(true)) return;
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  b.Begin(StrategyMsg::StrategyStarted, 0, 1, 1);
  std::uint8_t zero = 0;
  b.Append(&zero, 1);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::OnClosed() {
  pipeClosed_.store(true);
  if (Stopped()) return;
  SetControlState('3');
  SetStopped();
}

int CStrategy::OnData(const std::uint8_t* bytes, int count) { return quant::SplitFrames(bytes, count, *this); }

void CStrategy::OnProtocolVerError() {
  DebugPrint("StrategyHost: wrong protocol version, stopping");
  // QuantLink learns why; the strategy ends through its stop routine
  // (exit_callback on this reader thread).
  SendLogRecord('E', "ProtocolVer Error!");
  StopOnce();
  if (!Stopped()) {
    // A stop already under way on another thread: the flag all the same.
    SetControlState('3');
    SetStopped();
  }
}

void CStrategy::StopOnce() {
  // Under way from the first call on: exit_callback may call back in (the
  // Python host stops again when it raises).
  if (Stopped() || stopUnderway_.exchange(true)) return;
  TriggerRecord zero{};
  api_.OnExit(zero);
  SetControlState('3');
  SendStrategyState();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  SetStopped();
}

void CStrategy::SendStrategyState() {
  // Threads reporting together send in the order they read the state: the
  // last notice holds the state now.
  std::lock_guard<std::mutex> lock(stateNoticeMutex_);
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  StrategyStateRecord r{args_.StrategyId, ControlState(), RunPhase()};
  b.Begin(StrategyMsg::StrategyStateNotice, 0, sizeof r, 1);
  b.Append(&r, sizeof r);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::FlushStrategyPositions() {
  flushes_.fetch_add(1);
  PublishTradePositions();
}

const wchar_t* CStrategy::Text(const wchar_t* zh, const wchar_t* tw, const wchar_t* en) const {
  switch (args_.Language) {
    case 1:
      return tw;
    case 2:
      return en;
    default:
      return zh;
  }
}

bool CStrategy::StartLogThread() {
  try {
    logThread_ = std::thread([this] { RunLogThread(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CStrategy::RunLogThread() {
  support_.StrategyLogOpen();
  for (;;) {
    quant::EventQueue::Batch batch = logQueue_->Take();
    if (batch.size < sizeof(quant::EventRecordHead) || Stopped()) return;
    quant::EventQueue::ForEach(batch, [&](std::uint32_t kind, const std::uint8_t* payload, std::size_t n) {
      if (kind != kEventLogLine || n == 0) return;
      std::string line(reinterpret_cast<const char*>(payload), n - 1);
      support_.StrategyLogWrite(line.c_str());
    });
  }
}

void CStrategy::ReleaseThreads() {
  if (logThread_.joinable()) logThread_.detach();
  if (strategyThread_.joinable()) strategyThread_.detach();
}

CStrategy& Engine() { return *g_engine; }

void InitStrategyGlobals(IStrategyApi& api, IScriptSupport& support) {
  g_engine = std::make_unique<CStrategy>(api, support);
}

void DestroyStrategyGlobals() { g_engine.reset(); }

bool StartStrategyHost(std::string_view commandLine) { return Engine().Start(commandLine); }

void RunMainLoop() { Engine().RunMainLoop(); }

int StrategyHostMain(int argc, char** argv, IStrategyApi& api, IScriptSupport& support) {
  // The token first, before anything (the script among it) can read it.
  std::uint8_t token[16] = {};
  bool haveToken = quant::TakeStrategyTokenFromEnvironment(token);
  InitStrategyGlobals(api, support);
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  int code = 1;
  if (!haveToken) {
    DebugPrint("StrategyHost: no start token in %s", kStrategyTokenEnv);
  } else {
    Engine().SetToken(token);
    std::memset(token, 0, sizeof token);
    if (StartStrategyHost(commandLine)) {
      RunMainLoop();
      code = 0;
    }
  }
  // No static destructor may run under a thread still inside the script.
  Engine().Shutdown();
  Engine().ReleaseThreads();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

}  // namespace korvane::strategyhost
