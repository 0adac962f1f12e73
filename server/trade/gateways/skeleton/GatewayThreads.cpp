#include "GatewayThreads.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "GatewayText.h"

namespace gateway {

uint32_t adapter_pause_ms(uint32_t normalMs) {
  const char* value = std::getenv("KORVANE_GATEWAY_PAUSE_MS");
  if (value == nullptr || *value == 0) return normalMs;
  char* end = nullptr;
  long ms = std::strtol(value, &end, 10);
  if (end == value || ms < 0) return normalMs;
  return ms < static_cast<long>(normalMs) ? static_cast<uint32_t>(ms) : normalMs;
}

uint32_t adapter_watchdog_ms(uint32_t normalMs) {
  const char* value = std::getenv("KORVANE_GATEWAY_WATCHDOG_MS");
  if (value == nullptr || *value == 0) return normalMs;
  char* end = nullptr;
  long ms = std::strtol(value, &end, 10);
  if (end == value || ms <= 0 || ms > 600000) return normalMs;
  return static_cast<uint32_t>(ms);
}

int64_t steady_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void report_thread_exception(const char* where) {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  debug_print("%s: %s caught, going on", where, what.c_str());
  std::fprintf(stderr, "gateway %s: %s caught, going on\n", where, what.c_str());
}

BaseSleepThread::BaseSleepThread(IThreadTimer* timer, uint32_t periodMs) : timer_(timer), periodMs_(periodMs) {}

BaseSleepThread::~BaseSleepThread() { Shutdown(); }

void BaseSleepThread::Wake() { wake_.Set(); }

void BaseSleepThread::Park(bool skipNextTick) {
  wake_.Reset();
  if (skipNextTick) skipTick_.store(true);
}

void BaseSleepThread::Shutdown() {
  Stop();
  stopEvent_.Set();
  StopAndWait();
}

void BaseSleepThread::Run() {
  while (!IsStopped()) {
    if (periodMs_ != 0 && stopEvent_.Wait(periodMs_)) break;
    int hit = platform::WaitForAny({&wake_, &stopEvent_}, platform::kInfinite);
    if (hit != 0 || IsStopped()) break;
    if (!skipTick_.load() && timer_ != nullptr) {
      try {
        timer_->OnTimer(this);
      } catch (...) {
        report_thread_exception("timer");
      }
    }
    skipTick_.store(false);
  }
}

}  // namespace gateway
