// Drives the shared MarketFeed fake from a test: commands go to its control
// FIFO, and the calls it received are read back from its trace. The folder is
// the one the fake uses (KORVANE_MARKETFEED_FAKE_DIR, or its plug-in folder).
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace korvane::testing {

class FakeMarketFeedControl {
 public:
  explicit FakeMarketFeedControl(std::string folder) : folder_(std::move(folder)) {}
  ~FakeMarketFeedControl() {
    if (fd_ >= 0) ::close(fd_);
  }
  FakeMarketFeedControl(const FakeMarketFeedControl&) = delete;
  FakeMarketFeedControl& operator=(const FakeMarketFeedControl&) = delete;

  std::string TracePath() const { return folder_ + "/MarketFeed.trace"; }

  // Writes one command line. The FIFO exists once the fake is initialised;
  // until then (at most `wait`) the open is retried.
  bool Send(const std::string& command, std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (fd_ < 0) {
      fd_ = ::open((folder_ + "/MarketFeed.control").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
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

  // Lines starting with `prefix` (a call name followed by a blank).
  std::vector<std::string> Calls(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& l : Lines())
      if (l == name || l.rfind(name + " ", 0) == 0) out.push_back(l);
    return out;
  }

  // Waits, woken by changes to the trace, until a line matches.
  bool WaitFor(const std::function<bool(const std::string&)>& match,
               std::chrono::milliseconds wait = std::chrono::seconds(20)) const {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch >= 0) ::inotify_add_watch(watch, folder_.c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool found = false;
    for (;;) {
      for (const auto& l : Lines()) found = found || match(l);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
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
  std::string folder_;
  int fd_ = -1;
  int acks_ = 0;
};

}  // namespace korvane::testing
