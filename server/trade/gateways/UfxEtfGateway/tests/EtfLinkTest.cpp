// The stock-option build's link events, timer tick and posting rule, on an
// adapter whose connections are the T2 stand-in's objects that never
// connect (or connect to a closed port of 127.0.0.1), its requests recorded
// instead of sent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "CtpTestLoader.h"
#include "EtfTrade.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "ModuleLanguage.h"
#include "RawTradeSpiStubs.h"

namespace {

using korvane::IRawTradeApi;

class LinkSpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnLogin(IRawTradeApi*, const korvane::TLogin*, int error) override { add("login " + std::to_string(error)); }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* e) override {
    add("error " + std::to_string(e->ErrorCode) + " kind " + std::to_string(e->Request));
  }
  void OnDisconnect(IRawTradeApi*, const korvane::TLogin*, int reason) override {
    add("disconnect " + std::to_string(reason));
  }
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> g(lock_);
    return seen_;
  }

 private:
  void add(std::string s) {
    std::lock_guard<std::mutex> g(lock_);
    seen_.push_back(std::move(s));
  }
  std::mutex lock_;
  std::vector<std::string> seen_;
};

class LinkAdapter : public ufxetf::EtfTrade {
 public:
  LinkAdapter() : EtfTrade(ufxetf::TerminalIdentity{"203.0.113.7", "02-42-AC-11-00-02"}) {}
  ~LinkAdapter() override {
    // The worker reaches the overrides below: it stops before they go.
    StopThreadsAndLinks();
  }
  void GiveMain(bool registered) {
    Connection c = MakeConnection(MakeConfig().get());
    {
      std::lock_guard<std::mutex> g(connLock_);
      mainConn_ = c;
    }
    connected_.store(registered);
  }
  CWrapperConnectionInterface* Main() {
    std::lock_guard<std::mutex> g(connLock_);
    return mainConn_.get();
  }
  CWrapperConnectionInterface* GiveAr() {
    Connection c = MakeConnection(MakeConfig().get());
    std::lock_guard<std::mutex> g(connLock_);
    arConn_ = c;
    return c.get();
  }
  void SetState(int status, char ok) {
    set_login_status(status);
    set_login_ok(ok);
  }
  void SetLogin(const korvane::TLogin& l) { store_login(l); }
  void* ArConfig() {
    std::lock_guard<std::mutex> g(connLock_);
    return arConfig_.get();
  }
  bool HasAr() {
    std::lock_guard<std::mutex> g(connLock_);
    return static_cast<bool>(arConn_);
  }
  void SetBank(int n) { bankPollCountdown_.store(n); }
  void Tick() { OnTimer(nullptr); }

  int QryTransferRecords(int, const char*) override { return Record("transfer"); }
  int QryFunds() override { return Record("funds"); }
  int ReqArType() override { return Record("ar"); }
  int ReqSession() override { return Record("session"); }
  int ReqAppAuth() override { return Record("auth"); }
  int ReqClientLogin() override { return Record("login"); }
  int Subscribe(int issueType, const char*) override {
    subscribed.push_back(issueType);
    return 0;
  }
  void SetLookThrough(bool on) { lookThrough_.store(on); }
  std::vector<int> subscribed;  // the link thread's (the test's here)

  // Waits until the worker has run a session request after everything
  // posted before it (the pool runs in posting order).
  bool Drain() {
    const size_t before = Count("session");
    PostTask(2, "", true);
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, std::chrono::seconds(10), [&] { return CountLocked("session") > before; });
  }
  size_t Count(const std::string& what) {
    std::lock_guard<std::mutex> g(lock_);
    return CountLocked(what);
  }

 private:
  int Record(const char* what) {
    {
      std::lock_guard<std::mutex> g(lock_);
      ran_.push_back(what);
    }
    changed_.notify_all();
    return 0;
  }
  size_t CountLocked(const std::string& what) const {
    size_t n = 0;
    for (const std::string& r : ran_) n += r == what;
    return n;
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> ran_;
};

int ClosedPort(int* fd) {
  *fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(*fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

class EtfLink : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(ufx::load_t2(std::string(T2_STANDIN_DIR) + "/", &error)) << error;
  }
  void SetUp() override {
    adapter_ = std::make_unique<LinkAdapter>();
    adapter_->Init(&loader_);
    adapter_->SetSpi(&spi_);
    gateway::copy_field(login_.Sign, "etf");
    gateway::copy_field(login_.UserNo, "20001");
    gateway::copy_field(login_.Address, "127.0.0.1");
    login_.Port = static_cast<uint16_t>(ClosedPort(&closedFd_));
    login_.ServerType = 't';
    gateway::scramble(login_.Password, "sim123456");
    loader_.hub.data.login = login_;
    adapter_->SetLogin(login_);
  }
  void TearDown() override {
    adapter_.reset();
    ::close(closedFd_);
  }
  ctptest::TestLoader<ctptest::HubOrderData> loader_;
  LinkSpi spi_;
  std::unique_ptr<LinkAdapter> adapter_;
  korvane::TLogin login_{};
  int closedFd_ = -1;
};

// While ready the tick asks for the funds every time unless a failed funds
// answer holds it back for 60 ticks; the bank follow-up asks for the
// transfer records at the counts 6 and 3.
TEST_F(EtfLink, TheTimerPollsFundsAndFollowsABankTransferUp) {
  adapter_->GiveMain(true);
  adapter_->SetState(korvane::kTipReady, 'Y');
  adapter_->SetBank(8);
  for (int i = 0; i < 8; ++i) adapter_->Tick();
  ASSERT_TRUE(adapter_->Drain());
  EXPECT_EQ(adapter_->Count("transfer"), 2u);
  EXPECT_EQ(adapter_->Count("funds"), 8u);
  EXPECT_EQ(adapter_->bank_follow_up(), 0);

  CWrapperPackerInterface* p = ufx::t2().packer(2);
  p->BeginPack();
  p->AddField("error_no", 'S', 255, 4);
  p->AddStr("777704");
  p->EndPack();
  CWrapperBizMessageInterface* m = ufx::t2().message();
  m->SetFunction(332254);
  m->SetContent(p->GetPackBuf(), p->GetPackLen());
  adapter_->OnReceivedBizMsg(nullptr, 1, m);
  m->Release();
  p->Release();
  ASSERT_EQ(adapter_->funds_hold_off(), 60);
  for (int i = 0; i < 60; ++i) adapter_->Tick();
  ASSERT_TRUE(adapter_->Drain());
  EXPECT_EQ(adapter_->Count("funds"), 8u);
  adapter_->Tick();
  ASSERT_TRUE(adapter_->Drain());
  EXPECT_EQ(adapter_->Count("funds"), 9u);

  // Not ready: the tick does nothing.
  adapter_->SetState(28, 'Y');
  adapter_->SetBank(3);
  adapter_->Tick();
  ASSERT_TRUE(adapter_->Drain());
  EXPECT_EQ(adapter_->Count("funds"), 9u);
  EXPECT_EQ(adapter_->Count("transfer"), 2u);
}

TEST_F(EtfLink, ThePostingRule) {
  // Kinds 0 to 4 queue before any connection.
  EXPECT_TRUE(adapter_->PostTask(3));
  ASSERT_TRUE(adapter_->Drain());
  EXPECT_EQ(adapter_->Count("auth"), 1u);
  // Others need the main connection registered and the login not refused;
  // the client login only the connection.
  adapter_->GiveMain(true);
  adapter_->SetState(0, 'N');
  EXPECT_FALSE(adapter_->PostTask(7));
  EXPECT_TRUE(adapter_->PostTask(5));
  ASSERT_TRUE(adapter_->Drain());
  EXPECT_EQ(adapter_->Count("login"), 1u);
  adapter_->GiveMain(false);
  EXPECT_FALSE(adapter_->PostTask(5));
}

TEST_F(EtfLink, LinkEvents) {
  // The AR connection registers: the site query only on the AR path.
  CWrapperConnectionInterface* ar = adapter_->GiveAr();
  adapter_->OnRegister(ar);
  ASSERT_TRUE(adapter_->Drain());
  EXPECT_EQ(adapter_->Count("ar"), 0u);
  login_.ServerType = 'n';
  adapter_->SetLogin(login_);
  adapter_->OnRegister(ar);
  ASSERT_TRUE(adapter_->Drain());
  EXPECT_EQ(adapter_->Count("ar"), 1u);
  // It closes without a chosen site: error 2 of the disconnect event.
  adapter_->OnClose(ar);
  EXPECT_EQ(spi_.Seen(), (std::vector<std::string>{"error 2 kind 3"}));

  // The main connection closes before it registered: the error, no
  // disconnect; after it registered, both, once.
  adapter_->GiveMain(false);
  adapter_->OnClose(adapter_->Main());
  EXPECT_EQ(spi_.Seen().back(), "error 2 kind 3");
  EXPECT_EQ(spi_.Seen().size(), 2u);
  adapter_->GiveMain(true);
  adapter_->OnClose(adapter_->Main());
  adapter_->OnClose(adapter_->Main());
  const auto seen = spi_.Seen();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[3], "disconnect 2");
}

// Step 7 asks for the stock account, subscribes the fills and the orders
// (and the counter's messages for a look-through session), then the orders.
TEST_F(EtfLink, StepSevenSubscribes) {
  loader_.hub.data.login = login_;
  for (bool lookThrough : {false, true}) {
    adapter_->subscribed.clear();
    adapter_->SetState(21, 'Y');
    adapter_->SetLookThrough(lookThrough);
    EXPECT_EQ(adapter_->LoginStep(7, 0), 0);
    EXPECT_EQ(adapter_->subscribed, lookThrough ? (std::vector<int>{33011, 33012, 32}) : (std::vector<int>{33011, 33012}));
    EXPECT_EQ(loader_.hub.data.login.Status, 19);
  }
}

// Close before any connection reports nothing; an open while connected
// reports the loss by the user first, then the failed connect.
TEST_F(EtfLink, CloseAndReopen) {
  EXPECT_EQ(adapter_->Close(0), 0);
  EXPECT_TRUE(spi_.Seen().empty());
  adapter_->GiveMain(true);
  ASSERT_EQ(adapter_->Open(&login_), 0);
  const auto seen = spi_.Seen();
  ASSERT_GE(seen.size(), 2u) << ::testing::PrintToString(seen);
  EXPECT_EQ(seen.front(), "disconnect 1");
  EXPECT_EQ(seen.back().rfind("login ", 0), 0u) << seen.back();
  EXPECT_NE(seen.back(), "login 0");
  EXPECT_NE(adapter_->GetLogin()->ErrorText[0], 0);

  // The AR path keeps its configuration from one open to the next and
  // drops the connection that failed.
  login_.ServerType = 'n';
  ASSERT_EQ(adapter_->Open(&login_), 0);
  void* config = adapter_->ArConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_FALSE(adapter_->HasAr());
  ASSERT_EQ(adapter_->Open(&login_), 0);
  EXPECT_EQ(adapter_->ArConfig(), config);
}

// Open copies the login record's head only: the GM key's PIN and what
// follows stay the adapter's own.
TEST_F(EtfLink, OpenTakesTheRecordsHead) {
  korvane::TLogin l = login_;
  gateway::copy_field(l.OpenExtra, "123456");
  gateway::copy_field(l.SiteAuth, "10_20_30_5");
  ASSERT_EQ(adapter_->Open(&l), 0);
  EXPECT_EQ(adapter_->GetLogin()->OpenExtra[0], 0);
  EXPECT_EQ(adapter_->entrust_way(), '5');
  gateway::copy_field(l.SiteAuth, "10_20_30_55");
  ASSERT_EQ(adapter_->Open(&l), 0);
  EXPECT_EQ(adapter_->entrust_way(), '5');  // kept from the open before
}

}  // namespace

namespace {

// The error texts by the plug-in's language: the map's text where it has
// the code, else the SDK's own kept to 200 characters (cut before a '('),
// traditional characters for a traditional-Chinese language.
TEST(EtfErrorTexts, TheMapFirstThenTheSdksTextShortened) {
  const std::string kept = gateway::exe_dir();
  const std::string folder = ::testing::TempDir() + "ufxetf-maps-" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder + "config/tradeapi");
  for (const char* lang : {"chs", "cht", "enu"}) {
    const std::string name = std::string("hundsungateway.errormap.") + lang + ".pub";
    std::filesystem::copy_file(std::string(HUNDSUN_CONFIG_DIR) + "/" + name, folder + "config/tradeapi/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  gateway::set_exe_dir(folder);
  const uint16_t language = gateway::module_language();
  std::string sdk(250, 'x');
  sdk[100] = '(';
  {
    gateway::set_module_language(1033);
    LinkAdapter adapter;
    EXPECT_NE(adapter.error_map_path().find(".enu.pub"), std::string::npos);
    EXPECT_EQ(adapter.LookupErrorText(-1, sdk), "Connecting to the server timed out");
    EXPECT_EQ(adapter.LookupErrorText(-3, sdk), std::string(100, 'x'));
    EXPECT_EQ(adapter.LookupErrorText(-3, std::string(200, 'y')), std::string(200, 'y'));
  }
  {
    gateway::set_module_language(1028);
    LinkAdapter adapter;
    EXPECT_NE(adapter.error_map_path().find(".cht.pub"), std::string::npos);
    const std::string simplified = "连接失败";
    char traditional[201] = {};
    gateway::copy_field(traditional, simplified);
    gateway::to_traditional(traditional);
    EXPECT_NE(std::string(traditional), simplified);
    EXPECT_EQ(adapter.LookupErrorText(-3, simplified), traditional);
  }
  gateway::set_module_language(language);
  gateway::set_exe_dir(kept);
  std::filesystem::remove_all(folder);
}

}  // namespace
