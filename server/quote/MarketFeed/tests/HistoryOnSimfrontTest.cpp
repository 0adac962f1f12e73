// History of quote source 0 against simfront's history and quote servers
// over real TCP: bars, time lines, sorts, relogons and callbacks that wait
// for other threads.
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
#include <cstdlib>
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

// A main contract trades in its month's hours, so its own live quotes make
// its ticks and move its minute and day bars, step by step, as the month's
// do (a main contract without trading minutes got no tick and no bar).
TEST_F(HistoryOnSimfront, AMainContractsTicksAndBarsFollowItsLiveQuotes) {
  const std::string main = "SHFE|Z|CU|MAIN";
  EXPECT_GT(api_->GetTimeBucketCount("SHFE|Z|CU", 20230601), 0) << "no trading-time template";
  EXPECT_EQ(api_->GetTimeBucketCount("SHFE|Z|CU", 20230601), api_->GetTimeBucketCount("SHFE|F|CU", 20230601));
  QuoteRecorder quotes;
  ASSERT_NO_FATAL_FAILURE(Quoted(main, &quotes));
  HisRecorder his;
  for (const char kind : {'T', 'M', 'D'}) {
    std::int32_t id = 0;
    ASSERT_EQ(api_->SubscribeHisQuote(main.c_str(), kind, kind == 'T' ? 0 : 1, 100, &id, &his, 0), 1) << kind;
    ASSERT_TRUE(his.WaitFor(main, kind, id)) << kind << sim_->Output();
  }
  std::vector<korvane::CltHisQuoteData> ticks(200);
  int held = api_->GetHisQuote(main.c_str(), 'T', 0, 0, 0, ticks.data(), 200, 0);
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE(step);
    const int before = his.Count(main, 0), pushed = quotes.Pushes(main);
    ASSERT_EQ(sim_->Control("tick"), "OK");  // every step trades
    ASSERT_TRUE(quotes.WaitForPushes(main, pushed + 1));
    ASSERT_TRUE(his.WaitFor(main, 0, 0, before + 1)) << "the main contract's bars did not move";
    // simfront's last trade of the month ("OK <price> <quantity> <volume>").
    const std::string trade = sim_->Control("last cu2309");
    ASSERT_EQ(trade.rfind("OK ", 0), 0u) << trade;
    const double last = std::atof(trade.c_str() + 3);
    EXPECT_EQ(LastPrice(main), last);
    const int n = api_->GetHisQuote(main.c_str(), 'T', 0, 0, 0, ticks.data(), 200, 0);
    EXPECT_EQ(n, held + 1);
    ASSERT_GE(n, 1);
    EXPECT_EQ(ticks[0].Close, last) << "the newest tick";
    held = n;
    for (const char kind : {'M', 'D'}) {
      korvane::CltHisQuoteData newest{};
      ASSERT_EQ(api_->GetHisQuote(main.c_str(), kind, 1, 0, 0, &newest, 1, 0), 1) << kind;
      EXPECT_EQ(newest.Close, last) << kind;
    }
  }
  EXPECT_EQ(api_->UnsubscribeHisQuote(main.c_str(), &his), 0);
  api_->UnsubscribeAll(&quotes);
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

TEST_F(HistoryOnSimfront, ARangeOfMinuteBarsIsToldWithTheCallersStartAndHoldsItsBarsFromStartToEnd) {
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
  // The range holds the bars from its start up to and including its end
  // (simfront answers what lies before the end it is sent).
  ASSERT_EQ(n, 51);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(bars[i].DateTimeStamp, all[10 + i].DateTimeStamp) << i;
    EXPECT_EQ(bars[i].Close, all[10 + i].Close) << i;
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
  // simfront's own newest trade of the option: the newest point of its 'T'
  // series.
  auto simfrontLast = [&] {
    std::vector<std::uint8_t> request(72, 0);
    std::memcpy(request.data() + 4, code.data(), code.size());
    request[55] = 'T';
    for (const auto& p : Exchange(sim_->historyPort(), 2848, request, 2849)) {
      std::uint16_t command, count;
      std::memcpy(&command, p.data() + 16, 2);
      std::memcpy(&count, p.data() + 29, 2);
      if (command != 2850 || count == 0 || p.size() < 56 + 52 + 72u) continue;
      korvane::TTimeLinePoint point;
      std::memcpy(&point, p.data() + 56 + 52, 72);
      return point.OptionValue;
    }
    return 0.0;
  };
  // The newest point of a series and the quote reach simfront's last trade
  // (the time line is updated on the quote link's thread beside the quote's
  // own push, and one step of the market can reach the option in more than
  // one push: wait for the last one, not the first).
  auto reachesLast = [&](char series) {
    const double target = simfrontLast();
    for (int i = 0; i < 2000; ++i) {
      korvane::TTimeLinePoint newest{};
      if (api_->GetTimeLine(code.c_str(), series, series == 'T' ? 0 : 1, 0, 0, 0, &newest, 1) == 1 &&
          newest.OptionValue == target && LastPrice(code) == target)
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
