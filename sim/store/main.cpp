// simstore [--root <folder>] [--port <n>] [--config <ini>]
// Serves <root> (default <program folder>/config/simstore/objects) on
// 127.0.0.1:<port> (default 41220; 0 takes a free one) with the key pair of
// <ini> (default <program folder>/config/simstore/simstore.ini, [Store]
// AccessId, AccessKey, Region). Prints "simstore port=<n>" once listening;
// fault lines on standard input are answered on standard output. Ends on
// SIGTERM or SIGINT.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "StoreServer.h"
#include "platform/Process.h"
#include "platform/Profile.h"

namespace {

std::string ProgramFolder() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  return path.substr(0, path.rfind('/'));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string home = ProgramFolder();
  simstore::StoreConfig config;
  config.root = home + "/config/simstore/objects";
  std::string ini = home + "/config/simstore/simstore.ini";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--root") {
      config.root = value;
    } else if (name == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) {
        std::fprintf(stderr, "simstore: --port takes 0 to 65535\n");
        return 2;
      }
      config.port = std::uint16_t(port);
    } else if (name == "--config") {
      ini = value;
    } else {
      std::fprintf(stderr, "simstore: unknown option %s\n", name.c_str());
      return 2;
    }
  }
  config.accessId = platform::ProfileGetString(ini, "Store", "AccessId", "");
  config.accessKey = platform::ProfileGetString(ini, "Store", "AccessKey", "");
  config.region = platform::ProfileGetString(ini, "Store", "Region", "accelerate");
  if (config.accessId.empty() || config.accessKey.empty())
    std::fprintf(stderr, "simstore: %s holds no key pair: every request is refused\n", ini.c_str());

  // The signals are taken by this thread alone.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  simstore::StoreServer server(config);
  std::string why;
  if (!server.Start(&why)) {
    std::fprintf(stderr, "simstore: cannot listen on 127.0.0.1:%u: %s\n", unsigned(config.port), why.c_str());
    return 1;
  }
  std::printf("simstore port=%u\n", unsigned(server.Port()));
  std::fflush(stdout);

  // Fault lines and the stop signals, on this thread.
  const int sfd = signalfd(-1, &stop, SFD_CLOEXEC);
  std::string pending;
  bool input = true;
  for (;;) {
    pollfd fds[2] = {{sfd, POLLIN, 0}, {input ? 0 : -1, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) break;
    if (fds[1].revents != 0) {
      char buf[4096];
      const ssize_t n = ::read(0, buf, sizeof buf);
      if (n <= 0) {
        input = false;  // no more faults; serving goes on
        continue;
      }
      pending.append(buf, size_t(n));
      for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::printf("%s\n", server.Command(line).c_str());
        std::fflush(stdout);
      }
    }
  }
  server.Stop();
  std::fflush(stdout);
  _exit(0);
}
