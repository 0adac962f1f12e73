#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <dlfcn.h>
#include <link.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Sync.h"

// glibc 2.36 declares pidfd_open and pidfd_send_signal without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;

namespace platform {
namespace {

std::string ReadLink(const std::string& path) {
  std::string buf(256, '\0');
  for (;;) {
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buf.size()) return buf.substr(0, static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return "";
  std::string out = real;
  free(real);
  return out;
}

// Children whose Process object went away while they still ran. Reaped by
// the next Spawn or Process destruction after they end, so none stays a
// zombie for long and no reaper thread is needed.
std::mutex gOrphansMutex;  // guards gOrphans
std::vector<int> gOrphans;

void ReapOrphans() {
  std::lock_guard<std::mutex> lock(gOrphansMutex);
  gOrphans.erase(std::remove_if(gOrphans.begin(), gOrphans.end(),
                                [](int pid) {
                                  int status;
                                  int r = waitpid(pid, &status, WNOHANG);
                                  return r == pid || (r < 0 && errno == ECHILD);
                                }),
                 gOrphans.end());
}

// Polls a pidfd (and optionally one more fd) until the deadline.
// Returns the poll() result, -1 only on real errors.
int PollUntil(pollfd* pfds, nfds_t count, const WaitDeadline& deadline, int capMs) {
  int ms = deadline.PollMs();
  if (capMs >= 0 && (ms < 0 || ms > capMs)) ms = capMs;
  int r = poll(pfds, count, ms);
  if (r < 0 && errno == EINTR) return 0;
  return r;
}

}  // namespace

std::string ExecutablePath() { return ReadLink("/proc/self/exe"); }

std::string ExecutableFolder() { return FolderOf(ExecutablePath()); }

std::string ModuleFolderOf(const void* addr) {
  Dl_info info;
  link_map* map = nullptr;
  if (dladdr1(addr, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map) return "";
  // The main program's entry has an empty name.
  if (!map->l_name || !*map->l_name) return ExecutableFolder();
  std::string real = RealPath(map->l_name);
  return FolderOf(real.empty() ? std::string(map->l_name) : real);
}

std::vector<std::string> SplitCommandLine(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// ---- Process ----

std::unique_ptr<Process> Process::Spawn(const std::string& program, const std::vector<std::string>& args,
                                        const std::string& workDir, std::string* error,
                                        const std::vector<std::string>& extraEnv,
                                        const std::string& outputFile) {
  ReapOrphans();
  // The output file is opened here, so that a failure says why; the child
  // gets it as its descriptors 1 and 2 (dup2 clears close-on-exec there).
  int outFd = -1;
  if (!outputFile.empty()) {
    outFd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (outFd < 0) {
      if (error) *error = "cannot open " + outputFile + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The child's environment: ours, less the names extraEnv sets, then extraEnv.
  char** envp = environ;
  std::vector<char*> env;
  if (!extraEnv.empty()) {
    auto sameName = [](const char* entry, const std::string& extra) {
      size_t eq = extra.find('=');
      size_t len = eq == std::string::npos ? extra.size() : eq;
      return std::strncmp(entry, extra.c_str(), len) == 0 && entry[len] == '=';
    };
    for (char** e = environ; e && *e; ++e) {
      bool replaced = false;
      for (const std::string& x : extraEnv) replaced = replaced || sameName(*e, x);
      if (!replaced) env.push_back(*e);
    }
    for (const std::string& x : extraEnv) env.push_back(const_cast<char*>(x.c_str()));
    env.push_back(nullptr);
    envp = env.data();
  }

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  // Our ignored signals (SIGPIPE) and blocked masks are not the child's business.
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  if (outFd >= 0) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
  }

  pid_t pid = -1;
  int rc = program.find('/') != std::string::npos
               ? posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp)
               : posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (outFd >= 0) close(outFd);
  if (rc != 0) {
    if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
    return nullptr;
  }
  int pidfd = pidfd_open(pid, 0);
  if (pidfd < 0) {
    int err = errno;
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
    if (error) *error = "cannot watch " + program + " (pidfd_open): " + std::strerror(err);
    return nullptr;
  }
  return std::unique_ptr<Process>(new Process(pid, pidfd, true));
}

std::unique_ptr<Process> Process::Open(int pid) {
  if (pid <= 0) return nullptr;
  int pidfd = pidfd_open(pid, 0);
  if (pidfd < 0) return nullptr;
  return std::unique_ptr<Process>(new Process(pid, pidfd, false));
}

Process::~Process() {
  if (child_) {
    bool orphan = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!reaped_) {
        pollfd pfd{pidfd_, POLLIN, 0};
        if (poll(&pfd, 1, 0) > 0)
          ReapLocked();
        else
          orphan = true;
      }
    }
    ReapOrphans();
    if (orphan) {
      std::lock_guard<std::mutex> lock(gOrphansMutex);
      gOrphans.push_back(pid_);
    }
  }
  close(pidfd_);
}

void Process::ReapLocked() {
  if (!child_ || reaped_) return;
  int status = 0;
  int r;
  do {
    r = waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    reaped_ = true;
    if (WIFEXITED(status))
      exitCode_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      exitCode_ = 128 + WTERMSIG(status);
  } else if (r < 0) {
    reaped_ = true;  // reaped elsewhere (or SIGCHLD ignored): the code is lost
  }
}

int Process::PollEnded(int timeoutMs) {
  pollfd pfd{pidfd_, POLLIN, 0};
  int r = poll(&pfd, 1, timeoutMs);
  if (r < 0) return errno == EINTR ? 0 : -1;
  if (r == 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  ReapLocked();
  return 1;
}

bool Process::Wait(uint32_t timeoutMs) {
  WaitDeadline deadline(timeoutMs);
  for (;;) {
    int r = PollEnded(deadline.PollMs());
    if (r != 0) return r > 0;
    if (deadline.Expired()) return false;
  }
}

int Process::WaitWithEvent(Event* event, uint32_t timeoutMs) {
  if (!event) return Wait(timeoutMs) ? 0 : -1;
  WaitDeadline deadline(timeoutMs);
  for (;;) {
    if (PollEnded(0) > 0) return 0;
    if (event->Wait(0)) return 1;
    if (deadline.Expired()) return -1;
    pollfd pfds[2] = {{pidfd_, POLLIN, 0}, {event->pollFd(), POLLIN, 0}};
    // Without an eventfd the event is looked at in short slices.
    bool hasEventFd = event->pollFd() >= 0;
    if (PollUntil(pfds, hasEventFd ? 2 : 1, deadline, hasEventFd ? -1 : 10) < 0) return -1;
  }
}

bool Process::IsRunning() { return PollEnded(0) == 0; }

int Process::ExitCode() {
  if (PollEnded(0) <= 0) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  return exitCode_;
}

bool Process::Terminate() {
  if (pidfd_send_signal(pidfd_, SIGKILL, nullptr, 0) == 0) return true;
  return errno == ESRCH;  // already gone
}

// ---- lookups ----

std::vector<int> FindProcessesByPath(const std::string& exePath) {
  std::vector<int> pids;
  std::string want = RealPath(exePath);
  if (want.empty()) want = exePath;  // the file may be gone while its process runs
  // The kernel marks a program whose file was replaced or removed; it is
  // still the program started from that path.
  const std::string deleted = want + " (deleted)";
  DIR* dir = opendir("/proc");
  if (!dir) return pids;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::string exe = ReadLink(std::string("/proc/") + entry->d_name + "/exe");
    if (exe == want || exe == deleted) pids.push_back(static_cast<int>(pid));
  }
  closedir(dir);
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::string ProcessExecutable(int pid) {
  if (pid <= 0) return "";
  return ReadLink("/proc/" + std::to_string(pid) + "/exe");
}

int CurrentProcessId() { return static_cast<int>(getpid()); }

}  // namespace platform
