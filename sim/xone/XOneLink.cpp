#include "XOneLink.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Net.h"

namespace xone {

using XOneTradePlatform::CThostFtdcFensUserInfoField;

namespace {
constexpr int kConnectTimeoutMs = 3000;
constexpr int kRetryMs = 1000;
constexpr size_t kMaxQueued = 4096;
constexpr int kReasonReadFailure = 0x1001;
constexpr int kReasonWriteFailure = 0x1002;
constexpr int kReasonBadFrame = 0x2003;

template <size_t N>
std::string FieldText(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}

// Port of an address text; -1 when it has none.
int PortOf(const std::string& address) {
  size_t colon = address.rfind(':');
  if (colon == std::string::npos) return -1;
  return std::atoi(address.c_str() + colon + 1);
}
}  // namespace

struct Link::Socket {
  int fd = -1;
  SSL* ssl = nullptr;
  ~Socket() {
    if (ssl) {
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
    if (fd >= 0) ::close(fd);
  }
  // Bytes read into buf, 0 when nothing is ready yet, -1 when the peer is gone.
  ssize_t Read(uint8_t* buf, size_t n) {
    if (ssl) {
      int r = SSL_read(ssl, buf, static_cast<int>(n));
      if (r > 0) return r;
      int e = SSL_get_error(ssl, r);
      return (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) ? 0 : -1;
    }
    ssize_t r = ::recv(fd, buf, n, 0);
    if (r > 0) return r;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    return -1;
  }
  ssize_t Write(const uint8_t* buf, size_t n) {
    if (ssl) {
      int r = SSL_write(ssl, buf, static_cast<int>(n));
      if (r > 0) return r;
      int e = SSL_get_error(ssl, r);
      return (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) ? 0 : -1;
    }
    ssize_t r = ::send(fd, buf, n, MSG_NOSIGNAL);
    if (r >= 0) return r;
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
  }
};

Link::Link(std::string logPath) : logPath_(std::move(logPath)) { wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

Link::~Link() {
  Stop();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Each registration is logged as it comes, so a caller's order can be seen.
void Link::AddFront(const std::string& address) {
  {
    std::lock_guard<std::mutex> g(lock_);
    fronts_.push_back(address);
  }
  Log("registered front " + address);
}

void Link::AddNameServer(const std::string& address) {
  {
    std::lock_guard<std::mutex> g(lock_);
    nameServers_.push_back(address);
  }
  Log("registered name server " + address);
}

void Link::SetFensUser(const CThostFtdcFensUserInfoField& user) {
  {
    std::lock_guard<std::mutex> g(lock_);
    fens_ = user;
  }
  Log("registered name-server user " + std::string(user.BrokerID, strnlen(user.BrokerID, sizeof user.BrokerID)) +
      "/" + std::string(user.UserID, strnlen(user.UserID, sizeof user.UserID)) + " mode " +
      (user.LoginMode != 0 ? std::string(1, user.LoginMode) : std::string("none")));
}

void Link::SetResume(int privateResume, int publicResume) {
  std::lock_guard<std::mutex> g(lock_);
  privateResume_ = privateResume;
  publicResume_ = publicResume;
}

void Link::Log(const std::string& line) {
  char stamp[32];
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::lock_guard<std::mutex> g(logLock_);
  FILE* f = logPath_.empty() ? nullptr : std::fopen(logPath_.c_str(), "a");
  std::fprintf(f ? f : stderr, "%s xonetraderapi %s\n", stamp, line.c_str());
  if (f) std::fclose(f);
}

void Link::Start(Handlers handlers) {
  std::lock_guard<std::mutex> g(stopLock_);
  if (thread_.joinable() || finished_) return;
  handlers_ = std::move(handlers);
  thread_ = std::thread([this] { Run(); });
}

void Link::Stop(std::function<void()> afterExit) {
  bool onLink = OnLinkThread();
  std::thread joining;
  {
    std::lock_guard<std::mutex> g(stopLock_);
    stopping_ = true;
    if (onLink) afterExit_ = std::move(afterExit);
    if (thread_.joinable()) {
      if (onLink) thread_.detach();
      else joining = std::move(thread_);
    }
  }
  stopCv_.notify_all();
  uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
  if (joining.joinable()) joining.join();
}

int Link::Join() {
  std::unique_lock<std::mutex> g(stopLock_);
  stopCv_.wait(g, [this] { return finished_ || (!thread_.joinable() && !stopping_); });
  return endReason_.load();
}

bool Link::WaitStop(int ms) {
  std::unique_lock<std::mutex> g(stopLock_);
  return stopCv_.wait_for(g, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

bool Link::Stopping() {
  std::lock_guard<std::mutex> g(stopLock_);
  return stopping_;
}

int Link::Send(Msg msg, int32_t requestId, const void* record, uint32_t size) {
  if (!ready_.load()) return -1;
  int f = failRequests_.load();
  while (f > 0) {
    if (failRequests_.compare_exchange_weak(f, f - 1)) return -1;
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    if (queue_.size() >= kMaxQueued) return -2;
    queue_.push_back(Encode(static_cast<uint16_t>(msg), requestId, true, nullptr, record, size));
  }
  uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
  return 0;
}

bool Link::Dial(const std::string& address, Socket* s, std::string* error) {
  sim::FrontAddress a;
  if (!sim::ParseFrontAddress(address, &a, error)) return false;
  if (!a.certHost.empty()) {
    *error = "address form not served by X-One: " + address;
    return false;
  }
  s->fd = sim::ConnectTcp(a.host, a.port, a.ipv6, kConnectTimeoutMs, error);
  if (s->fd < 0) return false;
  if (a.tls) {
    const char* ca = std::getenv("SIMFRONT_CA_FILE");
    SSL_CTX* ctx = sim::MakeClientTlsContext(ca ? ca : "", error);
    if (ctx == nullptr) return false;
    if (!ca) Log("TLS peer of " + address + " not verified: SIMFRONT_CA_FILE is not set");
    s->ssl = sim::TlsConnect(ctx, s->fd, a.host, kConnectTimeoutMs, error);
    SSL_CTX_free(ctx);
    if (s->ssl == nullptr) return false;
  }
  return true;
}

bool Link::AskNameServer(std::string* front, std::string* error) {
  std::string ns;
  CThostFtdcFensUserInfoField user;
  {
    std::lock_guard<std::mutex> g(lock_);
    ns = nameServers_[next_++ % nameServers_.size()];
    user = fens_;
  }
  Socket s;
  if (!Dial(ns, &s, error)) return false;
  HelloRecord hello{};
  std::memcpy(hello.magic, "KVXONE1", 8);
  hello.kind = static_cast<uint8_t>(HelloKind::NameServer);
  std::vector<uint8_t> out = Encode(static_cast<uint16_t>(Msg::Hello), 0, true, nullptr, &hello, sizeof hello);
  std::vector<uint8_t> q = Encode(static_cast<uint16_t>(Msg::NameServerQuery), 0, true, nullptr, &user, sizeof user);
  out.insert(out.end(), q.begin(), q.end());
  size_t sent = 0;
  bool done = false;
  FrameReader reader;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
  while (!done && std::chrono::steady_clock::now() < deadline && !Stopping()) {
    pollfd p{s.fd, static_cast<short>(sent < out.size() ? POLLOUT : POLLIN), 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    if (sent < out.size()) {
      ssize_t n = s.Write(out.data() + sent, out.size() - sent);
      if (n < 0) break;
      sent += static_cast<size_t>(n);
      continue;
    }
    uint8_t buf[1024];
    ssize_t n = s.Read(buf, sizeof buf);
    if (n < 0) break;
    if (!reader.Feed(buf, static_cast<size_t>(n), [&](const Frame& f) {
          if (f.msg == static_cast<uint16_t>(Msg::NameServerAnswer) && f.record.size() == sizeof(AddressRecord)) {
            AddressRecord a;
            std::memcpy(&a, f.record.data(), sizeof a);
            *front = FieldText(a.address);
            done = true;
          }
        }, error))
      break;
  }
  if (!done && error->empty()) *error = "name server " + ns + " gave no front";
  return done && !front->empty();
}

int Link::Serve(Socket* s, std::string* error) {
  HelloRecord hello{};
  std::memcpy(hello.magic, "KVXONE1", 8);
  hello.kind = static_cast<uint8_t>(HelloKind::Trader);
  std::strncpy(hello.build, "xonetraderapi", sizeof hello.build - 1);
  {
    std::lock_guard<std::mutex> g(lock_);
    hello.privateResume = static_cast<uint8_t>(privateResume_);
    hello.publicResume = static_cast<uint8_t>(publicResume_);
    queue_.clear();
  }
  std::vector<uint8_t> pending = Encode(static_cast<uint16_t>(Msg::Hello), 0, true, nullptr, &hello, sizeof hello);
  size_t pendingAt = 0;
  FrameReader reader;
  uint8_t buf[16384];
  while (true) {
    if (Stopping()) return 0;
    if (pendingAt >= pending.size()) {
      std::lock_guard<std::mutex> g(lock_);
      pending.clear();
      pendingAt = 0;
      while (!queue_.empty() && pending.size() < 256 * 1024) {
        pending.insert(pending.end(), queue_.front().begin(), queue_.front().end());
        queue_.pop_front();
      }
    }
    bool wantWrite = pendingAt < pending.size();
    bool buffered = s->ssl && SSL_pending(s->ssl) > 0;
    pollfd p[2] = {{s->fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {wakeFd_, POLLIN, 0}};
    if (!buffered && ::poll(p, 2, 1000) < 0 && errno != EINTR) {
      *error = std::string("poll: ") + std::strerror(errno);
      return kReasonReadFailure;
    }
    if (p[1].revents & POLLIN) {
      uint64_t v;
      (void)!::read(wakeFd_, &v, sizeof v);
    }
    if (wantWrite && (p[0].revents & POLLOUT)) {
      ssize_t n = s->Write(pending.data() + pendingAt, pending.size() - pendingAt);
      if (n < 0) {
        *error = "write failed";
        return kReasonWriteFailure;
      }
      pendingAt += static_cast<size_t>(n);
    }
    if (buffered || (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = s->Read(buf, sizeof buf);
      if (n < 0) {
        *error = "front closed the session";
        return kReasonReadFailure;
      }
      bool ok = reader.Feed(buf, static_cast<size_t>(n), [&](const Frame& f) {
        if (Stopping()) return;
        if (f.msg == static_cast<uint16_t>(Msg::FrontReady)) {
          ready_.store(true);
          if (handlers_.connected) handlers_.connected();
        } else if (f.msg == static_cast<uint16_t>(Msg::FailRequests)) {
          int32_t count = 0;
          if (f.record.size() == 4) std::memcpy(&count, f.record.data(), 4);
          failRequests_.store(count > 0 ? count : 0);
        } else if (ready_.load() && handlers_.frame) {
          handlers_.frame(f);
        }
      }, error);
      if (!ok) return kReasonBadFrame;
    }
  }
}

void Link::Run() {
  threadId_.store(std::this_thread::get_id());
  while (!Stopping()) {
    std::string address, error;
    bool viaNs;
    {
      std::lock_guard<std::mutex> g(lock_);
      // A front of port 0 (a site without a second port) is never dialled.
      std::vector<std::string> usable;
      for (const std::string& f : fronts_)
        if (PortOf(f) > 0) usable.push_back(f);
      viaNs = usable.empty() && !nameServers_.empty();
      if (!viaNs && !usable.empty()) address = usable[next_++ % usable.size()];
    }
    bool dialled = false;
    Socket s;
    if (viaNs) {
      dialled = AskNameServer(&address, &error) && Dial(address, &s, &error);
    } else if (address.empty()) {
      error = "no front registered";
    } else {
      dialled = Dial(address, &s, &error);
    }
    if (!dialled) {
      Log("connect failed: " + error);
      if (WaitStop(kRetryMs)) break;
      continue;
    }
    Log("connected to " + address);
    failRequests_.store(0);
    int reason = Serve(&s, &error);
    bool wasReady = ready_.exchange(false);
    if (reason != 0) {
      Log("front lost: " + error);
      endReason_.store(reason);
      if (wasReady && handlers_.disconnected && !Stopping()) handlers_.disconnected(reason);
    }
    if (WaitStop(kRetryMs)) break;
  }
  std::function<void()> afterExit;
  {
    std::lock_guard<std::mutex> g(stopLock_);
    finished_ = true;
    afterExit = std::move(afterExit_);
  }
  stopCv_.notify_all();
  if (afterExit) afterExit();
}

}  // namespace xone
