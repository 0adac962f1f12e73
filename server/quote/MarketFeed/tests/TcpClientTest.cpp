// TTcpClient against a listening socket of this test on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TcpClient.h"

using marketfeed::TTcpClient;
using namespace std::chrono_literals;

namespace {

class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    for (int fd : peers_) ::close(fd);
    ::close(fd_);
  }
  int Accept() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return -1;
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    peers_.push_back(fd);
    return fd;
  }
  unsigned short port() const { return port_; }

 private:
  int fd_;
  unsigned short port_ = 0;
  std::vector<int> peers_;
};

// Consumes whole "frames" of the size given by their first byte.
class Owner : public TTcpClient::TNotify {
 public:
  void OnConnect(TTcpClient*) override { Note("C"); }
  void OnDisconnect(TTcpClient*, int reason) override { Note("D" + std::to_string(reason)); }
  int OnRecv(TTcpClient*, const char* data, int length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    offers_.emplace_back(data, data + length);
    cv_.notify_all();
    int used = 0;
    while (length - used > 0 && static_cast<unsigned char>(data[used]) <= length - used) {
      const int n = static_cast<unsigned char>(data[used]);
      if (n == 0) return length + 100;  // more than given: everything goes
      frames_.emplace_back(data + used, data + used + n);
      used += n;
    }
    cv_.notify_all();
    return used;
  }
  bool WaitFrames(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, 5s, [&] { return frames_.size() >= n; });
  }
  bool WaitOffers(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, 5s, [&] { return offers_.size() >= n; });
  }
  bool WaitEvent(const std::string& e) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, 5s, [&] { return events_.find(e) != std::string::npos; });
  }
  std::string events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::vector<std::string> frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }
  std::vector<std::string> offers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return offers_;
  }

 private:
  void Note(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_ += e + " ";
    cv_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::string events_;
  std::vector<std::string> frames_;
  std::vector<std::string> offers_;
};

void SendAll(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

}  // namespace

TEST(TcpClient, APartialFrameIsOfferedAgainWithTheNextBytes) {
  Listener server;
  Owner owner;
  auto client = std::make_unique<TTcpClient>();
  client->SetNotify(&owner);
  ASSERT_EQ(client->Connect("127.0.0.1", server.port()), 0);
  const int peer = server.Accept();
  ASSERT_GE(peer, 0);
  SendAll(peer, std::string("\x03" "ab" "\x05" "cd", 6));
  ASSERT_TRUE(owner.WaitFrames(1));
  const std::size_t offered = owner.offers().size();
  SendAll(peer, "ef");
  ASSERT_TRUE(owner.WaitFrames(2));
  EXPECT_EQ(owner.frames()[1], std::string("\x05" "cdef", 5));
  // The unconsumed "\x05cd" was offered again in front of "ef".
  EXPECT_GT(owner.offers().size(), offered);
  EXPECT_EQ(owner.offers().back(), std::string("\x05" "cdef", 5));
  // More than offered resets the buffer; the link stays.
  const std::size_t before = owner.offers().size();
  SendAll(peer, std::string("\x00" "zz", 3));
  ASSERT_TRUE(owner.WaitOffers(before + 1));
  SendAll(peer, std::string("\x02" "q", 2));
  ASSERT_TRUE(owner.WaitFrames(3));
  EXPECT_EQ(owner.frames()[2], std::string("\x02" "q", 2));
  EXPECT_TRUE(client->IsConnected());
}

// A link replaced by a new connect is reported once (reason 3): the
// receive thread that wakes on the old socket's shutdown must not take the
// new link, which usually gets the old one's number, for the one that went.
TEST(TcpClient, AReplacedLinkIsNeverReportedLostAfterTheReplacement) {
  Listener server;
  Owner owner;
  auto client = std::make_unique<TTcpClient>();
  client->SetNotify(&owner);
  ASSERT_EQ(client->Connect("127.0.0.1", server.port()), 0);
  std::vector<int> peers{server.Accept()};
  ASSERT_GE(peers.back(), 0);
  std::string expected = "C ";
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(client->Connect("127.0.0.1", server.port()), 0) << i;
    peers.push_back(server.Accept());
    ASSERT_GE(peers.back(), 0) << i;
    expected += "D3 C ";
    // The old link's receive thread has woken and looked by now or soon:
    // give it the chance before the events are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(owner.events(), expected) << i;
    ASSERT_TRUE(client->IsConnected()) << i;
  }
  for (int fd : peers) ::close(fd);
}

TEST(TcpClient, ConnectsClosesAndReplaces) {
  Listener server;
  Owner owner;
  auto client = std::make_unique<TTcpClient>();
  client->SetNotify(&owner);
  EXPECT_EQ(client->Connect("localhost", server.port()), 3);  // names are not resolved
  EXPECT_EQ(owner.events(), "D2 ");
  ASSERT_EQ(client->Connect("127.0.0.1", server.port()), 0);
  ASSERT_GE(server.Accept(), 0);
  EXPECT_EQ(client->Send("x", 0), 0);
  EXPECT_TRUE(client->IsConnected());
  // A second connect replaces the live link, reason 3 first.
  ASSERT_EQ(client->Connect("127.0.0.1", server.port()), 0);
  const int peer = server.Accept();
  EXPECT_EQ(owner.events(), "D2 C D3 C ");
  client->Disconnect(2);
  client->Disconnect(2);  // closed already: nothing
  EXPECT_EQ(owner.events(), "D2 C D3 C D2 ");
  EXPECT_EQ(client->Send("x", 1), 0);
  // The peer closing is a loss (reason 2).
  ASSERT_EQ(client->Connect("127.0.0.1", server.port()), 0);
  const int third = server.Accept();
  ::shutdown(third, SHUT_RDWR);
  EXPECT_TRUE(owner.WaitEvent("C D2 C D2 "));
  (void)peer;
}

// Four threads send blocks of 64 KiB, each of its own byte, at once while
// the peer's bounded receive buffer keeps filling, so sends block midway:
// every block arrives whole (a blocked send once let another sender's bytes
// in between). The buffer stays above the link's segment size, or the
// kernel's small-window rules slow the transfer to a crawl.
TEST(TcpClient, SendsFromSeveralThreadsArriveWholeOneAfterTheOther) {
  Listener server;
  Owner owner;
  auto client = std::make_unique<TTcpClient>();
  client->SetNotify(&owner);
  ASSERT_EQ(client->Connect("127.0.0.1", server.port()), 0);
  const int peer = server.Accept();
  ASSERT_GE(peer, 0);
  const int bounded = 256 * 1024;  // the senders outrun the reader and wait for room
  ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &bounded, sizeof bounded);
  constexpr int kBlock = 65536, kThreads = 4, kBlocks = 24;
  std::vector<std::thread> senders;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      const std::vector<char> block(kBlock, static_cast<char>('a' + t));
      for (int i = 0; i < kBlocks; ++i)
        if (client->Send(block.data(), kBlock) != kBlock) ++failures;
    });
  }
  std::vector<char> received;
  received.reserve(static_cast<std::size_t>(kBlock) * kThreads * kBlocks);
  char chunk[4096];
  while (received.size() < received.capacity()) {
    pollfd p{peer, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    const ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
    ASSERT_GT(n, 0);
    received.insert(received.end(), chunk, chunk + n);
  }
  for (std::thread& s : senders) s.join();
  EXPECT_EQ(failures.load(), 0);
  int torn = 0;
  for (std::size_t at = 0; at < received.size(); at += kBlock)
    for (std::size_t i = 1; i < static_cast<std::size_t>(kBlock); ++i)
      if (received[at + i] != received[at]) {
        ++torn;
        break;
      }
  EXPECT_EQ(torn, 0);
}

namespace {

// Holds the receive thread inside its first delivery until released, so
// that the peer's later bytes wait in the socket meanwhile.
class HeldOwner : public Owner {
 public:
  int OnRecv(TTcpClient* client, const char* data, int length) override {
    {
      std::unique_lock<std::mutex> lock(gateMutex_);
      if (!entered_) {
        entered_ = true;
        gate_.notify_all();
        gate_.wait(lock, [&] { return released_; });
      }
    }
    return Owner::OnRecv(client, data, length);
  }
  bool WaitEntered() {
    std::unique_lock<std::mutex> lock(gateMutex_);
    return gate_.wait_for(lock, 5s, [&] { return entered_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(gateMutex_);
    released_ = true;
    gate_.notify_all();
  }

 private:
  std::mutex gateMutex_;
  std::condition_variable gate_;
  bool entered_ = false;
  bool released_ = false;
};

}  // namespace

// A peer that writes a last notice and closes (a forced logout) while one of
// our writes is due: the write fails on the reset link, and the notice that
// already arrived is still delivered before the link is reported lost (the
// failed write once closed the socket and threw the notice away).
TEST(TcpClient, AFailedSendStillDeliversWhatArrivedBeforeTheLoss) {
  Listener server;
  HeldOwner owner;
  auto client = std::make_unique<TTcpClient>();
  client->SetNotify(&owner);
  ASSERT_EQ(client->Connect("127.0.0.1", server.port()), 0);
  const int peer = server.Accept();
  ASSERT_GE(peer, 0);
  SendAll(peer, std::string("\x02" "a", 2));
  ASSERT_TRUE(owner.WaitEntered());
  SendAll(peer, std::string("\x03" "by", 3));
  // As simfront's kick: the peer shuts its socket both ways and answers our
  // next bytes with a reset; a write after that fails.
  ::shutdown(peer, SHUT_RDWR);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  int failedAt = 0;
  while (failedAt == 0 && std::chrono::steady_clock::now() < deadline) {
    for (int i = 1; i <= 50 && failedAt == 0; ++i)
      if (client->Send("h", 1) == 0) failedAt = i;
    if (failedAt == 0) std::this_thread::yield();
  }
  ASSERT_NE(failedAt, 0) << "no write failed after the peer's close";
  EXPECT_EQ(client->Send("h", 1), 0);
  owner.Release();
  ASSERT_TRUE(owner.WaitEvent("D2")) << owner.events();
  // Delivered on the receive thread before it reported the loss.
  ASSERT_EQ(owner.frames().size(), 2u) << owner.events();
  EXPECT_EQ(owner.frames()[1], std::string("\x03" "by", 3));
  EXPECT_EQ(owner.events(), "C D2 ");
  EXPECT_FALSE(client->IsConnected());
}
