// The UFX gateway in the whole chain: HundsunGateway logs simfront's
// futures account in through the shipped site SimFront UFX (simfront's UFX
// front), and a copper order fills there as it does through the CTP front.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Chain.h"

namespace {

using UfxChain = e2e::Chain;
using e2e::Field;

TEST_F(UfxChain, AFuturesOrderFillsThroughHundsunGateway) {
  if (!std::filesystem::exists(inst.root() / "server/plugins/HundsunGateway/HundsunGateway.so")) {
    GTEST_SKIP() << "HundsunGateway is not in this installation: the UFX chain is not checked";
  }
  const std::string sign = TradeLogin("10001", "sim123456", "SimFrontUfx");
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  const std::string contract = "SHFE|F|CU|2309";
  std::size_t since = inst.Seen().size();
  const std::string sent = Ask("lk order 10001 " + sign + " " + contract + " 1 BO 0 1", "lk order ");
  EXPECT_EQ(sent.rfind("lk order 0 ", 0), 0u) << sent;
  std::string filled;
  for (std::size_t from = since; filled.empty() && inst.WaitFor("lk orderrow push ", from, true);) {
    for (const std::string& row : Lines("lk orderrow push ", from)) {
      if (Field(row, "contract") == contract && Field(row, "state") == "6" && Field(row, "matched") == "1")
        filled = row;
    }
    from = inst.Seen().size();
  }
  ASSERT_FALSE(filled.empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(inst.WaitFor("lk fillrow push ", since, true)) << Recent();
  bool found = false;
  for (const std::string& fill : Lines("lk fillrow push ", since))
    if (Field(fill, "contract") == contract && Field(fill, "qty") == "1") found = std::atof(Field(fill, "price").c_str()) > 0;
  EXPECT_TRUE(found) << Recent();
}

}  // namespace
