// The hub's scrambled secrets (passwords, PIN) and how the adapter clears
// the copies it makes of them.
#pragma once
#include <cstddef>

#include "korvane/RawTradeApi.h"

namespace ctp {

// The hub holds the secrets with a fixed offset on every byte; the plain
// text lives only in the request being built.
template <size_t N, size_t M>
void unscramble(char (&out)[N], const char (&in)[M]) {
  size_t i = 0;
  for (; i + 1 < N && i < M && in[i] != 0; ++i) out[i] = static_cast<char>(in[i] - korvane::kLoginSecretOffset);
  for (; i < N; ++i) out[i] = 0;
}

template <class T>
void wipe(T& record) {
  volatile unsigned char* p = reinterpret_cast<volatile unsigned char*>(&record);
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = 0;
}

}  // namespace ctp
