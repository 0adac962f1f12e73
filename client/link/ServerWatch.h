// The server watch: one thread that waits for the ServiceHost process to end
// and then reports the server as gone. Started once, by the first accepted
// access answer; the destructor wakes and joins it.
#pragma once
#include <cstdint>
#include <functional>

#include <korvane/Thread.h>
#include <platform/Sync.h>

namespace clientlink {

class TServerWatch final : public TThread {
 public:
  using TLogger = std::function<void(const char*)>;
  // onGone runs on the watch thread when the process ended or could not be
  // opened; not when the watch is stopped.
  TServerWatch(std::uint32_t serverPid, TLogger log, std::function<void()> onGone);
  ~TServerWatch() override;

  void Run() override;

 private:
  const std::uint32_t serverPid_;
  TLogger log_;
  std::function<void()> onGone_;
  platform::Event stopEvent_{true};
};

}  // namespace clientlink
