/*
 * Starts simfront as a child process, reads the ports it announces on its standard output, sends
 * single commands to its control port and ends it. The functions keep no state of their own: the
 * caller holds the pid and the ports and passes them back in. Launch comes first, since the
 * control port is known only from the line it reads.
 */
#include "SimfrontLaunch.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern char** environ;

namespace mftest {
namespace {

// The leading space and the "=" make the name match as a whole word, so the line's first word is
// not found. For " quote=5001" the number starts at 5 + 2 = 7 past the match; a missing name gives
// 0.
int PortOf(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(" " + name + "=");
  return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + name.size() + 2);
}

}  // namespace

bool LaunchSimfront(std::vector<std::string> args, const std::string& errFile, int waitMs, int* pid,
                    std::string* portsLine, SimfrontPorts* ports, std::string* error) {
  const std::string program = args.at(0);
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy made on descriptor 1 does not
  // inherit the flag and stays open there.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    *error = "pipe failed";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int rc = ::posix_spawn(pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    *pid = -1;
    *error = "cannot start " + program;
    return false;
  }
  std::string line;
  char c;
  // Reads byte by byte until a newline, the end of the output or a timeout. The end is seen when
  // the child dies early, because the parent's own write end is closed by now.
  pollfd p{out[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && ::poll(&p, 1, waitMs) == 1 && ::read(out[0], &c, 1) == 1) line += c;
  ::close(out[0]);
  ports->front = PortOf(line, "front");
  ports->control = PortOf(line, "control");
  ports->quote = PortOf(line, "quote");
  ports->history = PortOf(line, "history");
  ports->cloud = PortOf(line, "cloud");
  *portsLine = line;
  return true;
}

void EndSimfront(int* pid) {
  if (*pid <= 0) return;
  ::kill(*pid, SIGTERM);
  // Waits without a time limit and reaps the child, so no zombie is left.
  int status = 0;
  ::waitpid(*pid, &status, 0);
  *pid = -1;
}

std::string SimfrontControl(int port, const std::string& command, int waitMs) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const std::string text = command + "\n";
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    char c;
    // waitMs applies to each byte. The newline ends the answer and is not part of it; a failed
    // connect leaves the answer empty.
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, waitMs) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') answer += c;
  }
  ::close(fd);
  return answer;
}

}  // namespace mftest
