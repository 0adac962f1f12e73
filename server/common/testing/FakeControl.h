// Plumbing shared by the scriptable plug-in fakes and the tests that drive
// them. A fake named N appends one line per call it receives to N.trace and
// runs the commands a test writes, one per line, to the FIFO N.control, on
// its own thread (which makes the fake's callbacks). "ack TOKEN" is answered
// by the line "ack TOKEN" in the trace once the commands before it have run,
// so a test can wait for them.
#pragma once
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvane::testing {

// ---- the fake's side -----------------------------------------------------------------

// The folder of the fake's files: $<envName>, else the folder of the library
// that holds `anchor`.
inline std::string FakeFolder(const char* envName, const void* anchor) {
  if (const char* dir = std::getenv(envName); dir != nullptr && *dir != '\0') return dir;
  Dl_info info{};
  if (dladdr(anchor, &info) == 0 || info.dli_fname == nullptr) return ".";
  const std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

class FakeTrace {
 public:
  void Open(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path;
  }
  void Write(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) return;
    const std::string line = text + "\n";
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
  }

 private:
  std::mutex mutex_;  // guards path_ and orders the lines
  std::string path_;
};

// Reads command lines from a FIFO on its own thread; Stop joins it.
class FakeControlFifo {
 public:
  ~FakeControlFifo() { Stop(); }
  void Start(const std::string& path, std::function<void(const std::string&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) return;
    ::mkfifo(path.c_str(), 0600);
    readFd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    holdFd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // no hang-up between writers
    if (readFd_ < 0) return;
    stop_ = false;
    handler_ = std::move(handler);
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    if (thread_.joinable()) thread_.join();  // the loop polls every 100 ms
    if (readFd_ >= 0) ::close(readFd_);
    if (holdFd_ >= 0) ::close(holdFd_);
    readFd_ = holdFd_ = -1;
  }

 private:
  void Run() {
    std::string pending;
    char buffer[4096];
    while (!stop_) {
      pollfd p{readFd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::read(readFd_, buffer, sizeof buffer);
      if (n <= 0) continue;
      pending.append(buffer, static_cast<size_t>(n));
      for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        try {
          handler_(line);
        } catch (...) {
          // the fake reports its own errors in its trace; the loop goes on
        }
      }
    }
  }

  std::mutex mutex_;  // guards starting and stopping
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::function<void(const std::string&)> handler_;
  int readFd_ = -1;
  int holdFd_ = -1;
};

// ---- the test's side ------------------------------------------------------------------

class FakePluginControl {
 public:
  FakePluginControl(std::string folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}
  ~FakePluginControl() {
    if (fd_ >= 0) ::close(fd_);
  }
  FakePluginControl(const FakePluginControl&) = delete;
  FakePluginControl& operator=(const FakePluginControl&) = delete;

  std::string TracePath() const { return folder_ + "/" + name_ + ".trace"; }

  // Writes one command line; until the fake has made its FIFO (at most
  // `wait`) the open is retried.
  bool Send(const std::string& command, std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (fd_ < 0) {
      fd_ = ::open((folder_ + "/" + name_ + ".control").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd_ >= 0) break;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the other process is starting
    }
    const std::string line = command + "\n";
    return ::write(fd_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }

  // Returns once every command sent before has run.
  bool Sync(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    const std::string token = "ack " + std::to_string(++acks_);
    if (!Send(token, wait)) return false;
    return WaitFor([&](const std::string& l) { return l == token; }, wait);
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(TracePath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The lines of one call: its name alone or followed by a blank.
  std::vector<std::string> Calls(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& l : Lines())
      if (l == name || l.rfind(name + " ", 0) == 0) out.push_back(l);
    return out;
  }

  // Waits, woken by changes in the folder, until a trace line matches.
  bool WaitFor(const std::function<bool(const std::string&)>& match,
               std::chrono::milliseconds wait = std::chrono::seconds(20)) const {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch >= 0) ::inotify_add_watch(watch, folder_.c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool found = false;
    for (;;) {
      for (const auto& l : Lines()) found = found || match(l);
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (found || left.count() <= 0) break;
      pollfd p{watch, POLLIN, 0};
      ::poll(&p, 1, watch >= 0 ? static_cast<int>(std::min<long>(left.count(), 200)) : 10);
      char drain[4096];
      while (watch >= 0 && ::read(watch, drain, sizeof drain) > 0) {
      }
    }
    if (watch >= 0) ::close(watch);
    return found;
  }

 private:
  std::string folder_, name_;
  int fd_ = -1;
  int acks_ = 0;
};

}  // namespace korvane::testing
