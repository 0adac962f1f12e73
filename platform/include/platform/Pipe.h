// Named pipes as Unix stream sockets. The system's pipe text (with its
// "\\.\Pipe\" prefix and Windows or mixed separators) is normalised: every
// '\' becomes '/', runs of '/' become one. The socket lives in the private
// per-user folder /tmp/korvane-<uid> (mode 0700, owned by the user) under the
// 16 lower-case hex digits of the 64-bit FNV-1a hash of the normalised
// name's bytes plus ".sock". Every connection checks the peer's uid.
//
// The environment variable KORVANE_PIPE_DIR, when set and not empty, names
// another folder instead of /tmp/korvane-<uid> (tests give each run its own);
// it must pass the same checks. Both ends must see the same value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <sys/types.h>

namespace platform {

std::string NormalisePipeName(const std::string& systemName);
uint64_t Fnv1a64(const void* data, size_t size);
// The 16 lower-case hex digits of Fnv1a64 over the text's bytes.
std::string HashName(const std::string& text);
// The private folder, created when missing; "" when it exists but is not a
// real folder owned by the user with mode 0700 (and *error says why).
std::string PipeFolder(std::string* error = nullptr);
// Full socket path for a system pipe name ("" when the folder is refused).
std::string PipeSocketPath(const std::string& systemName, std::string* error = nullptr);

// One connected end. Blocking; reads may return part of what was sent.
// One thread may read while another writes.
class PipeConnection {
 public:
  ~PipeConnection();
  PipeConnection(const PipeConnection&) = delete;
  PipeConnection& operator=(const PipeConnection&) = delete;

  // Bytes read (> 0), 0 when the peer closed, -1 on error.
  long Read(void* buffer, size_t size);
  // Reads exactly size bytes, keeping partial reads; false on close or error.
  bool ReadAll(void* buffer, size_t size);
  // Writes the whole buffer (looping over partial writes); false on error or
  // when the peer is gone. timeoutMs >= 0 gives up when the peer takes no
  // bytes for that long (a stopped reader must not freeze the writer).
  bool WriteAll(const void* data, size_t size, int timeoutMs = -1);
  // Waits up to timeoutMs (-1 forever) for data; true when readable (or closed).
  bool WaitReadable(int timeoutMs);
  void Shutdown();  // wakes a blocked reader or writer on another thread
  int fd() const { return fd_; }
  // The peer's process id and uid as the kernel reported them at connect.
  int peerPid() const { return peerPid_; }
  unsigned peerUid() const { return peerUid_; }

 private:
  friend class PipeServer;
  friend std::unique_ptr<PipeConnection> ConnectPipe(const std::string&, int, std::string*);
  PipeConnection(int fd, int pid, unsigned uid) : fd_(fd), peerPid_(pid), peerUid_(uid) {}
  int fd_;
  int peerPid_;
  unsigned peerUid_;
};

// The server end of a named pipe. maxClients = 1 stops listening after the
// first accepted client (the socket file goes away), so a second client
// fails at once; 0 means no limit. A leftover socket file of the same name
// (from a server that died) is replaced.
class PipeServer {
 public:
  static std::unique_ptr<PipeServer> Create(const std::string& systemName, int maxClients, std::string* error = nullptr);
  ~PipeServer();
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Blocks until a client of the same uid connects (others are refused:
  // closed, counted, and accepting goes on). nullptr when closed, when the
  // client limit was reached, or on error (*error says why). One thread
  // accepts at a time; Close may come from any thread.
  std::unique_ptr<PipeConnection> Accept(std::string* error = nullptr);
  void Close();  // stops listening, removes the socket file, wakes Accept
  const std::string& socketPath() const { return path_; }
  // Connections refused by the peer uid check so far.
  int refusedPeers() const;

 private:
  PipeServer(int fd, int wakeFd, std::string path, int maxClients, dev_t dev, ino_t ino);
  void StopListeningLocked();
  mutable std::mutex mutex_;  // guards fd_, closed_, accepted_, refused_
  int fd_;
  const int wakeFd_;  // eventfd, readable once Close was called
  const std::string path_;
  const int maxClients_;
  const dev_t dev_;  // identity of our socket file, so Close removes only ours
  const ino_t ino_;
  bool closed_ = false;
  int accepted_ = 0;
  int refused_ = 0;
};

// Connects to a named pipe, retrying up to timeoutMs while it is absent or
// busy (0 = one try). nullptr with *error set when the peer is absent, the
// folder is refused, or the peer is of another uid.
std::unique_ptr<PipeConnection> ConnectPipe(const std::string& systemName, int timeoutMs, std::string* error = nullptr);

}  // namespace platform
