// Test helper: simfront started from the installation tree with its quote
// and history servers on ephemeral ports, a settings file and an account
// file of the test's own, ended by its pid; its control port.
#pragma once
#include <string>
#include <vector>

namespace mftest {

class SimQuoteServer {
 public:
  // heartbeatMs: the interval the key answers carry; idleDropMs: how long
  // simfront lets a link stay silent before closing it (0: always).
  SimQuoteServer(std::string folder, int heartbeatMs, int idleDropMs = 0);
  ~SimQuoteServer();
  // More simfront settings (whole sections), written before Start.
  void SetExtraSettings(std::string text) { extra_ = std::move(text); }
  // More command-line arguments (such as "--start-time"), given last.
  void SetExtraArgs(std::vector<std::string> args) { extraArgs_ = std::move(args); }
  bool Start(std::string* error);
  void Stop();
  int quotePort() const { return quote_; }
  int historyPort() const { return history_; }
  int frontPort() const { return front_; }
  // Its quote (Q1) and history (H1) server as AccessGateway list entries of
  // company SIM.
  std::string AccessEntries() const;
  std::string Control(const std::string& line);
  // simfront's standard error so far.
  std::string Output() const;

 private:
  std::string folder_;
  int heartbeatMs_;
  int idleDropMs_;
  std::string extra_;
  std::vector<std::string> extraArgs_;
  int pid_ = -1;
  int quote_ = 0, history_ = 0, control_ = 0, front_ = 0;
};

}  // namespace mftest
