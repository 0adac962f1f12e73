// What ClientLink's login part reads from the trade records beyond their
// declarations: the login states it acts on and a text helper. The trade
// requests and answers themselves are declared once, in
// korvane/TradeRequestRecords.h (the login record TLoginInfo in
// korvane/PipeRecords.h, the bank-account row in ExtendedPipeRecords.h).
#pragma once
#include <cstdint>
#include <cstring>

#include <korvane/TradeRequestRecords.h>

namespace clientlink {

// Login states ClientLink acts on (TLoginInfo::LoginState).
inline constexpr std::uint8_t kLoginStateReady = 8;
inline constexpr std::uint8_t kLoginStateUserUpdate = 10;
inline constexpr std::uint8_t kLoginStateRefused = 13;  // made up by ClientLink for a refused request
inline constexpr std::uint32_t kLoginErrorAt = 209;

// Cuts a received text field at width - 1 characters and zeroes what
// follows its end, so a kept record never carries an unterminated text.
inline void TerminateText(char* field, std::size_t size) {
  const std::size_t n = strnlen(field, size - 1);
  std::memset(field + n, 0, size - n);
}

}  // namespace clientlink
