/*
 * Opens a non-blocking TCP socket, runs the TLS handshake over it and hands both to the caller as
 * one Connection. Since the socket never blocks, each wait is a poll with a limit, in the
 * direction OpenSSL asks for. Connect fills its output only on success and frees everything itself
 * on failure; after that the caller owns the handles and must serialise their use.
 */
#include "CloudTls.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace cloudtls {

namespace {

std::string TlsErrorText() {
  char buf[256];
  unsigned long e = ERR_get_error();
  // An empty OpenSSL queue means the failure came from a system call, so errno is used.
  if (e == 0) return std::strerror(errno);
  ERR_error_string_n(e, buf, sizeof buf);
  return buf;
}

}  // namespace

// SSL_free leaves the descriptor open because SSL_set_fd does not hand over its ownership.
// Resetting the fields makes a second Close do nothing, but a copy of the struct still holds the
// old handles, so only one holder may close.
void Connection::Close() {
  if (ssl) SSL_free(ssl);
  if (ctx) SSL_CTX_free(ctx);
  if (fd >= 0) ::close(fd);
  ssl = nullptr;
  ctx = nullptr;
  fd = -1;
}

bool Connect(const std::string& host, int portNumber, int timeoutMs, const std::atomic<bool>& cancel, Connection* out,
             bool* unchecked, std::string* error) {
  const std::string port = std::to_string(portNumber);
  *unchecked = false;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || portNumber <= 0 || ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
    *error = "no cloud address " + host + ":" + port;
    return false;
  }
  int fd = -1;
  // Tries the addresses in turn until one connects. The time limit holds for each address and
  // starts afresh for the handshake: two addresses at 5000 ms can take 15 seconds, besides the
  // name lookup.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      ::close(fd);
      fd = -1;
      continue;
    }
    pollfd p{fd, POLLOUT, 0};
    int soError = 0;
    socklen_t len = sizeof soError;
    // A writable socket only says that the connection attempt is over; SO_ERROR tells whether it
    // succeeded.
    if (::poll(&p, 1, timeoutMs) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    *error = "cannot connect to " + host + ":" + port;
    return false;
  }
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL* ssl = ctx != nullptr ? SSL_new(ctx) : nullptr;
  bool ok = ssl != nullptr;
  // The cloud's certificate is checked as the CTP libraries check their
  // fronts': against SIMFRONT_CA_FILE when it is set.
  const char* ca = std::getenv("SIMFRONT_CA_FILE");
  if (ok && ca != nullptr && *ca != '\0') {
    ok = SSL_CTX_load_verify_locations(ctx, ca, nullptr) == 1;
    SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    in6_addr any;
    if (::inet_pton(AF_INET, host.c_str(), &any) == 1 || ::inet_pton(AF_INET6, host.c_str(), &any) == 1)
      ok = ok && X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
    else
      ok = ok && X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0) == 1;
  } else if (ok) {
    *unchecked = true;
  }
  ok = ok && SSL_set_fd(ssl, fd) == 1;
  if (ok) SSL_set_tlsext_host_name(ssl, host.c_str());
  // One deadline for the whole handshake, so many small round trips cannot stretch it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (ok) {
    int r = SSL_connect(ssl);
    if (r == 1) break;
    int e = SSL_get_error(ssl, r);
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
    if ((e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) || left <= 0 || cancel.load()) {
      *error = "TLS with " + host + ":" + port + " failed: " + TlsErrorText();
      ok = false;
      break;
    }
    pollfd p{fd, static_cast<short>(e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
    ::poll(&p, 1, left);
  }
  if (!ok) {
    // Keeps the handshake's own message, so the caller must pass in an empty string.
    if (error->empty()) *error = "TLS set-up failed: " + TlsErrorText();
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
    ::close(fd);
    return false;
  }
  out->fd = fd;
  out->ctx = ctx;
  out->ssl = ssl;
  return true;
}

bool WriteAll(const Connection& c, const void* bytes, std::size_t n, int timeoutMs) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::size_t done = 0;
  while (done < n) {
    // After a wait the call is repeated with the same pointer and length, as OpenSSL requires of
    // an unfinished write.
    int w = SSL_write(c.ssl, p + done, static_cast<int>(n - done));
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    int e = SSL_get_error(c.ssl, w);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return false;
    pollfd q{c.fd, static_cast<short>(e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
    // The limit is for each wait, not for the whole buffer. After false, part of the bytes may
    // already be sent, so the link cannot carry another frame.
    if (::poll(&q, 1, timeoutMs) <= 0) return false;
  }
  return true;
}

}  // namespace cloudtls

