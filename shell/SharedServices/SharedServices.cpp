// Stand-in for SharedServices, the server-side orders. For now it keeps the
// callbacks registered with it (categories 1 and 3) and runs no orders:
// every other operation answers "nothing done".
#include <mutex>
#include <set>
#include <utility>

#include <korvane/PluginApi.h>

#include "SharedServicesStubs.h"

namespace {

class SharedServices : public korvane::stubs::ISharedServicesStub {
 public:
  bool RegisterInteract(void* callback, int category) override {
    if (callback == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return listeners_.emplace(callback, category).second;
  }
  bool UnregisterInteract(void* callback, int category) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return listeners_.erase({callback, category}) != 0;
  }

 private:
  std::mutex mutex_;  // guards listeners_
  std::set<std::pair<void*, int>> listeners_;
};

SharedServices gServices;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<korvane::ISharedServices*>(&gServices);
}

KORVANE_EXPORT void FreePluginApi(void*) {}
