#include "SimQuoteServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace mftest {
namespace {

// The shipped account line of user "demo", password "demo1234".
const char kDemoAccount[] =
    "demo:pbkdf2-sha256:100000:a2712a2900461e10676d99089f02cdec:"
    "733cbb196c3758020cb5e1cdf1cd7888cbe093a3ce244d07d0370f0dcb0c670a\n";

int PortOf(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(" " + name + "=");
  return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + name.size() + 2);
}

}  // namespace

SimQuoteServer::SimQuoteServer(std::string folder, int heartbeatMs, int idleDropMs)
    : folder_(std::move(folder)), heartbeatMs_(heartbeatMs), idleDropMs_(idleDropMs) {}

SimQuoteServer::~SimQuoteServer() { Stop(); }

bool SimQuoteServer::Start(std::string* error) {
  const std::string accounts = folder_ + "/accounts.txt";
  std::ofstream(accounts) << "# test accounts\n" << kDemoAccount;
  ::chmod(accounts.c_str(), 0600);
  std::ofstream(folder_ + "/simfront.ini") << "[QuoteServer]\nHeartbeatMs=" << heartbeatMs_
                                           << "\nIdleDropMs=" << idleDropMs_ << "\nAccountFile=accounts.txt\n"
                                           << extra_;
  const std::string program = std::string(KORVANE_DIST) + "/simfront";
  std::vector<std::string> args = {program,           "--settings", folder_ + "/simfront.ini",
                                   "--data",          folder_ + "/simdata",
                                   "--server-config", folder_ + "/serverconfig",
                                   "--port",          "0",
                                   "--tls-port",      "0",
                                   "--ns-port",       "0",
                                   "--control-port",  "0",
                                   "--quote-port",    "0",
                                   "--history-port",  "0"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    *error = "pipe failed";
    return false;
  }
  const std::string errFile = folder_ + "/simfront.err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int rc = ::posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    pid_ = -1;
    *error = "cannot start " + program;
    return false;
  }
  std::string line;
  char c;
  pollfd p{out[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) == 1 && ::read(out[0], &c, 1) == 1) line += c;
  ::close(out[0]);
  quote_ = PortOf(line, "quote");
  history_ = PortOf(line, "history");
  control_ = PortOf(line, "control");
  front_ = PortOf(line, "front");
  if (quote_ == 0 || history_ == 0 || control_ == 0) {
    *error = "no ports line from simfront: " + line + Output();
    return false;
  }
  return true;
}

void SimQuoteServer::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string SimQuoteServer::Control(const std::string& line) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(control_));
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const std::string text = line + "\n";
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    char c;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 5000) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') answer += c;
  }
  ::close(fd);
  return answer;
}

std::string SimQuoteServer::Output() const {
  std::ifstream in(folder_ + "/simfront.err");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace mftest
