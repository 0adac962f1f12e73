#include "HostIdentity.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "GatewayText.h"
#include "platform/FileName.h"
#include "platform/NetInfo.h"
#include "platform/Profile.h"

namespace gateway {

bool local_ip(std::string& out, size_t maxChars) {
  std::string host = platform::HostName();
  if (host.empty()) return false;
  if (host.size() > 255) host.resize(255);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  char text[INET_ADDRSTRLEN] = {};
  bool ok = inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text) != nullptr;
  freeaddrinfo(found);
  if (!ok) return false;
  out = text;
  if (out.size() > maxChars) out.resize(maxChars);
  return true;
}

std::string guid_text(std::string_view value) {
  std::string raw(value.substr(0, 32));
  raw.insert(0, 32 - raw.size(), '0');
  upper_ascii(raw);
  return raw.substr(0, 12) + "-" + raw.substr(12, 4) + "-" + raw.substr(16, 4) + "-" + raw.substr(20, 12);
}

std::string local_guid_text(const std::string& programDir) {
  std::string value = platform::ProfileGetString(programDir + "config/TalloAccessApi.Key.pri", "LocalInfo", "GUID", "");
  if (value.size() > 100) value.resize(100);
  return guid_text(value);
}

std::string mac_for_ip(std::string_view ip, const std::string& programDir) {
  std::string mac;
  for (const platform::NetInterface& net : platform::ListInterfaces()) {
    bool carries = false;
    for (const std::string& address : net.ipv4)
      if (address == ip) carries = true;
    if (carries) {
      mac = net.mac.substr(0, 20);
      break;
    }
  }
  if (mac.empty() || mac == "00-00-00-00-00-00") mac = local_guid_text(programDir);
  return mac;
}

int copy_folder_files(const std::string& src, const std::string& dst) {
  struct stat st{};
  if (::stat(src.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::stat(dst.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return -1;
  DIR* dir = ::opendir(src.c_str());
  if (dir == nullptr) return -3;
  std::string from = src.back() == '/' ? src : src + "/";
  std::string to = dst.back() == '/' ? dst : dst + "/";
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (::stat((from + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::ifstream in(from + name, std::ios::binary);
    std::ofstream out(to + name, std::ios::binary | std::ios::trunc);
    if (!in || !out) continue;
    out << in.rdbuf();
  }
  ::closedir(dir);
  return 1;
}

std::string prepare_cert_folder(const std::string& programDir, std::string_view linkText, std::string_view brokerNo) {
  std::string target = programDir + platform::SafeFileName(std::string(linkText) + "data" + std::string(brokerNo)) + "/";
  struct stat st{};
  if (::stat(target.c_str(), &st) == 0) return target;
  make_dirs(target);
  copy_folder_files(programDir + "config/cert/" + platform::SafeFileName(std::string(linkText) + std::string(brokerNo)), target);
  return target;
}

}  // namespace gateway
