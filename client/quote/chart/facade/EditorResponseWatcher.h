// Waits, for one chart, on the named event "EditorResponse" that the script
// editor sets after it saved. Each Arm starts one waiter thread: when the
// event is signalled it posts 2032 to its chart and broadcasts 2034, once.
// The watcher owns its waiters: a finished one is joined at the next Arm,
// and the destructor cancels and joins those still waiting. Arm and Disarm
// on the UI thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
class NamedEvent;
}

namespace quoteboard {

class IMsgCtrl;

inline constexpr const char* kEditorResponseEvent = "EditorResponse";

class EditorResponseWatcher {
 public:
  // Creates the event, or opens it when it exists (logged when it cannot).
  explicit EditorResponseWatcher(IMsgCtrl* chart);
  ~EditorResponseWatcher();
  EditorResponseWatcher(const EditorResponseWatcher&) = delete;
  EditorResponseWatcher& operator=(const EditorResponseWatcher&) = delete;

  // Resets the event and starts a waiter: its ticket, 0 when none could be
  // started (no wake-up will follow then).
  std::uint64_t Arm();
  // Ends the waiter of that ticket without a wake-up (the editor did not
  // start); an unknown or finished ticket changes nothing.
  void Disarm(std::uint64_t ticket);
  // Waiters started and not yet ended.
  int WaitingCount() const;

 private:
  struct Waiter {
    std::uint64_t ticket = 0;
    std::unique_ptr<platform::NamedEvent> handle;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void Run(Waiter* waiter);
  void JoinFinished();

  IMsgCtrl* const chart_;
  // Held for the chart's life, so the event lives while a chart does.
  std::unique_ptr<platform::NamedEvent> event_;
  mutable std::mutex lock_;  // guards waiters_ and nextTicket_
  std::vector<std::unique_ptr<Waiter>> waiters_;
  std::uint64_t nextTicket_ = 1;
};

}  // namespace quoteboard
