// simfront's X-One front: the X-One port (127.0.0.1 and ::1) and its name
// server. Each X-One session is a session of the one Exchange: its requests
// become the exchange's CTP requests and the exchange's answers and pushes
// come back through an XOneSink that turns them into X-One frames.
#pragma once
#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Exchange.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace simfront {

namespace xonewire {
struct XFrame;
}

struct XOnePorts {
  int front = 0;
  int front6 = 0;
  int nameServer = 0;
  int tls = 0;
};

class XOneFront {
 public:
  // The X-One sessions' FrontID and the accounts' XOneAppID come from the
  // settings; tls: the context of the TLS port (not owned).
  XOneFront(Exchange& exchange, const SimSettings& settings, SSL_CTX* tls);
  ~XOneFront();
  // Ports of 0 are ephemeral; a negative port is not opened.
  bool Start(const std::string& host, int port, int nameServerPort, int tlsPort, XOnePorts* bound,
             std::string* error);
  void Stop();
  // A control line of the X-One front; empty when it is not one:
  //   xone-login-code <user|*> <n>   a successful login answers number n (0 clears)
  //   xone-rates-blank on|off        fee rates without investor and contract
  //   xone-serial-zero on|off        transfers answer FutureSerial 0
  //   xone-fields <user> <ReqName>   the last such request's fields (passwords ***)
  std::string Control(const std::string& line);

 private:
  void AcceptLoop();
  void Serve(int fd, int role, std::string peer);
  void QueryAbandonments(Session& session, SessionSink& sink, const xonewire::XFrame& f);
  void Abandon(Session& session, SessionSink& sink, const xonewire::XFrame& f);
  void CancelAbandonment(Session& session, SessionSink& sink, const xonewire::XFrame& f);

 public:
  struct State;  // what control lines change, shared with the sessions' sinks

 private:

  Exchange& exchange_;
  const int frontId_;
  SSL_CTX* const tls_;
  std::shared_ptr<State> state_;
  // user -> its XOneAppID (empty: any passes) and its CTP AppID
  std::map<std::string, std::pair<std::string, std::string>> appIds_;
  int listeners_[4] = {-1, -1, -1, -1};  // front, front on ::1, name server, TLS
  int frontPort_ = 0;
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex workersLock_;  // guards workers_, open_
  std::list<std::thread> workers_;
  std::list<int> open_;
};

}  // namespace simfront
