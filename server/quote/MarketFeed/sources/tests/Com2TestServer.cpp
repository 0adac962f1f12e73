#include "Com2TestServer.h"

#include <arpa/inet.h>
#include <lzo/lzo1x.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "QuoteCipher.h"
#include "platform/Profile.h"

namespace com2test {

namespace {

std::uint32_t U32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

bool ReadAll(int fd, std::uint8_t* p, std::size_t n, const std::atomic<bool>& stop) {
  std::size_t got = 0;
  while (got < n) {
    pollfd pf{fd, POLLIN, 0};
    const int r = ::poll(&pf, 1, 100);
    if (stop.load()) return false;
    if (r <= 0) continue;
    const ssize_t k = ::recv(fd, p + got, n - got, 0);
    if (k <= 0) return false;
    got += static_cast<std::size_t>(k);
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> QuoteRecord(const std::string& key, std::uint64_t stamp,
                                      const std::vector<std::pair<int, std::uint64_t>>& items) {
  std::vector<std::uint8_t> r;
  r.push_back(static_cast<std::uint8_t>(key.size()));
  r.insert(r.end(), key.begin(), key.end());
  r.insert(r.end(), reinterpret_cast<const std::uint8_t*>(&stamp), reinterpret_cast<const std::uint8_t*>(&stamp) + 8);
  r.push_back(static_cast<std::uint8_t>(items.size()));
  for (auto [id, v] : items) {
    r.push_back(static_cast<std::uint8_t>(id));
    r.insert(r.end(), reinterpret_cast<const std::uint8_t*>(&v), reinterpret_cast<const std::uint8_t*>(&v) + 8);
  }
  return r;
}

Com2TestServer::Com2TestServer(const std::string& settingsFile) {
  key_ = platform::ProfileGetString(settingsFile, "VornApiCom2", "IdeaKey", "");
  token_ = platform::ProfileGetString(settingsFile, "VornApiCom2", "HandshakeToken", "");
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listen_, 4);
  socklen_t len = sizeof a;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  lzo_init();
  thread_ = std::thread([this] { Run(); });
}

Com2TestServer::~Com2TestServer() {
  stop_ = true;
  thread_.join();
  ::close(listen_);
}

void Com2TestServer::Run() {
  while (!stop_.load()) {
    pollfd pf{listen_, POLLIN, 0};
    if (::poll(&pf, 1, 100) <= 0) continue;
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard<std::mutex> l(mutex_);
      client_ = fd;
      closed_ = false;
      ++accepted_;
    }
    cv_.notify_all();
    Serve(fd);
    {
      std::lock_guard<std::mutex> l(mutex_);
      client_ = -1;
      closed_ = true;
    }
    cv_.notify_all();
    ::close(fd);
  }
}

void Com2TestServer::Serve(int fd) {
  simquote::IdeaKey cipher(key_);
  for (;;) {
    std::uint8_t head[6];
    if (!ReadAll(fd, head, 6, stop_)) return;
    const std::uint32_t n = U32(head + 2);
    if (head[0] != '?' || n == 0 || n > 131071) return;
    Received r;
    r.kind = static_cast<char>(head[1]);
    r.wireSize = 6 + n;
    r.payload.resize(n);
    if (!ReadAll(fd, r.payload.data(), n, stop_)) return;
    if (r.kind == '3') cipher.Decrypt(r.payload.data(), n);
    if (n >= 8) std::memcpy(&r.command, r.payload.data() + 6, 2);
    const std::uint16_t command = r.command;
    std::vector<std::uint8_t> payload = r.payload;
    {
      std::lock_guard<std::mutex> l(mutex_);
      frames_.push_back(std::move(r));
    }
    cv_.notify_all();
    if (command == 1 && payload.size() >= 77) {
      const std::string token(reinterpret_cast<const char*>(payload.data() + 56),
                              ::strnlen(reinterpret_cast<const char*>(payload.data() + 56), 21));
      if (token != token_) return;
      if (!answerHandshake) continue;
      std::vector<std::uint8_t> answer(85, 0);
      std::memcpy(answer.data(), &tag, 2);
      const std::uint16_t two = 2;
      std::memcpy(answer.data() + 6, &two, 2);
      std::memcpy(answer.data() + 19, identity.data(), std::min<std::size_t>(identity.size(), 20));
      std::memcpy(answer.data() + 40, &result, 4);
      std::memcpy(answer.data() + 81, &version, 4);
      SendRaw(Pack('1', answer));
    } else if (command == 0x9010) {
      Send('1', 0x9011, 0, 0, {});
    }
  }
}

std::vector<std::uint8_t> Com2TestServer::Pack(char kind, std::vector<std::uint8_t> payload) {
  if (kind == '2' || kind == '4') {
    std::vector<std::uint8_t> out(payload.size() + payload.size() / 16 + 64 + 3);
    std::vector<std::uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint outLen = 0;
    lzo1x_1_compress(payload.data(), payload.size(), out.data(), &outLen, work.data());
    out.resize(outLen);
    payload.swap(out);
  }
  if (kind == '3' || kind == '4') simquote::IdeaKey(key_).Encrypt(payload.data(), payload.size());
  std::vector<std::uint8_t> frame(6 + payload.size());
  frame[0] = '?';
  frame[1] = static_cast<std::uint8_t>(kind);
  const auto n = static_cast<std::uint32_t>(payload.size());
  std::memcpy(frame.data() + 2, &n, 4);
  std::memcpy(frame.data() + 6, payload.data(), payload.size());
  return frame;
}

bool Com2TestServer::Send(char kind, std::uint16_t command, std::uint16_t count, std::uint32_t recordSize,
                          const std::vector<std::uint8_t>& records, char lastFlag) {
  std::vector<std::uint8_t> payload(44, 0);
  const std::uint16_t three = 3;
  std::memcpy(payload.data(), &three, 2);
  std::memcpy(payload.data() + 6, &command, 2);
  payload[8] = static_cast<std::uint8_t>(lastFlag);
  std::memcpy(payload.data() + 9, &count, 2);
  std::memcpy(payload.data() + 11, &recordSize, 4);
  payload.insert(payload.end(), records.begin(), records.end());
  return SendRaw(Pack(kind, std::move(payload)));
}

bool Com2TestServer::SendRaw(const std::vector<std::uint8_t>& bytes) {
  int fd;
  {
    std::unique_lock<std::mutex> l(mutex_);
    cv_.wait_for(l, std::chrono::seconds(10), [&] { return client_ >= 0; });
    fd = client_;
  }
  if (fd < 0) return false;
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool Com2TestServer::WaitFor(const std::function<bool(const std::vector<Received>&)>& predicate) {
  std::unique_lock<std::mutex> l(mutex_);
  return cv_.wait_for(l, std::chrono::seconds(10), [&] { return predicate(frames_); });
}

std::vector<Received> Com2TestServer::Frames() {
  std::lock_guard<std::mutex> l(mutex_);
  return frames_;
}

bool Com2TestServer::ClientClosed() {
  std::unique_lock<std::mutex> l(mutex_);
  return cv_.wait_for(l, std::chrono::seconds(10), [&] { return closed_; });
}

void Com2TestServer::DropClient() {
  std::lock_guard<std::mutex> l(mutex_);
  if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
}

bool Com2TestServer::WaitAccepted(int n) {
  std::unique_lock<std::mutex> l(mutex_);
  return cv_.wait_for(l, std::chrono::seconds(10), [&] { return accepted_ >= n; });
}

int Com2TestServer::Accepted() {
  std::lock_guard<std::mutex> l(mutex_);
  return accepted_;
}

}  // namespace com2test
