// simfront's UFX (T2 trade) front: the UFX port on 127.0.0.1 and ::1. Each
// connection greets with the stand-in wire's Hello of kind T2Quote and is
// then served by a T2Session, as a T2 greeting on the CTP front's port is.
#pragma once
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Exchange.h"

namespace simfront {

struct UfxPorts {
  int front = 0;
  int front6 = 0;  // 0 when ::1 is not available
};

class UfxFront {
 public:
  UfxFront(Exchange& exchange, const SimSettings& settings) : exchange_(exchange), settings_(settings) {}
  ~UfxFront();
  UfxFront(const UfxFront&) = delete;
  UfxFront& operator=(const UfxFront&) = delete;
  // Port 0 is ephemeral; a negative port is not opened.
  bool Start(const std::string& host, int port, UfxPorts* bound, std::string* error);
  void Stop();

 private:
  void AcceptLoop();
  void Serve(int fd);

  Exchange& exchange_;
  const SimSettings& settings_;
  int listeners_[2] = {-1, -1};
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex workersLock_;  // guards workers_, connections_
  std::list<std::thread> workers_;
  std::list<std::weak_ptr<sim::Connection>> connections_;
};

}  // namespace simfront
