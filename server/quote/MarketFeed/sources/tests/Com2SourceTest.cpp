// The older framed protocol (quote source type 1) through the adapter
// against the test server on 127.0.0.1: handshake, identity and login,
// subscription frames, the four frame kinds and the frames that close the
// link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>

#include "Com2Source.h"
#include "Com2TestServer.h"
#include "QuoteAdapter.h"
#include "korvane/TradeApi.h"

namespace marketfeed {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using com2test::Received;

struct Watcher : korvane::IVQuoteDataSpi, korvane::IVQuoteEventSpi {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::map<int, std::uint64_t>> quotes;
  int disconnects = 0;
  void OnQuote(const korvane::TContract*, const korvane::TQuoteChange* change) override {
    std::map<int, std::uint64_t> items;
    for (int i = 0; i < change->Count; ++i) {
      std::uint64_t v;
      std::memcpy(&v, change->Items[i].Value, 8);
      items[change->Items[i].FieldId] = v;
    }
    std::lock_guard<std::mutex> l(mutex);
    quotes.push_back(items);
    cv.notify_all();
  }
  void OnInitProgress(std::int32_t) override {
    std::lock_guard<std::mutex> l(mutex);
    cv.notify_all();  // after a login: the adapter is ready
  }
  void OnDisconnect(char) override {
    std::lock_guard<std::mutex> l(mutex);
    ++disconnects;
    cv.notify_all();
  }
  template <typename P>
  bool WaitFor(P p) {
    std::unique_lock<std::mutex> l(mutex);
    return cv.wait_for(l, 10s, [&] { return p(); });
  }
};

std::uint64_t U(double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  return v;
}

class Com2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("com2-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_ / "config");
    fs::copy_file(std::string(KORVANE_SOURCE_DIR) + "/server/quote/MarketFeed/config/VornApi.Default.pub",
                  folder_ / "config" / "VornApi.Default.pub", fs::copy_options::overwrite_existing);
    server_ = std::make_unique<com2test::Com2TestServer>((folder_ / "config" / "VornApi.Default.pub").string());
  }
  void TearDown() override {
    adapter_.reset();
    server_.reset();
    fs::remove_all(folder_);
  }
  // The adapter with two gold contracts, its link opened.
  void Open() {
    adapter_ = std::make_unique<TVornApiEx>(1, folder_.string());
    adapter_->RegisterSpi(&watcher_);
    korvane::TTradeCommodity c{};
    std::strcpy(c.CommodityKey, "SGE|Y|AU(TD)");
    c.PriceTick = 0.01;
    c.Denominator = 1;
    c.ContractSize = 1000;
    adapter_->AddCommodity(&c);
    korvane::TTradeContract k{};
    std::strcpy(k.ContractNo, "SGE|Y|AU(TD)|0");
    std::strcpy(k.CommodityKey, "SGE|Y|AU(TD)");
    adapter_->SaveContract(&k, true);
    korvane::TQuoteAddr addr{};
    std::strcpy(addr.Ip, "127.0.0.1");
    addr.Port = static_cast<std::uint16_t>(server_->port());
    std::strcpy(addr.User, "trader7");
    std::strcpy(addr.Password, "pw-7");
    adapter_->OpenAddr(&addr);
  }
  bool WaitReady() {
    return watcher_.WaitFor([&] { return adapter_->IsReady(); });
  }
  void SendQuote(char kind, const std::vector<std::pair<int, std::uint64_t>>& items) {
    auto r = com2test::QuoteRecord("SGE|Y|AU(T+D)|0", 20230601093000000ull, items);
    ASSERT_TRUE(server_->Send(kind, 0x9202, 1, static_cast<std::uint32_t>(r.size()), r));
  }

  fs::path folder_;
  std::unique_ptr<com2test::Com2TestServer> server_;
  std::unique_ptr<TVornApiEx> adapter_;
  Watcher watcher_;
};

TEST_F(Com2Test, HandshakeIdentityAndLogin) {
  struct Case {
    const char* identity;
    std::uint32_t version;
    bool loginFrame;
    bool ready;
  } cases[] = {{"com2-test", 333, true, true}, {"orvelv10", 333, false, true}, {"com2-test", 332, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identity) + " " + std::to_string(c.version));
    server_ = std::make_unique<com2test::Com2TestServer>((folder_ / "config" / "VornApi.Default.pub").string());
    server_->identity = c.identity;
    server_->version = c.version;
    Open();
    ASSERT_TRUE(server_->WaitFor([](const auto& f) { return !f.empty(); }));
    const Received hello = server_->Frames()[0];
    EXPECT_EQ(hello.kind, '3');
    EXPECT_EQ(hello.wireSize, 95u);
    EXPECT_EQ(hello.command, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(hello.payload.data() + 56), "korvane-com2");
    if (c.ready) {
      EXPECT_TRUE(WaitReady());
    } else {
      EXPECT_TRUE(server_->ClientClosed());
      EXPECT_FALSE(adapter_->IsReady());
    }
    const auto frames = server_->Frames();
    const bool login = frames.size() > 1 && frames[1].command == 0x9010;
    EXPECT_EQ(login, c.loginFrame);
    if (login) {
      EXPECT_EQ(frames[1].wireSize, 195u);
      EXPECT_EQ(frames[1].payload[44], 'Q');
      EXPECT_STREQ(reinterpret_cast<const char*>(frames[1].payload.data() + 45), "trader7");
      EXPECT_STREQ(reinterpret_cast<const char*>(frames[1].payload.data() + 66), "pw-7");
      EXPECT_STREQ(reinterpret_cast<const char*>(frames[1].payload.data() + 87), "korvane ix");
    }
    adapter_.reset();
  }
}

TEST_F(Com2Test, FortyKeysGoOutAsFramesOf32And8) {
  Open();
  ASSERT_TRUE(WaitReady());
  TVornApiCom2* source = static_cast<TVornApiCom2*>(adapter_->Source());
  std::vector<char[101]> keys(40);
  for (int i = 0; i < 40; ++i) {
    std::memset(keys[i], 0, 101);
    std::snprintf(keys[i], 101, "SHFE|F|cu|%04d", 2300 + i);
  }
  EXPECT_EQ(source->Subscribe(keys.data(), 40), 40);
  ASSERT_TRUE(server_->WaitFor([](const auto& f) {
    int n = 0;
    for (const auto& r : f) n += r.command == 0x9200;
    return n == 2;
  }));
  std::vector<std::pair<std::size_t, std::uint16_t>> seen;
  for (const auto& r : server_->Frames()) {
    if (r.command != 0x9200) continue;
    std::uint16_t count;
    std::memcpy(&count, r.payload.data() + 9, 2);
    seen.emplace_back(r.wireSize, count);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, std::uint16_t>>{{1682, 32}, {458, 8}}));
}

TEST_F(Com2Test, EveryFrameKindDeliversQuotesUnderTheSystemKey) {
  Open();
  ASSERT_TRUE(WaitReady());
  const char keys[1][101] = {"SGE|Y|AU(TD)|0"};
  adapter_->SubscribeQuote(keys, 1, &watcher_);
  // The subscription goes out under the protocol's commodity name.
  ASSERT_TRUE(server_->WaitFor([](const auto& f) {
    for (const auto& r : f)
      if (r.command == 0x9200 && r.payload.size() >= 44 + 51)
        return std::string(reinterpret_cast<const char*>(r.payload.data() + 44)) == "SGE|Y|AU(T+D)|0";
    return false;
  }));
  const char kinds[] = {'1', '2', '3', '4'};
  for (int i = 0; i < 4; ++i) SendQuote(kinds[i], {{4, U(450.0 + i)}, {11, 100 + 20 * static_cast<std::uint64_t>(i)}});
  ASSERT_TRUE(watcher_.WaitFor([&] { return watcher_.quotes.size() == 4; }));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(watcher_.quotes[i].at(16), 20u) << kinds[i];  // last volume derived
  korvane::TQuoteSnapshot s;
  ASSERT_EQ(adapter_->GetSnapshot("SGE|Y|AU(TD)|0", &s), 1);
  double last;
  std::memcpy(&last, s.Fields[4].Value, 8);
  EXPECT_DOUBLE_EQ(last, 453.0);
}

TEST_F(Com2Test, OlderDepthIdChangesOnlyTheDepth) {
  Open();
  ASSERT_TRUE(WaitReady());
  const char keys[1][101] = {"SGE|Y|AU(TD)|0"};
  adapter_->SubscribeQuote(keys, 1, &watcher_);
  SendQuote('1', {{18, U(449.5)}, {38, 6}});
  ASSERT_TRUE(watcher_.WaitFor([&] { return watcher_.quotes.size() == 1; }));
  EXPECT_TRUE(watcher_.quotes[0].empty());
  korvane::TDepth bid, ask;
  ASSERT_EQ(adapter_->GetDepth("SGE|Y|AU(TD)|0", &bid, &ask), 1);
  EXPECT_DOUBLE_EQ(bid.Levels[1].Price, 449.5);
  EXPECT_EQ(bid.Levels[1].Qty, 6u);
  korvane::TQuoteSnapshot s;
  ASSERT_EQ(adapter_->GetSnapshot("SGE|Y|AU(TD)|0", &s), 1);
  EXPECT_FALSE(s.Fields[18].Set);
}

// A frame without the protocol's tag or with an impossible length closes
// the link; one of an unknown kind or that does not decompress drops the
// bytes received with it and the link goes on.
TEST_F(Com2Test, BadFramesCloseTheLinkOrDropTheBuffer) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool closes;
  } cases[] = {
      {"kind 9", {'?', '9', 4, 0, 0, 0, 1, 2, 3, 4}, false},
      {"LZO that does not decompress", {'?', '2', 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false},
      {"length above the limit", {'?', '1', 0x00, 0x00, 0x02, 0x00}, true},
      {"zero length", {'?', '1', 0, 0, 0, 0}, true},
      {"no tag", {'!', '1', 4, 0, 0, 0, 1, 2, 3, 4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_ = std::make_unique<com2test::Com2TestServer>((folder_ / "config" / "VornApi.Default.pub").string());
    Open();
    ASSERT_TRUE(WaitReady());
    const char keys[1][101] = {"SGE|Y|AU(TD)|0"};
    adapter_->SubscribeQuote(keys, 1, &watcher_);
    const int before = watcher_.disconnects;
    const std::size_t quotesBefore = watcher_.quotes.size();
    // The bad frame with a good quote frame behind it in one send.
    auto record = com2test::QuoteRecord("SGE|Y|AU(T+D)|0", 20230601093000000ull, {{4, U(451.0)}});
    std::vector<std::uint8_t> payload(44, 0);
    payload[0] = 3;
    payload[6] = 0x02;
    payload[7] = 0x92;
    payload[9] = 1;
    payload[11] = static_cast<std::uint8_t>(record.size());
    payload.insert(payload.end(), record.begin(), record.end());
    std::vector<std::uint8_t> bytes = c.bytes;
    const auto n = static_cast<std::uint32_t>(payload.size());
    bytes.insert(bytes.end(), {'?', '1'});
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&n), reinterpret_cast<const std::uint8_t*>(&n) + 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    ASSERT_TRUE(server_->SendRaw(bytes));
    if (c.closes) {
      EXPECT_TRUE(server_->ClientClosed());
      EXPECT_TRUE(watcher_.WaitFor([&] { return watcher_.disconnects > before; }));
    } else {
      // The link goes on: the next quote arrives. The quote sent behind the
      // bad frame goes with it when both came in one read; TCP may hand them
      // over in two, so it may also come through, whole.
      SendQuote('1', {{4, U(452.0)}});
      ASSERT_TRUE(watcher_.WaitFor([&] {
        return watcher_.quotes.size() > quotesBefore && watcher_.quotes.back().count(4) != 0 &&
               watcher_.quotes.back().at(4) == U(452.0);
      }));
      std::lock_guard<std::mutex> l(watcher_.mutex);
      ASSERT_LE(watcher_.quotes.size() - quotesBefore, 2u);
      for (std::size_t i = quotesBefore; i + 1 < watcher_.quotes.size(); ++i)
        EXPECT_EQ(watcher_.quotes[i].at(4), U(451.0));
      EXPECT_EQ(watcher_.disconnects, before);
    }
    adapter_->UnsubscribeAll(&watcher_);
    adapter_.reset();
  }
}

TEST_F(Com2Test, ShortIdentityAnswerClosesTheLink) {
  server_->answerHandshake = false;
  Open();
  ASSERT_TRUE(server_->WaitFor([](const auto& f) { return !f.empty(); }));
  // An identity frame of 50 bytes, shorter than the fields it must hold.
  std::vector<std::uint8_t> frame = {'?', '1', 50, 0, 0, 0};
  frame.resize(6 + 50, 0);
  frame[6] = 3;
  frame[6 + 6] = 2;
  ASSERT_TRUE(server_->SendRaw(frame));
  EXPECT_TRUE(server_->ClientClosed());
  EXPECT_FALSE(adapter_->IsReady());
}

// The source alone, with a recording owner.
struct ListOwner : IVornApiEx {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> contracts;
  bool listEnded = false;
  int logins = 0;
  void OnConnect() override {}
  void OnDisconnect() override {}
  void OnLogin() override {
    std::lock_guard<std::mutex> l(mutex);
    ++logins;
    cv.notify_all();
  }
  int OnQuote(const std::uint8_t*, int length) override { return length; }
  void OnSnapshot(const std::uint8_t*, int, const korvane::TDepth*, const korvane::TDepth*) override {}
  void OnCompactQuote(const std::uint8_t*, int) override {}
  void Log(const char*) override {}
  void OnContract(const char* key) override {
    std::lock_guard<std::mutex> l(mutex);
    if (key == nullptr) listEnded = true;
    else contracts.emplace_back(key);
    cv.notify_all();
  }
  template <typename P>
  bool WaitFor(P p) {
    std::unique_lock<std::mutex> l(mutex);
    return cv.wait_for(l, 10s, [&] { return p(); });
  }
};

std::vector<std::uint8_t> Page(std::vector<std::string> keys) {
  std::vector<std::uint8_t> r;
  for (const auto& k : keys) {
    r.push_back(static_cast<std::uint8_t>(k.size()));
    r.insert(r.end(), k.begin(), k.end());
  }
  return r;
}

TEST_F(Com2Test, ContractListFollowsThePagesAndReconnectsAfterADrop) {
  server_->identity = "orvelv10";  // logged in without a login request
  ListOwner owner;
  TVornApiCom2 source(&owner, folder_.string(), 1);
  korvane::TQuoteAddr addr{};
  std::strcpy(addr.Ip, "127.0.0.1");
  addr.Port = static_cast<std::uint16_t>(server_->port());
  ASSERT_EQ(source.Open(&addr), 0);
  ASSERT_TRUE(owner.WaitFor([&] { return owner.logins == 1; }));
  ASSERT_EQ(source.RequestContracts(nullptr), 1);
  auto requests = [](const std::vector<Received>& f) {
    std::vector<std::string> keys;
    for (const auto& r : f)
      if (r.command == 0x9110) {
        EXPECT_EQ(r.wireSize, 101u);
        keys.emplace_back(reinterpret_cast<const char*>(r.payload.data() + 44));
      }
    return keys;
  };
  ASSERT_TRUE(server_->WaitFor([&](const auto& f) { return requests(f).size() == 1; }));
  const auto page1 = Page({"SHFE|F|cu|2309", "SHFE|F|cu|2310"});
  ASSERT_TRUE(server_->Send('2', 0x9112, 2, 0, page1));
  std::vector<std::uint8_t> next(51, 0);
  std::memcpy(next.data(), "SHFE|F|cu|2310", 14);
  ASSERT_TRUE(server_->Send('1', 0x9111, 1, 51, next, '1'));
  ASSERT_TRUE(server_->WaitFor([&](const auto& f) { return requests(f).size() == 2; }));
  EXPECT_EQ(requests(server_->Frames()), (std::vector<std::string>{"", "SHFE|F|cu|2310"}));
  // A page whose count runs past its bytes gives only the whole entries.
  auto page2 = Page({"SHFE|F|cu|2311"});
  page2.push_back(200);
  ASSERT_TRUE(server_->Send('1', 0x9112, 2, 0, page2));
  ASSERT_TRUE(server_->Send('1', 0x9111, 0, 0, {}, '0'));
  ASSERT_TRUE(owner.WaitFor([&] { return owner.listEnded; }));
  EXPECT_EQ(owner.contracts, (std::vector<std::string>{"SHFE|F|cu|2309", "SHFE|F|cu|2310", "SHFE|F|cu|2311"}));

  // The reconnect thread connects again after the server drops the link.
  server_->DropClient();
  EXPECT_TRUE(server_->WaitAccepted(2));
  EXPECT_TRUE(owner.WaitFor([&] { return owner.logins == 2; }));
}

TEST(Com2Settings, MissingSettingsGiveTheShippedValues) {
  struct Owner : IVornApiEx {
    void OnConnect() override {}
    void OnDisconnect() override {}
    void OnLogin() override {}
    int OnQuote(const std::uint8_t*, int) override { return 0; }
    void OnSnapshot(const std::uint8_t*, int, const korvane::TDepth*, const korvane::TDepth*) override {}
    void OnCompactQuote(const std::uint8_t*, int) override {}
    void Log(const char*) override {}
    void OnContract(const char*) override {}
  } owner;
  TVornApiCom2 source(&owner, "/nonexistent");
  EXPECT_EQ(source.Token(), "korvane-com2");
}

}  // namespace
}  // namespace marketfeed
