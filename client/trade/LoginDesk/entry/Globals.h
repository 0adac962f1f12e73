// LoginDesk's process-wide block: the neighbours fetched at start-up, the
// language id and package code, the log channel, the installation folder
// and the credential settings. Created on first use, kept to process exit.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TModuleLoaderApi;
class ILangPack;
class ILogClient;
class TLog;
namespace korvane {
class IMainShellApi;
class IClientLink;
class IFuncFactory;
}  // namespace korvane

namespace logindesk {

class TUserTitle;
class TQuoteTitle;
class TQuoteUnlink;

// Written by the exports on the UI thread, read everywhere without a lock.
struct LoginGlobals {
  TModuleLoaderApi* loader = nullptr;
  korvane::IMainShellApi* mainShell = nullptr;
  ILangPack* language = nullptr;
  ILogClient* log = nullptr;
  std::uint32_t languageId = 2052;
  korvane::IClientLink* clientLink = nullptr;
  korvane::IFuncFactory* funcPanels = nullptr;
  char packageCode[11] = {};
  TLog* channel = nullptr;
  // Made at initialisation. MainShell's header owns the two controls once
  // they are placed (its form frees them when it closes): use them through
  // TradeTitle() and QuoteTitle(), which check the control still lives.
  TUserTitle* tradeTitle = nullptr;   // header control 0
  std::uint64_t tradeTitleSerial = 0;
  TQuoteTitle* quoteTitle = nullptr;  // header control 1
  std::uint64_t quoteTitleSerial = 0;
  TQuoteUnlink* unlink = nullptr;     // the quote link's disconnect notice
};
LoginGlobals& GetLoginGlobals();

// The installation folder (the program's own; tests point it elsewhere),
// without a trailing '/', and a path under it.
std::string HostFolder();
void SetHostFolder(const std::string& folder);
std::string HostPath(std::string_view suffix);

// Settings of config/LoginDesk.Default.pub, read once. The cipher keys are
// fixed-key obfuscation that binds the files to this program, not
// protection: anyone holding the program can read the files.
struct CredentialSettings {
  std::string quoteKey;       // [Credentials] QuoteKey, 16 bytes used
  std::string accountKey;     // [Credentials] AccountKey
  std::string quotePassword;  // [Credentials] QuotePassword, the quote login's default
  std::string investorHost;   // [Investor] Host, empty: the investor page never opens
  std::string webStore;       // [Links] WebStore, the quote panel's link; empty: nothing opens
  std::string startUser;      // [Start] User, the account filled in while none is stored
  int loginAnswerSeconds = 60;  // [Login] AnswerSeconds, a sent login's wait for each answer
};
const CredentialSettings& GetCredentialSettings();
void ReloadSettingsForTest();

// Text number n of the module "LoginDesk"; empty without LangPack.
std::wstring Text(int n);

// One line to the log channel (tag 0, level 1, UTF-16); nothing without
// LogClient. Never give it a secret.
void WriteLogLine(std::wstring_view text);
void WriteLogLineA(std::string_view gbk);  // GBK text, converted

// Text of a fixed field of a record: up to its NUL, at most size bytes;
// and a text written into a field, cut to size - 1 bytes, zero-filled.
std::string FieldText(const void* record, std::size_t offset, std::size_t size);
void CopyField(char* field, std::size_t size, const std::string& text);

// Overwrites a buffer that held a secret, in a way the compiler keeps.
void Wipe(void* data, std::size_t size);
void Wipe(std::string& text);
void Wipe(std::wstring& text);

// In-memory masking of secrets: 128 added to every GBK byte (modulo 256)
// or wide unit (modulo 65536) up to the terminator; unmasking subtracts it.
std::wstring MaskWide(std::wstring_view plain);
std::wstring UnmaskWide(std::wstring_view masked);
std::string MaskNarrow(std::string_view plain);
// A masked GBK field (up to its zero, at most size bytes) in the clear, as
// wide text; the caller wipes it.
std::wstring UnmaskNarrowToWide(const char* masked, std::size_t size);

}  // namespace logindesk
