#include "platform/OpenUrl.h"

#include <strings.h>

#include "platform/Process.h"

namespace platform {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  return text.size() > n && strncasecmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

std::string CheckedBrowserAddress(const std::string& address, std::string* why) {
  auto refuse = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return std::string();
  };
  if (address.empty()) return refuse("empty address");
  for (unsigned char c : address) {
    if (c < 0x20 || c == 0x7F) return refuse("control character in the address");
  }
  if (address[0] == '/') return "file://" + address;
  if (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://") ||
      StartsWithNoCase(address, "file://")) {
    return address;
  }
  return refuse("only http, https and file addresses are opened");
}

bool OpenUrl(const std::string& address, std::string* error) {
  std::string why;
  const std::string checked = CheckedBrowserAddress(address, &why);
  if (checked.empty()) {
    if (error != nullptr) *error = why;
    return false;
  }
  // The child is reaped by the process layer once it ends.
  return Process::Spawn("xdg-open", {checked}, "", error) != nullptr;
}

}  // namespace platform
