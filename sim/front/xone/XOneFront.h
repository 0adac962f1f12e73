// simfront's X-One front: the X-One port (127.0.0.1 and ::1) and its name
// server. Each X-One session is a session of the one Exchange: its requests
// become the exchange's CTP requests and the exchange's answers and pushes
// come back through an XOneSink that turns them into X-One frames.
#pragma once
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Exchange.h"

namespace simfront {

struct XOnePorts {
  int front = 0;
  int front6 = 0;
  int nameServer = 0;
};

class XOneFront {
 public:
  explicit XOneFront(Exchange& exchange) : exchange_(exchange) {}
  ~XOneFront();
  // Ports of 0 are ephemeral; a negative port is not opened.
  bool Start(const std::string& host, int port, int nameServerPort, XOnePorts* bound, std::string* error);
  void Stop();

 private:
  void AcceptLoop();
  void Serve(int fd, bool nameServer, std::string peer);

  Exchange& exchange_;
  int listeners_[3] = {-1, -1, -1};  // front, front on ::1, name server
  int frontPort_ = 0;
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex workersLock_;  // guards workers_, open_
  std::list<std::thread> workers_;
  std::list<int> open_;
};

}  // namespace simfront
