// The two ends of a strategy pipe. The side that reads a pipe creates it
// (ReadPipeClient::Create) and runs a reader thread that hands every byte it
// receives to its owner; the other side opens it (WritePipeClient::Connect)
// and runs a writer thread that sends whole batches from a two-buffer send
// queue. Both report to the owner through PipeClient::TNotify.
//
// On Linux a pipe is a platform::PipeServer / PipeConnection (a Unix socket
// in the private per-user folder, peer uid checked). Each end in addition
// proves itself with the strategy's start token: the writer's first 32 bytes
// are a StrategyHello, which the reader checks in constant time, with the
// peer's kernel-reported pid, before any byte reaches the owner. A peer that
// fails, or says nothing for 5 s, is dropped and the reader listens on;
// after the good peer it stops listening.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "korvane/StrategyPipe.h"
#include "korvane/Thread.h"

namespace platform {
class PipeConnection;
class PipeServer;
}  // namespace platform

namespace korvane::quant {

using StrategyToken = std::uint8_t[16];

// 16 bytes from getrandom; false when the kernel gave none.
bool MakeStrategyToken(std::uint8_t out[16]);
// 32 lower-case hex digits, and back (false unless exactly 32 hex digits).
std::string TokenToHex(const std::uint8_t token[16]);
bool TokenFromHex(const char* hex, std::uint8_t out[16]);
// Reads KORVANE_STRATEGY_TOKEN, wipes its bytes in the environment block
// and removes it, so nothing started later (nor a script) sees it.
bool TakeStrategyTokenFromEnvironment(std::uint8_t out[16]);
// Constant-time comparison of two tokens.
bool TokensEqual(const std::uint8_t a[16], const std::uint8_t b[16]);

class PipeClient : public TThread {
 public:
  // The owner's callbacks, in slot order.
  class TNotify {
   public:
    // The reader is about to wait for its first client.
    virtual void OnConnected() = 0;
    // Once, from whichever thread closes the end.
    virtual void OnClosed() = 0;
    // On the reader thread, with every unread byte: how many leading bytes
    // were used, or a negative number to have the pipe closed.
    virtual int OnData(const std::uint8_t* bytes, int count) = 0;
    // The owner's dispatcher, called by its own OnData; never by the transport.
    virtual void OnMessage(const std::uint8_t* frame, std::uint32_t length) = 0;

   protected:
    ~TNotify() = default;
  };

  explicit PipeClient(TNotify* notify);
  ~PipeClient() override;

  // Idempotent: turns the end off, wakes its thread, calls OnClosed once.
  void Close();
  bool IsOpen() const { return m_Connected.load(); }
  const char* Name() const { return m_Name; }
  std::uint32_t Mode() const { return m_Mode.load(); }

 protected:
  // Turns the end off without telling the owner; true when it was open.
  bool Shut();
  // Wakes the end's thread wherever it waits (called with the end shut).
  virtual void Wake();
  void SetName(const std::string& name);

  TNotify* const m_Notify;
  std::atomic<bool> m_Connected{false};
  char m_Name[256] = {};
  std::atomic<std::uint32_t> m_Mode{0};  // 0 idle, 1 server end, 2 client end
  std::mutex m_Lock;  // guards m_Conn and m_Server (the pointers, not their I/O)
  std::unique_ptr<platform::PipeConnection> m_Conn;
  std::unique_ptr<platform::PipeServer> m_Server;
};

class ReadPipeClient : public PipeClient {
 public:
  static constexpr int kBufferSize = 3145728;      // 3 MiB
  static constexpr int kCompactAt = 1572864;       // 1.5 MiB
  static constexpr int kHelloTimeoutMs = 5000;

  explicit ReadPipeClient(TNotify* notify);
  ~ReadPipeClient() override;

  // Who may connect: the strategy's token and id, and the process id the
  // kernel must report for the peer (0: not known yet; SetExpectedPid gives
  // it later, and a hello waits for it within its 5 s). Before Create.
  void SetPeerCheck(const std::uint8_t token[16], std::uint32_t strategyId, int expectedPid);
  void SetExpectedPid(int pid);

  // 0, or -1 when the pipe cannot be created (or no peer check was set).
  int Create(const std::string& name);

  // Peers dropped so far (wrong hello, wrong pid, silent).
  int RefusedPeers() const { return refused_.load(); }

  void Run() override;

 protected:
  void Wake() override;

 private:
  bool AcceptPeer();
  bool CheckHello(platform::PipeConnection& conn);
  void ReadOnce();

  std::unique_ptr<std::uint8_t[]> m_Buffer;
  int m_Consumed = 0;
  int m_Filled = 0;
  std::uint8_t token_[16] = {};
  std::uint32_t strategyId_ = 0;
  bool checkSet_ = false;
  std::mutex pidMutex_;  // guards expectedPid_
  std::condition_variable pidKnown_;
  int expectedPid_ = 0;
  std::atomic<int> refused_{0};
};

class WritePipeClient : public PipeClient {
 public:
  static constexpr std::size_t kQueueBlock = 10485760;   // 10 MiB
  static constexpr std::size_t kBufferCapacity = 5242809;
  static constexpr int kStallTimeoutMs = 10000;
  static constexpr int kIdleCheckMs = 100;

  explicit WritePipeClient(TNotify* notify);
  ~WritePipeClient() override;

  // The hello this end sends first (own process id added). Before Connect.
  void SetHello(const std::uint8_t token[16], std::uint32_t strategyId);

  // 0; -1 no pipe of that name within 5,000 ms; -3 open or hello refused.
  int Connect(const std::string& name);

  // Appends one whole frame; waits while the queue has no room, but never
  // past the writer's end: a frame sent to an ended writer is dropped with a
  // debug line. Any thread.
  void Send(const void* bytes, std::size_t length);
  // As Send, but waits at most waitMs for room and tries once more; false
  // when the frame still does not fit (or the writer has ended).
  bool TrySend(const void* bytes, std::size_t length, int waitMs);
  // True once the writer thread has given up (failed or stalled write).
  bool WriterEnded() const;
  // Waits at most waitMs until every queued byte has been written (true),
  // or the writer has ended (false).
  bool WaitDrained(int waitMs);

  void Run() override;

 protected:
  void Wake() override;

 private:
  struct Buffer {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t used = 0;
  };
  bool AppendLocked(const void* bytes, std::size_t length);
  static bool PeerGone(platform::PipeConnection* conn);

  std::uint8_t token_[16] = {};
  std::uint32_t strategyId_ = 0;
  bool helloSet_ = false;
  mutable std::mutex queueMutex_;  // guards the buffers' pointers and used, ended_
  std::condition_variable dataReady_;
  std::condition_variable spaceReady_;
  Buffer buffers_[2];
  Buffer* current_;
  Buffer* spare_;
  bool ended_ = false;
  bool writing_ = false;  // a batch is being written outside the lock
};

}  // namespace korvane::quant
