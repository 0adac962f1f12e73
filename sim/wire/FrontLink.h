// The stand-in libraries' side of a session with simfront: finds the front
// (directly or through the name server), connects over TCP or TLS, greets,
// and keeps reconnecting until stopped. One thread per link; every callback
// of the API object comes on it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Wire.h"

namespace sim {

class FrontLink {
 public:
  struct Handlers {
    std::function<void()> connected;          // the front accepted the session
    std::function<void(int)> disconnected;    // reason
    std::function<void(const Frame&)> frame;  // every other frame
  };

  FrontLink(SessionKind kind, std::string buildName, std::string flowPath);
  ~FrontLink();

  void AddFront(const std::string& address);
  void AddNameServer(const std::string& address);
  void SetFensUser(const CThostFtdcFensUserInfoField& user);
  void SetResume(int privateResume, int publicResume);

  void Start(Handlers handlers);
  // Ends the link and joins its thread. Called on the link's own thread (a
  // release from a callback) it only asks the thread to end; the thread then
  // runs afterExit as its last act, which may destroy this object. Called
  // from another thread while the link runs, the link's thread runs
  // afterExit as its last act before the join returns.
  void Stop(std::function<void()> afterExit = {});
  // Ends the current connection and makes no new one until Stop; the
  // thread stays for Stop to join. From any thread.
  void Hold();
  // TLS peer check: -1 (default) verified when SIMFRONT_CA_FILE names a
  // certificate, 0 never verified, 1 always (no SIMFRONT_CA_FILE: the
  // connect fails). Set before Start.
  void SetTlsCheck(int mode) { tlsCheck_ = mode; }
  // Waits until the link's thread has ended.
  int Join();
  bool OnLinkThread() const { return std::this_thread::get_id() == threadId_.load(); }

  // 0 queued; -1 not connected (or a FailRequests fault); -2 queue full.
  int Send(Msg msg, int32_t requestId, const void* record, uint32_t size);

  void Log(const std::string& line);
  // The current connection's local address "ip:port" (empty when none).
  std::string LocalAddress();

 private:
  void Run();
  int ConnectOnce(std::string* error);  // fd of a connected front socket, TLS in *ssl_
  bool ResolveByNameServer(std::string* front, std::string* error);
  bool WaitStop(int ms);

  const SessionKind kind_;
  const std::string buildName_;
  const std::string flowPath_;
  std::mutex lock_;  // guards fronts_, nameServers_, fens_, current_, handlers_ setup
  std::vector<std::string> fronts_;
  std::vector<std::string> nameServers_;
  CThostFtdcFensUserInfoField fens_{};
  int privateResume_ = 0;
  int publicResume_ = 0;
  size_t nextAddress_ = 0;
  std::shared_ptr<Connection> current_;
  std::atomic<bool> ready_{false};
  std::atomic<int> failRequests_{0};
  Handlers handlers_;
  std::thread thread_;  // written and taken under stopLock_
  std::atomic<std::thread::id> threadId_{};
  std::mutex stopLock_;
  std::condition_variable stopCv_;
  bool stopping_ = false;  // guarded by stopLock_
  bool finished_ = false;  // guarded by stopLock_
  std::function<void()> afterExit_;  // guarded by stopLock_
  std::atomic<int> endReason_{0};
  std::atomic<bool> holding_{false};
  int tlsCheck_ = -1;
  std::mutex logLock_;
};

}  // namespace sim
