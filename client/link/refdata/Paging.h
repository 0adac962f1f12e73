// The paging convention of every ClientLink list operation over a table keyed
// by text: (from-key, out array, max, next) -> number of entries written.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace clientlink {

// An empty or null from-key starts at the first entry; a given one must
// exist exactly (else 0) and, with next, listing starts after it. Without
// next the call fetches one entry. Never more than max entries.
template <class Map, class Emit>
int PageEntries(const Map& table, const char* fromKey, int max, bool next, Emit emit) {
  if (max <= 0) return 0;
  auto it = table.begin();
  if (fromKey && *fromKey) {
    it = table.find(std::string_view(fromKey, strnlen(fromKey, 1024)));
    if (it == table.end()) return 0;
    if (next) ++it;
  }
  const int limit = next ? max : 1;
  int n = 0;
  for (; it != table.end() && n < limit; ++it) emit(*it, n++);
  return n;
}

// The same, handing only the values to emit.
template <class Map, class Emit>
int PageTable(const Map& table, const char* fromKey, int max, bool next, Emit emit) {
  return PageEntries(table, fromKey, max, next, [&](const auto& kv, int i) { emit(kv.second, i); });
}

// A bounded narrow text argument (callers pass NUL-terminated texts; a
// missing terminator is cut rather than read past).
inline std::string_view ArgText(const char* text, std::size_t maxLen = 1024) {
  return text ? std::string_view(text, strnlen(text, maxLen)) : std::string_view();
}

// Copies text into a char[N] field, cut to N-1 bytes, zero-filled.
template <std::size_t N>
void PutText(char (&field)[N], std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  if (n) std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

// A caller's text into a char[N] field: at most N - 1 bytes (the text is
// read no further), zero-filled; a null text stays empty.
template <std::size_t N>
void PutArgText(char (&field)[N], const char* text) {
  PutText(field, ArgText(text, N - 1));
}

// Writes text into an output buffer of `size` bytes, cut, NUL-terminated.
inline void WriteText(char* out, std::size_t size, std::string_view text) {
  if (!out || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  if (n) std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The text of a fixed field up to its terminator, never past the field.
template <std::size_t N>
std::string_view Field(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

}  // namespace clientlink
