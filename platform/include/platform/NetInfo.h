// Local network facts for terminal information: MAC addresses in the
// system's interface order, local IPv4 and IPv6 addresses, the host name.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct NetInterface {
  std::string name;
  unsigned index = 0;  // the kernel's interface index
  std::string mac;     // "AA-BB-CC-DD-EE-FF" ("" when the interface has none)
  std::vector<std::string> ipv4;
  std::vector<std::string> ipv6;  // without a scope suffix
  bool loopback = false;
  bool up = false;
};

// All interfaces, in ascending interface index (the system's order).
std::vector<NetInterface> ListInterfaces();
// MAC addresses of the interfaces that have one, loopback excluded, up or
// not, in interface order.
std::vector<std::string> MacAddresses();
// Addresses of the interfaces that are up, loopback excluded.
std::vector<std::string> LocalIpv4();
std::vector<std::string> LocalIpv6();
std::string HostName();

}  // namespace platform
