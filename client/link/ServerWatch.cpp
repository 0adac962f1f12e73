#include "ServerWatch.h"

#include <cerrno>
#include <cstdio>

#include <platform/Process.h>

namespace clientlink {

TServerWatch::TServerWatch(std::uint32_t serverPid, TLogger log, std::function<void()> onGone)
    : serverPid_(serverPid), log_(std::move(log)), onGone_(std::move(onGone)) {}

TServerWatch::~TServerWatch() {
  Stop();
  stopEvent_.Set();
  StopAndJoin(kDestructorJoinMs);
}

void TServerWatch::Run() {
  if (serverPid_ == 0) return;
  char text[128];
  std::unique_ptr<platform::Process> process = platform::Process::Open(static_cast<int>(serverPid_));
  if (!process) {
    std::snprintf(text, sizeof text, "对方线程退出 %u", static_cast<unsigned>(errno));
    log_(text);
  } else {
    const int result = process->WaitWithEvent(&stopEvent_, platform::kInfinite);
    if (result != 0) return;  // stopped
    std::snprintf(text, sizeof text, "对方线程退出 %u %u", serverPid_, static_cast<unsigned>(errno));
    log_(text);
  }
  if (!IsStopped()) onGone_();
}

}  // namespace clientlink
