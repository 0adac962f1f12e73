// A second process for the platform tests: serves or connects to a pipe
// (optionally as another uid), holds an instance lock, or just waits to be
// ended. The exit code tells the test what happened.
//
//   serve <pipe>                  serve one client (pid, then wait for EOF); the
//                                 socket stays until the process ends
//   serve-as <uid> <socketPath>   bind as root, listen as uid, wait for EOF
//   connect-as <uid> <socketPath> connect as uid; exit 0 when the server closed
//                                 on us, 1 when it talked, 2 when connect failed
//   lock <name> <reportPipe>      report 'H' (held) or 'B' (busy), wait for EOF
//   event <name> <pipe>           open the named event, report its state ('1'
//                                 set, '0' not), then obey one-letter commands
//                                 until EOF: 'w' wait (answer 'W' when woken),
//                                 's' set ('S'), 'q' state ('1' or '0')
//   sleep                         wait until killed
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Pipe.h"
#include "platform/Sync.h"

namespace {

bool DropTo(unsigned uid) {
  if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) {
    std::perror("drop privileges");
    return false;
  }
  prctl(PR_SET_DUMPABLE, 1);  // keep /proc/self readable for the sanitizers
  return true;
}

bool FillAddress(const char* path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr->sun_path) return false;
  std::strcpy(addr->sun_path, path);
  return true;
}

void DrainUntilEof(int fd) {
  char buf[256];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}

int Serve(const std::string& pipe) {
  std::string error;
  auto server = platform::PipeServer::Create(pipe, 0, &error);  // keeps listening: its socket file stays
  if (!server) {
    std::fprintf(stderr, "serve: %s\n", error.c_str());
    return 3;
  }
  auto conn = server->Accept(&error);
  if (!conn) return 4;
  int32_t pid = getpid();
  if (!conn->WriteAll(&pid, sizeof pid)) return 5;
  char c;
  while (conn->Read(&c, 1) > 0) {
  }
  return 0;
}

int ServeAs(unsigned uid, const char* path) {
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return 3;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  unlink(path);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::perror("serve-as bind");
    return 3;
  }
  // The listener's credentials are taken at listen(): the clients see uid.
  if (!DropTo(uid) || listen(fd, 1) != 0) return 3;
  int conn = accept(fd, nullptr, nullptr);
  if (conn < 0) return 4;
  DrainUntilEof(conn);
  return 0;
}

int ConnectAs(unsigned uid, const char* path) {
  sockaddr_un addr;
  if (!FillAddress(path, &addr) || !DropTo(uid)) return 3;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::perror("connect-as");
    return 2;
  }
  char c;
  ssize_t n = read(fd, &c, 1);
  if (n == 0 || (n < 0 && errno == ECONNRESET)) return 0;
  return 1;
}

int Lock(const std::string& name, const std::string& reportPipe) {
  bool held = false;
  std::string error;
  auto lock = platform::InstanceLock::Acquire(name, &held, &error);
  if (!lock && !held) {
    std::fprintf(stderr, "lock: %s\n", error.c_str());
    return 3;
  }
  auto conn = platform::ConnectPipe(reportPipe, 10000, &error);
  if (!conn) {
    std::fprintf(stderr, "lock report: %s\n", error.c_str());
    return 4;
  }
  char state = lock ? 'H' : 'B';
  if (!conn->WriteAll(&state, 1)) return 5;
  char c;
  while (conn->Read(&c, 1) > 0) {
  }
  return 0;
}

int EventPeer(const std::string& name, const std::string& pipe) {
  std::string error;
  auto event = platform::NamedEvent::Open(name, &error);
  if (!event) {
    std::fprintf(stderr, "event: %s\n", error.c_str());
    return 3;
  }
  auto conn = platform::ConnectPipe(pipe, 10000, &error);
  if (!conn) {
    std::fprintf(stderr, "event report: %s\n", error.c_str());
    return 4;
  }
  char state = event->IsSet() ? '1' : '0';
  if (!conn->WriteAll(&state, 1)) return 5;
  char command;
  while (conn->Read(&command, 1) > 0) {
    char answer = '?';
    if (command == 'w')
      answer = event->Wait(platform::kInfinite) == 0 ? 'W' : 'F';
    else if (command == 's') {
      event->Set();
      answer = 'S';
    } else if (command == 'q')
      answer = event->IsSet() ? '1' : '0';
    if (!conn->WriteAll(&answer, 1)) return 5;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  alarm(60);  // never outlive a broken test for long
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "serve" && argc == 3) return Serve(argv[2]);
  if (mode == "serve-as" && argc == 4) return ServeAs(std::strtoul(argv[2], nullptr, 10), argv[3]);
  if (mode == "connect-as" && argc == 4) return ConnectAs(std::strtoul(argv[2], nullptr, 10), argv[3]);
  if (mode == "lock" && argc == 4) return Lock(argv[2], argv[3]);
  if (mode == "event" && argc == 4) return EventPeer(argv[2], argv[3]);
  if (mode == "sleep") {
    for (;;) pause();
  }
  std::fprintf(stderr, "usage: %s serve|serve-as|connect-as|lock|event|sleep ...\n", argv[0]);
  return 64;
}
