// Temporary folders of the test programs. Each is named after the process
// that made it (<temp>/<prefix>-<pid>-XXXXXX) and goes when that process is
// done with it: with its owner (TempFolder), or at the program's exit
// (RemoveAtExit), whether its cases passed or failed. A process that never
// got to its clean-up (killed at a timeout, or ended by a sanitizer's report,
// which exits without running destructors) leaves its folder behind; the
// next folder made with the same prefix removes those of processes that have
// ended (SweepLeftovers), so repeated runs do not fill the disk. (A process
// counts as ended when kill(pid, 0) finds no such process: the test runs
// that share a temporary folder must share a process-id namespace, as the
// runs on one machine do.)
//
// KORVANE_TEST_KEEP (set, not empty) keeps them all, for a look after a run.
// <temp> is $TMPDIR, else /tmp.
#pragma once
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace korvane_test {

inline bool KeepTestFolders() {
  const char* keep = std::getenv("KORVANE_TEST_KEEP");
  return keep != nullptr && *keep != '\0';
}

// A kept folder says so inside itself, so that no later sweep of another
// test process removes it as a leftover.
inline const char* KeptMarker() { return ".korvane-test-kept"; }
inline void MarkKept(const std::string& folder) {
  if (FILE* f = std::fopen((folder + "/" + KeptMarker()).c_str(), "w")) std::fclose(f);
}

inline std::string TempRoot() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string("/tmp");
}

namespace temp_folders_detail {

struct Registry {
  std::mutex lock;
  std::vector<std::pair<std::string, pid_t>> paths;
};

// Never destroyed: the exit handler below reads it after static objects may
// have gone.
inline Registry& Registered() {
  static Registry* registry = new Registry;
  return *registry;
}

inline void RemoveRegistered() {
  Registry& r = Registered();
  const std::lock_guard<std::mutex> hold(r.lock);
  for (const auto& [path, owner] : r.paths) {
    // A forked child that exits leaves its parent's folders to the parent.
    if (owner != ::getpid()) continue;
    if (KeepTestFolders()) {
      MarkKept(path);
      std::fprintf(stderr, "KORVANE_TEST_KEEP: kept %s\n", path.c_str());
      continue;
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
}

}  // namespace temp_folders_detail

// Removes `path` (a file or a folder) when this process exits normally.
inline void RemoveAtExit(const std::string& path) {
  temp_folders_detail::Registry& r = temp_folders_detail::Registered();
  const std::lock_guard<std::mutex> hold(r.lock);
  if (r.paths.empty()) std::atexit(temp_folders_detail::RemoveRegistered);
  r.paths.emplace_back(path, ::getpid());
}

// Removes <temp>/<prefix>-<pid>-* of every pid whose process has ended.
inline void SweepLeftovers(const std::string& prefix) {
  if (KeepTestFolders()) return;
  const std::string root = TempRoot();
  DIR* dir = ::opendir(root.c_str());
  if (dir == nullptr) return;
  const std::string head = prefix + "-";
  std::vector<std::string> gone;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, head.size(), head) != 0) continue;
    std::size_t end = head.size();
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    if (end == head.size() || end >= name.size() || name[end] != '-' || end - head.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name.substr(head.size(), end - head.size())));
    if (pid <= 0 || pid == ::getpid()) continue;
    const std::string path = root + "/" + name;
    if (::access((path + "/" + KeptMarker()).c_str(), F_OK) == 0) continue;  // kept on purpose
    if (::kill(pid, 0) == -1 && errno == ESRCH) gone.push_back(path);
  }
  ::closedir(dir);
  for (const std::string& path : gone) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
}

// A new folder <temp>/<prefix>-<pid>-XXXXXX (the leftovers of ended
// processes under the same prefix removed first); aborts when none can be
// made.
inline std::string MakeTempFolder(const std::string& prefix) {
  SweepLeftovers(prefix);
  std::string path = TempRoot() + "/" + prefix + "-" + std::to_string(::getpid()) + "-XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) {
    std::perror(("korvane_test: mkdtemp " + path).c_str());
    std::abort();
  }
  return path;
}

// A temporary folder that lives as long as the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix) : path_(MakeTempFolder(prefix)) {}
  ~TempFolder() {
    if (KeepTestFolders()) {
      MarkKept(path_);
      std::fprintf(stderr, "KORVANE_TEST_KEEP: kept %s\n", path_.c_str());
      return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace korvane_test
