// The six dispatcher threads: each takes blocks of frames off its queue and
// calls the handler registered for every frame's protocol id, in arrival
// order. Unknown ids are logged and answered with 950001 by the host.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include <korvane/Thread.h>

#include "ByteQueue.h"
#include "FrameRouting.h"

namespace servicehost {

// A handler gets the whole frame (header and body); its Length has been
// checked against the bytes present.
using FrameHandler = std::function<void(const uint8_t* frame)>;

// What the dispatchers need from the server object.
class IDispatchHost {
 public:
  virtual ~IDispatchHost() = default;
  virtual bool QuitRequested() const = 0;
  // The client's access has been handled (the trade callback object exists).
  virtual bool SessionOpen() const = 0;
  virtual bool QuoteHubBound() const = 0;
  // "未处理的协议 %d" and the 950001 answer.
  virtual void OnUnhandledProtocol(const uint8_t* frame) = 0;
  // A handler ended with an exception: the frame is dropped (logged here)
  // and the dispatcher goes on with the next one.
  virtual void OnHandlerFailed(int queue, uint16_t protocolId, const char* what) = 0;
};

// Handlers per queue, filled before the threads start and read-only after.
class HandlerTable {
 public:
  void Register(int queue, uint16_t protocolId, FrameHandler handler);
  const FrameHandler* Find(int queue, uint16_t protocolId) const;

 private:
  std::unordered_map<uint16_t, FrameHandler> handlers_[kQueueCount];
};

// Serves one queue until the quit flag is seen or the queue is closed. An
// exception from a handler costs that frame only.
void RunDispatcher(int queue, ByteQueue& frames, const HandlerTable& handlers, IDispatchHost& host);

// Owns the six queues and their threads.
class DispatcherSet {
 public:
  DispatcherSet(const HandlerTable& handlers, IDispatchHost& host);
  ~DispatcherSet();  // Stop()
  DispatcherSet(const DispatcherSet&) = delete;
  DispatcherSet& operator=(const DispatcherSet&) = delete;

  ByteQueue& queue(int index) { return queues_[index]; }
  void Start();
  // Closes the queues and joins the threads (they end at their next frame).
  // False when a thread did not end within its bound (the destructor then
  // waits for it).
  bool Stop();
  // Threads started whose Run has not returned.
  int RunningThreads() const;

 private:
  const HandlerTable& handlers_;
  IDispatchHost& host_;
  class Worker : public TThread {
   public:
    Worker(DispatcherSet& set, int queue) : set_(set), queue_(queue) {}
    ~Worker() override { StopAndJoin(kDestructorJoinMs); }
    void Run() override { RunDispatcher(queue_, set_.queues_[queue_], set_.handlers_, set_.host_); }

   private:
    DispatcherSet& set_;
    const int queue_;
  };

  ByteQueue queues_[kQueueCount];
  std::unique_ptr<Worker> threads_[kQueueCount];
};

}  // namespace servicehost
