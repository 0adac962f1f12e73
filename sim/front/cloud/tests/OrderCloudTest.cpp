// simfront's order cloud as DolveGateway meets it: a TLS link on the cloud
// port (checked against simfront's certificate) speaking the wire with
// DolveGateway's own codec, the control port, and a CTP session of the same
// account that hears what the cloud places.
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "CloudCodec.h"
#include "CloudLink.h"
#include "Net.h"
#include "SimFrontProcess.h"
#include "TraderClient.h"

namespace {

using simtest::SimFrontProcess;

// Offsets of the hub's 325-byte order request.
constexpr size_t kUserNo = 90, kOrderWay = 112, kValidType = 113, kDirect = 136, kOffset = 137, kHedge = 138,
                 kOrderPrice = 139, kTriggerPrice = 147, kTriggerMode = 155, kTriggerCondition = 156, kOrderQty = 157,
                 kStrategyType = 212, kPriceMode = 271, kTriggerTime = 272;

struct Request {
  uint8_t b[dolve::kRequestBytes] = {};
  explicit Request(const std::string& user = "10001", char kind = 'D') {
    std::memcpy(b + 0, "SIGN", 4);
    std::memcpy(b + 21, "SHFE", 4);
    b[21 + 11] = 'F';
    std::memcpy(b + 21 + 12, "CU", 2);
    std::memcpy(b + 21 + 23, "2309", 4);
    std::memcpy(b + kUserNo, user.data(), user.size());
    b[kOrderWay] = 'g';
    b[kValidType] = '0';
    b[kDirect] = 'B';
    b[kOffset] = 'O';
    b[kHedge] = 'T';
    b[kStrategyType] = static_cast<uint8_t>(kind);
    b[kPriceMode] = 'M';
    int qty = 1;
    std::memcpy(b + kOrderQty, &qty, 4);
    b[kTriggerMode] = 'N';
    b[kTriggerCondition] = 'N';
    b[291] = 'N';
    b[292] = 'N';
  }
  Request& Trigger(char mode, char condition, double price) {
    b[kTriggerMode] = static_cast<uint8_t>(mode);
    b[kTriggerCondition] = static_cast<uint8_t>(condition);
    std::memcpy(b + kTriggerPrice, &price, 8);
    return *this;
  }
  Request& At(const char* time) {
    b[kOrderWay] = 'i';
    std::memcpy(b + kTriggerTime, time, std::strlen(time));
    return *this;
  }
  Request& Set(size_t at, char c) {
    b[at] = static_cast<uint8_t>(c);
    return *this;
  }
};

// A link as DolveGateway makes it.
class CloudClient {
 public:
  ~CloudClient() { Close(); }
  bool Connect(const SimFrontProcess& sim, std::string* error) {
    ctx_ = sim::MakeClientTlsContext(sim.ports().cert, error);
    if (!ctx_) return false;
    fd_ = sim::ConnectTcp("127.0.0.1", sim.ports().cloud, false, 5000, error);
    if (fd_ < 0) return false;
    ssl_ = sim::TlsConnect(ctx_, fd_, "127.0.0.1", 5000, error);
    if (!ssl_) return false;
    reader_ = std::thread([this] { Read(); });
    return true;
  }
  // The answer's error (and text); -1 without one.
  int Login(const std::string& user, const std::string& password, uint32_t run, std::string* text = nullptr) {
    dolve::WireLogin l{};
    std::snprintf(l.UserNo, sizeof l.UserNo, "%s", user.c_str());
    std::snprintf(l.Password, sizeof l.Password, "%s", password.c_str());
    std::snprintf(l.CompanyNo, sizeof l.CompanyNo, "SIM");
    std::snprintf(l.SiteNo, sizeof l.SiteNo, "SimCloud");
    l.Run = run;
    Write(dolve::Encode(dolve::kMsgLogin, l));
    std::vector<uint8_t> r;
    if (!Next(dolve::kMsgLoginAnswer, &r)) return -1;
    dolve::WireLoginAnswer a;
    std::memcpy(&a, r.data(), sizeof a);
    if (text) *text = a.Text;
    return a.Error;
  }
  void Order(uint16_t id, uint32_t orderId, const Request& q) {
    dolve::WireOrder o{};
    o.OrderId = orderId;
    std::memcpy(o.Request, q.b, sizeof o.Request);
    Write(dolve::Encode(id, o));
  }
  void Act(uint16_t id, uint32_t orderId) { Write(dolve::Encode(id, dolve::WireOrderId{orderId})); }
  // One SSL object serves the reader thread and the writers: one at a time.
  void Write(const std::vector<uint8_t>& bytes) { WriteBytes(bytes.data(), bytes.size()); }
  void WriteRaw(const std::string& bytes) { WriteBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }
  void WriteBytes(const uint8_t* bytes, size_t n) {
    std::lock_guard<std::mutex> g(sslLock_);
    for (size_t done = 0; done < n;) {
      int w = SSL_write(ssl_, bytes + done, static_cast<int>(n - done));
      if (w > 0) {
        done += static_cast<size_t>(w);
        continue;
      }
      int e = SSL_get_error(ssl_, w);
      if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return;
      pollfd p{fd_, static_cast<short>(e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
      ::poll(&p, 1, 1000);
    }
  }
  // The next report (in order); false after 15 s.
  bool Report(dolve::WireReport* out, int timeoutMs = 15000) {
    std::vector<uint8_t> r;
    if (!Next(dolve::kMsgReport, &r, timeoutMs)) return false;
    std::memcpy(out, r.data(), sizeof *out);
    return true;
  }
  // The next frame of that id (in order); false after the time.
  bool Take(uint16_t id, std::vector<uint8_t>* out, int timeoutMs = 15000) { return Next(id, out, timeoutMs); }
  bool Closed(int timeoutMs = 15000) {
    std::unique_lock<std::mutex> g(lock_);
    return cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return closed_; });
  }
  void Close() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    if (fd_ >= 0) ::close(fd_);
    ssl_ = nullptr;
    ctx_ = nullptr;
    fd_ = -1;
  }

 private:
  bool Next(uint16_t id, std::vector<uint8_t>* out, int timeoutMs = 15000) {
    std::unique_lock<std::mutex> g(lock_);
    bool ok = cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
      for (auto it = frames_.begin(); it != frames_.end(); ++it)
        if (it->first == id) return true;
      return false;
    });
    if (!ok) return false;
    for (auto it = frames_.begin(); it != frames_.end(); ++it)
      if (it->first == id) {
        *out = std::move(it->second);
        frames_.erase(it);
        return true;
      }
    return false;
  }
  void Read() {
    dolve::FrameCutter cut;
    uint8_t buf[4096];
    for (;;) {
      int n, e = 0;
      {
        std::lock_guard<std::mutex> g(sslLock_);
        n = SSL_read(ssl_, buf, sizeof buf);
        if (n <= 0) e = SSL_get_error(ssl_, n);
      }
      if (n <= 0) {
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
          pollfd p{fd_, POLLIN, 0};
          ::poll(&p, 1, 200);
          continue;
        }
        break;
      }
      cut.Feed(buf, static_cast<size_t>(n));
      uint16_t id;
      std::vector<uint8_t> rec;
      while (cut.Take(&id, &rec)) {
        std::lock_guard<std::mutex> g(lock_);
        frames_.emplace_back(id, std::move(rec));
        cv_.notify_all();
      }
      if (cut.failed()) break;
    }
    std::lock_guard<std::mutex> g(lock_);
    closed_ = true;
    cv_.notify_all();
  }
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  int fd_ = -1;
  std::mutex sslLock_;
  std::thread reader_;
  std::mutex lock_;
  std::condition_variable cv_;
  std::deque<std::pair<uint16_t, std::vector<uint8_t>>> frames_;
  bool closed_ = false;
};

// A data folder of the test's own simfront runs, removed at the end.
struct TempData {
  std::string dir = simtest::MakeTempDir();
  ~TempData() { simtest::RemoveTree(dir); }
};

// The market moves only on the tests' commands.
std::vector<std::string> Still(std::vector<std::string> more = {}) {
  std::vector<std::string> a = {"--tick-ms", "86400000"};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

struct CloudFixture : ::testing::Test {
  std::unique_ptr<SimFrontProcess> sim;
  // A link that simfront ends is written to no more than it would be by
  // DolveGateway: no signal for it.
  void SetUp() override { signal(SIGPIPE, SIG_IGN); }
  void Start(std::vector<std::string> args = Still(), std::string dataDir = "") {
    sim = std::make_unique<SimFrontProcess>(dataDir, args);
    std::string error;
    ASSERT_TRUE(sim->Start(&error)) << error;
    ASSERT_GT(sim->ports().cloud, 0);
  }
  std::unique_ptr<CloudClient> LoggedIn(uint32_t run = 1, const std::string& user = "10001") {
    auto c = std::make_unique<CloudClient>();
    std::string error;
    EXPECT_TRUE(c->Connect(*sim, &error)) << error;
    EXPECT_EQ(c->Login(user, "sim123456", run), 0);
    return c;
  }
};

TEST_F(CloudFixture, LoginsAreCheckedAsTheFrontChecksThem) {
  Start();
  struct Case {
    const char* name;
    std::string control, user, password;
    int error;
  } cases[] = {
      {"wrong password", "", "10001", "nope", 3},
      {"unknown user", "", "99999", "sim123456", 3},
      {"refused by the test", "refuse-login 10001", "10001", "sim123456", 3},
      {"cleared", "clear", "10001", "sim123456", 0},
  };
  for (const Case& c : cases) {
    if (!c.control.empty()) {
      EXPECT_EQ(sim->Control(c.control).substr(0, 2), "OK") << c.name;
    }
    CloudClient link;
    std::string error, text;
    ASSERT_TRUE(link.Connect(*sim, &error)) << error;
    EXPECT_EQ(link.Login(c.user, c.password, 1, &text), c.error) << c.name;
    if (c.error != 0) {
      EXPECT_FALSE(text.empty()) << c.name;
      EXPECT_TRUE(link.Closed()) << c.name;
    }
  }
}

TEST_F(CloudFixture, ABadFrameOrCloudDropEndsTheLink) {
  Start();
  {
    auto c = LoggedIn();
    c->WriteRaw(std::string("\x06\x00\x00\x00\x63\x00\x00\x00\x00\x00", 10));  // unknown message 99
    EXPECT_TRUE(c->Closed());
  }
  auto a = LoggedIn(), b = LoggedIn();
  EXPECT_EQ(sim->Control("cloud-drop 10001"), "OK 2");
  EXPECT_TRUE(a->Closed());
  EXPECT_TRUE(b->Closed());
  EXPECT_EQ(sim->Control("cloud-drop 10001"), "OK 0");
}

// The held order's states, request by request.
TEST_F(CloudFixture, HeldOrdersChangeStateAsAsked) {
  Start();
  auto c = LoggedIn();
  c->Order(dolve::kMsgInsert, 41, Request().Trigger('L', 'G', 999990));
  dolve::WireReport r;
  ASSERT_TRUE(c->Report(&r));
  EXPECT_EQ(r.OrderId, 41u);
  EXPECT_EQ(r.State, '2');
  EXPECT_EQ(std::string(r.OrderNo), "CLD00000000000000001");
  EXPECT_EQ(r.Request[kOrderWay], 'E');
  EXPECT_EQ(r.Request[kStrategyType], 'D');
  EXPECT_EQ(std::string(r.InsertTime).size(), 19u);
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 1 1 41 D 2");

  struct Step {
    uint16_t request;
    char state;
    bool refused;
  } steps[] = {
      {dolve::kMsgResume, '2', true},  {dolve::kMsgSuspend, 'D', false}, {dolve::kMsgSuspend, 'D', true},
      {dolve::kMsgResume, '2', false}, {dolve::kMsgCancel, '9', false},  {dolve::kMsgResume, '9', true},
      {dolve::kMsgCancel, '9', true},
  };
  for (const Step& s : steps) {
    c->Act(s.request, 41);
    ASSERT_TRUE(c->Report(&r)) << s.request;
    EXPECT_EQ(r.State, s.state) << s.request;
    EXPECT_EQ(r.ErrorCode != 0, s.refused) << s.request;
  }
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 0");

  // A change of a held order keeps it held with the new values; kinds the
  // cloud does not hold, and orders of another user, are refused.
  c->Order(dolve::kMsgInsert, 42, Request().Trigger('L', 'G', 999990));
  ASSERT_TRUE(c->Report(&r));
  c->Order(dolve::kMsgModify, 42, Request().Trigger('L', 'G', 999980));
  ASSERT_TRUE(c->Report(&r));
  EXPECT_EQ(r.State, '2');
  double trigger;
  std::memcpy(&trigger, r.Request + kTriggerPrice, 8);
  EXPECT_EQ(trigger, 999980);
  c->Order(dolve::kMsgInsert, 43, Request("10001", 'N'));
  ASSERT_TRUE(c->Report(&r));
  EXPECT_EQ(r.State, 'B');
  EXPECT_NE(std::string(r.ErrorText), "");
  c->Order(dolve::kMsgInsert, 44, Request("10002"));
  ASSERT_TRUE(c->Report(&r));
  EXPECT_EQ(r.State, 'B');
  c->Act(dolve::kMsgCancel, 777);
  ASSERT_TRUE(c->Report(&r));
  EXPECT_EQ(r.State, 'B');
  EXPECT_EQ(r.OrderId, 777u);
}

// A price trigger fires once, into the account, heard by its CTP session as
// an order of front 5; a close without a position is refused.
TEST_F(CloudFixture, APriceTriggerPlacesOneOrderInTheAccount) {
  Start();
  simtest::TraderClient ctp("thosttraderapi_ctv6", "_ZN19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc");
  ASSERT_TRUE(ctp.Connect(sim->FrontAddress()));
  ASSERT_EQ(ctp.Login("10001").errorId, 0);
  ctp.Confirm("10001");
  ASSERT_EQ(sim->Control("price cu2309 68000"), "OK");
  auto c = LoggedIn();
  c->Order(dolve::kMsgInsert, 7, Request().Trigger('L', 'G', 68030));
  dolve::WireReport r;
  ASSERT_TRUE(c->Report(&r));
  ASSERT_EQ(r.State, '2');
  for (const char* p : {"price cu2309 68010", "tick", "price cu2309 68020"}) {
    ASSERT_EQ(sim->Control(p), "OK");
    EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 1 1 7 D 2") << p;
  }
  ASSERT_EQ(sim->Control("price cu2309 68030"), "OK");
  ASSERT_TRUE(c->Report(&r));
  EXPECT_EQ(r.State, 'H');
  std::string system = r.SystemNo;
  ASSERT_EQ(system.size(), 20u);
  EXPECT_EQ(system.back(), 'o');
  simtest::Event placed;
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnOrder", &placed, 15000, [](const simtest::Event& e) {
    return e.As<CThostFtdcOrderField>().FrontID == 5;
  }));
  auto o = placed.As<CThostFtdcOrderField>();
  char seq[32];
  std::snprintf(seq, sizeof seq, "%019do", o.BrokerOrderSeq);
  EXPECT_EQ(system, seq);
  EXPECT_EQ(o.Direction, '0');
  EXPECT_EQ(o.LimitPrice, 68040);  // the opposite best: one tick above the last
  ASSERT_TRUE(c->Report(&r));
  EXPECT_EQ(r.MatchQty, 1);
  EXPECT_EQ(r.MatchPrice, 68040);
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnTrade", nullptr));
  ASSERT_EQ(sim->Control("price cu2309 68100"), "OK");
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 1 1 7 D H");
  EXPECT_FALSE(c->Report(&r, 300));  // nothing after

  // A sell to close cu2310, held nowhere: the exchange refuses the placed order.
  Request close;
  close.Set(21 + 23 + 2, '1').Set(21 + 23 + 3, '0').Set(kDirect, 'S').Set(kOffset, 'C').Trigger('L', 'G', 1);
  c->Order(dolve::kMsgInsert, 8, close);
  ASSERT_TRUE(c->Report(&r));
  ASSERT_EQ(sim->Control("tick"), "OK");
  ASSERT_TRUE(c->Report(&r));
  EXPECT_EQ(r.State, 'B');
  EXPECT_NE(r.ErrorCode, 0);
}

// Time triggers on simfront's clock; orders fire in the order they came.
TEST_F(CloudFixture, ATimeTriggerHoldsFromItsTime) {
  Start(Still({"--start-time", "20230601100000"}));
  simtest::TraderClient ctp("thosttraderapi_ctv6", "_ZN19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc");
  ASSERT_TRUE(ctp.Connect(sim->FrontAddress()));
  ASSERT_EQ(ctp.Login("10001").errorId, 0);
  ctp.Confirm("10001");
  auto c = LoggedIn();
  dolve::WireReport r;
  for (uint32_t id : {1u, 2u}) {
    c->Order(dolve::kMsgInsert, id, Request().At("10:00:30"));
    ASSERT_TRUE(c->Report(&r));
  }
  c->Order(dolve::kMsgInsert, 3, Request().At("10:00:30"));
  ASSERT_TRUE(c->Report(&r));
  c->Act(dolve::kMsgSuspend, 3);
  ASSERT_TRUE(c->Report(&r));
  ASSERT_EQ(sim->Control("clock 20230601100029"), "OK");
  ASSERT_EQ(sim->Control("tick"), "OK");
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 3 1 1 D 2 2 2 D 2 3 3 D D");
  ASSERT_EQ(sim->Control("clock 20230601100030"), "OK");
  ASSERT_EQ(sim->Control("tick"), "OK");
  // The first of each fired order's reports, in the order they came.
  std::vector<uint32_t> fired;
  while (fired.size() < 2 && c->Report(&r))
    if (r.State == 'H' && std::find(fired.begin(), fired.end(), r.OrderId) == fired.end()) fired.push_back(r.OrderId);
  EXPECT_EQ(fired, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 3 1 1 D H 2 2 D H 3 3 D D");
  EXPECT_NE(sim->Control("cloud-orders 10001").find("3 3 D D"), std::string::npos);
  c->Act(dolve::kMsgResume, 3);  // resumed: fires at the next step
  bool resumed = false;
  while (!resumed && c->Report(&r)) resumed = r.OrderId == 3 && r.State == '2';
  ASSERT_TRUE(resumed);
  ASSERT_EQ(sim->Control("tick"), "OK");
  bool third = false;
  while (!third && c->Report(&r)) third = r.OrderId == 3 && r.State == 'H';
  EXPECT_TRUE(third);
}

// A time outside the contract's sessions fires at the next opening: no step
// of copper in the noon break, the first one at 13:30.
TEST_F(CloudFixture, ATimeInTheNoonBreakFiresAtTheAfternoonOpening) {
  Start(Still({"--sessions", "exchange", "--start-time", "20230601115800"}));
  simtest::TraderClient ctp("thosttraderapi_ctv6", "_ZN19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc");
  ASSERT_TRUE(ctp.Connect(sim->FrontAddress()));
  ASSERT_EQ(ctp.Login("10001").errorId, 0);
  ctp.Confirm("10001");
  auto c = LoggedIn();
  c->Order(dolve::kMsgInsert, 1, Request().At("12:00:00"));
  dolve::WireReport r;
  ASSERT_TRUE(c->Report(&r));
  ASSERT_EQ(r.State, '2');
  ASSERT_EQ(sim->Control("clock 20230601122000"), "OK");
  ASSERT_EQ(sim->Control("tick"), "OK");
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 1 1 1 D 2");
  ASSERT_EQ(sim->Control("clock 20230601133000"), "OK");
  ASSERT_EQ(sim->Control("tick"), "OK");
  ASSERT_TRUE(c->Report(&r));
  EXPECT_EQ(r.State, 'H');
  EXPECT_EQ(std::string(r.UpdateTime).substr(11, 5), "13:30");
}

// At the day's roll a held day order ends '9'; one good till cancelled stays.
TEST_F(CloudFixture, DayOrdersEndAtTheRollAndGoodTillCancelledOnesStay) {
  // The day rolls on the market's own clock (its housekeeping): a running market.
  Start({"--trading-day", "", "--start-time", "20230601100000"});
  auto c = LoggedIn();
  dolve::WireReport r;
  c->Order(dolve::kMsgInsert, 1, Request().Trigger('L', 'G', 999990));
  ASSERT_TRUE(c->Report(&r));
  c->Order(dolve::kMsgInsert, 2, Request().Trigger('L', 'G', 999990).Set(kValidType, '1'));
  ASSERT_TRUE(c->Report(&r));
  ASSERT_EQ(sim->Control("clock 20230602100000"), "OK");
  ASSERT_TRUE(c->Report(&r));
  EXPECT_EQ(r.OrderId, 1u);
  EXPECT_EQ(r.State, '9');
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 1 2 2 D 2");
}

// The store keeps held orders across a restart; ids of an earlier client
// run are renumbered once; a store that does not read is set aside.
TEST_F(CloudFixture, HeldOrdersOutliveARestartAndABrokenStoreIsSetAside) {
  const TempData temp;
  const std::string& data = temp.dir;
  Start(Still(), data);
  sim->KeepDataDir();
  {
    auto c = LoggedIn(5);
    c->Order(dolve::kMsgInsert, 11, Request().Trigger('L', 'G', 999990).Set(kValidType, '1'));
    dolve::WireReport r;
    ASSERT_TRUE(c->Report(&r));
  }
  ASSERT_TRUE(sim->Stop());
  Start(Still(), data);
  sim->KeepDataDir();
  {
    auto same = LoggedIn(5);
    dolve::WireReport r;
    ASSERT_TRUE(same->Report(&r));
    EXPECT_EQ(r.OrderId, 11u);
    EXPECT_EQ(r.State, '2');
  }
  uint32_t renumbered = 0;
  for (int k = 0; k < 2; ++k) {
    auto later = LoggedIn(6);
    dolve::WireReport r;
    ASSERT_TRUE(later->Report(&r));
    if (k == 0) renumbered = r.OrderId;
    EXPECT_NE(r.OrderId, 11u);
    EXPECT_EQ(r.OrderId, renumbered);  // once
  }
  ASSERT_TRUE(sim->Stop());
  std::ofstream(data + "/cloud.dat", std::ios::trunc) << "not a store";
  Start(Still(), data);
  sim->KeepDataDir();
  auto c = LoggedIn(6);
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 0");
  bool aside = false;
  DIR* d = opendir(data.c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) aside = aside || std::string(e->d_name).rfind("cloud.dat.broken-", 0) == 0;
  closedir(d);
  EXPECT_TRUE(aside);
}

}  // namespace

namespace {

constexpr size_t kPriceKind = 293, kValue1 = 294;

// A stop on the long cu2309 position: a sell to close of qty lots at the
// opposite best less one tick; 'T' for today's lots (SHFE).
Request SellStop(char kind, double value, int qty, char offset = 'C') {
  Request q("10001", kind);
  q.Set(kDirect, 'S').Set(kOffset, offset).Set(kPriceKind, kind == 'G' || kind == 'L' ? 'D' : 'P');
  std::memcpy(q.b + kValue1, &value, 8);
  std::memcpy(q.b + kOrderQty, &qty, 4);
  const double away = 10;
  std::memcpy(q.b + kOrderPrice, &away, 8);
  return q;
}

struct StopFixture : CloudFixture {
  std::unique_ptr<simtest::TraderClient> ctp;
  std::unique_ptr<CloudClient> cloud;
  int requests = 100;
  // The CTP session of 10001 (long 2 cu2309 of yesterday at 68000) and its cloud link.
  void Open(uint32_t run = 1) {
    ctp = std::make_unique<simtest::TraderClient>("thosttraderapi_ctv6",
                                                  "_ZN19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc");
    ASSERT_TRUE(ctp->Connect(sim->FrontAddress()));
    ASSERT_EQ(ctp->Login("10001").errorId, 0);
    ctp->Confirm("10001");
    cloud = LoggedIn(run);
  }
  // simfront stopped and started again on its data folder, 10001's sessions open again.
  void Restart(const std::string& dataDir, uint32_t run) {
    cloud.reset();
    ctp.reset();
    ASSERT_TRUE(sim->Stop());
    Start(Still(), dataDir);
    sim->KeepDataDir();
    ASSERT_NO_FATAL_FAILURE(Open(run));
  }
  // A CTP order of the account that fills at once; waits for its fill.
  void Trade(char direction, char offset, double price, int lots) {
    auto o = simtest::MakeOrder("10001", "cu2309", direction, offset, price, lots, ++requests);
    sim::CopyText(o.ExchangeID, "SHFE");
    ASSERT_EQ(ctp->api->ReqOrderInsert(&o, requests), 0);
    // Its own fill: those of the orders the cloud placed for fired stops
    // come to the same session (their references are not zero-padded).
    ASSERT_TRUE(ctp->spi.log.Next("OnRtnTrade", nullptr, 15000, [&](const simtest::Event& x) {
      return std::strcmp(x.As<CThostFtdcTradeField>().OrderRef, o.OrderRef) == 0;
    }));
  }
  // 10001's lots in the contract: '2' long, '3' short.
  int Held(const char* instrument, char direction) {
    CThostFtdcQryInvestorPositionField q{};
    sim::CopyText(q.InstrumentID, instrument);
    const int id = ++requests;
    EXPECT_EQ(ctp->api->ReqQryInvestorPosition(&q, id), 0);
    int lots = 0;
    for (;;) {
      simtest::Event e;
      if (!ctp->spi.log.Next("OnRspQryInvestorPosition", &e, 15000,
                             [&](const simtest::Event& x) { return x.requestId == id; })) {
        ADD_FAILURE() << "no position answer";
        return -1;
      }
      auto p = e.As<CThostFtdcInvestorPositionField>();
      if (e.hasRecord && p.PosiDirection == direction) lots += p.Position;
      if (e.isLast) return lots;
    }
  }
  int Long() { return Held("cu2309", '2'); }
  uint32_t Hold(uint32_t orderId, const Request& q) {
    cloud->Order(dolve::kMsgInsert, orderId, q);
    dolve::WireReport r;
    EXPECT_TRUE(Until(orderId, '2', &r));
    return orderId;
  }
  // Skips reports up to the first of the order in that state.
  bool Until(uint32_t orderId, char state, dolve::WireReport* r = nullptr) {
    dolve::WireReport own;
    r = r ? r : &own;
    while (cloud->Report(r))
      if (r->OrderId == orderId && r->State == state) return true;
    return false;
  }
  std::string Price(double last) { return sim->Control("price cu2309 " + std::to_string(static_cast<int>(last))); }
  // The cloud's order placed for a fired stop, as the CTP session hears it.
  CThostFtdcOrderField Placed() {
    simtest::Event e;
    EXPECT_TRUE(ctp->spi.log.Next("OnRtnOrder", &e, 15000, [](const simtest::Event& x) {
      return x.As<CThostFtdcOrderField>().FrontID == 5;
    }));
    // The later pushes of the same order are not another placing.
    const auto o = e.As<CThostFtdcOrderField>();
    while (ctp->spi.log.Next("OnRtnOrder", nullptr, 200, [&](const simtest::Event& x) {
      return x.As<CThostFtdcOrderField>().BrokerOrderSeq == o.BrokerOrderSeq;
    })) {
    }
    return o;
  }
};

// Stop-loss, trailing, break-even and take-profit stops on a long position:
// each fires once where its kind says, closing at most the lots held.
TEST_F(StopFixture, StopsOnAPositionFireWhereTheirKindSays) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  ASSERT_EQ(Long(), 2);

  // A stop-loss two ticks below the last: not one tick below, at two it sells
  // one lot to close at the bid less the order's tick.
  Hold(1, SellStop('E', 67980, 1));
  ASSERT_EQ(Price(67990), "OK");
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 1 1 1 E 2");
  ASSERT_EQ(Price(67980), "OK");
  dolve::WireReport r;
  ASSERT_TRUE(Until(1, 'H', &r));
  auto o = Placed();
  EXPECT_EQ(o.Direction, '1');
  EXPECT_EQ(o.CombOffsetFlag[0], '1');
  EXPECT_EQ(o.VolumeTotalOriginal, 1);
  EXPECT_EQ(o.LimitPrice, 67960);
  ASSERT_TRUE(cloud->Report(&r));
  EXPECT_EQ(r.MatchQty, 1);
  EXPECT_EQ(Long(), 1);

  // Already past its price when it comes: held, then fired at the next step.
  Hold(2, SellStop('E', 68000, 1));
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 2 1 1 E H 2 2 E 2");
  ASSERT_EQ(Price(67980), "OK");
  ASSERT_TRUE(Until(2, 'H'));
  Placed();
  EXPECT_EQ(Long(), 0);

  // Trailing by 3 ticks on today's 2 lots at 68010: up 5 ticks, then down
  // to the best less 3.
  ASSERT_EQ(Price(68000), "OK");
  Trade('0', '0', 68010, 2);
  Hold(3, SellStop('G', 30, 1, 'T'));
  for (double p : {68050., 68030.}) {
    ASSERT_EQ(Price(p), "OK");
    EXPECT_NE(sim->Control("cloud-orders 10001").find("3 G 2"), std::string::npos) << p;
  }
  ASSERT_EQ(Price(68020), "OK");
  ASSERT_TRUE(Until(3, 'H'));
  EXPECT_EQ(Placed().LimitPrice, 68000);
  EXPECT_EQ(Long(), 1);

  // Break-even at 68050 for 5 lots: at the average (68010) before it is
  // armed nothing; armed at 68050, it sells the one lot left at the average.
  Hold(4, SellStop('H', 68050, 5, 'T'));
  for (double p : {68010., 68050., 68020.}) {
    ASSERT_EQ(Price(p), "OK");
    EXPECT_NE(sim->Control("cloud-orders 10001").find("4 H 2"), std::string::npos) << p;
  }
  ASSERT_EQ(Price(68010), "OK");
  ASSERT_TRUE(Until(4, 'H'));
  EXPECT_EQ(Placed().VolumeTotalOriginal, 1);
  EXPECT_EQ(Long(), 0);

  // Take-profit on a new long of 2; then a stop-loss on the rest ends when
  // the position is closed by hand.
  ASSERT_EQ(Price(68000), "OK");
  Trade('0', '0', 68010, 2);
  Hold(5, SellStop('F', 68100, 1, 'T'));
  Hold(6, SellStop('S', 67000, 1, 'T'));
  ASSERT_EQ(Price(68090), "OK");
  EXPECT_NE(sim->Control("cloud-orders 10001").find("5 F 2"), std::string::npos);
  ASSERT_EQ(Price(68100), "OK");
  ASSERT_TRUE(Until(5, 'H'));
  Placed();
  EXPECT_EQ(Long(), 1);
  Trade('1', '3', 68000, 1);
  ASSERT_EQ(Price(68100), "OK");
  ASSERT_TRUE(Until(6, '9'));
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 5 1 1 E H 2 2 E H 3 3 G H 4 4 H H 5 5 F H");
}

// A short's buy stops mirror the long's: the loss is above, the trailing best
// the lowest last; the state of a trailing stop and an armed break-even stop
// outlives a restart.
TEST_F(StopFixture, AShortsStopsLookTheOtherWayAndKeepTheirStateAcrossARestart) {
  const TempData temp;
  const std::string& data = temp.dir;
  Start(Still(), data);
  sim->KeepDataDir();
  ASSERT_NO_FATAL_FAILURE(Open(3));
  ASSERT_EQ(Price(68000), "OK");
  Trade('1', '0', 67990, 3);  // short 3 of today at the bid
  auto buy = [](char kind, double value) {
    Request q = SellStop(kind, value, 1);
    q.Set(kDirect, 'B').Set(kOffset, 'T').Set(kValidType, '1');
    return q;
  };
  Hold(1, buy('G', 30));
  Hold(2, buy('B', 67900));
  for (double p : {67950., 67900.}) ASSERT_EQ(Price(p), "OK");  // trailing best 67900; break-even armed
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 2 1 1 G 2 2 2 B 2");
  cloud.reset();
  ctp.reset();
  ASSERT_TRUE(sim->Stop());
  Start(Still(), data);
  sim->KeepDataDir();
  ASSERT_NO_FATAL_FAILURE(Open(3));
  ASSERT_EQ(Price(67920), "OK");  // below the trailing line (67930), below the average
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 2 1 1 G 2 2 2 B 2");
  ASSERT_EQ(Price(67930), "OK");  // the best 67900 plus 3 ticks: the trailing stop buys
  ASSERT_TRUE(Until(1, 'H'));
  auto o = Placed();
  EXPECT_EQ(o.Direction, '0');
  EXPECT_EQ(o.LimitPrice, 67950);  // the ask plus a tick
  ASSERT_EQ(Price(67990), "OK");   // back at the average: the armed break-even stop buys
  ASSERT_TRUE(Until(2, 'H'));
}

}  // namespace

namespace {

// Offsets of the hub's 1,057-byte strategy order record.
constexpr size_t kSpLegs = 143, kSpLegCount = 398, kSpType = 402, kSpLegSide = 403, kSpLegRatio = 407,
                 kSpDirect = 478, kSpLegOffset = 479, kSpLegHedge = 483, kSpLegPriceKind = 487, kSpQuantity = 529,
                 kSpDone = 533, kSpTrigger = 537, kSpCondition = 546, kSpCancelAfter = 671, kSpKey = 712,
                 kSpState = 754, kSpLegOrdered = 1025, kSpLegFilled = 1041;

// Buy cu2309, sell cu2310, one each, at the opposite best.
struct SpreadRecord {
  uint8_t b[1057] = {};
  SpreadRecord(char type, char condition, double trigger, int quantity = 1) {
    std::memcpy(b, "SIGN", 4);
    std::memcpy(b + 21, "10001", 5);
    for (int k = 0; k < 2; ++k) {
      const std::string leg = k == 0 ? "SHFE|F|CU|2309" : "SHFE|F|CU|2310";
      std::memcpy(b + kSpLegs + 51 * k, leg.data(), leg.size());
      b[kSpLegSide + k] = k == 0 ? 'B' : 'S';
      Set32(kSpLegRatio + 4 * k, 1);
      b[kSpLegOffset + k] = 'O';
      b[kSpLegHedge + k] = 'T';
      b[kSpLegPriceKind + k] = 'M';
    }
    Set32(kSpLegCount, 2);
    b[kSpType] = static_cast<uint8_t>(type);
    b[kSpDirect] = 'B';
    Set32(kSpQuantity, quantity);
    std::memcpy(b + kSpTrigger, &trigger, 8);
    b[kSpCondition] = static_cast<uint8_t>(condition);
  }
  void Set32(size_t at, int32_t v) { std::memcpy(b + at, &v, 4); }
};

int32_t I32Of(const uint8_t* r, size_t at) {
  int32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}

struct SpreadFixture : StopFixture {
  void Send(uint32_t id, const SpreadRecord& s) {
    dolve::WireExt1 w{};
    w.RecordId = id;
    std::memcpy(w.Record, s.b, sizeof w.Record);
    cloud->Write(dolve::Encode(dolve::kMsgExt1Insert, w));
  }
  // Skips the spread order reports up to the first in that state.
  bool Until(char state, dolve::WireExt1* out) {
    std::vector<uint8_t> r;
    while (cloud->Take(dolve::kMsgExt1Report, &r)) {
      std::memcpy(out, r.data(), sizeof *out);
      if (out->Record[kSpState] == state) return true;
    }
    return false;
  }
};

// All legs at once when the spread reaches its trigger: the two leg orders
// are listed as they are placed and the order ends done.
TEST_F(SpreadFixture, ASpreadOrderPlacesItsLegsWhenTheSpreadReachesItsTrigger) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(sim->Control("price cu2309 68000"), "OK");
  ASSERT_EQ(sim->Control("price cu2310 67800"), "OK");
  // Bought at cu2309's ask less cu2310's bid: 68010 - 67790 = 220.
  Send(7, SpreadRecord('0', 'L', 200));
  dolve::WireExt1 r;
  ASSERT_TRUE(Until('2', &r));
  EXPECT_EQ(r.RecordId, 7u);
  const std::string key(reinterpret_cast<const char*>(r.Record + kSpKey));
  EXPECT_EQ(key.substr(0, 3), "CLD");
  ASSERT_EQ(sim->Control("price cu2310 67810"), "OK");  // 210: not yet
  std::vector<uint8_t> children;
  EXPECT_FALSE(cloud->Take(dolve::kMsgExt1Children, &children, 300));
  ASSERT_EQ(sim->Control("price cu2310 67820"), "OK");  // 200
  ASSERT_TRUE(Until('5', &r));
  std::vector<std::string> numbers;
  for (int n = 1; n <= 2; ++n) {
    ASSERT_TRUE(cloud->Take(dolve::kMsgExt1Children, &children));
    dolve::WireExt1Children c;
    std::memcpy(&c, children.data(), sizeof c);
    EXPECT_EQ(std::string(c.KeyText), key);
    EXPECT_EQ(std::string(c.Sign), "SIGN");
    ASSERT_EQ(c.Count, n);
    numbers.assign(c.OrderNo, c.OrderNo + n);
  }
  ASSERT_TRUE(Until('6', &r));
  EXPECT_EQ(I32Of(r.Record, kSpDone), 1);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(I32Of(r.Record, kSpLegOrdered + 4 * k), 1) << k;
    EXPECT_EQ(I32Of(r.Record, kSpLegFilled + 4 * k), 1) << k;
  }
  // The CTP session heard both legs, a buy of cu2309 and a sell of cu2310.
  std::vector<std::string> heard;
  for (int n = 0; n < 2; ++n) {
    auto o = Placed();
    char seq[32];
    std::snprintf(seq, sizeof seq, "%019do", o.BrokerOrderSeq);
    heard.push_back(seq);
    EXPECT_EQ(o.Direction, std::string(o.InstrumentID) == "cu2309" ? '0' : '1');
  }
  std::sort(heard.begin(), heard.end());
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(heard, numbers);
}

// Leg A first: not filled within the order's time it is cancelled and the
// order waits again; a cancel of the waiting order ends it '9'.
TEST_F(SpreadFixture, AFirstLegNotFilledInTimeIsCancelledAndTheOrderWaitsAgain) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(sim->Control("price cu2309 68000"), "OK");
  ASSERT_EQ(sim->Control("price cu2310 67800"), "OK");
  SpreadRecord s('1', 'L', 250);
  s.b[kSpLegPriceKind] = 'Q';  // leg A at its own side's best: it rests
  s.Set32(kSpCancelAfter, 2);
  Send(8, s);
  dolve::WireExt1 r;
  ASSERT_TRUE(Until('2', &r));
  ASSERT_EQ(sim->Control("price cu2309 68000"), "OK");  // a step at 220
  ASSERT_TRUE(Until('5', &r));
  auto first = Placed();
  EXPECT_EQ(std::string(first.InstrumentID), "cu2309");
  EXPECT_EQ(first.LimitPrice, 67990);
  ASSERT_TRUE(Until('2', &r));  // after its 2 s
  simtest::Event cancelled;
  EXPECT_TRUE(ctp->spi.log.Next("OnRtnOrder", &cancelled, 15000, [&](const simtest::Event& x) {
    auto o = x.As<CThostFtdcOrderField>();
    return o.BrokerOrderSeq == first.BrokerOrderSeq && o.OrderStatus == '5';
  }));
  EXPECT_EQ(I32Of(r.Record, kSpLegFilled), 0);
  cloud->Write(dolve::Encode(dolve::kMsgExt1Cancel, dolve::WireOrderId{8}));
  ASSERT_TRUE(Until('9', &r));
}

// A spread with a formula is priced by it: "2*A-B" bought at cu2309's ask
// twice less cu2310's bid.
TEST_F(SpreadFixture, ASpreadIsPricedByItsFormula) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  // The spread starts below the trigger (68220), so the order cannot fire
  // before the step that reaches it, however soon the cloud looks.
  ASSERT_EQ(sim->Control("price cu2309 68000"), "OK");
  ASSERT_EQ(sim->Control("price cu2310 67810"), "OK");
  SpreadRecord s('0', 'G', 2 * 68010 - 67790);
  std::memcpy(s.b + 347, "2*A-B", 5);
  Send(10, s);
  dolve::WireExt1 r;
  ASSERT_TRUE(Until('2', &r));
  std::vector<uint8_t> children;
  EXPECT_FALSE(cloud->Take(dolve::kMsgExt1Children, &children, 300));
  ASSERT_EQ(sim->Control("price cu2310 67800"), "OK");  // 68230
  ASSERT_TRUE(Until('6', &r));
  SpreadRecord bad('0', 'G', 1);
  std::memcpy(bad.b + 347, "A-C", 3);  // no leg C
  Send(11, bad);
  ASSERT_TRUE(Until('B', &r));
}

// Leg A first, then leg B at the opposite best once A has filled.
TEST_F(SpreadFixture, TheOtherLegFollowsOnceTheFirstHasFilled) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(sim->Control("price cu2309 68000"), "OK");
  ASSERT_EQ(sim->Control("price cu2310 67800"), "OK");
  Send(9, SpreadRecord('A', 'L', 250, 2));
  dolve::WireExt1 r;
  ASSERT_TRUE(Until('2', &r));
  ASSERT_EQ(sim->Control("price cu2309 68000"), "OK");  // a step at 220
  ASSERT_TRUE(Until('6', &r));
  auto a = Placed(), b = Placed();
  EXPECT_EQ(std::string(a.InstrumentID), "cu2309");
  EXPECT_EQ(std::string(b.InstrumentID), "cu2310");
  EXPECT_EQ(b.VolumeTotalOriginal, 2);
  EXPECT_EQ(I32Of(r.Record, kSpDone), 2);
}

}  // namespace

namespace {

constexpr const char* kServiceKey = "sim-cloud-service-20230601";  // simfront.ini's test data

// SharedServices' service link, with what it logged, the cloud's answers
// and the spread order records it pushed (in order; listed: the link's
// login had its answer, with every held record before it).
struct ServiceLink {
  std::mutex lock;
  std::condition_variable cv;
  std::vector<std::string> lines;
  std::vector<std::pair<uint32_t, int32_t>> answers;
  std::vector<korvane::TSpreadOrderRecord> spreads;
  size_t spreadsWhenListed = 0;
  bool listed = false;
  std::unique_ptr<standin::CloudLink> link;
  ServiceLink(int port, const std::string& key) {
    link = std::make_unique<standin::CloudLink>(
        "127.0.0.1", port, key,
        [this](const std::string& l) {
          std::lock_guard<std::mutex> g(lock);
          lines.push_back(l);
          cv.notify_all();
        },
        [this](uint32_t request, int32_t code, const std::string&) {
          std::lock_guard<std::mutex> g(lock);
          answers.emplace_back(request, code);
          cv.notify_all();
        });
    link->OnSpreadOrders(
        [this](const korvane::TSpreadOrderRecord& r) {
          std::lock_guard<std::mutex> g(lock);
          spreads.push_back(r);
          cv.notify_all();
        },
        [this] {
          std::lock_guard<std::mutex> g(lock);
          listed = true;
          spreadsWhenListed = spreads.size();
          cv.notify_all();
        },
        [this](uint32_t id, int leg, const std::string& number) {
          std::lock_guard<std::mutex> g(lock);
          legOrders[id].emplace_back(leg, number);
          cv.notify_all();
        });
    link->Start();
  }
  std::map<uint32_t, std::vector<std::pair<int, std::string>>> legOrders;  // per id: leg, order number
  // The first n leg orders told for the order, once they came.
  bool LegOrders(uint32_t id, size_t n, std::vector<std::pair<int, std::string>>* out) {
    std::unique_lock<std::mutex> g(lock);
    if (!cv.wait_for(g, std::chrono::seconds(15), [&] { return legOrders[id].size() >= n; })) return false;
    out->assign(legOrders[id].begin(), legOrders[id].begin() + static_cast<std::ptrdiff_t>(n));
    return true;
  }
  // The first record pushed after the n-th of order id that passes the check.
  template <class Check>
  bool Spread(int32_t id, korvane::TSpreadOrderRecord* out, Check check) {
    std::unique_lock<std::mutex> g(lock);
    return cv.wait_for(g, std::chrono::seconds(15), [&] {
      for (size_t k = seen[id]; k < spreads.size(); ++k) {
        if (spreads[k].Id != id) continue;
        if (check(spreads[k])) {
          *out = spreads[k];
          seen[id] = k + 1;
          return true;
        }
      }
      return false;
    });
  }
  bool SpreadIn(int32_t id, char state, korvane::TSpreadOrderRecord* out) {
    return Spread(id, out, [state](const korvane::TSpreadOrderRecord& r) { return r.OrderState == state; });
  }
  std::map<int32_t, size_t> seen;  // per id: the records looked at already
  bool Logged(const std::string& part) {
    std::unique_lock<std::mutex> g(lock);
    return cv.wait_for(g, std::chrono::seconds(15), [&] {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    });
  }
  // The code the cloud answered the request with; -1 without an answer.
  int32_t Answer(uint32_t request) {
    std::unique_lock<std::mutex> g(lock);
    int32_t code = -1;
    cv.wait_for(g, std::chrono::seconds(15), [&] {
      for (auto [r, c] : answers)
        if (r == request) code = c;
      return code != -1;
    });
    return code;
  }
};

korvane::ServerStopReq ServerStopOf(const char* user, double loss, char enabled) {
  korvane::ServerStopReq r{};
  std::snprintf(r.UserNo, sizeof r.UserNo, "%s", user);
  std::snprintf(r.Sign, sizeof r.Sign, "SIGN");
  std::snprintf(r.ContractNo, sizeof r.ContractNo, "SHFE|F|CU|2309");
  r.Mode = 1;
  r.S1 = loss;
  r.Enabled = enabled;
  return r;
}

// A server stop guards 10001's long in cu2309 (2 lots at 67500): two ticks
// of loss close it all; switched off it does nothing.
TEST_F(StopFixture, AServerStopClosesThePositionOnItsTicksOfLoss) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  setenv("SIMFRONT_CA_FILE", sim->ports().cert.c_str(), 1);
  ServiceLink service(sim->ports().cloud, kServiceKey);
  ASSERT_TRUE(service.Logged("cloud service link up"));
  ASSERT_EQ(Price(68000), "OK");
  const uint32_t on = service.link->ServerStop(ServerStopOf("10001", 2, 1));
  ASSERT_NE(on, 0u);
  ASSERT_EQ(service.Answer(on), 0);
  ASSERT_EQ(Price(67490), "OK");  // one tick below the average 67500
  EXPECT_EQ(Long(), 2);
  ASSERT_EQ(Price(67480), "OK");
  auto o = Placed();
  EXPECT_EQ(o.Direction, '1');
  EXPECT_EQ(o.CombOffsetFlag[0], '1');
  EXPECT_EQ(o.VolumeTotalOriginal, 2);
  EXPECT_EQ(o.LimitPrice, 67470);  // the bid
  EXPECT_EQ(Long(), 0);

  // On and off again on a new long: the fall closes nothing.
  ASSERT_EQ(Price(68000), "OK");
  Trade('0', '0', 68010, 1);
  for (char enabled : {1, 0}) ASSERT_EQ(service.Answer(service.link->ServerStop(ServerStopOf("10001", 2, enabled))), 0);
  ASSERT_EQ(Price(67900), "OK");
  EXPECT_EQ(Long(), 1);
  EXPECT_FALSE(ctp->spi.log.Next("OnRtnOrder", nullptr, 300, [](const simtest::Event& x) {
    return x.As<CThostFtdcOrderField>().FrontID == 5;
  }));
  unsetenv("SIMFRONT_CA_FILE");
}

// The cloud takes service requests only with the key, and only for a user
// whose cloud session is logged in.
TEST_F(StopFixture, AServiceLinkNeedsTheKeyAndACloudSessionOfTheUser) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  {
    ServiceLink wrong(sim->ports().cloud, "not-the-key");
    EXPECT_TRUE(wrong.Logged("cloud service link refused"));
    EXPECT_FALSE(wrong.link->Up());
    EXPECT_EQ(wrong.link->ServerStop(ServerStopOf("10001", 2, 1)), 0u);
  }
  ServiceLink service(sim->ports().cloud, kServiceKey);
  ASSERT_TRUE(service.Logged("cloud service link up"));
  EXPECT_NE(service.Answer(service.link->ServerStop(ServerStopOf("10002", 2, 1))), 0);  // no cloud session
  cloud.reset();  // 10001's cloud session ends
  ASSERT_TRUE(sim->Control("cloud-orders 10001").rfind("OK", 0) == 0);
  int32_t code = 0;
  // The end of the session may reach the cloud just after this request: asked until it is refused.
  for (int k = 0; k < 50 && code == 0; ++k) code = service.Answer(service.link->ServerStop(ServerStopOf("10001", 2, 1)));
  EXPECT_NE(code, 0);
}

}  // namespace

namespace {

// A stop part of one entry: kind, price, price kind, the fired order's mode and ticks.
std::array<uint8_t, 72> StopPart(char kind, double price, char priceKind, char mode, int ticks) {
  std::array<uint8_t, 72> p{};
  const int32_t version = 64, count = 1;
  std::memcpy(p.data(), &version, 4);
  std::memcpy(p.data() + 8, &count, 4);
  p[12] = static_cast<uint8_t>(kind);
  std::memcpy(p.data() + 16, &price, 8);
  p[48] = static_cast<uint8_t>(priceKind);
  p[52] = static_cast<uint8_t>(mode);
  std::memcpy(p.data() + 56, &ticks, 4);
  return p;
}

// The first held report of an order of that kind (the cloud made it, with
// an id of its own counters).
bool MadeStop(CloudClient& c, char kind, dolve::WireReport* r) {
  while (c.Report(r))
    if (r->Request[kStrategyType] == kind && r->State == '2') return true;
  return false;
}

// An opening order handed over by SharedServices: placed at once ('N'),
// or held until its condition ('X'); its fill makes a held stop of the
// entry for the filled lots, which works as any stop.
TEST_F(StopFixture, AnOpeningOrdersFillMakesItsStop) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  setenv("SIMFRONT_CA_FILE", sim->ports().cert.c_str(), 1);
  ServiceLink service(sim->ports().cloud, kServiceKey);
  ASSERT_TRUE(service.Logged("cloud service link up"));
  ASSERT_EQ(Price(68000), "OK");

  // 'N' buy 1 at 68010, a stop-loss 50 ticks below.
  Request open("10001", 'N');
  open.Set(kPriceMode, 'A');
  std::memcpy(open.b, "MAIN", 5);
  const double limit = 68010;
  std::memcpy(open.b + kOrderPrice, &limit, 8);
  auto part = StopPart('S', 67510, 'P', 'M', 1);
  ASSERT_EQ(service.Answer(service.link->ConditionOrder(open.b, part.data())), 0);
  dolve::WireReport r;
  ASSERT_TRUE(MadeStop(*cloud, 'S', &r));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Request)), "MAIN");  // the opening order's sign
  EXPECT_EQ(r.Request[kDirect], 'S');
  EXPECT_EQ(r.Request[kOffset], 'T');  // today's lot at SHFE
  EXPECT_EQ(I32Of(r.Request, kOrderQty), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Request + 21 + 23)), "2309");
  const uint32_t stopId = r.OrderId;
  EXPECT_GE(stopId, 1900000000u);
  EXPECT_EQ(Long(), 3);
  ASSERT_EQ(Price(67520), "OK");
  ASSERT_EQ(Price(67510), "OK");
  ASSERT_TRUE(Until(stopId, 'H'));
  // The opening buy, then the stop's sell of today's lot at the bid less a tick.
  auto opened = Placed(), closed = Placed();
  EXPECT_EQ(opened.Direction, '0');
  EXPECT_EQ(closed.Direction, '1');
  EXPECT_EQ(closed.CombOffsetFlag[0], '3');
  EXPECT_EQ(closed.LimitPrice, 67490);
  EXPECT_EQ(Long(), 2);

  // 'X' held until the last reaches 67600, with a stop-loss at 67400.
  Request held("10001", 'X');
  held.Trigger('L', 'G', 67600).Set(kPriceMode, 'M');
  auto loss = StopPart('E', 67400, 'P', 'M', 0);
  ASSERT_EQ(service.Answer(service.link->ConditionOrder(held.b, loss.data())), 0);
  ASSERT_TRUE(MadeStop(*cloud, 'X', &r));  // held, with an id of the cloud's counters
  const uint32_t heldId = r.OrderId;
  EXPECT_GE(heldId, 1900000000u);
  ASSERT_EQ(Price(67600), "OK");
  ASSERT_TRUE(Until(heldId, 'H'));
  ASSERT_TRUE(MadeStop(*cloud, 'E', &r));
  EXPECT_EQ(I32Of(r.Request, kOrderQty), 1);
  unsetenv("SIMFRONT_CA_FILE");
}

}  // namespace

namespace {

// A strategy order of kind C: buy qty lots of cu2309 in slices of p1, at
// the opposite best ('M') or the own side ('Q').
std::array<uint8_t, 540> SliceOrder(uint32_t qty, uint32_t p1, char priceType) {
  std::array<uint8_t, 540> r{};
  std::memcpy(r.data(), "MAIN", 4);
  std::memcpy(r.data() + 21, "10001", 5);
  std::memcpy(r.data() + 42, "SHFE|F|CU|2309", 14);
  r[117] = 'B';
  r[118] = 'O';
  r[119] = 'T';
  r[120] = 'C';
  r[121] = static_cast<uint8_t>(priceType);
  std::memcpy(r.data() + 130, &qty, 4);
  std::memcpy(r.data() + 134, &p1, 4);
  return r;
}

struct StrategyFixture : StopFixture {
  void Send(uint32_t id, const std::array<uint8_t, 540>& record) {
    dolve::WireExt2 w{};
    w.RecordId = id;
    std::memcpy(w.Record, record.data(), sizeof w.Record);
    cloud->Write(dolve::Encode(dolve::kMsgExt2Insert, w));
  }
  void Act(uint32_t id, char action) { cloud->Write(dolve::Encode(dolve::kMsgExt2Action, dolve::WireExt2Action{id, action})); }
  // Skips the reports up to the first of the order in that state.
  bool Until(uint32_t id, char state, dolve::WireExt2* out) {
    std::vector<uint8_t> r;
    while (cloud->Take(dolve::kMsgExt2Report, &r)) {
      std::memcpy(out, r.data(), sizeof *out);
      if (out->RecordId == id && out->Record[283] == state) return true;
    }
    return false;
  }
  std::vector<uint32_t> LogSequences(size_t n) {
    std::vector<uint32_t> seq;
    std::vector<uint8_t> r;
    while (seq.size() < n && cloud->Take(dolve::kMsgExt2LogLine, &r)) {
      dolve::WireExt2LogLine l;
      std::memcpy(&l, r.data(), sizeof l);
      seq.push_back(l.Sequence);
    }
    return seq;
  }
};

// Kind C, 3 lots in slices of 1: a child a step, each filled before the
// next; each child listed (93); the order finishes with its fills; its log
// comes in ascending sequence, and again on request.
TEST_F(StrategyFixture, SlicesArePlacedOneChildAtATimeUntilTheQuantityIsFilled) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  Send(21, SliceOrder(3, 1, 'M'));
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(21, 'L', &r));
  const std::string key(reinterpret_cast<const char*>(r.Record + 220));
  EXPECT_EQ(key.substr(0, 3), "CLD");
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(Price(68000), "OK");
    auto o = Placed();
    EXPECT_EQ(o.VolumeTotalOriginal, 1) << n;
    EXPECT_EQ(o.LimitPrice, 68010) << n;
    std::vector<uint8_t> child;
    ASSERT_TRUE(cloud->Take(dolve::kMsgExt2Child, &child)) << n;
    dolve::WireExt2Child c;
    std::memcpy(&c, child.data(), sizeof c);
    char seq[32];
    std::snprintf(seq, sizeof seq, "%019do", o.BrokerOrderSeq);
    EXPECT_EQ(std::string(c.OrderNo), seq);
    EXPECT_EQ(std::string(c.KeyText), key);
  }
  ASSERT_TRUE(Until(21, 'F', &r));
  EXPECT_EQ(I32Of(r.Record, 284), 3);
  EXPECT_EQ(I32Of(r.Record, 288), 3);
  EXPECT_EQ(Long(), 5);
  EXPECT_EQ(LogSequences(5), (std::vector<uint32_t>{1, 2, 3, 4, 5}));  // taken, three children, finished
  dolve::WireExt2Log ask{};
  std::snprintf(ask.KeyText, sizeof ask.KeyText, "%s", key.c_str());
  cloud->Write(dolve::Encode(dolve::kMsgExt2Log, ask));
  EXPECT_EQ(LogSequences(5), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

// Kind A: slices of P2 lots at the price and P1 ticks over it; kind D:
// random slices between P2 and P1 that add up to the quantity; parameters
// out of their range are refused.
TEST_F(StrategyFixture, KindsAAndDSliceByTheirOwnParameters) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  auto a = SliceOrder(4, 2, 'A');  // P1 2 ticks
  a[120] = 'A';
  const uint32_t p2 = 2;
  const double price = 68000;
  std::memcpy(a.data() + 138, &p2, 4);
  std::memcpy(a.data() + 122, &price, 8);
  Send(41, a);
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(41, 'L', &r));
  for (int n = 0; n < 2; ++n) {
    ASSERT_EQ(Price(68000), "OK");
    auto o = Placed();
    EXPECT_EQ(o.VolumeTotalOriginal, 2) << n;
    EXPECT_EQ(o.LimitPrice, 68020) << n;
  }
  ASSERT_TRUE(Until(41, 'F', &r));

  auto d = SliceOrder(7, 0, 'M');
  d[120] = 'D';
  const uint32_t high = 3, low = 2;
  std::memcpy(d.data() + 138, &high, 4);
  std::memcpy(d.data() + 142, &low, 4);
  Send(42, d);
  ASSERT_TRUE(Until(42, 'L', &r));
  int total = 0;
  for (int n = 0; n < 4 && total < 7; ++n) {
    ASSERT_EQ(Price(68000), "OK");
    const int lots = Placed().VolumeTotalOriginal;
    EXPECT_TRUE(lots >= 1 && lots <= 3) << lots;  // the last slice takes what is left
    if (total + 3 < 7) {
      EXPECT_GE(lots, 2) << lots;
    }
    total += lots;
  }
  EXPECT_EQ(total, 7);
  ASSERT_TRUE(Until(42, 'F', &r));
  std::swap(d[138], d[142]);  // P1 below P2
  Send(43, d);
  ASSERT_TRUE(Until(43, 'B', &r));
}

// A strategy order running when simfront stops waits suspended after the
// restart (its child may still rest): nothing is placed until it is resumed.
TEST_F(StrategyFixture, ARunningStrategyOrderIsSuspendedByARestart) {
  const TempData temp;
  const std::string& data = temp.dir;
  Start(Still(), data);
  sim->KeepDataDir();
  ASSERT_NO_FATAL_FAILURE(Open(4));
  ASSERT_EQ(Price(68000), "OK");
  Send(51, SliceOrder(2, 1, 'Q'));
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(51, 'L', &r));
  ASSERT_EQ(Price(68000), "OK");
  const int firstSeq = Placed().BrokerOrderSeq;
  ASSERT_NO_FATAL_FAILURE(Restart(data, 4));
  ASSERT_TRUE(Until(51, 'S', &r));  // listed at the login, suspended
  // Another child than the one placed before the restart (which the new
  // session hears again with the day's orders).
  auto another = [&](const simtest::Event& x) {
    auto o = x.As<CThostFtdcOrderField>();
    return o.FrontID == 5 && o.BrokerOrderSeq != firstSeq;
  };
  ASSERT_EQ(Price(68000), "OK");
  EXPECT_FALSE(ctp->spi.log.Next("OnRtnOrder", nullptr, 300, another));
  Act(51, 'R');
  ASSERT_TRUE(Until(51, 'R', &r));
  ASSERT_EQ(Price(68000), "OK");
  simtest::Event next;
  ASSERT_TRUE(ctp->spi.log.Next("OnRtnOrder", &next, 15000, another));
  EXPECT_EQ(next.As<CThostFtdcOrderField>().VolumeTotalOriginal, 1);
}

// Suspended, the working child is cancelled and no other placed; resumed,
// the next step places the rest; cancelled, the order ends 'A'.
TEST_F(StrategyFixture, ASuspendedStrategyOrderPlacesNothingUntilResumed) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  Send(22, SliceOrder(2, 1, 'Q'));  // at its own side's best: the children rest
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(22, 'L', &r));
  ASSERT_EQ(Price(68000), "OK");
  auto first = Placed();
  EXPECT_EQ(first.LimitPrice, 67990);
  Act(22, 'S');
  ASSERT_TRUE(Until(22, 'S', &r));
  EXPECT_TRUE(ctp->spi.log.Next("OnRtnOrder", nullptr, 15000, [&](const simtest::Event& x) {
    auto o = x.As<CThostFtdcOrderField>();
    return o.BrokerOrderSeq == first.BrokerOrderSeq && o.OrderStatus == '5';
  }));
  ASSERT_EQ(Price(68000), "OK");
  EXPECT_FALSE(ctp->spi.log.Next("OnRtnOrder", nullptr, 300, [](const simtest::Event& x) {
    return x.As<CThostFtdcOrderField>().FrontID == 5;
  }));
  Act(22, 'R');
  ASSERT_TRUE(Until(22, 'R', &r));
  ASSERT_EQ(Price(68000), "OK");
  EXPECT_NE(Placed().BrokerOrderSeq, first.BrokerOrderSeq);
  Act(22, 'C');
  ASSERT_TRUE(Until(22, 'A', &r));
  Act(22, 'R');  // no longer suspended: refused, unchanged
  ASSERT_TRUE(Until(22, 'A', &r));
  EXPECT_NE(I32Of(r.Record, 335), 0);
}

}  // namespace

namespace {

// SharedServices' record of a spread order on SP a2305&a2309 (buy a2305,
// sell a2309, one lot each, both of 10001, at the opposite best), as
// ServiceHost hands it over: the request's tail 136 bytes earlier.
struct ServiceSpreadOrder {
  korvane::TSpreadOrderRecord r{};
  ServiceSpreadOrder(int32_t id, uint16_t mode, char condition, double trigger, uint32_t qty = 1) {
    std::snprintf(r.SpreadNo, sizeof r.SpreadNo, "SP a2305&a2309");
    r.Direct = 'B';
    for (int k = 0; k < 2; ++k) {
      r.LegDirect[k] = k == 0 ? 'B' : 'S';
      std::snprintf(r.Legs[k].Sign, sizeof r.Legs[k].Sign, "MAIN");
      std::snprintf(r.Legs[k].Key.ExchangeNo, sizeof r.Legs[k].Key.ExchangeNo, "DCE");
      r.Legs[k].Key.CommodityType = 'F';
      std::snprintf(r.Legs[k].Key.CommodityNo, sizeof r.Legs[k].Key.CommodityNo, "A");
      std::snprintf(r.Legs[k].Key.ContractNo1, sizeof r.Legs[k].Key.ContractNo1, k == 0 ? "2305" : "2309");
      Leg(k, 1, 0, 1);
      std::memcpy(Pipe(594 + 21 * k), "10001", 5);
      std::memcpy(Pipe(678 + 21 * k), "MAIN", 4);
      *Pipe(762 + k) = 'O';
      *Pipe(766 + k) = 'T';
    }
    Set<uint64_t>(770, 2);
    Set<uint16_t>(778, mode);
    Set<uint32_t>(785, qty);
    *Pipe(789) = static_cast<uint8_t>(condition);
    Set<double>(790, trigger);
    Set<uint32_t>(808, 1);
    r.Id = id;
  }
  // A leg's price type (0 last, 1 opposite, 2 own side, 3 market), ticks and lots ratio.
  ServiceSpreadOrder& Leg(int k, uint32_t priceType, int32_t ticks, int64_t ratio) {
    std::memcpy(Pipe(510 + 4 * k), &priceType, 4);
    std::memcpy(Pipe(526 + 4 * k), &ticks, 4);
    std::memcpy(Pipe(562 + 8 * k), &ratio, 8);
    return *this;
  }
  // The spread sold: the legs the other way round, closing.
  ServiceSpreadOrder& Sold() {
    r.Direct = 'S';
    r.LegDirect[0] = 'S';
    r.LegDirect[1] = 'B';
    *Pipe(762) = *Pipe(763) = 'C';
    return *this;
  }
  uint8_t* Pipe(size_t pipeOffset) { return reinterpret_cast<uint8_t*>(&r) + pipeOffset - korvane::kSpreadTailShift; }
  template <class T>
  void Set(size_t pipeOffset, T v) {
    std::memcpy(Pipe(pipeOffset), &v, sizeof v);
  }
};

template <class T>
T FieldOf(const korvane::TSpreadOrderRecord& r, size_t at) {
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + at, sizeof v);
  return v;
}
int32_t LegFilledOf(const korvane::TSpreadOrderRecord& r, int k) {
  return FieldOf<int32_t>(r, offsetof(korvane::TSpreadOrderRecord, Block775) + 4 * k);
}
int32_t LegRemainOf(const korvane::TSpreadOrderRecord& r, int k) {
  return FieldOf<int32_t>(r, korvane::strategy_order::kLegRemainQty + 4 * k);
}

constexpr double kNever = -1e7, kAlways = 1e7;  // triggers no spread price reaches, or every one does

struct ServiceSpreadFixture : StopFixture {
  std::unique_ptr<ServiceLink> service;
  void Up() {
    setenv("SIMFRONT_CA_FILE", sim->ports().cert.c_str(), 1);
    service = std::make_unique<ServiceLink>(sim->ports().cloud, kServiceKey);
    ASSERT_TRUE(service->Logged("cloud service link up"));
  }
  void TearDown() override {
    service.reset();
    unsetenv("SIMFRONT_CA_FILE");
  }
  // simfront, 10001's sessions, the service link and both legs' markets.
  void Ready() {
    Start();
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Up());
    ASSERT_NO_FATAL_FAILURE(Step());
  }
  int32_t Hand(const ServiceSpreadOrder& o) { return service->Answer(service->link->SpreadOrder(o.r)); }
  int32_t Act(uint32_t id, char action, double price = 0, uint32_t quantity = 0) {
    return service->Answer(service->link->SpreadAction(id, action, price, quantity));
  }
  // A step of both legs' markets.
  void Step(int a2305 = 5000, int a2309 = 4900) {
    ASSERT_EQ(sim->Control("price a2305 " + std::to_string(a2305)), "OK");
    ASSERT_EQ(sim->Control("price a2309 " + std::to_string(a2309)), "OK");
  }
  // Once the cloud has worked the steps sent so far, every record of the
  // order pushed shows that state.
  bool OnlyIn(int32_t id, char state) {
    EXPECT_EQ(sim->Control("cloud-orders 10001").substr(0, 2), "OK");
    std::lock_guard<std::mutex> g(service->lock);
    for (const auto& r : service->spreads)
      if (r.Id == id && r.OrderState != state) return false;
    return true;
  }
};

// Mode 9: both legs at once once the spread meets the trigger, each leg's
// fills in the record until the order is done 1/1. An order whose second
// leg rests far off is cancelled with its first leg filled ('A'); a repair
// (mode 13) places the missing lots and its fills complete that order.
TEST_F(ServiceSpreadFixture, ASpreadOrderFillsItsLegsAndARepairCompletesAnother) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  ASSERT_EQ(Hand(ServiceSpreadOrder(1, 9, 'L', kAlways)), 0);
  korvane::TSpreadOrderRecord r;
  ASSERT_TRUE(service->SpreadIn(1, '2', &r));
  EXPECT_EQ(r.ListState, 'A');
  EXPECT_EQ(LegRemainOf(r, 0), 1);
  ASSERT_NO_FATAL_FAILURE(Step());
  ASSERT_TRUE(service->SpreadIn(1, '6', &r));
  EXPECT_EQ(r.ListState, 'E');
  EXPECT_EQ(r.SubStatus, '6');
  EXPECT_EQ(r.Value834, 1);
  EXPECT_EQ(std::string(r.SpreadNo), "SP a2305&a2309");  // the head as it was sent
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(LegFilledOf(r, k), 1) << k;
    EXPECT_EQ(LegRemainOf(r, k), 0) << k;
    EXPECT_GT(FieldOf<double>(r, korvane::strategy_order::kLegPrice + 8 * k), 0) << k;
  }
  EXPECT_EQ(Held("a2305", '2'), 1);
  EXPECT_EQ(Held("a2309", '3'), 1);
  // Each leg order is told with its leg and its number in the account
  // ("%019d" of its BrokerOrderSeq and 'o'), and told again to a new link.
  std::vector<std::pair<int, std::string>> legs;
  ASSERT_TRUE(service->LegOrders(1, 2, &legs));
  std::set<int> legsTold;
  for (const auto& [leg, number] : legs) {
    legsTold.insert(leg);
    ASSERT_EQ(number.size(), 20u) << number;
    EXPECT_EQ(number.back(), 'o');
    const int seq = std::atoi(number.c_str());
    const char* instrument = leg == 0 ? "a2305" : "a2309";
    EXPECT_TRUE(ctp->spi.log.Next("OnRtnOrder", nullptr, 15000, [&](const simtest::Event& x) {
      const auto o = x.As<CThostFtdcOrderField>();
      return o.FrontID == 5 && o.BrokerOrderSeq == seq && std::string(o.InstrumentID) == instrument;
    })) << number;
  }
  EXPECT_EQ(legsTold, (std::set<int>{0, 1}));
  service.reset();
  ASSERT_NO_FATAL_FAILURE(Up());
  std::vector<std::pair<int, std::string>> again;
  ASSERT_TRUE(service->LegOrders(1, 2, &again));
  EXPECT_EQ(again, legs);

  // The sell of a2309 at its own side five ticks away: it rests.
  ServiceSpreadOrder far(2, 9, 'L', kAlways);
  far.Leg(1, 2, -5, 1);
  ASSERT_EQ(Hand(far), 0);
  ASSERT_NO_FATAL_FAILURE(Step());
  ASSERT_TRUE(service->Spread(2, &r, [](const korvane::TSpreadOrderRecord& x) { return LegFilledOf(x, 0) == 1; }));
  EXPECT_EQ(r.OrderState, '5');
  EXPECT_EQ(LegFilledOf(r, 1), 0);
  // A repair of an order still working is refused: its lots would go twice.
  ServiceSpreadOrder early(3, 13, 0, 0);
  early.Leg(0, 1, 0, 0).Leg(1, 1, 0, 1).Set<uint32_t>(812, 2);
  EXPECT_NE(Hand(early), 0);
  ASSERT_TRUE(service->SpreadIn(3, 'B', &r));
  ASSERT_EQ(Act(2, 'C'), 0);
  ASSERT_TRUE(service->SpreadIn(2, 'A', &r));
  EXPECT_EQ(r.Value834, 0);

  ServiceSpreadOrder repair(4, 13, 0, 0);
  repair.Leg(0, 1, 0, 0).Leg(1, 1, 0, 1).Set<uint32_t>(812, 2);
  ASSERT_EQ(Hand(repair), 0);
  ASSERT_TRUE(service->SpreadIn(4, '6', &r));
  EXPECT_EQ(LegFilledOf(r, 1), 1);
  EXPECT_EQ(LegFilledOf(r, 0), 0);
  ASSERT_TRUE(service->SpreadIn(2, '6', &r));
  EXPECT_EQ(r.Value834, 1);
  EXPECT_EQ(LegFilledOf(r, 1), 1);
  EXPECT_EQ(Held("a2309", '3'), 2);
}

// A stop-loss (mode 11) sells the bought spread back, closing both legs,
// when its condition holds; a dragged trigger (0x625C) fires at the next
// step; suspend, resume and cancel each only from the state they undo; a
// leg of an account without a cloud session is refused.
TEST_F(ServiceSpreadFixture, StopsCloseTheLegsAndActionsChangeWaitingOrders) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  ASSERT_EQ(Hand(ServiceSpreadOrder(1, 9, 'L', kAlways)), 0);
  korvane::TSpreadOrderRecord r;
  ASSERT_NO_FATAL_FAILURE(Step());
  ASSERT_TRUE(service->SpreadIn(1, '6', &r));
  ASSERT_EQ(Held("a2305", '2'), 1);

  ServiceSpreadOrder stop(2, 11, 'G', kNever);  // the sold spread at or above a price it never falls to
  ASSERT_EQ(Hand(stop.Sold()), 0);
  ASSERT_TRUE(service->SpreadIn(2, '2', &r));
  ASSERT_NO_FATAL_FAILURE(Step());
  ASSERT_TRUE(service->SpreadIn(2, '6', &r));
  EXPECT_EQ(Held("a2305", '2'), 0);
  EXPECT_EQ(Held("a2309", '3'), 0);

  ASSERT_EQ(Hand(ServiceSpreadOrder(3, 9, 'L', kNever)), 0);
  ASSERT_TRUE(service->SpreadIn(3, '2', &r));
  ASSERT_NO_FATAL_FAILURE(Step());
  EXPECT_TRUE(OnlyIn(3, '2'));
  ASSERT_EQ(Act(3, 'M', kAlways, 2), 0);
  ASSERT_TRUE(service->SpreadIn(3, '2', &r));
  EXPECT_EQ(FieldOf<double>(r, korvane::strategy_order::kAmount), kAlways);
  EXPECT_EQ(FieldOf<uint32_t>(r, korvane::strategy_order::kFirstNumber), 2u);
  ASSERT_NO_FATAL_FAILURE(Step());
  ASSERT_TRUE(service->SpreadIn(3, '6', &r));
  EXPECT_EQ(r.Value834, 2);
  EXPECT_EQ(Held("a2305", '2'), 2);

  ASSERT_EQ(Hand(ServiceSpreadOrder(4, 9, 'L', kNever)), 0);
  const struct {
    char action;
    bool taken;
    char state;
  } steps[] = {{'S', true, 'D'}, {'S', false, 0}, {'R', true, '2'}, {'R', false, 0}, {'C', true, '9'}, {'S', false, 0}};
  for (const auto& s : steps) {
    EXPECT_EQ(Act(4, s.action) == 0, s.taken) << s.action;
    if (s.taken) {
      ASSERT_TRUE(service->SpreadIn(4, s.state, &r)) << s.action;
    }
  }
  EXPECT_EQ(r.ListState, 'E');
  EXPECT_NE(Act(77, 'C'), 0);  // no such order

  ServiceSpreadOrder other(5, 9, 'L', kAlways);
  std::memcpy(other.Pipe(615), "10002", 5);
  EXPECT_NE(Hand(other), 0);
  ASSERT_TRUE(service->SpreadIn(5, 'B', &r));
  EXPECT_EQ(r.ListState, 'E');
}

// With automatic open and close, a sold spread of opening legs closes the
// bought one the account holds.
TEST_F(ServiceSpreadFixture, AutomaticOpenAndCloseClosesWhatIsHeld) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  ASSERT_EQ(Hand(ServiceSpreadOrder(1, 9, 'L', kAlways)), 0);
  ASSERT_NO_FATAL_FAILURE(Step());
  korvane::TSpreadOrderRecord r;
  ASSERT_TRUE(service->SpreadIn(1, '6', &r));
  ServiceSpreadOrder back(2, 9, 'G', kNever);
  back.Sold();
  *back.Pipe(762) = *back.Pipe(763) = 'O';
  *back.Pipe(820) = 1;
  ASSERT_EQ(Hand(back), 0);
  ASSERT_NO_FATAL_FAILURE(Step());
  ASSERT_TRUE(service->SpreadIn(2, '6', &r));
  EXPECT_EQ(Held("a2305", '2'), 0);
  EXPECT_EQ(Held("a2309", '3'), 0);
  EXPECT_EQ(Held("a2305", '3'), 0);  // nothing opened the other way
}

// A trailing stop (mode 14) on a spread simfront does not list, priced by
// its legs (sold: a2305 at the bid less a2309 at the ask): its trigger
// follows the best spread the distance behind and fires when the spread
// comes back to it, closing both legs.
TEST_F(ServiceSpreadFixture, ATrailingStopFollowsTheSpreadsBest) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  ASSERT_EQ(Hand(ServiceSpreadOrder(1, 9, 'L', kAlways)), 0);
  ASSERT_NO_FATAL_FAILURE(Step());
  korvane::TSpreadOrderRecord r;
  ASSERT_TRUE(service->SpreadIn(1, '6', &r));
  ServiceSpreadOrder trail(2, 14, 'L', 50);
  std::snprintf(trail.r.SpreadNo, sizeof trail.r.SpreadNo, "a2305-a2309");
  trail.Sold().Set<double>(800, 20);
  ASSERT_EQ(Hand(trail), 0);
  ASSERT_TRUE(service->SpreadIn(2, '2', &r));
  for (int a2305 : {5000, 5030, 5015}) {  // 98, the best 128, then 113: above 108
    ASSERT_EQ(sim->Control("price a2305 " + std::to_string(a2305)), "OK");
    EXPECT_TRUE(OnlyIn(2, '2')) << a2305;
  }
  ASSERT_EQ(sim->Control("price a2305 5010"), "OK");  // 108
  ASSERT_TRUE(service->SpreadIn(2, '6', &r));
  EXPECT_EQ(FieldOf<double>(r, offsetof(korvane::TSpreadOrderRecord, Value823)), 108);
  EXPECT_EQ(Held("a2305", '2'), 0);
  EXPECT_EQ(Held("a2309", '3'), 0);
}

// simfront started again keeps what the cloud holds for SharedServices:
// its spread orders come back on the service link before the link is up,
// and a server stop switched on still guards the position.
TEST_F(ServiceSpreadFixture, SpreadOrdersAndServerStopsOutliveARestart) {
  const TempData temp;
  Start(Still(), temp.dir);
  sim->KeepDataDir();
  ASSERT_NO_FATAL_FAILURE(Open(7));
  ASSERT_NO_FATAL_FAILURE(Up());
  ASSERT_EQ(Price(68000), "OK");
  ASSERT_NO_FATAL_FAILURE(Step());
  ASSERT_EQ(Hand(ServiceSpreadOrder(12, 9, 'L', kNever)), 0);
  korvane::TSpreadOrderRecord r;
  ASSERT_TRUE(service->SpreadIn(12, '2', &r));
  ASSERT_EQ(service->Answer(service->link->ServerStop(ServerStopOf("10001", 2, 1))), 0);
  service.reset();
  ASSERT_NO_FATAL_FAILURE(Restart(temp.dir, 7));
  ASSERT_NO_FATAL_FAILURE(Up());
  {
    std::unique_lock<std::mutex> g(service->lock);
    // "up" is logged just before the list is told whole.
    ASSERT_TRUE(service->cv.wait_for(g, std::chrono::seconds(15), [&] { return service->listed; }));
    ASSERT_EQ(service->spreadsWhenListed, 1u);
    EXPECT_EQ(service->spreads[0].Id, 12);
    EXPECT_EQ(service->spreads[0].OrderState, '2');
    EXPECT_EQ(std::string(service->spreads[0].SpreadNo), "SP a2305&a2309");
  }
  ASSERT_EQ(Price(68000), "OK");
  ASSERT_EQ(Price(67480), "OK");  // two ticks under the average 67500
  auto o = Placed();
  EXPECT_EQ(o.Direction, '1');
  EXPECT_EQ(o.VolumeTotalOriginal, 2);
  // The restored order still works: a drag fires it.
  ASSERT_NO_FATAL_FAILURE(Step());
  ASSERT_EQ(Act(12, 'M', kAlways), 0);
  ASSERT_NO_FATAL_FAILURE(Step());
  ASSERT_TRUE(service->SpreadIn(12, '6', &r));
  // Its leg orders are kept too: told again after the next start.
  std::vector<std::pair<int, std::string>> legs, again;
  ASSERT_TRUE(service->LegOrders(12, 2, &legs));
  service.reset();
  ASSERT_NO_FATAL_FAILURE(Restart(temp.dir, 7));
  ASSERT_NO_FATAL_FAILURE(Up());
  ASSERT_TRUE(service->LegOrders(12, 2, &again));
  EXPECT_EQ(again, legs);
}

// A strategy order's log lines are kept across a restart: request 44 sends
// them all again.
TEST_F(StrategyFixture, LogLinesOutliveARestart) {
  const TempData temp;
  Start(Still(), temp.dir);
  sim->KeepDataDir();
  ASSERT_NO_FATAL_FAILURE(Open(8));
  ASSERT_EQ(Price(68000), "OK");
  Send(61, SliceOrder(2, 1, 'M'));
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(61, 'L', &r));
  const std::string key(reinterpret_cast<const char*>(r.Record + 220));
  for (int n = 0; n < 2; ++n) {
    ASSERT_EQ(Price(68000), "OK");
    Placed();
  }
  ASSERT_TRUE(Until(61, 'F', &r));
  EXPECT_EQ(LogSequences(4), (std::vector<uint32_t>{1, 2, 3, 4}));
  ASSERT_NO_FATAL_FAILURE(Restart(temp.dir, 8));
  dolve::WireExt2Log ask{};
  std::snprintf(ask.KeyText, sizeof ask.KeyText, "%s", key.c_str());
  cloud->Write(dolve::Encode(dolve::kMsgExt2Log, ask));
  EXPECT_EQ(LogSequences(4), (std::vector<uint32_t>{1, 2, 3, 4}));
}

}  // namespace

namespace {

// A strategy order of that kind buying qty lots of cu2309 at the opposite
// best, with its parameters as u32 (and one f64) at their offsets.
std::array<uint8_t, 540> KindOrder(char kind, uint32_t qty, std::initializer_list<std::pair<size_t, uint32_t>> params,
                                   char priceType = 'M') {
  auto r = SliceOrder(qty, 0, priceType);
  r[120] = static_cast<uint8_t>(kind);
  for (auto [at, v] : params) std::memcpy(r.data() + 134 + at, &v, 4);
  return r;
}

struct StrategyKindFixture : StrategyFixture {
  // The next child the cloud places, if one comes.
  bool NextChild(CThostFtdcOrderField* out, int timeoutMs) {
    simtest::Event e;
    if (!ctp->spi.log.Next("OnRtnOrder", &e, timeoutMs, [&](const simtest::Event& x) {
          auto o = x.As<CThostFtdcOrderField>();
          return o.FrontID == 5 && seen.insert(o.BrokerOrderSeq).second;
        }))
      return false;
    *out = e.As<CThostFtdcOrderField>();
    return true;
  }
  std::set<int> seen;
  // Steps the market (at that last) until the order reports it finished.
  bool StepUntilFinished(uint32_t id, int last, dolve::WireExt2* r) {
    for (int n = 0; n < 100; ++n) {
      if (Price(last) != "OK") return false;
      std::vector<uint8_t> report;
      while (cloud->Take(dolve::kMsgExt2Report, &report, 100)) {
        std::memcpy(r, report.data(), sizeof *r);
        if (r->RecordId == id && r->Record[283] == 'F') return true;
      }
    }
    return false;
  }
};

// K waits until the last reaches its trigger from the side it was on, then
// slices like A; I slices only while the last is at its price or better; B
// only while the opposite best shows its slice; the kinds not worked are
// refused with the cloud's text.
TEST_F(StrategyKindFixture, EachKindPlacesItsChildrenWhenItsConditionHolds) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  CThostFtdcOrderField o;
  dolve::WireExt2 r;

  auto k = KindOrder('K', 2, {{0, 1}, {4, 1}});
  const double trigger = 67950;
  std::memcpy(k.data() + 134 + 8, &trigger, 8);
  Send(71, k);
  ASSERT_TRUE(Until(71, 'L', &r));
  ASSERT_EQ(Price(68000), "OK");
  EXPECT_FALSE(NextChild(&o, 300));
  for (int n = 0; n < 2; ++n) {
    ASSERT_EQ(Price(67950), "OK");
    ASSERT_TRUE(NextChild(&o, 15000)) << n;
    EXPECT_EQ(o.VolumeTotalOriginal, 1);
    EXPECT_EQ(o.LimitPrice, 67970);  // the ask and a tick
  }
  ASSERT_TRUE(Until(71, 'F', &r));

  auto i = KindOrder('I', 2, {{0, 1}}, 'A');
  const double limit = 67900;
  std::memcpy(i.data() + 122, &limit, 8);
  Send(72, i);
  ASSERT_TRUE(Until(72, 'L', &r));
  ASSERT_EQ(Price(67950), "OK");
  EXPECT_FALSE(NextChild(&o, 300));
  ASSERT_EQ(Price(67900), "OK");
  ASSERT_TRUE(NextChild(&o, 15000));
  EXPECT_EQ(o.LimitPrice, 67900);
  Act(72, 'C');
  ASSERT_TRUE(Until(72, 'A', &r));

  Send(73, KindOrder('B', 1, {{0, 60}}));  // more than the 50 lots a level shows
  ASSERT_TRUE(Until(73, 'L', &r));
  ASSERT_EQ(Price(68000), "OK");
  EXPECT_FALSE(NextChild(&o, 300));
  Act(73, 'C');
  ASSERT_TRUE(Until(73, 'A', &r));
  Send(74, KindOrder('B', 1, {{0, 10}}));
  ASSERT_TRUE(Until(74, 'L', &r));
  ASSERT_EQ(Price(68000), "OK");
  ASSERT_TRUE(NextChild(&o, 15000));
  EXPECT_EQ(o.VolumeTotalOriginal, 1);
  ASSERT_TRUE(Until(74, 'F', &r));

  // A kind the panel never sends, and an L without its selling share.
  Send(75, KindOrder('M', 1, {{0, 1}}));
  ASSERT_TRUE(Until(75, 'B', &r));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Record + 339)), "云端暂不执行该类策略单");
  Send(76, KindOrder('L', 1, {{0, 1}, {4, 1}}));
  ASSERT_TRUE(Until(76, 'B', &r));
}

}  // namespace

namespace {

// E keeps its fills at P2 % of the market's volume since it came, at most
// P1 lots a child: nothing before the market trades, then half of it.
TEST_F(StrategyKindFixture, KindEFollowsTheMarketsVolume) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  Send(81, KindOrder('E', 4, {{0, 3}, {12, 50}}));
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(81, 'L', &r));
  CThostFtdcOrderField o;
  ASSERT_EQ(Price(68000), "OK");
  EXPECT_FALSE(NextChild(&o, 300));
  Trade('0', '0', 68010, 4);  // 4 lots traded: 2 due
  ASSERT_EQ(Price(68000), "OK");
  ASSERT_TRUE(NextChild(&o, 15000));
  EXPECT_EQ(o.VolumeTotalOriginal, 2);
  Send(82, KindOrder('E', 4, {{0, 3}, {12, 101}}));
  ASSERT_TRUE(Until(82, 'B', &r));
}

}  // namespace

namespace {

// F and H place a child each interval while their time lasts (P1 seconds
// from the first step), then end with what they filled: never more
// children than the intervals in it; H at the opposite best and P4 over it.
TEST_F(StrategyKindFixture, TimedKindsPlaceAChildEachIntervalUntilTheirTimeIsOver) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  // F: 10 lots, 2 s, a child each second of 1 lot (between P4 1 and P3 1).
  Send(91, KindOrder('F', 10, {{8, 2}, {12, 1}, {20, 1}, {24, 1}}));
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(91, 'L', &r));
  ASSERT_TRUE(StepUntilFinished(91, 68000, &r));
  const int32_t filled = I32Of(r.Record, 284);
  EXPECT_GE(filled, 1);
  EXPECT_LE(filled, 3);  // at 0, 1 and 2 s at the most

  // H: 2 lots a child at the ask and 20 over it, one second.
  auto h = KindOrder('H', 2, {{8, 1}, {12, 2}, {16, 1}});
  const double over20 = 20;
  std::memcpy(h.data() + 134 + 24, &over20, 8);
  Send(92, h);
  ASSERT_TRUE(Until(92, 'L', &r));
  ASSERT_EQ(Price(68000), "OK");
  CThostFtdcOrderField o{};
  bool placed = false;
  while (!placed && NextChild(&o, 15000)) placed = o.VolumeTotalOriginal == 2;  // F's children came before
  ASSERT_TRUE(placed);
  EXPECT_EQ(o.LimitPrice, 68030);
  Send(93, KindOrder('F', 10, {{8, 1}, {12, 2}, {20, 1}, {24, 1}}));  // an interval longer than its time
  ASSERT_TRUE(Until(93, 'B', &r));
}

// A child of F or H still resting when its interval is over is cancelled
// before the next one goes, and the last one when the time is over: the
// finished order leaves nothing working in the account.
TEST_F(StrategyKindFixture, TimedKindsLeaveNoChildRestingBehindThem) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  // At the own side (the bid, under the ask it would buy at): never fills.
  Send(97, KindOrder('F', 10, {{8, 2}, {12, 1}, {20, 1}, {24, 1}}, 'Q'));
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(97, 'L', &r));
  ASSERT_TRUE(StepUntilFinished(97, 68000, &r));
  EXPECT_EQ(I32Of(r.Record, 284), 0);
  CThostFtdcOrderField o;
  while (NextChild(&o, 300)) {
  }
  ASSERT_GE(seen.size(), 1u);
  for (int child : seen)
    EXPECT_TRUE(ctp->spi.log.Next("OnRtnOrder", nullptr, 15000, [&](const simtest::Event& x) {
      const auto c = x.As<CThostFtdcOrderField>();
      return c.FrontID == 5 && c.BrokerOrderSeq == child && c.OrderStatus == '5';
    })) << child;
}

// J spreads its slices evenly over the day's trading time left: at 14:00
// with the close at 15:00, two slices go half an hour apart on simfront's
// clock.
TEST_F(StrategyKindFixture, KindJSpreadsItsSlicesOverTheTradingTimeLeft) {
  Start(Still({"--sessions", "exchange", "--start-time", "20230601140000"}));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  Send(98, KindOrder('J', 2, {{0, 1}}));
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(98, 'L', &r));
  ASSERT_EQ(Price(68000), "OK");
  CThostFtdcOrderField o;
  ASSERT_TRUE(NextChild(&o, 15000));
  EXPECT_EQ(o.VolumeTotalOriginal, 1);
  EXPECT_EQ(std::string(o.InsertTime).substr(0, 5), "14:00");
  ASSERT_EQ(Price(68000), "OK");
  ASSERT_EQ(sim->Control("clock 20230601142900"), "OK");
  ASSERT_EQ(Price(68000), "OK");
  EXPECT_FALSE(NextChild(&o, 300));
  ASSERT_EQ(sim->Control("clock 20230601143001"), "OK");
  ASSERT_EQ(Price(68000), "OK");
  ASSERT_TRUE(NextChild(&o, 15000));
  EXPECT_EQ(std::string(o.InsertTime).substr(0, 5), "14:30");
  ASSERT_TRUE(Until(98, 'F', &r));
  EXPECT_EQ(I32Of(r.Record, 284), 2);
}

// L buys its first share of the quantity, then sells the other, each at
// its own opposite best.
TEST_F(StrategyKindFixture, KindLBuysAndSellsByItsTwoShares) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  auto l = KindOrder('L', 4, {});
  const double shares[] = {75, 25};
  std::memcpy(l.data() + 134, shares, sizeof shares);
  Send(99, l);
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(99, 'L', &r));
  CThostFtdcOrderField o;
  const struct {
    char direction;
    int lots;
    double price;
  } children[] = {{'0', 3, 68010}, {'1', 1, 67990}};
  for (const auto& c : children) {
    ASSERT_EQ(Price(68000), "OK");
    ASSERT_TRUE(NextChild(&o, 15000)) << c.direction;
    EXPECT_EQ(o.Direction, c.direction);
    EXPECT_EQ(o.VolumeTotalOriginal, c.lots) << c.direction;
    EXPECT_EQ(o.LimitPrice, c.price) << c.direction;
  }
  ASSERT_TRUE(StepUntilFinished(99, 68000, &r));
  EXPECT_EQ(I32Of(r.Record, 284), 4);
}

}  // namespace

namespace {

// G rests its rest at its own side; once the market has run two ticks
// away it is cancelled and placed again at the new price; with C 'Y' what
// is left when its time is over goes at market and the order finishes.
TEST_F(StrategyKindFixture, KindGChasesTheMarketAndSendsTheRestAtMarketAtTheEnd) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Price(68000), "OK");
  Send(95, KindOrder('G', 2, {{8, 600}, {12, 2}}, 'Q'));
  dolve::WireExt2 r;
  ASSERT_TRUE(Until(95, 'L', &r));
  ASSERT_EQ(Price(68000), "OK");
  CThostFtdcOrderField o;
  ASSERT_TRUE(NextChild(&o, 15000));
  EXPECT_EQ(o.LimitPrice, 67990);
  EXPECT_EQ(o.VolumeTotalOriginal, 2);
  for (int n = 0; n < 2; ++n) {
    ASSERT_EQ(Price(68010), "OK");  // the bid one tick over the child: it stays
    EXPECT_FALSE(NextChild(&o, 300));
  }
  bool again = false;
  for (int n = 0; n < 50 && !again; ++n) {
    ASSERT_EQ(Price(68030), "OK");  // the bid 68020: three ticks away
    again = NextChild(&o, 200);
  }
  ASSERT_TRUE(again);
  EXPECT_EQ(o.LimitPrice, 68020);
  Act(95, 'C');
  ASSERT_TRUE(Until(95, 'A', &r));

  auto rest = KindOrder('G', 2, {{8, 1}, {16, 100}}, 'Q');
  rest[134 + 20] = 'Y';
  Send(96, rest);
  ASSERT_TRUE(Until(96, 'L', &r));
  ASSERT_TRUE(StepUntilFinished(96, 68030, &r));
  EXPECT_EQ(I32Of(r.Record, 284), 2);
  bool market = false;
  while (!market && NextChild(&o, 2000)) market = o.OrderPriceType == '1';
  EXPECT_TRUE(market);
}

}  // namespace
