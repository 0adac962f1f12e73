#include "platform/KeyStore.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Profile.h"

namespace platform {

namespace {

std::string ConfigHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config";
}

std::string StoreFolder() { return ConfigHome() + "/korvane"; }

// The folder (and its missing parents) and an empty file, both private to
// the user, before the first write gives the file its content.
bool PrepareStore() {
  const std::string folder = StoreFolder();
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    const bool last = at == folder.size();
    if (::mkdir(part.c_str(), last ? 0700 : 0755) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "key store: cannot make %s: %s\n", part.c_str(), std::strerror(errno));
      return false;
    }
  }
  ::chmod(folder.c_str(), 0700);
  const std::string file = KeyStoreFile();
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "key store: cannot open %s: %s\n", file.c_str(), std::strerror(errno));
    return false;
  }
  ::fchmod(fd, 0600);
  ::close(fd);
  return true;
}

}  // namespace

std::string KeyStoreFile() { return StoreFolder() + "/registry.ini"; }

bool KeyStoreOpens() { return ::access(KeyStoreFile().c_str(), R_OK) == 0; }

bool KeyStoreRead(const std::string& key, const std::string& name, std::string& value) {
  if (!KeyStoreOpens()) return false;
  const std::string file = KeyStoreFile();
  // A profile read gives the default for a missing value: two different
  // defaults tell a missing value from an empty one.
  const std::string a = ProfileGetString(file, key, name, "\x01");
  if (a == "\x01" && ProfileGetString(file, key, name, "\x02") == "\x02") return false;
  value = a;
  return true;
}

bool KeyStoreWrite(const std::string& key, const std::string& name, const std::string& value) {
  return PrepareStore() && ProfileWriteString(KeyStoreFile(), key, name, value.c_str());
}

bool KeyStoreDelete(const std::string& key) {
  if (::access(KeyStoreFile().c_str(), F_OK) != 0) return true;
  for (const std::string& section : ProfileSections(KeyStoreFile()))
    if (::strcasecmp(section.c_str(), key.c_str()) == 0) return ProfileDeleteSection(KeyStoreFile(), key);
  return true;
}

}  // namespace platform
