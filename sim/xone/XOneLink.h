// The stand-in's session with simfront's X-One front: finds the front
// (the registered fronts in turn, or through the X-One name server),
// connects over TCP, TCP6 or TLS, greets, dispatches frames and reconnects
// each second until stopped. One thread per link; every callback comes on it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "XOneWire.h"

typedef struct ssl_st SSL;

namespace xone {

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
  void SetFensUser(const XOneTradePlatform::CThostFtdcFensUserInfoField& user);
  void SetResume(int privateResume, int publicResume);

  void Start(Handlers handlers);
  // Ends the link and joins its thread; on the link's own thread it only
  // asks the thread to end, which then runs afterExit as its last act.
  void Stop(std::function<void()> afterExit = {});
  int Join();
  bool OnLinkThread() const { return std::this_thread::get_id() == threadId_.load(); }

  // 0 queued; -1 no front (or a FailRequests fault); -2 queue full.
  int Send(Msg msg, int32_t requestId, const void* record, uint32_t size);
  void Log(const std::string& line);

 private:
  struct Socket;
  void Run();
  bool Dial(const std::string& address, Socket* s, std::string* error);
  bool AskNameServer(std::string* front, std::string* error);
  int Serve(Socket* s, std::string* error);  // disconnect reason, 0 when stopped
  bool WaitStop(int ms);
  bool Stopping();

  const std::string logPath_;
  std::mutex lock_;  // guards fronts_, nameServers_, fens_, resume, queue_, fd_
  std::vector<std::string> fronts_;
  std::vector<std::string> nameServers_;
  XOneTradePlatform::CThostFtdcFensUserInfoField fens_{};
  int privateResume_ = 0;
  int publicResume_ = 0;
  std::deque<std::vector<uint8_t>> queue_;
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

}  // namespace xone
