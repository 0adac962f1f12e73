// Source 0 for company "0101" against simfront: its contracts come only from
// the kept-contract file, its real-time quotes from the CTP market data
// (the stand-in copied beside MarketFeed) under the exchange-native codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "QuoteAdapter.h"
#include "SimFrontProcess.h"
#include "VornSource.h"

namespace marketfeed {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Listener : korvane::IVQuoteDataSpi, korvane::IVQuoteEventSpi {
  std::mutex mutex;
  std::condition_variable cv;
  std::map<std::string, int> quotes;
  std::vector<std::string> events;
  void OnQuote(const korvane::TContract* c, const korvane::TQuoteChange* change) override {
    if (change == nullptr) return;
    std::lock_guard<std::mutex> l(mutex);
    ++quotes[c->ContractNo];
    cv.notify_all();
  }
  void OnConnect(char link) override { Event(std::string("connect ") + link); }
  void OnDisconnect(char link) override { Event(std::string("disconnect ") + link); }
  void OnLogin(const char*, std::int32_t code, char link) override {
    Event(std::string("login ") + link + " " + std::to_string(code));
  }
  void OnInitComplete() override { Event("init"); }
  void Event(std::string e) {
    std::lock_guard<std::mutex> l(mutex);
    events.push_back(std::move(e));
    cv.notify_all();
  }
  bool Has(const std::string& e) { return std::find(events.begin(), events.end(), e) != events.end(); }
  template <typename P>
  bool WaitFor(P predicate) {
    std::unique_lock<std::mutex> l(mutex);
    return cv.wait_for(l, 20s, [&] { return predicate(); });
  }
  std::string Dump() {
    std::lock_guard<std::mutex> l(mutex);
    std::string all;
    for (const auto& e : events) all += e + "; ";
    return all;
  }
};

class Company0101 : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(front_.Start(&error)) << error;
    folder_ = fs::temp_directory_path() / ("company-0101-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "plugins" / "MarketFeed");
    fs::create_directories(folder_ / "config" / "BaseData");
    const fs::path dist = fs::path(KORVANE_DIST) / "server";
    fs::copy_file(dist / "plugins" / "MarketFeed" / "thostmduserapi_se.so",
                  folder_ / "plugins" / "MarketFeed" / "thostmduserapi_se.so");
    for (const auto& f : fs::directory_iterator(dist / "config" / "BaseData"))
      if (f.path().filename().string().rfind("TalloAccessApi.", 0) == 0)
        fs::copy_file(f.path(), folder_ / "config" / "BaseData" / f.path().filename());
    SetSubordinateMaker(&MakeQuoteSource);
  }
  void TearDown() override {
    SetSubordinateMaker({});
    fs::remove_all(folder_);
  }
  korvane::TQuoteAddr Address() const {
    korvane::TQuoteAddr a{};
    std::strcpy(a.CompanyNo, "0101");
    std::strcpy(a.ClientUser, "L1");
    a.LinkType = 'Q';
    std::strcpy(a.Ip, "127.0.0.1");
    a.Port = static_cast<std::uint16_t>(front_.ports().front);
    std::strcpy(a.User, "md");
    return a;
  }
  std::string Kept() const {
    std::ifstream in(folder_ / "config" / "VornApi.Contract.pri");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  simtest::SimFrontProcess front_;
  fs::path folder_;
};

TEST_F(Company0101, ContractsFromTheKeptFileAndQuotesFromTheCtpSource) {
  // A copper month and a gold month simfront quotes, a commodity the base
  // data does not know, and a W key: only the first two become contracts.
  std::ofstream(folder_ / "config" / "VornApi.Contract.pri")
      << "SHFE|F|CU|2309\nSHFE|F|AU|2310\nXXX|F|NONE|2309\nSHFE|W|CU|2309\n";
  Listener l;
  {
    TVornApi api(folder_.string());
    api.SetCompany(0, "0101", 2052);
    api.RegisterSpi(&l);
    const korvane::TQuoteAddr a = Address();
    ASSERT_EQ(api.SetQuoteAddr(&a), 0);
    ASSERT_TRUE(l.WaitFor([&] { return l.Has("init"); })) << l.Dump();
    // The subordinate source's connect and login come on its own thread,
    // not necessarily before the completion: each is waited for.
    EXPECT_TRUE(l.WaitFor([&] { return l.Has("connect Q"); })) << l.Dump();
    EXPECT_TRUE(l.WaitFor([&] { return l.Has("login Q 0"); })) << l.Dump();
    EXPECT_TRUE(api.IsCompany0101());
    EXPECT_EQ(api.GetContractCount(""), 2);
    const korvane::TContract* found[4] = {};
    ASSERT_EQ(api.GetContracts("", "SHFE|F|CU|2309", found, 1, false), 1);
    EXPECT_STREQ(found[0]->ContractNo, "SHFE|F|CU|2309");

    const char keys[1][101] = {"SHFE|F|CU|2309"};
    api.SubscribeQuote(keys, 1, &l);
    ASSERT_TRUE(l.WaitFor([&] { return l.quotes["SHFE|F|CU|2309"] >= 2; })) << l.Dump();
    korvane::TQuoteSnapshot s;
    ASSERT_EQ(api.GetSnapshot("SHFE|F|CU|2309", &s), 1);
    double last = 0;
    std::memcpy(&last, s.Fields[korvane::kFieldLast].Value, 8);
    EXPECT_GT(last, 60000);
    EXPECT_LT(last, 76000);
    korvane::TDepth bid, ask;
    ASSERT_EQ(api.GetDepth("SHFE|F|CU|2309", &bid, &ask), 1);
    EXPECT_LT(bid.Levels[0].Price, ask.Levels[0].Price);
    {
      std::lock_guard<std::mutex> lock(l.mutex);
      EXPECT_EQ(l.quotes.count("SHFE|F|AU|2310"), 0u);  // not subscribed: nothing came
    }

    // The file is written anew on a flush, with the keys read from it and
    // those kept since.
    api.SaveContract("SHFE|F|RB|2310", false);
    api.SaveContract("SHFE|F|CU|2309", true);
    EXPECT_EQ(Kept(), "SHFE|F|AU|2310\r\nSHFE|F|CU|2309\r\nSHFE|F|RB|2310\r\nSHFE|W|CU|2309\r\nXXX|F|NONE|2309\r\n");
    for (const auto& e : fs::directory_iterator(folder_ / "config"))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
    api.UnsubscribeAll(&l);
    api.UnregisterSpi(&l);
    api.Stop();
  }
}

}  // namespace
}  // namespace marketfeed
