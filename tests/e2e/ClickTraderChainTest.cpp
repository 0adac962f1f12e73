// ClickTrader's accounts in the whole chain: simfront's account 10001 logs
// in through ServiceHost and ClientLink, and ClickTrader's account container
// offers it once.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "Chain.h"

namespace {

using ClickTraderChain = e2e::Chain;

std::string TraderLog(const e2e::Installation& inst) {
  std::ifstream in(inst.root() / "log/ClickTrader.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for a text in ClickTrader's log after byte `from` (the log is written
// as the container refreshes; there is no event to wait on from outside).
std::size_t WaitForLog(const e2e::Installation& inst, const std::string& text, std::size_t from = 0) {
  for (int i = 0; i < 600; ++i) {
    const std::string log = TraderLog(inst);
    const std::size_t at = log.size() > from ? log.find(text, from) : std::string::npos;
    if (at != std::string::npos) return at;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::string::npos;
}

TEST_F(ClickTraderChain, ALoggedInAccountIsOfferedOnce) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent();
  // ClientLink publishes 10001's records more than once on the way to its
  // ready login (login states, then the user information): one entry.
  const std::size_t at = WaitForLog(inst, "offered accounts: 10001 (entries 1)");
  ASSERT_NE(at, std::string::npos) << TraderLog(inst) << inst.Logs();
  EXPECT_EQ(TraderLog(inst).find("(entries 2)"), std::string::npos) << TraderLog(inst);
}

}  // namespace
