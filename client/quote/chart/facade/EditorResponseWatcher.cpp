/*
 * Turns one signal of a shared named event into chart messages by parking a thread for each Arm on
 * a handle of its own. The thread runs Run, takes no lock and reports its end only through the
 * waiter's done flag. Removing and joining is left to the other methods: they take waiters out of
 * the list under lock_ and join after releasing it.
 */
#include "EditorResponseWatcher.h"

#include <string>

#include "BoardLog.h"
#include "MsgRelay.h"
#include "RelayIds.h"
#include "platform/Sync.h"

namespace quoteboard {

EditorResponseWatcher::EditorResponseWatcher(IMsgCtrl* chart) : chart_(chart) {
  std::string error;
  event_ = platform::NamedEvent::Open(kEditorResponseEvent, &error);
  if (!event_) LogOnce("editor-event", "editor watcher: event %s unavailable: %s", kEditorResponseEvent, error.c_str());
}

EditorResponseWatcher::~EditorResponseWatcher() {
  std::vector<std::unique_ptr<Waiter>> waiters;
  {
    std::lock_guard<std::mutex> guard(lock_);
    waiters.swap(waiters_);
  }
  // All waits are cancelled before the first join, so no join sits behind a thread that still
  // waits without limit. The Waiter objects stay alive until then because the threads use raw
  // pointers to them.
  for (auto& w : waiters) w->handle->Cancel();
  for (auto& w : waiters) w->thread.join();
}

void EditorResponseWatcher::Run(Waiter* waiter) {
  if (waiter->handle->Wait(platform::kInfinite) == 0) {
    RelayPost(kMsgEditorResponse, chart_, nullptr, 0);
    RelayBroadcast(kMsgEditorAll, nullptr, 0);
  }
  waiter->done.store(true);
}

void EditorResponseWatcher::JoinFinished() {
  std::vector<std::unique_ptr<Waiter>> finished;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = waiters_.begin(); it != waiters_.end();) {
      if ((*it)->done.load()) {
        finished.push_back(std::move(*it));
        it = waiters_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& w : finished) w->thread.join();
}

std::uint64_t EditorResponseWatcher::Arm() {
  JoinFinished();
  if (!event_) return 0;
  // Clears a signal left from an earlier save, which would end the new wait at once. A save
  // signalled before this point is lost, so Arm has to come before the editor can save.
  event_->Reset();
  // Each waiter has a handle of its own, so that one can be cancelled alone.
  auto waiter = std::make_unique<Waiter>();
  std::string error;
  waiter->handle = platform::NamedEvent::Open(kEditorResponseEvent, &error);
  if (!waiter->handle) {
    Log("editor watcher: cannot wait on %s: %s", kEditorResponseEvent, error.c_str());
    return 0;
  }
  Waiter* raw = waiter.get();
  std::lock_guard<std::mutex> guard(lock_);
  raw->ticket = nextTicket_++;
  try {
    raw->thread = std::thread([this, raw] { Run(raw); });
  } catch (const std::system_error& e) {
    Log("editor watcher: cannot start a waiter: %s", e.what());
    return 0;
  }
  waiters_.push_back(std::move(waiter));
  return raw->ticket;
}

void EditorResponseWatcher::Disarm(std::uint64_t ticket) {
  std::unique_ptr<Waiter> found;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
      if ((*it)->ticket == ticket) {
        found = std::move(*it);
        waiters_.erase(it);
        break;
      }
    }
  }
  if (!found) return;
  found->handle->Cancel();
  found->thread.join();
}

int EditorResponseWatcher::WaitingCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  int n = 0;
  // Finished waiters stay listed until joined, so the list size would count too many: three listed
  // with one done gives 2.
  for (const auto& w : waiters_) n += w->done.load() ? 0 : 1;
  return n;
}

}  // namespace quoteboard
