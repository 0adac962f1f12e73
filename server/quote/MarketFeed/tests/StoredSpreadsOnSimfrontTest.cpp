// The user's spreads of the settings store, made self-defined spreads of
// quote source 0 once the base data from simfront's quote server is complete.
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
  // The user's soybean spread is the vendor's spread of the same months,
  // which simfront lists beside the exchange's SP a2305&a2309: both are
  // exchange spreads, and only copper's calendar spread is the user's own.
  EXPECT_EQ(api_->GetStockCount('S'), 1);
  EXPECT_EQ(api_->GetStockCount('E'), 2);
  EXPECT_EQ(api_->GetStockCount('N'), 3);
  korvane::TContractDetail all[4]{};
  ASSERT_EQ(api_->GetContractDetails("", all, 4, true, 'N'), 3);
  EXPECT_STREQ(all[0].ContractNo, "DCE|F|A|2305-DCE|F|A|2309");
  EXPECT_STREQ(all[1].ContractNo, "DCE|S|A|2305|2309");
  for (const korvane::TContractDetail& d : {all[0], all[1]}) {
    ASSERT_NE(d.Legs[1], nullptr) << d.ContractNo;
    EXPECT_STREQ(d.Legs[1]->ContractNo, "DCE|F|A|2309");
    EXPECT_STREQ(d.Formula, "A-B");
    EXPECT_EQ(d.LegDirect[1], 'S');
  }
  EXPECT_STREQ(all[2].ContractNo, "SHFE|F|CU|2309-SHFE|F|CU|2310");
  EXPECT_EQ(api_->GetContractDetails("DCE|S|A|2305|2309", all, 4, true, 'N'), 1);  // on into the own ones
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
  ASSERT_EQ(api_->GetContractDetails("", details, 2, true, 'S'), 1);
  const std::string code = "SHFE|F|CU|2309-SHFE|F|CU|2310";
  EXPECT_EQ(std::string(details[0].ContractNo), code);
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
  // The soybean calendar spread is the vendor's: the server quotes it
  // under its own code.
  char soybean[1][101] = {"DCE|F|A|2305-DCE|F|A|2309"};
  QuoteRecorder listed;
  EXPECT_EQ(api_->SubscribeQuote(soybean, 1, &listed), 1);
  EXPECT_EQ(api_->UnsubscribeAll(&listed), 1);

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
