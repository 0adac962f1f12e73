// The CTP source: its change rules on single depth records, and the whole
// adapter against simfront through the market-data stand-ins copied beside
// MarketFeed (both builds).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cfloat>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "CtpSource.h"
#include "FedContracts.h"
#include "QuoteAdapter.h"
#include "SimFrontProcess.h"
#include "korvane/TradeApi.h"
#include "korvane_test/TempFolders.h"

namespace marketfeed {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using sourcetest::FeedCopperAndSpread;

// Keeps what the source reports.
struct RecordingOwner : IVornApiEx {
  // One decoded report. items maps a field number to its raw 64 bits, so a price compares through
  // U() and a quantity as a plain integer; a field the source left out has no entry.
  struct Snapshot {
    std::string code;
    std::uint64_t stamp = 0;
    std::map<int, std::uint64_t> items;
    korvane::TDepth bid{}, ask{};
  };
  std::vector<Snapshot> snapshots;
  std::vector<std::string> logs;
  int disconnects = 0;
  void OnConnect() override {}
  void OnDisconnect() override { ++disconnects; }
  void OnLogin() override {}
  int OnQuote(const std::uint8_t*, int) override { return 0; }
  // Decodes the packed message: the code's length k at byte 60, the code, an 8-byte stamp, a
  // one-byte item count, then 9 bytes per item (field number, value). With k = 6 and two items the
  // length must be 61 + 6 + 9 + 18 = 94.
  void OnSnapshot(const std::uint8_t* m, int length, const korvane::TDepth* bid, const korvane::TDepth* ask) override {
    Snapshot s;
    const int k = m[60];
    s.code.assign(reinterpret_cast<const char*>(m + 61), k);
    // Since k shifts everything behind the code, the stamp and values can lie at unaligned
    // addresses; memcpy reads them without an aligned access.
    std::memcpy(&s.stamp, m + 61 + k, 8);
    const int count = m[69 + k];
    EXPECT_EQ(length, 61 + k + 9 + 9 * count);
    for (int i = 0; i < count; ++i) {
      std::uint64_t v;
      std::memcpy(&v, m + 70 + k + 9 * i + 1, 8);
      s.items[m[70 + k + 9 * i]] = v;
    }
    // The depths are copied because the test reads them after the callback has returned; both
    // pointers must be non-null.
    s.bid = *bid;
    s.ask = *ask;
    snapshots.push_back(s);
  }
  void OnCompactQuote(const std::uint8_t*, int) override {}
  void Log(const char* text) override { logs.emplace_back(text); }
  void OnContract(const char*) override {}
};

// The bit pattern of a price, as the message carries it. Comparing bits makes the check exact,
// with no rounding tolerance.
std::uint64_t U(double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  return v;
}

// A plausible copper record for a test to alter. DBL_MAX is how CTP marks a price as empty.
CThostFtdcDepthMarketDataField Record(const char* code) {
  CThostFtdcDepthMarketDataField d{};
  std::strcpy(d.InstrumentID, code);
  std::strcpy(d.UpdateTime, "10:15:20");
  d.UpdateMillisec = 500;
  d.LastPrice = 68010;
  d.PreSettlementPrice = 68000;
  d.Volume = 12;
  d.Turnover = 4080600;
  d.OpenInterest = 300;
  d.ClosePrice = DBL_MAX;
  d.SettlementPrice = DBL_MAX;
  d.AveragePrice = DBL_MAX;
  d.BidPrice1 = 68000;
  d.BidVolume1 = 3;
  d.AskPrice1 = 68020;
  d.AskVolume1 = 5;
  d.BidPrice2 = 67990;
  d.BidVolume2 = 1;
  // An empty price with a quantity of 9 beside it: a reader that went by quantity would take this
  // for a third level.
  d.BidPrice3 = DBL_MAX;
  d.BidVolume3 = 9;
  return d;
}

TEST(CtpSourceRules, FirstRecordReportsItsValuesAndARepeatOnlyTheStamp) {
  RecordingOwner owner;
  TVornApiCtp source(&owner, "/nonexistent");
  auto d = Record("cu2309");
  source.OnRtnDepthMarketData(&d);
  source.OnRtnDepthMarketData(&d);
  ASSERT_EQ(owner.snapshots.size(), 2u);
  const auto& first = owner.snapshots[0];
  EXPECT_EQ(first.code, "cu2309");
  // The low nine digits of the stamp are HHMMSSmmm, so 10:15:20 and 500 ms give 101520500. The
  // date digits above them are cut off by the remainder.
  EXPECT_EQ(first.stamp % 1000000000ull, 101520500ull);
  EXPECT_EQ(first.items.at(korvane::kFieldLast), U(68010));
  EXPECT_EQ(first.items.at(korvane::kFieldTotalQty), 12u);
  EXPECT_EQ(first.items.at(korvane::kFieldPositionQty), 300u);
  // The last quantity is the growth in total volume, and a first record has no earlier volume to
  // compare with.
  EXPECT_EQ(first.items.count(korvane::kFieldLastQty), 0u);
  EXPECT_EQ(first.items.count(korvane::kFieldClosePrice), 0u);  // the empty value
  EXPECT_EQ(first.items.count(korvane::kFieldAveragePrice), 0u);
  EXPECT_DOUBLE_EQ(first.bid.Levels[1].Price, 67990);
  EXPECT_EQ(first.bid.Levels[2].Qty, 0u);  // depth ends at the empty price
  // The repeat still arrives as a snapshot, but with no items, as no value changed.
  EXPECT_TRUE(owner.snapshots[1].items.empty());
  d.Volume = 20;
  source.OnRtnDepthMarketData(&d);
  // Volume went from 12 to 20, so the last trade quantity is 8.
  EXPECT_EQ(owner.snapshots[2].items.at(korvane::kFieldLastQty), 8u);
}

// A spread's price is a difference and can be below zero, while a single month's cannot. The same
// bid of -12 is therefore reported for the pair code and left out for a2305.
TEST(CtpSourceRules, NegativeBestPricesOnlyForCombinations) {
  struct Case {
    const char* code;
    bool reported;
  } cases[] = {{"SP a2305&a2309", true}, {"a2305", false}};
  for (const Case& c : cases) {
    RecordingOwner owner;
    TVornApiCtp source(&owner, "/nonexistent");
    auto d = Record(c.code);
    d.BidPrice1 = -12;
    source.OnRtnDepthMarketData(&d);
    // Both codes yield a snapshot; dropping the negative bid removes that one field, not the whole
    // record.
    ASSERT_EQ(owner.snapshots.size(), 1u);
    EXPECT_EQ(owner.snapshots[0].items.count(korvane::kFieldBidPrice) == 1, c.reported) << c.code;
  }
}

// The record's type picks the OnRtnDepthMarketData overload. The 13-character option code must
// come through whole from this layout.
TEST(CtpSourceRules, Build63RecordsCarryTheCodeAtByte9) {
  RecordingOwner owner;
  TVornApiCtp source(&owner, "/nonexistent");
  CThostFtdcDepthMarketDataField63 d{};
  std::strcpy(d.InstrumentID, "IO2306-C-3800");
  std::strcpy(d.UpdateTime, "09:30:00");
  d.LastPrice = 41.2;
  d.Volume = 3;
  source.OnRtnDepthMarketData(&d);
  ASSERT_EQ(owner.snapshots.size(), 1u);
  EXPECT_EQ(owner.snapshots[0].code, "IO2306-C-3800");
  EXPECT_EQ(owner.snapshots[0].items.at(korvane::kFieldLast), U(41.2));
}

TEST(CtpSourceRules, MissingLibraryAnswersMinusOneAndLogs) {
  RecordingOwner owner;
  TVornApiCtp source(&owner, "/nonexistent", 200);
  korvane::TQuoteAddr addr{};
  std::strcpy(addr.CompanyNo, "0001");
  std::strcpy(addr.Ip, "127.0.0.1");
  addr.Port = 1;
  EXPECT_EQ(source.Open(&addr), -1);
  EXPECT_EQ(owner.logs, (std::vector<std::string>{"CTP:create CTP API error"}));
  const char keys[1][101] = {"cu2309"};
  // After the failed Open a subscription is answered with 0 codes sent.
  EXPECT_EQ(source.Subscribe(keys, 1), 0);
}

// ---- Against a scripted API -----------------------------------------------------

// What the scripted API saw; owned by the test, outlives the source.
struct ApiLog {
  // Guards the lists and the login count, which the API's thread and the test's thread both touch.
  std::mutex mutex;
  std::vector<std::string> fronts;
  std::condition_variable cv;
  std::vector<std::vector<std::string>> subscribed, unsubscribed;
  int logins = 0;
};

// Stands in for the library's API: records fronts and batches and reports
// the front connected from its own thread, as the library does.
class ScriptedMdApi final : public CThostFtdcMdApi {
 public:
  explicit ScriptedMdApi(ApiLog* log) : log_(log) {}
  // The thread uses this object, so it is joined before the delete; destroying a joinable
  // std::thread would also end the program. The object must come from new, and Release must not be
  // called on thread_ itself, which cannot join itself.
  void Release() override {
    if (thread_.joinable()) thread_.join();
    delete this;
  }
  void Init() override {}
  int Join() override { return 0; }
  const char* GetTradingDay() override { return "20230601"; }
  // The connect report starts here and not in Init. Call it once per object: assigning to a thread
  // that is still joinable ends the program.
  void RegisterFront(char* front) override {
    {
      std::lock_guard<std::mutex> l(log_->mutex);
      log_->fronts.emplace_back(front);
    }
    thread_ = std::thread([this] {
      // With no spi registered by now the connect report is lost, so RegisterSpi has to come
      // before RegisterFront. spi_ is atomic because it is set on one thread and read on this one.
      if (CThostFtdcMdSpi* spi = spi_.load()) spi->OnFrontConnected();
    });
  }
  void RegisterNameServer(char*) override {}
  void RegisterFensUserInfo(CThostFtdcFensUserInfoField*) override {}
  void RegisterSpi(CThostFtdcMdSpi* spi) override { spi_ = spi; }
  int SubscribeMarketData(char* codes[], int n) override { return Record(codes, n, &log_->subscribed); }
  int UnSubscribeMarketData(char* codes[], int n) override { return Record(codes, n, &log_->unsubscribed); }
  int SubscribeForQuoteRsp(char*[], int) override { return 0; }
  int UnSubscribeForQuoteRsp(char*[], int) override { return 0; }
  // Counts the request and wakes a waiting test. No login response ever follows, so whatever the
  // source does against this API rests on the connect report alone.
  int ReqUserLogin(CThostFtdcReqUserLoginField*, int) override {
    std::lock_guard<std::mutex> l(log_->mutex);
    ++log_->logins;
    log_->cv.notify_all();
    return 0;
  }
  int ReqUserLogout(CThostFtdcUserLogoutField*, int) override { return 0; }
  int ReqQryMulticastInstrument(CThostFtdcQryMulticastInstrumentField*, int) override { return 0; }

 private:
  // Keeps one entry per call, so batch boundaries stay visible. The strings copy the text, and the
  // caller may reuse its buffers afterwards. 0 is CTP's answer for a request that was sent.
  int Record(char* codes[], int n, std::vector<std::vector<std::string>>* into) {
    std::lock_guard<std::mutex> l(log_->mutex);
    into->emplace_back(codes, codes + n);
    return 0;
  }
  ApiLog* log_;
  std::atomic<CThostFtdcMdSpi*> spi_{nullptr};
  std::thread thread_;
};

TEST(CtpSourceScripted, FrontTextOfTheAddressFamily) {
  struct Case {
    const char* ip;
    const char* front;
  } cases[] = {{"127.0.0.1", "tcp://127.0.0.1:41205"}, {"::1", "tcp6://::1:41205"},
               {"fe80::1:2", "tcp6://fe80::1:2:41205"}};
  for (const Case& c : cases) {
    RecordingOwner owner;
    ApiLog log;
    {
      const korvane_test::TempFolder folder("ctp-source");  // the API's flow folder goes with it
      TVornApiCtp source(&owner, folder.path(), 5000, [&](bool, const char*) { return new ScriptedMdApi(&log); });
      korvane::TQuoteAddr addr{};
      std::strcpy(addr.CompanyNo, "0001");
      std::strcpy(addr.Ip, c.ip);
      addr.Port = 41205;
      EXPECT_EQ(source.Open(&addr), 0) << c.ip;
      // Declared after the source, so the lock is released before the source is destroyed; the
      // API's thread may still need this mutex to finish.
      std::unique_lock<std::mutex> l(log.mutex);  // the login follows the connect on the API's thread
      EXPECT_TRUE(log.cv.wait_for(l, 10s, [&] { return log.logins > 0; })) << c.ip;
    }
    // Read after the inner scope has destroyed the source, so the counts cover its whole life, and
    // exactly one login is expected.
    std::lock_guard<std::mutex> l(log.mutex);
    EXPECT_EQ(log.fronts, std::vector<std::string>{c.front});
    EXPECT_EQ(log.logins, 1) << c.ip;
  }
}

// 70 codes split into 32, 32 and 6, for subscribing and unsubscribing alike.
TEST(CtpSourceScripted, SeventyCodesGoOutInBatchesOf32) {
  RecordingOwner owner;
  ApiLog log;
  const korvane_test::TempFolder folder("ctp-source");  // the API's flow folder goes with it
  TVornApiCtp source(&owner, folder.path(), 5000, [&](bool, const char*) { return new ScriptedMdApi(&log); });
  korvane::TQuoteAddr addr{};
  std::strcpy(addr.CompanyNo, "0001");
  std::strcpy(addr.Ip, "127.0.0.1");
  addr.Port = 41205;
  ASSERT_EQ(source.Open(&addr), 0);
  std::vector<std::array<char, 101>> keys(70);
  for (int i = 0; i < 70; ++i) std::snprintf(keys[i].data(), 101, "c%02d", i);
  // The vector's arrays lie end to end, 101 bytes each, which lets them be passed as a table of
  // 101-character rows.
  const auto* table = reinterpret_cast<const char(*)[101]>(keys.data());
  EXPECT_EQ(source.Subscribe(table, 70), 70);
  EXPECT_EQ(source.Unsubscribe(table, 70), 70);
  std::lock_guard<std::mutex> l(log.mutex);
  for (const auto* batches : {&log.subscribed, &log.unsubscribed}) {
    ASSERT_EQ(batches->size(), 3u);
    EXPECT_EQ((*batches)[0].size(), 32u);
    EXPECT_EQ((*batches)[1].size(), 32u);
    EXPECT_EQ((*batches)[2].size(), 6u);
    // Joins the batches again to show that no code was lost, doubled or moved at a batch boundary.
    std::vector<std::string> all;
    for (const auto& b : *batches) all.insert(all.end(), b.begin(), b.end());
    for (int i = 0; i < 70; ++i) EXPECT_EQ(all[i], keys[i].data());
  }
}

// Open is never called here, so Subscribe must answer 0 and no batch may reach the API.
TEST(CtpSourceScripted, NothingGoesOutBeforeTheFrontConnects) {
  RecordingOwner owner;
  ApiLog log;
  const korvane_test::TempFolder folder("ctp-source");  // the API's flow folder goes with it
  TVornApiCtp source(&owner, folder.path(), 5000, [&](bool, const char*) { return new ScriptedMdApi(&log); });
  const char keys[1][101] = {"cu2309"};
  EXPECT_EQ(source.Subscribe(keys, 1), 0);
  std::lock_guard<std::mutex> l(log.mutex);
  EXPECT_TRUE(log.subscribed.empty());
}

// ---- Against simfront ----------------------------------------------------------

struct Waiter : korvane::IVQuoteDataSpi, korvane::IVQuoteEventSpi {
  // Guards quotes and events, which the callbacks fill while the test thread waits on them.
  std::mutex mutex;
  std::condition_variable cv;
  // How many OnQuote calls came for each contract key.
  std::map<std::string, int> quotes;
  std::vector<std::string> events;
  void OnQuote(const korvane::TContract* c, const korvane::TQuoteChange*) override {
    std::lock_guard<std::mutex> l(mutex);
    ++quotes[c->ContractNo];
    cv.notify_all();
  }
  void OnConnect(char link) override { Event(std::string("connect ") + link); }
  void OnDisconnect(char link) override { Event(std::string("disconnect ") + link); }
  void OnInitProgress(std::int32_t stage) override { Event("progress " + std::to_string(stage)); }
  void Event(std::string e) {
    std::lock_guard<std::mutex> l(mutex);
    events.push_back(std::move(e));
    cv.notify_all();
  }
  // The predicate runs with the mutex held: it may read quotes and events directly but must not
  // lock the mutex again. It is checked at the start, on each wake-up and once more when the 20
  // seconds are over, when its last result is returned.
  template <typename P>
  bool WaitFor(P predicate) {
    std::unique_lock<std::mutex> l(mutex);
    return cv.wait_for(l, 20s, [&] { return predicate(); });
  }
};

// Runs against a live simfront process, once per library build; the parameter is true for build
// 63.
class CtpAgainstSimfront : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(front_.Start(&error)) << error;
    // The process id and the suffix keep parallel runs and the two builds out of each other's
    // folders.
    folder_ = fs::temp_directory_path() / ("ctp-source-" + std::to_string(::getpid()) + (GetParam() ? "-63" : ""));
    fs::create_directories(folder_ / "plugins" / "MarketFeed");
    // The libraries as the build copied them beside MarketFeed.
    for (const char* lib : {"thostmduserapi_se.so", "thostmduserapi_se_63.so"})
      fs::copy_file(fs::path(KORVANE_DIST) / "server" / "plugins" / "MarketFeed" / lib,
                    folder_ / "plugins" / "MarketFeed" / lib, fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(folder_); }

  simtest::SimFrontProcess front_;
  fs::path folder_;
};

TEST_P(CtpAgainstSimfront, QuotesOfFedContractsReachSubscribers) {
  const bool build63 = GetParam();
  Waiter w;
  {
    TVornApiEx adapter(2, folder_.string());
    // Registered before the base data is fed, because the first event the test expects is raised
    // when that data is complete.
    adapter.RegisterSpi(&w);
    // An ASSERT inside the helper only leaves the helper; this wrapper makes such a failure stop
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(FeedCopperAndSpread(adapter));
    korvane::TQuoteAddr addr{};
    // The company number decides the library: 0001 loads the current build and an empty one build
    // 63, which Uses63 confirms below.
    if (!build63) std::strcpy(addr.CompanyNo, "0001");
    std::strcpy(addr.Ip, "127.0.0.1");
    addr.Port = static_cast<std::uint16_t>(front_.ports().front);
    std::strcpy(addr.SiteText, "9999");
    std::strcpy(addr.User, "md");
    ASSERT_EQ(adapter.OpenAddr(&addr), 0);
    // Readiness is looked at again only when a quote or event notifies the waiter, or at the time
    // limit.
    ASSERT_TRUE(w.WaitFor([&] { return adapter.IsReady(); }));
    // static_cast checks nothing, so this relies on the adapter built with 2 holding a CTP source.
    EXPECT_EQ(static_cast<TVornApiCtp*>(adapter.Source())->Uses63(), build63);
    // Subscribers use the contract keys, not CTP's codes: the fed contracts tie them to cu2309 and
    // SP a2305&a2309, so a quote under the second key shows that the spread's code was mapped
    // back.
    const char keys[2][101] = {"SHFE|F|cu|2309", "DCE|S|a|2305&2309"};
    adapter.SubscribeQuote(keys, 2, &w);
    ASSERT_TRUE(w.WaitFor([&] { return w.quotes["SHFE|F|cu|2309"] >= 2 && w.quotes["DCE|S|a|2305&2309"] >= 1; }));
    korvane::TQuoteSnapshot s;
    ASSERT_EQ(adapter.GetSnapshot("SHFE|F|cu|2309", &s), 1);
    double last = 0;
    std::memcpy(&last, s.Fields[korvane::kFieldLast].Value, 8);
    // The simulated price moves, so only a broad band is checked, along with a bid below the ask.
    EXPECT_GT(last, 60000);
    EXPECT_LT(last, 76000);
    korvane::TDepth bid, ask;
    ASSERT_EQ(adapter.GetDepth("SHFE|F|cu|2309", &bid, &ask), 1);
    EXPECT_LT(bid.Levels[0].Price, ask.Levels[0].Price);
    EXPECT_GT(bid.Levels[0].Qty, 0u);
    // The waiter is withdrawn from quotes and events before the adapter goes; it is declared
    // outside this scope and so outlives the adapter.
    adapter.UnsubscribeAll(&w);
    adapter.UnregisterSpi(&w);
  }
  std::vector<std::string> events;
  {
    std::lock_guard<std::mutex> l(w.mutex);
    events = w.events;
  }
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], "disconnect Q");  // base data complete, no link yet
  // Searched for instead of indexed, since progress events may stand between the two.
  EXPECT_NE(std::find(events.begin(), events.end(), "connect Q"), events.end());
}

// The names replace the parameter's index in the test names, so a failure shows which build it
// concerns.
INSTANTIATE_TEST_SUITE_P(Builds, CtpAgainstSimfront, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Build63" : "Current"; });


}  // namespace
}  // namespace marketfeed
