// Local network facts for terminal information: MAC addresses in the
// system's interface order, local IPv4 and IPv6 addresses, the host name.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct NetInterface {
  std::string name;
  std::string mac;  // "AA-BB-CC-DD-EE-FF" ("" when the interface has none)
  std::vector<std::string> ipv4;
  std::vector<std::string> ipv6;
  bool loopback = false;
  bool up = false;
};

std::vector<NetInterface> ListInterfaces();
// MAC addresses of the interfaces that have one, loopback excluded.
std::vector<std::string> MacAddresses();
std::vector<std::string> LocalIpv4();
std::vector<std::string> LocalIpv6();
std::string HostName();

}  // namespace platform
