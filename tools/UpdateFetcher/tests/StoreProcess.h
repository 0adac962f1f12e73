// The tests' simstore: dist/simstore started on a folder of their own with a
// key pair of their own on a free port; its fault lines over its standard
// input. Also a test installation (the program copied into a temporary
// folder, as the updater finds its installation from its own path).
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace uftest {

std::string MakeTempDir(const char* what);
void RemoveTree(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
std::string Sha256Hex(const std::string& bytes);

inline constexpr const char* kAccessId = "KVtestid";
inline constexpr const char* kAccessKey = "test-secret-key-0123456789";
inline constexpr const char* kBucket = "korvane-1250000000";

class StoreProcess {
 public:
  StoreProcess();  // root <dir>/objects, key pair <dir>/simstore.ini
  // shipped: the installation's own root and key pair (dist/config/simstore).
  explicit StoreProcess(bool shipped);
  ~StoreProcess();
  bool Start();
  void Stop();
  int Port() const { return port_; }
  const std::string& Root() const { return root_; }
  // Puts an object at <root>/<bucket>/<key>.
  void Put(const std::string& key, const std::string& bytes) const;
  // A fault line; its answer.
  std::string Command(const std::string& line);
  std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::string ReadLine(int timeoutMs);
  std::string dir_, root_;
  bool shipped_ = false;
  int pid_ = -1, in_ = -1, out_ = -1, port_ = 0;
  std::string buffered_;
};

// Waits until `file` (the undo folder's list of added files) holds more than
// `bytes`, then ends `child` with SIGKILL and reaps it. Empty when it was
// killed that way; else why not (it ended first, or was not killed).
std::string KillOnceGrown(int child, const std::string& file, long bytes);

// Sends a raw request to 127.0.0.1:port and returns the answer's status
// line and headers (the body is not read).
std::string RawRequest(int port, const std::string& request);

// A test installation: <dir>/UpdateFetcher, config/UpdateFetcher.pri naming
// the endpoint and the tests' key pair, update.ini as given.
struct Installation {
  std::string dir, cache;
  explicit Installation(const std::string& endpoint, const std::string& updateIni);
  // A copy of the built installation's program, store settings (with its
  // key pair; the endpoint made `endpoint`) and update.ini.
  static std::unique_ptr<Installation> Shipped(const std::string& endpoint);
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;
  ~Installation();
  // Runs the program with args under env additions; its exit code.
  int Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const;
  // The same for a run whose window waits for the user (a failed update or
  // restore): once a run's log, or the log a failed window copied into the
  // installation, holds closeWhen, the window is closed with SIGTERM (the
  // desktop's close).
  int RunClosing(const std::vector<std::string>& args, const std::string& closeWhen,
                 const std::vector<std::string>& env = {}) const;
  // The same without waiting: the process id, for Wait.
  int Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const;
  static int Wait(int pid);
  // Every tvupdate.log of the runs so far, joined.
  std::string Logs() const;
  std::vector<std::string> WorkDirs() const;
};

}  // namespace uftest
