// Small routines the trade hub's parts share: bounded texts and keys, the
// session sign, the password transfer form and the process-wide services
// the plug-in fetched at initialisation.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "korvane/AccessGatewayApi.h"
#include "korvane/LogApi.h"
#include "korvane/PluginApi.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/TradeApi.h"
#include "korvane/VornApi.h"

namespace korvane::hub {

// Bounded copy into a fixed field: at most N-1 bytes (and at most `limit`),
// always zero-terminated, the rest zero-filled.
void CopyField(char* field, std::size_t size, std::string_view text, std::size_t limit = SIZE_MAX);
template <std::size_t N>
void Put(char (&field)[N], std::string_view text, std::size_t limit = SIZE_MAX) {
  CopyField(field, N, text, limit);
}
// The text of a fixed field (up to its first zero, never past its size).
std::string_view FieldText(const char* field, std::size_t size);
template <std::size_t N>
std::string_view Text(const char (&field)[N]) {
  return FieldText(field, N);
}
// A caller's text, null read as empty.
inline std::string_view Arg(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// printf into at most 1,023 characters; a failed format gives "".
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);
// Texts joined by "^" (the store's keys).
std::string Key(std::string_view a, std::string_view b);
std::string Key(std::string_view a, std::string_view b, std::string_view c);

// The client's transfer form of passwords and the open's extra text: every
// byte shifted by 128. At most 20 bytes are decoded.
std::string DecodePassword(const char* text);
// Overwrites a held secret before its memory is released.
void WipeText(std::string& text);
void WipeField(char* field, std::size_t size);
// The passwords and the open's extra text of a session record copy.
void WipeLoginSecrets(TLogin& login);

// MurmurHash3 (x86, 32 bits).
std::uint32_t Murmur3(const void* data, std::size_t length, std::uint32_t seed);
// The sign of a session: "%s%d%d" of the text and the two numbers hashed with
// seed 9001, written in base 96, then the suffix.
// The hash written as the sign's text: sign-extended to 64 bits, base 96.
std::string SignText(std::uint32_t hash);
std::string SessionSign(std::string_view text, std::uint16_t number1, std::uint16_t number2, std::string_view suffix);

// Milliseconds of a monotonic clock, 32 bits (the pending guard's ticks).
std::uint32_t TickCount();

// Contract text of a trade record's key at byte 21 (single-leg part).
std::string LegText(const TLegKey& key);

// Process-wide values of the plug-in, set by its entry points.
struct HubServices {
  int languageId = 2052;
  TModuleLoaderApi* loader = nullptr;
  IVornApi* marketFeed = nullptr;
  IAccessGateway* access = nullptr;
  ISettingsStore* settings = nullptr;
  ILogClient* logServer = nullptr;
  TLog* channel = nullptr;
  std::string programFolder;  // the server program's folder (no trailing '/')
};
HubServices& Services();

// Error lines: always, while the channel exists. Informational lines: only
// while the trade-settings switch (byte 45) is on.
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A reserved slot of one of the hub's interfaces was called: an error line
// the first time for each (interface, slot), nothing after.
void LogReservedOnce(const char* face, int slot);
// Byte 45 of SettingsStore's trade-settings record (false without the store).
bool TradeLogSwitch();
// The trade-settings record, zeroed when the store is absent or fails.
bool TradeSettings(std::uint8_t (&out)[61]);

// The program folder: KORVANE_PROGRAM_DIR when set (tests), else the folder
// of the running program.
std::string ProgramFolder();

}  // namespace korvane::hub
