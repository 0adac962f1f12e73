// Base data and real-time quotes of quote source 0 against simfront's quote
// server over real TCP: the shipped base-data files, simfront's fixed test
// instruments, its contract, underlying and quote answers.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <future>
#include <map>
#include <thread>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AccessGatewayPlugin.h"
#include "BaseQuoteFixture.h"
#include "FakeControl.h"
#include "SimQuoteServer.h"
#include "VornSource.h"
#include "korvane/AccessGatewayApi.h"
#include "korvane/PluginApi.h"
#include "korvane/SettingsStoreApi.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mftest::BaseQuote;
using mftest::InitWaiter;
using mftest::QuoteRecorder;

// The contract keys of a data file simfront wrote ("key","name",...).
std::vector<std::string> KeysOf(const std::string& path) {
  std::vector<std::string> keys;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2 || line[0] != '"') continue;
    keys.push_back(line.substr(1, line.find('"', 1) - 1));
  }
  return keys;
}

// A relogon renews the subscriptions before its subscribers hear of it:
// a contract subscribed from their OnInitComplete is asked for after the
// renewed ones, so the renewed contract's quote comes first.
TEST_F(BaseQuote, ARelogonRenewsTheSubscriptionsBeforeItsSubscribersHearOfIt) {
  class Ordered : public korvane::IVQuoteDataSpi, public korvane::IVQuoteEventSpi {
   public:
    explicit Ordered(korvane::IVornApi* api) : api_(api) {}
    void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override {
      if (change == nullptr) return;
      std::lock_guard<std::mutex> lock(mutex_);
      codes_.emplace_back(contract->ContractNo);
      cv_.notify_all();
    }
    // Registered after the first completion: this is the relogon's.
    void OnInitComplete() override {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (mark_ >= 0) return;
        mark_ = static_cast<int>(codes_.size());
      }
      const char later[1][101] = {"DCE|F|M|2309"};
      api_->SubscribeQuote(later, 1, this);
    }
    // The codes pushed since the relogon's completion, once both came.
    std::vector<std::string> SinceRelogon() {
      std::unique_lock<std::mutex> lock(mutex_);
      auto both = [&] {
        if (mark_ < 0) return false;
        const auto from = codes_.begin() + mark_;
        return std::find(from, codes_.end(), "SHFE|F|CU|2309") != codes_.end() &&
               std::find(from, codes_.end(), "DCE|F|M|2309") != codes_.end();
      };
      if (!cv_.wait_for(lock, 60s, both)) return {};
      return std::vector<std::string>(codes_.begin() + mark_, codes_.end());
    }
    bool WaitFor(int n) {
      std::unique_lock<std::mutex> lock(mutex_);
      return cv_.wait_for(lock, 30s, [&] { return static_cast<int>(codes_.size()) >= n; });
    }

   private:
    korvane::IVornApi* api_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> codes_;
    int mark_ = -1;
  } ordered(api_.get());
  const char first[1][101] = {"SHFE|F|CU|2309"};
  ASSERT_EQ(api_->SubscribeQuote(first, 1, &ordered), 1);
  ASSERT_TRUE(ordered.WaitFor(1));
  api_->RegisterSpi(static_cast<korvane::IVQuoteEventSpi*>(&ordered));
  ASSERT_EQ(sim_->Control("quote-drop *").rfind("OK dropped", 0), 0u);
  const std::vector<std::string> since = ordered.SinceRelogon();
  ASSERT_FALSE(since.empty()) << sim_->Output();
  EXPECT_EQ(since.front(), "SHFE|F|CU|2309");
  api_->UnregisterSpi(static_cast<korvane::IVQuoteEventSpi*>(&ordered));
  api_->UnsubscribeAll(&ordered);
}

TEST_F(BaseQuote, EverySimfrontContractIsFoundByItsCodeWithItsName) {
  const std::vector<std::string> keys = KeysOf(root_ + "/serverconfig/BaseData/VornApi.ContractName.pub");
  ASSERT_GT(keys.size(), 20u);
  for (const std::string& key : keys) {
    const korvane::TContract* c = Find(key);
    ASSERT_NE(c, nullptr) << key;
    EXPECT_STREQ(c->ContractNo, key.c_str());
    char name[101] = {};
    EXPECT_TRUE(api_->GetContractName(key.c_str(), name)) << key;
    EXPECT_NE(name[0], 0) << key;
  }
  // The commodities carry what the shipped file says.
  const korvane::TCommodity* cu = nullptr;
  ASSERT_EQ(api_->GetCommodities("SHFE", "SHFE|F|CU", &cu, 1, false), 1);
  EXPECT_STREQ(cu->Core.Name, "copper");
  EXPECT_DOUBLE_EQ(cu->Core.TickSize, 10);
  EXPECT_EQ(cu->Core.Precision, 0);
  EXPECT_EQ(cu->ContractCount, api_->GetContractCount("SHFE|F|CU"));
  EXPECT_STREQ(cu->Exchange->ExchangeNo, "SHFE");
  ASSERT_NE(cu->Currency, nullptr);
  EXPECT_STREQ(cu->Currency->CurrencyNo, "CNY");
}

TEST_F(BaseQuote, MainContractsResolveToTheirFirstListedMonth) {
  const std::map<std::string, std::string> expected = {
      {"SHFE|Z|CU|MAIN", "SHFE|F|CU|2309"}, {"ZCE|Z|SR|MAIN", "ZCE|F|SR|401"}, {"CFFEX|Z|IF|MAIN", "CFFEX|F|IF|2306"}};
  for (const auto& [main, month] : expected) {
    ASSERT_NE(Find(main), nullptr) << main;
    const korvane::TContract* real = api_->FindVirtualContract(main.c_str());
    ASSERT_NE(real, nullptr) << main;
    EXPECT_STREQ(real->ContractNo, month.c_str());
    // A history request of the main contract that finds nothing asks for the month.
    EXPECT_EQ(api_->Store().AlternativeCode(main), month);
    EXPECT_EQ(api_->Store().AlternativeCode(month), "");
  }
}

// The access provider maps simfront's copper onto a commodity of its own
// (prices ten times the server's).
class MappedCopper : public BaseQuote {
 protected:
  std::string AccessSettings() override { return "[Mapping.1]\nSource=SHFE|F|CU\nTarget=SHFE|F|KCU\nRatio=10\n"; }
};

TEST_F(MappedCopper, TheMainContractResolvesToTheMappedMonth) {
  EXPECT_EQ(Find("SHFE|F|CU|2309"), nullptr);
  ASSERT_NE(Find("SHFE|F|KCU|2309"), nullptr);
  const korvane::TContract* real = api_->FindVirtualContract("SHFE|Z|CU|MAIN");
  ASSERT_NE(real, nullptr);
  EXPECT_STREQ(real->ContractNo, "SHFE|F|KCU|2309");
}

TEST_F(BaseQuote, OptionChainsFormOnTheirUnderlyings) {
  struct Chain {
    const char* commodity;
    const char* series;
    const char* underlying;
    const char* strike;
  };
  const Chain chains[] = {
      {"SHFE|O|CU", "SHFE|O|CU|2309", "SHFE|F|CU|2309", "60000"},
      {"DCE|O|M", "DCE|O|M|2309", "DCE|F|M|2309", "3000"},
      {"ZCE|O|SR", "ZCE|O|SR|401", "ZCE|F|SR|401", "6000"},
      {"CFFEX|O|IO", "CFFEX|O|IO|2306", "CFFEX|F|IF|2306", "3800"},  // an index-kind option on its contract
  };
  for (const Chain& c : chains) {
    SCOPED_TRACE(c.series);
    const korvane::TOptionSeries* series[8] = {};
    ASSERT_GE(api_->GetOptionSeries(c.commodity, "", series, 8, true), 1);
    EXPECT_STREQ(series[0]->SeriesNo, c.series);
    ASSERT_NE(series[0]->Underlying, nullptr);
    EXPECT_STREQ(series[0]->Underlying->ContractNo, c.underlying);
    const korvane::TStrike* strikes[16] = {};
    const int n = api_->GetStrikes(c.series, 0, strikes, 16);
    ASSERT_GE(n, 1);
    bool found = false;
    for (int i = 0; i < n; ++i) {
      ASSERT_NE(strikes[i]->Call, nullptr);
      ASSERT_NE(strikes[i]->Put, nullptr);
      found = found || std::string(strikes[i]->StrikePrice) == c.strike;
    }
    EXPECT_TRUE(found);
  }
  // Pricing runs on the series found here.
  korvane::OptionPriceResult price{};
  EXPECT_EQ(api_->CalcOptionPrice("DCE|O|M|2309", "3000", 3100, 0.2, 30, 0.03, &price), 1);
  EXPECT_GT(price.CallPrice, 100.0);  // at least the intrinsic 100
  EXPECT_EQ(api_->CalcOptionPrice("DCE|O|M|1999", "3000", 3100, 0.2, 30, 0.03, &price), 0);
  double volatility = 0;
  EXPECT_EQ(api_->CalcImpliedVolatility("NO|SUCH|SERIES", "3000", 3100, 120, 30, 0.03, true, &volatility), -1);
}

TEST_F(BaseQuote, SubscribedContractsGetSnapshotsAndChangesFromTheMarket) {
  QuoteRecorder spi;
  const char keys[2][101] = {"SHFE|F|CU|2309", "SHFE|O|CU|2309C60000"};
  // The option's underlying is the first code: three codes, one list.
  EXPECT_EQ(api_->SubscribeQuote(keys, 2, &spi), 2);
  EXPECT_EQ(api_->SubscribeQuote(keys, 2, &spi), 0);  // already held
  ASSERT_TRUE(spi.WaitForPushes("SHFE|F|CU|2309", 3));
  korvane::TQuoteSnapshot snap{};
  korvane::TDepth bid{}, ask{};
  ASSERT_EQ(api_->GetSnapshot("SHFE|F|CU|2309", &snap), 1);
  ASSERT_EQ(api_->GetDepth("SHFE|F|CU|2309", &bid, &ask), 1);
  EXPECT_EQ(snap.Fields[korvane::kFieldUpdateTime].Set, 1);
  EXPECT_EQ(snap.Fields[korvane::kFieldPreSettle].Set, 1);
  double preSettle;
  std::memcpy(&preSettle, snap.Fields[korvane::kFieldPreSettle].Value, 8);
  EXPECT_GT(preSettle, 0);
  EXPECT_GT(bid.Levels[0].Qty, 0u);
  EXPECT_GT(ask.Levels[0].Price, bid.Levels[0].Price);
  ASSERT_TRUE(spi.WaitForPushes("SHFE|O|CU|2309C60000", 1));
  EXPECT_EQ(api_->UnsubscribeAll(&spi), 2);
  EXPECT_EQ(api_->GetSnapshot("NO|SUCH|CODE", &snap), 0);
  EXPECT_EQ(api_->GetDepth("SHFE|F|CU|2309", nullptr, &ask), 0);
}

// simfront lists the calendar spread SP a2305&a2309 and, as a data vendor
// does, its own spread of the same months (SPD|s|A|2305|2309): the store
// keeps the latter under its legs, on exchange "SPD", paired with the
// listed spread, and quotes it from the server.
TEST_F(BaseQuote, TheVendorsCalendarSpreadStandsUnderItsLegsPairedWithTheListedSpread) {
  const std::string spread = "DCE|F|A|2305-DCE|F|A|2309";
  const korvane::TContract* c = Find(spread);
  ASSERT_NE(c, nullptr) << sim_->Output();
  ASSERT_NE(c->Commodity, nullptr);
  EXPECT_STREQ(c->Commodity->Core.CommodityNo, "SPD|s|A");
  ASSERT_NE(c->Commodity->Exchange, nullptr);
  EXPECT_STREQ(c->Commodity->Exchange->ExchangeNo, "SPD");
  EXPECT_EQ(Find("SPD|s|A|2305|2309"), nullptr) << "never under the server's code";
  ASSERT_NE(Find("DCE|S|A|2305|2309"), nullptr);
  EXPECT_EQ(api_->Store().SpdPairOf(spread), "DCE|S|A|2305|2309");
  EXPECT_EQ(api_->Store().SpdPairOf("DCE|S|A|2305|2309"), spread);

  QuoteRecorder spi;
  const char keys[1][101] = {"DCE|F|A|2305-DCE|F|A|2309"};
  ASSERT_GE(api_->SubscribeQuote(keys, 1, &spi), 1);
  ASSERT_TRUE(spi.WaitForPushes(spread, 2)) << sim_->Output();
  korvane::TQuoteSnapshot snap{};
  ASSERT_EQ(api_->GetSnapshot(spread.c_str(), &snap), 1);
  ASSERT_EQ(snap.Fields[korvane::kFieldBidPrice].Set, 1);
  ASSERT_EQ(snap.Fields[korvane::kFieldAskPrice].Set, 1);
  double bid = 0, ask = 0;
  std::memcpy(&bid, snap.Fields[korvane::kFieldBidPrice].Value, 8);
  std::memcpy(&ask, snap.Fields[korvane::kFieldAskPrice].Value, 8);
  EXPECT_LT(bid, ask);
  api_->UnsubscribeAll(&spi);
}

TEST_F(BaseQuote, ClockSessionsGiveEveryMinuteOfTheDay) {
  const std::uint32_t date = 20240110;
  for (const char* commodity : {"SHFE|F|CU", "ZCE|F|SR", "CFFEX|F|IF"}) {
    EXPECT_EQ(api_->GetTimeBucketCount(commodity, date), 2) << commodity;
    EXPECT_EQ(api_->GetContractTimeBucketCount(commodity, date), 1440) << commodity;
  }
  EXPECT_GE(api_->GetCommodityTemplateCount(), 10);
  EXPECT_EQ(api_->GetTimeTemplateCount(), 2);  // one template, its two entries
}

class ExchangeHours : public BaseQuote {
 protected:
  // The generated listing: its products carry their exchanges' hours.
  std::string MarketSettings() override {
    return "Sessions=exchange\nInstruments=" + std::string(KORVANE_DIST) + "/config/simfront/instruments.csv\n";
  }
};

TEST_F(ExchangeHours, EachProductKeepsItsOwnHours) {
  const std::uint32_t date = 20240110;
  struct Case {
    const char* commodity;
    int sessions, minutes;
  } cases[] = {
      {"SHFE|F|CU", 8, 240 + 75 + 60 + 90 + 2},  // night to 01:00, two opening points
      {"ZCE|F|SR", 8, 120 + 75 + 60 + 90 + 1},   // ZCE counts one opening point
      {"CFFEX|F|IF", 4, 120 + 120 + 1},          // 09:30 opening point
      {"GFEX|F|SI", 6, 75 + 60 + 90 + 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(api_->GetTimeBucketCount(c.commodity, date), c.sessions) << c.commodity;
    EXPECT_EQ(api_->GetContractTimeBucketCount(c.commodity, date), c.minutes) << c.commodity;
  }
  // Every contract of the generated listing has its commodity in the shipped files.
  const std::vector<std::string> keys = KeysOf(root_ + "/serverconfig/BaseData/VornApi.ContractName.pub");
  ASSERT_GT(keys.size(), 100u);
  for (const std::string& key : keys) EXPECT_NE(Find(key), nullptr) << key;
  // The fund options form their chains on the funds (kind 'S').
  for (const char* fund : {"510050", "510300"}) {
    const std::string commodity = std::string("SSE|O|") + fund + "M";
    const korvane::TOptionSeries* series[8] = {};
    ASSERT_GE(api_->GetOptionSeries(commodity.c_str(), "", series, 8, true), 1) << commodity;
    ASSERT_NE(series[0]->Underlying, nullptr);
    EXPECT_EQ(std::string(series[0]->Underlying->ContractNo), std::string("SSE|T|FUNDS|") + fund);
    const korvane::TStrike* strikes[16] = {};
    ASSERT_GE(api_->GetStrikes(series[0]->SeriesNo, 0, strikes, 16), 1) << series[0]->SeriesNo;
    EXPECT_NE(strikes[0]->Put, nullptr);
  }
  // The strike texts of the fund options (reply 2978).
  const int texts = api_->GetContractTagCount();
  ASSERT_GT(texts, 0);
  std::vector<char> rows(112 * static_cast<std::size_t>(texts));
  ASSERT_EQ(api_->GetContractTags("", rows.data(), texts, true), texts);
  for (int i = 0; i < texts; ++i) {
    const std::string code = &rows[112 * static_cast<std::size_t>(i)];
    const std::string text = &rows[112 * static_cast<std::size_t>(i) + 101];
    EXPECT_TRUE(code.rfind("SSE|O|", 0) == 0 || code.rfind("SZSE|O|", 0) == 0) << code;
    // The code's strike in thousandths, the text in the commodity's places.
    const std::size_t letter = code.find_last_of("CP");
    ASSERT_NE(letter, std::string::npos) << code;
    EXPECT_NEAR(std::atof(text.c_str()) * 1000, std::atof(code.c_str() + letter + 1), 1e-6) << code << " " << text;
    EXPECT_EQ(text.size() - text.find('.'), 5u) << text;
  }
  // The night's minutes after midnight belong to the next day.
  const auto* first = static_cast<const korvane::TTimeSlot*>(api_->GetContractTimeBuckets("SHFE|F|CU", 1, date));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::uint32_t{first->Begin}, 210000000u);
}

// savestockcode 1: the stock codes (SSE and SZSE, no options) of the
// contract table are written once the base data is complete.
class StockCodeSaving : public BaseQuote {
 protected:
  std::string MarketSettings() override {
    return "Instruments=" + std::string(KORVANE_DIST) + "/config/simfront/instruments.csv\n";
  }
  std::string FeedSettings() override { return "savestockcode=1\n"; }
};

TEST_F(StockCodeSaving, TheFundsOfTheListingAreWrittenWithoutTheirOptions) {
  std::ifstream in(server_ + "/stockcode.txt", std::ios::binary);
  ASSERT_TRUE(in) << "no stockcode.txt";
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* fund : {"SSE|T|FUNDS|510050\r\n", "SSE|T|FUNDS|510300\r\n", "SZSE|T|FUNDS|159919\r\n"})
    EXPECT_NE(text.find(fund), std::string::npos) << fund << " in " << text;
  EXPECT_EQ(text.find("|O|"), std::string::npos) << text;
  EXPECT_EQ(text.find("SHFE"), std::string::npos) << text;
}

}  // namespace
