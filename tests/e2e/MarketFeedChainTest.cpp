// The real MarketFeed's base data as the client sees it, checked against
// simfront's own listing (its fixed test instruments, or the contracts it
// generates from its product file, read with simfront's code): every
// contract and main contract under its commodity, the option chains and the
// trading-time templates, through ServiceHost's base-data answers and
// ClientLink's loading. Then the quote link's relogon for a named quote user.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Chain.h"
#include "Contracts.h"
#include "Instruments.h"
#include "PriceWalk.h"

namespace {

using e2e::Installation;

// EXCH|T|COMMODITY of a code.
std::string CommodityOf(const std::string& code) {
  const std::size_t a = code.find('|');
  const std::size_t b = a == std::string::npos ? a : code.find('|', a + 1);
  const std::size_t c = b == std::string::npos ? b : code.find('|', b + 1);
  return code.substr(0, c);
}

// A strike as a whole number of ten-thousandths: a generated strike (a
// sum of steps) and the client's text of it are then one key.
long long Strike(double value) { return std::llround(value * 10000); }

std::string Join(const std::set<std::string>& items) {
  std::string all;
  for (const std::string& item : items) all += (all.empty() ? "" : ",") + item;
  return all;
}

// The list after "<verb> <key> <count> " of a probe answer.
std::vector<std::string> Items(const std::string& answer) {
  std::istringstream in(answer);
  std::string lk, verb, key, count, list;
  in >> lk >> verb >> key >> count >> list;
  std::vector<std::string> items;
  std::istringstream parts(list);
  for (std::string item; std::getline(parts, item, ',');) items.push_back(item);
  return items;
}

// What simfront lists, from its instruments file in the installation.
struct Listing {
  std::map<std::string, std::set<std::string>> contracts;  // commodity -> contracts (futures, funds, spreads)
  struct Series {
    std::string underlying;
    bool stored = false;                                     // the underlying is a listed contract
    std::map<long long, std::pair<std::string, std::string>> strikes;  // strike (ten-thousandths) -> call, put
  };
  std::map<std::string, std::map<std::string, Series>> options;  // option commodity -> series code -> series
  std::map<std::string, std::vector<simfront::TradingPeriod>> sessions;  // every commodity: its exchange hours
};

// The template's points as the client reads them (HHMMSSmmm, a segment
// each): the night's periods first, as the trading day starts in the evening.
std::string Points(const std::vector<simfront::TradingPeriod>& periods) {
  std::vector<simfront::TradingPeriod> ordered;
  for (const auto& p : periods)
    if (p.start >= 18 * 60) ordered.push_back(p);
  for (const auto& p : periods)
    if (p.start < 18 * 60) ordered.push_back(p);
  auto time = [](int minutes) { return std::to_string(minutes / 60 * 10000000 + minutes % 60 * 100000) + "-0"; };
  std::string text;
  for (const auto& p : ordered) text += (text.empty() ? "" : ",") + time(p.start) + "," + time(p.end);
  return std::to_string(ordered.size() * 2) + " " + text;
}

// The fixed test instruments, or the contracts simfront generates from its
// product file for the pinned trading day.
Listing ReadListing(const Installation& inst, bool generated, std::string* error) {
  simfront::InstrumentCatalog catalog;
  Listing l;
  if (generated) {
    simfront::ProductFile products;
    if (!simfront::LoadProductFile((inst.root() / "config/simfront/instruments.csv").string(), &products, error))
      return l;
    catalog = simfront::GenerateContracts(products, std::atoi(e2e::kTradingDay), e2e::ShippedSeed(inst));
  } else if (!simfront::LoadInstruments((inst.root() / "config/simfront/instruments-fixed.csv").string(), &catalog,
                                        error)) {
    return l;
  }
  simfront::AssignQuoteCodes(&catalog);
  // simfront's default day for a product without hours of its own.
  const std::vector<simfront::TradingPeriod> day = {{9 * 60, 10 * 60 + 15}, {10 * 60 + 30, 11 * 60 + 30},
                                                    {13 * 60 + 30, 15 * 60}};
  for (const simfront::InstrumentSpec& s : catalog.instruments) {
    if (s.quoteCode.empty()) continue;
    const std::string commodity = CommodityOf(s.quoteCode);
    const auto& periods = catalog.products[s.product].periods;
    l.sessions.try_emplace(commodity, periods.empty() ? day : periods);
    if (!s.isOption()) {
      l.contracts[commodity].insert(s.quoteCode);
      // A futures commodity's main contract, EXCH|Z|COMM|MAIN, is listed too.
      if (s.record.ProductClass == '1') {
        const std::size_t bar = commodity.find('|');
        const std::string main = commodity.substr(0, bar) + "|Z|" + commodity.substr(bar + 3);
        l.contracts[main].insert(main + "|MAIN");
      }
      continue;
    }
    Listing::Series& series = l.options[commodity][s.seriesCode];
    series.underlying = s.underlyingCode;
    series.stored = catalog.Find(s.record.UnderlyingInstrID) != nullptr;
    auto& pair = series.strikes.try_emplace(Strike(s.record.StrikePrice), "-", "-").first->second;
    (s.record.OptionsType == '1' ? pair.first : pair.second) = s.quoteCode;
  }
  // A call listed alone brings its put: the call's code with 'P' for 'C'.
  for (auto& [commodity, series] : l.options) {
    for (auto& [code, s] : series) {
      for (auto& [strike, pair] : s.strikes) {
        if (pair.second != "-" || pair.first == "-") continue;
        pair.second = pair.first;
        pair.second[code.size()] = 'P';
      }
    }
  }
  return l;
}

class MarketFeedChain : public e2e::Chain {
 protected:
  void SetUp() override {
    e2e::Chain::SetUp();
    std::string error;
    listing = ReadListing(inst, Generated(), &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_GT(listing.contracts.size(), 10u);
  }
  virtual bool Generated() const { return false; }

  // Each commodity lists exactly simfront's contracts.
  void CheckContracts(std::size_t atLeast) {
    std::size_t contracts = 0;
    for (const auto& [commodity, codes] : listing.contracts) {
      EXPECT_EQ(Ask("lk contracts " + commodity, "lk contracts"),
                "lk contracts " + commodity + " " + std::to_string(codes.size()) + " " + Join(codes));
      contracts += codes.size();
    }
    EXPECT_GE(contracts, atLeast);
  }

  // Every option series forms its chain on its underlying, each strike with
  // its call and its put as simfront codes them; returns the chains seen.
  int CheckChains() {
    int chains = 0;
    for (const auto& [commodity, series] : listing.options) {
      std::set<std::string> expected;
      for (const auto& [code, s] : series) {
        if (!s.stored) continue;  // no chain without its underlying
        expected.insert(code + ":" + std::to_string(s.strikes.size()) + ":" + s.underlying);
      }
      if (expected.empty()) {
        // A fund option whose fund simfront does not list forms no chain.
        EXPECT_EQ(Ask("lk series " + commodity, "lk series"), "lk series " + commodity + " 0 ");
        continue;
      }
      EXPECT_EQ(Ask("lk series " + commodity, "lk series"),
                "lk series " + commodity + " " + std::to_string(expected.size()) + " " + Join(expected));
      for (const auto& [code, s] : series) {
        if (!s.stored) continue;
        SCOPED_TRACE(code);
        const std::string answer = Ask("lk strikes " + code, "lk strikes");
        std::map<long long, std::pair<std::string, std::string>> seen;
        for (const std::string& item : Items(answer)) {
          const std::size_t a = item.find(':'), b = item.rfind(':');
          if (a == b) {
            ADD_FAILURE() << item;
            continue;
          }
          seen[Strike(std::atof(item.substr(0, a).c_str()))] = {item.substr(a + 1, b - a - 1), item.substr(b + 1)};
        }
        EXPECT_EQ(seen, s.strikes) << answer;
        ++chains;
      }
    }
    return chains;
  }

  Listing listing;
};

// Futures of every exchange with their main contracts, the SSE fund and the
// DCE calendar spread.
TEST_F(MarketFeedChain, EverySimfrontContractIsFoundUnderItsCommodity) {
  CheckContracts(15);
  EXPECT_EQ(listing.contracts.count("SHFE|Z|CU"), 1u);
  EXPECT_EQ(listing.contracts.count("DCE|S|A"), 1u);
  EXPECT_EQ(listing.contracts.count("SSE|T|FUNDS"), 1u);
}

// The futures options of every exchange and the SSE fund option.
TEST_F(MarketFeedChain, OptionChainsFormAsSimfrontListsThem) {
  EXPECT_GE(CheckChains(), 7);  // cu, sc, m, SR, IO, si and the 510050 fund option
  EXPECT_EQ(listing.options.count("SSE|O|510050M"), 1u);
  EXPECT_EQ(listing.options.count("CFFEX|O|IO"), 1u);
}

// simfront's clock sessions (one 00:00-24:00 session) reach the client as
// every commodity's template.
TEST_F(MarketFeedChain, EveryCommodityTradesSimfrontsClockSession) {
  for (const auto& [commodity, periods] : listing.sessions)
    EXPECT_EQ(Ask("lk times " + commodity, "lk times"), "lk times " + commodity + " 2 0-0,240000000-0");
}

// A named quote user's link drops: MarketFeed logs on again, the client sees
// the base data completed again (state 10) with the same contracts and
// chains, and the quotes it subscribed follow the market again.
TEST_F(MarketFeedChain, ANamedQuoteUsersRelogonCompletesAgainAndQuotesResume) {
  std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("lk qlogin demo demo1234", "lk qlogin"), "lk qlogin 0");
  ASSERT_TRUE(inst.WaitFor("lk quotelogin 1 0", since)) << Recent() << inst.Logs();
  const std::string code = "DCE|F|M|2309";
  EXPECT_EQ(Ask("lk sub " + code, "lk sub"), "lk sub " + code + " 1");
  ASSERT_TRUE(inst.WaitFor("lk quote " + code + " ", since, true)) << Recent() << inst.Logs();

  since = inst.Seen().size();
  ASSERT_EQ(inst.Control("quote-drop demo").rfind("OK dropped", 0), 0u);
  // The drop (stage 11), then the completion again once the link is back.
  ASSERT_TRUE(inst.WaitFor("lk state 11", since)) << Recent() << inst.Logs();
  std::size_t dropped = since;
  while (inst.Seen()[dropped] != "lk state 11") ++dropped;
  ASSERT_TRUE(inst.WaitFor("lk state 10", dropped)) << Recent() << inst.Logs();
  // The base data as before: nothing lost, nothing twice.
  CheckContracts(15);
  EXPECT_GE(CheckChains(), 7);

  // The market moves: the walk's next changed price reaches the client.
  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "m2309", 3800);
  double previous = 3800;
  bool moved = false;
  for (int step = 0; step < 20 && !moved; ++step) {
    const std::size_t from = inst.Seen().size();
    ASSERT_EQ(inst.Control("tick"), "OK");
    const double price = double(walk.Step());
    if (price == previous) continue;
    ASSERT_TRUE(inst.WaitFor("lk quote " + code + " 1 " + e2e::PriceText(price), from))
        << "step " << step << " expected " << price << "\n" << Recent() << inst.Logs();
    moved = true;
  }
  EXPECT_TRUE(moved);
}

// simfront on its product file with the exchanges' own hours: the listing it
// generates for the pinned day, night sessions and all.
class ExchangeHoursChain : public MarketFeedChain {
 public:
  static void SetUpTestSuite() {
    StartSuite([](Installation& inst) {
      inst.SetSimfrontOptions(
          {"--instruments", (inst.root() / "config/simfront/instruments.csv").string(), "--sessions", "exchange"});
    });
  }

 protected:
  bool Generated() const override { return true; }
};

TEST_F(ExchangeHoursChain, EveryGeneratedContractIsFoundUnderItsCommodity) { CheckContracts(100); }

// Futures options of every exchange and the options of the three funds.
TEST_F(ExchangeHoursChain, OptionChainsFormAsSimfrontListsThem) {
  EXPECT_GE(CheckChains(), 10);
  for (const char* fund : {"SSE|O|510050M", "SSE|O|510300M", "SZSE|O|159919M"}) {
    ASSERT_EQ(listing.options.count(fund), 1u) << fund;
    for (const auto& [code, s] : listing.options.at(fund)) EXPECT_TRUE(s.stored) << code;
  }
}

// Each commodity's template is its product's hours, the night first.
TEST_F(ExchangeHoursChain, EveryCommodityTradesItsExchangesHours) {
  ASSERT_EQ(Points(listing.sessions.at("SHFE|F|CU")),
            "8 210000000-0,10000000-0,90000000-0,101500000-0,103000000-0,113000000-0,133000000-0,150000000-0");
  for (const auto& [commodity, periods] : listing.sessions)
    EXPECT_EQ(Ask("lk times " + commodity, "lk times"), "lk times " + commodity + " " + Points(periods));
}

}  // namespace
