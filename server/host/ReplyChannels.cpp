/*
 * Carries frames to the client, with one TPipeServerBranch per channel. SendSyncEx finds or
 * creates the branch under the map's lock, then opens the pipe and sends without that lock.
 * SendAsync writes straight to the socket while nothing is queued; otherwise it copies the frame
 * into chunks that WriterLoop sends in order. Within a branch, wake_ rouses the writer, room_ the
 * held-back senders and drained_ a Close that waits for the flush.
 */
#include "ReplyChannels.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include <korvane/StageStamps.h>

#include "ServerLog.h"

namespace servicehost {
namespace {

constexpr size_t kChunkSize = size_t{1} << 20;
// Each channel keeps at most 8 MiB of spare chunks for reuse.
constexpr size_t kPoolChunks = 8;

}  // namespace

// A value that is not a number or is out of range leaves the default. Parsing stops at the first
// character that is no digit, so "500ms" counts as 500.
ReplyOptions ReplyOptions::FromEnvironment() {
  ReplyOptions options;
  if (const char* text = std::getenv("KORVANE_REPLY_STALL_MS")) {
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (end != text && ms > 0 && ms <= 3600 * 1000) options.stallMs = static_cast<int>(ms);
  }
  if (const char* text = std::getenv("KORVANE_REPLY_QUEUE_BYTES")) {
    char* end = nullptr;
    const long long bytes = std::strtoll(text, &end, 10);
    if (end != text && bytes >= 4096 && bytes <= (1LL << 32)) options.maxQueueBytes = static_cast<size_t>(bytes);
  }
  if (const char* text = std::getenv("KORVANE_REPLY_HOLD_BYTES")) {
    char* end = nullptr;
    const long long bytes = std::strtoll(text, &end, 10);
    if (end != text && bytes >= 4096 && bytes <= (1LL << 34)) options.holdBytes = static_cast<size_t>(bytes);
  }
  // This runs after the queue size is read, so it follows an override: a queue of 8192 bytes gives
  // a hold bound of 32768.
  if (options.holdBytes == 0) options.holdBytes = 4 * options.maxQueueBytes;
  return options;
}

std::string ReplyPipeName(const std::string& programFolder, uint32_t processId, uint32_t channel) {
  char suffix[32];
  std::snprintf(suffix, sizeof(suffix), "%u_%u", processId, channel);
  return "\\\\.\\Pipe\\" + programFolder + "\\KorvaneManagerPipe" + suffix;
}

TPipeServerBranch::TPipeServerBranch(ServerLog& log, std::string pipeName, uint32_t channel,
                                     const ReplyOptions& options, ClientGoneHandler onGone)
    : log_(log), pipeName_(std::move(pipeName)), channel_(channel), options_(options), onGone_(std::move(onGone)) {}

TPipeServerBranch::~TPipeServerBranch() { Close(0); }

namespace {

// The inode of the socket file behind a pipe name, 0 when there is none.
uint64_t SocketInode(const std::string& pipeName) {
  // The inode tells a newly created socket file from the one that has already failed, although
  // both have the same path.
  const std::string path = platform::PipeSocketPath(pipeName);
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_ino);
}

}  // namespace

int TPipeServerBranch::Open() {
  // Held for the whole attempt, so two senders cannot connect the same channel twice. mutex_ is
  // taken only briefly, which keeps a slow connect from blocking the writer.
  std::lock_guard<std::mutex> opening(openMutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return -1;
    if (connection_) return 0;
  }
  const auto now = std::chrono::steady_clock::now();
  if (failedBefore_ && now - failedAt_ < std::chrono::milliseconds(options_.reopenMs)) {
    // Too soon to try again, unless the client has created the pipe since.
    const uint64_t inode = SocketInode(pipeName_);
    // If no file existed at the failure, failedInode_ is 0; once a file with inode 812 appears,
    // the next call connects at once, even 10 ms later.
    if (inode == 0 || inode == failedInode_) return -1;
  }
  std::string error;
  std::unique_ptr<platform::PipeConnection> connection = platform::ConnectPipe(pipeName_, 0, &error);
  if (!connection) {
    // Read errno before the calls below can overwrite it.
    const unsigned code = static_cast<unsigned>(errno);
    failedBefore_ = true;
    failedAt_ = now;
    failedInode_ = SocketInode(pipeName_);
    if (!failureLogged_) {
      failureLogged_ = true;
      log_.LogFormat("写管道创建失败 ErrorID:%u", code);
      log_.LogFormat("连接客户端管道失败 编号:%d", static_cast<int>(channel_));
    }
    return -1;
  }
  failedBefore_ = false;
  failureLogged_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Close may have run while the connect was under way without mutex_; the new connection is then
  // discarded.
  if (stop_) return -1;
  connection_ = std::move(connection);
  // The thread outlives a dropped connection, so a reopened pipe uses the same writer.
  if (!thread_) {
    thread_ = std::make_unique<WriterThread>(*this);
    thread_->Start();
  }
  wake_.notify_all();
  return 0;
}

bool TPipeServerBranch::IsOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return connection_ != nullptr;
}

// The frame is sent or copied before the return, so the caller may reuse its buffer. A returned
// length means accepted, not yet read by the client.
int TPipeServerBranch::SendAsync(const uint8_t* bytes, uint32_t count, FullQueue mode) {
  bool full = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!connection_ || stop_) {
      log_.WriteLog("写操作失败 TPipeServerBranch::SendAsync");
      return -1;
    }
    // A full queue holds the sender back until the writer has passed bytes
    // on (a slow client slows its producers instead of losing frames or its
    // session); only a client that takes nothing for the stall time is
    // gone. A frame larger than the whole bound goes once the queue is
    // empty.
    auto fits = [&](size_t bound) {
      // With a bound of 4096 and 4000 bytes waiting, a 200-byte frame does not fit, while a
      // 10000-byte frame is let in once nothing is queued or being written.
      return pendingBytes_ + inFlight_ + count <= bound || (pendingBytes_ == 0 && inFlight_ == 0);
    };
    const size_t hold = options_.HoldBound();
    bool admitted = fits(options_.maxQueueBytes);
    // Once the client has been reported gone, a frame that does not fit is refused at once,
    // without another wait.
    if (!admitted && !goneReported_) {
      if (!waitLogged_) {
        waitLogged_ = true;
        log_.LogFormat("客户端管道 编号:%u 发送队列已满，等待客户端取走数据", channel_);
      }
      // With the default bounds and 100 MiB queued, a kHold sender passes here, while a kWait
      // sender has to wait.
      admitted = mode == FullQueue::kHold && fits(hold);
      if (!admitted) {
        const size_t bound = mode == FullQueue::kHold ? hold : options_.maxQueueBytes;
        const uint64_t seen = chunksWritten_;
        auto ready = [&] {
          // One chunk written since the wait began is enough if the frame fits the hold bound.
          // Otherwise kHold senders could keep the queue above 64 MiB and a kWait sender would
          // never get its turn.
          return stop_ || !connection_ || fits(bound) || (chunksWritten_ != seen && fits(hold));
        };
        const auto began = std::chrono::steady_clock::now();
        const auto stall = std::chrono::milliseconds(options_.stallMs);
        ++waitingSenders_;
        for (;;) {
          // The stall time runs from the writer's last progress.
          const auto deadline = std::max(began, lastWrite_) + stall;
          if (room_.wait_until(lock, deadline, ready)) break;
          // A chunk written during the wait moves the deadline: with a 30 s stall time and a write
          // 20 s in, the sender gives up at 50 s, not at 30 s.
          if (std::chrono::steady_clock::now() >= std::max(began, lastWrite_) + stall) break;
        }
        --waitingSenders_;
        if (stop_ || !connection_) return -1;
        // Tells a wait that ended with room from one that timed out; the lock is held from here
        // until the frame is queued.
        admitted = ready();
      }
    }
    if (!admitted) {
      full = !goneReported_;
      goneReported_ = true;
    } else {
      size_t done = 0;
      // Both tests are needed: a chunk being written has already left pending_, and a direct send
      // would mix its bytes with that chunk.
      if (pending_.empty() && !writing_) {
        // Nothing waits: hand the frame to the socket at once, as far as it
        // takes it without blocking; the writer thread sends the rest.
        korvane::stamps::Stamp(korvane::stamps::kHostPipeWrite, channel_);
        const ssize_t n = ::send(connection_->fd(), bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
        // If the socket takes 600 of 1000 bytes, the other 400 are queued. On an error done stays
        // 0, and the writer meets the failure when it sends the frame.
        if (n > 0) done = static_cast<size_t>(n);
        if (done == count) return static_cast<int>(count);
      }
      pendingBytes_ += count - done;
      while (done < count) {
        // A frame may span chunks: with 1048000 bytes in the tail, a 1000-byte frame puts 576
        // there and 424 in a new chunk.
        if (pending_.empty() || pending_.back().size == kChunkSize) pending_.push_back(NewChunkLocked());
        Chunk& tail = pending_.back();
        const size_t n = std::min<size_t>(count - done, kChunkSize - tail.size);
        std::memcpy(tail.bytes.get() + tail.size, bytes + done, n);
        tail.size += n;
        done += n;
      }
      wake_.notify_all();
      return static_cast<int>(count);
    }
  }
  if (full) {
    log_.LogFormat("客户端管道发送队列已满 编号:%u，客户端视为已退出", channel_);
    // Called after mutex_ is released, so a handler that uses this channel does not deadlock.
    if (onGone_) onGone_(channel_, "queue full");
  }
  return -3;
}

TPipeServerBranch::Chunk TPipeServerBranch::NewChunkLocked() {
  // The bytes may be left over from an earlier chunk; size starts at 0, and only what is copied in
  // gets sent.
  Chunk chunk;
  if (!pool_.empty()) {
    chunk.bytes = std::move(pool_.back());
    pool_.pop_back();
  } else {
    chunk.bytes.reset(new uint8_t[kChunkSize]);
  }
  return chunk;
}

void TPipeServerBranch::DropConnectionLocked() {
  if (pendingBytes_ != 0) log_.LogFormat("客户端管道 编号:%u 丢弃未发送的 %zu 字节", channel_, pendingBytes_);
  connection_.reset();
  pending_.clear();
  pendingBytes_ = 0;
  // Waiting senders see the missing connection and return -1.
  room_.notify_all();
}

void TPipeServerBranch::WriterLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || (connection_ && !pending_.empty()); });
    // After stop_, queued chunks are still written while the connection exists, which is what lets
    // Close flush.
    if (pending_.empty() || !connection_) {
      if (stop_) break;
      continue;
    }
    Chunk writing = std::move(pending_.front());
    pending_.pop_front();
    pendingBytes_ -= writing.size;
    // The bytes move from pendingBytes_ to inFlight_, so a sender's room test still counts them
    // during the write.
    inFlight_ = writing.size;
    // This reference keeps the connection alive while the lock is released, and shows afterwards
    // whether it is still the current one.
    std::shared_ptr<platform::PipeConnection> connection = connection_;
    writing_ = true;
    lock.unlock();
    korvane::stamps::Stamp(korvane::stamps::kHostPipeWrite, channel_);
    const bool ok = connection->WriteAll(writing.bytes.get(), writing.size, options_.stallMs);
    // Saved before locking and logging can change errno.
    const int error = errno;
    lock.lock();
    if (pool_.size() < kPoolChunks) pool_.push_back(std::move(writing.bytes));
    writing_ = false;
    inFlight_ = 0;
    if (ok) {
      ++chunksWritten_;
      lastWrite_ = std::chrono::steady_clock::now();
    }
    if (waitingSenders_ > 0) room_.notify_all();
    if (pending_.empty()) waitLogged_ = false;  // the next full queue is logged again
    if (!ok && connection == connection_) {
      const bool stalled = error == EAGAIN || error == EWOULDBLOCK;
      bool report = false;
      if (stop_) {
        // shutting down: the pipe was closed under the writer on purpose
      } else if (stalled) {
        log_.LogFormat("客户端管道 编号:%u 超过 %d 毫秒未取走数据，客户端视为已退出", channel_, options_.stallMs);
        report = !goneReported_;
        goneReported_ = true;
      } else {
        log_.LogFormat("异步写操作失败 ErrorID:%u", static_cast<unsigned>(error));
      }
      DropConnectionLocked();
      if (report && onGone_) {
        // The handler runs unlocked; the loop then tests the queue and stop_ afresh.
        lock.unlock();
        onGone_(channel_, "stalled");
        lock.lock();
      }
    }
    if (pending_.empty() && !writing_) drained_.notify_all();
  }
  drained_.notify_all();
}

void TPipeServerBranch::Close(int drainMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Set before the flush, so no new frame can join the queue and prolong it.
  stop_ = true;
  wake_.notify_all();
  room_.notify_all();
  if (drainMs > 0 && connection_) {
    drained_.wait_for(lock, std::chrono::milliseconds(drainMs), [&] { return pending_.empty() && !writing_; });
  }
  pending_.clear();
  pendingBytes_ = 0;
  // Ends a write still in progress, so the join below need not wait out the stall time.
  if (connection_) connection_->Shutdown();
  // The writer needs mutex_ to finish its loop, so joining with the lock held would deadlock.
  lock.unlock();
  if (thread_) thread_->StopAndJoin(TThread::kDestructorJoinMs);
  lock.lock();
  connection_.reset();
}

ReplyChannels::ReplyChannels(ServerLog& log, std::string programFolder, uint32_t clientProcessId,
                             ReplyOptions options, ClientGoneHandler onGone)
    : log_(log),
      programFolder_(std::move(programFolder)),
      clientProcessId_(clientProcessId),
      options_(options),
      onGone_(std::move(onGone)) {}

ReplyChannels::~ReplyChannels() { CloseAll(); }

int ReplyChannels::SendSyncEx(const uint8_t* frame, uint32_t length, uint32_t channel, FullQueue mode) {
  std::shared_ptr<TPipeServerBranch> writer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!closing_) {
      // The branch stays in the map even if its pipe cannot be opened, so the time of the last
      // failure is kept between sends.
      std::shared_ptr<TPipeServerBranch>& slot = writers_[channel];
      if (!slot) {
        slot = std::make_shared<TPipeServerBranch>(log_, ReplyPipeName(programFolder_, clientProcessId_, channel),
                                                   channel, options_, onGone_);
      }
      writer = slot;
    }
  }
  if (!writer) {
    log_.WriteLog("程序退出中，请求失败");
    return -1;
  }
  // A client creates some reply pipes only when it first uses them, so a
  // pipe that could not be opened is tried again later (see Open).
  if (writer->Open() != 0) return -1;
  return writer->SendAsync(frame, length, mode);
}

void ReplyChannels::CloseAll() {
  std::map<uint32_t, std::shared_ptr<TPipeServerBranch>> writers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag and the swap share one lock, so no sender can add a writer that the loop below
    // would miss.
    closing_ = true;
    writers.swap(writers_);
  }
  // The writers are closed outside the map's lock: a sender that still holds
  // one finds it stopped and gives up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.drainMs);
  for (auto& [channel, writer] : writers) {
    // All channels share one deadline: with drainMs 2000, if the first takes 1500 ms, the rest
    // have about 500 ms between them, and later ones may get 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    writer->Close(left.count() > 0 ? static_cast<int>(left.count()) : 0);
  }
}

size_t ReplyChannels::WriterCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return writers_.size();
}

}  // namespace servicehost
