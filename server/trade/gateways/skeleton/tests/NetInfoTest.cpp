#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetInfo.h"

namespace gateway {
namespace {

// A machine whose adapters the test gives.
class GivenNetInfo : public CNetInfo {
 public:
  explicit GivenNetInfo(std::vector<platform::NetInterface> adapters, bool readable = true)
      : adapters_(std::move(adapters)), readable_(readable) {}
  int reads = 0;

 protected:
  bool ReadAdapters(std::vector<platform::NetInterface>* out) override {
    ++reads;
    *out = adapters_;
    return readable_;
  }

 private:
  std::vector<platform::NetInterface> adapters_;
  bool readable_;
};

std::vector<std::string> Addresses(const NetAddressEntry* entry) {
  std::vector<std::string> out;
  for (; entry != nullptr; entry = entry->next) out.push_back(entry->address);
  return out;
}

TEST(CNetInfo, ChainsAdaptersAndAddressesInTheSystemsOrder) {
  platform::NetInterface eth;
  eth.name = "an-interface-name-longer-than-23";
  eth.mac = "00-1A-2B-3C-4D-5E";
  eth.ipv4 = {"10.0.0.2", "10.0.0.3"};
  platform::NetInterface bare;
  bare.name = "bare";
  GivenNetInfo info({eth, bare});
  EXPECT_EQ(info.state(), 255);
  const NetAdapterRecord* first = info.Collect();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(info.state(), 2);
  EXPECT_EQ(Addresses(first->unicast), (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}));
  EXPECT_EQ(first->dns, nullptr);
  EXPECT_STREQ(first->hardware, "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(std::string(first->name), std::string(eth.name).substr(0, 23));
  ASSERT_NE(first->next, nullptr);
  EXPECT_STREQ(first->next->hardware, "");  // no hardware address
  EXPECT_EQ(first->next->unicast, nullptr);
  EXPECT_EQ(first->next->next, nullptr);
  ASSERT_NE(info.Collect(), nullptr);  // the list is read once
  EXPECT_EQ(info.reads, 1);

  GivenNetInfo unreadable({eth}, false);
  EXPECT_EQ(unreadable.Collect(), nullptr);
  EXPECT_EQ(unreadable.state(), 255);
}

TEST(CNetInfo, KeepsAtMost260Addresses) {
  platform::NetInterface many;
  for (int i = 0; i < 300; ++i) many.ipv4.push_back("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250));
  GivenNetInfo info({many});
  EXPECT_EQ(Addresses(info.Collect()->unicast).size(), 260u);
}

TEST(CNetInfo, ThisMachineHasLoopback) {
  CNetInfo info;
  bool loopback = false;
  for (const NetAdapterRecord* r = info.Collect(); r != nullptr; r = r->next)
    for (const std::string& ip : Addresses(r->unicast)) loopback = loopback || ip == "127.0.0.1";
  EXPECT_TRUE(loopback);
}

}  // namespace
}  // namespace gateway
