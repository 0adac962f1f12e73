#include "PageKey.h"

#include <atomic>
#include <cstdio>

namespace quoteboard {

std::string NextPageKey() {
  static std::atomic<unsigned> counter{0};
  char key[21];
  std::snprintf(key, sizeof(key), "%ud", counter.fetch_add(1) + 1);
  return key;
}

}  // namespace quoteboard
