// The store over HTTPS: a certificate chain the client trusts but issued for
// another name is refused (the store is unreachable), the same chain for the
// address asked passes. The test's CA stands in for the system's roots
// through SSL_CERT_FILE, which the default verify paths read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "StoreClient.h"
#include "StoreProcess.h"

extern char** environ;

namespace {

bool RunTool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One TLS peer on a free port that answers each request with a 404.
class TlsPeer {
 public:
  TlsPeer(const std::string& cert, const std::string& key) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    ok_ = SSL_CTX_use_certificate_chain_file(ctx_, cert.c_str()) == 1 &&
          SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM) == 1;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = ok_ && ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(listener_, 4) == 0;
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TlsPeer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(ctx_);
  }
  bool ok() const { return ok_; }
  int port() const { return port_; }

 private:
  void Serve() {
    for (;;) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
          const int n = SSL_read(ssl, buf, sizeof buf);
          if (n <= 0) break;
          request.append(buf, size_t(n));
        }
        const std::string answer =
            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nX-Request-Id: tls-1\r\nConnection: close\r\n\r\n";
        SSL_write(ssl, answer.data(), int(answer.size()));
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ::close(fd);
    }
  }
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1, port_ = 0;
  bool ok_ = false;
  std::thread thread_;
};

TEST(StoreOverTls, TheCertificatesNameMustBeTheAddressAsked) {
  const std::string dir = uftest::MakeTempDir("tls");
  ASSERT_TRUE(RunTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/ca.key", "-out",
                       dir + "/ca.pem", "-days", "2", "-subj", "/CN=Korvane test CA", "-addext",
                       "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"}));
  for (const char* name : {"wrong", "right"}) {
    const std::string san = std::string(name) == "right" ? "subjectAltName=IP:127.0.0.1" : "subjectAltName=DNS:wrong.example";
    const std::string base = dir + "/" + name;
    uftest::WriteFile(base + ".ext", san + "\n");
    ASSERT_TRUE(RunTool({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", base + ".key", "-out",
                         base + ".csr", "-subj", std::string("/CN=") + (std::string(name) == "right" ? "127.0.0.1" : "wrong.example")}));
    ASSERT_TRUE(RunTool({"openssl", "x509", "-req", "-in", base + ".csr", "-CA", dir + "/ca.pem", "-CAkey",
                         dir + "/ca.key", "-CAcreateserial", "-out", base + ".pem", "-days", "2", "-extfile",
                         base + ".ext"}));
  }
  ::setenv("SSL_CERT_FILE", (dir + "/ca.pem").c_str(), 1);
  std::string id = uftest::kAccessId, key = uftest::kAccessKey;
  {
    TlsPeer wrong(dir + "/wrong.pem", dir + "/wrong.key");
    ASSERT_TRUE(wrong.ok());
    updatefetcher::StoreClient client("https://127.0.0.1:" + std::to_string(wrong.port()),
                                      {&id, &key, "accelerate", uftest::kBucket});
    updatefetcher::StoreResult r;
    long long size = 0;
    EXPECT_EQ(client.Head("9.5quant/summary.ini", &size, &r), 0) << r.code << " " << r.message;
    EXPECT_EQ(r.code, "network");
  }
  {
    TlsPeer right(dir + "/right.pem", dir + "/right.key");
    ASSERT_TRUE(right.ok());
    updatefetcher::StoreClient client("https://127.0.0.1:" + std::to_string(right.port()),
                                      {&id, &key, "accelerate", uftest::kBucket});
    updatefetcher::StoreResult r;
    long long size = 0;
    EXPECT_EQ(client.Head("9.5quant/summary.ini", &size, &r), 404) << r.code << " " << r.message;
    EXPECT_EQ(r.requestId, "tls-1");
  }
  ::unsetenv("SSL_CERT_FILE");
  uftest::RemoveTree(dir);
}

}  // namespace
