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

// Remembers, per contract, the last price pushed and how many pushes came.
class QuoteRecorder : public korvane::IVQuoteDataSpi {
 public:
  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override {
    if (change == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const korvane::TQuoteField& f = contract->Snapshot->Fields[korvane::kFieldLast];
    double last = 0;
    std::memcpy(&last, f.Value, 8);
    if (f.Set) last_[contract->ContractNo] = last;
    ++pushes_[contract->ContractNo];
    cv_.notify_all();
  }
  bool WaitForPushes(const std::string& code, int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, 30s, [&] { return pushes_[code] >= n; });
  }
  double Last(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_[code];
  }
  int Pushes(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushes_[code];
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::string, double> last_;
  std::map<std::string, int> pushes_;
};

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
    return "Sessions=exchange\nInstruments=" KORVANE_DIST "/config/simfront/instruments.csv\n";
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
    return "Instruments=" KORVANE_DIST "/config/simfront/instruments.csv\n";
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

// The user's spreads stored in the settings store (its shared fake, loaded
// as the plug-in) become self-defined spreads when the base data is
// complete; one whose leg no longer exists is removed from the store.
class StoredSpreads : public BaseQuote {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/marketfeed-settings-XXXXXX";
    fakeDir_ = ::mkdtemp(tmpl);
    ::setenv("KORVANE_SETTINGSSTORE_FAKE_DIR", fakeDir_.c_str(), 1);
    fake_ = ::dlopen(SETTINGSSTORE_FAKE_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fake_, nullptr) << ::dlerror();
    auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(fake_, "OnPluginInit"));
    auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(fake_, "CreatePluginApi"));
    ASSERT_TRUE(init && create);
    init(nullptr);
    settings_ = static_cast<korvane::ISettingsStore*>(create(L"9.5.0.1"));
    ASSERT_NE(settings_, nullptr);
    control_ = std::make_unique<korvane::testing::FakePluginControl>(fakeDir_, "SettingsStore");
    ASSERT_TRUE(control_->Send("spread " + Hex(Config("calendar", "SHFE|F|CU|2309", "SHFE|F|CU|2310"))));
    ASSERT_TRUE(control_->Send("spread " + Hex(Config("gone", "SHFE|F|CU|2309", "SHFE|F|CU|2399"))));
    ASSERT_TRUE(control_->Send("spread " + Hex(Config("soybean", "DCE|F|A|2305", "DCE|F|A|2309"))));
    ASSERT_TRUE(control_->Sync());
    marketfeed::SetSettingsStore(settings_);
    BaseQuote::SetUp();
  }
  void TearDown() override {
    BaseQuote::TearDown();
    marketfeed::SetSettingsStore(nullptr);
    control_.reset();
    if (fake_ != nullptr) {
      if (auto free = reinterpret_cast<OnPluginFreeFn>(::dlsym(fake_, "OnPluginFree"))) free();
      ::dlclose(fake_);
    }
    std::error_code ec;
    fs::remove_all(fakeDir_, ec);
  }
  static korvane::TSpreadConfig Config(const char* key, const char* a, const char* b) {
    korvane::TSpreadConfig c{};
    std::snprintf(c.SpreadKey, sizeof c.SpreadKey, "%s", key);
    std::snprintf(c.SpreadName, sizeof c.SpreadName, "%s", key);
    std::memcpy(c.LegDirection, "BS", 2);
    std::snprintf(c.LegContract[0], 101, "%s", a);
    std::snprintf(c.LegContract[1], 101, "%s", b);
    c.LegValue[0] = c.LegValue[1] = 1;
    c.LegCount = 2;
    std::snprintf(c.Formula, sizeof c.Formula, "%s", "A-B");
    c.ByteValue = 1;
    return c;
  }
  static std::string Hex(const korvane::TSpreadConfig& c) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(&c);
    for (std::size_t i = 0; i < sizeof c; ++i) out += kDigits[p[i] >> 4], out += kDigits[p[i] & 15];
    return out;
  }

  std::string fakeDir_;
  void* fake_ = nullptr;
  korvane::ISettingsStore* settings_ = nullptr;
  std::unique_ptr<korvane::testing::FakePluginControl> control_;
};

// Checks each spread push against the legs as they stand during the call
// (the legs change only on the receive thread that makes the call).
class SpreadRecorder : public korvane::IVQuoteDataSpi {
 public:
  explicit SpreadRecorder(korvane::IVornApi* api) : api_(api) {}
  void OnSpreadQuote(const void* spread, const korvane::TQuoteChange*) override {
    const auto* d = static_cast<const korvane::TContractDetail*>(spread);
    korvane::TQuoteSnapshot a{}, b{};
    const bool legs = api_->GetSnapshot("SHFE|F|CU|2309", &a) == 1 && api_->GetSnapshot("SHFE|F|CU|2310", &b) == 1;
    std::lock_guard<std::mutex> lock(mutex_);
    codes_.emplace_back(d->ContractNo);
    if (legs && d->Snapshot != nullptr && d->Snapshot->Fields[korvane::kFieldBidPrice].Set == 1) {
      double spreadBid, aBid, bAsk;
      std::memcpy(&spreadBid, d->Snapshot->Fields[korvane::kFieldBidPrice].Value, 8);
      std::memcpy(&aBid, a.Fields[korvane::kFieldBidPrice].Value, 8);
      std::memcpy(&bAsk, b.Fields[korvane::kFieldAskPrice].Value, 8);
      checked_ += 1;
      mismatched_ += std::fabs(spreadBid - (aBid - bAsk)) > 1e-6;
    }
    cv_.notify_all();
  }
  bool WaitForChecked(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, 30s, [&] { return checked_ >= n; });
  }
  int Mismatched() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mismatched_;
  }
  std::vector<std::string> Codes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return codes_;
  }

 private:
  korvane::IVornApi* api_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> codes_;
  int checked_ = 0, mismatched_ = 0;
};

TEST_F(StoredSpreads, AStoredSpreadIsQuotedFromTheMarketAndARefusedOneStaysInTheStore) {
  EXPECT_EQ(api_->GetStockCount('S'), 2);
  // The listed soybean spread (SP a2305&a2309) is the one exchange spread.
  EXPECT_EQ(api_->GetStockCount('E'), 1);
  EXPECT_EQ(api_->GetStockCount('N'), 3);
  korvane::TContractDetail all[4]{};
  ASSERT_EQ(api_->GetContractDetails("", all, 4, true, 'N'), 3);
  EXPECT_STREQ(all[0].ContractNo, "DCE|S|A|2305|2309");
  ASSERT_NE(all[0].Legs[1], nullptr);
  EXPECT_STREQ(all[0].Legs[1]->ContractNo, "DCE|F|A|2309");
  EXPECT_STREQ(all[0].Formula, "A-B");
  EXPECT_EQ(all[0].LegDirect[1], 'S');
  EXPECT_STREQ(all[1].ContractNo, "DCE|F|A|2305-DCE|F|A|2309");
  EXPECT_EQ(api_->GetContractDetails("DCE|S|A|2305|2309", all, 4, true, 'N'), 2);  // on into the own ones
  EXPECT_EQ(api_->GetContractDetails("DCE|S|A|2305|2309", all, 4, false, 'N'), 1);
  // The spread map (slots 78/79) lists the exchange's spread with its legs'
  // text; the user's spread over the same legs is no entry of its own.
  ASSERT_EQ(api_->GetSpreadContractCount(), 1);
  char rows[2][202] = {};
  ASSERT_EQ(api_->GetSpreadContracts("", rows, 2, true), 1);
  EXPECT_STREQ(rows[0], "DCE|S|A|2305|2309");
  EXPECT_STREQ(rows[0] + 101, "DCE|F|A|2305-DCE|F|A|2309");
  EXPECT_EQ(api_->GetSpreadContracts("DCE|S|A|2305|2309", rows, 2, true), 0);
  korvane::TContractDetail details[2]{};
  ASSERT_EQ(api_->GetContractDetails("", details, 2, true, 'S'), 2);
  EXPECT_EQ(std::string(details[0].ContractNo), "DCE|F|A|2305-DCE|F|A|2309");
  const std::string code = "SHFE|F|CU|2309-SHFE|F|CU|2310";
  EXPECT_EQ(std::string(details[1].ContractNo), code);
  // Its trading time is its legs' (simfront's clock: the whole day).
  ASSERT_EQ(api_->GetSessionCount(code.c_str()), 1);
  const std::uint16_t* session = api_->GetSession(code.c_str(), 0);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session[0], 0);
  EXPECT_EQ(session[1], 1440);
  EXPECT_EQ(api_->GetSession(code.c_str(), 1), nullptr);
  EXPECT_EQ(api_->GetSessionCount("SHFE|F|CU|2309"), 0);  // not a spread
  // The refused spread (a month not listed) stays in the user's set-up.
  EXPECT_EQ(settings_->GetSpreadCount(), 3);
  EXPECT_TRUE(control_->Calls("DeleteSpread").empty());
  // The soybean calendar spread is the one the exchange lists: it is
  // quoted with its legs.
  char soybean[1][101] = {"DCE|F|A|2305-DCE|F|A|2309"};
  QuoteRecorder listed;
  EXPECT_EQ(api_->SubscribeQuote(soybean, 1, &listed), 3);
  EXPECT_EQ(api_->UnsubscribeAll(&listed), 3);

  SpreadRecorder spi(api_.get());
  char keys[1][101] = {};
  std::snprintf(keys[0], 101, "%s", code.c_str());
  EXPECT_EQ(api_->SubscribeQuote(keys, 1, &spi), 2);  // its two legs
  ASSERT_TRUE(spi.WaitForChecked(3));
  EXPECT_EQ(spi.Mismatched(), 0);
  EXPECT_EQ(spi.Codes().front(), code);
  korvane::TQuoteSnapshot snap{};
  EXPECT_EQ(api_->GetSnapshot(code.c_str(), &snap), 1);
  EXPECT_EQ(api_->UnsubscribeAll(&spi), 2);
}

// History of source 0 against simfront's history and quote servers: prices
// move only when the test steps the market ("tick"), so simfront's answers
// to a second, direct request are the ones MarketFeed received.
class HistoryOnSimfront : public BaseQuote {
 protected:
  std::string MarketSettings() override { return "TickMs=86400000\n"; }

  // One plain request (header and body) on a simfront port; the payloads of
  // its answers up to the one of command `until`.
  std::vector<std::vector<std::uint8_t>> Exchange(int port, std::uint16_t command, const std::vector<std::uint8_t>& body,
                                                  std::uint16_t until) {
    std::vector<std::vector<std::uint8_t>> payloads;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ADD_FAILURE() << "no connection to port " << port;
      if (fd >= 0) ::close(fd);
      return payloads;
    }
    std::vector<std::uint8_t> frame(4 + 56 + body.size(), 0);
    frame[0] = 'C';
    frame[1] = '1';
    const std::uint16_t length = static_cast<std::uint16_t>(56 + body.size());
    std::memcpy(frame.data() + 2, &length, 2);
    frame[4] = 4;
    std::memcpy(frame.data() + 4 + 16, &command, 2);
    const std::uint32_t id = 901;
    std::memcpy(frame.data() + 4 + 18, &id, 4);
    std::memcpy(frame.data() + 60, body.data(), body.size());
    EXPECT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    std::vector<std::uint8_t> buffer;
    for (bool done = false; !done;) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 10000) <= 0) break;
      std::uint8_t chunk[65536];
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      buffer.insert(buffer.end(), chunk, chunk + n);
      while (buffer.size() >= 4) {
        std::uint16_t len;
        std::memcpy(&len, buffer.data() + 2, 2);
        if (buffer.size() < 4u + len) break;
        payloads.emplace_back(buffer.begin() + 4, buffer.begin() + 4 + len);
        buffer.erase(buffer.begin(), buffer.begin() + 4 + len);
        std::uint16_t c;
        std::memcpy(&c, payloads.back().data() + 16, 2);
        done = done || c == until;
      }
    }
    ::close(fd);
    return payloads;
  }
  // simfront's bars of a contract, newest first, as it answers 2836.
  std::vector<korvane::CltHisQuoteData> SimfrontBars(const std::string& code, char kind, std::uint32_t wanted) {
    std::vector<std::uint8_t> request(72, 0);
    std::memcpy(request.data(), &wanted, 4);
    std::memcpy(request.data() + 4, code.data(), code.size());
    request[55] = static_cast<std::uint8_t>(kind);
    std::vector<korvane::CltHisQuoteData> bars;
    for (const auto& p : Exchange(sim_->historyPort(), 2836, request, 2833)) {
      std::uint16_t command, count;
      std::memcpy(&command, p.data() + 16, 2);
      std::memcpy(&count, p.data() + 29, 2);
      if (command != 2834 || p.size() < 56 + 52 + 96u * count) continue;
      for (std::uint16_t i = 0; i < count; ++i) {
        korvane::CltHisQuoteData b;
        std::memcpy(&b, p.data() + 56 + 52 + 96 * i, 96);
        bars.push_back(b);
      }
    }
    return bars;
  }
  // Subscribes the contract's quotes and waits for the first.
  void Quoted(const std::string& code, QuoteRecorder* quotes) {
    char keys[1][101] = {};
    std::snprintf(keys[0], sizeof keys[0], "%s", code.c_str());
    ASSERT_EQ(api_->SubscribeQuote(keys, 1, quotes), 1);
    ASSERT_TRUE(quotes->WaitForPushes(code, 1));
  }
  double LastPrice(const std::string& code) {
    korvane::TQuoteSnapshot s{};
    if (api_->GetSnapshot(code.c_str(), &s) != 1 || !s.Fields[korvane::kFieldLast].Set) return 0;
    double last;
    std::memcpy(&last, s.Fields[korvane::kFieldLast].Value, 8);
    return last;
  }
};

// Records the history callbacks and lets the test wait for one.
class HisRecorder : public korvane::IVHisQuoteSpi {
 public:
  void OnHisQuote(const char* key, char kind, std::int32_t requestId) override {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back({key, kind, requestId});
    cv_.notify_all();
  }
  // Time lines and ranges are recorded as kinds 'L' and 'R' (the series
  // kind in `start` of the range record).
  void OnTimeLine(const char* key, std::int32_t kind, std::int32_t requestId) override {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back({key, 'L', requestId, static_cast<std::uint64_t>(kind)});
    cv_.notify_all();
  }
  void OnHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t end,
                      std::int32_t requestId) override {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back({key, 'R', requestId, start, end, kind});
    cv_.notify_all();
  }
  // The first record of a kind and request id for the key (waiting for it).
  bool WaitRecord(const std::string& key, char what, std::int32_t id, std::uint64_t* start, std::uint64_t* end,
                  char* kind) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto match = [&](const Seen& s) { return s.key == key && s.kind == what && s.id == id && (what != 'R' || s.rangeKind == *kind); };
    if (!cv_.wait_for(lock, 30s, [&] { return std::any_of(seen_.begin(), seen_.end(), match); })) return false;
    const Seen& s = *std::find_if(seen_.begin(), seen_.end(), match);
    *start = s.start;
    *end = s.end;
    return true;
  }
  int Count(const std::string& key, char kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(
        std::count_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.key == key && s.kind == kind; }));
  }
  bool WaitFor(const std::string& key, char kind, std::int32_t id, int count = 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, 30s, [&] {
      return std::count_if(seen_.begin(), seen_.end(), [&](const Seen& s) {
               return s.key == key && s.kind == kind && (id < 0 || s.id == id);
             }) >= count;
    });
  }

 private:
  struct Seen {
    std::string key;
    char kind;
    std::int32_t id;
    std::uint64_t start = 0, end = 0;
    char rangeKind = 0;
  };
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Seen> seen_;
};

class SortRecorder : public korvane::IVQuoteFuncSpi {
 public:
  void OnSortRsp(std::int32_t requestId) override {
    std::lock_guard<std::mutex> lock(mutex_);
    done_.push_back(requestId);
    cv_.notify_all();
  }
  bool WaitFor(std::int32_t id) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, 30s, [&] { return std::find(done_.begin(), done_.end(), id) != done_.end(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::int32_t> done_;
};

TEST_F(HistoryOnSimfront, MinuteBarsArriveAsSimfrontSendsThemAndTheLastBarFollowsTheLiveQuotes) {
  const std::string code = "SHFE|F|CU|2309";
  QuoteRecorder quotes;
  ASSERT_NO_FATAL_FAILURE(Quoted(code, &quotes));
  HisRecorder his;
  std::int32_t id = 0;
  // 500 bars: two pages of simfront's (300 and 200) under one request id.
  ASSERT_EQ(api_->SubscribeHisQuote(code.c_str(), 'M', 1, 500, &id, &his, 0), 1);
  EXPECT_GT(id, 1);
  ASSERT_TRUE(his.WaitFor(code, 'M', id)) << sim_->Output();
  std::vector<korvane::CltHisQuoteData> held(600);
  const int n = api_->GetHisQuote(code.c_str(), 'M', 1, 0, 0, held.data(), 600, 0);
  const std::vector<korvane::CltHisQuoteData> sent = SimfrontBars(code, 'M', 500);
  ASSERT_EQ(sent.size(), 500u);
  // A live bar of the subscription's first quote may stand before them.
  ASSERT_GE(n, 500);
  ASSERT_LE(n, 501);
  const int offset = n - 500;
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    const korvane::CltHisQuoteData& a = held[offset + i];
    const korvane::CltHisQuoteData& b = sent[i];
    ASSERT_EQ(a.DateTimeStamp, b.DateTimeStamp);
    EXPECT_EQ(a.Close, b.Close);
    EXPECT_EQ(a.Open, b.Open);
    EXPECT_EQ(a.High, b.High);
    EXPECT_EQ(a.Low, b.Low);
    EXPECT_EQ(a.Qty, b.Qty);
  }
  // Each step of the market reaches the newest bar with the quote (the
  // history callbacks hear kind 0 for a live update).
  for (int step = 1; step <= 3; ++step) {
    const int before = his.Count(code, 0), pushed = quotes.Pushes(code);
    ASSERT_EQ(sim_->Control("tick"), "OK");  // every step trades
    ASSERT_TRUE(quotes.WaitForPushes(code, pushed + 1));
    ASSERT_TRUE(his.WaitFor(code, 0, 0, before + 1)) << step;
    korvane::CltHisQuoteData newest{};
    ASSERT_EQ(api_->GetHisQuote(code.c_str(), 'M', 1, 0, 0, &newest, 1, 0), 1);
    EXPECT_EQ(newest.Close, LastPrice(code)) << step;
  }
  // ... and simfront's own bars of the day agree with it.
  const std::vector<korvane::CltHisQuoteData> after = SimfrontBars(code, 'M', 1);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].Close, LastPrice(code));
  EXPECT_EQ(api_->UnsubscribeHisQuote(code.c_str(), &his), 0);
  api_->UnsubscribeAll(&quotes);
}

// simfront trades around the clock on today's trading day: a live quote
// updates today's daily bar, dated today (a weekend's quotes belong to
// Monday), never a bar of the next weekday.
TEST_F(HistoryOnSimfront, TodaysDailyBarCarriesTodaysDate) {
  const std::string code = "SHFE|F|CU|2309";
  QuoteRecorder quotes;
  ASSERT_NO_FATAL_FAILURE(Quoted(code, &quotes));
  HisRecorder his;
  std::int32_t id = 0;
  ASSERT_EQ(api_->SubscribeHisQuote(code.c_str(), 'D', 1, 20, &id, &his, 0), 1);
  ASSERT_TRUE(his.WaitFor(code, 'D', id)) << sim_->Output();
  const int before = his.Count(code, 0), pushed = quotes.Pushes(code);
  ASSERT_EQ(sim_->Control("tick"), "OK");
  ASSERT_TRUE(quotes.WaitForPushes(code, pushed + 1));
  ASSERT_TRUE(his.WaitFor(code, 0, 0, before + 1));
  korvane::CltHisQuoteData newest[2]{};
  ASSERT_EQ(api_->GetHisQuote(code.c_str(), 'D', 1, 0, 0, newest, 2, 0), 2);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::tm day = local;
  day.tm_mday += local.tm_wday == 6 ? 2 : local.tm_wday == 0 ? 1 : 0;  // a weekend belongs to Monday
  day.tm_hour = 12;
  std::mktime(&day);
  const std::uint32_t today =
      static_cast<std::uint32_t>((day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday);
  EXPECT_EQ(+newest[0].TradeDate, today);
  EXPECT_LT(+newest[1].TradeDate, today);
  EXPECT_EQ(newest[0].Close, LastPrice(code));
  api_->UnsubscribeHisQuote(code.c_str(), &his);
  api_->UnsubscribeAll(&quotes);
}

TEST_F(HistoryOnSimfront, UnknownContractsAndFuturesTimeLinesAreRefusedAndDayBarsReachBackYears) {
  HisRecorder his;
  std::int32_t id = 0;
  EXPECT_EQ(api_->SubscribeHisQuote("SHFE|F|CU|1999", 'M', 1, 10, &id, &his, 0), 0);
  EXPECT_EQ(api_->SubscribeHisQuote("NOPE|F|XX|2309", 'D', 1, 10, &id, &his, 0), 0);
  EXPECT_EQ(api_->SubscribeTimeLine("SHFE|F|CU|2309", 'M', 1, 10, &id, &his), 0);
  const std::string code = "DCE|F|M|2309";
  ASSERT_EQ(api_->SubscribeHisQuote(code.c_str(), 'D', 1, 1000, &id, &his, 0), 1);
  ASSERT_TRUE(his.WaitFor(code, 'D', id));
  std::vector<korvane::CltHisQuoteData> days(1000);
  const int n = api_->GetHisQuote(code.c_str(), 'D', 1, 0, 0, days.data(), 1000, 0);
  ASSERT_EQ(n, 1000);  // about four years of weekdays
  for (int i = 1; i < n; ++i) ASSERT_LT(days[i].DateTimeStamp, days[i - 1].DateTimeStamp) << i;
  // Held now: a second subscriber is answered at once, and counting agrees
  // with reading.
  HisRecorder other;
  EXPECT_EQ(api_->SubscribeHisQuote(code.c_str(), 'D', 1, 100, &id, &other, 0), 2);
  EXPECT_EQ(api_->CountHisQuoteEx(code.c_str(), 'D', 1, days[9].DateTimeStamp), 10);
  // Asked again from scratch: a new request, told to both, the same bars.
  std::int32_t again = 0;
  ASSERT_EQ(api_->RequestHisData(code.c_str(), 'D', &again), 1);
  EXPECT_NE(again, id);
  ASSERT_TRUE(his.WaitFor(code, 'D', again));
  ASSERT_TRUE(other.WaitFor(code, 'D', again));
  std::vector<korvane::CltHisQuoteData> reread(1000);
  ASSERT_EQ(api_->GetHisQuote(code.c_str(), 'D', 1, 0, 0, reread.data(), 1000, 0), n);
  EXPECT_EQ(reread[n - 1].DateTimeStamp, days[n - 1].DateTimeStamp);
  EXPECT_EQ(reread[0].Close, days[0].Close);
  api_->UnsubscribeHisQuote(code.c_str(), &other);
  api_->UnsubscribeHisQuote(code.c_str(), &his);
}

// simfront keeps no history under a main contract's code: the empty answer
// is asked again under the month the main contract stands for.
TEST_F(HistoryOnSimfront, AMainContractsHistoryIsTheMonthItStandsFor) {
  const std::string main = "SHFE|Z|CU|MAIN";
  HisRecorder his;
  std::int32_t id = 0;
  ASSERT_EQ(api_->SubscribeHisQuote(main.c_str(), 'D', 1, 20, &id, &his, 0), 1);
  ASSERT_TRUE(his.WaitFor(main, 'D', id)) << sim_->Output();
  std::vector<korvane::CltHisQuoteData> held(20);
  const int n = api_->GetHisQuote(main.c_str(), 'D', 1, 0, 0, held.data(), 20, 0);
  const std::vector<korvane::CltHisQuoteData> month = SimfrontBars("SHFE|F|CU|2309", 'D', 20);
  ASSERT_EQ(n, 20);
  ASSERT_EQ(month.size(), 20u);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(held[i].DateTimeStamp, month[i].DateTimeStamp) << i;
    EXPECT_EQ(held[i].Close, month[i].Close) << i;
  }
  api_->UnsubscribeHisQuote(main.c_str(), &his);
}

TEST_F(HistoryOnSimfront, AServerSortOfSimfrontContractsReachesOnSortRsp) {
  SortRecorder funcs;
  api_->RegisterFuncSpi(&funcs);
  const char keys[3][101] = {"SHFE|F|CU|2309", "DCE|F|M|2309", "ZCE|F|SR|401"};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(sim_->Control("tick"), "OK");  // changes to sort by
  std::int32_t id = 0;
  ASSERT_EQ(api_->RequestSort(keys, 3, '1', &id), 3);
  ASSERT_TRUE(funcs.WaitFor(id)) << sim_->Output();
  ASSERT_EQ(api_->GetSortCount(id), 3);
  korvane::TSortRow rows[3] = {};
  ASSERT_EQ(api_->GetSortRows(id, "", rows, 3), 3);
  std::set<std::string> codes;
  double previous = 1e300;
  for (const korvane::TSortRow& r : rows) {
    codes.insert(r.ContractNo);
    double v;
    std::memcpy(&v, r.Value, 8);
    EXPECT_LE(v, previous) << r.ContractNo;  // simfront sorts by the change, largest first
    previous = v;
  }
  EXPECT_EQ(codes, (std::set<std::string>{keys[0], keys[1], keys[2]}));
  // Paging from a row's key gives the rows after it.
  korvane::TSortRow rest[3] = {};
  EXPECT_EQ(api_->GetSortRows(id, rows[0].ContractNo, rest, 3), 2);
  EXPECT_STREQ(rest[0].ContractNo, rows[1].ContractNo);
  api_->UnregisterFuncSpi(&funcs);
}


TEST_F(HistoryOnSimfront, ARangeOfMinuteBarsIsToldWithTheCallersStartAndReadAsSimfrontSentIt) {
  const std::string code = "SHFE|F|CU|2309";
  const std::vector<korvane::CltHisQuoteData> all = SimfrontBars(code, 'M', 100);
  ASSERT_EQ(all.size(), 100u);
  const std::uint64_t start = all[60].DateTimeStamp, end = all[10].DateTimeStamp;
  const auto date = [](std::uint64_t t) { return static_cast<std::int32_t>(t / 1000000000ull); };
  const auto time = [](std::uint64_t t) { return static_cast<std::int32_t>(t % 1000000000ull); };
  HisRecorder his;
  std::int32_t id = 0;
  ASSERT_EQ(api_->SubscribeHisQuoteEx(code.c_str(), 'M', start, date(end), time(end), &id, &his), 1);
  std::uint64_t toldStart = 0, toldEnd = 0;
  char kind = 'M';
  ASSERT_TRUE(his.WaitRecord(code, 'R', id, &toldStart, &toldEnd, &kind)) << sim_->Output();
  EXPECT_EQ(toldStart, start);
  EXPECT_EQ(toldEnd, end);
  std::vector<korvane::CltHisQuoteData> bars(200);
  const int n =
      api_->GetHisQuoteEx(code.c_str(), 'M', date(start), time(start), date(end), time(end), 1, 0, 0, bars.data(), 200);
  // simfront sends the bars from the start up to (not including) the end.
  ASSERT_EQ(n, 50);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(bars[i].DateTimeStamp, all[11 + i].DateTimeStamp) << i;
    EXPECT_EQ(bars[i].Close, all[11 + i].Close) << i;
  }
  EXPECT_EQ(api_->UnsubscribeHisQuoteEx(code.c_str(), 'M', date(start), time(start), date(end), time(end), &his), 0);
  EXPECT_EQ(api_->GetHisQuoteEx(code.c_str(), 'M', date(start), time(start), date(end), time(end), 1, 0, 0,
                                bars.data(), 200),
            0);
}

// simfront's option time lines are the day's trades of the option: before
// the market has stepped the answer is empty (told, nothing to read, and the
// exhausted series is complete at once); after it, MarketFeed holds the
// points simfront sends, and each step of the market reaches the newest one.
TEST_F(HistoryOnSimfront, AnOptionTimeLineHoldsTheDaysPointsSimfrontSendsAndFollowsTheLiveQuotes) {
  const std::string code = "SHFE|O|CU|2309C60000";
  HisRecorder his;
  std::int32_t id = 0;
  std::uint64_t kind = 0, unused = 0;
  char none = 0;
  korvane::TTimeLinePoint points[64] = {};
  // No trade yet: simfront's 'D' answer is empty.
  ASSERT_EQ(api_->SubscribeTimeLine(code.c_str(), 'D', 1, 30, &id, &his), 1);
  ASSERT_TRUE(his.WaitRecord(code, 'L', id, &kind, &unused, &none)) << sim_->Output();
  EXPECT_EQ(kind, static_cast<std::uint64_t>('D'));
  EXPECT_EQ(api_->GetTimeLine(code.c_str(), 'D', 1, 0, 0, 0, points, 4), 0);
  EXPECT_EQ(api_->SubscribeTimeLine(code.c_str(), 'D', 1, 30, &id, &his), 2);

  QuoteRecorder quotes;
  const char keys[1][101] = {"SHFE|O|CU|2309C60000"};
  // The time line has already subscribed the option's quote for MarketFeed.
  EXPECT_EQ(api_->SubscribeQuote(keys, 1, &quotes), 0);
  for (int step = 1; step <= 3; ++step) {
    const int pushed = quotes.Pushes(code);
    ASSERT_EQ(sim_->Control("tick"), "OK");  // every step trades
    ASSERT_TRUE(quotes.WaitForPushes(code, pushed + 1)) << step;
  }
  // The newest point of a series reaches the last price (the time line is
  // updated on the quote link's thread beside the quote's own push).
  auto reachesLast = [&](char series) {
    for (int i = 0; i < 2000; ++i) {
      korvane::TTimeLinePoint newest{};
      if (api_->GetTimeLine(code.c_str(), series, series == 'T' ? 0 : 1, 0, 0, 0, &newest, 1) == 1 &&
          newest.OptionValue == LastPrice(code))
        return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  };
  // The exhausted 'D' series took the live trades: one point for the day
  // at the last price, valued as the quote's analytics.
  ASSERT_TRUE(his.WaitFor(code, 'L', 0));
  ASSERT_TRUE(reachesLast('D'));
  korvane::TQuoteSnapshot snap{};
  ASSERT_EQ(api_->GetSnapshot(code.c_str(), &snap), 1);
  double volatility = 0;
  ASSERT_TRUE(snap.Fields[31].Set);
  std::memcpy(&volatility, snap.Fields[31].Value, 8);
  ASSERT_EQ(api_->GetTimeLine(code.c_str(), 'D', 1, 0, 0, 0, points, 4), 1);
  EXPECT_EQ(points[0].OptionValue, LastPrice(code));
  EXPECT_EQ(points[0].ImpliedVolatility, volatility);

  // Per minute: MarketFeed holds what simfront sends (newest first; its
  // second request below the oldest point finds nothing more).
  for (const char series : {'M', 'T'}) {
    SCOPED_TRACE(series);
    std::vector<std::uint8_t> request(72, 0);
    std::memcpy(request.data() + 4, code.data(), code.size());
    request[55] = static_cast<std::uint8_t>(series);
    std::vector<korvane::TTimeLinePoint> sent;
    for (const auto& p : Exchange(sim_->historyPort(), 2848, request, 2849)) {
      std::uint16_t command, count;
      std::memcpy(&command, p.data() + 16, 2);
      std::memcpy(&count, p.data() + 29, 2);
      if (command != 2850 || p.size() < 56 + 52 + 72u * count) continue;
      EXPECT_EQ(p[56 + 51], series);
      for (std::uint16_t i = 0; i < count; ++i) {
        korvane::TTimeLinePoint point;
        std::memcpy(&point, p.data() + 56 + 52 + 72 * i, 72);
        sent.push_back(point);
      }
    }
    ASSERT_FALSE(sent.empty());
    if (series == 'T') {
      EXPECT_EQ(sent.size(), 1u);  // one point for the day, counting its trades
      EXPECT_GE(sent[0].Index, 3u);
    }
    ASSERT_EQ(api_->SubscribeTimeLine(code.c_str(), series, 1, 30, &id, &his), 1);
    ASSERT_TRUE(his.WaitRecord(code, 'L', id, &kind, &unused, &none)) << sim_->Output();
    EXPECT_EQ(kind, static_cast<std::uint64_t>(series));
    const int n = api_->GetTimeLine(code.c_str(), series, series == 'T' ? 0 : 1, 0, 0, 0, points, 64);
    ASSERT_EQ(n, static_cast<int>(sent.size()));
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(points[i].Index, sent[i].Index);
      EXPECT_EQ(points[i].TradeDate, sent[i].TradeDate);
      EXPECT_EQ(points[i].DateTimeStamp, sent[i].DateTimeStamp);
      EXPECT_EQ(points[i].OptionValue, sent[i].OptionValue);
      EXPECT_EQ(points[i].Delta, sent[i].Delta);
    }
    EXPECT_EQ(points[0].OptionValue, LastPrice(code));
    EXPECT_EQ(points[0].ImpliedVolatility, volatility);
  }

  // A further step of the market reaches the newest minute point.
  const int live = his.Count(code, 'L');
  const int pushed = quotes.Pushes(code);
  ASSERT_EQ(sim_->Control("tick"), "OK");
  ASSERT_TRUE(quotes.WaitForPushes(code, pushed + 1));
  ASSERT_TRUE(his.WaitFor(code, 'L', -1, live + 1));  // the live notice (id 0)
  EXPECT_TRUE(reachesLast('M'));
  EXPECT_TRUE(reachesLast('T'));
  EXPECT_EQ(api_->UnsubscribeTimeLine(code.c_str(), &his), 0);
  api_->UnsubscribeAll(&quotes);
}

// A subscriber that, inside a callback, waits for another thread's call
// into MarketFeed: that call must not wait for a lock MarketFeed holds
// around the callback.
class CrossCaller : public korvane::IVHisQuoteSpi, public korvane::IVQuoteFuncSpi {
 public:
  ~CrossCaller() { Join(); }
  void OnHisQuote(const char*, char kind, std::int32_t) override { Cross(kind == 0 ? live : history); }
  void OnTimeLine(const char*, std::int32_t, std::int32_t) override { Cross(timeLine); }
  void OnSortRsp(std::int32_t) override { Cross(sort); }
  // The other thread's call per callback kind; each runs once.
  std::function<void()> history, live, timeLine, sort;
  int Returned() {
    std::lock_guard<std::mutex> lock(mutex_);
    return returned_;
  }
  // Waits until n crossings have ended, one way or the other.
  bool WaitCrossed(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return returned_ + stuck_ >= n; });
  }
  int Stuck() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stuck_;
  }
  void Join() {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      threads.swap(threads_);
    }
    for (std::thread& t : threads) t.join();
  }

 private:
  void Cross(std::function<void()>& call) {
    std::function<void()> run;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      run.swap(call);
    }
    if (!run) return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      threads_.emplace_back([run, done] {
        run();
        done->set_value();
      });
    }
    // Bounded: a call stuck behind a lock held around this callback fails
    // the test instead of hanging it (it ends once the callback returns).
    const bool ready = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++(ready ? returned_ : stuck_);
    }
    cv_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::thread> threads_;
  int returned_ = 0, stuck_ = 0;  // under mutex_
};

TEST_F(HistoryOnSimfront, CallbacksMayWaitForOtherThreadsSubscribingReadingAndSorting) {
  const std::string copper = "SHFE|F|CU|2309", meal = "DCE|F|M|2309", sugar = "ZCE|F|SR|401";
  CrossCaller caller;
  HisRecorder other;
  std::int32_t ids[4] = {};
  korvane::CltHisQuoteData bars[10];
  const char sortKeys[1][101] = {"SHFE|F|CU|2309"};
  caller.history = [&] {  // on the history link's thread, beside the completion of copper
    api_->SubscribeHisQuote(meal.c_str(), 'M', 1, 10, &ids[0], &other, 0);
    api_->GetHisQuote(copper.c_str(), 'M', 1, 0, 0, bars, 10, 0);
  };
  caller.live = [&] {  // on the quote link's thread, beside a live update of copper
    api_->SubscribeHisQuote(sugar.c_str(), 'M', 1, 10, &ids[1], &other, 0);
    api_->GetHisQuote(copper.c_str(), 'M', 1, 0, 0, bars, 10, 0);
  };
  caller.sort = [&] { api_->RequestSort(sortKeys, 1, '1', &ids[2]); };
  const std::string option = "SHFE|O|CU|2309C60000";
  caller.timeLine = [&] {  // on the history link's thread, beside the end of the option's time line
    api_->SubscribeHisQuote(option.c_str(), 'D', 1, 10, &ids[3], &other, 0);
    korvane::TTimeLinePoint point;
    api_->GetTimeLine(option.c_str(), 'M', 1, 0, 0, 0, &point, 1);
  };
  api_->RegisterFuncSpi(&caller);
  std::int32_t id = 0;
  ASSERT_EQ(api_->SubscribeHisQuote(copper.c_str(), 'M', 1, 20, &id, &caller, 0), 1);
  HisRecorder watch;
  // 2 when the first subscription's answer is already held (answered at once).
  const std::int32_t watched = api_->SubscribeHisQuote(copper.c_str(), 'M', 1, 20, &id, &watch, 0);
  ASSERT_TRUE(watched == 1 || watched == 2) << watched;
  if (watched == 1) {
    ASSERT_TRUE(watch.WaitFor(copper, 'M', id));
  }
  const int live = watch.Count(copper, 0);
  ASSERT_EQ(sim_->Control("tick"), "OK");  // a trade: the live notice
  ASSERT_TRUE(watch.WaitFor(copper, 0, 0, live + 1));
  SortRecorder sorted;
  api_->RegisterFuncSpi(&sorted);
  std::int32_t sortId = 0;
  ASSERT_EQ(api_->RequestSort(sortKeys, 1, '1', &sortId), 1);
  ASSERT_TRUE(sorted.WaitFor(sortId));
  std::int32_t lineId = 0;
  ASSERT_EQ(api_->SubscribeTimeLine(option.c_str(), 'M', 1, 10, &lineId, &caller), 1);
  ASSERT_TRUE(caller.WaitCrossed(4)) << caller.Returned() << " returned";
  caller.Join();
  EXPECT_EQ(caller.Stuck(), 0);
  EXPECT_EQ(caller.Returned(), 4);
  // What the other threads asked for went through.
  EXPECT_TRUE(other.WaitFor(meal, 'M', ids[0]));
  EXPECT_TRUE(other.WaitFor(sugar, 'M', ids[1]));
  EXPECT_TRUE(sorted.WaitFor(ids[2]));
  EXPECT_TRUE(other.WaitFor(option, 'D', ids[3]));
  api_->UnsubscribeTimeLine(option.c_str(), &caller);
  api_->UnsubscribeHisQuote(option.c_str(), &other);
  api_->UnregisterFuncSpi(&sorted);
  api_->UnregisterFuncSpi(&caller);
  for (const std::string& k : {copper, meal, sugar}) {
    api_->UnsubscribeHisQuote(k.c_str(), &caller);
    api_->UnsubscribeHisQuote(k.c_str(), &watch);
    api_->UnsubscribeHisQuote(k.c_str(), &other);
  }
}


TEST_F(HistoryOnSimfront, AHistoryRelogonAsksTheKeptSeriesAgain) {
  const std::string code = "SHFE|F|CU|2309";
  HisRecorder his;
  std::int32_t id = 0;
  ASSERT_EQ(api_->SubscribeHisQuote(code.c_str(), 'M', 1, 50, &id, &his, 0), 1);
  ASSERT_TRUE(his.WaitFor(code, 'M', id));
  // Only the history link drops (no quote session belongs to "nobody").
  ASSERT_EQ(sim_->Control("quote-drop nobody").rfind("OK", 0), 0u);
  // After the link's pause and logon the series comes again under a new id.
  ASSERT_TRUE(his.WaitFor(code, 'M', -1, 2)) << sim_->Output();
  korvane::CltHisQuoteData bars[60];
  EXPECT_EQ(api_->GetHisQuote(code.c_str(), 'M', 1, 0, 0, bars, 60, 0), 50);
  // Gone without Stop while it keeps the series (and its quotes): nothing
  // is sent on the links it has already closed.
  api_.reset();
}

}  // namespace
