// Quote source 0 against simfront's quote and history servers over real
// TCP, with the AccessGateway stand-in (loaded from a temporary
// installation) handing out their addresses.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "SimQuoteServer.h"
#include "VornSource.h"
#include "korvane/AccessGatewayApi.h"
#include "korvane/PluginApi.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Event {
  char what;  // 'C' connect, 'D' disconnect, 'L' login, 'I' init complete, 'P' progress
  char link = 0;
  int value = 0;
  std::string user;
};

class Recorder : public korvane::IVQuoteEventSpi {
 public:
  void OnConnect(char link) override { Add({'C', link, 0, {}}); }
  void OnDisconnect(char link) override { Add({'D', link, 0, {}}); }
  void OnLogin(const char* user, std::int32_t error, char link) override {
    Add({'L', link, error, user ? user : ""});
    if (onLogin) onLogin(user ? user : "", error, link);
  }
  void OnInitComplete() override { Add({'I', 0, 0, {}}); }
  void OnInitProgress(std::int32_t stage) override { Add({'P', 0, stage, {}}); }

  // Waits until `count` events match.
  bool WaitFor(const std::function<bool(const Event&)>& match, int count = 1, std::chrono::seconds limit = 20s) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return CountLocked(match) >= count; });
  }
  int Count(const std::function<bool(const Event&)>& match) {
    std::lock_guard<std::mutex> lock(mutex_);
    return CountLocked(match);
  }
  std::string Dump() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::ostringstream s;
    for (const Event& e : events_) s << e.what << (e.link ? e.link : '-') << e.value << "(" << e.user << ") ";
    return s.str();
  }
  std::function<void(const std::string&, int, char)> onLogin;

 private:
  void Add(Event e) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(std::move(e));
    }
    cv_.notify_all();
  }
  int CountLocked(const std::function<bool(const Event&)>& match) {
    int n = 0;
    for (const Event& e : events_) n += match(e);
    return n;
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Event> events_;
};

auto Stage(int n) {
  return [n](const Event& e) { return e.what == 'P' && e.value == n; };
}
auto LoginOf(const std::string& user, int code, char link = 'Q') {
  return [=](const Event& e) { return e.what == 'L' && e.link == link && e.user == user && e.value == code; };
}
bool IsInit(const Event& e) { return e.what == 'I'; }

std::string ReadAll(const fs::path& folder) {
  std::string all;
  if (!fs::exists(folder)) return all;
  for (const auto& f : fs::directory_iterator(folder)) {
    std::ifstream in(f.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    all += s.str();
  }
  return all;
}

class QuoteLink : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/marketfeed-link-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    server_ = root_ + "/server";
    fs::create_directories(server_ + "/config/AccessGateway");
    fs::create_directories(server_ + "/plugins/AccessGateway");
    std::ofstream(server_ + "/config/VornApi.Default.pub") << "[VornApi]\npasswordoffset=17\n";
    sim_ = std::make_unique<mftest::SimQuoteServer>(root_, 1000);
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    std::ofstream(server_ + "/config/AccessGateway/AccessGateway.pub")
        << "[Access]\nPackages=000105\n"
        << "[QuoteAddr.1]\nCompanyNo=SIM\nName=Q1\nLink=Q\nAddress=127.0.0.1\nPort=" << sim_->quotePort() << "\n"
        << "[QuoteAddr.2]\nCompanyNo=SIM\nName=H1\nLink=H\nAddress=127.0.0.1\nPort=" << sim_->historyPort() << "\n";
    fs::copy_file(KORVANE_DIST "/server/plugins/AccessGateway/AccessGateway.so",
                  server_ + "/plugins/AccessGateway/AccessGateway.so");
    library_ = ::dlopen((server_ + "/plugins/AccessGateway/AccessGateway.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(library_, "OnPluginInit"));
    auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(library_, "CreatePluginApi"));
    ASSERT_TRUE(init && create);
    init(nullptr);
    access_ = static_cast<korvane::IAccessGateway*>(create(L"9.x.0.1"));
    ASSERT_NE(access_, nullptr);
    api_ = std::make_unique<marketfeed::TVornApi>(server_);
    api_->SetCompany(0, "SIM", 2052);
    api_->SetAccessApi(access_);
    api_->RegisterSpi(&events_);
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
  std::string Logs() { return ReadAll(server_ + "/log/MarketFeed"); }
  std::string Answer(const std::string& line) { return sim_->Control(line); }

  std::string root_, server_;
  std::unique_ptr<mftest::SimQuoteServer> sim_;
  void* library_ = nullptr;
  korvane::IAccessGateway* access_ = nullptr;
  Recorder events_;
  std::unique_ptr<marketfeed::TVornApi> api_;
};

TEST_F(QuoteLink, NamedUserLoadsTheBaseDataThroughEveryStage) {
  api_->Login("demo", "demo1234");
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump() << Logs() << sim_->Output();
  for (int stage : {3, 4, 6, 13, 15}) EXPECT_TRUE(events_.WaitFor(Stage(stage))) << stage << " " << events_.Dump();
  EXPECT_GE(events_.Count(LoginOf("demo", 0)), 1) << events_.Dump();
  EXPECT_TRUE(events_.WaitFor(LoginOf("", 1, 'H'))) << events_.Dump();
  EXPECT_TRUE(api_->IsReady());
  EXPECT_EQ(api_->IsLinksReady(), 1);
  korvane::TQuoteAddr addr;
  std::memset(&addr, 0x7E, sizeof addr);
  ASSERT_EQ(api_->GetQuoteAddr(&addr), 1);
  EXPECT_STREQ(addr.User, "demo");
  EXPECT_EQ(addr.Port, sim_->quotePort());
  // The password stays inside the source: the caller's bytes are untouched.
  for (std::size_t i = offsetof(korvane::TQuoteAddr, Password); i < sizeof addr; ++i)
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(&addr)[i], 0x7E) << i;
}

TEST_F(QuoteLink, AUserArrivingDuringTheLoadLogsOnAfterIt) {
  // The first (anonymous) logon answer: the user arrives while loading.
  events_.onLogin = [this](const std::string& user, int error, char link) {
    if (link == 'Q' && user.empty() && error == 0 && !api_->IsReady()) {
      events_.onLogin = nullptr;
      api_->Login("demo", "demo1234");
    }
  };
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor(LoginOf("demo", 0))) << events_.Dump();
  EXPECT_NE(Logs().find("Switch UserNo !!!"), std::string::npos);
  const std::string all = Logs() + sim_->Output();
  EXPECT_EQ(all.find("demo1234"), std::string::npos);
  std::string shifted = "demo1234";
  for (char& c : shifted) c = static_cast<char>(c + 17);
  EXPECT_EQ(all.find(shifted), std::string::npos);
}

TEST_F(QuoteLink, RefusalsAndForcedLogoutReachTheSubscribers) {
  api_->Login("demo", "wrong-password");
  api_->Open(0, 0);
  // 1004 from the server is 10001 here; a new session without user follows.
  ASSERT_TRUE(events_.WaitFor(LoginOf("demo", 10001))) << events_.Dump();
  ASSERT_TRUE(events_.WaitFor(LoginOf("", 0))) << events_.Dump();
  ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump();
  api_->Login("demo", "demo1234");
  ASSERT_TRUE(events_.WaitFor(LoginOf("demo", 0))) << events_.Dump();
  EXPECT_EQ(Answer("kick demo"), "OK kicked 1");
  EXPECT_TRUE(events_.WaitFor(LoginOf("demo", 10006))) << events_.Dump();
  EXPECT_TRUE(events_.WaitFor([](const Event& e) { return e.what == 'D' && e.link == 'Q'; }));
  EXPECT_EQ(Answer("quote-refuse-login * 1003"), "OK");
  api_->Login("demo", "demo1234");  // reconnects (the link is down): refused
  EXPECT_TRUE(events_.WaitFor(LoginOf("demo", 10005), 1, 30s)) << events_.Dump();
}

TEST_F(QuoteLink, HeartbeatsOnBothLinksAndARelogonAfterADrop) {
  api_->Login("demo", "demo1234");
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump();
  // Both links beat within the five-second period (HeartbeatMs 1000).
  const auto start = std::chrono::steady_clock::now();
  std::string beats;
  while (std::chrono::steady_clock::now() - start < 15s) {
    beats = Answer("heartbeats");
    if (beats.find("quote=0") == std::string::npos && beats.find("history=0") == std::string::npos) break;
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(beats.find("quote=0"), std::string::npos) << beats;
  EXPECT_EQ(beats.find("history=0"), std::string::npos) << beats;
  const int contractsAsked = events_.Count(Stage(3));
  EXPECT_EQ(Answer("quote-drop demo").rfind("OK dropped", 0), 0u);
  ASSERT_TRUE(events_.WaitFor([](const Event& e) { return e.what == 'D' && e.link == 'Q'; }));
  // Reopened by the housekeeping thread after the pause: a relogon that
  // completes again without asking for the contracts.
  ASSERT_TRUE(events_.WaitFor(IsInit, 2, 30s)) << events_.Dump();
  EXPECT_EQ(events_.Count(Stage(3)), contractsAsked);
  EXPECT_GE(events_.Count(LoginOf("demo", 0)), 2);
}

TEST_F(QuoteLink, AGarbledKeyAnswerLogsAndSendsNoLogon) {
  EXPECT_EQ(Answer("garble-key quote"), "OK");
  api_->Login("demo", "demo1234");
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor([](const Event& e) { return e.what == 'C' && e.link == 'Q'; })) << events_.Dump();
  const auto start = std::chrono::steady_clock::now();
  while (Logs().find("TalloOnAuth2 error(OnAuthRspQ)") == std::string::npos &&
         std::chrono::steady_clock::now() - start < 10s)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(Logs().find("Authentication failed\xA3\xBATalloOnAuth2 error(OnAuthRspQ)"), std::string::npos) << Logs();
  EXPECT_EQ(events_.Count([](const Event& e) { return e.what == 'L' && e.link == 'Q'; }), 0) << events_.Dump();
}

}  // namespace

namespace {

// Address choice: a saved selection that answers is used without probing the
// list; a black-listed list address is never probed.
class QuoteAddresses : public QuoteLink {
 protected:
  void WriteRootConfig(const std::string& name, const std::string& text) {
    fs::create_directories(root_ + "/config");
    std::ofstream(root_ + "/config/" + name, std::ios::binary) << text;
  }
};

TEST_F(QuoteAddresses, ASavedSelectionIsUsedWithoutProbingTheList) {
  std::ofstream(server_ + "/config/VornApi.QuoteAddr.pri") << "[SelectAddr]\nCompanyNo=SIM\nSiteAddrNo=Q1\n";
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump();
  EXPECT_EQ(Logs().find("Test quoteaddr("), std::string::npos) << Logs();
  EXPECT_NE(Logs().find("OpenQLink(127.0.0.1:" + std::to_string(sim_->quotePort()) + ") spe:1"), std::string::npos)
      << Logs();
}

TEST_F(QuoteAddresses, ABlackListedAddressIsNeverProbed) {
  // The list's one quote address is excluded: nothing is probed or opened.
  WriteRootConfig("DavevudiDezid.BlackAddr.pri", "\"SIM\",\"Q1\"\r\n");
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor([](const Event& e) { return e.what == 'D' && e.link == 'Q'; })) << events_.Dump();
  EXPECT_EQ(Logs().find("Test quoteaddr("), std::string::npos) << Logs();
  EXPECT_EQ(events_.Count([](const Event& e) { return e.what == 'C' && e.link == 'Q'; }), 0) << events_.Dump();
}

}  // namespace
