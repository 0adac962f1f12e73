/*
 * Accepts connections for all ports on one thread and serves each on a thread of its own. The
 * listener slot that took a connection gives its role: control connections get a plain text loop,
 * the others a framed protocol. A framed connection answers name-server queries, or its first
 * frame turns it into a T2 session or an exchange session that takes the later frames. One stop
 * flag is shared by all threads, and shutdown runs in a fixed order: acceptor, connections,
 * workers, then the listeners.
 */
#include "FrontServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>


#include <cstring>

#include <korvane/StageStamps.h>

#include "Log.h"
#include "T2Session.h"
#include "Net.h"

namespace simfront {

namespace {

// Log text for a peer, with no brackets round an IPv6 host: ::1 on port 5000 reads "::1:5000". An
// address of any other family gives "?:0".
std::string PeerText(const sockaddr_storage& ss) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (ss.ss_family == AF_INET) {
    auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
    inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
    port = ntohs(a->sin_port);
  } else if (ss.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
    inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
    port = ntohs(a->sin6_port);
  }
  return std::string(host) + ":" + std::to_string(port);
}

}  // namespace

FrontServer::FrontServer(Exchange& exchange, const SimSettings& settings) : exchange_(exchange), settings_(settings) {}

FrontServer::~FrontServer() { Stop(); }

bool FrontServer::Start(SSL_CTX* tls, BoundPorts* ports, std::string* error) {
  tls_ = tls;
  int port = 0;
  listeners_[0] = sim::ListenTcp(settings_.host, settings_.frontPort, &ports->front, error);
  if (listeners_[0] < 0) return false;
  // The same port on ::1 for tcp6:// addresses, when this machine has it.
  std::string ignored;
  // A failure here does not fail Start: its text goes to a throwaway string, slot 1 stays negative
  // and the accept loop skips it.
  if (settings_.host == "127.0.0.1") {
    listeners_[1] = sim::ListenTcp("::1", ports->front, &port, &ignored);
    if (listeners_[1] >= 0) ports->front6 = port;
  }
  listeners_[2] = sim::ListenTcp(settings_.host, settings_.tlsPort, &ports->tls, error);
  listeners_[3] = sim::ListenTcp(settings_.host, settings_.nameServerPort, &ports->nameServer, error);
  // The control port is for local tests only.
  listeners_[4] = sim::ListenTcp("127.0.0.1", settings_.controlPort, &ports->control, error);
  if (listeners_[2] < 0 || listeners_[3] < 0 || listeners_[4] < 0) return false;
  exchange_.SetFrontAddress("tcp://" + settings_.host + ":" + std::to_string(ports->front));
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void FrontServer::Stop() {
  // The flag is never cleared. A second call, such as the destructor's after an explicit Stop,
  // returns here, and an accept loop started later would end at once.
  if (stopping_.exchange(true)) return;
  if (wakeFd_ >= 0) {
    uint64_t one = 1;
    ssize_t n = ::write(wakeFd_, &one, sizeof one);
    (void)n;
  }
  // Only the acceptor adds workers, so once it is joined the list can no longer grow and the
  // Reap(true) below catches every thread.
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> g(workersLock_);
    for (auto& w : connections_) {
      if (auto c = w.lock()) c->Close();
    }
  }
  Reap(true);
  for (int& fd : listeners_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
  wakeFd_ = -1;
}

// Joins finished workers, or with all set every worker, waiting for those still running. Entries
// are moved out under the lock but joined after it is released: a worker in Serve takes the same
// lock to register its connection, so joining under it could deadlock.
void FrontServer::Reap(bool all) {
  std::list<Worker> finished;
  {
    std::lock_guard<std::mutex> g(workersLock_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (all || it->done->load()) {
        finished.splice(finished.end(), workers_, it++);
      } else {
        ++it;
      }
    }
    connections_.remove_if([](const std::weak_ptr<sim::Connection>& w) { return w.expired(); });
  }
  for (auto& w : finished) w.thread.join();
}

void FrontServer::AcceptLoop() {
  while (!stopping_.load()) {
    pollfd fds[6];
    int n = 0;
    int index[6];
    for (int i = 0; i < 5; ++i) {
      if (listeners_[i] < 0) continue;
      fds[n] = {listeners_[i], POLLIN, 0};
      index[n++] = i;
    }
    // The wake descriptor sits after the n listeners. Its event is not examined below; it only
    // ends the poll so that the loop condition sees stopping_.
    fds[n] = {wakeFd_, POLLIN, 0};
    int r = ::poll(fds, static_cast<nfds_t>(n + 1), 1000);
    Reap(false);
    if (r <= 0) continue;
    for (int k = 0; k < n; ++k) {
      if (!(fds[k].revents & POLLIN)) continue;
      sockaddr_storage ss{};
      socklen_t len = sizeof ss;
      int fd = ::accept4(fds[k].fd, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_CLOEXEC);
      if (fd < 0) continue;
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      // Closed listeners are left out of fds, so k must be mapped back to its slot. Without the
      // ::1 listener, k = 1 is slot 2, the TLS port.
      Role role = roles_[index[k]];
      auto done = std::make_shared<std::atomic<bool>>(false);
      std::string peer = PeerText(ss);
      std::lock_guard<std::mutex> g(workersLock_);
      workers_.push_back({std::thread([this, fd, role, peer, done] {
                            if (role == Role::Control) {
                              ServeControl(fd);
                            } else {
                              Serve(fd, role, peer);
                            }
                            done->store(true);
                          }),
                          done});
    }
  }
}

void FrontServer::Serve(int fd, Role role, std::string peer) {
  SSL* ssl = nullptr;
  std::string error;
  if (role == Role::Tls) {
    sim::SetNonBlocking(fd);
    ssl = sim::TlsAccept(tls_, fd, 5000, &error);
    if (ssl == nullptr) {
      Log("TLS connection from " + peer + " dropped: " + error);
      ::close(fd);
      return;
    }
  } else {
    sim::SetNonBlocking(fd);
  }
  auto conn = std::make_shared<sim::Connection>(fd, ssl);
  conn->SetStampStages(korvane::stamps::kSimOrderAnswer, korvane::stamps::kSimOrderRecv);
  {
    std::lock_guard<std::mutex> g(workersLock_);
    connections_.push_back(conn);
  }
  // Registering comes before this check, and Stop sets the flag before it walks connections_. A
  // connection added too late to be closed by that walk therefore sees the flag here and never
  // enters Run.
  if (stopping_.load()) return;
  std::shared_ptr<Session> session;
  std::unique_ptr<T2Session> t2;  // a T2 stand-in's session instead
  int reason = conn->Run(
      [&](const sim::Frame& f) {
        if (role == Role::NameServer) {
          CThostFtdcFensUserInfoField user;
          if (f.msg != sim::Msg::NameServerQuery || !f.RecordAs(&user)) {
            conn->Close();
            return;
          }
          sim::AddressRecord a{};
          sim::CopyText(a.address, exchange_.FrontAddressFor(user));
          conn->SendRecord(sim::Msg::NameServerAnswer, 0, true, nullptr, &a);
          return;
        }
        if (t2) {
          t2->Handle(f);
          return;
        }
        // Until a session exists, the frame must be a Hello with the right magic and a kind from 1
        // to 4, or the connection is closed. The T2 kind never gets an exchange session.
        if (!session) {
          sim::HelloRecord hello;
          if (f.msg != sim::Msg::Hello || !f.RecordAs(&hello) ||
              std::memcmp(hello.magic, sim::kHelloMagic, sizeof hello.magic) != 0 || hello.kind < 1 || hello.kind > 4) {
            Log("connection from " + peer + " dropped: no greeting");
            conn->Close();
            return;
          }
          if (hello.kind == static_cast<uint8_t>(sim::SessionKind::T2Quote)) {
            t2 = std::make_unique<T2Session>(conn, exchange_, settings_, peer);
            Log("T2 session from " + peer);
            conn->Send(sim::Msg::FrontReady, 0, true, nullptr, nullptr, 0);
            return;
          }
          session = exchange_.AddSession(std::make_shared<ConnectionSink>(conn), hello, peer);
          Log("session " + std::to_string(session->sessionId) + " from " + peer + " (" + sim::FieldText(hello.build) +
              (ssl ? ", TLS)" : ")"));
          // The fault "no front-connected in time" holds the greeting back.
          auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(exchange_.NoConnectMs());
          // Sleeps in short slices, so that a stop or a closed connection ends the wait early.
          while (std::chrono::steady_clock::now() < until && !stopping_.load() && !conn->IsClosed())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          conn->Send(sim::Msg::FrontReady, 0, true, nullptr, nullptr, 0);
          return;
        }
        if (int delay = exchange_.DelayMs(); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        exchange_.Handle(*session, f);
      },
      &error);
  t2.reset();
  if (reason == sim::kReasonBadFrame) Log("connection from " + peer + " dropped: malformed frame: " + error);
  if (session) {
    Log("session " + std::to_string(session->sessionId) + " ended" + (reason ? ": " + error : std::string()));
    exchange_.RemoveSession(session->id);
  }
}

void FrontServer::ServeControl(int fd) {
  std::string buffer;
  char chunk[1024];
  while (!stopping_.load()) {
    pollfd p{fd, POLLIN, 0};
    // Control sockets are not in connections_, so Stop cannot close them. The timeout makes this
    // loop look at stopping_ at least about twice a second.
    if (::poll(&p, 1, 500) <= 0) continue;
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    buffer.append(chunk, static_cast<size_t>(n));
    if (buffer.size() > 8192) {
      Log("control connection dropped: line too long");
      break;
    }
    size_t eol;
    while ((eol = buffer.find('\n')) != std::string::npos) {
      std::string line = buffer.substr(0, eol);
      buffer.erase(0, eol + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      Log("control: " + line);
      std::string answer = settings_.extraControl ? settings_.extraControl(line) : std::string();
      // An empty answer means the command was not taken, and the next handler is asked: first the
      // extra hook, then T2, then the exchange, whose answer is sent whatever it is.
      if (answer.empty()) answer = T2Session::Control(line);
      answer = (answer.empty() ? exchange_.Control(line) : answer) + "\n";
      if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) break;
    }
  }
  ::close(fd);
}

}  // namespace simfront
