#include "Callbacks.h"

#include <vector>

namespace clientlink {

int TCallbackCategories::Register(int category, void* spi) {
  if (category < 0 || category >= korvane::kSpiCategoryCount) return -1;
  TCategory& c = categories_[category];
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  c.spis.insert(spi);
  return 1;
}

int TCallbackCategories::Unregister(int category, void* spi) {
  if (category < 0 || category >= korvane::kSpiCategoryCount) return -1;
  TCategory& c = categories_[category];
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  c.spis.erase(spi);
  return 1;
}

void TCallbackCategories::ForEach(int category, const std::function<void(void*)>& fn) {
  if (category < 0 || category >= korvane::kSpiCategoryCount) return;
  TCategory& c = categories_[category];
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  if (c.spis.empty()) return;
  // A callback may register another subscriber of this category on this
  // thread; walking a copy keeps the iteration valid.
  const std::vector<void*> spis(c.spis.begin(), c.spis.end());
  for (void* spi : spis) fn(spi);
}

int TCallbackCategories::Count(int category) {
  if (category < 0 || category >= korvane::kSpiCategoryCount) return 0;
  TCategory& c = categories_[category];
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  return static_cast<int>(c.spis.size());
}

}  // namespace clientlink
