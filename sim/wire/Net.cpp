/*
 * Turns address text into connected or listening sockets and adds TLS on top of them. A client
 * parses the address, connects with a timeout, builds a context and runs the handshake; a server
 * listens, builds its own context and accepts TLS on a socket it already has. Failures come back
 * as false, -1 or nullptr with a message in error. The TLS functions leave the socket open on
 * failure, so closing it stays with the caller.
 */
#include "Net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <thread>  // std::chrono clocks; <chrono> itself does not build with the GBK execution charset

namespace sim {

namespace {

// Splits at the last colon so that an IPv6 host may contain colons: "[a:b]:80" splits at index 5
// into host "a:b" and port 80. The outputs are written only on success.
bool ParseHostPort(const std::string& text, std::string* host, int* port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  std::string h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  int p = 0;
  for (size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    p = p * 10 + (text[i] - '0');
    // Checked after every digit, so p cannot overflow however long the text is. "70000" fails when
    // its fifth digit makes 70000.
    if (p > 65535) return false;
  }
  if (h.empty() || p <= 0) return false;
  *host = h;
  *port = p;
  return true;
}

// Takes the oldest queued OpenSSL error and clears the rest, since leftovers on this thread's
// queue would confuse a later SSL_get_error.
std::string SslErrorText() {
  unsigned long e = ERR_get_error();
  if (e == 0) return "no detail";
  char buf[256];
  ERR_error_string_n(e, buf, sizeof buf);
  ERR_clear_error();
  return buf;
}

// A steady clock, so setting the system time does not stretch or cut a handshake deadline.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Drives a TLS handshake step function until done or the time is up.
bool Handshake(SSL* ssl, int fd, bool client, int timeoutMs, std::string* error) {
  // One deadline covers all rounds of the handshake; each poll gets just the time that is left.
  long long deadline = NowMs() + timeoutMs;
  while (true) {
    int r = client ? SSL_connect(ssl) : SSL_accept(ssl);
    if (r == 1) return true;
    int e = SSL_get_error(ssl, r);
    short events;
    // On a non-blocking socket these two results mean "call again when ready". OpenSSL may want to
    // read or write at any step, so the event to wait for is chosen anew each round.
    if (e == SSL_ERROR_WANT_READ) {
      events = POLLIN;
    } else if (e == SSL_ERROR_WANT_WRITE) {
      events = POLLOUT;
    } else {
      *error = "TLS handshake failed: " + SslErrorText();
      if (client) {
        // Adds the reason the certificate was refused, which the general error text may not spell
        // out.
        long v = SSL_get_verify_result(ssl);
        if (v != X509_V_OK) *error += std::string(" (") + X509_verify_cert_error_string(v) + ")";
      }
      return false;
    }
    long long left = deadline - NowMs();
    if (left <= 0) {
      *error = "TLS handshake timed out";
      return false;
    }
    pollfd p{fd, events, 0};
    // An interrupted poll is not a failure: the loop retries the step and works out the time left
    // again.
    if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
      *error = "poll failed";
      return false;
    }
  }
}

}  // namespace

bool ParseFrontAddress(const std::string& text, FrontAddress* out, std::string* error) {
  size_t sep = text.find("://");
  if (sep == std::string::npos || sep == 0) {
    *error = "address without scheme: " + text;
    return false;
  }
  FrontAddress a;
  a.scheme = text.substr(0, sep);
  std::string rest = text.substr(sep + 3);
  size_t slash = rest.find('/');
  // A slash selects the two-pair form, where "c:100/f:200" gives certHost c with port 100 and host
  // f with port 200. The scheme is not checked in this form, and TLS is always on.
  if (slash != std::string::npos) {
    // SM form: the first pair is the certificate server, the second the front.
    if (!ParseHostPort(rest.substr(0, slash), &a.certHost, &a.certPort) ||
        !ParseHostPort(rest.substr(slash + 1), &a.host, &a.port)) {
      *error = "bad SM front address: " + text;
      return false;
    }
    a.tls = true;
  } else {
    if (!ParseHostPort(rest, &a.host, &a.port)) {
      *error = "bad front address: " + text;
      return false;
    }
    if (a.scheme == "ssl") {
      a.tls = true;
    } else if (a.scheme != "tcp" && a.scheme != "tcp6") {
      *error = "unknown address scheme: " + a.scheme;
      return false;
    }
  }
  // A colon left in the host can only come from an IPv6 literal, because the port has been split
  // off. A host name under "ssl" or the two-pair form is therefore looked up as IPv4.
  a.ipv6 = a.scheme == "tcp6" || a.host.find(':') != std::string::npos;
  *out = a;
  return true;
}

void SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Tries the resolved addresses in turn and returns the first that connects. timeoutMs applies to
// each address, so a name with three silent ones can take three times as long. Name lookup is
// outside the timeout. error may hold text from an earlier address even on success, so go by the
// return value.
int ConnectTcp(const std::string& host, int port, bool ipv6, int timeoutMs, std::string* error) {
  addrinfo hints{};
  hints.ai_family = ipv6 ? AF_INET6 : AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
  if (rc != 0 || res == nullptr) {
    *error = "cannot resolve " + host + ": " + gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  for (addrinfo* ai = res; ai != nullptr; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) continue;
    int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      r = ::poll(&p, 1, timeoutMs);
      int soErr = 0;
      socklen_t len = sizeof soErr;
      // A writable socket only shows that the connect attempt has ended; SO_ERROR tells whether it
      // succeeded.
      if (r == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len) == 0 && soErr == 0) {
        r = 0;
      } else {
        errno = r == 0 ? ETIMEDOUT : soErr;
        r = -1;
      }
    }
    if (r == 0) break;
    *error = "cannot connect to " + host + ":" + service + ": " + strerror(errno);
    ::close(fd);
    fd = -1;
  }
  freeaddrinfo(res);
  if (fd >= 0) {
    int one = 1;
    // Turns off Nagle's algorithm, so small frames are not held back waiting for earlier data to
    // be acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return fd;
}

int ListenTcp(const std::string& host, int port, int* boundPort, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICHOST means the host must be a literal address; a name such as "localhost" fails here
  // without a lookup.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
  if (rc != 0 || res == nullptr) {
    *error = "bad listen address " + host + ": " + gai_strerror(rc);
    return -1;
  }
  // Unlike the sockets from ConnectTcp, this one is blocking; SetNonBlocking can change that.
  int fd = ::socket(res->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = strerror(errno);
    freeaddrinfo(res);
    return -1;
  }
  int one = 1;
  // Lets a restarted server bind its port again while old connections are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Keeps an IPv6 listener from also claiming the IPv4 side of the port.
  if (res->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  if (::bind(fd, res->ai_addr, res->ai_addrlen) != 0 || ::listen(fd, 64) != 0) {
    *error = "cannot listen on " + host + ":" + service + ": " + strerror(errno);
    ::close(fd);
    freeaddrinfo(res);
    return -1;
  }
  freeaddrinfo(res);
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  // Asks the system for the real port, which differs from the requested one when that was 0.
  getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
  *boundPort = ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  return fd;
}

SSL_CTX* MakeClientTlsContext(const std::string& caFile, std::string* error) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (ctx == nullptr) {
    *error = SslErrorText();
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // With these modes a write may finish in part, and a retry may pass the same data from another
  // buffer address, as happens when a send queue is moved in memory.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (!caFile.empty()) {
    if (SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) != 1) {
      *error = "cannot load CA file " + caFile + ": " + SslErrorText();
      SSL_CTX_free(ctx);
      return nullptr;
    }
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  } else {
    // The handshake then goes through whatever certificate the peer shows.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
  }
  return ctx;
}

SSL_CTX* MakeServerTlsContext(const std::string& certFile, const std::string& keyFile, std::string* error) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx == nullptr) {
    *error = SslErrorText();
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // The last test makes sure the key belongs to the certificate, so a mismatched pair fails here
  // and not at the first handshake.
  if (SSL_CTX_use_certificate_file(ctx, certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx) != 1) {
    *error = "cannot load TLS certificate " + certFile + ": " + SslErrorText();
    SSL_CTX_free(ctx);
    return nullptr;
  }
  return ctx;
}

SSL* TlsConnect(SSL_CTX* ctx, int fd, const std::string& host, int timeoutMs, std::string* error) {
  SSL* ssl = SSL_new(ctx);
  if (ssl == nullptr) {
    *error = SslErrorText();
    return nullptr;
  }
  SSL_set_fd(ssl, fd);
  in6_addr a6;
  in_addr a4;
  bool isIp = inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  // An IP literal is matched against the certificate's IP entries and sends no server name, since
  // SNI is defined for host names. A name is both sent and checked. The mismatch ends the
  // handshake only if the context verifies its peer.
  if (isIp) {
    X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, host.c_str());
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
  }
  if (!Handshake(ssl, fd, true, timeoutMs, error)) {
    // SSL_set_fd does not hand over ownership of the descriptor, so freeing the SSL object leaves
    // fd open for the caller to close.
    SSL_free(ssl);
    return nullptr;
  }
  return ssl;
}

SSL* TlsAccept(SSL_CTX* ctx, int fd, int timeoutMs, std::string* error) {
  SSL* ssl = SSL_new(ctx);
  if (ssl == nullptr) {
    *error = SslErrorText();
    return nullptr;
  }
  SSL_set_fd(ssl, fd);
  if (!Handshake(ssl, fd, false, timeoutMs, error)) {
    SSL_free(ssl);
    return nullptr;
  }
  return ssl;
}

}  // namespace sim
