// The reply pipes: the client creates one pipe per channel number and the
// server opens it as writer on the first frame for that channel. Each open
// channel has its own writer thread and a queue of up to 64 MiB, so a slow
// client delays only its own channel (a full queue holds that channel's
// senders back until the client has read); frames keep their order per
// channel. A sender on a thread that other subscribers share (a quote
// plug-in's delivery thread) is not held back at the bound: its frames are
// queued past it, up to the hold bound, so one client that stops reading
// does not stall every other subscriber of that plug-in.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/Thread.h>
#include <platform/Pipe.h>

namespace servicehost {

class ServerLog;

struct ReplyOptions {
  // KORVANE_REPLY_QUEUE_BYTES overrides it (tests of a full queue).
  size_t maxQueueBytes = size_t{64} << 20;
  // How far a sender that must not wait (FullQueue::kHold) may fill the
  // queue before it waits too; 0: four times maxQueueBytes.
  // KORVANE_REPLY_HOLD_BYTES overrides it.
  size_t holdBytes = 0;
  size_t HoldBound() const { return holdBytes != 0 ? std::max(holdBytes, maxQueueBytes) : 4 * maxQueueBytes; }
  // A channel whose client takes no bytes for this long while frames wait
  // counts as a client that is gone. KORVANE_REPLY_STALL_MS overrides it.
  int stallMs = 30000;
  // How long CloseAll lets the writers flush what is queued.
  int drainMs = 2000;
  // After a failed open a channel's pipe is tried again at most this often,
  // or sooner once the client has created it.
  int reopenMs = 1000;
  static ReplyOptions FromEnvironment();
};

// How a sender meets a queue past its bound.
enum class FullQueue {
  // Waits until the client has read (the client's own threads: the
  // dispatchers, the history book's thread).
  kWait,
  // Queues past the bound without waiting, up to the hold bound (threads
  // other subscribers share: MarketFeed's quote delivery). Past the hold
  // bound it waits as kWait does: every frame is kept and memory stays
  // bounded, so only a client slower than the source for that long holds
  // the source back.
  kHold,
};

// Called (at most once per channel) when a client must be treated as gone.
using ClientGoneHandler = std::function<void(uint32_t channel, const char* why)>;

// "\\.\Pipe\%s\KorvaneManagerPipe%d_%d" for a program folder, process and channel.
std::string ReplyPipeName(const std::string& programFolder, uint32_t processId, uint32_t channel);

// One reply pipe and its writer (the system's TPipeServerBranch).
class TPipeServerBranch {
 public:
  TPipeServerBranch(ServerLog& log, std::string pipeName, uint32_t channel, const ReplyOptions& options,
                    ClientGoneHandler onGone);
  ~TPipeServerBranch();  // Close(0)
  TPipeServerBranch(const TPipeServerBranch&) = delete;
  TPipeServerBranch& operator=(const TPipeServerBranch&) = delete;

  // Opens the client's pipe for writing unless it is open: 0, or -1 after
  // "写管道创建失败 ErrorID:%u" and "连接客户端管道失败 编号:%d", which are
  // logged once per run of failures. Within reopenMs of a failure no new
  // attempt is made (-1 at once, nothing logged) unless the client's pipe
  // has appeared since.
  int Open();
  bool IsOpen();
  // Queues one frame: its length, -1 when not open (or closed while it
  // waited), -3 when the client took no bytes for the stall time while the
  // caller waited. A full queue makes the caller wait for room (see
  // FullQueue); a waiting sender goes on once the client has taken bytes
  // and the queue is under the hold bound, so a slow but live client never
  // starves it.
  int SendAsync(const uint8_t* bytes, uint32_t count, FullQueue mode = FullQueue::kWait);
  // Lets the writer flush for up to drainMs, then closes the pipe and joins.
  void Close(int drainMs);

 private:
  void WriterLoop();
  void DropConnectionLocked();

  ServerLog& log_;
  const std::string pipeName_;
  const uint32_t channel_;
  const ReplyOptions options_;
  ClientGoneHandler onGone_;
  std::mutex mutex_;  // guards everything below
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::condition_variable room_;  // senders waiting for the writer to free queue space
  std::shared_ptr<platform::PipeConnection> connection_;
  // Frames wait back to back in fixed-size chunks; the writer takes the
  // oldest chunk and writes it whole. Written chunks go back to a small pool,
  // so a busy channel reuses its memory instead of allocating per frame.
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
  };
  Chunk NewChunkLocked();
  std::deque<Chunk> pending_;
  std::vector<std::unique_ptr<uint8_t[]>> pool_;
  size_t pendingBytes_ = 0;
  size_t inFlight_ = 0;
  bool writing_ = false;
  bool stop_ = false;
  bool goneReported_ = false;
  bool waitLogged_ = false;  // this run of a full queue is logged
  int waitingSenders_ = 0;
  uint64_t chunksWritten_ = 0;  // the writer's progress, for waiting senders
  std::chrono::steady_clock::time_point lastWrite_;  // when the writer last passed a chunk on
  class WriterThread : public TThread {
   public:
    explicit WriterThread(TPipeServerBranch& branch) : branch_(branch) {}
    ~WriterThread() override { StopAndJoin(kDestructorJoinMs); }
    void Run() override { branch_.WriterLoop(); }

   private:
    TPipeServerBranch& branch_;
  };
  std::unique_ptr<WriterThread> thread_;
  // Opening: one attempt at a time per channel, and the last failure.
  std::mutex openMutex_;  // guards the fields below; taken before mutex_
  bool failedBefore_ = false;
  bool failureLogged_ = false;
  std::chrono::steady_clock::time_point failedAt_;
  uint64_t failedInode_ = 0;  // the pipe's socket file at the failure (0: none)
};

// The writer map: channel -> writer, opened lazily, closed by CloseAll.
class ReplyChannels {
 public:
  ReplyChannels(ServerLog& log, std::string programFolder, uint32_t clientProcessId, ReplyOptions options,
                ClientGoneHandler onGone);
  ~ReplyChannels();  // CloseAll
  ReplyChannels(const ReplyChannels&) = delete;
  ReplyChannels& operator=(const ReplyChannels&) = delete;

  // Queues a frame for the channel's pipe, opening the pipe first when it is
  // not open (see TPipeServerBranch::Open for how often). The frame's
  // length, -1 (closing, or the pipe cannot be opened) or -3 (the client
  // took no bytes for the stall time while the sender waited: it is gone).
  // The map's lock is held only to find the channel's writer.
  int SendSyncEx(const uint8_t* frame, uint32_t length, uint32_t channel, FullQueue mode = FullQueue::kWait);
  // Sets the closing flag, flushes briefly and closes every pipe. Frames
  // sent from then on are refused.
  void CloseAll();
  // Writers in the map (tests).
  size_t WriterCount();

 private:
  ServerLog& log_;
  const std::string programFolder_;
  const uint32_t clientProcessId_;
  const ReplyOptions options_;
  ClientGoneHandler onGone_;
  std::mutex mutex_;  // guards closing_ and writers_
  bool closing_ = false;
  std::map<uint32_t, std::shared_ptr<TPipeServerBranch>> writers_;
};

}  // namespace servicehost
