#include "TcpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include <korvane/StageStamps.h>

namespace marketfeed {

TTcpClient::TTcpClient() : buffer_(new std::uint8_t[kBufferSize]) {}

TTcpClient::~TTcpClient() {
  // The receive thread reads this object's buffer: it is joined before any
  // member goes away.
  StopAndJoin(kDestructorJoinMs);
  Close(2, false);
}

void TTcpClient::Close(int reason, bool notify) {
  const int fd = socket_.exchange(-1);
  if (fd < 0) return;
  writeFailed_ = -1;
  connected_ = false;
  ++generation_;
  // shutdown wakes every thread out of poll/recv/send on this socket; the
  // number is released only once they have let go of it, so a later read or
  // write can never land on a socket opened meanwhile under the same number.
  ::shutdown(fd, SHUT_RDWR);
  {
    std::unique_lock<std::shared_mutex> release(fdGuard_);
    ::close(fd);
  }
  if (notify && notify_ != nullptr) notify_->OnDisconnect(this, reason);
}

int TTcpClient::Connect(const char* address, unsigned short port) {
  // The owner's threads (a logon, the housekeeping pass) may open the link at
  // the same moment: the second finds the first at work and leaves it.
  if (connecting_.exchange(true)) return 1;
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{connecting_};
  return ConnectOnce(address, port);
}

int TTcpClient::ConnectOnce(const char* address, unsigned short port) {
  if (connected_.load() && socket_.load() >= 0) Close(3, true);
  if (socket_.load() >= 0) return 1;
  char text[50] = {};
  if (address != nullptr) std::strncpy(text, address, 49);
  ipv6_ = std::strchr(text, ':') != nullptr;
  const int fd = ::socket(ipv6_ ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return 2;
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  const int idle = 5, interval = 5;
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  const int sndbuf = 32768, rcvbuf = 131072;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  sockaddr_storage sa{};
  socklen_t len = 0;
  bool converted = false;
  if (ipv6_) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&sa);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(port);
    converted = ::inet_pton(AF_INET6, text, &a->sin6_addr) == 1;
    len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&sa);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    converted = ::inet_pton(AF_INET, text, &a->sin_addr) == 1;
    len = sizeof *a;
  }
  // An address that is not a numeric literal connects nowhere (the zero
  // address would reach this host).
  if (converted) ::connect(fd, reinterpret_cast<sockaddr*>(&sa), len);
  pollfd p{fd, POLLOUT, 0};
  int err = 0;
  socklen_t errLen = sizeof err;
  const bool writable = converted && ::poll(&p, 1, 1000) == 1 && (p.revents & POLLOUT) != 0 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) == 0 && err == 0;
  if (!writable) {
    ::close(fd);
    connected_ = false;
    if (notify_ != nullptr) notify_->OnDisconnect(this, 2);
    return 3;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  socket_ = fd;
  connected_ = true;
  if (notify_ != nullptr) notify_->OnConnect(this);
  if (!threadStarted_) {
    threadStarted_ = true;
    Start();
  }
  return 0;
}

void TTcpClient::Disconnect(int reason) { Close(reason, true); }

int TTcpClient::Send(const void* data, int length) {
  if (length <= 0) return 0;
  const auto* p = static_cast<const std::uint8_t*>(data);
  int fd = -1;
  bool failed = false;
  {
    // One sender at a time (a blocked send lets no other in between), and
    // the socket's number held against a close while it is in use.
    std::lock_guard<std::mutex> lock(sendMutex_);
    std::shared_lock<std::shared_mutex> use(fdGuard_);
    fd = socket_.load();
    if (fd < 0) return 0;
    int sent = 0;
    while (sent < length) {
      const ssize_t n = ::send(fd, p + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed = true;
        break;
      }
      sent += static_cast<int>(n);
    }
  }
  // The bytes the peer sent before it went (a forced logout's notice) may
  // still wait in the socket: closing here would throw them away. The
  // receive thread delivers them and then closes the link.
  if (failed) {
    if (socket_.load() == fd) writeFailed_ = fd;
    return 0;
  }
  return length;
}

void TTcpClient::Run() {
  std::uint32_t seen = generation_.load();
  std::uint64_t drained = 0;  // bytes read since a send failed
  while (!IsStopped()) {
    // The generation before the number: a link closed and replaced after
    // this pass took its number usually gets the same number again (the
    // lowest free one), so only the generation tells the two apart.
    const std::uint32_t generation = generation_.load();
    const int fd = socket_.load();
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // A close since the last pass (by the owner) leaves stale offsets.
    if (generation_.load() != seen) {
      seen = generation_.load();
      consumed_ = filled_ = 0;
    }
    // After a failed send only what is already here is read (a peer that
    // keeps writing gets one buffer's worth), then the link goes.
    const bool draining = writeFailed_.load() == fd;
    if (!draining) drained = 0;
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    int pollError = 0;
    ssize_t n = 0;
    int recvError = 0;
    {
      std::shared_lock<std::shared_mutex> use(fdGuard_);
      if (socket_.load() != fd) continue;  // closed meanwhile: the number may be gone
      ready = ::poll(&p, 1, draining ? 0 : 300);
      pollError = errno;
      if (ready > 0 && filled_ < kBufferSize) {
        n = ::recv(fd, buffer_.get() + filled_, kBufferSize - filled_, 0);
        recvError = errno;
      }
    }
    if (ready == 0 && !draining) continue;
    bool drop = (ready < 0 && pollError != EINTR) || ready == 0;
    if (ready > 0) {
      if (filled_ >= kBufferSize) {
        drop = true;
      } else {
        if (n <= 0) {
          drop = !(n < 0 && (recvError == EINTR || recvError == EAGAIN));
        } else {
          korvane::stamps::Stamp(korvane::stamps::kFeedRecv);
          filled_ += static_cast<std::uint32_t>(n);
          if (draining && (drained += static_cast<std::uint64_t>(n)) >= kBufferSize) drop = true;
          if (notify_ != nullptr) {
            const int used = notify_->OnRecv(this, reinterpret_cast<const char*>(buffer_.get() + consumed_),
                                             static_cast<int>(filled_ - consumed_));
            if (used < 0) {
              drop = true;
            } else {
              consumed_ += static_cast<std::uint32_t>(used);
              if (consumed_ >= filled_) {
                consumed_ = filled_ = 0;
              } else if (consumed_ >= kCompactAt) {
                std::memmove(buffer_.get(), buffer_.get() + consumed_, filled_ - consumed_);
                filled_ -= consumed_;
                consumed_ = 0;
              }
            }
          }
        }
      }
    }
    if (drop && generation_.load() == generation && socket_.load() == fd) {
      consumed_ = filled_ = 0;
      Close(2, true);
      seen = generation_.load();
    }
  }
}

}  // namespace marketfeed
