/*
 * Delivers text commands to registered receiver windows, calling them one after another before
 * Send returns. SetReceiver keeps one entry per window, and Send picks among them by group. A
 * callback may register, remove or send again, so Send works from a snapshot and looks each entry
 * up afresh. Entries of destroyed windows are dropped along the way.
 */
#include "CommandBus.h"

#include <cstring>

namespace mainshell {

// Without a watched serial or a serialOf the window counts as alive.
bool CommandBus::Destroyed(const Entry& e) const {
  return e.watched.serial != 0 && serialOf && serialOf(e.watched.object) != e.watched.serial;
}

void CommandBus::DropDestroyed() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (Destroyed(*it)) {
      Log("receiver window destroyed without RemoveLinkReceiver: its entry is dropped");
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// May erase entries, so a pointer from an earlier Find is no longer good after this call.
const CommandBus::Entry* CommandBus::Find(void* window) {
  DropDestroyed();
  for (const Entry& e : entries_) {
    if (e.window == window) return &e;
  }
  return nullptr;
}

bool CommandBus::SetReceiver(void* window, int group, korvane::LinkCallback callback) {
  if (closed_ || window == nullptr) return false;
  DropDestroyed();
  const Watch watched = watch ? watch(window) : Watch{};
  for (Entry& e : entries_) {
    if (e.window == window) {
      e.group = group;
      e.callback = callback;
      // A new serial even for a known window: a Send already under way then skips it.
      e.serial = nextSerial_++;
      e.watched = watched;
      return true;
    }
  }
  entries_.push_back(Entry{window, group, callback, nextSerial_++, watched});
  return true;
}

void CommandBus::RemoveReceiver(void* window) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->window == window) {
      entries_.erase(it);
      return;
    }
  }
}

// Leaves the entry's own serial alone, so a message under way still reaches the window.
void CommandBus::Rewatch(void* window) {
  if (!watch) return;
  for (Entry& e : entries_) {
    if (e.window == window) e.watched = watch(window);
  }
}

int CommandBus::GroupOf(void* window) {
  const Entry* e = window != nullptr ? Find(window) : nullptr;
  return e != nullptr ? e->group : 0;
}

bool CommandBus::Has(void* window) { return window != nullptr && Find(window) != nullptr; }

bool CommandBus::Send(int group, void* senderWindow, const char* sender, const char* command, const char* text) {
  if (closed_) return false;
  const char* s = sender != nullptr ? sender : "";
  const char* c = command != nullptr ? command : "";
  const char* t = text != nullptr ? text : "";
  if (strnlen(s, kMaxName + 1) > kMaxName || strnlen(c, kMaxName + 1) > kMaxName) {
    Log("command refused: sender or command name longer than 63 bytes");
    return false;
  }
  if (strnlen(t, kMaxText + 1) > kMaxText) {
    Log(std::string("command ") + c + " refused: text longer than 64 KiB");
    return false;
  }
  if (depth_ >= kMaxDepth) {
    Log(std::string("command ") + s + "/" + c + " refused: sends nested deeper than 32");
    return false;
  }
  DropDestroyed();
  std::vector<std::pair<void*, uint64_t>> snapshot;
  snapshot.reserve(entries_.size());
  for (const Entry& e : entries_) {
    if (e.window == senderWindow || e.callback == nullptr) continue;
    // 0 on either side matches every group: a message to 2 reaches receivers in 2 and 0, not in 3.
    if (group != 0 && e.group != 0 && e.group != group) continue;
    snapshot.emplace_back(e.window, e.serial);
  }
  ++depth_;
  for (const auto& [window, serial] : snapshot) {
    if (closed_) break;
    const Entry* e = Find(window);
    // Gone (removed, or its window destroyed by an earlier receiver), or
    // registered anew since the snapshot (it then counts from its new group
    // and was not in this message's set as it stands now).
    if (e == nullptr || e->serial != serial || e->callback == nullptr) continue;
    // Copied because the callback may change entries_ and leave e dangling.
    korvane::LinkCallback callback = e->callback;
    try {
      callback(senderWindow, window, s, c, t);
    } catch (...) {
      // Swallowing the exception also lets --depth_ run; otherwise each throw would use up one of
      // the 32 levels for good.
      Log(std::string("receiver of ") + s + "/" + c + " threw; delivery goes on");
    }
  }
  --depth_;
  // True also when nobody received it or the bus was closed midway.
  return true;
}

}  // namespace mainshell
