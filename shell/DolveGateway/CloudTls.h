// A TLS client connection to the order cloud, as DolveGateway and
// SharedServices' service link make it: TCP with a time limit, then TLS,
// the cloud's certificate checked against SIMFRONT_CA_FILE when it is set
// (as the CTP libraries check their fronts').
#pragma once
#include <atomic>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace cloudtls {

struct Connection {
  int fd = -1;
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  void Close();  // frees and closes what is there
};

// false with the reason; *unchecked is set when the certificate could not be
// checked (no SIMFRONT_CA_FILE). A cancel set meanwhile ends the handshake.
bool Connect(const std::string& host, int port, int timeoutMs, const std::atomic<bool>& cancel, Connection* out,
             bool* unchecked, std::string* error);

// Writes all bytes (under the caller's lock); false when the link failed.
bool WriteAll(const Connection& c, const void* bytes, std::size_t n, int timeoutMs);

}  // namespace cloudtls
