// Named pipes as Unix stream sockets. The system's pipe text (with its
// "\\.\Pipe\" prefix and Windows or mixed separators) is normalised: every
// '\' becomes '/', runs of '/' become one. The socket lives in the private
// per-user folder /tmp/korvane-<uid> (mode 0700, owned by the user) under the
// 16 lower-case hex digits of the 64-bit FNV-1a hash of the normalised
// name's bytes plus ".sock". Every connection checks the peer's uid.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

std::string NormalisePipeName(const std::string& systemName);
uint64_t Fnv1a64(const void* data, size_t size);
// The private folder, created when missing; "" when it exists but is not a
// real folder owned by the user with mode 0700 (and *error says why).
std::string PipeFolder(std::string* error = nullptr);
// Full socket path for a system pipe name ("" when the folder is refused).
std::string PipeSocketPath(const std::string& systemName, std::string* error = nullptr);

// One connected end. Blocking; reads may return part of what was sent.
class PipeConnection {
 public:
  ~PipeConnection();
  PipeConnection(const PipeConnection&) = delete;
  PipeConnection& operator=(const PipeConnection&) = delete;

  // Bytes read (> 0), 0 when the peer closed, -1 on error.
  long Read(void* buffer, size_t size);
  // Reads exactly size bytes; false on close or error.
  bool ReadAll(void* buffer, size_t size);
  // Writes the whole buffer (looping over partial writes); false on error.
  bool WriteAll(const void* data, size_t size);
  // Waits up to timeoutMs for data; true when readable (or closed).
  bool WaitReadable(int timeoutMs);
  void Shutdown();  // wakes a blocked reader on another thread
  int fd() const { return fd_; }
  // The peer's process id and uid as the kernel reports them.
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
// first accepted client, so a second client fails at once.
class PipeServer {
 public:
  static std::unique_ptr<PipeServer> Create(const std::string& systemName, int maxClients, std::string* error);
  ~PipeServer();
  // Blocks until a client of the same uid connects (others are refused and
  // dropped). nullptr when closed or on error (*error says why).
  std::unique_ptr<PipeConnection> Accept(std::string* error = nullptr);
  void Close();  // stops listening, removes the socket file, wakes Accept
  const std::string& socketPath() const { return path_; }

 private:
  PipeServer(int fd, std::string path, int maxClients);
  int fd_;
  int wakeFd_[2];
  std::string path_;
  int maxClients_;
  int accepted_ = 0;
};

// Connects to a named pipe, retrying up to timeoutMs while it is absent or
// busy (0 = one try). nullptr with *error set when the peer is absent, the
// folder is refused, or the peer is of another uid.
std::unique_ptr<PipeConnection> ConnectPipe(const std::string& systemName, int timeoutMs, std::string* error = nullptr);

}  // namespace platform
