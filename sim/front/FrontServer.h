// simfront's sockets: the front port (TCP on IPv4 and, when it can, the
// same port on ::1), the TLS port, the name-server port and the control
// port. One thread accepts; each connection runs on a thread of its own.
//
// Control port: one text command per line, one answer line each ("OK ..."
// or "ERR ..."): drop <user|*>; refuse-login <user|*> [error];
// refuse-auth <user|*> [error]; query-error <ReqName> <error> [count];
// rsp-error-login <user|*> [error]; rsp-error <user> <ReqName> [error]
// (the user's next such request, named in its front's API, gets OnRspError,
// 90 by default, once); req-fail <user|*> <count>;
// delay <ms>; no-connect <ms>; clear; notice <text>;
// status <exchange> <product> <state>; tick; sessions.
#pragma once
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Exchange.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace simfront {

struct BoundPorts {
  int front = 0;
  int front6 = 0;  // 0 when ::1 is not available
  int tls = 0;
  int nameServer = 0;
  int control = 0;
};

class FrontServer {
 public:
  FrontServer(Exchange& exchange, const SimSettings& settings);
  ~FrontServer();
  bool Start(SSL_CTX* tls, BoundPorts* ports, std::string* error);
  void Stop();

 private:
  enum class Role { Front, Tls, NameServer, Control };
  void AcceptLoop();
  void Serve(int fd, Role role, std::string peer);
  void ServeControl(int fd);
  void Reap(bool all);

  Exchange& exchange_;
  const SimSettings& settings_;
  SSL_CTX* tls_ = nullptr;
  int listeners_[5] = {-1, -1, -1, -1, -1};
  Role roles_[5] = {Role::Front, Role::Front, Role::Tls, Role::NameServer, Role::Control};
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex workersLock_;  // guards workers_, connections_
  std::list<Worker> workers_;
  std::list<std::weak_ptr<sim::Connection>> connections_;
};

}  // namespace simfront
