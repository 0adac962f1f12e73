#include "StoreSigner.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>

namespace updatefetcher {

std::string SigningText(std::string_view method, std::string_view path, std::string_view range,
                        std::string_view date, std::string_view region) {
  std::string text;
  for (std::string_view part : {method, path, range, date}) {
    text.append(part);
    text.push_back('\n');
  }
  text.append(region);
  return text;
}

std::string SignRequest(std::string_view accessId, std::string_view accessKey, std::string_view method,
                        std::string_view path, std::string_view range, std::string_view date,
                        std::string_view region) {
  const std::string text = SigningText(method, path, range, date, region);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLen = 0;
  if (HMAC(EVP_sha256(), accessKey.data(), int(accessKey.size()), reinterpret_cast<const unsigned char*>(text.data()),
           text.size(), mac, &macLen) == nullptr)
    return "";
  unsigned char b64[2 * EVP_MAX_MD_SIZE];
  const int n = EVP_EncodeBlock(b64, mac, int(macLen));
  return "KV1 " + std::string(accessId) + ":" + std::string(reinterpret_cast<char*>(b64), size_t(n));
}

std::string StoreDate(std::time_t when) {
  std::tm t{};
  gmtime_r(&when, &t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  return buf;
}

std::string EncodeKey(std::string_view key) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : key) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '~' || c == '/' || c == '-';
    if (plain) {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace updatefetcher
