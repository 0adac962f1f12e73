// The stock-option gateways in the whole chain: CtpEtfGateway logs in to
// simfront's stock-option account, a 510050 option's quote reaches the
// client, and an order on it fills as a futures order does; UfxEtfGateway
// logs the same account in through simfront's UFX front (its stock-option
// counter) and an order on the option fills there too.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Chain.h"
#include "PriceWalk.h"

namespace {

using StockOptionChain = e2e::Chain;
using UfxEtfChain = e2e::Chain;
using e2e::Field;

// The access site whose trade plug-in is `tradeApi` ("" without one).
std::string SiteOf(const std::filesystem::path& access, const std::string& tradeApi) {
  std::ifstream in(access);
  std::string line, site, api;
  auto section_end = [&] { return api == tradeApi ? site : std::string(); };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("[", 0) == 0) {
      if (!section_end().empty()) return site;
      site.clear();
      api.clear();
    }
    if (line.rfind("SiteAddrNo=", 0) == 0) site = line.substr(11);
    if (line.rfind("TradeApi=", 0) == 0) api = line.substr(9);
  }
  return section_end();
}

constexpr const char* kOption = "SSE|O|510050M|2306C02700";

// simfront quotes the fund options on its quote server: a 510050 option's
// quote reaches the client and follows the option's walk (tick 0.0001,
// listed at 0.15).
TEST_F(StockOptionChain, A510050OptionsQuoteReachesTheClientAndFollowsItsWalk) {
  const std::string option = kOption;
  const std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("lk sub " + option, "lk sub"), "lk sub " + option + " 1");
  ASSERT_TRUE(inst.WaitFor("lk quote " + option + " 0 0.15", since)) << Recent() << inst.Logs();
  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "10005001", 1500);
  double previous = 0.15;
  int moves = 0;
  for (int step = 0; step < 10 && moves < 2; ++step) {
    const std::size_t from = inst.Seen().size();
    ASSERT_EQ(inst.Control("tick"), "OK");
    const double price = double(walk.Step()) * 0.0001;
    if (e2e::PriceText(price) == e2e::PriceText(previous)) continue;  // no change, no push
    ASSERT_TRUE(inst.WaitFor("lk quote " + option + " 1 " + e2e::PriceText(price), from))
        << "step " << step << " expected " << price << "\n" << Recent() << inst.Logs();
    previous = price;
    ++moves;
  }
  EXPECT_EQ(moves, 2);
}

TEST_F(StockOptionChain, A510050OptionsQuoteAndOrderWorkThroughTheStockOptionGateway) {
  const std::string site = SiteOf(inst.root() / "server/config/AccessGateway/AccessGateway.pub", "CtpEtfGateway");
  if (!std::filesystem::exists(inst.root() / "server/plugins/CtpEtfGateway/CtpEtfGateway.so") || site.empty()) {
    GTEST_SKIP() << "CtpEtfGateway is not in this installation (no plug-in or no access site): "
                    "the stock-option chain is not checked";
  }
  const std::string option = kOption;
  std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("lk sub " + option, "lk sub"), "lk sub " + option + " 1");
  ASSERT_TRUE(inst.WaitFor("lk quote " + option + " ", since, true)) << Recent() << inst.Logs();

  const std::string sign = TradeLogin("20001", "sim123456", site);
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  // A buy at a limit above the option's resting ask (0.15 with its 0.0001
  // tick) fills at that ask.
  since = inst.Seen().size();
  const std::string sent = Ask("lk order 20001 " + sign + " " + option + " 2 BO 0.16 1", "lk order ");
  EXPECT_EQ(sent.rfind("lk order 0 ", 0), 0u) << sent;
  std::string filled;
  for (std::size_t from = since; filled.empty() && inst.WaitFor("lk orderrow push ", from, true);) {
    for (const std::string& row : Lines("lk orderrow push ", from)) {
      if (Field(row, "contract") == option && Field(row, "state") == "6" && Field(row, "matched") == "1") filled = row;
    }
    from = inst.Seen().size();
  }
  ASSERT_FALSE(filled.empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(inst.WaitFor("lk fillrow push ", since, true)) << Recent();
  const std::string fill = Lines("lk fillrow push ", since).front();
  EXPECT_EQ(Field(fill, "contract"), option);
  EXPECT_EQ(Field(fill, "qty"), "1");
  EXPECT_EQ(Field(fill, "ordersys"), Field(filled, "sys"));
  const double price = std::atof(Field(fill, "price").c_str());
  EXPECT_GT(price, 0.15);
  EXPECT_LE(price, 0.16);
}

TEST_F(UfxEtfChain, A510050OptionOrderFillsThroughUfxEtfGateway) {
  const std::string site = SiteOf(inst.root() / "server/config/AccessGateway/AccessGateway.pub", "UfxEtfGateway");
  if (!std::filesystem::exists(inst.root() / "server/plugins/UfxEtfGateway/UfxEtfGateway.so") || site.empty()) {
    GTEST_SKIP() << "UfxEtfGateway is not in this installation (no plug-in or no access site): "
                    "the UFX stock-option chain is not checked";
  }
  EXPECT_EQ(site, "SimFrontUfxEtf");
  const std::string sign = TradeLogin("20001", "sim123456", site);
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  const std::string option = kOption;
  std::size_t since = inst.Seen().size();
  const std::string sent = Ask("lk order 20001 " + sign + " " + option + " 2 BO 0.16 1", "lk order ");
  EXPECT_EQ(sent.rfind("lk order 0 ", 0), 0u) << sent;
  std::string filled;
  for (std::size_t from = since; filled.empty() && inst.WaitFor("lk orderrow push ", from, true);) {
    for (const std::string& row : Lines("lk orderrow push ", from)) {
      if (Field(row, "contract") == option && Field(row, "state") == "6" && Field(row, "matched") == "1") filled = row;
    }
    from = inst.Seen().size();
  }
  ASSERT_FALSE(filled.empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(inst.WaitFor("lk fillrow push ", since, true)) << Recent();
  bool found = false;
  for (const std::string& fill : Lines("lk fillrow push ", since)) {
    if (Field(fill, "contract") != option || Field(fill, "qty") != "1") continue;
    const double price = std::atof(Field(fill, "price").c_str());
    found = price > 0 && price <= 0.16;
  }
  EXPECT_TRUE(found) << Recent();
}

}  // namespace
