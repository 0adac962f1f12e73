#include "platform/Pipe.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string ErrnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// Checks the folder is ours alone: a real folder (not a link), owned by the
// effective user, mode 0700. Anything else could let another user read or
// replace our sockets.
bool CheckPrivateFolder(const std::string& path, std::string* error) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    SetError(error, ErrnoText("pipe folder " + path, errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetError(error, "pipe folder " + path + " is not a real folder");
    return false;
  }
  if (st.st_uid != geteuid()) {
    SetError(error, "pipe folder " + path + " belongs to uid " + std::to_string(st.st_uid));
    return false;
  }
  if ((st.st_mode & 07777) != 0700) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    SetError(error, "pipe folder " + path + " has mode " + mode + ", not 0700");
    return false;
  }
  return true;
}

bool PeerCredentials(int fd, int* pid, unsigned* uid) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  *pid = cred.pid;
  *uid = cred.uid;
  return true;
}

bool FillAddress(const std::string& path, sockaddr_un* addr, std::string* error) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) {
    SetError(error, "socket path too long: " + path);
    return false;
  }
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

// Milliseconds left until deadline (never negative).
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string NormalisePipeName(const std::string& systemName) {
  std::string out;
  out.reserve(systemName.size());
  for (char c : systemName) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

uint64_t Fnv1a64(const void* data, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string HashName(const std::string& text) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a64(text.data(), text.size())));
  return hex;
}

std::string PipeFolder(std::string* error) {
  std::string path;
  const char* over = std::getenv("KORVANE_PIPE_DIR");
  if (over && *over) {
    path = over;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
  } else {
    path = "/tmp/korvane-" + std::to_string(geteuid());
  }
  if (mkdir(path.c_str(), 0700) == 0) {
    // The umask may have taken bits we need; the folder is ours and new.
    chmod(path.c_str(), 0700);
  } else if (errno != EEXIST) {
    SetError(error, ErrnoText("cannot create pipe folder " + path, errno));
    return "";
  }
  if (!CheckPrivateFolder(path, error)) return "";
  return path;
}

std::string PipeSocketPath(const std::string& systemName, std::string* error) {
  std::string folder = PipeFolder(error);
  if (folder.empty()) return "";
  return folder + "/" + HashName(NormalisePipeName(systemName)) + ".sock";
}

// ---- PipeConnection ----

PipeConnection::~PipeConnection() {
  if (fd_ >= 0) close(fd_);
}

long PipeConnection::Read(void* buffer, size_t size) {
  for (;;) {
    ssize_t n = recv(fd_, buffer, size, 0);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

bool PipeConnection::ReadAll(void* buffer, size_t size) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    long n = Read(p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool PipeConnection::WriteAll(const void* data, size_t size, int timeoutMs) {
  const auto* p = static_cast<const char*>(data);
  // MSG_NOSIGNAL: a vanished peer is an error return, never SIGPIPE.
  const int flags = MSG_NOSIGNAL | (timeoutMs >= 0 ? MSG_DONTWAIT : 0);
  while (size > 0) {
    ssize_t n = send(fd_, p, size, flags);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && timeoutMs >= 0) {
      pollfd pfd{fd_, POLLOUT, 0};
      int r;
      do {
        r = poll(&pfd, 1, timeoutMs);
      } while (r < 0 && errno == EINTR);
      if (r <= 0) return false;  // the peer took nothing for timeoutMs
      continue;
    }
    return false;
  }
  return true;
}

bool PipeConnection::WaitReadable(int timeoutMs) {
  pollfd pfd{fd_, POLLIN, 0};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int r = poll(&pfd, 1, timeoutMs < 0 ? -1 : RemainingMs(deadline));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

void PipeConnection::Shutdown() {
  if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
}

// ---- PipeServer ----

PipeServer::PipeServer(int fd, int wakeFd, std::string path, int maxClients, dev_t dev, ino_t ino)
    : fd_(fd), wakeFd_(wakeFd), path_(std::move(path)), maxClients_(maxClients), dev_(dev), ino_(ino) {}

std::unique_ptr<PipeServer> PipeServer::Create(const std::string& systemName, int maxClients, std::string* error) {
  std::string path = PipeSocketPath(systemName, error);
  if (path.empty()) return nullptr;
  sockaddr_un addr;
  if (!FillAddress(path, &addr, error)) return nullptr;

  // Socket files outlive their server; a leftover of our own name is stale
  // (the single-instance lock or the pid in the name guarantees that).
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      SetError(error, "pipe path " + path + " exists and is not a socket");
      return nullptr;
    }
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      SetError(error, ErrnoText("cannot remove old socket " + path, errno));
      return nullptr;
    }
  }

  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    SetError(error, ErrnoText("socket", errno));
    return nullptr;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    SetError(error, ErrnoText("bind " + path + " for " + NormalisePipeName(systemName), errno));
    close(fd);
    return nullptr;
  }
  if (lstat(path.c_str(), &st) != 0) {
    SetError(error, ErrnoText("stat " + path, errno));
    close(fd);
    return nullptr;
  }
  // A one-client pipe keeps no queue: backlog 0 lets exactly one connection
  // wait for Accept, so a second client is told "busy" at once.
  if (listen(fd, maxClients == 1 ? 0 : SOMAXCONN) != 0) {
    SetError(error, ErrnoText("listen " + path, errno));
    unlink(path.c_str());
    close(fd);
    return nullptr;
  }
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    SetError(error, ErrnoText("eventfd", errno));
    unlink(path.c_str());
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<PipeServer>(new PipeServer(fd, wake, path, maxClients, st.st_dev, st.st_ino));
}

PipeServer::~PipeServer() {
  Close();
  close(wakeFd_);
}

void PipeServer::StopListeningLocked() {
  if (fd_ < 0) return;
  // Remove the file only while it is still ours: a newer server of the same
  // name may have replaced it.
  struct stat st;
  if (lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

void PipeServer::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  closed_ = true;
  // Signal first: the wake fd stays readable, so an Accept that is about to
  // poll an fd number we are closing returns at once.
  uint64_t one = 1;
  ssize_t ignored = write(wakeFd_, &one, sizeof one);
  (void)ignored;
  StopListeningLocked();
}

int PipeServer::refusedPeers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

std::unique_ptr<PipeConnection> PipeServer::Accept(std::string* error) {
  for (;;) {
    int listenFd;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) {
        SetError(error, "pipe closed");
        return nullptr;
      }
      if (fd_ < 0) {
        SetError(error, "pipe serves no more clients");
        return nullptr;
      }
      listenFd = fd_;
    }
    pollfd pfds[2] = {{listenFd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int r = poll(pfds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      SetError(error, ErrnoText("poll", errno));
      return nullptr;
    }
    int conn;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_ || fd_ < 0) continue;  // reported at the top of the loop
      conn = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) continue;
        SetError(error, ErrnoText("accept", errno));
        return nullptr;
      }
      int pid = 0;
      unsigned uid = 0;
      if (!PeerCredentials(conn, &pid, &uid) || uid != geteuid()) {
        ++refused_;
        close(conn);
        continue;
      }
      if (maxClients_ > 0 && ++accepted_ >= maxClients_) StopListeningLocked();
      return std::unique_ptr<PipeConnection>(new PipeConnection(conn, pid, uid));
    }
  }
}

// ---- client end ----

std::unique_ptr<PipeConnection> ConnectPipe(const std::string& systemName, int timeoutMs, std::string* error) {
  std::string path = PipeSocketPath(systemName, error);
  if (path.empty()) return nullptr;
  sockaddr_un addr;
  if (!FillAddress(path, &addr, error)) return nullptr;
  const std::string shown = NormalisePipeName(systemName);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
  int pauseMs = 5;
  for (;;) {
    // Non-blocking connect: a full one-client pipe answers EAGAIN ("busy")
    // instead of leaving us queued behind its client.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      SetError(error, ErrnoText("socket", errno));
      return nullptr;
    }
    int rc;
    do {
      rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
      int flags = fcntl(fd, F_GETFL);
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      int pid = 0;
      unsigned uid = 0;
      if (!PeerCredentials(fd, &pid, &uid)) {
        SetError(error, ErrnoText("peer credentials of " + shown, errno));
        close(fd);
        return nullptr;
      }
      if (uid != geteuid()) {
        SetError(error, "pipe " + shown + " is served by uid " + std::to_string(uid) + ", refused");
        close(fd);
        return nullptr;
      }
      return std::unique_ptr<PipeConnection>(new PipeConnection(fd, pid, uid));
    }
    int err = errno;
    close(fd);
    bool absent = err == ENOENT || err == ECONNREFUSED;
    bool busy = err == EAGAIN || err == EWOULDBLOCK;
    if (!absent && !busy) {
      SetError(error, ErrnoText("connect to pipe " + shown + " (" + path + ")", err));
      return nullptr;
    }
    int left = RemainingMs(deadline);
    if (left <= 0) {
      SetError(error, "pipe " + shown + (absent ? " has no server" : " is busy") + " (" + path + ")");
      return nullptr;
    }
    // No event tells us when a server appears; wait in short, growing slices.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pauseMs, left)));
    pauseMs = std::min(pauseMs * 2, 50);
  }
}

}  // namespace platform
