/*
 * Numbers come from an atomic counter starting at 1, so concurrent callers get different keys; an
 * id's last byte stays zero.
 */
#include "PageKey.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace quoteboard {

std::string NextPageKey() {
  static std::atomic<unsigned> counter{0};
  char key[21];
  std::snprintf(key, sizeof(key), "%ud", counter.fetch_add(1) + 1);
  return key;
}

std::array<char, 22> PageId(char kind, const std::string& key) {
  std::array<char, 22> id{};
  id[0] = kind;
  std::strncpy(id.data() + 1, key.c_str(), 20);
  return id;
}

}  // namespace quoteboard
