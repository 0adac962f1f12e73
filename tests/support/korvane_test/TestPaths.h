// Where a test program finds the folders of the build it belongs to: at run
// time, from the program's own location. The test programs' compile lines
// then name no build or source folder (a definition such as
// KORVANE_DIST="<build>/dist" expands to InBuild("dist") instead, see
// korvane_test_paths in cmake/Korvane.cmake), so the same sources compiled in
// another build folder or worktree are the same compiles and ccache hands
// them over.
//
// The build folder is the nearest folder above the running program that
// holds CMakeCache.txt; the source folder is the one that cache names.
// Every test program (and the test-support libraries that use a folder)
// sees this header through the test programs' precompiled header or a
// forced include. Products never use it: what they look up stays relative
// to their own installation.
#pragma once
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace korvane_test {
namespace test_paths_detail {

struct Folders {
  std::string build;
  std::string source;
};

[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "korvane_test: %s\n", why.c_str());
  std::fflush(stderr);
  std::abort();
}

inline const Folders& Find() {
  static const Folders folders = [] {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) Fail("cannot read /proc/self/exe to find the build folder");
    std::string dir(exe, static_cast<size_t>(n));
    Folders found;
    struct stat st {};
    while (true) {
      const size_t slash = dir.rfind('/');
      if (slash == std::string::npos || slash == 0) {
        Fail("no CMakeCache.txt above " + std::string(exe, static_cast<size_t>(n)) +
             ": a test program runs from its build folder");
      }
      dir.resize(slash);
      if (stat((dir + "/CMakeCache.txt").c_str(), &st) == 0) break;
    }
    found.build = dir;
    std::ifstream cache(dir + "/CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
      if (line.compare(0, key.size(), key) == 0) {
        found.source = line.substr(key.size());
        break;
      }
    }
    if (found.source.empty()) Fail(dir + "/CMakeCache.txt names no source folder (CMAKE_HOME_DIRECTORY)");
    return found;
  }();
  return folders;
}

// base joined with relative ("" is base itself); the text lives as long as
// the program, so a caller may keep the pointer as it kept the literal.
inline const char* Joined(const std::string& base, const char* relative) {
  static std::mutex lock;
  static std::map<std::string, std::string> made;
  std::string path = base;
  if (relative != nullptr && *relative != '\0') path += (*relative == '/' ? "" : "/") + std::string(relative);
  const std::lock_guard<std::mutex> hold(lock);
  return made.emplace(path, path).first->second.c_str();
}

}  // namespace test_paths_detail

// A path below the build folder, e.g. InBuild("dist/server/plugins").
inline const char* InBuild(const char* relative) {
  return test_paths_detail::Joined(test_paths_detail::Find().build, relative);
}

// A path below the source folder, e.g. InSource("shell/config").
inline const char* InSource(const char* relative) {
  return test_paths_detail::Joined(test_paths_detail::Find().source, relative);
}

}  // namespace korvane_test
