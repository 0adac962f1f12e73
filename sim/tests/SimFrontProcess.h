// Test helpers: a simfront process started from the installation tree on
// ephemeral ports and a temporary data folder (ended by its pid), its
// control port, and a stand-in library loaded the way the gateways load it.
#pragma once
#include <string>
#include <vector>

namespace simtest {

struct Ports {
  int front = 0;
  int front6 = 0;
  int tls = 0;
  int nameServer = 0;
  int control = 0;
  int quote = 0;    // the quote source's quote server
  int history = 0;  // and its history server
  int xone = 0;     // the X-One front, its name server and TLS port (0: off)
  int xoneNameServer = 0;
  int xoneTls = 0;
  int ufx = 0;  // the UFX (T2 trade) front (0: off)
  int kingstar = 0;  // the Kingstar front (0: off)
  int cloud = 0;  // the order cloud's TLS port (0: off)
  std::string cert;
};

class SimFrontProcess {
 public:
  // dataDir empty: a fresh temporary folder (removed at the end). By
  // default simfront runs on the fixed contract list
  // (config/simfront/instruments-fixed.csv) with trading day 20230601;
  // extraArgs come last and override ("--trading-day" "" lets the day
  // follow the clock, "--instruments" <file> lists another file).
  explicit SimFrontProcess(std::string dataDir = "", std::vector<std::string> extraArgs = {});
  ~SimFrontProcess();
  bool Start(std::string* error);
  // SIGTERM and wait; true when it ended cleanly.
  bool Stop();
  const Ports& ports() const { return ports_; }
  const std::string& dataDir() const { return dataDir_; }
  // Where this simfront writes the quote source's data files.
  std::string serverConfig() const { return dataDir_ + "/server-config"; }
  std::string FrontAddress() const { return "tcp://127.0.0.1:" + std::to_string(ports_.front); }
  // One control command; answers the answer line.
  std::string Control(const std::string& command);
  // The account's balance less its positions' profit (what moves only with
  // money in or out, fees and closes), from the "funds" command; -1 when
  // that gives none.
  double SettledBalance(const std::string& user);
  void KeepDataDir() { ownDir_ = false; }
  int pid() const { return pid_; }

 private:
  std::string dataDir_;
  bool ownDir_ = false;
  std::vector<std::string> extraArgs_;
  int pid_ = -1;
  Ports ports_;
};

// dlopen of a stand-in from dist/sim and dlsym of its decorated factory.
void* LoadStandIn(const std::string& name, const char* symbol, std::string* error);
std::string MakeTempDir();
void RemoveTree(const std::string& path);

}  // namespace simtest
