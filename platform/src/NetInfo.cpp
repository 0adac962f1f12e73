#include "platform/NetInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {
namespace {

std::string FormatMac(const unsigned char* bytes, size_t length) {
  if (length != 6) return {};
  bool allZero = true;
  for (size_t i = 0; i < length; ++i) allZero = allZero && bytes[i] == 0;
  if (allZero) return {};
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    if (i > 0) out.push_back('-');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0xF]);
  }
  return out;
}

// For interfaces that getifaddrs lists without a link-layer entry.
std::string MacFromIoctl(const std::string& name) {
  if (name.size() >= IFNAMSIZ) return {};
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  struct ifreq req;
  std::memset(&req, 0, sizeof req);
  std::memcpy(req.ifr_name, name.c_str(), name.size());
  std::string mac;
  if (ioctl(fd, SIOCGIFHWADDR, &req) == 0 && req.ifr_hwaddr.sa_family == ARPHRD_ETHER)
    mac = FormatMac(reinterpret_cast<const unsigned char*>(req.ifr_hwaddr.sa_data), 6);
  close(fd);
  return mac;
}

void AddOnce(std::vector<std::string>* list, std::string value) {
  if (std::find(list->begin(), list->end(), value) == list->end()) list->push_back(std::move(value));
}

std::vector<std::string> UpAddresses(bool v6) {
  std::vector<std::string> out;
  for (const NetInterface& iface : ListInterfaces()) {
    if (iface.loopback || !iface.up) continue;
    for (const std::string& a : v6 ? iface.ipv6 : iface.ipv4) out.push_back(a);
  }
  return out;
}

}  // namespace

std::vector<NetInterface> ListInterfaces() {
  std::vector<NetInterface> interfaces;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return interfaces;
  for (const ifaddrs* ifa = list; ifa != nullptr; ifa = ifa->ifa_next) {
    if (ifa->ifa_name == nullptr) continue;
    auto it = std::find_if(interfaces.begin(), interfaces.end(),
                           [&](const NetInterface& i) { return i.name == ifa->ifa_name; });
    if (it == interfaces.end()) {
      NetInterface fresh;
      fresh.name = ifa->ifa_name;
      fresh.index = if_nametoindex(ifa->ifa_name);
      interfaces.push_back(std::move(fresh));
      it = interfaces.end() - 1;
    }
    it->up = (ifa->ifa_flags & IFF_UP) != 0;
    it->loopback = (ifa->ifa_flags & IFF_LOOPBACK) != 0;
    if (ifa->ifa_addr == nullptr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    switch (ifa->ifa_addr->sa_family) {
      case AF_PACKET: {
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(ifa->ifa_addr);
        if (ll->sll_halen <= sizeof ll->sll_addr) it->mac = FormatMac(ll->sll_addr, ll->sll_halen);
        if (ll->sll_ifindex > 0) it->index = static_cast<unsigned>(ll->sll_ifindex);
        break;
      }
      case AF_INET:
        if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(ifa->ifa_addr)->sin_addr, text, sizeof text))
          AddOnce(&it->ipv4, text);
        break;
      case AF_INET6:
        if (inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(ifa->ifa_addr)->sin6_addr, text, sizeof text))
          AddOnce(&it->ipv6, text);
        break;
      default:
        break;
    }
  }
  freeifaddrs(list);
  for (NetInterface& iface : interfaces)
    if (iface.mac.empty() && !iface.loopback) iface.mac = MacFromIoctl(iface.name);
  std::stable_sort(interfaces.begin(), interfaces.end(),
                   [](const NetInterface& a, const NetInterface& b) { return a.index < b.index; });
  return interfaces;
}

std::vector<std::string> MacAddresses() {
  std::vector<std::string> out;
  for (const NetInterface& iface : ListInterfaces())
    if (!iface.loopback && !iface.mac.empty()) out.push_back(iface.mac);
  return out;
}

std::vector<std::string> LocalIpv4() {
  return UpAddresses(false);
}

std::vector<std::string> LocalIpv6() {
  return UpAddresses(true);
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace platform
