// CPipeClient: ClientLink's transport to ServiceHost. Requests go out on one
// connection to the server's management pipe; answers come back on reply
// pipes that ClientLink creates itself, one per reply-pipe number, each read
// by its own thread that hands the received bytes to the receiver.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <korvane/Thread.h>
#include <platform/Pipe.h>

#include "DataLog.h"

namespace clientlink {

// The receiver of every reply pipe.
class IRecvNotify {
 public:
  // Takes whole frames from data; returns the bytes taken, or a negative
  // value to stop the reader of that pipe.
  virtual int OnRecvData(const std::uint8_t* data, std::uint32_t length, std::uint32_t pipe, int flag) = 0;
  // A write to the management pipe made no progress within the time-out.
  virtual void OnTransportStuck() = 0;

 protected:
  ~IRecvNotify() = default;
};

// Size of each reply pipe's read buffer, and the fill level from which a
// partial frame is moved back to the start.
inline constexpr std::uint32_t kReplyBufferSize = 2u << 20;
inline constexpr std::uint32_t kReplyCompactAt = 1u << 20;

class CPipeClient {
 public:
  CPipeClient(const std::string& clientFolder, std::uint32_t clientPid, IRecvNotify* receiver,
              int writeTimeoutMs);
  // Shutdown().
  ~CPipeClient();
  CPipeClient(const CPipeClient&) = delete;
  CPipeClient& operator=(const CPipeClient&) = delete;

  // Closes the pipes and joins the readers; later writes fail. The object
  // stays usable by readers that are still finishing a frame.
  void Shutdown();
  // Opens the management pipe for writing; true on failure.
  bool Connect();
  bool IsConnected();
  void SetOpen(bool open) { open_.store(open); }
  bool IsOpen() const { return open_.load(); }
  // The client has said goodbye (logout): ServiceHost answers and ends, so
  // a reply pipe that closes from now on ends its reader without a failure.
  void ExpectClose() { closing_.store(true); }
  // 0 written; -1 no management pipe or the reply pipe could not be made
  // (or its reader not started); -2 transport closed; -3 write failed.
  int Write(const void* frame, int length, std::uint32_t pipe);
  // Creates reply pipe `pipe` and its reader unless it exists; false when
  // it cannot be created.
  bool EnsureReplyPipe(std::uint32_t pipe);
  void WriteLog(const char* text) { log_.Write(text); }
  void LogFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const std::string& ManagerPipeName() const { return managerName_; }
  std::string ReplyPipeName(std::uint32_t pipe) const;
  std::string PipeLogPath() const { return log_.Path(); }

 private:
  class TReader;

  const std::string clientFolder_;
  const std::uint32_t clientPid_;
  IRecvNotify* const receiver_;
  const int writeTimeoutMs_;
  const std::string managerName_;
  TDataLog log_;
  std::atomic<bool> open_{false};
  std::atomic<bool> closing_{false};
  std::mutex writeMutex_;  // serialises writes; guards writer_
  std::shared_ptr<platform::PipeConnection> writer_;
  std::mutex pipesMutex_;  // guards readers_ and shutDown_; taken before writeMutex_, never inside it
  std::map<std::uint32_t, std::unique_ptr<TReader>> readers_;
  bool shutDown_ = false;
  std::mutex shutdownMutex_;  // one Shutdown at a time
};

}  // namespace clientlink
