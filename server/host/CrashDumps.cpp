#include "CrashDumps.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include <platform/CrashHandler.h>

namespace servicehost {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kMaxFolder = 256;

char gFolder[kMaxFolder + 1];
int gKeep = 1;
struct sigaction gPlatformAction[NSIG];

void Print(const char* a, const char* b = "") {
  ssize_t ignored = ::write(STDOUT_FILENO, a, std::strlen(a));
  ignored = ::write(STDOUT_FILENO, b, std::strlen(b));
  ignored = ::write(STDOUT_FILENO, "\n", 1);
  (void)ignored;
}

// Creates the folder one path element at a time (signal-safe calls only).
bool CreateFolders() {
  char prefix[kMaxFolder + 1];
  for (size_t i = 1; gFolder[i - 1] != '\0'; ++i) {
    if (gFolder[i] == '/' || gFolder[i] == '\0') {
      std::memcpy(prefix, gFolder, i);
      prefix[i] = '\0';
      struct stat st;
      if (::stat(prefix, &st) != 0 && ::mkdir(prefix, 0700) != 0) {
        Print("Failed to create directory ", gFolder);
        return false;
      }
    }
  }
  return true;
}

bool IsDump(const char* name) {
  const size_t n = std::strlen(name);
  return n >= 4 && std::strcmp(name + n - 4, ".dmp") == 0;
}

// Deletes the dumps with the lowest names (the oldest: names begin with the
// date) while keepCount or more exist.
void PruneOldDumps() {
  for (;;) {
    const int fd = ::open(gFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    char oldest[256] = {};
    int count = 0;
    alignas(8) char buffer[4096];
    for (;;) {
      const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof(buffer));
      if (n <= 0) break;
      for (long off = 0; off < n;) {
        auto* entry = reinterpret_cast<struct dirent64*>(buffer + off);
        off += entry->d_reclen;
        if (!IsDump(entry->d_name)) continue;
        ++count;
        if (oldest[0] == '\0' || std::strcmp(entry->d_name, oldest) < 0) {
          std::strncpy(oldest, entry->d_name, sizeof(oldest) - 1);
        }
      }
    }
    ::close(fd);
    if (count < gKeep || oldest[0] == '\0') return;
    char path[kMaxFolder + 256 + 1];
    std::memcpy(path, gFolder, std::strlen(gFolder) + 1);
    std::strncat(path, oldest, sizeof(path) - std::strlen(path) - 1);
    if (::unlink(path) != 0 && ::rmdir(path) != 0) {
      Print("Failed to delete old file ", path);
      return;
    }
  }
}

void OnCrash(int sig, siginfo_t* info, void* context) {
  if (CreateFolders()) PruneOldDumps();
  const struct sigaction& next = gPlatformAction[sig];
  if ((next.sa_flags & SA_SIGINFO) != 0 && next.sa_sigaction != nullptr) {
    next.sa_sigaction(sig, info, context);
  } else if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN) {
    next.sa_handler(sig);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

bool InstallCrashDumps(const std::string& folder, int keepCount) {
  if (folder.size() > kMaxFolder) {
    Print("Failed to create directory ", folder.c_str());
    return false;
  }
  std::memcpy(gFolder, folder.c_str(), folder.size() + 1);
  gKeep = keepCount < 1 ? 1 : keepCount;
  if (!platform::InstallCrashHandler(folder + "%TServiceHost.dmp")) return false;
  for (int sig : kSignals) {
    struct sigaction mine {};
    mine.sa_sigaction = OnCrash;
    mine.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&mine.sa_mask);
    ::sigaction(sig, &mine, &gPlatformAction[sig]);
  }
  return true;
}

}  // namespace servicehost
