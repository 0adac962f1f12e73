// simfront's Kingstar front: one port on 127.0.0.1 that serves the
// Kingstar trade kit (sim/kingstar) and answers its name-server query.
// Each Kingstar session is a session of the one Exchange: its requests
// become the exchange's CTP requests, and the exchange's answers and
// pushes (also of orders and fills another front placed) come back through
// a sink that writes them as Kingstar frames, with the kit's contract codes
// (CZCE months of four digits, dashed options) and currency.
#pragma once
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Exchange.h"

namespace simfront {

class KingstarFront {
 public:
  KingstarFront(Exchange& exchange, const SimSettings& settings);
  ~KingstarFront();
  // Port 0 is ephemeral; a negative port is not opened.
  bool Start(const std::string& host, int port, int* bound, std::string* error);
  void Stop();
  // A control line of the Kingstar front; empty when it is not one:
  //   kingstar-exchange-time <EXCH> <text|clock>  the login answer's time of that exchange
  //   kingstar-login-code <user|*> <error> <text>  a successful login carries that number
  //   kingstar-huge-mortgage <user>               FundMortgageAvailable 1.8e308 in the funds
  //   kingstar-fields <user> <ReqName>            the last such request's fields (passwords ***)
  std::string Control(const std::string& line);

  struct State;  // shared with the sessions' sinks

 private:
  void AcceptLoop();
  void Serve(int fd);

  Exchange& exchange_;
  const int frontId_;
  std::shared_ptr<State> state_;
  int listener_ = -1;
  int port_ = 0;
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex workersLock_;  // guards workers_, open_
  std::list<std::thread> workers_;
  std::list<int> open_;
};

}  // namespace simfront
