// The nine callback categories: ordered sets of subscriber pointers, each
// guarded by its own re-entrant lock, which is held for the whole fan-out of
// one event (a callback may register more subscribers of its category on
// the same thread, but must not unregister).
#pragma once
#include <functional>
#include <mutex>
#include <set>

#include <korvane/ClientLinkApi.h>

namespace clientlink {

class TCallbackCategories {
 public:
  // 1, or -1 for a category outside 0..8. A pointer is held at most once.
  int Register(int category, void* spi);
  // 1 (also when the pointer was not registered), or -1 for a bad category.
  int Unregister(int category, void* spi);
  // Calls fn on every subscriber in set order under the category's lock.
  // The set is walked on a copy, so a subscriber a callback registers is
  // called from the next event on.
  void ForEach(int category, const std::function<void(void*)>& fn);
  int Count(int category);

 private:
  struct TCategory {
    std::recursive_mutex mutex;  // guards spis
    std::set<void*> spis;
  };
  TCategory categories_[korvane::kSpiCategoryCount];
};

}  // namespace clientlink
