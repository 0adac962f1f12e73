/*
 * Checks a typed package list, runs pip on it in a child process and reports how that ended.
 * Install validates on the calling thread and starts a watcher thread; Watch waits for the child,
 * and PostEnd sends the status through the poster back to OnMessage, which shows the box. running_
 * admits one install at a time, while stopped_ is set once and then blocks new installs and
 * further boxes.
 */
#include "PipRun.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "CheckedFormat.h"
#include "Globals.h"
#include "StrategyManager.h"
#include "platform/Codepage.h"
#include "platform/Process.h"
#include "platform/Profile.h"

namespace quantdesk {

namespace {

// The end as the watcher posts it: the status and the log's path.
struct PipEnd {
  // The poster copies this as raw bytes, so the path sits in a fixed array and not in a
  // std::string.
  std::int32_t status;
  char log[2048];
};

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A name: letters and digits, inner '.', '_' and '-'. Advances `at`.
bool TakeName(std::string_view w, std::size_t& at) {
  // Requiring a letter or digit first is what refuses options such as --user. Trailing separators
  // are left unread: "torch-" stops after "torch", and the caller then fails on the "-".
  if (at >= w.size() || !IsAlnum(w[at])) return false;
  std::size_t end = at;
  while (end < w.size() && (IsAlnum(w[end]) || w[end] == '.' || w[end] == '_' || w[end] == '-')) ++end;
  while (end > at && !IsAlnum(w[end - 1])) --end;  // no separator at the end
  at = end;
  return true;
}

bool TakeVersion(std::string_view w, std::size_t& at) {
  if (at >= w.size() || !IsAlnum(w[at])) return false;
  while (at < w.size() && (IsAlnum(w[at]) || w[at] == '.' || w[at] == '_' || w[at] == '-' || w[at] == '+')) ++at;
  return true;
}

bool TakeOperator(std::string_view w, std::size_t& at) {
  // Two-character operators come first; otherwise "<=2" would match "<" and leave "=2", which is
  // no version.
  for (std::string_view op : {"==", ">=", "<=", "~=", "!=", "<", ">"}) {
    if (w.substr(at, op.size()) == op) {
      at += op.size();
      return true;
    }
  }
  return false;
}

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

}  // namespace

PipSetup ReadPipSetup(const std::string& installFolder) {
  const std::string file = installFolder + "/config/QuantDesk.pub";
  PipSetup s;
  s.python = platform::ProfileGetString(file, "PipInstall", "Python", installFolder + "/Zudev/python");
  // A key that is present but empty also falls back to the default. IndexUrl has no such step: an
  // empty one is refused later by IsHttpsIndex.
  if (s.python.empty()) s.python = installFolder + "/Zudev/python";
  s.indexUrl = platform::ProfileGetString(file, "PipInstall", "IndexUrl", "https://pypi.org/simple");
  s.target = installFolder + "/Zudev/Lib/site-packages";
  s.scripts = installFolder + "/Zudev/Scripts";
  s.logFolder = installFolder + "/log/QuantDesk";
  return s;
}

// Walks the word once with `at` as the read position and accepts it only if nothing is left over.
// In pandas[excel,html]>=1.5,<3 the name ends at 6, the brackets hold two names, and two
// conditions follow.
bool IsRequirementWord(std::string_view w) {
  std::size_t at = 0;
  if (!TakeName(w, at)) return false;
  if (at < w.size() && w[at] == '[') {
    ++at;
    do {
      // The loop condition steps over the comma, so a name must follow it: a[b,] is refused.
      if (!TakeName(w, at)) return false;
    } while (at < w.size() && w[at] == ',' && ++at);
    if (at >= w.size() || w[at] != ']') return false;
    ++at;
  }
  if (at == w.size()) return true;
  do {
    if (!TakeOperator(w, at) || !TakeVersion(w, at)) return false;
  } while (at < w.size() && w[at] == ',' && ++at);
  return at == w.size();
}

std::optional<std::vector<std::string>> RequirementWords(const std::wstring& text) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (wchar_t c : text) {
    if (c == L' ' || c == L'\t') {
      flush();
    } else if (c > 0x20 && c < 0x7F) {
      word.push_back(char(c));
    } else {
      return std::nullopt;  // control characters, line breaks, anything not ASCII
    }
  }
  flush();
  // One bad word refuses the whole text. Conditions must be typed without blanks: "numpy >= 1.2"
  // splits into three words, and ">=" alone is no requirement.
  for (const std::string& w : words)
    if (!IsRequirementWord(w)) return std::nullopt;
  return words;
}

bool IsHttpsIndex(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  // The scheme alone is refused, and so is one in capitals, since the comparison is exact.
  if (url.size() <= kScheme.size() || url.substr(0, kScheme.size()) != kScheme) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

std::vector<std::string> PipArguments(const PipSetup& setup, const std::vector<std::string>& words) {
  std::vector<std::string> args = {"-m",      "pip",  "install", "--no-input", "--disable-pip-version-check",
                                   "--retries", "1",  "--timeout", "15",       "-i",
                                   setup.indexUrl, "--target=" + setup.target};
  // The words are passed on unchecked here; Install has put them through RequirementWords, so none
  // begins with "-" and could be read as an option.
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

PipRun::PipRun(IMsgPoster* poster, std::string installFolder, ShowBox show)
    : poster_(poster), installFolder_(std::move(installFolder)), show_(std::move(show)) {
  // Registered before any install, because a post to an unregistered receiver is never delivered.
  if (poster_) poster_->AddReceiver(this);
}

PipRun::~PipRun() {
  Stop();
  if (poster_) poster_->RemoveReceiver(this);
}

int PipRun::Install(const std::wstring& text) {
  if (text.find_first_not_of(L" \t") == std::wstring::npos) return 290;
  const std::optional<std::vector<std::string>> words = RequirementWords(text);
  if (!words) return 314;
  const PipSetup setup = ReadPipSetup(installFolder_);
  if (!IsHttpsIndex(setup.indexUrl)) return 315;
  // After Stop the answer is the same 317 as for a running install.
  if (stopped_.load()) return 317;
  std::lock_guard<std::mutex> guard(lock_);
  if (running_.load()) return 317;
  // The old watcher clears running_ before it posts, so it may still be finishing. It is joined
  // with lock_ held, so Watch and PostEnd must never take that lock.
  if (watcher_.joinable()) watcher_.join();  // the last one has ended

  std::error_code ec;
  std::filesystem::create_directories(setup.scripts, ec);
  std::filesystem::create_directories(setup.logFolder, ec);
  const std::string log = setup.logFolder + "/pip-" + Stamp() + ".log";
  lastLog_ = log;
  std::string error;
  std::unique_ptr<platform::Process> process =
      platform::Process::Spawn(setup.python, PipArguments(setup, *words), setup.scripts, &error, {}, log);
  if (!process) {
    LogLine("QuantDesk: pip did not start: %s", error.c_str());
    std::ofstream(log, std::ios::app) << error << "\n";
    // A failed start ends like a finished run, with status -1, and the box names the log that
    // holds the reason. running_ stays false, so the next try is not refused.
    PostEnd(-1, log);
    return 0;
  }
  // Set before the thread exists; set afterwards, it could overwrite the false of a watcher that
  // had already ended.
  running_.store(true);
  watcher_ = std::thread(&PipRun::Watch, this, std::move(process), log);
  return 0;
}

void PipRun::Watch(std::unique_ptr<platform::Process> process, std::string log) {
  const int woke = process->WaitWithEvent(&stop_, platform::kInfinite);
  // Zero means the child ended; any other result is treated as a stop.
  if (woke != 0) {
    running_.store(false);
    return;  // stopped: the child runs on, no box
  }
  const int status = process->ExitCode();
  // Cleared before the post, so a new install is possible by the time the box appears.
  running_.store(false);
  PostEnd(status, log);
}

void PipRun::PostEnd(int status, const std::string& log) {
  if (!poster_ || stopped_.load()) return;
  PipEnd end{};
  end.status = status;
  // The zeroed struct keeps the text terminated when the path is cut at 2047 bytes.
  std::strncpy(end.log, log.c_str(), sizeof end.log - 1);
  poster_->PostToUi(kMsgPipEnded, this, &end, sizeof end);
}

void PipRun::Stop() {
  // The flag goes up before the event, so a watcher that wakes now finds it set and posts nothing.
  stopped_.store(true);
  stop_.Set();
  std::thread watcher;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The thread is moved out under the lock and joined outside it. A second call finds an empty
    // thread and joins nothing.
    watcher.swap(watcher_);
  }
  if (watcher.joinable()) watcher.join();
  // Drops an end already queued but not yet delivered, as its registration no longer exists.
  if (poster_) poster_->RemoveReceiver(this);
}

std::string PipRun::LastLog() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lastLog_;
}

void PipRun::OnMessage(unsigned id, void* data) {
  if (id != kMsgPipEnded || !data || stopped_.load()) return;
  PipEnd end;
  // Copied out because the bytes belong to the poster and need not be aligned for the struct.
  std::memcpy(&end, data, sizeof end);
  end.log[sizeof end.log - 1] = 0;
  const std::wstring path = platform::ToWide(std::string_view(end.log), platform::kCodePageUtf8);
  const std::wstring format = QuantText(316);
  // Text 316 gets the exit status first and the log path second.
  if (show_) show_(korvane::common::FormatChecked(format.c_str(), {int(end.status), path.c_str()}));
}

}  // namespace quantdesk
