#include "ManagerPipeReader.h"

#include <cerrno>
#include <cstring>

#include <korvane/StageStamps.h>

#include "ServerLog.h"

namespace servicehost {

ReceiveBuffer::ReceiveBuffer() : bytes_(new uint8_t[kSize]) {}

uint8_t* ReceiveBuffer::ReadTarget(uint32_t* room) {
  const uint32_t free = kSize - fill_;
  *room = free < kMaxRead ? free : kMaxRead;
  return bytes_.get() + fill_;
}

int ReceiveBuffer::Deliver(uint32_t received, IDataRecv& sink) {
  fill_ += received;
  const int consumed = sink.OnRecvData(bytes_.get() + start_, fill_ - start_);
  if (consumed < 0) return consumed;
  start_ += static_cast<uint32_t>(consumed);
  if (start_ >= fill_) {
    start_ = 0;
    fill_ = 0;
  } else if (fill_ >= kCompactAt) {
    std::memmove(bytes_.get(), bytes_.get() + start_, fill_ - start_);
    fill_ -= start_;
    start_ = 0;
  }
  return consumed;
}

ManagerPipeReader::ManagerPipeReader(ServerLog& log, IDataRecv& sink) : log_(log), sink_(sink) {}

ManagerPipeReader::~ManagerPipeReader() { Stop(); }

bool ManagerPipeReader::Create(const std::string& pipeName, std::string* error) {
  server_ = platform::PipeServer::Create(pipeName, 1, error);
  return server_ != nullptr;
}

void ManagerPipeReader::Start() {
  if (server_ && !thread_) {
    thread_ = std::make_unique<ReaderThread>(*this);
    thread_->Start();
  }
}

void ManagerPipeReader::Stop() {
  stop_ = true;
  if (server_) server_->Close();
  {
    std::lock_guard<std::mutex> lock(connectionMutex_);
    if (connection_) connection_->Shutdown();
  }
  if (thread_) thread_->StopAndJoin(TThread::kDestructorJoinMs);
}

void ManagerPipeReader::ThreadRunConnect() {
  log_.WriteLog("ThreadRunConnect");
  std::string error;
  std::shared_ptr<platform::PipeConnection> connection(server_->Accept(&error));
  if (!connection) {
    if (!stop_) log_.LogFormat("异步读操作失败 ErrorID:%u", static_cast<unsigned>(errno));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(connectionMutex_);
    connection_ = connection;
    if (stop_) return;
  }
  peerPid_ = connection->peerPid();
  ReadLoop(*connection);
  // A reader that stops tells the client at once instead of leaving it to
  // write into a pipe nobody reads.
  connection->Shutdown();
}

void ManagerPipeReader::ReadLoop(platform::PipeConnection& connection) {
  while (!stop_) {
    uint32_t room = 0;
    uint8_t* target = buffer_.ReadTarget(&room);
    if (room == 0) {
      // Only reachable while shutting down, when nothing is consumed any more.
      log_.WriteLog("OnRecvData failed!!!");
      return;
    }
    const long n = connection.Read(target, room);
    korvane::stamps::Stamp(korvane::stamps::kHostPipeRead);
    if (n <= 0) {
      // 0: the client closed its end (a broken pipe on the system's pipes),
      // which after its logout is how every session ends.
      if (n == 0 && sink_.ClientLoggedOut()) return;
      log_.LogFormat("异步读操作失败 ErrorID:%u", n == 0 ? 109u : static_cast<unsigned>(errno));
      return;
    }
    if (buffer_.Deliver(static_cast<uint32_t>(n), sink_) < 0) {
      log_.WriteLog("OnRecvData failed!!!");
      return;
    }
  }
}

}  // namespace servicehost
