// The terminal-information kit stand-in (KCC_API.so): host name, operating
// system release and the first non-loopback network adapter's MAC, as
// "KSLNX@<host>@<sysname> <release>@<MAC>", cut to 520 bytes.
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kingstar/KccApi.h"

namespace {

std::string FirstMac() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "00-00-00-00-00-00";
  std::string mac = "00-00-00-00-00-00";
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (ll->sll_halen != 6) continue;
    char b[24];
    std::snprintf(b, sizeof b, "%02X-%02X-%02X-%02X-%02X-%02X", ll->sll_addr[0], ll->sll_addr[1], ll->sll_addr[2],
                  ll->sll_addr[3], ll->sll_addr[4], ll->sll_addr[5]);
    mac = b;
    break;
  }
  freeifaddrs(list);
  return mac;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int KingVovi_GetSystemInfo(char* buffer, int* length) {
  if (buffer == nullptr || length == nullptr) return -1;
  utsname u{};
  uname(&u);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::string info = std::string("KSLNX@") + host + "@" + u.sysname + " " + u.release + "@" + FirstMac();
  if (info.size() > 520) info.resize(520);
  std::memcpy(buffer, info.data(), info.size());
  buffer[info.size()] = '\0';
  *length = static_cast<int>(info.size());
  return 0;
}
