// Sockets and TLS for the sim: front addresses as the CTP callers write
// them, connecting and listening with time-outs, and TLS handshakes over a
// non-blocking socket (OpenSSL).
#pragma once
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace sim {

// "tcp://h:p", "tcp6://h:p", "ssl://h:p", or the SM form
// "<link>://certhost:certport/fronthost:frontport" (dialled over TLS).
struct FrontAddress {
  std::string scheme;
  std::string host;
  int port = 0;
  bool tls = false;
  bool ipv6 = false;
  std::string certHost;  // SM form only
  int certPort = 0;
};
bool ParseFrontAddress(const std::string& text, FrontAddress* out, std::string* error);

// A connected non-blocking socket, or -1 with error.
int ConnectTcp(const std::string& host, int port, bool ipv6, int timeoutMs, std::string* error);
// A listening socket bound to host:port (0 = ephemeral); boundPort receives
// the port. -1 with error.
int ListenTcp(const std::string& host, int port, int* boundPort, std::string* error);
void SetNonBlocking(int fd);

// Client context: verifies the peer against caFile when it is not empty.
SSL_CTX* MakeClientTlsContext(const std::string& caFile, std::string* error);
// Server context from a certificate and key file.
SSL_CTX* MakeServerTlsContext(const std::string& certFile, const std::string& keyFile, std::string* error);
// Handshakes on a non-blocking socket within timeoutMs; nullptr with error.
SSL* TlsConnect(SSL_CTX* ctx, int fd, const std::string& host, int timeoutMs, std::string* error);
SSL* TlsAccept(SSL_CTX* ctx, int fd, int timeoutMs, std::string* error);

}  // namespace sim
