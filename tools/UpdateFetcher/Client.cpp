// The client's stop and start, and the final copy of an update's work folder.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Install.h"
#include "UpdateLog.h"

namespace updatefetcher {
namespace {

int PidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Waits for the process behind the pidfd to end, at most ms.
bool WaitEnd(int pidfd, int ms) {
  pollfd p{pidfd, POLLIN, 0};
  for (;;) {
    int rc = ::poll(&p, 1, ms);
    if (rc < 0 && errno == EINTR) continue;
    return rc > 0;
  }
}

std::vector<pid_t> ClientProcesses(const std::string& exe) {
  std::vector<pid_t> out;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return out;
  while (dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == ::getpid()) continue;
    std::string base = std::string("/proc/") + e->d_name;
    struct stat st;
    if (::stat(base.c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    char link[4096];
    ssize_t n = ::readlink((base + "/exe").c_str(), link, sizeof link - 1);
    if (n <= 0) continue;
    if (std::string(link, static_cast<size_t>(n)) == exe) out.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return out;
}

}  // namespace

bool InstallWorkDir(const std::string& workDir, const std::string& programDir,
                    const std::function<bool()>& cancelled) {
  InstallJournal journal(programDir);
  bool ok = journal.Begin();
  std::vector<tools::TreeEntry> entries;
  auto skip = [](const std::string& rel) { return rel == "log" || rel == "update.ini"; };
  ok = ok && tools::ListTree(workDir, skip, entries, journal.Report());
  auto stop = [&] {
    if (!cancelled || !cancelled()) return false;
    journal.Report().Fail(programDir, "the update was cancelled");
    return true;
  };
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const auto& e = entries[i];
    if (stop()) {
      ok = false;
      break;
    }
    ok = e.kind == tools::TreeEntry::kFolder ? journal.AddFolder(e.rel)
                                             : journal.Replace(e.rel, workDir + "/" + e.rel, e.kind);
  }
  struct stat st;
  if (ok && ::lstat((workDir + "/update.ini").c_str(), &st) == 0)
    ok = journal.Replace("update.ini", workDir + "/update.ini", tools::TreeEntry::kFile);
  ok = ok && !stop() && journal.Commit();
  if (!ok) {
    for (const auto& line : journal.Report().errors) Log(Printable("复制文件失败 " + line));
    journal.Rollback();
  }
  return ok;
}

bool CopyRunLog(const std::string& workDir, const std::string& programDir) {
  std::string to = programDir + "/log/tvupdate.log";
  tools::TreeReport report;
  bool ok = tools::MakeFolders(programDir + "/log") &&
            tools::CopyEntry(workDir + "/log/tvupdate.log", to + kNewSuffix, tools::TreeEntry::kFile, report) &&
            ::rename((to + kNewSuffix).c_str(), to.c_str()) == 0;
  if (!ok) ::unlink((to + kNewSuffix).c_str());
  return ok;
}

void StopClient(const std::string& programDir) {
  char real[PATH_MAX];
  std::string dir = ::realpath(programDir.c_str(), real) ? std::string(real) : programDir;
  for (pid_t pid : ClientProcesses(dir + "/" + kClientName)) {
    int fd = PidFd(pid);
    if (fd < 0) continue;  // already gone
    // Through the pidfd: a pid number the client left may already name
    // another process.
    ::syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0);
    if (!WaitEnd(fd, 5000)) {
      Log("the client did not end in 5,000 ms: killed");
      ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
      WaitEnd(fd, -1);
    }
    ::close(fd);
    ::waitpid(pid, nullptr, WNOHANG);  // ours only when we started it
  }
}

bool StartClient(const std::string& programDir) {
  std::string exe = programDir + "/" + kClientName;
  if (::access(exe.c_str(), X_OK) != 0) {
    Log(Printable("the client cannot be started: " + exe + ": " + std::strerror(errno)));
    return false;
  }
  const char* argv[] = {exe.c_str(), "end", nullptr};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::close(report[0]);
    // The signals this program blocks for its window's watch, and those it
    // ignores, are not the client's: it starts with none blocked and every
    // one at its default, so a stop's SIGTERM reaches it.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    // A grandchild of its own session, so it never is our zombie.
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    int err = 0;
    if (::chdir(programDir.c_str()) == 0) ::execv(exe.c_str(), const_cast<char* const*>(argv));
    err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  ::waitpid(pid, nullptr, 0);
  int err = 0;
  ssize_t n;
  while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n > 0) {
    Log(Printable("the client cannot be started: " + std::string(std::strerror(err))));
    return false;
  }
  Log("the client started");
  return true;
}

}  // namespace updatefetcher
