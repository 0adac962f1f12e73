/*
 * Keeps one session with a front alive on a single thread: Run connects, greets, pumps frames into
 * the handlers, and tries again after a pause until it is told to stop. Requests from other
 * threads reach the wire through the shared current_ connection, and are accepted between the
 * front's ready message and the loss of that connection. Two mutexes divide the state: lock_
 * covers the addresses, settings and current_, while stopLock_ covers the thread handle and
 * shutdown flags. Stop and Hold set their flag before they look at current_, and Run checks both
 * flags after publishing it, so a connection made at that moment is still closed.
 */
#include "FrontLink.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>


#include <cstdio>
#include <ctime>

#include <korvane/StageStamps.h>

#include "Net.h"

namespace sim {

namespace {
constexpr int kConnectTimeoutMs = 3000;
constexpr int kRetryMs = 1000;
}  // namespace

FrontLink::FrontLink(SessionKind kind, std::string buildName, std::string flowPath)
    : kind_(kind), buildName_(std::move(buildName)), flowPath_(std::move(flowPath)) {}

// When afterExit destroys the object, this runs on the link thread. The thread is already detached
// by then, so Stop does not try to join itself.
FrontLink::~FrontLink() { Stop(); }

void FrontLink::AddFront(const std::string& address) {
  std::lock_guard<std::mutex> g(lock_);
  fronts_.push_back(address);
}

void FrontLink::AddNameServer(const std::string& address) {
  std::lock_guard<std::mutex> g(lock_);
  nameServers_.push_back(address);
}

void FrontLink::SetFensUser(const CThostFtdcFensUserInfoField& user) {
  std::lock_guard<std::mutex> g(lock_);
  fens_ = user;
}

// ConnectOnce reads these values for each greeting, so a change made while connected takes effect
// at the next connection.
void FrontLink::SetResume(int privateResume, int publicResume) {
  std::lock_guard<std::mutex> g(lock_);
  privateResume_ = privateResume;
  publicResume_ = publicResume;
}

// Appends to <flowPath>/<buildName>.log, reopening it for each line. An empty flow path or a
// failed open sends the line to stderr. The separate logLock_ keeps lines from different threads
// apart without holding up lock_.
void FrontLink::Log(const std::string& line) {
  char stamp[32];
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::lock_guard<std::mutex> g(logLock_);
  std::string path = flowPath_.empty() ? std::string() : flowPath_ + "/" + buildName_ + ".log";
  FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
  std::fprintf(f ? f : stderr, "%s %s %s\n", stamp, buildName_.c_str(), line.c_str());
  if (f) std::fclose(f);
}

void FrontLink::Start(Handlers handlers) {
  // thread_ is written under stopLock_: the new thread may already call
  // Stop (a release from its first callback) and read it.
  std::lock_guard<std::mutex> g(stopLock_);
  // A second Start while the thread handle is held does nothing, and its handlers are dropped.
  // handlers_ is set before the thread exists, so Run can read it without a lock.
  if (thread_.joinable()) return;
  handlers_ = std::move(handlers);
  thread_ = std::thread([this] { Run(); });
}

void FrontLink::Stop(std::function<void()> afterExit) {
  bool onLink = OnLinkThread();
  {
    std::lock_guard<std::mutex> g(stopLock_);
    stopping_ = true;
    // With no thread to run it, afterExit is dropped, not called.
    if (onLink || thread_.joinable()) afterExit_ = std::move(afterExit);
  }
  stopCv_.notify_all();
  std::shared_ptr<Connection> c;
  {
    std::lock_guard<std::mutex> g(lock_);
    c = current_;
  }
  // The shared_ptr copy keeps the connection alive during Close, even if Run resets current_
  // meanwhile. Closing it makes the thread leave its read loop.
  if (c) c->Close();
  std::thread joining;
  {
    std::lock_guard<std::mutex> g(stopLock_);
    if (thread_.joinable()) {
      if (onLink) {
        // Release from a callback: the thread ends after the callback returns
        // and its last act is afterExit.
        thread_.detach();
      } else {
        // The handle is moved out so that one caller joins, and the join happens after stopLock_
        // is released: Run needs that lock to set finished_, and would otherwise deadlock with the
        // joiner.
        joining = std::move(thread_);
      }
    }
  }
  if (joining.joinable()) joining.join();
}

std::string FrontLink::LocalAddress() {
  std::lock_guard<std::mutex> g(lock_);
  return current_ ? current_->LocalAddress() : std::string();
}

void FrontLink::Hold() {
  holding_.store(true);
  std::shared_ptr<Connection> c;
  {
    std::lock_guard<std::mutex> g(lock_);
    c = current_;
  }
  if (c) c->Close();
}

// finished_ is set by Run alone, so a call made before Start blocks too. The result is the last
// non-zero reason for a lost connection, or 0 if there was none; failed connection attempts do not
// change it.
int FrontLink::Join() {
  std::unique_lock<std::mutex> g(stopLock_);
  stopCv_.wait(g, [this] { return finished_; });
  return endReason_.load();
}

// An interruptible sleep: true as soon as stopping_ is set, false once ms have passed.
bool FrontLink::WaitStop(int ms) {
  std::unique_lock<std::mutex> g(stopLock_);
  return stopCv_.wait_for(g, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

int FrontLink::Send(Msg msg, int32_t requestId, const void* record, uint32_t size) {
  if (!ready_.load()) return -1;
  int f = failRequests_.load();
  // Uses up one injected failure per call. With a count of 2, two calls return -1 and the third
  // goes on. When another thread changes the count first, the exchange reloads f and the loop
  // tests it again.
  while (f > 0) {
    if (failRequests_.compare_exchange_weak(f, f - 1)) return -1;
  }
  std::shared_ptr<Connection> c;
  {
    std::lock_guard<std::mutex> g(lock_);
    c = current_;
  }
  if (!c || c->IsClosed()) return -1;
  return c->Send(msg, requestId, true, nullptr, record, size) ? 0 : -2;
}

bool FrontLink::ResolveByNameServer(std::string* front, std::string* error) {
  std::string nsText;
  CThostFtdcFensUserInfoField user;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Needs a non-empty list, which ConnectOnce has checked. nextAddress_ grows on each attempt,
    // so two servers are asked in the order 0, 1, 0.
    nsText = nameServers_[nextAddress_++ % nameServers_.size()];
    user = fens_;
  }
  FrontAddress ns;
  if (!ParseFrontAddress(nsText, &ns, error)) return false;
  int fd = ConnectTcp(ns.host, ns.port, ns.ipv6, kConnectTimeoutMs, error);
  if (fd < 0) return false;
  std::vector<uint8_t> q = EncodeFrame(Msg::NameServerQuery, 0, true, nullptr, &user, sizeof user);
  size_t sent = 0;
  bool ok = false;
  FrameReader reader;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
  while (!ok && std::chrono::steady_clock::now() < deadline) {
    // Waits for writability until the whole query is out, then for the answer. The 200 ms slices
    // let the loop recheck its deadline, which starts after the connect and so comes on top of the
    // connect timeout.
    pollfd p{fd, static_cast<short>(sent < q.size() ? POLLOUT : POLLIN), 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    if (sent < q.size()) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error return where a SIGPIPE could end
      // the process.
      ssize_t n = ::send(fd, q.data() + sent, q.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
      continue;
    }
    uint8_t buf[512];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    bool bad = !reader.Feed(buf, static_cast<size_t>(n), [&](const Frame& f) {
      AddressRecord a;
      if (f.msg == Msg::NameServerAnswer && f.RecordAs(&a)) {
        *front = FieldText(a.address);
        ok = !front->empty();
      }
    }, error);
    if (bad) break;
  }
  ::close(fd);
  if (!ok && error->empty()) *error = "name server " + nsText + " gave no front";
  return ok;
}

int FrontLink::ConnectOnce(std::string* error) {
  std::string frontText;
  bool viaNameServer;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Name servers are asked only when no front is registered directly, and again on every
    // attempt, so each reconnect can be given a different front.
    viaNameServer = fronts_.empty() && !nameServers_.empty();
    if (!viaNameServer) {
      if (fronts_.empty()) {
        *error = "no front registered";
        return -1;
      }
      frontText = fronts_[nextAddress_++ % fronts_.size()];
    }
  }
  if (viaNameServer && !ResolveByNameServer(&frontText, error)) return -1;
  FrontAddress a;
  if (!ParseFrontAddress(frontText, &a, error)) return -1;
  int fd = ConnectTcp(a.host, a.port, a.ipv6, kConnectTimeoutMs, error);
  if (fd < 0) return -1;
  SSL* ssl = nullptr;
  if (a.tls) {
    // The simulated front's certificate is checked when the test setup names
    // it (SIMFRONT_CA_FILE); otherwise the link is encrypted but unverified.
    const char* ca = tlsCheck_ == 0 ? nullptr : std::getenv("SIMFRONT_CA_FILE");
    if (tlsCheck_ == 1 && ca == nullptr) {
      *error = "TLS peer of " + frontText + " must be verified and SIMFRONT_CA_FILE is not set";
      ::close(fd);
      return -1;
    }
    SSL_CTX* ctx = MakeClientTlsContext(ca ? ca : "", error);
    if (ctx == nullptr) {
      ::close(fd);
      return -1;
    }
    if (!ca) Log("TLS peer of " + frontText + " not verified" +
                 (tlsCheck_ == 0 ? std::string(": not asked for") : std::string(": SIMFRONT_CA_FILE is not set")));
    ssl = TlsConnect(ctx, fd, a.host, kConnectTimeoutMs, error);
    // The SSL object holds its own reference to the context, so this one can go whether or not the
    // handshake worked.
    SSL_CTX_free(ctx);
    if (ssl == nullptr) {
      ::close(fd);
      return -1;
    }
  }
  auto conn = std::make_shared<Connection>(fd, ssl);
  conn->SetStampStages(korvane::stamps::kSimLinkSend, korvane::stamps::kSimLinkRecv);
  HelloRecord hello{};
  std::memcpy(hello.magic, kHelloMagic, sizeof hello.magic);
  hello.kind = static_cast<uint8_t>(kind_);
  {
    std::lock_guard<std::mutex> g(lock_);
    hello.privateResume = static_cast<uint8_t>(privateResume_);
    hello.publicResume = static_cast<uint8_t>(publicResume_);
    // Published before the greeting so that Stop and Hold can find it. FrontLink::Send still
    // refuses requests until ready_ is set, hence the greeting goes directly through conn.
    current_ = conn;
  }
  CopyText(hello.build, buildName_);
  conn->Send(Msg::Hello, 0, true, nullptr, &hello, sizeof hello);
  return 0;
}

void FrontLink::Run() {
  threadId_.store(std::this_thread::get_id());
  while (true) {
    {
      std::lock_guard<std::mutex> g(stopLock_);
      if (stopping_) break;
    }
    if (holding_.load()) {
      if (WaitStop(kRetryMs)) break;
      continue;
    }
    std::string error;
    if (ConnectOnce(&error) != 0) {
      Log("connect failed: " + error);
      // Each failed attempt is reported as a disconnect, even if no connected call came before it.
      if (handlers_.disconnected) handlers_.disconnected(kReasonReadFailure);
      if (WaitStop(kRetryMs)) break;
      continue;
    }
    std::shared_ptr<Connection> conn;
    {
      std::lock_guard<std::mutex> g(lock_);
      conn = current_;
    }
    {
      std::lock_guard<std::mutex> g(stopLock_);
      // Catches a Stop or Hold that looked at current_ before the new connection was there.
      if (stopping_ || holding_.load()) conn->Close();
    }
    failRequests_.store(0);
    int reason = conn->Run(
        [this](const Frame& f) {
          if (f.msg == Msg::FrontReady) {
            // Set before the handler runs, so that it can already send its login request. Other
            // frames arriving before this point are dropped.
            ready_.store(true);
            if (handlers_.connected) handlers_.connected();
          } else if (f.msg == Msg::FailRequests) {
            FailRequestsRecord r;
            if (f.RecordAs(&r)) failRequests_.store(r.count > 0 ? r.count : 0);
          } else if (ready_.load() && handlers_.frame) {
            handlers_.frame(f);
          }
        },
        &error);
    // Cleared before the disconnected handler, so a request made from inside it returns -1.
    bool wasReady = ready_.exchange(false);
    {
      std::lock_guard<std::mutex> g(lock_);
      current_.reset();
    }
    // A zero reason ends the connection silently: no handler call, and endReason_ keeps its value.
    if (reason != 0) {
      Log("front lost: " + error);
      (void)wasReady;
      if (handlers_.disconnected) handlers_.disconnected(reason);
      endReason_.store(reason);
    }
    if (WaitStop(kRetryMs)) break;
  }
  std::function<void()> afterExit;
  {
    std::lock_guard<std::mutex> g(stopLock_);
    finished_ = true;
    // Moved to a local because running it may destroy this object. It is called last, with no lock
    // held, and no member is touched afterwards.
    afterExit = std::move(afterExit_);
  }
  stopCv_.notify_all();
  if (afterExit) afterExit();
}

}  // namespace sim
