// The Hundsun terminal-information kit stand-in: a short, stable
// description of this machine with a digest of it as the integrity text,
// the abnormal type given by SIM_HS_ABNORMAL (0 to 3, default 0), and the
// session-id encryption as HMAC-SHA256 keyed by the login's AuthCode. The
// key is never written anywhere.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "t2/HsFutuSystemInfo.h"

#define HS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Each text takes at most this many bytes with its zero.
constexpr std::size_t kTextRoom = 300;

std::string Hex(const unsigned char* p, unsigned int n) {
  std::string out;
  char two[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", p[i]);
    out += two;
  }
  return out;
}

void PutText(const std::string& text, char* out, int* length) {
  const std::size_t n = std::min(text.size(), kTextRoom - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  if (length) *length = static_cast<int>(n);
}

int Abnormal() {
  const char* v = std::getenv("SIM_HS_ABNORMAL");
  const int t = v ? std::atoi(v) : 0;
  return t >= 0 && t <= 3 ? t : 0;
}

}  // namespace

HS_EXPORT int hundsun_getsysteminfo(char* info, int* infoLength, char* integrity, int* integrityLength) {
  if (info == nullptr || integrity == nullptr) return -1;
  utsname u{};
  uname(&u);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const std::string text = std::string("LNX@") + u.sysname + "@" + u.release + "@" + u.machine + "@" + host;
  PutText(text, info, infoLength);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(info, std::strlen(info), digest, &n, EVP_sha256(), nullptr);
  PutText(Hex(digest, n), integrity, integrityLength);
  return Abnormal();
}

HS_EXPORT int hundsun_encrypt(const char* text, int textLength, char* out, int* length, const char* key) {
  if (text == nullptr || out == nullptr || length == nullptr || key == nullptr || textLength < 0) return -1;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (HMAC(EVP_sha256(), key, static_cast<int>(std::strlen(key)), reinterpret_cast<const unsigned char*>(text),
           static_cast<std::size_t>(textLength), mac, &n) == nullptr)
    return -1;
  const std::string hex = Hex(mac, n);
  if (*length < static_cast<int>(hex.size()) + 1) return -1;
  std::memcpy(out, hex.c_str(), hex.size() + 1);
  *length = static_cast<int>(hex.size());
  return 0;
}

HS_EXPORT int hundsun_getdetailerror(char* buffer, int length) {
  if (buffer == nullptr || length <= 0) return -1;
  const int t = Abnormal();
  std::string text = t == 0 ? "" : "abnormal terminal information, type " + std::to_string(t);
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return 0;
}
