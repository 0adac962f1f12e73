#include "SimFrontProcess.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace simtest {

std::string MakeTempDir() {
  char tmpl[] = "/tmp/simfront-test-XXXXXX";
  char* d = mkdtemp(tmpl);
  return d ? d : "";
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void* LoadStandIn(const std::string& name, const char* symbol, std::string* error) {
  std::string path = std::string(KORVANE_DIST) + "/sim/" + name + ".so";
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    *error = dlerror();
    return nullptr;
  }
  void* f = dlsym(lib, symbol);
  if (f == nullptr) *error = std::string("no ") + symbol + " in " + path;
  return f;
}

SimFrontProcess::SimFrontProcess(std::string dataDir, std::vector<std::string> extraArgs)
    : dataDir_(std::move(dataDir)), extraArgs_(std::move(extraArgs)) {
  if (dataDir_.empty()) {
    dataDir_ = MakeTempDir();
    ownDir_ = true;
  }
}

SimFrontProcess::~SimFrontProcess() {
  Stop();
  if (ownDir_) RemoveTree(dataDir_);
}

bool SimFrontProcess::Start(std::string* error) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    *error = "pipe failed";
    return false;
  }
  std::string program = std::string(KORVANE_DIST) + "/simfront";
  // The fixed contract list on a pinned trading day, unless a test says
  // otherwise (later arguments win); data files go below the data folder.
  std::vector<std::string> args = {program,       "--data",       dataDir_,
                                   "--port",      "0",            "--tls-port",
                                   "0",           "--ns-port",    "0",
                                   "--control-port", "0",         "--quote-port",
                                   "0",           "--history-port", "0",
                                   "--xone-port", "0",            "--xone-ns-port", "0",
                                   "--xone-tls-port", "0",
                                   "--xone-port", "0",            "--xone-ns-port", "0",            "--ufx-port", "0",
                                   "--kingstar-port", "0",
                                   "--cloud-port", "0",
                                   "--tick-ms",
                                   "50",          "--trading-day", "20230601",
                                   "--instruments", std::string(KORVANE_DIST) + "/config/simfront/instruments-fixed.csv",
                                   "--server-config", serverConfig()};
  args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  int rc = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    *error = "cannot start " + program;
    pid_ = -1;
    return false;
  }
  std::string line;
  char c;
  while (true) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0 || read(out[0], &c, 1) != 1) break;
    if (c == '\n') break;
    line += c;
  }
  close(out[0]);
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    size_t eq = word.find('=');
    if (eq == std::string::npos) continue;
    std::string k = word.substr(0, eq), v = word.substr(eq + 1);
    if (k == "front") ports_.front = std::atoi(v.c_str());
    if (k == "front6") ports_.front6 = std::atoi(v.c_str());
    if (k == "tls") ports_.tls = std::atoi(v.c_str());
    if (k == "nameserver") ports_.nameServer = std::atoi(v.c_str());
    if (k == "control") ports_.control = std::atoi(v.c_str());
    if (k == "quote") ports_.quote = std::atoi(v.c_str());
    if (k == "history") ports_.history = std::atoi(v.c_str());
    if (k == "xone") ports_.xone = std::atoi(v.c_str());
    if (k == "xonens") ports_.xoneNameServer = std::atoi(v.c_str());
    if (k == "xonetls") ports_.xoneTls = std::atoi(v.c_str());
    if (k == "ufx") ports_.ufx = std::atoi(v.c_str());
    if (k == "kingstar") ports_.kingstar = std::atoi(v.c_str());
    if (k == "cloud") ports_.cloud = std::atoi(v.c_str());
    if (k == "cert") ports_.cert = v;
  }
  if (ports_.front == 0 || ports_.control == 0) {
    *error = "simfront gave no ports: '" + line + "'";
    Stop();
    return false;
  }
  return true;
}

bool SimFrontProcess::Stop() {
  if (pid_ <= 0) return true;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double SimFrontProcess::SettledBalance(const std::string& user) {
  const std::string text = Control("funds " + user);
  const size_t at = text.find(" balance "), profit = text.find(" profit ");
  if (text.rfind("OK", 0) != 0 || at == std::string::npos || profit == std::string::npos) return -1;
  return std::strtod(text.c_str() + at + 9, nullptr) - std::strtod(text.c_str() + profit + 8, nullptr);
}

std::string SimFrontProcess::Control(const std::string& command) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(ports_.control));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return "ERR connect";
  }
  std::string line = command + "\n";
  if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
    close(fd);
    return "ERR send";
  }
  std::string answer;
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0 || read(fd, &c, 1) != 1 || c == '\n') break;
    answer += c;
  }
  close(fd);
  return answer;
}

}  // namespace simtest
