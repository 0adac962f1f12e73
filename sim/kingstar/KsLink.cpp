#include "KsLink.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Net.h"

namespace kswire {

using KingstarAPI::CThostFtdcFensUserInfoField;

namespace {
constexpr int kConnectTimeoutMs = 3000;
constexpr int kRetryMs = 1000;
constexpr size_t kMaxQueued = 4096;
constexpr int kReasonReadFailure = 0x1001;
constexpr int kReasonWriteFailure = 0x1002;
constexpr int kReasonBadFrame = 0x2003;

int PortOf(const std::string& address) {
  size_t colon = address.rfind(':');
  if (colon == std::string::npos) return -1;
  return std::atoi(address.c_str() + colon + 1);
}

std::vector<uint8_t> HelloFrame(char kind, int privateResume, int publicResume) {
  return EncodeRaw(kHello, {{kTagMagic, "KSKIT1"},
                            {kTagKind, std::string(1, kind)},
                            {kTagPrivateResume, std::string(1, static_cast<char>('0' + privateResume))},
                            {kTagPublicResume, std::string(1, static_cast<char>('0' + publicResume))},
                            {kTagBuild, "KSTradeAPI"}});
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes, int timeoutMs) {
  size_t done = 0;
  while (done < bytes.size()) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

Link::Link(std::string logPath) : logPath_(std::move(logPath)) { wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

Link::~Link() {
  Stop();
  std::lock_guard<std::mutex> g(lock_);
  for (Queued& q : queue_)
    if (q.secret) explicit_bzero(q.bytes.data(), q.bytes.size());
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void Link::AddFront(const std::string& address) {
  std::lock_guard<std::mutex> g(lock_);
  fronts_.push_back(address);
}

void Link::AddNameServer(const std::string& address) {
  std::lock_guard<std::mutex> g(lock_);
  nameServers_.push_back(address);
}

void Link::AddFensUser(const CThostFtdcFensUserInfoField& user) {
  std::lock_guard<std::mutex> g(lock_);
  fens_.push_back(user);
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
  std::fprintf(f ? f : stderr, "%s KSTradeAPI %s\n", stamp, line.c_str());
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
    if (onLink) {
      afterExit_ = std::move(afterExit);
      // The thread cannot join itself: it ends on its own after the
      // callback that asked returns, and runs afterExit last.
      if (thread_.joinable()) thread_.detach();
    } else if (thread_.joinable()) {
      joining = std::move(thread_);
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

int Link::Send(std::vector<uint8_t> frame, bool secret) {
  auto wipe = [&] {
    if (secret) explicit_bzero(frame.data(), frame.size());
  };
  if (!ready_.load()) {
    wipe();
    return -1;
  }
  int f = failRequests_.load();
  while (f > 0) {
    if (failRequests_.compare_exchange_weak(f, f - 1)) {
      wipe();
      return -1;
    }
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    if (queue_.size() >= kMaxQueued) {
      wipe();
      return -2;
    }
    queue_.push_back(Queued{std::move(frame), secret});
  }
  uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
  return 0;
}

int Link::Dial(const std::string& address, std::string* error) {
  sim::FrontAddress a;
  if (!sim::ParseFrontAddress(address, &a, error)) return -1;
  if (a.tls || !a.certHost.empty()) {
    *error = "address form not served by this kit: " + address;
    return -1;
  }
  return sim::ConnectTcp(a.host, a.port, a.ipv6, kConnectTimeoutMs, error);
}

bool Link::AskNameServer(std::string* front, std::string* error) {
  std::string ns;
  std::vector<CThostFtdcFensUserInfoField> users;
  {
    std::lock_guard<std::mutex> g(lock_);
    ns = nameServers_[next_++ % nameServers_.size()];
    users = fens_;
  }
  if (users.empty()) users.push_back(CThostFtdcFensUserInfoField{});
  int fd = Dial(ns, error);
  if (fd < 0) return false;
  std::vector<uint8_t> out = HelloFrame('2', 0, 0);
  for (const CThostFtdcFensUserInfoField& u : users) {
    // The query carries the user's fields under their record tags.
    std::vector<std::pair<uint16_t, std::string>> fields;
    for (const FieldInfo& f : FieldsOf("CThostFtdcFensUserInfoField")) {
      const char* p = reinterpret_cast<const char*>(&u) + f.offset;
      size_t n = f.kind == 't' ? strnlen(p, f.width - 1) : f.width;
      if (n) fields.emplace_back(f.tag, std::string(p, n));
    }
    std::vector<uint8_t> q = EncodeRaw(kNsQuery, fields);
    out.insert(out.end(), q.begin(), q.end());
  }
  bool done = false;
  if (!WriteAll(fd, out, kConnectTimeoutMs)) *error = "name server " + ns + " took no query";
  Reader reader;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
  while (error->empty() && !done && std::chrono::steady_clock::now() < deadline && !Stopping()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    uint8_t buf[1024];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    reader.Add(buf, static_cast<size_t>(n));
    Frame f;
    while (reader.Next(&f))
      if (f.message == kNsAnswer)
        for (const auto& [tag, bytes] : f.raw)
          if (tag == kTagAddress) {
            *front = bytes;
            done = true;
          }
    if (reader.Bad()) *error = "name server " + ns + ": " + reader.Why();
  }
  ::close(fd);
  if (!done && error->empty()) *error = "name server " + ns + " gave no front";
  return done && !front->empty();
}

int Link::Serve(int fd, std::string* error) {
  std::vector<uint8_t> pending;
  {
    std::lock_guard<std::mutex> g(lock_);
    pending = HelloFrame('1', privateResume_, publicResume_);
    for (Queued& q : queue_)
      if (q.secret) explicit_bzero(q.bytes.data(), q.bytes.size());
    queue_.clear();
  }
  bool pendingSecret = false;
  size_t pendingAt = 0;
  Reader reader;
  uint8_t buf[16384];
  while (true) {
    if (Stopping()) {
      if (pendingSecret) explicit_bzero(pending.data(), pending.size());
      return 0;
    }
    if (pendingAt >= pending.size()) {
      if (pendingSecret) explicit_bzero(pending.data(), pending.size());
      pending.clear();
      pendingSecret = false;
      pendingAt = 0;
      std::lock_guard<std::mutex> g(lock_);
      while (!queue_.empty() && pending.size() < 256 * 1024) {
        pending.insert(pending.end(), queue_.front().bytes.begin(), queue_.front().bytes.end());
        if (queue_.front().secret) {
          explicit_bzero(queue_.front().bytes.data(), queue_.front().bytes.size());
          pendingSecret = true;
        }
        queue_.pop_front();
      }
    }
    bool wantWrite = pendingAt < pending.size();
    pollfd p[2] = {{fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(p, 2, 1000) < 0 && errno != EINTR) {
      *error = std::string("poll: ") + std::strerror(errno);
      return kReasonReadFailure;
    }
    if (p[1].revents & POLLIN) {
      uint64_t v;
      (void)!::read(wakeFd_, &v, sizeof v);
    }
    if (wantWrite && (p[0].revents & POLLOUT)) {
      ssize_t n = ::send(fd, pending.data() + pendingAt, pending.size() - pendingAt, MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        *error = "write failed";
        return kReasonWriteFailure;
      }
      if (n > 0) pendingAt += static_cast<size_t>(n);
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        *error = "front closed the session";
        return kReasonReadFailure;
      }
      if (n > 0) reader.Add(buf, static_cast<size_t>(n));
      Frame f;
      while (!Stopping() && reader.Next(&f)) {
        if (f.message == kFrontReady) {
          ready_.store(true);
          if (handlers_.connected) handlers_.connected();
        } else if (f.message == kFailRequests) {
          int32_t count = 0;
          for (const auto& [tag, bytes] : f.raw)
            if (tag == kTagCount && bytes.size() == 4) std::memcpy(&count, bytes.data(), 4);
          failRequests_.store(count > 0 ? count : 0);
        } else if (ready_.load() && handlers_.frame) {
          handlers_.frame(f);
        }
      }
      if (reader.Bad()) {
        *error = "bad frame: " + reader.Why();
        return kReasonBadFrame;
      }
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
      std::vector<std::string> usable;
      for (const std::string& f : fronts_)
        if (PortOf(f) > 0) usable.push_back(f);
      viaNs = usable.empty() && !nameServers_.empty();
      if (!viaNs && !usable.empty()) address = usable[next_++ % usable.size()];
    }
    int fd = -1;
    if (viaNs) {
      if (AskNameServer(&address, &error)) fd = Dial(address, &error);
    } else if (address.empty()) {
      error = "no front registered";
    } else {
      fd = Dial(address, &error);
    }
    if (fd < 0) {
      Log("connect failed: " + error);
      if (WaitStop(kRetryMs)) break;
      continue;
    }
    Log("connected to " + address);
    failRequests_.store(0);
    int reason = Serve(fd, &error);
    ::close(fd);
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

}  // namespace kswire
