// The session state of a login record an adapter keeps (Status, LoginOk).
// An adapter writes those two fields on its broker's, timer's and pool's
// threads while the hub copies the record it was handed on another: both
// sides reach the two fields of such a shared record only through these
// accessors, which access them atomically, and copy the record whole with
// CopyLoginRecord.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "korvane/TradeApi.h"

namespace korvane {

namespace login_state {

inline constexpr std::size_t kStatusAt = offsetof(TLogin, Status);
inline constexpr std::size_t kLoginOkAt = offsetof(TLogin, LoginOk);
static_assert(kStatusAt + sizeof(std::int32_t) <= kLoginOkAt);

inline char* Bytes(const TLogin& login) { return reinterpret_cast<char*>(const_cast<TLogin*>(&login)); }

// A record shared between threads sits on a 4-byte boundary for its Status
// (an adapter's own record is declared aligned); one that does not is no
// shared one and is read plainly.
inline bool StatusAligned(const TLogin& login) {
  return reinterpret_cast<std::uintptr_t>(Bytes(login) + kStatusAt) %
             std::atomic_ref<std::int32_t>::required_alignment ==
         0;
}

inline std::atomic_ref<std::int32_t> StatusField(const TLogin& login) {
  return std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(Bytes(login) + kStatusAt));
}

inline std::atomic_ref<char> LoginOkField(const TLogin& login) {
  return std::atomic_ref<char>(Bytes(login)[kLoginOkAt]);
}

}  // namespace login_state

inline std::int32_t LoadLoginStatus(const TLogin& login) {
  if (!login_state::StatusAligned(login)) {
    std::int32_t status;
    std::memcpy(&status, login_state::Bytes(login) + login_state::kStatusAt, sizeof status);
    return status;
  }
  return login_state::StatusField(login).load(std::memory_order_acquire);
}

// `login` must be a shared record, aligned as an adapter's own is.
inline void StoreLoginStatus(TLogin& login, std::int32_t status) {
  login_state::StatusField(login).store(status, std::memory_order_release);
}

inline char LoadLoginOk(const TLogin& login) {
  return login_state::LoginOkField(login).load(std::memory_order_acquire);
}

inline void StoreLoginOk(TLogin& login, char ok) {
  login_state::LoginOkField(login).store(ok, std::memory_order_release);
}

// Copies `from` whole into `to` (neither shared by the other), the session
// state of `from` read atomically; `to`'s is written plainly when `to` is a
// private copy, atomically when it is aligned as a shared record is.
inline void CopyLoginRecord(TLogin& to, const TLogin& from) {
  using namespace login_state;
  char* out = Bytes(to);
  const char* in = Bytes(from);
  constexpr std::size_t between = kStatusAt + sizeof(std::int32_t);
  std::memcpy(out, in, kStatusAt);
  std::memcpy(out + between, in + between, kLoginOkAt - between);
  std::memcpy(out + kLoginOkAt + 1, in + kLoginOkAt + 1, sizeof(TLogin) - kLoginOkAt - 1);
  const std::int32_t status = LoadLoginStatus(from);
  const char ok = LoadLoginOk(from);
  if (StatusAligned(to)) {
    StoreLoginStatus(to, status);
  } else {
    std::memcpy(out + kStatusAt, &status, sizeof status);
  }
  StoreLoginOk(to, ok);
}

}  // namespace korvane
