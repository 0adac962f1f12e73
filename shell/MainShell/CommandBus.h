// The command bus: windows registered with a link group and a callback hear
// the messages of their group; group-0 receivers are global and hear every
// message. Deliveries are synchronous, in registration order, and walk a
// snapshot in which every entry is looked up again before its call, so a
// receiver may add or remove receivers (itself included) while it runs.
// Window pointers are only keys: the bus never dereferences them. Where the
// owner can tell (a window that is a toolkit control, or a frame's zone), an
// entry also carries the serial of the control behind the window: once that
// control is gone the entry is dropped, so a window destroyed without
// RemoveReceiver is never called, nor one made later at its address.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <korvane/MainShellApi.h>

namespace mainshell {

class CommandBus {
 public:
  // Deepest nesting of sends (a receiver that sends, whose receiver sends...).
  static constexpr int kMaxDepth = 32;
  static constexpr size_t kMaxName = 63;
  static constexpr size_t kMaxText = 64 * 1024;

  // Lines about refused messages go here (may be empty).
  std::function<void(const std::string&)> log;
  // The control behind a window being registered and its serial (a zero
  // serial: none known); and a control's serial now (0 when it is gone).
  struct Watch {
    const void* object = nullptr;
    uint64_t serial = 0;
  };
  std::function<Watch(void* window)> watch;
  std::function<uint64_t(const void* object)> serialOf;

  // Again for a registered window: its group and callback change in place.
  bool SetReceiver(void* window, int group, korvane::LinkCallback callback);
  void RemoveReceiver(void* window);
  // Takes the window's watch again (its control became known).
  void Rewatch(void* window);
  // The window's group, 0 when it is not registered.
  int GroupOf(void* window);
  bool Has(void* window);

  // group != 0: that group's receivers and the global ones; group 0: all.
  // Never the sender window, never a receiver without a callback. false when
  // refused (closed, too deep, a name or text too long).
  bool Send(int group, void* senderWindow, const char* sender, const char* command, const char* text);
  // SendCommand: the sender window's group decides.
  bool SendFrom(void* senderWindow, const char* sender, const char* command, const char* text) {
    return Send(GroupOf(senderWindow), senderWindow, sender, command, text);
  }
  // After Close nothing more is delivered and nothing registered.
  void Close() { closed_ = true; entries_.clear(); }
  bool IsClosed() const { return closed_; }

 private:
  struct Entry {
    void* window;
    int group;
    korvane::LinkCallback callback;
    uint64_t serial;  // tells a re-registered window from the one snapshotted
    Watch watched;
  };
  // Drops entries whose window's control is gone.
  void DropDestroyed();
  bool Destroyed(const Entry& e) const;
  const Entry* Find(void* window);
  void Log(const std::string& line) const {
    if (log) log(line);
  }

  std::vector<Entry> entries_;
  uint64_t nextSerial_ = 1;
  int depth_ = 0;
  bool closed_ = false;
};

}  // namespace mainshell
