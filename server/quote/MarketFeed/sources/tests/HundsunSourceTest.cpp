// The Hundsun source: its push rules, and the adapter against simfront
// through the T2 stand-in copied beside MarketFeed, directly and through
// the access-router site query.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "HundsunSource.h"
#include "FedContracts.h"
#include "QuoteAdapter.h"
#include "SimFrontProcess.h"
#include "korvane/TradeApi.h"

namespace marketfeed {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using sourcetest::FeedCopperAndSpread;

// Checks the source at two levels. The rule tests hand it joined text values or loopback listeners
// directly and read the results from a recording owner, with no front running. The parameterised
// test starts a simfront process, opens the adapter against it and waits on a condition variable
// until callbacks have brought the expected quotes. It runs once per connection path, and it needs
// the library copied into the plugin folder before the second open can succeed.
struct RecordingOwner : IVornApiEx {
  std::mutex mutex;
  std::vector<std::map<int, std::uint64_t>> snapshots;
  std::vector<std::uint64_t> stamps;
  std::vector<std::string> logs;
  int disconnects = 0;
  void OnConnect() override {}
  void OnDisconnect() override {
    std::lock_guard<std::mutex> l(mutex);
    ++disconnects;
  }
  void OnLogin() override {}
  int OnQuote(const std::uint8_t*, int) override { return 0; }
  void OnSnapshot(const std::uint8_t* m, int, const korvane::TDepth*, const korvane::TDepth*) override {
    // Byte 60 holds the length k of a variable part, and everything after it shifts by k. With k =
    // 14 the stamp is at 75, the item count at 83 and the first item at 84: one id byte, then 8
    // value bytes. The offsets are not aligned, hence memcpy. Values stay raw bits, so a price
    // here is the bit pattern of a double.
    const int k = m[60];
    std::uint64_t stamp;
    std::memcpy(&stamp, m + 61 + k, 8);
    std::map<int, std::uint64_t> items;
    for (int i = 0; i < m[69 + k]; ++i) {
      std::uint64_t v;
      std::memcpy(&v, m + 70 + k + 9 * i + 1, 8);
      items[m[70 + k + 9 * i]] = v;
    }
    std::lock_guard<std::mutex> l(mutex);
    snapshots.push_back(items);
    stamps.push_back(stamp);
  }
  void OnCompactQuote(const std::uint8_t*, int) override {}
  void Log(const char* text) override {
    std::lock_guard<std::mutex> l(mutex);
    logs.emplace_back(text);
  }
  void OnContract(const char*) override {}
};

std::string Values(std::vector<std::string> t) {
  std::string s;
  // The separator goes between values only, so there is none at the end, and an empty value still
  // keeps its position.
  for (std::size_t i = 0; i < t.size(); ++i) s += (i ? "\x01" : "") + t[i];
  return s;
}

TEST(HundsunRules, EntrustWayFromTheSiteText) {
  struct Case {
    const char* text;
    // 0 stands for no entrust way: the text needs a fourth part, and that part must be exactly one
    // character.
    char way;
  } cases[] = {{"x_y_z_A", 'A'}, {"x_y_z_AB", 0}, {"x_y_A", 0}, {"", 0}, {"a_b_c_", 0}};
  for (const Case& c : cases) EXPECT_EQ(TVornApiHS::EntrustWayOf(c.text), c.way) << c.text;
}

TEST(HundsunRules, SinglePushReportsChangesAndARepeatOnlyTheStamp) {
  // The parser goes by position, so every slot has to be present; those not set below stay "0".
  std::vector<std::string> t(45, "0");
  t[1] = "101520500";
  t[5] = "cu2309";
  t[6] = "68000";
  t[11] = "68010";
  t[12] = "68000";
  t[13] = "3";
  t[14] = "68020";
  t[15] = "5";
  t[22] = "12";
  t[29] = "67990";
  t[30] = "2";
  const std::string qh = Values(t);
  TVornApiHS::Push p;
  ASSERT_TRUE(TVornApiHS::ParseSingle(qh.data(), static_cast<int>(qh.size()), &p));
  RecordingOwner owner;
  TVornApiHS source(&owner, "/nonexistent");
  source.TakePush(p);
  // The same push again: nothing differs from the first, so its item list is empty, yet a snapshot
  // with the stamp still goes out.
  source.TakePush(p);
  ASSERT_EQ(owner.snapshots.size(), 2u);
  EXPECT_EQ(owner.snapshots[0].count(korvane::kFieldLast), 1u);
  EXPECT_EQ(owner.snapshots[0].at(korvane::kFieldTotalQty), 12u);
  EXPECT_EQ(owner.snapshots[0].count(korvane::kFieldLastQty), 0u);
  EXPECT_TRUE(owner.snapshots[1].empty());
  // The remainder drops the date and leaves HHMMSSmmm, here 10:15:20.500, so the check does not
  // depend on the day of the run.
  EXPECT_EQ(owner.stamps[1] % 1000000000ull, 101520500ull);
  // Too few values: no record.
  TVornApiHS::Push q;
  const std::string shortText = Values({"1", "2", "3"});
  EXPECT_FALSE(TVornApiHS::ParseSingle(shortText.data(), static_cast<int>(shortText.size()), &q));
}

TEST(HundsunRules, CombinationPushFillsOnlyItsFields) {
  const std::string qh = Values({"SP a2305&a2309", "9", "9", "9", "-12", "4", "9", "-10", "6", "9", "-8", "-15", "40", "-40"});
  TVornApiHS::Push p;
  ASSERT_TRUE(TVornApiHS::ParseCombination(qh.data(), static_cast<int>(qh.size()), &p));
  RecordingOwner owner;
  TVornApiHS source(&owner, "/nonexistent");
  source.TakePush(p);
  ASSERT_EQ(owner.snapshots.size(), 1u);
  // Whole id sets are compared below, so an unexpected extra field fails the test just as a
  // missing one does.
  std::set<int> ids;
  for (auto& [id, v] : owner.snapshots[0]) ids.insert(id);
  // The negative best prices of a combination are reported; high and low
  // are not (negative), the previous settlement and last never.
  EXPECT_EQ(ids, (std::set<int>{korvane::kFieldLimitUp, korvane::kFieldBidPrice, korvane::kFieldBidQty,
                                korvane::kFieldAskPrice, korvane::kFieldAskQty}));
}

TEST(HundsunRules, SiteTestStopsAtTheFirstFastSite) {
  RecordingOwner owner;
  TVornApiHS source(&owner, "/nonexistent");
  // The port is left at 0 so that the kernel picks a free one. Nobody calls accept: the backlog
  // alone lets a connection complete, which is all that timing a site needs.
  auto listen = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return std::make_pair(fd, static_cast<int>(ntohs(a.sin_port)));
  };
  auto [fdA, portA] = listen();
  auto [fdB, portB] = listen();
  auto [fdClosed, portClosed] = listen();
  ::close(fdClosed);  // nothing listens there any more
  TVornApiHS::Site chosen;
  // The closed port comes first, so its failure is the first log line and A's timing the second.
  ASSERT_TRUE(source.ChooseSite({{"127.0.0.1", portClosed}, {"127.0.0.1", portA}, {"127.0.0.1", portB}}, &chosen));
  ASSERT_GE(owner.logs.size(), 2u);
  EXPECT_NE(owner.logs[0].find("连接失败"), std::string::npos);
  // A answered in the time its line gives: under 10 ms (as a loopback
  // connection nearly always does) B is not tried; a machine too busy to
  // connect that fast tries B too and keeps the faster one.
  const std::string& lineA = owner.logs[1];
  const std::size_t space = lineA.rfind(' ');
  ASSERT_NE(space, std::string::npos) << lineA;
  // The time is the number after the last space of the line; atol stops at the first character
  // that is not a digit.
  const long msA = std::atol(lineA.c_str() + space + 1);
  EXPECT_EQ(owner.logs.size(), msA < 10 ? 2u : 3u) << lineA;
  if (msA < 10)
    EXPECT_EQ(chosen.port, portA);
  else
    EXPECT_TRUE(chosen.port == portA || chosen.port == portB) << chosen.port;
  // With no reachable site in the list the choice fails, and an unparsable address counts as
  // unreachable.
  EXPECT_FALSE(source.ChooseSite({{"127.0.0.1", portClosed}, {"not-an-address", 80}}, &chosen));
  ::close(fdA);
  ::close(fdB);
}

// ---- Against simfront ----------------------------------------------------------

struct Waiter : korvane::IVQuoteDataSpi, korvane::IVQuoteEventSpi {
  std::mutex mutex;
  std::condition_variable cv;
  std::map<std::string, int> quotes;
  int disconnects = 0;
  void OnQuote(const korvane::TContract* c, const korvane::TQuoteChange*) override {
    std::lock_guard<std::mutex> l(mutex);
    ++quotes[c->ContractNo];
    cv.notify_all();
  }
  void OnDisconnect(char) override {
    std::lock_guard<std::mutex> l(mutex);
    ++disconnects;
    cv.notify_all();
  }
  // Nothing is recorded here; the wake-up makes the waiter look again at conditions kept outside
  // this struct, such as the adapter's `IsReady`.
  void OnInitProgress(std::int32_t) override {
    std::lock_guard<std::mutex> l(mutex);
    cv.notify_all();
  }
  template <typename P>
  bool WaitFor(P predicate) {
    std::unique_lock<std::mutex> l(mutex);
    // The predicate runs with the mutex held, so it can read the counters directly but must not
    // lock again. On a timeout the result is the predicate's last value.
    return cv.wait_for(l, 60s, [&] { return predicate(); });
  }
};

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class HundsunAgainstSimfront : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The process id and the path suffix keep parallel runs and the two parameter values out of
    // each other's folder.
    folder_ = fs::temp_directory_path() / ("hs-source-" + std::to_string(::getpid()) + (GetParam() ? "-ar" : ""));
    fs::create_directories(folder_ / "plugins" / "MarketFeed");
    // The site list names the front's own port, so the port is chosen
    // before simfront binds it; another test can take a free port in
    // between, and then the next free one is tried.
    std::string error;
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = FreePort();
      const fs::path ini = folder_ / "simfront.ini";
      // The unnamed stream is destroyed at the end of this statement, so the file is written out
      // and closed before simfront is started on it.
      std::ofstream(ini) << "[T2]\nSites=127.0.0.1:1,127.0.0.1:" << port_ << "\n";
      front_ = std::make_unique<simtest::SimFrontProcess>(
          "", std::vector<std::string>{"--settings", ini.string(), "--port", std::to_string(port_), "--quote-port", "0",
                                       "--history-port", "0"});
      // Success leaves here. After five failed attempts the last error is reported as a fatal
      // failure, which makes gtest skip the test body.
      if (front_->Start(&error)) return;
      front_.reset();
    }
    FAIL() << error;
  }
  void TearDown() override {
    // The front is stopped first, as its settings file lies in the folder removed next.
    front_.reset();
    fs::remove_all(folder_);
  }
  // Kept out of `SetUp` because the test first opens without the library.
  void CopyLibrary() {
    fs::copy_file(fs::path(KORVANE_DIST) / "server" / "plugins" / "MarketFeed" / "t2sdkWrapper.so",
                  folder_ / "plugins" / "MarketFeed" / "t2sdkWrapper.so", fs::copy_options::overwrite_existing);
  }
  korvane::TQuoteAddr Address() const {
    korvane::TQuoteAddr addr{};
    std::strcpy(addr.Ip, "127.0.0.1");
    addr.Port = static_cast<std::uint16_t>(port_);
    std::strcpy(addr.SiteText, "f_1_2_A");
    // The test parameter picks the path: 'n' goes through the access router, 0 connects directly.
    addr.ConnectFlag = GetParam() ? 'n' : 0;
    return addr;
  }

  fs::path folder_;
  int port_ = 0;
  std::unique_ptr<simtest::SimFrontProcess> front_;
};

TEST_P(HundsunAgainstSimfront, PushesOfSingleAndCombinationContractsReachSubscribers) {
  // Declared before the adapter and so destroyed after it: a callback during the adapter's
  // destruction still finds a live subscriber.
  Waiter w;
  TVornApiEx adapter(4, folder_.string());
  adapter.RegisterSpi(&w);
  ASSERT_NO_FATAL_FAILURE(FeedCopperAndSpread(adapter));
  const korvane::TQuoteAddr addr = Address();
  // No library yet: a log line, a disconnect, -1; the next Open tries again.
  const int before = w.disconnects;
  EXPECT_EQ(adapter.Source()->Open(&addr), -1);
  EXPECT_GT(w.disconnects, before);
  CopyLibrary();
  EXPECT_EQ(adapter.OpenAddr(&addr), 0);
  ASSERT_TRUE(w.WaitFor([&] { return adapter.IsReady(); })) << "disconnects " << w.disconnects;
  const char keys[2][101] = {"SHFE|F|cu|2309", "DCE|S|a|2305&2309"};
  adapter.SubscribeQuote(keys, 2, &w);
  // Two copper quotes mean that at least one more arrived after the first, while one is enough for
  // the spread.
  ASSERT_TRUE(w.WaitFor([&] { return w.quotes["SHFE|F|cu|2309"] >= 2 && w.quotes["DCE|S|a|2305&2309"] >= 1; }))
      << "copper " << w.quotes["SHFE|F|cu|2309"] << ", spread " << w.quotes["DCE|S|a|2305&2309"] << ", disconnects "
      << w.disconnects;
  korvane::TQuoteSnapshot s;
  ASSERT_EQ(adapter.GetSnapshot("SHFE|F|cu|2309", &s), 1);
  double last = 0;
  std::memcpy(&last, s.Fields[korvane::kFieldLast].Value, 8);
  EXPECT_GT(last, 60000);
  korvane::TDepth bid, ask;
  ASSERT_EQ(adapter.GetDepth("DCE|S|a|2305&2309", &bid, &ask), 1);
  EXPECT_GT(bid.Levels[0].Qty, 0u);
  // A request of the front (620000) goes back as its answer on the quote
  // connection.
  // Every live session is asked once and answers once.
  const std::string asked = front_->Control("t2-front-request");
  // rfind with position 0 is a starts-with test. The number follows the three characters "OK ", so
  // "OK 2" gives 2 sessions.
  ASSERT_EQ(asked.rfind("OK ", 0), 0u) << asked;
  const int sessions = std::atoi(asked.c_str() + 3);
  EXPECT_GE(sessions, 1);
  int answers = 0;
  // At most 400 polls with 50 ms pauses, so about 20 seconds plus the control calls; the loop ends
  // early once the count is reached.
  for (int i = 0; i < 400 && answers < sessions; ++i) {  // simfront counts them in its own process
    answers = std::atoi(front_->Control("t2-front-answers").c_str() + 3);
    if (answers < sessions) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The loop also stops on a count that is too high, which this equality then catches.
  EXPECT_EQ(answers, sessions) << "disconnects " << w.disconnects;
  std::ifstream log(adapter.LogPath());
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("t2sdkWrapper.so"), std::string::npos);
  if (GetParam()) {
    EXPECT_NE(text.find("测试AR站点("), std::string::npos);  // the sites were timed
  }
  adapter.UnsubscribeAll(&w);
  adapter.UnregisterSpi(&w);
}

// The name generator gives the two runs readable suffixes in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Paths, HundsunAgainstSimfront, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AccessRouter" : "Direct"; });

}  // namespace
}  // namespace marketfeed
