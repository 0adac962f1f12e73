#include "QuoteAccounts.h"

#include <sys/stat.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <cstdarg>
#include <cstdio>

namespace standin {

namespace {

void Say(const AccountLog& log, bool error, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Say(const AccountLog& log, bool error, const char* format, ...) {
  if (!log) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  log(error, line);
}

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr long kMinIterations = 1000;
constexpr long kMaxIterations = 10000000;
constexpr size_t kHashSize = 32;
constexpr size_t kMinSalt = 8, kMaxSalt = 64;
constexpr size_t kMaxUser = 20;  // the login record's user field
constexpr std::streamsize kMaxFileSize = 1 << 20;

struct Account {
  std::string user;
  long iterations = 0;
  std::vector<uint8_t> salt;
  std::array<uint8_t, kHashSize> hash{};
};

bool FromHex(std::string_view text, std::vector<uint8_t>& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(separator, start);
    parts.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Why a line is not an account, or nullptr when it is one.
const char* ParseAccount(std::string_view line, Account& account) {
  const std::vector<std::string_view> parts = Split(line, ':');
  if (parts.size() != 5) return "not five fields";
  if (parts[0].empty() || parts[0].size() > kMaxUser) return "user missing or longer than 20 characters";
  if (parts[1] != kScheme) return "not a pbkdf2-sha256 hash";
  const std::string digits(parts[2]);
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return "bad iteration count";
  }
  account.iterations = std::stol(digits);
  if (account.iterations < kMinIterations || account.iterations > kMaxIterations) return "iteration count out of range";
  if (!FromHex(parts[3], account.salt) || account.salt.size() < kMinSalt || account.salt.size() > kMaxSalt) {
    return "bad salt";
  }
  std::vector<uint8_t> hash;
  if (!FromHex(parts[4], hash) || hash.size() != kHashSize) return "bad hash";
  std::memcpy(account.hash.data(), hash.data(), kHashSize);
  account.user = std::string(parts[0]);
  return nullptr;
}

std::vector<Account> ReadAccounts(const std::string& file, const AccountLog& log) {
  std::vector<Account> accounts;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Say(log, true, "quote account file %s cannot be read (%s): every quote login is refused", file.c_str(),
              std::strerror(errno));
    return accounts;
  }
  struct stat info;
  if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
    Say(log, false, "quote account file %s can be read by other users: give it mode 0600", file.c_str());
  }
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  if (static_cast<std::streamsize>(text.size()) > kMaxFileSize) {
    Say(log, true, "quote account file %s is larger than 1 MB: every quote login is refused", file.c_str());
    return accounts;
  }
  int number = 0;
  for (std::string_view rest(text); !rest.empty();) {
    const size_t end = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    Account account;
    if (const char* why = ParseAccount(line, account)) {
      Say(log, false, "quote account file %s, line %d: %s; the line is ignored", file.c_str(), number, why);
      continue;
    }
    bool repeated = false;
    for (const Account& a : accounts) repeated = repeated || a.user == account.user;
    if (repeated) {
      Say(log, false, "quote account file %s, line %d: user %s repeated; the first line counts", file.c_str(), number,
               account.user.c_str());
      continue;
    }
    accounts.push_back(std::move(account));
  }
  return accounts;
}

bool Pbkdf2(std::string_view password, const std::vector<uint8_t>& salt, long iterations,
            std::array<uint8_t, kHashSize>& out) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                           static_cast<int>(out.size()), out.data()) == 1;
}

}  // namespace

AccountCheck CheckQuoteAccount(const std::string& file, std::string_view user, std::string_view password,
                               const AccountLog& log) {
  const std::vector<Account> accounts = ReadAccounts(file, log);
  const Account* found = nullptr;
  for (const Account& a : accounts) {
    if (a.user == user) found = &a;
  }
  // An unknown user costs the same hash as a known one.
  static const Account kDummy = [] {
    Account a;
    a.iterations = 100000;
    a.salt.assign(16, 0x5A);
    return a;
  }();
  const Account& against = found != nullptr ? *found : kDummy;
  std::array<uint8_t, kHashSize> hash{};
  const bool hashed = Pbkdf2(password, against.salt, against.iterations, hash);
  const bool same = CRYPTO_memcmp(hash.data(), against.hash.data(), kHashSize) == 0;
  OPENSSL_cleanse(hash.data(), hash.size());
  return hashed && found != nullptr && same ? AccountCheck::Accepted : AccountCheck::Refused;
}

}  // namespace standin
