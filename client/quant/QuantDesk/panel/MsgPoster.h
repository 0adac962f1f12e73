// The UI-thread message path of QuantDesk: a receiver (IMsgCtrl) gets, on
// the UI thread, the messages posted to it from any thread with a copy of
// their data, which the poster frees after the call. The plug-in's hidden
// message form is the poster of the running client; tests hand their own.
#pragma once
#include <cstddef>

namespace quantdesk {

class IMsgCtrl {
 public:
  virtual void OnMessage(unsigned id, void* data) = 0;

 protected:
  ~IMsgCtrl() = default;
};

class IMsgPoster {
 public:
  virtual void AddReceiver(IMsgCtrl* receiver) = 0;
  virtual void RemoveReceiver(IMsgCtrl* receiver) = 0;
  // Any thread: copies `length` bytes of data (none for null) and queues the
  // message; false when it was refused (the copy is freed then).
  virtual bool PostToUi(unsigned id, IMsgCtrl* receiver, const void* data, std::size_t length) = 0;

 protected:
  ~IMsgPoster() = default;
};

}  // namespace quantdesk
