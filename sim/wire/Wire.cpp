#include "Wire.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <korvane/StageStamps.h>

#include "T2Wire.h"

namespace sim {

uint32_t ExpectedRecordSize(Msg msg) {
  switch (msg) {
    case Msg::Hello: return sizeof(HelloRecord);
    case Msg::NameServerQuery: return sizeof(CThostFtdcFensUserInfoField);
    case Msg::NameServerAnswer: return sizeof(AddressRecord);
    case Msg::FailRequests: return sizeof(FailRequestsRecord);
    case Msg::T2Message: return 0;  // retired
#define CTP_REQ(name, record, builds) \
  case Msg::name: return sizeof(record);
#define CTP_RSP CTP_REQ
#define CTP_RTN CTP_REQ
#define CTP_ERRRTN CTP_REQ
#include "CtpMessages.def"
#undef CTP_REQ
#undef CTP_RSP
#undef CTP_RTN
#undef CTP_ERRRTN
    default: return 0;
  }
}

const char* MsgName(Msg msg) {
  switch (msg) {
    case Msg::Hello: return "Hello";
    case Msg::FrontReady: return "FrontReady";
    case Msg::NameServerQuery: return "NameServerQuery";
    case Msg::NameServerAnswer: return "NameServerAnswer";
    case Msg::FailRequests: return "FailRequests";
    case Msg::OnRspError: return "OnRspError";
    case Msg::T2Message: return "T2Message";
    case Msg::T2Variable: return "T2Variable";
#define CTP_REQ(name, record, builds) \
  case Msg::name: return #name;
#define CTP_RSP CTP_REQ
#define CTP_RTN CTP_REQ
#define CTP_ERRRTN CTP_REQ
#include "CtpMessages.def"
#undef CTP_REQ
#undef CTP_RSP
#undef CTP_RTN
#undef CTP_ERRRTN
    default: return "?";
  }
}

std::vector<uint8_t> EncodeFrame(Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp,
                                 const void* record, uint32_t recordSize) {
  if (record == nullptr) recordSize = 0;
  uint32_t rspSize = rsp ? sizeof(CThostFtdcRspInfoField) : 0;
  FrameHeader h{};
  h.length = sizeof(FrameHeader) - 4 + rspSize + recordSize;
  h.msg = static_cast<uint16_t>(msg);
  h.flags = static_cast<uint8_t>((rsp ? kHasRspInfo : 0) | (record ? kHasRecord : 0) | (isLast ? kIsLast : 0));
  h.requestId = requestId;
  h.recordSize = recordSize;
  std::vector<uint8_t> out(sizeof(FrameHeader) + rspSize + recordSize);
  std::memcpy(out.data(), &h, sizeof h);
  if (rsp) std::memcpy(out.data() + sizeof h, rsp, rspSize);
  if (record) std::memcpy(out.data() + sizeof h + rspSize, record, recordSize);
  return out;
}

bool FrameReader::Feed(const uint8_t* data, size_t size, const std::function<void(const Frame&)>& handler,
                       std::string* error) {
  buffer_.insert(buffer_.end(), data, data + size);
  size_t pos = 0;
  bool ok = true;
  while (buffer_.size() - pos >= 4) {
    uint32_t length;
    std::memcpy(&length, buffer_.data() + pos, 4);
    if (length > kMaxFrameLength && length <= kMaxT2FrameLength) {
      // Only a T2 business message may be longer: wait for its message id.
      if (buffer_.size() - pos < 6) break;
      uint16_t id;
      std::memcpy(&id, buffer_.data() + pos + 4, 2);
      if (id != static_cast<uint16_t>(Msg::T2Variable)) {
        *error = "frame length " + std::to_string(length) + " out of range";
        ok = false;
        break;
      }
    } else if (length < sizeof(FrameHeader) - 4 || length > kMaxFrameLength) {
      *error = "frame length " + std::to_string(length) + " out of range";
      ok = false;
      break;
    }
    if (buffer_.size() - pos < 4 + static_cast<size_t>(length)) break;  // wait for the rest
    FrameHeader h;
    std::memcpy(&h, buffer_.data() + pos, sizeof h);
    Frame f{};
    f.msg = static_cast<Msg>(h.msg);
    f.requestId = h.requestId;
    f.isLast = (h.flags & kIsLast) != 0;
    f.hasRspInfo = (h.flags & kHasRspInfo) != 0;
    uint32_t rspSize = f.hasRspInfo ? sizeof(CThostFtdcRspInfoField) : 0;
    bool hasRecord = (h.flags & kHasRecord) != 0;
    uint32_t expected = ExpectedRecordSize(f.msg);
    if (h.msg == 0 || h.msg >= static_cast<uint16_t>(Msg::End) ||
        (h.msg > static_cast<uint16_t>(Msg::T2Variable) && h.msg <= static_cast<uint16_t>(Msg::CtpBase))) {
      *error = "unknown message " + std::to_string(h.msg);
      ok = false;
      break;
    }
    if (static_cast<uint64_t>(sizeof h) - 4 + rspSize + h.recordSize != length ||
        (f.msg == Msg::T2Variable ? !hasRecord || h.recordSize < kT2VariableMinimum
                                  : hasRecord ? h.recordSize != expected : h.recordSize != 0)) {
      *error = std::string("record size ") + std::to_string(h.recordSize) + " does not fit " + MsgName(f.msg);
      ok = false;
      break;
    }
    const uint8_t* body = buffer_.data() + pos + sizeof h;
    if (f.hasRspInfo) {
      std::memcpy(&f.rspInfo, body, rspSize);
      f.rspInfo.ErrorMsg[sizeof f.rspInfo.ErrorMsg - 1] = '\0';
    }
    f.record = hasRecord ? body + rspSize : nullptr;
    f.recordSize = h.recordSize;
    pos += 4 + length;
    handler(f);
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
  if (!ok) buffer_.clear();
  return ok;
}

std::string Connection::LocalAddress() const {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) return {};
  char host[INET6_ADDRSTRLEN] = "";
  int port = 0;
  if (a.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    ::inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
    port = ntohs(v4->sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
    port = ntohs(v6->sin6_port);
  } else {
    return {};
  }
  return std::string(host) + ":" + std::to_string(port);
}

Connection::Connection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Connection::~Connection() {
  if (ssl_) SSL_free(ssl_);
  if (fd_ >= 0) ::close(fd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool Connection::Send(Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
                      uint32_t recordSize, bool wake) {
  if (closed_.load()) return false;
  std::vector<uint8_t> frame = EncodeFrame(msg, requestId, isLast, rsp, record, recordSize);
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    if (wake && ssl_ == nullptr && queue_.empty() && !writing_) {
      // Nothing is ahead of this frame: no hand-off to Run's thread.
      if (sentStage_ != 0) korvane::stamps::Stamp(static_cast<korvane::stamps::Stage>(sentStage_));
      const ssize_t n = ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        if (static_cast<size_t>(n) == frame.size()) return !closed_.load();
        frame.erase(frame.begin(), frame.begin() + n);
      }
      // A failed send is left to Run's thread, which reports it.
    }
    if (queuedBytes_ + frame.size() > kMaxQueuedBytes) {
      closed_.store(true);
    } else {
      queuedBytes_ += frame.size();
      queue_.push_back(std::move(frame));
    }
  }
  if (wake || closed_.load()) Wake();
  return !closed_.load();
}

void Connection::Close() {
  closed_.store(true);
  Wake();
}

void Connection::Wake() {
  uint64_t one = 1;
  ssize_t n = ::write(wakeFd_, &one, sizeof one);
  (void)n;
}

int Connection::Run(const std::function<void(const Frame&)>& handler, std::string* error) {
  FrameReader reader;
  std::vector<uint8_t> out;  // bytes being written (one or more frames)
  size_t outPos = 0;
  uint8_t buf[16384];
  bool wantWrite = false;  // TLS asked to wait for writability
  while (true) {
    if (closed_.load()) {
      // Closed by this side: frames still queued are dropped, as a link
      // cut off (every caller closes without a last frame to send).
      return 0;
    }
    if (outPos == out.size()) {
      out.clear();
      outPos = 0;
      std::lock_guard<std::mutex> lock(queueLock_);
      while (!queue_.empty() && out.size() < 256 * 1024) {
        out.insert(out.end(), queue_.front().begin(), queue_.front().end());
        queuedBytes_ -= queue_.front().size();
        queue_.pop_front();
      }
      writing_ = !out.empty();
    }
    // Write as much as the socket takes (stamped before the peer can read it).
    if (sentStage_ != 0 && outPos < out.size()) korvane::stamps::Stamp(static_cast<korvane::stamps::Stage>(sentStage_));
    while (outPos < out.size()) {
      ssize_t n;
      if (ssl_) {
        int r = SSL_write(ssl_, out.data() + outPos, static_cast<int>(out.size() - outPos));
        if (r <= 0) {
          int e = SSL_get_error(ssl_, r);
          if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) {
            wantWrite = true;
            break;
          }
          *error = "TLS write failed";
          return kReasonWriteFailure;
        }
        n = r;
      } else {
        n = ::send(fd_, out.data() + outPos, out.size() - outPos, MSG_NOSIGNAL);
        if (n < 0) {
          if (errno == EAGAIN || errno == EWOULDBLOCK) break;
          if (errno == EINTR) continue;
          *error = std::string("write failed: ") + strerror(errno);
          return kReasonWriteFailure;
        }
      }
      outPos += static_cast<size_t>(n);
      wantWrite = false;
    }
    bool pendingOut = outPos < out.size();
    if (!pendingOut && !out.empty()) {
      // All taken frames are out: later frames may go directly again.
      out.clear();
      outPos = 0;
      std::lock_guard<std::mutex> lock(queueLock_);
      writing_ = false;
    }
    // Read what is there.
    bool progressed = false;
    while (true) {
      ssize_t n;
      if (ssl_) {
        int r = SSL_read(ssl_, buf, sizeof buf);
        if (r <= 0) {
          int e = SSL_get_error(ssl_, r);
          if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) break;
          *error = e == SSL_ERROR_ZERO_RETURN ? "peer closed" : "TLS read failed";
          return kReasonReadFailure;
        }
        n = r;
      } else {
        n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0) {
          if (errno == EAGAIN || errno == EWOULDBLOCK) break;
          if (errno == EINTR) continue;
          *error = std::string("read failed: ") + strerror(errno);
          return kReasonReadFailure;
        }
        if (n == 0) {
          *error = "peer closed";
          return kReasonReadFailure;
        }
      }
      progressed = true;
      if (receivedStage_ != 0) korvane::stamps::Stamp(static_cast<korvane::stamps::Stage>(receivedStage_));
      if (!reader.Feed(buf, static_cast<size_t>(n), handler, error)) return kReasonBadFrame;
      if (closed_.load()) return 0;
    }
    if (progressed) continue;  // handlers may have queued answers
    {
      std::lock_guard<std::mutex> lock(queueLock_);
      if (!queue_.empty() && !pendingOut) continue;
    }
    pollfd fds[2];
    fds[0].fd = fd_;
    fds[0].events = POLLIN | ((pendingOut || wantWrite) ? POLLOUT : 0);
    fds[1].fd = wakeFd_;
    fds[1].events = POLLIN;
    int r = ::poll(fds, 2, 1000);
    if (r < 0 && errno != EINTR) {
      *error = "poll failed";
      return kReasonReadFailure;
    }
    if (r > 0 && (fds[1].revents & POLLIN)) {
      uint64_t v;
      ssize_t n = ::read(wakeFd_, &v, sizeof v);
      (void)n;
    }
    if (r > 0 && (fds[0].revents & (POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN)) {
      *error = "socket error";
      return kReasonReadFailure;
    }
  }
}

}  // namespace sim
