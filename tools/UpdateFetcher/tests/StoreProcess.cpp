#include "StoreProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace uftest {

std::string MakeTempDir(const char* what) {
  std::string tmpl = std::string("/tmp/updatefetcher-") + what + "-XXXXXX";
  char* d = mkdtemp(tmpl.data());
  return d ? d : "";
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    out.push_back(hex[md[i] >> 4]);
    out.push_back(hex[md[i] & 15]);
  }
  return out;
}

StoreProcess::StoreProcess() : dir_(MakeTempDir("store")), root_(dir_ + "/objects") {
  std::filesystem::create_directories(root_ + "/" + kBucket);
  WriteFile(dir_ + "/simstore.ini", std::string("[Store]\nRegion=accelerate\nAccessId=") + kAccessId +
                                        "\nAccessKey=" + kAccessKey + "\n");
}

StoreProcess::StoreProcess(bool shipped) : StoreProcess() { shipped_ = shipped; }

StoreProcess::~StoreProcess() {
  Stop();
  RemoveTree(dir_);
}

bool StoreProcess::Start() {
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  const std::string program = std::string(KORVANE_DIST) + "/simstore";
  const std::string root = root_, ini = dir_ + "/simstore.ini";
  std::vector<std::string> args = {program, "--root", root, "--port", "0", "--config", ini};
  if (shipped_) args = {program, "--port", "0"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  if (rc != 0) {
    pid_ = -1;
    return false;
  }
  const std::string line = ReadLine(30000);
  if (line.rfind("simstore port=", 0) != 0) return false;
  port_ = std::atoi(line.c_str() + 14);
  return port_ > 0;
}

void StoreProcess::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
  in_ = out_ = -1;
}

void StoreProcess::Put(const std::string& key, const std::string& bytes) const {
  WriteFile(root_ + "/" + kBucket + "/" + key, bytes);
}

std::string StoreProcess::ReadLine(int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const size_t nl = buffered_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
    if (left <= 0) return "";
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) return "";
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return "";
    buffered_.append(buf, size_t(n));
  }
}

std::string StoreProcess::Command(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(in_, text.data(), text.size()) != ssize_t(text.size())) return "";
  return ReadLine(30000);
}

std::string RawRequest(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
    char buf[4096];
    while (answer.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      answer.append(buf, size_t(n));
    }
  }
  ::close(fd);
  return answer.substr(0, answer.find("\r\n\r\n"));
}

Installation::Installation(const std::string& endpoint, const std::string& updateIni)
    : dir(MakeTempDir("install")), cache(dir + "-cache") {
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/UpdateFetcher", dir + "/UpdateFetcher");
  WriteFile(dir + "/config/UpdateFetcher.pri", "[Store]\nEndpoint=" + endpoint + "\nRegion=accelerate\nBucket=" +
                                                   kBucket + "\nAppId=1250000000\nAccessId=" + kAccessId +
                                                   "\nAccessKey=" + kAccessKey + "\n");
  ::chmod((dir + "/config/UpdateFetcher.pri").c_str(), 0600);
  WriteFile(dir + "/update.ini", updateIni);
}

std::unique_ptr<Installation> Installation::Shipped(const std::string& endpoint) {
  auto install = std::make_unique<Installation>(endpoint, ReadFile(std::string(KORVANE_DIST) + "/update.ini"));
  std::string pri = ReadFile(std::string(KORVANE_DIST) + "/config/UpdateFetcher.pri");
  const size_t at = pri.find("Endpoint=");
  if (at != std::string::npos) pri.replace(at, pri.find('\n', at) - at, "Endpoint=" + endpoint);
  WriteFile(install->dir + "/config/UpdateFetcher.pri", pri);
  return install;
}

Installation::~Installation() {
  RemoveTree(dir);
  RemoveTree(cache);
}

int Installation::Run(const std::vector<std::string>& args, const std::vector<std::string>& env) const {
  return Wait(Start(args, env));
}

int Installation::RunClosing(const std::vector<std::string>& args, const std::string& closeWhen,
                             const std::vector<std::string>& env) const {
  const int pid = Start(args, env);
  if (pid <= 0) return -1;
  auto logged = [&] { return (Logs() + ReadFile(dir + "/log/tvupdate.log")).find(closeWhen) != std::string::npos; };
  int status = 0;
  for (int i = 0; i < 60000 && !logged(); ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGTERM);
  return Wait(pid);
}

int Installation::Wait(int pid) {
  if (pid <= 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Installation::Start(const std::vector<std::string>& args, const std::vector<std::string>& env) const {
  std::vector<std::string> envs;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("XDG_CACHE_HOME=", 0) == 0 || entry.rfind("LANG=", 0) == 0 || entry.rfind("LC_ALL=", 0) == 0 ||
        entry.rfind("LC_MESSAGES=", 0) == 0)
      continue;
    envs.push_back(entry);
  }
  envs.push_back("XDG_CACHE_HOME=" + cache);
  bool lang = false;
  for (const std::string& e : env) lang = lang || e.rfind("LANG=", 0) == 0;
  if (!lang) envs.push_back("LANG=en_US.UTF-8");
  for (const std::string& e : env) envs.push_back(e);
  std::vector<std::string> argvs = {dir + "/UpdateFetcher"};
  argvs.insert(argvs.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : argvs) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

std::vector<std::string> Installation::WorkDirs() const {
  std::vector<std::string> dirs;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(cache + "/korvane/UpdateFetcher", ec))
    dirs.push_back(e.path().string());
  return dirs;
}

std::string Installation::Logs() const {
  std::string all;
  for (const std::string& d : WorkDirs()) all += ReadFile(d + "/log/tvupdate.log");
  return all;
}

std::string KillOnceGrown(int child, const std::string& file, long bytes) {
  for (;;) {
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 && st.st_size > bytes) break;
    int status;
    if (::waitpid(child, &status, WNOHANG) != 0) return "it ended before it was killed";
    std::this_thread::yield();
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? "" : "it was not ended by the kill";
}

}  // namespace uftest
