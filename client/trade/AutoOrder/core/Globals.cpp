#include "Globals.h"

#include <algorithm>
#include <cstring>

#include "korvane/AutoOrderApi.h"
#include "korvane/SettingsStoreApi.h"

namespace autoorder {

namespace {

struct State {
  std::mutex lock;
  std::uint32_t rights = 0;
  std::uint8_t blocks[6][kMaxKeptBlock] = {};
};

State& TheState() {
  static State state;
  return state;
}

std::mutex g_listenerLock;  // guards g_listener
korvane::IOptionLegListener* g_listener = nullptr;

}  // namespace

Services& GetServices() {
  static Services services;
  return services;
}

std::mutex& StateLock() { return TheState().lock; }

std::uint32_t Rights() {
  std::lock_guard<std::mutex> guard(StateLock());
  return TheState().rights;
}

bool HasRight(std::uint32_t bit) { return (Rights() & bit) != 0; }

void SetRights(std::uint32_t rights) {
  std::lock_guard<std::mutex> guard(StateLock());
  TheState().rights = rights;
}

bool StoreConfigBlock(unsigned type, const void* block) {
  type &= 0xFF;
  if (type >= 6 || kKeptBlockSize[type] == 0 || block == nullptr) return false;
  const std::size_t n = std::min(kKeptBlockSize[type], korvane::kConfigBlockSize[type]);
  std::lock_guard<std::mutex> guard(StateLock());
  std::uint8_t* kept = TheState().blocks[type];
  std::memcpy(kept, block, n);
  std::memset(kept + n, 0, kKeptBlockSize[type] - n);
  return true;
}

bool CopyConfigBlock(unsigned type, void* out) {
  if (type >= 6 || kKeptBlockSize[type] == 0 || out == nullptr) return false;
  std::lock_guard<std::mutex> guard(StateLock());
  std::memcpy(out, TheState().blocks[type], kKeptBlockSize[type]);
  return true;
}

std::uint16_t ConfigBlockU16(unsigned type, std::size_t offset) {
  if (type >= 6 || offset + 2 > kKeptBlockSize[type]) return 0;
  std::lock_guard<std::mutex> guard(StateLock());
  const std::uint8_t* b = TheState().blocks[type] + offset;
  return std::uint16_t(b[0] | (b[1] << 8));
}

void SetOptionListener(korvane::IOptionLegListener* listener) {
  std::lock_guard<std::mutex> guard(g_listenerLock);
  g_listener = listener;
}

void NotifyOptionSpi(const void* record) {
  std::lock_guard<std::mutex> guard(g_listenerLock);
  if (g_listener != nullptr) g_listener->OnOptionLegs(record);
}

void ResetGlobals() {
  GetServices() = Services();
  {
    std::lock_guard<std::mutex> guard(StateLock());
    TheState().rights = 0;
    std::memset(TheState().blocks, 0, sizeof(TheState().blocks));
  }
  SetOptionListener(nullptr);
}

}  // namespace autoorder
