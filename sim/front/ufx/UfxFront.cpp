#include "UfxFront.h"

#include <netinet/in.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "Log.h"
#include "Net.h"
#include "T2Session.h"

namespace simfront {

UfxFront::~UfxFront() { Stop(); }

bool UfxFront::Start(const std::string& host, int port, UfxPorts* bound, std::string* error) {
  if (port < 0) return true;
  listeners_[0] = sim::ListenTcp(host, port, &bound->front, error);
  if (listeners_[0] < 0) return false;
  std::string e6;
  listeners_[1] = sim::ListenTcp("::1", bound->front, &bound->front6, &e6);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void UfxFront::Stop() {
  if (stopping_.exchange(true)) return;
  uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> g(workersLock_);
    for (auto& weak : connections_)
      if (auto c = weak.lock()) c->Close();
  }
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  for (int& fd : listeners_)
    if (fd >= 0) ::close(fd);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void UfxFront::AcceptLoop() {
  while (!stopping_.load()) {
    pollfd p[3];
    int n = 0;
    for (int fd : listeners_)
      if (fd >= 0) p[n++] = {fd, POLLIN, 0};
    p[n] = {wakeFd_, POLLIN, 0};
    if (::poll(p, static_cast<nfds_t>(n + 1), -1) <= 0) continue;
    if (p[n].revents) break;
    for (int i = 0; i < n; ++i) {
      if (!(p[i].revents & POLLIN)) continue;
      int fd = ::accept4(p[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> g(workersLock_);
      workers_.emplace_back([this, fd] { Serve(fd); });
    }
  }
}

void UfxFront::Serve(int fd) {
  sim::SetNonBlocking(fd);
  // Answers and pushes are small frames: sent at once, as the CTP front's.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  auto conn = std::make_shared<sim::Connection>(fd, nullptr);
  {
    std::lock_guard<std::mutex> g(workersLock_);
    connections_.push_back(conn);
    if (stopping_.load()) return;
  }
  const std::string peer = "UFX peer";
  std::unique_ptr<T2Session> t2;
  std::string error;
  int reason = conn->Run(
      [&](const sim::Frame& f) {
        if (t2) {
          t2->Handle(f);
          return;
        }
        sim::HelloRecord hello;
        if (f.msg != sim::Msg::Hello || !f.RecordAs(&hello) ||
            std::memcmp(hello.magic, sim::kHelloMagic, sizeof hello.magic) != 0 ||
            hello.kind != static_cast<uint8_t>(sim::SessionKind::T2Quote)) {
          Log("UFX connection dropped: no T2 greeting");
          conn->Close();
          return;
        }
        t2 = std::make_unique<T2Session>(conn, exchange_, settings_, peer);
        conn->Send(sim::Msg::FrontReady, 0, true, nullptr, nullptr, 0);
      },
      &error);
  t2.reset();
  if (reason == sim::kReasonBadFrame) Log("UFX connection dropped: malformed frame: " + error);
}

}  // namespace simfront
