/*
 * Saves and restores login secrets as fixed-size records enciphered with IDEA. The quote account
 * moves between its file and the shared store and auth state, under the store's lock; key and PIN
 * records go to files named after the user. A record carries an adapter address, which the loaders
 * compare with this machine's addresses before they hand out a secret. Writers unmask into a local
 * record, encipher it and wipe it; readers do the reverse.
 */
#include "Credentials.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "Globals.h"
#include "platform/Codepage.h"
#include "platform/FileName.h"
#include "platform/Idea.h"
#include "platform/NetInfo.h"
#include "platform/Profile.h"

namespace logindesk {

namespace {

// User at 0, password at 21 and adapter address at 42, 21 bytes each with the NUL, then the
// remember flag at 63: 3 * 21 + 1 = 64.
constexpr std::size_t kQuoteRecordSize = 64;
// Two texts of 21 UTF-16 units, low byte first: the secret at 0 and the address at 42, so 2 * 21 *
// 2 = 84 bytes.
constexpr std::size_t kSecretRecordSize = 84;
// The record starts at offset 10 and ends at 94; the bytes around it stay zero. Writer and reader
// must agree on that offset.
constexpr std::size_t kSecretFileSize = 100;

std::mutex& SourceLock() {
  static std::mutex lock;
  return lock;
}
std::function<std::vector<std::string>()>& SourceSlot() {
  static std::function<std::vector<std::string>()> source;
  return source;
}

// A changed key setting makes files already on disk decipher to other bytes, so their address
// check no longer matches.
platform::TIdeaKey KeyOf(const std::string& text) {
  platform::TIdeaKey key{};
  platform::IdeaSetKey(&key, reinterpret_cast<const std::uint8_t*>(text.data()),
                       static_cast<std::uint32_t>(text.size()));
  return key;
}

// False means the file could not be opened. An empty file gives true with no bytes, so callers
// must check the size themselves.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

const char* SecretTag(SecretKind kind) { return kind == SecretKind::kKey ? "Password" : "Pin"; }

}  // namespace

QuoteCredentialStore& GetQuoteCredentialStore() {
  static QuoteCredentialStore store;
  return store;
}

// The lambda runs once, on the first call. At most 20 masked bytes are copied into the zeroed
// field, which keeps its terminator. The object is not deleted, so a thread reading
// `authenticated` during exit still finds it.
QuoteAuthState& GetQuoteAuthState() {
  static QuoteAuthState* state = [] {
    auto* s = new QuoteAuthState();
    std::string masked = MaskNarrow(GetCredentialSettings().quotePassword);
    std::strncpy(s->password, masked.c_str(), sizeof s->password - 1);
    Wipe(masked);
    return s;
  }();
  return *state;
}

std::vector<std::string> MachineAddressTexts() {
  {
    std::lock_guard<std::mutex> guard(SourceLock());
    // The source runs with the lock held, so it must not call this function or the setter itself.
    if (SourceSlot()) return SourceSlot()();
  }
  std::vector<std::string> texts;
  for (const std::string& mac : platform::MacAddresses()) {
    std::string digits;
    for (char c : mac)
      if (c != '-' && c != ':') digits.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (digits.size() == 12) texts.push_back(digits);  // six-byte addresses only
  }
  return texts;
}

// An empty function brings the real adapters back, because the slot is tested before it is called.
void SetMachineAddressSourceForTest(std::function<std::vector<std::string>()> source) {
  std::lock_guard<std::mutex> guard(SourceLock());
  SourceSlot() = std::move(source);
}

std::string TakeMacText() {
  const std::vector<std::string> texts = MachineAddressTexts();
  return texts.empty() ? std::string() : texts.front();
}

// Files are written with the first address but accepted with any present one, so a changed adapter
// order does not lock the user out.
bool MatchesMacText(const std::string& text) {
  for (const std::string& t : MachineAddressTexts())
    if (t == text) return true;
  return false;
}

bool WritePrivateFile(const std::string& path, const std::string& bytes) {
  // An older file keeps its mode through the replacement: make it private first.
  ::chmod(path.c_str(), 0600);
  std::string error;
  if (platform::ReplaceFileContents(path, bytes, &error, 0600)) return true;
  WriteLogLineA("[Credentials] cannot write " + path + ": " + error + "\n");
  return false;
}

// ---- Quote account -----------------------------------------------------------

bool SaveQuoteAccount() {
  const std::string path = HostPath("/config/QuoteApi.Authenticate.pri");
  const std::string mac = TakeMacText();
  if (mac.empty()) return WritePrivateFile(path, std::string());  // no adapter: the file stays empty
  std::uint8_t record[kQuoteRecordSize] = {};
  QuoteCredentialStore& store = GetQuoteCredentialStore();
  {
    std::lock_guard<std::mutex> guard(store.lock);
    std::memcpy(record, store.user, strnlen(store.user, 20));
    record[63] = store.remember;
    // The password goes into the record unmasked, since the cipher covers it there: 'A' (65) is
    // held as 193, and 193 - 128 = 65. Without the remember flag the field stays zero.
    if (store.remember != 0)
      for (std::size_t i = 0; i < 20 && store.password[i] != 0; ++i)
        record[21 + i] = static_cast<std::uint8_t>(static_cast<unsigned char>(store.password[i]) - 128);
  }
  std::memcpy(record + 42, mac.data(), std::min<std::size_t>(mac.size(), 20));
  const platform::TIdeaKey key = KeyOf(GetCredentialSettings().quoteKey);
  std::string bytes(kQuoteRecordSize, '\0');
  platform::IdeaEncrypt(record, reinterpret_cast<std::uint8_t*>(bytes.data()), kQuoteRecordSize, &key);
  Wipe(record, sizeof record);
  return WritePrivateFile(path, bytes);
}

bool LoadQuoteAccount() {
  std::string bytes;
  if (!ReadWholeFile(HostPath("/config/QuoteApi.Authenticate.pri"), &bytes)) return false;
  // The empty file that SaveQuoteAccount leaves on a machine with no adapter ends here, with the
  // store untouched.
  if (bytes.size() < kQuoteRecordSize) return false;
  std::uint8_t record[kQuoteRecordSize];
  const platform::TIdeaKey key = KeyOf(GetCredentialSettings().quoteKey);
  platform::IdeaDecrypt(reinterpret_cast<const std::uint8_t*>(bytes.data()), record, kQuoteRecordSize, &key);
  Wipe(bytes);
  bool loaded = false;
  // This also catches a wrong key, whose deciphered bytes do not form one of the addresses.
  if (MatchesMacText(FieldText(record, 42, 21))) {
    QuoteCredentialStore& store = GetQuoteCredentialStore();
    QuoteAuthState& state = GetQuoteAuthState();
    std::lock_guard<std::mutex> guard(store.lock);
    std::memset(store.user, 0, sizeof store.user);
    std::memcpy(store.user, record, strnlen(reinterpret_cast<const char*>(record), 20));
    std::string masked = MaskNarrow(FieldText(record, 21, 20));
    std::memset(store.password, 0, sizeof store.password);
    std::memcpy(store.password, masked.data(), masked.size());
    // A stored password implies the flag, as saving writes one only when the flag is set;
    // otherwise the saved flag byte counts.
    store.remember = masked.empty() ? record[63] : 1;
    Wipe(masked);
    std::memcpy(state.user, store.user, sizeof state.user);
    std::memcpy(state.password, store.password, sizeof state.password);
    // A loaded password has not been accepted by the server yet.
    state.authenticated = 0;
    state.started = 1;
    loaded = true;
  }
  Wipe(record, sizeof record);
  return loaded;
}

// ---- Key and PIN files -------------------------------------------------------

std::string SecretFilePath(SecretKind kind, const std::string& gbkUser) {
  return HostPath(std::string(kind == SecretKind::kKey ? "/config/LoginDesk.Key." : "/config/LoginDesk.Pin.") +
                  platform::SafeFileName(gbkUser) + ".pri");
}

bool WriteSecretFile(SecretKind kind, const std::wstring& maskedSecret, const std::string& gbkUser) {
  std::uint8_t record[kSecretRecordSize] = {};
  const std::string mac = TakeMacText();
  // With no adapter the address stays empty and the file is still written, but ReadSecretFile will
  // then find no match and give back empty texts.
  if (mac.size() <= 20)
    for (std::size_t i = 0; i < mac.size(); ++i) record[42 + 2 * i] = static_cast<std::uint8_t>(mac[i]);
  std::wstring plain = UnmaskWide(maskedSecret);
  std::u16string units = platform::WideToUtf16(plain);
  // Stopping at 20 units leaves unit 20 zero as the terminator.
  for (std::size_t i = 0; i < units.size() && i < 20; ++i) {
    record[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
    record[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  Wipe(plain);
  Wipe(units.data(), units.size() * sizeof(char16_t));
  std::string bytes(kSecretFileSize, '\0');
  const platform::TIdeaKey key = KeyOf(GetCredentialSettings().accountKey);
  platform::IdeaEncrypt(record, reinterpret_cast<std::uint8_t*>(bytes.data()) + 10, kSecretRecordSize, &key);
  Wipe(record, sizeof record);
  return WritePrivateFile(SecretFilePath(kind, gbkUser), bytes);
}

bool ReadSecretFile(SecretKind kind, const std::string& gbkUser, std::wstring* maskedSecret, std::wstring* tail) {
  const char* tag = SecretTag(kind);
  const std::string prefix = std::string("[Trade Load ") + tag + "] ";
  std::string bytes;
  if (!ReadWholeFile(SecretFilePath(kind, gbkUser), &bytes)) {
    WriteLogLineA(prefix + (kind == SecretKind::kKey ? "Not Find Password File\r\n" : "Not Find Pin File\r\n"));
    return false;
  }
  if (bytes.size() < kSecretFileSize) {
    WriteLogLineA(prefix + tag + " Buffer no enough\r\n");
    return false;
  }
  std::uint8_t record[kSecretRecordSize];
  const platform::TIdeaKey key = KeyOf(GetCredentialSettings().accountKey);
  platform::IdeaDecrypt(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 10, record, kSecretRecordSize, &key);
  Wipe(bytes);
  // Reads the record as it is at the time of the call. From offset 42 the last unit ends at byte
  // 42 + 41 = 83, the record's last.
  auto unitsAt = [&](std::size_t offset) {
    std::wstring text;
    for (std::size_t i = 0; i < 21; ++i) {
      const char16_t u = static_cast<char16_t>(record[offset + 2 * i] | (record[offset + 2 * i + 1] << 8));
      if (u == 0) break;
      text.push_back(static_cast<wchar_t>(u));
    }
    return text;
  };
  std::wstring macText = unitsAt(42);
  if (!MatchesMacText(platform::FromWide(macText, platform::kCodePageGbk))) {
    // Wiping the record before the secret is read makes unitsAt(0) return an empty text. The
    // function still returns true, so callers must look at the text to tell a foreign file.
    Wipe(record, sizeof record);
    macText.clear();
    WriteLogLine(platform::ToWide(prefix, platform::kCodePageGbk) + L"Mac不一致\r\n");
  }
  std::wstring plain = unitsAt(0);
  if (maskedSecret != nullptr) *maskedSecret = MaskWide(plain);
  if (tail != nullptr) *tail = macText;
  Wipe(plain);
  Wipe(record, sizeof record);
  return true;
}

bool RemoveSecretFile(SecretKind kind, const std::string& gbkUser) {
  return ::unlink(SecretFilePath(kind, gbkUser).c_str()) == 0;
}

}  // namespace logindesk
