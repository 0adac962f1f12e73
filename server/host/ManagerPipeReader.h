// The management pipe: the one inbound pipe on which the client sends every
// request. Its reader thread accepts the one client, reads at most 2 MB at a
// time into a 32 MB buffer and hands the unconsumed bytes to IDataRecv,
// keeping a partial frame until the rest arrives.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <korvane/Thread.h>
#include <platform/Pipe.h>

namespace servicehost {

class ServerLog;

class IDataRecv {
 public:
  virtual ~IDataRecv() = default;
  // Bytes consumed (whole frames only), or a negative value to stop reading.
  virtual int OnRecvData(const uint8_t* bytes, uint32_t count) = 0;
  // True once the client has logged out: its end closing is then the
  // session's normal end, not a failed read.
  virtual bool ClientLoggedOut() const { return false; }
};

// The receive buffer and its bookkeeping, apart from the pipe.
class ReceiveBuffer {
 public:
  static constexpr uint32_t kSize = 0x2000000;
  static constexpr uint32_t kMaxRead = 0x200000;
  static constexpr uint32_t kCompactAt = 0x1000000;

  ReceiveBuffer();
  // Where the next read goes and how much it may take (0 when full).
  uint8_t* ReadTarget(uint32_t* room);
  // Adds `received` bytes and offers the unconsumed range to `sink`; returns
  // its result (negative: stop).
  int Deliver(uint32_t received, IDataRecv& sink);
  uint32_t start() const { return start_; }
  uint32_t fill() const { return fill_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t start_ = 0;
  uint32_t fill_ = 0;
};

class ManagerPipeReader {
 public:
  ManagerPipeReader(ServerLog& log, IDataRecv& sink);
  ~ManagerPipeReader();  // Stop()
  ManagerPipeReader(const ManagerPipeReader&) = delete;
  ManagerPipeReader& operator=(const ManagerPipeReader&) = delete;

  // Creates the pipe (one client only). False with *error on failure.
  bool Create(const std::string& pipeName, std::string* error);
  void Start();
  // Sets the stop flag, wakes the thread and joins it.
  void Stop();
  // The connected client's uid-checked process id (0 before it connects).
  int peerPid() const { return peerPid_.load(); }

 private:
  void ThreadRunConnect();
  void ReadLoop(platform::PipeConnection& connection);

  ServerLog& log_;
  IDataRecv& sink_;
  ReceiveBuffer buffer_;
  std::unique_ptr<platform::PipeServer> server_;
  std::mutex connectionMutex_;  // guards connection_ against Stop
  std::shared_ptr<platform::PipeConnection> connection_;
  std::atomic<bool> stop_{false};
  std::atomic<int> peerPid_{0};
  class ReaderThread : public TThread {
   public:
    explicit ReaderThread(ManagerPipeReader& reader) : reader_(reader) {}
    ~ReaderThread() override { StopAndJoin(kDestructorJoinMs); }
    void Run() override { reader_.ThreadRunConnect(); }

   private:
    ManagerPipeReader& reader_;
  };
  std::unique_ptr<ReaderThread> thread_;
};

}  // namespace servicehost
