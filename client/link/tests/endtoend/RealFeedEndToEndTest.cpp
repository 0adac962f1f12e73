// ClientLink against a real ServiceHost whose MarketFeed is the real
// plug-in, fed by simfront's quote and history servers on ephemeral ports
// (its fixed test instruments, the market stepped by hand): the ready state,
// the contracts, main contracts and option chains simfront lists, the
// trading-time templates, and quote pushes as the market steps.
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
#include "ctp/CtpMdApi.h"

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

// The CTP market-data stand-in on simfront's front, as the CTP gateways
// read the market: the last price of copper 2309.
class CtpLast : public CThostFtdcMdSpi {
 public:
  void OnFrontConnected() override { Note([this] { connected = true; }); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* info, int, bool) override {
    Note([&] { loggedIn = info == nullptr || info->ErrorID == 0; });
  }
  void OnRspSubMarketData(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) override {
    Note([this] { subscribed = true; });
  }
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* d) override {
    if (d == nullptr || std::strcmp(d->InstrumentID, "cu2309") != 0) return;
    Note([&] {
      last = d->Volume > 0 ? d->LastPrice : 0;
      ++updates;
    });
  }
  template <class F>
  void Note(F f) {
    std::lock_guard<std::mutex> lock(mutex);
    f();
    cv.notify_all();
  }
  template <class P>
  bool Wait(P p) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(20), p);
  }
  std::mutex mutex;
  std::condition_variable cv;
  bool connected = false, loggedIn = false, subscribed = false;
  double last = 0;
  int updates = 0;
};

// After each market step the subscriber's last price settles on what the
// CTP stand-in reports at that step.
TEST_F(RealFeedEndToEnd, PushedLastPricesEqualTheCtpStandInsAtEachStep) {
  ASSERT_EQ(feed_.Sim().Control("tick"), "OK");  // the books are laid out
  test::RecordingQuoteSpi& spi = spis_.emplace_back();
  char code[101] = "SHFE|F|CU|2309";
  std::uint32_t sequence = 0;
  ASSERT_EQ(Link().QrySnapshots(code, 1, &spi, &sequence), 1);
  ASSERT_TRUE(spi.WaitCount(1));

  void* lib = ::dlopen(KORVANE_DIST "/sim/thostmduserapi_se.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  using Factory = CThostFtdcMdApi* (*)(const char*, bool, bool);
  auto factory = reinterpret_cast<Factory>(::dlsym(lib, CTP_MD_FACTORY_SYMBOL));
  ASSERT_NE(factory, nullptr);
  char flowTemplate[] = "/tmp/clientlink-ctpflow-XXXXXX";
  ASSERT_NE(::mkdtemp(flowTemplate), nullptr);
  const std::string flow = std::string(flowTemplate) + "/";
  CtpLast ctp;
  CThostFtdcMdApi* md = factory(flow.c_str(), false, false);
  md->RegisterSpi(&ctp);
  std::string front = "tcp://127.0.0.1:" + std::to_string(feed_.Sim().frontPort());
  md->RegisterFront(front.data());
  md->Init();
  auto release = [&] {
    md->RegisterSpi(nullptr);
    md->Release();
    std::error_code ec;
    std::filesystem::remove_all(flowTemplate, ec);
  };
  CThostFtdcReqUserLoginField login{};
  std::strcpy(login.BrokerID, "9999");
  std::strcpy(login.UserID, "md");
  char id[] = "cu2309";
  char* ids[] = {id};
  const bool ready = ctp.Wait([&] { return ctp.connected; }) && md->ReqUserLogin(&login, 1) == 0 &&
                     ctp.Wait([&] { return ctp.loggedIn; }) && md->SubscribeMarketData(ids, 1) == 0 &&
                     ctp.Wait([&] { return ctp.subscribed; });
  if (!ready) {
    release();
    FAIL() << "the stand-in did not connect, log on and subscribe";
  }

  std::set<double> prices;
  int agreed = 0;
  for (int step = 0; step < 6; ++step) {
    int before;
    {
      std::lock_guard<std::mutex> lock(ctp.mutex);
      before = ctp.updates;
    }
    ASSERT_EQ(feed_.Sim().Control("tick"), "OK");
    ctp.Wait([&] { return ctp.updates > before; });
    double expected;
    {
      std::lock_guard<std::mutex> lock(ctp.mutex);
      expected = ctp.last;
    }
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

}  // namespace
}  // namespace clientlink
