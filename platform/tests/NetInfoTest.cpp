/*
 * Compares what the network queries return with what the kernel itself reports, so no
 * machine-specific address is written down. The interface list is the base: its entries are
 * checked for order, loopback and MAC text, and the separate MAC list must then equal what the
 * test collects from it. Local addresses are tried on real sockets or parsed.
 */
#include "platform/NetInfo.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>

// What holds on any machine: a loopback interface with 127.0.0.1, the
// kernel's own view of each interface, addresses that can be bound.

namespace platform {
namespace {

// "AA-BB-CC-DD-EE-FF": upper-case hex pairs joined by '-'.
bool IsMacText(const std::string& s) {
  // Six pairs and five dashes make 17 characters; the dashes sit at positions 2, 5, 8, 11 and 14,
  // where i % 3 is 2.
  if (s.size() != 17) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i % 3 == 2 ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

TEST(NetInfoTest, LoopbackIsListedWithItsAddress) {
  const std::vector<NetInterface> all = ListInterfaces();
  const auto lo = std::find_if(all.begin(), all.end(), [](const NetInterface& i) { return i.loopback; });
  ASSERT_NE(lo, all.end());
  EXPECT_TRUE(lo->up);
  EXPECT_NE(std::find(lo->ipv4.begin(), lo->ipv4.end(), "127.0.0.1"), lo->ipv4.end());
  EXPECT_EQ(lo->mac, "");
}

TEST(NetInfoTest, InterfacesFollowKernelIndexOrder) {
  const std::vector<NetInterface> all = ListInterfaces();
  ASSERT_FALSE(all.empty());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].index, if_nametoindex(all[i].name.c_str())) << all[i].name;
    if (i > 0) {
      EXPECT_LT(all[i - 1].index, all[i].index);
    }
  }
}

TEST(NetInfoTest, MacAddressesMatchTheKernelsAndFormat) {
  std::vector<std::string> expected;
  for (const NetInterface& iface : ListInterfaces()) {
    if (iface.mac.empty()) continue;
    EXPECT_TRUE(IsMacText(iface.mac)) << iface.mac;
    // If sysfs has no readable address, only the comparison is skipped; the format check above has
    // already run.
    std::ifstream sys("/sys/class/net/" + iface.name + "/address");
    std::string kernel;
    if (sys >> kernel) {
      std::string ours = iface.mac;
      std::replace(ours.begin(), ours.end(), '-', ':');
      std::transform(ours.begin(), ours.end(), ours.begin(), [](unsigned char c) { return std::tolower(c); });
      EXPECT_EQ(ours, kernel) << iface.name;
    }
    if (!iface.loopback) expected.push_back(iface.mac);
  }
  // Compares whole lists, so order and repeats count, and loopback or empty entries must be left
  // out.
  EXPECT_EQ(MacAddresses(), expected);
}

TEST(NetInfoTest, LocalAddressesAreBindableAndExcludeLoopback) {
  for (const std::string& a : LocalIpv4()) {
    EXPECT_NE(a, "127.0.0.1");
    // The port stays 0, so the kernel picks a free one and bind can fail only over the address,
    // not over a port in use.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ASSERT_EQ(inet_pton(AF_INET, a.c_str(), &addr.sin_addr), 1) << a;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << a;
    close(fd);
  }
  for (const std::string& a : LocalIpv6()) {
    EXPECT_NE(a, "::1");
    in6_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET6, a.c_str(), &parsed), 1) << a;
  }
}

TEST(NetInfoTest, HostNameIsTheSystems) {
  // Zeroed and passed one byte short, so the name is terminated even when it fills the buffer.
  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  EXPECT_FALSE(HostName().empty());
  EXPECT_EQ(HostName(), name);
}

}  // namespace
}  // namespace platform
