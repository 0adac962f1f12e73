// Base data and real-time quotes of quote source 0 against simfront's quote
// server over real TCP: the shipped base-data files, simfront's fixed test
// instruments, its contract, underlying and quote answers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AccessGatewayPlugin.h"
#include "FakeControl.h"
#include "SimQuoteServer.h"
#include "VornSource.h"
#include "korvane/AccessGatewayApi.h"
#include "korvane/PluginApi.h"
#include "korvane/SettingsStoreApi.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class InitWaiter : public korvane::IVQuoteEventSpi {
 public:
  void OnInitComplete() override {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    cv_.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, 30s, [this] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
};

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

class BaseQuote : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/marketfeed-base-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    server_ = root_ + "/server";
    fs::create_directories(server_ + "/config/BaseData");
    std::ofstream(server_ + "/config/VornApi.Default.pub") << "[VornApi]\npasswordoffset=17\n" << FeedSettings();
    for (const auto& f : fs::directory_iterator(KORVANE_DIST "/server/config/BaseData"))
      if (f.path().filename().string().rfind("TalloAccessApi.", 0) == 0 &&
          f.path().filename() != "TalloAccessApi.TOptionExpireDate.pub")
        fs::copy_file(f.path(), server_ + "/config/BaseData/" + f.path().filename().string());
    sim_ = std::make_unique<mftest::SimQuoteServer>(root_, 1000);
    sim_->SetExtraSettings("[Market]\nInstruments=" KORVANE_DIST "/config/simfront/instruments-fixed.csv\nTickMs=50\n" +
                           MarketSettings());
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    // simfront's own data files (names, expiry dates) as it wrote them.
    for (const char* f : {"VornApi.ContractName.pub", "TalloAccessApi.TOptionExpireDate.pub"})
      fs::copy_file(root_ + "/serverconfig/BaseData/" + f, server_ + "/config/BaseData/" + f);
    fs::create_directories(server_ + "/config/AccessGateway");
    std::ofstream(server_ + "/config/AccessGateway/AccessGateway.pub")
        << "[Access]\nPackages=000105\n" << sim_->AccessEntries();
    ASSERT_NO_FATAL_FAILURE(mftest::LoadAccessGateway(server_, &library_, &access_));
    api_ = std::make_unique<marketfeed::TVornApi>(server_);
    api_->SetCompany(0, "SIM", 1033);
    api_->SetAccessApi(access_);
    api_->RegisterSpi(&init_);
    api_->Open(0, 0);
    ASSERT_TRUE(init_.Wait()) << sim_->Output();
  }
  void TearDown() override {
    if (api_) {
      api_->Stop();
      api_.reset();
    }
    sim_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  virtual std::string MarketSettings() { return {}; }
  virtual std::string FeedSettings() { return {}; }
  const korvane::TContract* Find(const std::string& code) {
    const korvane::TContract* c = nullptr;
    return api_->GetContracts("", code.c_str(), &c, 1, false) == 1 ? c : nullptr;
  }

  std::string root_, server_;
  std::unique_ptr<mftest::SimQuoteServer> sim_;
  InitWaiter init_;
  void* library_ = nullptr;
  korvane::IAccessGateway* access_ = nullptr;
  std::unique_ptr<marketfeed::TVornApi> api_;
};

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
  }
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

TEST_F(StoredSpreads, AStoredSpreadIsQuotedFromTheMarketAndARefusedOneLeavesTheStore) {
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
  korvane::TContractDetail details[2]{};
  ASSERT_EQ(api_->GetContractDetails("", details, 2, true, 'S'), 2);
  EXPECT_EQ(std::string(details[0].ContractNo), "DCE|F|A|2305-DCE|F|A|2309");
  const std::string code = "SHFE|F|CU|2309-SHFE|F|CU|2310";
  EXPECT_EQ(std::string(details[1].ContractNo), code);
  ASSERT_TRUE(control_->WaitFor([](const std::string& l) { return l == "DeleteSpread gone 0"; }));
  EXPECT_EQ(settings_->GetSpreadCount(), 2);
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

}  // namespace
