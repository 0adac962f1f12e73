// The kit's session with simfront's Kingstar front: finds the front (the
// registered fronts in turn, or through the name server, which the front's
// own port answers), connects over TCP, greets, dispatches frames and
// reconnects each second until stopped. One thread per link; every
// callback of the kit comes on it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KsWire.h"

namespace kswire {

class Link {
 public:
  struct Handlers {
    std::function<void()> connected;
    std::function<void(int)> disconnected;
    std::function<void(const Frame&)> frame;
  };

  explicit Link(std::string logPath);
  ~Link();

  void AddFront(const std::string& address);
  void AddNameServer(const std::string& address);
  void AddFensUser(const KingstarAPI::CThostFtdcFensUserInfoField& user);
  void SetResume(int privateResume, int publicResume);

  void Start(Handlers handlers);
  // Ends the link and joins its thread. On the link's own thread it only
  // asks the thread to end; the thread runs afterExit as its last act.
  void Stop(std::function<void()> afterExit = {});
  int Join();
  bool OnLinkThread() const { return std::this_thread::get_id() == threadId_.load(); }

  // 0 queued; -1 no front (or a FailRequests fault); -2 queue full. A
  // secret frame's bytes are wiped once written.
  int Send(std::vector<uint8_t> frame, bool secret);
  void Log(const std::string& line);

 private:
  struct Queued {
    std::vector<uint8_t> bytes;
    bool secret = false;
  };
  void Run();
  int Dial(const std::string& address, std::string* error);
  bool AskNameServer(std::string* front, std::string* error);
  int Serve(int fd, std::string* error);  // disconnect reason, 0 when stopped
  bool WaitStop(int ms);
  bool Stopping();

  const std::string logPath_;
  std::mutex lock_;  // guards fronts_, nameServers_, fens_, resume, queue_, next_
  std::vector<std::string> fronts_;
  std::vector<std::string> nameServers_;
  std::vector<KingstarAPI::CThostFtdcFensUserInfoField> fens_;
  int privateResume_ = 0;
  int publicResume_ = 0;
  std::deque<Queued> queue_;
  size_t next_ = 0;
  int wakeFd_ = -1;
  std::atomic<bool> ready_{false};
  std::atomic<int> failRequests_{0};
  Handlers handlers_;
  std::thread thread_;  // guarded by stopLock_
  std::atomic<std::thread::id> threadId_{};
  std::mutex stopLock_;
  std::condition_variable stopCv_;
  bool stopping_ = false;  // guarded by stopLock_
  bool finished_ = false;  // guarded by stopLock_
  std::function<void()> afterExit_;  // guarded by stopLock_
  std::atomic<int> endReason_{0};
  std::mutex logLock_;
};

}  // namespace kswire
