#include "PipeTransport.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <memory>
#include <cstddef>
#include <vector>

#include <korvane/Frame.h>
#include <korvane/StageStamps.h>

namespace clientlink {

namespace {

std::string PipeLogName() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d.log", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

// Error number of a read that ended: a closed peer reads as the system's
// broken-pipe error.
unsigned ReadError(long n) { return n == 0 ? 109u : static_cast<unsigned>(errno); }

}  // namespace

// One reply pipe: the server end ClientLink created, and the thread that
// accepts ServiceHost's connection and reads it.
class CPipeClient::TReader final : public TThread {
 public:
  TReader(CPipeClient& owner, std::uint32_t pipe, std::unique_ptr<platform::PipeServer> server)
      : owner_(owner), pipe_(pipe), server_(std::move(server)) {}
  ~TReader() override { Shutdown(); }

  // Wakes the thread wherever it waits and joins it.
  void Shutdown() {
    Stop();
    server_->Close();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (connection_) connection_->Shutdown();
    }
    StopAndJoin(kDestructorJoinMs);
  }

  void Run() override {
    std::shared_ptr<platform::PipeConnection> connection(server_->Accept());
    if (!connection) {
      if (!IsStopped() && !owner_.closing_.load()) owner_.LogFormat("异步读操作失败 管道:%u ErrorID:%u", pipe_, static_cast<unsigned>(errno));
      owner_.LogFormat("线程退出 pipeID:%u", pipe_);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      connection_ = connection;
    }
    if (!IsStopped()) ReadLoop(*connection);
    owner_.LogFormat("线程退出 pipeID:%u", pipe_);
  }

 private:
  void ReadLoop(platform::PipeConnection& connection) {
    // Bytes are read before they are looked at: not zeroed first (the pages
    // of the two megabytes are then touched only as far as answers fill them).
    const std::unique_ptr<std::uint8_t[]> owned = std::make_unique_for_overwrite<std::uint8_t[]>(kReplyBufferSize);
    std::uint8_t* const buffer = owned.get();
    std::uint32_t consumed = 0;
    std::uint32_t filled = 0;
    while (owner_.IsOpen() && !IsStopped()) {
      if (filled == kReplyBufferSize) {
        owner_.WriteLog("OnRecvData failed!!!");
        return;
      }
      const long n = connection.Read(buffer + filled, kReplyBufferSize - filled);
      if (n <= 0) {
        if (IsStopped()) return;
        owner_.SetOpen(false);
        // After the logout the server's end closing is the expected end.
        if (n == 0 && owner_.closing_.load()) return;
        owner_.LogFormat("异步读操作失败 管道:%u ErrorID:%u", pipe_, ReadError(n));
        return;
      }
      korvane::stamps::Stamp(korvane::stamps::kLinkRead, pipe_);
      filled += static_cast<std::uint32_t>(n);
      const int taken = owner_.receiver_->OnRecvData(buffer + consumed, filled - consumed, pipe_, 0);
      if (taken < 0) {
        owner_.WriteLog("OnRecvData failed!!!");
        return;
      }
      consumed += static_cast<std::uint32_t>(taken);
      if (consumed == filled) {
        consumed = filled = 0;
      } else if (filled >= kReplyCompactAt) {
        std::memmove(buffer, buffer + consumed, filled - consumed);
        filled -= consumed;
        consumed = 0;
      }
    }
  }

  CPipeClient& owner_;
  const std::uint32_t pipe_;
  std::unique_ptr<platform::PipeServer> server_;
  std::mutex mutex_;  // guards connection_
  std::shared_ptr<platform::PipeConnection> connection_;
};

CPipeClient::CPipeClient(const std::string& clientFolder, std::uint32_t clientPid, IRecvNotify* receiver,
                         int writeTimeoutMs)
    : clientFolder_(clientFolder),
      clientPid_(clientPid),
      receiver_(receiver),
      writeTimeoutMs_(writeTimeoutMs),
      managerName_("\\\\.\\Pipe\\" + clientFolder + "\\server\\KorvaneManagerPipe"),
      log_(LinkLogFolder(clientFolder) + PipeLogName(), false) {}

CPipeClient::~CPipeClient() { Shutdown(); }

void CPipeClient::Shutdown() {
  open_.store(false);
  {
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (writer_) writer_->Shutdown();
  }
  // Readers are shut down in place, so one still finishing a frame finds
  // every pipe it names (and fails its write) instead of making a new one.
  std::lock_guard<std::mutex> lock(shutdownMutex_);
  std::vector<TReader*> readers;
  {
    std::lock_guard<std::mutex> pipes(pipesMutex_);
    shutDown_ = true;
    for (auto& [pipe, reader] : readers_) readers.push_back(reader.get());
  }
  for (TReader* reader : readers) reader->Shutdown();
}

std::string CPipeClient::ReplyPipeName(std::uint32_t pipe) const {
  return "\\\\.\\Pipe\\" + clientFolder_ + "\\server\\KorvaneManagerPipe" + std::to_string(clientPid_) + "_" +
         std::to_string(pipe);
}

void CPipeClient::LogFormat(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log_.Write(text);
}

bool CPipeClient::Connect() {
  log_.Write(managerName_.c_str());
  std::string error;
  std::unique_ptr<platform::PipeConnection> connection = platform::ConnectPipe(managerName_, 0, &error);
  if (!connection) {
    LogFormat("连接管理管道失败 ErrorID:%u", static_cast<unsigned>(errno));
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (writer_) writer_->Shutdown();
    writer_ = std::move(connection);
  }
  log_.Write("连接管理管道成功");
  return false;
}

bool CPipeClient::IsConnected() {
  std::lock_guard<std::mutex> lock(writeMutex_);
  return writer_ != nullptr;
}

bool CPipeClient::EnsureReplyPipe(std::uint32_t pipe) {
  std::lock_guard<std::mutex> lock(pipesMutex_);
  if (readers_.count(pipe)) return true;
  if (shutDown_) return false;
  std::string error;
  std::unique_ptr<platform::PipeServer> server = platform::PipeServer::Create(ReplyPipeName(pipe), 1, &error);
  if (!server) {
    log_.Write("读数据管道创建失败 ");
    return false;
  }
  auto reader = std::make_unique<TReader>(*this, pipe, std::move(server));
  try {
    reader->Start();
  } catch (...) {
    // A reader that cannot start makes the write fail instead of throwing
    // into the caller.
    LogFormat("读线程启动失败 pipeID:%u", pipe);
    return false;
  }
  readers_[pipe] = std::move(reader);
  return true;
}

int CPipeClient::Write(const void* frame, int length, std::uint32_t pipe) {
  if (!IsConnected()) {
    log_.Write("无效写管道 ");
    return -1;
  }
  if (!open_.load()) {
    log_.Write("异步请求失败,管道已关闭 ");
    return -2;
  }
  if (!EnsureReplyPipe(pipe)) return -1;
  bool stuck = false;
  {
    std::lock_guard<std::mutex> lock(writeMutex_);
    errno = 0;
    if (length >= int(sizeof(korvane::TFrameHeader))) {
      std::uint16_t protocol = 0;
      std::memcpy(&protocol, static_cast<const std::uint8_t*>(frame) + offsetof(korvane::TFrameHeader, ProtocolId),
                  sizeof protocol);
      korvane::stamps::Stamp(korvane::stamps::kLinkOrderWrite, protocol);
    }
    if (writer_ && writer_->WriteAll(frame, static_cast<std::size_t>(length), writeTimeoutMs_)) return 0;
    stuck = errno == EAGAIN || errno == EWOULDBLOCK;
    LogFormat("异步写管道写操作失败 ErrorID:%u", static_cast<unsigned>(errno));
  }
  if (stuck) receiver_->OnTransportStuck();
  return -3;
}

}  // namespace clientlink
