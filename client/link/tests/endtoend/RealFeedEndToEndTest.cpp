// ClientLink against a real ServiceHost whose MarketFeed is the real
// plug-in, fed by simfront's quote and history servers on ephemeral ports
// (its fixed test instruments, the market stepped by hand): the ready state,
// the contracts, main contracts and option chains simfront lists, the
// trading-time templates, the listed spreads by their legs, and quote
// pushes as the market steps.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <korvane/ClientLinkRefData.h>

#include "DataManager.h"
#include "FeedLink.h"
#include "RealFeedLink.h"
#include "CtpMdLastPrice.h"

namespace clientlink {
namespace {

class RealFeedEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(feed_.Start(&why)) << why;
  }
  TDataManagerApi& Link() { return feed_.Link(); }
  const korvane::TContractEntry* Find(const std::string& code) {
    const korvane::TContractEntry* found = nullptr;
    return Link().GetContracts("", code.c_str(), &found, 1, false) == 1 ? found : nullptr;
  }

  std::deque<test::RecordingQuoteSpi> spis_;  // outlive the link
  test::RealFeedLink feed_;
};

TEST_F(RealFeedEndToEnd, SimfrontsContractsMainContractsAndChainsReadBackThroughTheLink) {
  EXPECT_EQ(feed_.Hosted().Events().CountOf("state 10"), 1);
  // Futures, a listed spread, a fund and options of simfront's fixed list.
  for (const char* code : {"SHFE|F|CU|2309", "ZCE|F|SR|401", "CFFEX|F|IF|2306", "DCE|S|A|2305|2309",
                           "SSE|T|FUNDS|510050"}) {
    const korvane::TContractEntry* c = Find(code);
    ASSERT_NE(c, nullptr) << code;
    ASSERT_NE(c->Commodity, nullptr) << code;
  }
  EXPECT_EQ(Find("SHFE|F|CU|1999"), nullptr);
  // The listed spread is found by its legs' text (MarketFeed's spread map,
  // 0x1044); the legs the other way round name no listed spread.
  EXPECT_GE(Link().GetSpreadContractCount(), 1);
  const korvane::TContractEntry* spread = Link().FindSpreadContract("DCE|F|A|2305-DCE|F|A|2309");
  ASSERT_NE(spread, nullptr);
  EXPECT_STREQ(spread->ContractNo, "DCE|S|A|2305|2309");
  EXPECT_EQ(Link().FindSpreadContract("DCE|F|A|2309-DCE|F|A|2305"), nullptr);
  // Each main contract stands for its commodity's first listed month.
  const std::vector<std::pair<std::string, std::string>> mains = {
      {"SHFE|Z|CU|MAIN", "SHFE|F|CU|2309"}, {"ZCE|Z|SR|MAIN", "ZCE|F|SR|401"}, {"CFFEX|Z|IF|MAIN", "CFFEX|F|IF|2306"}};
  for (const auto& [main, month] : mains) {
    const korvane::TContractEntry* real = Link().GetVirtualContract(main.c_str());
    ASSERT_NE(real, nullptr) << main;
    EXPECT_EQ(std::string(real->ContractNo), month);
  }
  // Option chains as simfront lists them: a futures option on its month,
  // the fund options on their fund.
  EXPECT_GE(Link().GetOptionExchangeCount(), 2);
  struct Chain {
    const char* commodity;
    const char* underlying;
  } chains[] = {{"SHFE|O|CU", "SHFE|F|CU|2309"}, {"SSE|O|510050M", "SSE|T|FUNDS|510050"}};
  for (const Chain& c : chains) {
    const korvane::TSeriesEntry* series[4] = {};
    ASSERT_GE(Link().GetOptionSeries(c.commodity, nullptr, series, 4, true), 1) << c.commodity;
    ASSERT_NE(series[0]->Underlying, nullptr) << c.commodity;
    EXPECT_STREQ(series[0]->Underlying->ContractNo, c.underlying);
    const korvane::TStrikeEntry* strikes[8] = {};
    ASSERT_GE(Link().GetOptionStrikes(series[0]->SeriesNo, nullptr, strikes, 8, true), 1) << series[0]->SeriesNo;
    EXPECT_NE(strikes[0]->Call, nullptr);
    EXPECT_NE(strikes[0]->Put, nullptr);
  }
  // Trading times: simfront's clock gives each commodity the whole day.
  ASSERT_TRUE(test::PollUntil([&] { return Link().GetTradingMinuteCount("SHFE|F|CU", 20230601) == 1440; }))
      << feed_.Hosted().DataLog();
  korvane::TTimeSegment segments[16] = {};
  ASSERT_EQ(Link().GetTradingTimes("ZCE|F|SR", segments), 2);
  EXPECT_EQ(std::uint32_t{segments[0].Start}, 0u);
}

TEST_F(RealFeedEndToEnd, ASubscribedContractIsAnsweredAndPushedAsTheMarketSteps) {
  test::RecordingQuoteSpi& spi = spis_.emplace_back();
  char code[101] = "SHFE|F|CU|2309";
  std::uint32_t sequence = 0;
  ASSERT_EQ(Link().QrySnapshots(code, 1, &spi, &sequence), 1);
  EXPECT_NE(sequence, 0u);
  // The first quote: the snapshot answer, or the push of simfront's first
  // full quote when MarketFeed had none yet.
  ASSERT_TRUE(spi.WaitCount(1));
  EXPECT_EQ(spi.Seen()[0].code, code);
  // Each market step pushes the changed quote (number 0).
  for (int step = 0; step < 3; ++step) {
    const std::size_t before = spi.Count();
    ASSERT_EQ(feed_.Sim().Control("tick"), "OK");
    ASSERT_TRUE(spi.WaitCount(before + 1)) << step;
  }
  const std::vector<test::SeenQuote> seen = spi.Seen();
  EXPECT_EQ(seen.back().sequence, 0u);
  EXPECT_EQ(seen.back().code, code);
  EXPECT_GT(seen.back().lastPrice, 0.0);
  ASSERT_EQ(Link().UnsubscribeQuote(code, 1, &spi), 1);
}

// A named quote user's log-on relogs the quote link: ready again. A link
// simfront drops comes back after MarketFeed's pause, ready once more,
// with the tables as they were.
TEST_F(RealFeedEndToEnd, AQuoteUsersRelogonAndADroppedLinkRaiseReadyAgainWithoutReloading) {
  test::RecordingEventSpi& events = feed_.Hosted().Events();
  auto calls = [&] {
    std::string all;
    for (const std::string& c : events.Calls()) all += c + "; ";
    return all;
  };
  Link().QuoteAuthLogin("demo", "demo1234");
  ASSERT_TRUE(events.WaitFor("login 1 0")) << calls();
  ASSERT_TRUE(events.WaitFor("state 10", 2)) << calls();
  const int contracts = Link().GetContractCount("");
  EXPECT_EQ(feed_.Sim().Control("quote-drop demo").rfind("OK dropped", 0), 0u);
  ASSERT_TRUE(events.WaitFor("state 11")) << calls();
  ASSERT_TRUE(events.WaitFor("state 10", 3)) << calls();
  EXPECT_NE(feed_.Hosted().DataLog().find("行情重连成功"), std::string::npos);
  EXPECT_EQ(Link().GetContractCount(""), contracts);
  EXPECT_NE(Link().GetVirtualContract("SHFE|Z|CU|MAIN"), nullptr);
}

// After each market step the subscriber's last price settles on what the
// CTP stand-in reports at that step.
TEST_F(RealFeedEndToEnd, PushedLastPricesEqualTheCtpStandInsAtEachStep) {
  ASSERT_EQ(feed_.Sim().Control("tick"), "OK");  // the books are laid out
  test::RecordingQuoteSpi& spi = spis_.emplace_back();
  char code[101] = "SHFE|F|CU|2309";
  std::uint32_t sequence = 0;
  ASSERT_EQ(Link().QrySnapshots(code, 1, &spi, &sequence), 1);
  ASSERT_TRUE(spi.WaitCount(1));

  char flowTemplate[] = "/tmp/clientlink-ctpflow-XXXXXX";
  ASSERT_NE(::mkdtemp(flowTemplate), nullptr);
  CtpMdLastPrice ctp;
  const std::string problem = ctp.Start(std::string(KORVANE_DIST) + "/sim/thostmduserapi_se.so", feed_.Sim().frontPort(),
                                        std::string(flowTemplate) + "/", "cu2309");
  auto release = [&] {
    ctp.Stop();
    std::error_code ec;
    std::filesystem::remove_all(flowTemplate, ec);
  };
  if (!problem.empty()) {
    release();
    FAIL() << "the stand-in: " << problem;
  }

  std::set<double> prices;
  int agreed = 0;
  for (int step = 0; step < 6; ++step) {
    const int before = ctp.Updates();
    ASSERT_EQ(feed_.Sim().Control("tick"), "OK");
    ctp.WaitUpdateAfter(before);
    const double expected = ctp.Last();
    const bool same = expected != 0 && spi.WaitFor([&](const test::SeenQuote& q) { return q.lastPrice == expected; });
    EXPECT_TRUE(same) << "step " << step << ": " << expected;
    agreed += same;
    prices.insert(expected);
    spi.Clear();
  }
  release();
  EXPECT_EQ(agreed, 6);
  EXPECT_GE(prices.size(), 2u);  // the market moved meanwhile
}

// simfront lists its products' months by its clock, started 45 seconds
// before 16 June 2023 begins: at the roll it closes its quote links,
// MarketFeed logs on again and renews its contract list, and the client
// lists the month the new day brings (copper's June 2024) and quotes it.
TEST(RealFeedNewDay, AfterTheRollTheClientListsTheNewMonthAndQuotesIt) {
  test::RealFeedLink feed("[Market]\nInstruments=" + std::string(KORVANE_DIST) + "/config/simfront/instruments.csv\nTickMs=200\n",
                          {"--trading-day", "", "--start-time", "20230615235000"});
  std::string why;
  ASSERT_TRUE(feed.Start(&why)) << why;
  test::RecordingEventSpi& events = feed.Hosted().Events();
  const std::string month = "SHFE|F|CU|2406";
  auto listed = [&] {
    const korvane::TContractEntry* found = nullptr;
    return feed.Link().GetContracts("", month.c_str(), &found, 1, false) == 1 && found != nullptr &&
           month == found->ContractNo;
  };
  ASSERT_FALSE(listed()) << "simfront rolled before the client had loaded";
  // Loaded: simfront's clock goes to two seconds before midnight.
  ASSERT_EQ(feed.Sim().Control("clock 20230615235958"), "OK");
  // Each raise of the ready state after the first may bring the new month.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!listed() && std::chrono::steady_clock::now() < deadline)
    events.WaitFor("state 10", events.CountOf("state 10") + 1, 5000);
  ASSERT_TRUE(listed()) << feed.Hosted().DataLog() << feed.Sim().Output();
  test::RecordingQuoteSpi spi;
  char code[101] = {};
  std::snprintf(code, sizeof code, "%s", month.c_str());
  std::uint32_t sequence = 0;
  ASSERT_EQ(feed.Link().QrySnapshots(code, 1, &spi, &sequence), 1);
  ASSERT_TRUE(spi.WaitCount(1)) << feed.Sim().Output();
  EXPECT_EQ(spi.Seen()[0].code, month);
  EXPECT_GT(spi.Seen().back().lastPrice, 0.0);
  feed.Link().UnsubscribeQuote(code, 1, &spi);
}

}  // namespace
}  // namespace clientlink
