#include "HubSupport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

namespace korvane::hub {

void CopyField(char* field, std::size_t size, std::string_view text, std::size_t limit) {
  if (field == nullptr || size == 0) return;
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  std::size_t n = std::min(std::min(text.size(), size - 1), limit);
  if (n != 0 && text.data() != field) std::memmove(field, text.data(), n);  // self-copies stay whole
  std::memset(field + n, 0, size - n);
}

std::string_view FieldText(const char* field, std::size_t size) {
  if (field == nullptr) return {};
  const void* zero = std::memchr(field, 0, size);
  return {field, zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size};
}

std::string FormatTextV(const char* format, va_list args) {
  char buffer[1024];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return {};
  return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  return text;
}

std::string Key(std::string_view a, std::string_view b) {
  std::string k;
  k.reserve(a.size() + b.size() + 1);
  k.append(a).append(1, '^').append(b);
  return k;
}

std::string Key(std::string_view a, std::string_view b, std::string_view c) {
  std::string k = Key(a, b);
  k.append(1, '^').append(c);
  return k;
}

std::string DecodePassword(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (std::size_t i = 0; i < 20 && text[i] != '\0'; ++i)
    out.push_back(static_cast<char>(static_cast<unsigned char>(text[i]) - 128));
  return out;
}

void WipeText(std::string& text) {
  volatile char* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

void WipeField(char* field, std::size_t size) {
  volatile char* p = field;
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

void WipeLoginSecrets(TLogin& login) {
  WipeField(login.Password, sizeof login.Password);
  WipeField(login.NewPassword, sizeof login.NewPassword);
  WipeField(login.OpenExtra, sizeof login.OpenExtra);
}

std::uint32_t Murmur3(const void* data, std::size_t length, std::uint32_t seed) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::size_t blocks = length / 4;
  std::uint32_t h = seed;
  constexpr std::uint32_t c1 = 0xcc9e2d51, c2 = 0x1b873593;
  auto rotl = [](std::uint32_t x, int r) { return (x << r) | (x >> (32 - r)); };
  for (std::size_t i = 0; i < blocks; ++i) {
    std::uint32_t k;
    std::memcpy(&k, bytes + i * 4, 4);
    k *= c1;
    k = rotl(k, 15);
    k *= c2;
    h ^= k;
    h = rotl(h, 13);
    h = h * 5 + 0xe6546b64;
  }
  const std::uint8_t* tail = bytes + blocks * 4;
  std::uint32_t k = 0;
  switch (length & 3) {
    case 3: k ^= static_cast<std::uint32_t>(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= static_cast<std::uint32_t>(tail[1]) << 8; [[fallthrough]];
    case 1:
      k ^= tail[0];
      k *= c1;
      k = rotl(k, 15);
      k *= c2;
      h ^= k;
  }
  h ^= static_cast<std::uint32_t>(length);
  h ^= h >> 16;
  h *= 0x85ebca6b;
  h ^= h >> 13;
  h *= 0xc2b2ae35;
  h ^= h >> 16;
  return h;
}

namespace {
// Digits 0-95: 0-9, A-Z, a-z, space and the other printable ASCII signs in
// code order, then the byte 1.
const std::string& Base96Digits() {
  static const std::string digits = [] {
    std::string d;
    for (char c = '0'; c <= '9'; ++c) d += c;
    for (char c = 'A'; c <= 'Z'; ++c) d += c;
    for (char c = 'a'; c <= 'z'; ++c) d += c;
    d += ' ';
    for (int c = 0x21; c <= 0x7E; ++c) {
      const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (!alnum) d += static_cast<char>(c);
    }
    d += '\x01';
    return d;
  }();
  return digits;
}
}  // namespace

std::string SignText(std::uint32_t h) {
  std::uint64_t v = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(h)));
  const std::string& digits = Base96Digits();
  std::string out;
  do {
    out.insert(out.begin(), digits[v % 96]);
    v /= 96;
  } while (v != 0);
  return out;
}

std::string SessionSign(std::string_view text, std::uint16_t number1, std::uint16_t number2, std::string_view suffix) {
  std::string source(text);
  source += std::to_string(number1);
  source += std::to_string(number2);
  std::string out = SignText(Murmur3(source.data(), source.size(), 9001));
  out.append(suffix);
  return out;
}

std::uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string LegText(const TLegKey& key) { return korvane::LegKeyText(key); }

HubServices& Services() {
  static HubServices services;
  return services;
}

bool TradeSettings(std::uint8_t (&out)[61]) {
  std::memset(out, 0, sizeof out);
  ISettingsStore* settings = Services().settings;
  if (settings == nullptr) return false;
  if (!settings->GetBaseTradeCfg(out)) {
    std::memset(out, 0, sizeof out);
    return false;
  }
  return true;
}

bool TradeLogSwitch() {
  std::uint8_t record[61];
  return TradeSettings(record) && record[45] != 0;
}

namespace {
void WriteLine(int level, const char* format, va_list args) {
  HubServices& s = Services();
  if (s.logServer == nullptr || s.channel == nullptr) return;
  std::string line = FormatTextV(format, args);
  line += "\r\n";
  s.logServer->WriteLog(s.channel, kLogTagFramed, level, line.data(), static_cast<int>(line.size()));
}
}  // namespace

void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(kLogError, format, args);
  va_end(args);
}

void LogInfo(const char* format, ...) {
  if (!TradeLogSwitch()) return;
  va_list args;
  va_start(args, format);
  WriteLine(kLogInfo, format, args);
  va_end(args);
}

void LogReservedOnce(const char* face, int slot) {
  static std::mutex lock;
  static std::set<std::pair<std::string, int>> logged;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!logged.emplace(face != nullptr ? face : "", slot).second) return;
  }
  LogError("reserved %s operation %d called", face != nullptr ? face : "", slot);
}

std::string ProgramFolder() {
  if (const char* dir = std::getenv("KORVANE_PROGRAM_DIR"); dir != nullptr && *dir != '\0') return dir;
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
}

}  // namespace korvane::hub
