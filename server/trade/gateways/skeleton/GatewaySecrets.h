// The hub's scrambled secrets (passwords, PINs) and how an adapter clears
// the copies it makes of them: every gateway restores a secret only into
// the request or key being set, and wipes that copy after.
#pragma once
#include <strings.h>

#include <cstddef>
#include <string>

#include "korvane/RawTradeApi.h"

namespace gateway {

// The hub holds the secrets with a fixed offset on every byte
// (kLoginSecretOffset); the plain text lives only in the request being built.
template <size_t N, size_t M>
void unscramble(char (&out)[N], const char (&in)[M]) {
  size_t i = 0;
  for (; i + 1 < N && i < M && in[i] != 0; ++i) out[i] = static_cast<char>(in[i] - korvane::kLoginSecretOffset);
  for (; i < N; ++i) out[i] = 0;
}
// The same into a text (for a configuration key or a packed field).
template <size_t M>
std::string unscramble(const char (&in)[M]) {
  std::string out;
  for (size_t i = 0; i < M && in[i] != 0; ++i) out.push_back(static_cast<char>(in[i] - korvane::kLoginSecretOffset));
  return out;
}
// The hub's scrambled form of a plain text, into a field of the hub's records.
template <size_t N>
void scramble(char (&out)[N], const std::string& plain) {
  size_t i = 0;
  for (; i + 1 < N && i < plain.size(); ++i) out[i] = static_cast<char>(plain[i] + korvane::kLoginSecretOffset);
  for (; i < N; ++i) out[i] = 0;
}

template <class T>
void wipe(T& record) {
  explicit_bzero(&record, sizeof(T));
}
inline void wipe(std::string& text) {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace gateway
