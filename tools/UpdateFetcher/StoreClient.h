// The client of the update object store: HEAD and ranged GET of one bucket's
// objects, each request signed with the installation's access key (the key
// itself is never sent). Plain HTTP only to the literal 127.0.0.1 or [::1];
// any other host only over HTTPS with the chain and the host name verified
// against the system's roots. Another endpoint is "unreachable".
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace updatefetcher {

struct StoreEndpoint {
  bool https = false;
  std::string host;  // without brackets
  std::uint16_t port = 0;
};
// False (with the reason) for anything but http://127.0.0.1[:port],
// http://[::1][:port] and https://<host>[:port].
bool ParseEndpoint(const std::string& text, StoreEndpoint* out, std::string* why);

// Where the credentials live: the caller's settings, read on each request.
struct StoreAccount {
  const std::string* accessId = nullptr;
  const std::string* accessKey = nullptr;
  std::string region;
  std::string bucket;
};

struct StoreResult {
  int status = 0;           // HTTP status; 0 when no answer came
  std::string code;         // the status number, or "network"
  std::string message;      // the reason phrase or the transport's error
  std::string requestId;    // the store's X-Request-Id
};

class StoreClient {
 public:
  StoreClient(const std::string& endpoint, StoreAccount account);
  bool Usable() const { return usable_; }
  const std::string& Unusable() const { return why_; }

  // HEAD: 200 with the object's size, 404, or a failure in *result.
  int Head(const std::string& key, long long* size, StoreResult* result);
  // GET of the bytes first..last: true when the answer is 206 with exactly
  // those bytes in *body.
  bool GetRange(const std::string& key, long long first, long long last, std::string* body, StoreResult* result);

 private:
  int Request(const std::string& method, const std::string& key, const std::string& range, std::string* body,
              long long* size, StoreResult* result);
  StoreEndpoint endpoint_;
  StoreAccount account_;
  bool usable_ = false;
  std::string why_;
};

}  // namespace updatefetcher
