// The paging convention of every list operation of the quote sources over an
// ordered table: no start key starts at the first entry; a start key must
// exist exactly (0 entries otherwise), and next true steps past it; then
// entries are written in key order up to max, and only one when next is
// false.
#pragma once
#include <cstring>
#include <string>

namespace marketfeed {

// put(i, entry) writes entry i from the table's (key, value) pair. Keys are
// read up to 101 bytes.
template <typename Map, typename Put>
int PageEntriesOf(const Map& map, const char* fromKey, int max, bool next, Put put) {
  if (max <= 0) return 0;
  auto it = map.begin();
  if (fromKey != nullptr && fromKey[0] != 0) {
    it = map.find(typename Map::key_type(fromKey, ::strnlen(fromKey, 101)));
    if (it == map.end()) return 0;
    if (next) ++it;
  }
  int n = 0;
  for (; it != map.end() && n < max; ++it) {
    put(n++, *it);
    if (!next) break;
  }
  return n;
}

// put(i, value) writes entry i.
template <typename Map, typename Put>
int PageOf(const Map& map, const char* fromKey, int max, bool next, Put put) {
  return PageEntriesOf(map, fromKey, max, next, [&](int i, const auto& entry) { put(i, entry.second); });
}

}  // namespace marketfeed
