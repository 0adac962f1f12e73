/*
 * Holds the state shared across the login code, each piece created on first use, with the helpers
 * for settings, log lines, record fields and secrets. The folder and the settings have a lock
 * each, while the globals block has none. GetCredentialSettings takes the folder lock while it
 * holds the settings lock, so code under the folder lock must not ask for settings. Masking and
 * unmasking are exact inverses within one unit width.
 */
#include "Globals.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "korvane/LangPackApi.h"
#include "korvane/LogApi.h"
#include "platform/Codepage.h"
#include "platform/Process.h"
#include "platform/Profile.h"

namespace logindesk {

namespace {

std::mutex& FolderLock() {
  static std::mutex lock;
  return lock;
}
std::string& FolderSlot() {
  static std::string folder;
  return folder;
}

struct SettingsSlot {
  std::mutex lock;
  bool loaded = false;
  CredentialSettings values;
};
SettingsSlot& Settings() {
  static SettingsSlot slot;
  return slot;
}

}  // namespace

LoginGlobals& GetLoginGlobals() {
  static LoginGlobals globals;
  return globals;
}

std::string HostFolder() {
  std::lock_guard<std::mutex> guard(FolderLock());
  if (FolderSlot().empty()) FolderSlot() = platform::ExecutableFolder();
  return FolderSlot();
}

// An empty folder makes the next HostFolder call look up the program's own again. Settings already
// loaded stay as they are until ReloadSettingsForTest.
void SetHostFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(FolderLock());
  FolderSlot() = folder;
}

std::string HostPath(std::string_view suffix) { return HostFolder() + std::string(suffix); }

// The reference outlives the lock. After a reload the next call rewrites the strings behind it, so
// no other thread may be reading them then.
const CredentialSettings& GetCredentialSettings() {
  SettingsSlot& slot = Settings();
  std::lock_guard<std::mutex> guard(slot.lock);
  if (!slot.loaded) {
    const std::string file = HostPath("/config/LoginDesk.Default.pub");
    slot.values.quoteKey = platform::ProfileGetString(file, "Credentials", "QuoteKey", "qm3wz5hp0e>k;rdx");
    slot.values.accountKey = platform::ProfileGetString(file, "Credentials", "AccountKey", "rpwoqvm.zt.hgnje");
    slot.values.quotePassword = platform::ProfileGetString(file, "Credentials", "QuotePassword", "580417");
    slot.values.investorHost = platform::ProfileGetString(file, "Investor", "Host", "");
    slot.values.webStore = platform::ProfileGetString(file, "Links", "WebStore", "");
    slot.values.startUser = platform::ProfileGetString(file, "Start", "User", "");
    // A wait of its own for each answer, at least a second and at most an hour.
    const std::string answer = platform::ProfileGetString(file, "Login", "AnswerSeconds", "60");
    int seconds = 60;
    try {
      // "90" gives 90, "0" becomes 1 and "7200" becomes 3600; text that is not a number, or is too
      // large for an int, throws and falls back to 60.
      seconds = std::stoi(answer);
    } catch (const std::exception&) {
      seconds = 60;
    }
    slot.values.loginAnswerSeconds = seconds < 1 ? 1 : (seconds > 3600 ? 3600 : seconds);
    slot.loaded = true;
  }
  return slot.values;
}

void ReloadSettingsForTest() {
  std::lock_guard<std::mutex> guard(Settings().lock);
  Settings().loaded = false;
}

std::wstring Text(int n) {
  ILangPack* lang = GetLoginGlobals().language;
  if (lang == nullptr) return {};
  const wchar_t* text = lang->GetString(n, -1);
  return text != nullptr ? std::wstring(text) : std::wstring();
}

void WriteLogLine(std::wstring_view text) {
  LoginGlobals& g = GetLoginGlobals();
  if (g.log == nullptr || g.channel == nullptr) return;
  const std::u16string utf16 = platform::WideToUtf16(text);
  // The length is in bytes, not units: 10 units are passed as 20.
  g.log->WriteLog(g.channel, 0, kLogInfo, reinterpret_cast<const char*>(utf16.data()),
                  static_cast<int>(utf16.size() * sizeof(char16_t)));
}

void WriteLogLineA(std::string_view gbk) { WriteLogLine(platform::ToWide(gbk, platform::kCodePageGbk)); }

// A field filled to its last byte without a NUL is read whole and not beyond.
std::string FieldText(const void* record, std::size_t offset, std::size_t size) {
  const char* p = static_cast<const char*>(record) + offset;
  return std::string(p, strnlen(p, size));
}

// A 25-byte text in a 21-byte field keeps 20 bytes. Zeroing the rest clears what the field held
// before.
void CopyField(char* field, std::size_t size, const std::string& text) {
  if (size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, size - n);
}

void Wipe(void* data, std::size_t size) {
  if (data != nullptr && size != 0) explicit_bzero(data, size);
}
void Wipe(std::string& text) {
  // Must come before clear(), which sets the size to 0 and would leave nothing to overwrite.
  Wipe(text.data(), text.size());
  text.clear();
}
void Wipe(std::wstring& text) {
  Wipe(text.data(), text.size() * sizeof(wchar_t));
  text.clear();
}

std::wstring MaskWide(std::wstring_view plain) {
  std::wstring out;
  out.reserve(plain.size());
  for (wchar_t c : plain) {
    if (c == 0) break;
    // The sum wraps at 16 bits: 0xFFC0 + 0x80 = 0x10040 is kept as 0x0040.
    out.push_back(static_cast<wchar_t>((static_cast<std::uint32_t>(c) + 128) & 0xFFFF));
  }
  return out;
}

std::wstring UnmaskWide(std::wstring_view masked) {
  std::wstring out;
  out.reserve(masked.size());
  for (wchar_t c : masked) {
    if (c == 0) break;
    // Adding 0x10000 first keeps the subtraction from going below zero: 0x10040 - 0x80 = 0xFFC0.
    out.push_back(static_cast<wchar_t>((static_cast<std::uint32_t>(c) + 0x10000 - 128) & 0xFFFF));
  }
  return out;
}

std::string MaskNarrow(std::string_view plain) {
  std::string out;
  out.reserve(plain.size());
  for (char c : plain) {
    if (c == 0) break;
    // Wraps modulo 256, so 0xD6 (214) becomes 342 - 256 = 86. Adding 128 again would restore it.
    out.push_back(static_cast<char>(static_cast<unsigned char>(c) + 128));
  }
  return out;
}

std::wstring UnmaskNarrowToWide(const char* masked, std::size_t size) {
  std::string plain;
  for (std::size_t i = 0; i < size && masked[i] != 0; ++i)
    plain.push_back(static_cast<char>(static_cast<unsigned char>(masked[i]) - 128));
  std::wstring wide = platform::ToWide(plain, platform::kCodePageGbk);
  Wipe(plain);
  return wide;
}

}  // namespace logindesk
