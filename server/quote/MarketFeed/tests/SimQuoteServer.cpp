/*
 * Runs a simfront process for a test: it writes the account and settings files into the test's
 * folder, starts the program on free ports and keeps the ports it reports. Start must succeed
 * before Control or AccessEntries are of use, since both work with those ports. Extra settings and
 * arguments are read by Start, so they have to be set before it. The process lives until Stop or
 * the destructor ends it.
 */
#include "SimQuoteServer.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "SimfrontLaunch.h"

namespace mftest {
namespace {

// The shipped account line of user "demo", password "demo1234".
const char kDemoAccount[] =
    "demo:pbkdf2-sha256:100000:a2712a2900461e10676d99089f02cdec:"
    "733cbb196c3758020cb5e1cdf1cd7888cbe093a3ce244d07d0370f0dcb0c670a\n";

}  // namespace

SimQuoteServer::SimQuoteServer(std::string folder, int heartbeatMs, int idleDropMs)
    : folder_(std::move(folder)), heartbeatMs_(heartbeatMs), idleDropMs_(idleDropMs) {}

// Stopping twice does no harm, because the first stop sets the pid to -1.
SimQuoteServer::~SimQuoteServer() { Stop(); }

bool SimQuoteServer::Start(std::string* error) {
  const std::string accounts = folder_ + "/accounts.txt";
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // mode is changed and simfront reads it.
  std::ofstream(accounts) << "# test accounts\n" << kDemoAccount;
  ::chmod(accounts.c_str(), 0600);
  // The extra settings come last because they are whole sections; placed earlier, they would take
  // over the keys that follow them.
  std::ofstream(folder_ + "/simfront.ini") << "[QuoteServer]\nHeartbeatMs=" << heartbeatMs_
                                           << "\nIdleDropMs=" << idleDropMs_ << "\nAccountFile=accounts.txt\n"
                                           << extra_;
  const std::string program = std::string(KORVANE_DIST) + "/simfront";
  // Port 0 lets the system pick a free port, so runs side by side do not collide. The ports really
  // taken come back in the line simfront prints.
  std::vector<std::string> args = {program,           "--settings", folder_ + "/simfront.ini",
                                   "--data",          folder_ + "/simdata",
                                   "--server-config", folder_ + "/serverconfig",
                                   "--port",          "0",
                                   "--tls-port",      "0",
                                   "--ns-port",       "0",
                                   "--control-port",  "0",
                                   "--quote-port",    "0",
                                   "--history-port",  "0",
                                   "--xone-port",     "0",
                                   "--xone-ns-port",  "0",
                                   "--kingstar-port", "0",
                                   // No fixed port: the shipped cloud and UFX ports are other runs' to take.
                                   "--cloud-port",    "0",
                                   "--ufx-port",      "0"};
  args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
  std::string line;
  SimfrontPorts ports;
  // 60000 is the wait in milliseconds for each byte of the ports line, not for the whole start.
  if (!LaunchSimfront(std::move(args), folder_ + "/simfront.err", 60000, &pid_, &line, &ports, error)) return false;
  quote_ = ports.quote;
  history_ = ports.history;
  control_ = ports.control;
  front_ = ports.front;
  // Started, but without a port the tests need. The pid is kept, so Stop or the destructor still
  // ends the process. A missing front port is not an error here.
  if (quote_ == 0 || history_ == 0 || control_ == 0) {
    *error = "no ports line from simfront: " + line + Output();
    return false;
  }
  return true;
}

void SimQuoteServer::Stop() { EndSimfront(&pid_); }

std::string SimQuoteServer::Control(const std::string& line) { return SimfrontControl(control_, line, 5000); }

// Built from the current ports, so the entries carry port 0 until Start has succeeded.
std::string SimQuoteServer::AccessEntries() const {
  return "[QuoteAddr.1]\nCompanyNo=SIM\nName=Q1\nLink=Q\nAddress=127.0.0.1\nPort=" + std::to_string(quote_) +
         "\n[QuoteAddr.2]\nCompanyNo=SIM\nName=H1\nLink=H\nAddress=127.0.0.1\nPort=" + std::to_string(history_) + "\n";
}

// Reads the file afresh on each call, so later calls also give what simfront has written since.
std::string SimQuoteServer::Output() const {
  std::ifstream in(folder_ + "/simfront.err");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace mftest
