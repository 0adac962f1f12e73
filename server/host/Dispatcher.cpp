#include "Dispatcher.h"

#include <cstring>
#include <exception>

#include <korvane/Frame.h>
#include <korvane/StageStamps.h>

namespace servicehost {

constexpr uint16_t kAccessReqId = 0x0001;
constexpr uint16_t kUnservedTableId = 0x4220;  // served by nobody, never answered

void HandlerTable::Register(int queue, uint16_t protocolId, FrameHandler handler) {
  handlers_[queue][protocolId] = std::move(handler);
}

const FrameHandler* HandlerTable::Find(int queue, uint16_t protocolId) const {
  auto it = handlers_[queue].find(protocolId);
  return it == handlers_[queue].end() ? nullptr : &it->second;
}

namespace {

void ReportFailure(IDispatchHost& host, int queue, uint16_t id, const char* what) {
  try {
    host.OnHandlerFailed(queue, id, what);
  } catch (...) {
    // Even the report failed (out of memory): the frame is dropped all the same.
  }
}

}  // namespace

void RunDispatcher(int queue, ByteQueue& frames, const HandlerTable& handlers, IDispatchHost& host) {
  while (!host.QuitRequested()) {
    auto [block, size] = frames.Pop();
    if (block == nullptr || size < korvane::kFrameHeaderSize) return;
    size_t p = 0;
    while (size - p >= korvane::kFrameHeaderSize) {
      if (host.QuitRequested()) return;
      korvane::TFrameHeader header;
      std::memcpy(&header, block + p, sizeof(header));
      if (header.Magic != korvane::kFrameMagic || header.Length < korvane::kFrameHeaderSize || header.Length > korvane::kFrameMaxLength) return;
      if (header.Length > size - p) break;  // drop the rest of the block
      const uint8_t* frame = block + p;
      p += header.Length;
      const uint16_t id = header.ProtocolId;
      if (!host.SessionOpen() && !(queue == kAccessQueue && id == kAccessReqId)) continue;
      if (queue == kQuoteQueue && IsQuoteHubId(id) && !host.QuoteHubBound()) continue;
      if (queue == kTradeQueue && id == kUnservedTableId) continue;
      korvane::stamps::Stamp(korvane::stamps::kHostDispatch, uint64_t{id} | uint64_t(queue) << 16);
      try {
        if (const FrameHandler* handler = handlers.Find(queue, id)) {
          (*handler)(frame);
        } else {
          host.OnUnhandledProtocol(frame);
        }
      } catch (const std::exception& e) {
        ReportFailure(host, queue, id, e.what());
      } catch (...) {
        ReportFailure(host, queue, id, "unknown exception");
      }
    }
  }
}

DispatcherSet::DispatcherSet(const HandlerTable& handlers, IDispatchHost& host) : handlers_(handlers), host_(host) {}

DispatcherSet::~DispatcherSet() { Stop(); }

void DispatcherSet::Start() {
  for (auto& thread : threads_) {
    if (thread) return;
  }
  for (int i = 0; i < kQueueCount; ++i) {
    threads_[i] = std::make_unique<Worker>(*this, i);
    threads_[i]->Start();
  }
}

bool DispatcherSet::Stop() {
  for (ByteQueue& q : queues_) q.Close();
  bool all = true;
  for (auto& thread : threads_) {
    if (thread && !thread->StopAndJoin(TThread::kDestructorJoinMs)) all = false;
  }
  return all;
}

int DispatcherSet::RunningThreads() const {
  int running = 0;
  for (const auto& thread : threads_) {
    if (thread && !thread->IsFinished()) ++running;
  }
  return running;
}

}  // namespace servicehost
