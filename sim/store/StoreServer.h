// simstore: a local object store for UpdateFetcher's store client. Serves the
// objects under one root folder (<root>/<bucket>/<key>) on 127.0.0.1: HEAD
// and ranged GET, each request signed with the one access key it knows.
// Faults come in as lines on standard input (see sim/README.md).
#pragma once
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace simstore {

struct StoreConfig {
  std::string root;
  std::uint16_t port = 41220;
  std::string accessId;
  std::string accessKey;
  std::string region = "accelerate";
};

// The signature checker, written apart from the client's signer.
std::string ExpectedAuthorization(const StoreConfig& config, const std::string& method, const std::string& rawPath,
                                  const std::string& range, const std::string& date);
// Seconds since the epoch of "YYYYMMDDThhmmssZ"; -1 when malformed.
long long ParseStoreDate(const std::string& text);
// Decodes %XX once. False on a bad escape.
bool DecodePath(const std::string& raw, std::string* out);
// True for a key simstore refuses: "..", a leading '/', '\\' or NUL.
bool RefusedKey(const std::string& key);

class StoreServer {
 public:
  explicit StoreServer(StoreConfig config);
  ~StoreServer();
  // Binds 127.0.0.1:port (0: any free port); false with the reason.
  bool Start(std::string* why);
  std::uint16_t Port() const;
  void Stop();
  // One fault line in, one answer out ("OK ..." or "ERR ...").
  std::string Command(const std::string& line);

  struct Answer {
    int status = 0;
    std::string body;
    long long contentLength = -1;
    std::string contentRange;
    long long cutAfter = -1;  // body bytes to send before the connection drops
  };
  Answer Serve(const std::string& method, const std::string& rawPath, const std::string& range,
               const std::string& date, const std::string& authorization);
  std::string NextRequestId();

 private:
  struct Impl;
  StoreConfig config_;
  std::unique_ptr<Impl> impl_;
  std::mutex mutex_;  // guards the fault tables and the request list
  std::map<std::string, long long> cuts_;
  std::vector<std::string> missing_;
  int delayMs_ = 0;
  std::vector<std::string> requests_;
  unsigned long long nextId_ = 1;
};

}  // namespace simstore
