// Stored credentials: the quote account file, the per-account key (password)
// and PIN files, enciphered with IDEA under the keys of the settings and
// bound to this machine by a network adapter's address. Files keep their
// format; they are written whole (temporary file, fsync, rename) with mode
// 0600. Secrets are held masked in memory and wiped once used in the clear.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace logindesk {

// The quote account the quote login panel keeps. Read by GetQuoteAccount on
// ClientLink's threads: hold `lock` while reading or writing it.
struct QuoteCredentialStore {
  std::mutex lock;
  char user[21] = {};
  char password[21] = {};  // GBK, masked
  std::uint8_t remember = 0;
};
QuoteCredentialStore& GetQuoteCredentialStore();

// Written on the UI thread; `authenticated` is also read by GetQuoteAccount
// on ClientLink's threads.
struct QuoteAuthState {
  char user[21] = {};
  char password[21] = {};  // masked, as the store's
  std::atomic<std::uint8_t> authenticated{0};
  std::uint8_t started = 0;
  std::int32_t lastError = 0;
  std::wstring statusText;
};
// Created with an empty user and the default quote password of the settings.
QuoteAuthState& GetQuoteAuthState();

// This machine's adapter addresses as 12 upper-case hexadecimal digits, in
// the system's order (tests put their own list in).
std::vector<std::string> MachineAddressTexts();
void SetMachineAddressSourceForTest(std::function<std::vector<std::string>()> source);
// Take: the first address text ("" when none); compare: whether one equals.
std::string TakeMacText();
bool MatchesMacText(const std::string& text);

// The quote account file config/QuoteApi.Authenticate.pri.
bool SaveQuoteAccount();
bool LoadQuoteAccount();

enum class SecretKind { kKey, kPin };
// config/LoginDesk.Key.<user>.pri or .Pin.: the user's GBK bytes made one
// safe file name.
std::string SecretFilePath(SecretKind kind, const std::string& gbkUser);
// Writes the masked secret (at most 20 units kept) for the user.
bool WriteSecretFile(SecretKind kind, const std::wstring& maskedSecret, const std::string& gbkUser);
// Reads the user's file: false (out untouched) when missing or short; true
// with the masked secret and the address text otherwise (both empty when the
// file was made on another machine).
bool ReadSecretFile(SecretKind kind, const std::string& gbkUser, std::wstring* maskedSecret, std::wstring* tail);
// Whether a file was there and is gone.
bool RemoveSecretFile(SecretKind kind, const std::string& gbkUser);

// The atomic whole-file write with mode 0600 of every credential file.
bool WritePrivateFile(const std::string& path, const std::string& bytes);

}  // namespace logindesk
