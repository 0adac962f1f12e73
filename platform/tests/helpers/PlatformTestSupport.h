// Shared pieces of the platform tests: a private pipe folder per test (so
// parallel tests never meet), unique pipe names, and the peer program.
#pragma once
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace platform::test {

// A fresh 0700 folder that KORVANE_PIPE_DIR points at while the object lives.
class TempPipeDir {
 public:
  TempPipeDir() {
    char tmpl[] = "/tmp/korvane-test-XXXXXX";
    const char* made = mkdtemp(tmpl);
    path_ = made ? made : "";
    setenv("KORVANE_PIPE_DIR", path_.c_str(), 1);
  }
  ~TempPipeDir() {
    unsetenv("KORVANE_PIPE_DIR");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempPipeDir(const TempPipeDir&) = delete;
  TempPipeDir& operator=(const TempPipeDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A pipe name in the system's own form, unique within this process.
inline std::string UniquePipeName(const std::string& stem) {
  static std::atomic<int> counter{0};
  return "\\\\.\\Pipe\\" + stem + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

inline std::string PeerProgram() { return std::string(KORVANE_TEST_BINARY_DIR) + "/platform_test_peer"; }

inline bool IsRoot() { return geteuid() == 0; }

}  // namespace platform::test
