// A strategy started on an account with a long day behind it: 300 orders
// placed and cancelled and 100 filled through ClientLink before the start,
// as a trader's own orders come before a strategy's. The strategy's start
// queries orders, fills and positions of the account; their answers (400
// order rows) reach every trade subscriber of the client, the probe among
// them, whose lines nobody reads while the test watches the strategy's
// trace. The strategy's history must still end without the test reading
// the probe in between.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "QuantChain.h"

namespace {

using e2e::Field;
using e2e::kCopper;
using e2e::QuantLinkChain;

class QuantLinkBusyAccountChain : public QuantLinkChain {
 protected:
  // One order through ClientLink: its hub order id from the insert answer.
  std::string PlaceOrder(const std::string& sign, const std::string& order) {
    const std::size_t since = inst.Seen().size();
    const std::string sent = Ask("lk order 10001 " + sign + " " + kCopper + " " + order, "lk order ");
    EXPECT_EQ(sent.rfind("lk order 0 seq ", 0), 0u) << sent;
    const std::string seq = Field(sent, "seq");
    for (std::size_t from = since; inst.WaitFor("lk inserted ", from, true, std::chrono::seconds(30));) {
      for (const std::string& line : Lines("lk inserted ", from))
        if (Field(line, "seq") == seq) return Field(line, "inserted");
      from = inst.Seen().size();
    }
    return {};
  }
  bool PushCame(const std::string& prefix, std::size_t since) {
    return inst.WaitFor(prefix, since, true, std::chrono::seconds(30));
  }
};

TEST_F(QuantLinkBusyAccountChain, AStrategyStartsOnAnAccountWithHundredsOfOrdersOfTheDay) {
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  // Buys far below the market rest; each is cancelled before the next.
  for (int i = 0; i < 300; ++i) {
    const std::size_t since = inst.Seen().size();
    const std::string id = PlaceOrder(sign, "2 BO 61200 1");
    ASSERT_FALSE(id.empty()) << "order " << i << "\n" << Recent();
    ASSERT_TRUE(PushCame("lk orderrow push id " + id + " state 4 ", since)) << "order " << i << "\n" << Recent();
    ASSERT_EQ(Ask("lk cancel " + id, "lk cancel"), "lk cancel 0") << Recent();
    ASSERT_TRUE(PushCame("lk orderrow push id " + id + " state 9 ", since)) << "order " << i << "\n" << Recent();
  }
  // A buy above the book and a sell of today's lot below it, in turn: each fills at once.
  for (int i = 0; i < 100; ++i) {
    const std::size_t since = inst.Seen().size();
    const std::string id = PlaceOrder(sign, i % 2 == 0 ? "2 BO 69990 1" : "2 ST 61200 1");
    ASSERT_FALSE(id.empty()) << "fill " << i << "\n" << Recent();
    ASSERT_TRUE(PushCame("lk fillrow push ", since)) << "fill " << i << "\n" << Recent();
  }
  // What the orders said is read: the start's answers are the only lines to come.
  inst.Until("lk nothing", std::chrono::milliseconds(500));
  const std::size_t started = inst.Seen().size();

  const std::uint32_t id = CreateStrategy("busy", "[K]\nonce\nWriteRunLog bar\n",
                                          std::string("Contract=") + kCopper +
                                              "\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=5\nRunMode=1\n"
                                              "TriggerWay=0x25\nUser=10001\n");
  ASSERT_NE(id, 0u) << Recent();
  // The trace alone is watched (the probe is not read meanwhile): the
  // history ends once the account's answers are in.
  const std::vector<std::string> trace =
      TraceWhen([](const std::vector<std::string>& t) { return Count(t, "OnHisOver") > 0; });
  EXPECT_EQ(Count(trace, "OnHisOver"), 1u) << Dump(trace) << Recent();
  // The answers' rows reached the probe in full once it is read again.
  EXPECT_TRUE(inst.WaitFor("lk answer positions ", started, true)) << Recent();
}

}  // namespace
