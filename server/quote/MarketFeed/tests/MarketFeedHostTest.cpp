// The real MarketFeed in a real ServiceHost (with the AccessGateway and
// SharedServices stand-ins and the quote fakes for the rest), connected to
// simfront's quote and history servers on ephemeral ports; this test is the
// client over the real pipes.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <korvane/QuotePipeRecords.h>

#include "QuoteHostFixture.h"
#include "SimQuoteServer.h"
#include "CtpMdLastPrice.h"

namespace {

namespace fs = std::filesystem;
using servicehost::quotetest::Frame;
using servicehost::quotetest::kAccessChannel;
using servicehost::quotetest::kQuoteChannel;
using servicehost::quotetest::kRequestChannel;
using servicehost::quotetest::TextBody;

std::string ReadFolder(const fs::path& folder) {
  std::string all;
  if (!fs::exists(folder)) return all;
  for (const auto& f : fs::recursive_directory_iterator(folder)) {
    if (!f.is_regular_file()) continue;
    std::ifstream in(f.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

class MarketFeedHost : public servicehost::quotetest::QuoteHost {
 protected:
  void SetUp() override {
    QuoteHost::SetUp();
    fs::create_directories(root + "/sim");
    sim = std::make_unique<mftest::SimQuoteServer>(root + "/sim", 1000, idleDropMs);
    sim->SetExtraSettings("[Market]\nInstruments=" + std::string(KORVANE_DIST) + "/config/simfront/instruments-fixed.csv\nTickMs=" +
                          std::to_string(tickMs) + "\n" + extraSim);
    std::string error;
    ASSERT_TRUE(sim->Start(&error)) << error;
    BeforeHost();
    fs::create_directories(serverFolder + "/config/AccessGateway");
    fs::copy_file(std::string(KORVANE_DIST) + "/server/config/VornApi.Default.pub", serverFolder + "/config/VornApi.Default.pub");
    fs::copy(std::string(KORVANE_DIST) + "/server/config/BaseData", serverFolder + "/config/BaseData",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(serverFolder + "/config/AccessGateway/AccessGateway.pub")
        << "[Access]\nPackages=000105\n"
        << "[QuoteAddr.1]\nCompanyNo=SIM\nName=SimQuote\nLink=Q\nAddress=127.0.0.1\nPort=" << sim->quotePort()
        << "\n[QuoteAddr.2]\nCompanyNo=SIM\nName=SimHistory\nLink=H\nAddress=127.0.0.1\nPort="
        << sim->historyPort() << "\n"
        << extraAccess;
    const std::string dist = std::string(KORVANE_DIST) + "/server/plugins";
    for (const char* name : {"AccessGateway", "SharedServices", "MarketFeed"})
      servicehost::test::InstallPlugin(serverFolder, dist, name);
    Start({"QuoteHub", "SettingsStore", "PriceWatch"}, 0);
  }
  void TearDown() override {
    QuoteHost::TearDown();
    sim.reset();
  }

  void Access() {
    Send('A', 0x2001, TextBody("000105", 11), 11);
    ASSERT_EQ(Read(kRequestChannel).At<int32_t>(0), 0);
  }
  Frame QuoteLogin(const std::string& user, const std::string& password) {
    korvane::TQuoteAuth auth{};
    std::strncpy(auth.UserNo, user.c_str(), 20);
    std::strncpy(auth.Password, password.c_str(), 20);
    korvane::EncodeQuotePassword(auth.Password, 20);
    Send('A', 0x2004, servicehost::quotetest::Bytes(&auth, sizeof(auth)), sizeof(auth));
    for (;;) {
      Frame f = Read(kAccessChannel);
      if (f.empty() || f.header.ProtocolId == 0x2005) return f;
    }
  }
  // Quote states (0x1009) read from the quote channel until `until` came.
  std::set<int> StatesUntil(int until) {
    std::set<int> seen;
    while (seen.count(until) == 0) {
      Frame f = Read(kQuoteChannel);
      if (f.empty()) break;
      if (f.header.ProtocolId == 0x1009) seen.insert(f.At<uint8_t>(0) + (f.header.Kind == 'H' ? 1000 : 0));
    }
    return seen;
  }
  std::string FeedLogs() { return ReadFolder(serverFolder + "/log/MarketFeed"); }
  // Runs once simfront is up, before the host starts.
  virtual void BeforeHost() {}

  std::unique_ptr<mftest::SimQuoteServer> sim;
  int idleDropMs = 0;  // simfront closes links silent that long (0: never)
  int tickMs = 10;      // simfront's market step
  std::string extraAccess;  // more sections of the AccessGateway settings
  std::string extraSim;     // more sections of simfront's settings
};

TEST_F(MarketFeedHost, TheBaseDataStagesReachTheClientAndTheDemoAccountLogsOn) {
  Access();
  const std::set<int> states = StatesUntil(10);
  for (int stage : {3, 4, 6, 13, 15, 10}) {
    if (stage == 15 && states.count(15) == 0) continue;  // user rights may answer after the completion
    EXPECT_EQ(states.count(stage), 1u) << stage;
  }
  EXPECT_EQ(states.count(1014), 0u);  // the history link did not drop
  const Frame ok = QuoteLogin("demo", "demo1234");
  ASSERT_FALSE(ok.empty());
  EXPECT_EQ(ok.Text(0), "demo");
  EXPECT_EQ(ok.At<int32_t>(21), 0);
  const Frame refused = QuoteLogin("demo", "not-the-password");
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.At<int32_t>(21), 10001);
  // No log of the server, the plug-ins or simfront holds the password.
  const std::string logs = ReadFolder(serverFolder + "/log") + ServerLog() + sim->Output();
  EXPECT_EQ(logs.find("demo1234"), std::string::npos);
  EXPECT_EQ(logs.find("not-the-password"), std::string::npos);
}

TEST_F(MarketFeedHost, AForcedLogoutAndADroppedLinkReachTheClient) {
  Access();
  StatesUntil(10);
  ASSERT_EQ(QuoteLogin("demo", "demo1234").At<int32_t>(21), 0);
  EXPECT_EQ(sim->Control("quote-drop demo").rfind("OK dropped", 0), 0u);
  const auto dropped = std::chrono::steady_clock::now();
  EXPECT_EQ(StatesUntil(11).count(11), 1u);
  // Reopened after the five-second pause: the relogon completes again.
  EXPECT_EQ(StatesUntil(10).count(10), 1u);
  EXPECT_GE(std::chrono::steady_clock::now() - dropped, std::chrono::seconds(5));
  EXPECT_EQ(sim->Control("kick demo"), "OK kicked 1");
  // The relogon's own answer (error 0) may come first.
  const Frame kicked = [&] {
    for (;;) {
      Frame f = Read(kAccessChannel);
      if (f.empty() || (f.header.ProtocolId == 0x2005 && f.At<int32_t>(21) != 0)) return f;
    }
  }();
  ASSERT_FALSE(kicked.empty());
  EXPECT_EQ(kicked.At<int32_t>(21), 10006);
}

// simfront closes a link that stays silent for 9 s; MarketFeed beats on
// both links every max(5, HeartbeatMs / 1000) = 5 s, so neither is closed:
// no 0x1009 11 or history 14 reaches the client while each link beats twice.
// AccessGateway lists 300 commodity mappings, which MarketFeed copies in
// two pages (256 and 44).
class MarketFeedHostBeats : public MarketFeedHost {
 public:
  MarketFeedHostBeats() {
    idleDropMs = 9000;
    for (int i = 0; i < 300; ++i)
      extraAccess += "[Mapping." + std::to_string(i) + "]\nSource=S" + std::to_string(1000 + i) + "\nTarget=T" +
                     std::to_string(i) + "\n";
  }
};

int Count(const std::string& answer, const std::string& name) {
  const std::size_t at = answer.find(" " + name + "=");
  return at == std::string::npos ? -1 : std::atoi(answer.c_str() + at + name.size() + 2);
}

TEST_F(MarketFeedHostBeats, BothLinksBeatSoNeitherIsClosedForSilence) {
  // A link that never beats, beside MarketFeed's: simfront closes it.
  const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(sim->quotePort()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  Access();
  const std::set<int> loading = StatesUntil(10);
  ASSERT_EQ(loading.count(10), 1u);
  std::string beats;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (std::chrono::steady_clock::now() < limit) {
    beats = sim->Control("heartbeats");
    if (Count(beats, "quote") >= 2 && Count(beats, "history") >= 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_GE(Count(beats, "quote"), 2) << beats;
  EXPECT_GE(Count(beats, "history"), 2) << beats;
  std::set<int> states;
  for (Frame f = Read(kQuoteChannel, 300); !f.empty(); f = Read(kQuoteChannel, 300))
    if (f.header.ProtocolId == 0x1009) states.insert(f.At<uint8_t>(0) + (f.header.Kind == 'H' ? 1000 : 0));
  EXPECT_EQ(states.count(11), 0u);
  EXPECT_EQ(states.count(1014), 0u);
  // The silent link was closed meanwhile: the closing is live.
  pollfd p{silent, POLLIN, 0};
  char c;
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  EXPECT_EQ(::read(silent, &c, 1), 0);
  ::close(silent);
  // ... and it alone.
  const std::string out = sim->Output();
  const std::size_t first = out.find("silent for 9000 ms, closed");
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("silent for", first + 1), std::string::npos) << out;
  EXPECT_NE(FeedLogs().find("Access lists: 0 excluded codes, 300 commodity mappings"), std::string::npos)
      << FeedLogs();
}

TEST_F(MarketFeedHost, SnapshotsAndPushesOfASimfrontContractReachTheClient) {
  Access();
  StatesUntil(10);
  const std::string code = "SHFE|F|CU|2309";
  auto lastOf = [](const Frame& f, std::size_t snapshotAt, bool* set) {
    *set = f.At<uint8_t>(snapshotAt + 9 * korvane::kFieldLast) == 1;
    return f.At<double>(snapshotAt + 9 * korvane::kFieldLast + 1);
  };
  // The first subscription: new at the quote server, so no snapshot yet.
  Send('Q', 0x1033, TextBody(code, 101), 101);
  const Frame answer = Read(kRequestChannel);
  EXPECT_EQ(answer.header.ProtocolId, 0x1034);
  EXPECT_EQ(answer.At<char>(1573), 'Y');
  int pushes = 0;
  double pushed = 0;
  for (;;) {
    Frame f = Read(kQuoteChannel);
    ASSERT_FALSE(f.empty()) << FeedLogs();
    if (f.header.ProtocolId != 0x1039 || f.Text(0) != code) continue;
    bool set = false;
    const double last = lastOf(f, 101, &set);
    if (set) pushed = last;
    if (++pushes == 3) break;
  }
  EXPECT_GT(pushed, 0);
  // A snapshot read copies the contract's state whole.
  Send('Q', 0x1037, TextBody(code, 101), 101);
  const Frame f = Read(kRequestChannel);
  ASSERT_EQ(f.header.ProtocolId, 0x1038);
  EXPECT_EQ(f.header.ErrorCode, 0);
  EXPECT_EQ(f.Text(0), code);
  bool set = false;
  EXPECT_GT(lastOf(f, 101, &set), 0);
  EXPECT_TRUE(set);
  const std::size_t bidAt = 101 + sizeof(korvane::TQuoteSnapshot);
  EXPECT_GT(f.At<uint64_t>(bidAt + 8), 0u);  // bid level 0 quantity
}

TEST_F(MarketFeedHost, SnapshotReadsDuringAQuoteStormAreNeverTorn) {
  Access();
  StatesUntil(10);
  const char* codes[] = {"SHFE|F|CU|2309", "DCE|F|M|2309", "ZCE|F|SR|401"};
  for (const char* code : codes) {
    Send('Q', 0x1033, TextBody(code, 101), 101);
    Read(kRequestChannel);
  }
  // Each has its first quote before the storm (the reads count only quoted
  // contracts).
  std::set<std::string> quoted;
  while (quoted.size() < 3) {
    const Frame f = Read(kQuoteChannel);
    ASSERT_FALSE(f.empty()) << FeedLogs();
    if (f.header.ProtocolId == 0x1039) quoted.insert(f.Text(0));
  }
  // The best prices of the snapshot and the first depth levels are written
  // together; a read that sees one step's fields and another's depth is torn.
  const std::size_t bidAt = 101 + sizeof(korvane::TQuoteSnapshot), askAt = bidAt + sizeof(korvane::TDepth);
  int compared = 0;
  for (int i = 0; i < 300; ++i) {
    const char* code = codes[i % 3];
    Send('Q', 0x1037, TextBody(code, 101), 101);
    const Frame f = Read(kRequestChannel);
    ASSERT_EQ(f.header.ProtocolId, 0x1038);
    if (f.header.ErrorCode != 0) continue;  // no quote yet
    EXPECT_EQ(f.At<double>(101 + 9 * korvane::kFieldBidPrice + 1), f.At<double>(bidAt)) << code << " " << i;
    EXPECT_EQ(f.At<double>(101 + 9 * korvane::kFieldAskPrice + 1), f.At<double>(askAt)) << code << " " << i;
    ++compared;
  }
  EXPECT_GT(compared, 200);
}

class ManualMarket : public MarketFeedHost {
 protected:
  ManualMarket() { tickMs = 86400000; }  // the market steps on "tick" only
};

TEST_F(ManualMarket, PushedLastPricesEqualTheCtpStandInsAtEachStep) {
  Access();
  StatesUntil(10);
  ASSERT_EQ(sim->Control("tick"), "OK");  // the books are laid out
  const std::string code = "SHFE|F|CU|2309";
  Send('Q', 0x1033, TextBody(code, 101), 101);
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x1034);

  const std::string flow = root + "/ctpflow/";
  fs::create_directories(flow);
  CtpMdLastPrice ctp;
  const std::string problem = ctp.Start(std::string(KORVANE_DIST) + "/sim/thostmduserapi_se.so", sim->frontPort(), flow, "cu2309");
  ASSERT_EQ(problem, "") << "the stand-in";

  // After each step both sides settle on one last price.
  double pushed = 0;
  std::set<double> prices;
  int agreed = 0;
  for (int step = 0; step < 8; ++step) {
    const int before = ctp.Updates();
    ASSERT_EQ(sim->Control("tick"), "OK");
    ctp.WaitUpdateAfter(before);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    double expected = 0;
    while (std::chrono::steady_clock::now() < limit) {
      expected = ctp.Last();
      if (expected != 0 && pushed == expected) break;
      const Frame f = Read(kQuoteChannel, 200);
      if (f.empty() || f.header.ProtocolId != 0x1039 || f.Text(0) != code) continue;
      if (f.At<uint8_t>(101 + 9 * korvane::kFieldLast) == 1) pushed = f.At<double>(101 + 9 * korvane::kFieldLast + 1);
    }
    EXPECT_EQ(pushed, expected) << "step " << step;
    agreed += pushed == expected && expected != 0;
    prices.insert(expected);
  }
  ctp.Stop();
  EXPECT_EQ(agreed, 8);
  EXPECT_GE(prices.size(), 2u);  // the market moved meanwhile
}

// The market still: simfront steps only when told ("tick").
class MarketFeedHostStill : public MarketFeedHost {
 public:
  MarketFeedHostStill() { tickMs = 86400000; }
};

TEST_F(MarketFeedHostStill, AHistoryRequestIsAnsweredWithSimfrontsBarsEndingAtTheLivePrice) {
  Access();
  StatesUntil(10);
  const std::string code = "SHFE|F|CU|2309";
  Send('Q', 0x1033, TextBody(code, 101), 101);
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x1034);
  auto nextQuote = [&] {
    for (;;) {
      Frame f = Read(kQuoteChannel);
      ASSERT_FALSE(f.empty()) << FeedLogs();
      if (f.header.ProtocolId == 0x1039 && f.Text(0) == code) break;
    }
  };
  nextQuote();  // the contract's first quote
  // One step of the market: the day's first trade, quoted and in simfront's bars.
  ASSERT_EQ(sim->Control("tick"), "OK");
  nextQuote();
  korvane::THisQuoteReq req{};
  std::strcpy(req.ContractNo, code.c_str());
  req.KLineType = 'M';
  req.KLineSlice = 1;
  req.Count = 300;
  req.Keep = 1;  // and push the newest bar as it changes
  Send('H', 0x1201, servicehost::quotetest::Bytes(&req, sizeof(req)), sizeof(req), 1, 55);
  // Fetched from simfront first: the answer comes through MarketFeed's
  // callback on the quote channel.
  Frame bars;
  for (;;) {
    bars = Read(kQuoteChannel);
    ASSERT_FALSE(bars.empty()) << FeedLogs();
    if (bars.header.ProtocolId == 0x1202) break;
  }
  EXPECT_EQ(bars.header.Sequence, 55u);
  EXPECT_EQ(bars.Text(0), code);
  ASSERT_EQ(bars.header.RecordCount, 300);
  for (int i = 1; i < 300; ++i)
    ASSERT_LT(bars.At<uint64_t>(106 + 96 * i + 8), bars.At<uint64_t>(106 + 96 * (i - 1) + 8)) << i;
  Send('Q', 0x1037, TextBody(code, 101), 101);
  const Frame snapshot = Read(kRequestChannel);
  ASSERT_EQ(snapshot.header.ProtocolId, 0x1038);
  ASSERT_EQ(snapshot.header.ErrorCode, 0);
  const double last = snapshot.At<double>(101 + 9 * korvane::kFieldLast + 1);
  EXPECT_GT(last, 0);
  EXPECT_EQ(bars.At<double>(106 + 32), last);  // the newest bar's close
  // Held now: a second request is answered at once on the request channel.
  req.Count = 10;
  Send('H', 0x1201, servicehost::quotetest::Bytes(&req, sizeof(req)), sizeof(req), 1, 56);
  const Frame again = Read(kRequestChannel);
  EXPECT_EQ(again.header.ProtocolId, 0x1202);
  EXPECT_EQ(again.header.Sequence, 56u);
  ASSERT_EQ(again.header.RecordCount, 10);
  EXPECT_EQ(again.At<double>(106 + 32), last);
  // The next trade reaches the kept bar through MarketFeed's live update
  // (the answer's own push of the newest bar read first).
  while (!Read(kQuoteChannel, 300).empty()) {
  }
  ASSERT_EQ(sim->Control("tick"), "OK");
  Frame push;
  while (push.empty()) {
    Frame f = Read(kQuoteChannel);
    ASSERT_FALSE(f.empty()) << FeedLogs();
    if (f.header.ProtocolId == 0x1203 && f.Text(0) == code) push = f;
  }
  EXPECT_EQ(push.At<char>(101), 'M');
  EXPECT_EQ(push.At<int32_t>(102), 1);
  Send('Q', 0x1037, TextBody(code, 101), 101);
  const Frame traded = Read(kRequestChannel);
  ASSERT_EQ(traded.header.ProtocolId, 0x1038);
  EXPECT_EQ(push.At<double>(106 + 32), traded.At<double>(101 + 9 * korvane::kFieldLast + 1));
}

// The client's reference lists that ServiceHost reads from MarketFeed's
// lookups: option exchange groups, commodity maps, option contracts under
// scaled strikes and the user's texts of reply 2994.
class MarketFeedHostLookups : public MarketFeedHost {
 protected:
  void SetUp() override {
    extraAccess = "[Mapping.1]\nSource=SHFE|F|CU\nTarget=SHFE|F|KCU\nRatio=10\n"
                  "[StrikeScale.1]\nCommodityNo=SSE|O|510050M\nMultiplier=0.001\nIntegerDigits=1\nTotalDigits=4\n";
    MarketFeedHost::SetUp();
  }
  void BeforeHost() override { ASSERT_EQ(sim->Control("quote-texts ALPHA BRAVO"), "OK"); }
  // The records of one answer, across its frames.
  std::vector<std::string> Records(char kind, uint16_t request, uint16_t answer, std::size_t size) {
    Send(kind, request, {}, 0, 0);
    std::vector<std::string> records;
    for (const Frame& f : ReadAll(kRequestChannel)) {
      if (f.header.ProtocolId != answer) continue;
      for (uint32_t i = 0; i < f.header.RecordCount && (i + 1) * size <= f.bodySize(); ++i)
        records.emplace_back(reinterpret_cast<const char*>(f.body() + i * size), size);
    }
    return records;
  }
};

TEST_F(MarketFeedHostLookups, TheReferenceListsOfMarketFeedsLookupsReachTheClient) {
  Access();
  StatesUntil(10);
  struct Case {
    char kind;
    uint16_t request, answer;
    std::size_t size;
    std::size_t atLeast;
    std::vector<std::string> firstFields;  // leading texts the answer must hold
  } cases[] = {
      {'Q', 0x1071, 0x1072, 62, 4, {"CFFEX", "DCE", "SHFE", "ZCE"}},
      {'Q', 0x1045, 0x1046, 42, 1, {"SHFE|F|KCU"}},
      {'Q', 0x1047, 0x1048, 202, 2, {}},
      {'A', 0x2072, 0x2073, 21, 2, {"ALPHA", "BRAVO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::vector<std::string> records = Records(c.kind, c.request, c.answer, c.size);
    EXPECT_GE(records.size(), c.atLeast);
    std::set<std::string> leading;
    for (const std::string& r : records) leading.insert(r.c_str());
    for (const std::string& want : c.firstFields) EXPECT_EQ(leading.count(want), 1u) << want;
  }
}

}  // namespace


namespace {

// simfront's load mode against a client that stops reading its quote pipe
// while ServiceHost's queue for it is small (1 MiB): the client falls behind
// by far more than the queue holds, then reads again.
class MarketFeedHostUnderLoad : public MarketFeedHost {
 protected:
  static constexpr int kContracts = 50;
  void SetUp() override {
    tickMs = 86400000;  // only the load contracts move
    extraSim = "[Load]\nContracts=" + std::to_string(kContracts) + "\nRate=0\n";
    MarketFeedHost::SetUp();
    ::unsetenv("KORVANE_REPLY_QUEUE_BYTES");
    ::unsetenv("KORVANE_REPLY_HOLD_BYTES");
  }
  // The quote pushes, which come on the thread every subscriber of
  // MarketFeed shares, may fill the queue to 128 MiB before they wait.
  void BeforeHost() override {
    ::setenv("KORVANE_REPLY_QUEUE_BYTES", "1048576", 1);
    ::setenv("KORVANE_REPLY_HOLD_BYTES", "134217728", 1);
  }
  // A contract's update time (yyyymmddhhmmssmmm) in its snapshot read on
  // the request channel; 0 when there is no answer.
  uint64_t SnapshotTime(const std::string& code) {
    Send('Q', 0x1037, TextBody(code, 101), 101);
    const Frame f = Read(kRequestChannel);
    if (f.empty() || f.header.ProtocolId != 0x1038 || f.header.ErrorCode != 0) return 0;
    return f.At<uint64_t>(101 + 9 * korvane::kFieldUpdateTime + 1);
  }
  // Subscribes the load contracts and reads each one's first push (the
  // snapshot of its subscription): their codes.
  std::set<std::string> SubscribeLoadContracts() {
    std::set<std::string> codes;
    for (int i = 1; i <= kContracts; ++i) {
      char code[32];
      std::snprintf(code, sizeof code, "SHFE|F|ZZ|%04d", i);
      codes.insert(code);
      Send('Q', 0x1033, TextBody(code, 101), 101);
      EXPECT_EQ(Read(kRequestChannel).header.ProtocolId, 0x1034);
    }
    std::set<std::string> first;
    while (first.size() < codes.size()) {
      const Frame f = Read(kQuoteChannel);
      if (f.empty()) {
        ADD_FAILURE() << "no first push of every load contract\n" << FeedLogs() << ServerLog();
        break;
      }
      if (f.header.ProtocolId == 0x1039 && codes.count(f.Text(0))) first.insert(f.Text(0));
    }
    return codes;
  }
  // The "changes" of simfront's load answer: every load change made so far.
  long long LoadChanges() {
    const std::string answer = sim->Control("load");
    const std::size_t at = answer.find(" changes ");
    return at == std::string::npos ? -1 : std::atoll(answer.c_str() + at + 9);
  }
};

TEST_F(MarketFeedHostUnderLoad, AClientThatFallsBehindGetsEveryChangeAndTheQuoteLinkStays) {
  Access();
  StatesUntil(10);
  const std::set<std::string> codes = SubscribeLoadContracts();
  ASSERT_FALSE(HasFailure());
  const long long before = LoadChanges();
  ASSERT_GE(before, 0);
  // The client reads nothing until ServiceHost's queue for it is full.
  ASSERT_EQ(sim->Control("load " + std::to_string(kContracts) + " 5000"), "OK");
  bool full = false;
  for (int i = 0; i < 400 && !full; ++i) {
    full = ServerLog().find("发送队列已满") != std::string::npos;
    if (!full) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(full) << ServerLog();
  // The client still reads nothing on its quote pipe, whose queue is past
  // its bound, but MarketFeed's thread, which every subscriber of the quote
  // source shares, is not held back by it: a load contract's snapshot moves
  // on, and a release and a subscription of the client are answered at
  // once (a release waits for the pushes in flight to its subscriber). A
  // slower load keeps the queue under the hold bound meanwhile.
  ASSERT_EQ(sim->Control("load " + std::to_string(kContracts) + " 500"), "OK");
  const std::string watched = *codes.begin();
  const uint64_t firstTime = SnapshotTime(watched);
  ASSERT_NE(firstTime, 0u);
  uint64_t laterTime = firstTime;
  for (const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       laterTime == firstTime && std::chrono::steady_clock::now() < limit;)
    laterTime = SnapshotTime(watched);
  EXPECT_GT(laterTime, firstTime) << "the quote source stood still while one client's queue was full";
  for (const char* code : {"DCE|F|M|2309", "ZCE|F|SR|401"}) {
    Send('Q', 0x1033, TextBody(code, 101), 101);
    const Frame answer = Read(kRequestChannel);
    EXPECT_EQ(answer.header.ProtocolId, 0x1034) << code;
    EXPECT_EQ(answer.Text(0), code);
    Send('Q', 0x1035, TextBody(code, 101), 101);  // answered by nothing: the next subscription's answer follows it
  }
  EXPECT_EQ(ServerLog().find("客户端视为已退出"), std::string::npos) << ServerLog();
  // Every change from then on reaches the client: one push for its quote
  // and one for its depth, none lost while the client was behind, and each
  // contract's in the order they were made.
  long long pushes = 0;
  int outOfOrder = 0;
  std::map<std::string, uint64_t> lastTime;
  auto readPushes = [&](long long until) {
    while (pushes < until) {
      const Frame f = Read(kQuoteChannel);
      if (f.empty()) return false;
      if (f.header.ProtocolId != 0x1039 || !codes.count(f.Text(0))) continue;
      ++pushes;
      const uint64_t at = f.At<uint64_t>(101 + 9 * korvane::kFieldUpdateTime + 1);
      uint64_t& last = lastTime[f.Text(0)];
      outOfOrder += at < last;
      last = std::max(last, at);
    }
    return true;
  };
  ASSERT_TRUE(readPushes(2000)) << pushes << " pushes\n" << FeedLogs() << ServerLog();
  ASSERT_EQ(sim->Control("load " + std::to_string(kContracts) + " 0"), "OK");
  // A step under way when the rate went to 0 may still add changes: read
  // until the count the pushes answer no longer grows.
  long long changes = -1;
  for (int i = 0; i < 10 && changes != LoadChanges(); ++i) {
    changes = LoadChanges();
    ASSERT_TRUE(readPushes(2 * (changes - before))) << pushes << " of " << 2 * (changes - before) << " pushes\n"
                                                     << FeedLogs() << ServerLog();
  }
  EXPECT_EQ(pushes, 2 * (changes - before));
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_NE(ServerLog().find("客户端管道 编号:2 发送队列已满，等待客户端取走数据"), std::string::npos) << ServerLog();
  EXPECT_TRUE(host->IsRunning());
  EXPECT_EQ(ServerLog().find("客户端视为已退出"), std::string::npos) << ServerLog();
  EXPECT_EQ(FeedLogs().find("OnDisconnect Quote"), std::string::npos) << FeedLogs();
}

// The quote link dropped by simfront while the load runs: MarketFeed opens
// it again, and the relogon renews the subscriptions, so the load
// contracts' pushes go on.
TEST_F(MarketFeedHostUnderLoad, AQuoteLinkDroppedDuringTheLoadComesBackWithItsSubscriptions) {
  Access();
  StatesUntil(10);
  const std::set<std::string> codes = SubscribeLoadContracts();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(sim->Control("load " + std::to_string(kContracts) + " 2000"), "OK");
  auto pushesOf = [&](int n) {
    for (int got = 0; got < n;) {
      const Frame f = Read(kQuoteChannel);
      if (f.empty()) return false;
      if (f.header.ProtocolId == 0x1039 && codes.count(f.Text(0))) ++got;
    }
    return true;
  };
  ASSERT_TRUE(pushesOf(200)) << FeedLogs();
  ASSERT_EQ(sim->Control("quote-drop *").rfind("OK dropped", 0), 0u);
  EXPECT_EQ(StatesUntil(11).count(11), 1u) << FeedLogs();
  EXPECT_EQ(StatesUntil(10).count(10), 1u) << FeedLogs();
  EXPECT_TRUE(pushesOf(200)) << "no pushes after the relogon\n" << FeedLogs() << sim->Output();
  EXPECT_EQ(sim->Control("load " + std::to_string(kContracts) + " 0"), "OK");
}

}  // namespace
